#include "app/settings.h"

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

// Empty gives "", anything else its text form.
std::string text_or_empty(const Json* value) { return core::counts_as_empty(value) ? "" : core::text_of(*value); }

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
    for (const char* field : BUSINESS_FIELDS) out[field] = text_or_empty(core::member(business, field));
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

Json load_settings() {
    Json settings = DEFAULT_SETTINGS();
    Json file;
    try {
        file = core::parse_json(read_whole_file(settings_path()), "settings.json");
    } catch (const core::Error&) {
        return settings;  // missing, unreadable or not JSON
    }
    const char* where = "settings.json";
    if (!file.is_object()) {
        core::fail(core::kValueError, std::string(where) + " must hold a map, not " + core::type_name(file));
    }
    settings["prepared_by"] = text_or_empty(core::member(file, "prepared_by"));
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
    settings["last_view"] = core::counts_as_empty(view) ? std::string("projects") : core::text_of(*view);
    settings["last_project"] = text_or_empty(core::member(file, "last_project"));
    return settings;
}

const Json& write_settings(const Json& settings) {
    core::write_text_file_atomic(settings_path(), core::dump_file(settings));
    return settings;
}

void remember_project(const std::string& file) {
    Json settings = load_settings();
    if (settings["last_project"] == file) return;
    settings["last_project"] = file;
    write_settings(settings);
}

Json get_settings() {
    Json result = Json::object();
    result["settings"] = load_settings();
    result["file"] = core::path_text(settings_path());
    result["app"] = APP_NAME;
    result["version"] = APP_VERSION;
    result["data_dir"] = core::path_text(data_dir());
    result["program_dir"] = core::path_text(program_dir());
    result["themes"] = themes::catalogue();
    return result;
}

Json save_settings(const Json& sent) {
    const char* where = "settings";
    if (!sent.is_object() && !core::counts_as_empty(sent)) {
        core::fail(core::kTypeError, std::string("settings must be a map, not ") + core::type_name(sent) + " " +
                                         core::describe(sent));
    }
    const Json& theme = map_member(sent, "theme", where);
    // A theme id that is a list or a map would make every later read of the file fail.
    refuse_container_theme(theme, "app", where);
    refuse_container_theme(theme, "print", where);

    Json current = load_settings();
    Json record = Json::object();
    record["business"] = clean_business(map_member(sent, "business", where));
    record["prepared_by"] = text_or_empty(core::member(sent, "prepared_by"));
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
    write_settings(record);

    Json result = Json::object();
    result["settings"] = load_settings();
    result["file"] = core::path_text(settings_path());
    return result;
}

Json set_last_view(const Json& view) {
    Json settings = load_settings();
    settings["last_view"] = core::text_of(view);
    write_settings(settings);
    Json result = Json::object();
    result["ok"] = true;
    return result;
}

}  // namespace tolvik::app
