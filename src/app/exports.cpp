#include "app/exports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>

#include "app/export_kinds.h"
#include "app/leftovers.h"
#include "app/paths.h"
#include "app/projects.h"
#include "app/settings.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"
#include "core/values.h"
#include "report/blocks.h"
#include "report/options.h"
#include "report/xlsx_book.h"

namespace tolvik::app {

using core::Json;

namespace {

bool _ends(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string _lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The files written by exports and backups of this run, as their links-resolved paths.
std::set<std::filesystem::path>& _written() {
    static std::set<std::filesystem::path> paths;
    return paths;
}

// The path with every link resolved, or nothing when there is no such entry.
std::optional<std::filesystem::path> _resolved(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
    return real;
}

bool _inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the empty last part of a folder written with a final separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

// The data folder itself, anything inside it, or a file an export or backup of this run wrote;
// links are resolved first, so a link inside the data folder that leads elsewhere is refused.
bool _may_reveal(const Context& context, const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    std::optional<std::filesystem::path> real = _resolved(path);
    if (!real) return false;
    if (_written().count(*real)) return true;
    std::optional<std::filesystem::path> data = _resolved(context.data_dir());
    return data && _inside(*real, *data);
}

}  // namespace

void note_written(const std::string& path) {
    if (std::optional<std::filesystem::path> real = _resolved(core::path_from_text(path))) _written().insert(*real);
}

report::Options print_request_options(const Context& context, Json request) {
    request["settings"] = load_settings(context);
    report::Options opts = report::read_options(request);
    opts.keyways = &context.keyways();
    opts.today = context.clock().long_date_now();
    return opts;
}

Json export_file(const Context& context, Platform& platform, const Json& args) {
    const Json& project = args.at(0);
    const Json& kind_arg = args.at(1);
    // Options that are not a map are no options.
    const report::Options request_opts =
        print_request_options(context, args.size() > 2 && args[2].is_object() ? args[2] : Json::object());

    const ExportKind* found = kind_arg.is_string() ? export_kind(kind_arg.get<std::string>()) : nullptr;
    if (!found) core::fail(core::kValueError, "there is no export kind " + core::describe(kind_arg));
    const report::Options opts = print_options(*found, request_opts);

    const Json* name = core::member(project, "name");
    const std::string suggested = slug_of_name(name ? *name : Json()) + "_" + found->tag + "_" +
                                  context.clock().compact_date_now() + found->extension;
    std::optional<std::string> chosen = pick(context, platform, true, suggested, {found->filter});
    if (!chosen) return cancelled();
    std::string path = *chosen;
    if (!_ends(_lower(path), found->extension)) path += found->extension;

    const report::Built built = report::build(project, opts);
    remove_export_leftovers(core::path_from_text(path).parent_path());
    // Workbooks are put together in the data folder's own folder before they replace the file.
    std::optional<report::xlsx::AssemblyFolder> assembly;
    if (std::string(found->extension) == ".xlsx") assembly.emplace(context.workbook_dir());
    found->write(path, project, built, opts);
    note_written(path);

    if (opts.open_after && found->opened) platform.open_path(path);

    Json result = Json::object();
    result["path"] = path;
    return result;
}

Json reveal(const Context& context, Platform& platform, const Json& args) {
    std::string path;
    if (!args.empty() && !core::counts_as_empty(args[0])) path = core::text_of(args[0]);
    if (path.empty()) path = core::path_text(context.data_dir());
    // The page may only open what is the program's own: a path to a program would start it.
    // The refusal is the same for a path that exists and one that does not.
    if (!_may_reveal(context, core::path_from_text(path)))
        core::fail(core::kFileError, "only the data folder and files this program wrote can be opened, not " + path);
    if (!platform.open_path(path)) core::fail(core::kFileError, "no program could open " + path);
    Json result = Json::object();
    result["ok"] = true;
    return result;
}

}  // namespace tolvik::app
