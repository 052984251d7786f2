/*
 * Keeps the page's table layouts in layout.json in the data folder. Both operations go through
 * read_layout_file, which turns a read error, a parse error or a non-map into an empty map.
 * set_layout checks its arguments and limits, puts one table's map into what was read, and
 * rewrites the whole file atomically.
 */
#include "app/page_layout.h"

#include <string>

#include "app/names.h"
#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"

namespace tolvik::app {

using core::Json;

namespace {

fs::path layout_path(const Context& context) { return context.data_dir() / LAYOUT_FILE; }

Json read_layout_file(const Context& context) {
    // Only core::Error is caught; a valid file that is not a map also falls through to the empty
    // map.
    try {
        Json file = core::parse_json(read_data_file(layout_path(context)), LAYOUT_FILE);
        if (file.is_object()) return file;
    } catch (const core::Error&) {
    }
    return Json::object();
}

}  // namespace

Json get_layout(const Context& context) {
    Json result = Json::object();
    result["layout"] = read_layout_file(context);
    return result;
}

Json set_layout(const Context& context, const Json& table, const Json& layout) {
    if (!table.is_string() || table.get_ref<const std::string&>().empty() ||
        table.get_ref<const std::string&>().size() > 64) {
        core::fail(core::kValueError, "a table's name must be a text of 1 to 64 characters, not " + core::describe(table));
    }
    const std::string& name = table.get_ref<const std::string&>();
    if (!layout.is_object()) {
        core::fail(core::kTypeError, "the layout of table " + core::describe(table) + " must be a map, not " +
                                         std::string(core::type_name(layout)) + " " + core::describe(layout));
    }
    // The size is measured on the compact dump, so whitespace sent by the page does not count
    // against kMaxLayoutBytes.
    if (core::dump_compact(layout).size() > kMaxLayoutBytes) {
        core::fail(core::kLimitError, "the layout of table " + core::describe(table) + " is more than " +
                                          std::to_string(kMaxLayoutBytes) + " bytes of JSON");
    }
    Json file = read_layout_file(context);
    // Only a new table name counts against the limit: with 32 tables stored, a 33rd name fails,
    // but any of the 32 may still be rewritten.
    if (!file.contains(name) && file.size() >= kMaxLayoutTables) {
        core::fail(core::kLimitError, "layout.json already holds the layouts of " + std::to_string(kMaxLayoutTables) +
                                          " tables, the most it keeps");
    }
    file[name] = layout;
    core::write_text_file_atomic(layout_path(context), core::dump_file(file), core::FileAccess::Private);
    Json result = Json::object();
    result["ok"] = true;
    return result;
}

}  // namespace tolvik::app
