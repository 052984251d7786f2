#include "app/settings.h"

#include <optional>
#include <system_error>

#include "app/names.h"
#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"
#include "core/values.h"
#include "themes/themes.h"

namespace tolvik::app {

using core::Json;

namespace {

const char* const BUSINESS_FIELDS[] = {"name", "address", "phone", "email", "website"};

// A member that counts as empty reads as an empty map; a non-empty value must be a map.
const Json& map_member(const Json& record, const char* name, const char* where) {
    static const Json empty = Json::object();
    const Json* value = core::member(record, name);
    if (core::counts_as_empty(value)) return empty;
    if (!value->is_object()) {
        core::fail(core::kValueError, std::string(where) + ": " + name + " must be a map, not " +
                                          core::type_name(*value) + " " + core::describe(*value));
    }
    return *value;
}

Json clean_business(const Json& business) {
    Json out = Json::object();
    for (const char* field : BUSINESS_FIELDS) out[field] = core::text_if_set(business, field);
    return out;
}

void refuse_container_theme(const Json& theme, const char* name, const char* where) {
    const Json* value = core::member(theme, name);
    if (value && (value->is_array() || value->is_object())) {
        core::fail(core::kValueError, std::string(where) + ": theme " + name + " must be a theme id, not " +
                                          core::type_name(*value) + " " + core::describe(*value));
    }
}

bool has_id(const Json& table, const Json* value) {
    return value && value->is_string() && table.contains(value->get_ref<const std::string&>());
}

}  // namespace

Json DEFAULT_SETTINGS() {
    Json business = Json::object();
    for (const char* field : BUSINESS_FIELDS) business[field] = "";
    Json theme = Json::object();
    theme["app"] = themes::DEFAULT_APP;
    theme["mode"] = "system";
    theme["print"] = themes::DEFAULT_PRINT;
    Json settings = Json::object();
    settings["business"] = business;
    settings["prepared_by"] = "";
    settings["theme"] = theme;
    settings["last_view"] = "projects";
    settings["last_project"] = "";
    return settings;
}

namespace {

// The parsed file; nothing when it is missing, unreadable (a link in its place included) or not JSON.
std::optional<Json> read_settings_file(const Context& context) {
    try {
        return core::parse_json(read_data_file(context.settings_path()), "settings.json");
    } catch (const core::Error&) {
        return std::nullopt;
    }
}

// The cleaned record of a parsed file; fails with kValueError when the file has the wrong shape.
Json clean_settings(const Json& file) {
    Json settings = DEFAULT_SETTINGS();
    const char* where = "settings.json";
    if (!file.is_object()) {
        core::fail(core::kValueError, std::string(where) + " must hold a map, not " + core::type_name(file));
    }
    settings["prepared_by"] = core::text_if_set(file, "prepared_by");
    settings["business"] = clean_business(map_member(file, "business", where));

    const Json& theme = map_member(file, "theme", where);
    refuse_container_theme(theme, "app", where);
    refuse_container_theme(theme, "print", where);
    if (has_id(themes::APP_THEMES(), core::member(theme, "app"))) settings["theme"]["app"] = theme["app"];
    if (has_id(themes::PRINT_THEMES(), core::member(theme, "print"))) settings["theme"]["print"] = theme["print"];
    if (const Json* mode = core::member(theme, "mode");
        mode && mode->is_string() && (*mode == "system" || *mode == "light" || *mode == "dark")) {
        settings["theme"]["mode"] = *mode;
    }

    const Json* view = core::member(file, "last_view");
    settings["last_view"] = core::text_or(view, "projects");
    settings["last_project"] = core::text_if_set(file, "last_project");
    return settings;
}

// Moves settings.json to settings.json.bad (replacing an older one) and gives that path.
fs::path set_aside_settings(const Context& context) {
    fs::path kept = context.settings_path();
    kept += ".bad";
    std::error_code ec;
    fs::rename(context.settings_path(), kept, ec);
    if (ec) {
        core::fail(core::kFileError, "settings.json has the wrong shape and could not be set aside as " +
                                         core::path_text(kept.filename()) + ": " + ec.message());
    }
    return kept;
}

}  // namespace

Json load_settings(const Context& context) {
    std::optional<Json> file = read_settings_file(context);
    return file ? clean_settings(*file) : DEFAULT_SETTINGS();
}

const Json& write_settings(const Context& context, const Json& settings) {
    core::write_text_file_atomic(context.settings_path(), core::dump_file(settings), core::FileAccess::Private);
    return settings;
}

void remember_project(const Context& context, const std::string& file) {
    Json settings = load_settings(context);
    if (settings["last_project"] == file) return;
    settings["last_project"] = file;
    write_settings(context, settings);
}

Json get_settings(const Context& context) {
    Json result = Json::object();
    result["settings"] = load_settings(context);
    result["file"] = core::path_text(context.settings_path());
    result["app"] = APP_NAME;
    result["version"] = APP_VERSION;
    result["data_dir"] = core::path_text(context.data_dir());
    result["program_dir"] = core::path_text(program_dir());
    result["themes"] = themes::catalogue();
    return result;
}

Json save_settings(const Context& context, const Json& sent) {
    const char* where = "settings";
    if (!sent.is_object() && !core::counts_as_empty(sent)) {
        core::fail(core::kTypeError, std::string("settings must be a map, not ") + core::type_name(sent) + " " +
                                         core::describe(sent));
    }
    const Json& theme = map_member(sent, "theme", where);
    // A theme id that is a list or a map would make every later read of the file fail.
    refuse_container_theme(theme, "app", where);
    refuse_container_theme(theme, "print", where);

    // An explicit save is how the user repairs a file of the wrong shape (which every other reader
    // refuses): the new record replaces it, and the old file is kept beside it as settings.json.bad.
    Json current = DEFAULT_SETTINGS();
    bool wrong_shape = false;
    if (std::optional<Json> file = read_settings_file(context)) {
        try {
            current = clean_settings(*file);
        } catch (const core::Error&) {
            wrong_shape = true;
        }
    }
    Json record = Json::object();
    record["business"] = clean_business(map_member(sent, "business", where));
    record["prepared_by"] = core::text_if_set(sent, "prepared_by");
    Json new_theme = Json::object();
    const Json* app = core::member(theme, "app");
    const Json* mode = core::member(theme, "mode");
    const Json* print = core::member(theme, "print");
    new_theme["app"] = app ? *app : Json(themes::DEFAULT_APP);
    new_theme["mode"] = mode ? *mode : Json("system");
    new_theme["print"] = print ? *print : Json(themes::DEFAULT_PRINT);
    record["theme"] = new_theme;
    record["last_view"] = current["last_view"];
    record["last_project"] = current["last_project"];
    // Only now that the new record is whole is the damaged file moved aside; it is put back when
    // the new one cannot be written, so a refused save leaves the folder as it was.
    if (!wrong_shape) {
        write_settings(context, record);
    } else {
        const fs::path kept = set_aside_settings(context);
        try {
            write_settings(context, record);
        } catch (...) {
            std::error_code ec;
            fs::rename(kept, context.settings_path(), ec);
            throw;
        }
    }

    Json result = Json::object();
    result["settings"] = load_settings(context);
    result["file"] = core::path_text(context.settings_path());
    return result;
}

Json set_last_view(const Context& context, const Json& view) {
    Json settings = load_settings(context);
    settings["last_view"] = core::text_of(view);
    write_settings(context, settings);
    Json result = Json::object();
    result["ok"] = true;
    return result;
}

}  // namespace tolvik::app
