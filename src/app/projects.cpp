#include "app/projects.h"

#include <algorithm>
#include <system_error>

#include "app/guard.h"
#include "app/names.h"
#include "app/paths.h"
#include "app/settings.h"
#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"
#include "core/values.h"

namespace tolvik::app {

using core::Json;

namespace {

const char* const PROJECT_FILTER = "Key project (*.json)";

void require_map(const Json& value, const char* what) {
    if (!value.is_object()) {
        core::fail(core::kTypeError, std::string(what) + " must be a map, not " + core::type_name(value) + " " +
                                         core::describe(value));
    }
}

// The list entry of one parsed project file; nothing when the document has the wrong shape.
std::optional<Json> list_entry(const std::string& file, const Json& doc) {
    if (!doc.is_object()) return std::nullopt;
    static const Json no_system = Json::object();
    const Json* system = core::member(doc, "system");
    if (system && !system->is_object()) return std::nullopt;
    if (!system) system = &no_system;
    const Json* tmk = core::member(*system, "tmk");
    if (tmk && (tmk->is_null() || tmk->is_number() || tmk->is_boolean())) return std::nullopt;

    Json entry = Json::object();
    entry["file"] = file;
    const Json* name = core::member(doc, "name");
    entry["name"] = name ? *name : Json(file.substr(0, file.size() - 5));
    const Json* modified = core::member(doc, "modified");
    entry["modified"] = modified ? *modified : Json("");
    const Json* levels = core::member(*system, "levels");
    entry["levels"] = levels ? *levels : Json(nullptr);
    const Json* keyway = core::member(*system, "keyway");
    entry["keyway"] = keyway ? *keyway : Json(nullptr);
    std::string digits;
    if (tmk && tmk->is_string()) {
        digits = tmk->get<std::string>();
    } else if (tmk && tmk->is_array()) {
        for (const Json& cut : *tmk) digits += core::text_of(cut);
    } else if (tmk && tmk->is_object()) {
        for (auto it = tmk->begin(); it != tmk->end(); ++it) digits += it.key();
    }
    entry["tmk"] = digits;
    return entry;
}

// An entry of `list_projects`'s `skipped` that says why the file was passed over.
Json skipped_entry(const std::string& file, const std::string& reason) {
    Json entry = Json::object();
    entry["file"] = file;
    entry["reason"] = reason;
    return entry;
}

// A file of the projects folder: a link planted there is not followed.
Json read_project(const fs::path& path) {
    return core::parse_json(read_data_file(path), "the project file " + core::path_text(path.filename()));
}

// A project file of the projects folder is the user's alone; a copy saved elsewhere is not.
void write_project(const fs::path& path, const Json& project, core::FileAccess access) {
    core::write_text_file_atomic(path, core::dump_file(project), access);
}

// The file name of a project in the projects folder: its last path component, which must end in
// ".json" (only those are project files), so the page can never make "run.bat" or "x.desktop".
std::string project_file_name(const Json& value, const std::string& what) {
    std::string name = file_name_of(value, what);
    if (!name.ends_with(".json")) {
        core::fail(core::kValueError, what + " " + core::describe(Json(name)) +
                                          " is not a project file: project files end in .json");
    }
    return name;
}

// The name of a document: text, or a value that counts as empty.
std::string name_of(const Json& project) {
    const Json* name = core::member(project, "name");
    if (core::counts_as_empty(name)) return "";
    if (!name->is_string()) {
        core::fail(core::kTypeError, "the project's name must be text, not " + std::string(core::type_name(*name)) +
                                         " " + core::describe(*name));
    }
    return name->get<std::string>();
}

}  // namespace

std::string slug(std::string_view name) {
    std::string text(name.empty() ? std::string_view("project") : name);
    // White space at both ends (ASCII and the common Unicode spaces in UTF-8 are all non-letters,
    // so they turn into "_" runs that step 4 removes anyway).
    std::string out;
    bool in_run = false;
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep) {
            out += static_cast<char>(c);
            in_run = false;
        } else if (!in_run) {
            out += '_';
            in_run = true;
        }
    }
    size_t first = out.find_first_not_of('_');
    if (first == std::string::npos) return "project";
    size_t last = out.find_last_not_of('_');
    out = out.substr(first, last - first + 1);
    if (out.size() > 60) out.resize(60);
    return out;
}

std::string slug_of_name(const Json& name) {
    if (core::counts_as_empty(name)) return slug(std::string_view());
    if (!name.is_string()) {
        core::fail(core::kTypeError,
                   "a project name must be text, not " + std::string(core::type_name(name)) + " " + core::describe(name));
    }
    return slug(name.get_ref<const std::string&>());
}

std::optional<std::string> pick(const Context& context, Platform& platform, bool save, const std::string& name,
                                const std::vector<std::string>& types, const std::string& directory) {
    std::string start = directory.empty() ? core::path_text(context.data_dir()) : directory;
    std::optional<std::string> chosen = platform.pick(save, name, types, start);
    // An empty answer chose nothing; a relative one would land in whatever the working folder is.
    if (!chosen || chosen->empty()) return std::nullopt;
    if (!core::path_from_text(*chosen).is_absolute()) {
        core::fail(core::kValueError, "the dialog gave " + core::describe(Json(*chosen)) + ", which is not a full path");
    }
    return chosen;
}

std::vector<std::string> project_files(const Context& context) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(context.projects_dir())) {
        std::string name = core::path_text(entry.path().filename());
        if (name.ends_with(".json")) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code-point order
    return names;
}

std::string free_project_name(const Context& context, const std::string& stem) {
    const fs::path dir = context.projects_dir();
    std::error_code ec;
    std::string name = stem + ".json";
    for (int n = 2; fs::exists(fs::symlink_status(dir / core::path_from_text(name), ec)); ++n) {
        name = stem + "_" + std::to_string(n) + ".json";
    }
    return name;
}

Json cancelled() {
    Json result = Json::object();
    result["cancelled"] = true;
    return result;
}

Json list_projects(const Context& context) {
    const fs::path dir = context.projects_dir();
    Json projects = Json::array();
    Json skipped = Json::array();  // named, so that the page can say which files it could not show
    for (const std::string& file : project_files(context)) {
        Json doc;
        try {
            doc = read_project(dir / core::path_from_text(file));
        } catch (const core::Error& e) {
            // A file that cannot be opened or parsed, or is not a regular file, is named; one
            // refused for its size is named with the limit, so the user knows it was not damage.
            skipped.push_back(e.kind() == core::kLimitError ? skipped_entry(file, e.what()) : Json(file));
            continue;
        }
        // A file of the wrong shape (a damaged copy, say) is skipped the same way, so that one
        // bad file does not hide every other project.
        if (auto entry = list_entry(file, doc))
            projects.push_back(std::move(*entry));
        else
            skipped.push_back(file);
    }
    Json result = Json::object();
    result["projects"] = std::move(projects);
    result["skipped"] = std::move(skipped);
    return result;
}

Json load_project(const Context& context, const Json& file) {
    const std::string name = project_file_name(file, "the project file name");
    Json project = read_project(context.projects_dir() / core::path_from_text(name));
    remember_project(context, name);
    Json result = Json::object();
    result["project"] = std::move(project);
    return result;
}

Json open_last(const Context& context) {
    const Json settings = load_settings(context);
    const std::string last = settings["last_project"].get<std::string>();
    const std::vector<std::string> files = project_files(context);
    if (files.empty()) {
        Json result = Json::object();
        result["project"] = nullptr;
        return result;
    }
    const std::string chosen = std::find(files.begin(), files.end(), last) != files.end() ? last : files.front();
    return guard("load_project", [&] { return load_project(context, Json(chosen)); });
}

Json save_project(const Context& context, Json& project) {
    require_map(project, "the project");
    const std::string now = context.clock().stamp_now();
    project["modified"] = now;
    if (!project.contains("created")) project["created"] = now;

    std::string file;
    const Json* given = core::member(project, "file");
    if (given && given->is_string() && !given->get_ref<const std::string&>().empty()) {
        file = project_file_name(*given, "the project's file");
    } else {
        // A new document never takes the file of another project.
        file = free_project_name(context, slug_of_name(core::member(project, "name") ? project["name"] : Json()));
    }
    project["file"] = file;
    const fs::path dir = context.projects_dir();
    write_project(dir / core::path_from_text(file), project, core::FileAccess::Private);
    remember_project(context, file);

    Json result = Json::object();
    result["file"] = file;
    result["modified"] = now;
    result["dir"] = core::path_text(dir);
    return result;
}

Json set_locked(const Context& context, Json& project, const Json& locked) {
    require_map(project, "the project");
    const bool lock = !core::counts_as_empty(locked);
    project["locked"] = lock;
    project["locked_at"] = lock ? context.clock().long_date_now() : std::string();
    return guard("save_project", [&] { return save_project(context, project); });
}

Json delete_project(const Context& context, const Json& file) {
    const std::string name = project_file_name(file, "the project file name");
    const fs::path path = context.projects_dir() / core::path_from_text(name);
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) {
            core::fail(core::kFileError, "the project file " + name + " is a folder and is not deleted");
        }
        fs::remove(path, ec);
        if (ec) core::fail(core::kFileError, "the project file " + name + " could not be deleted: " + ec.message());
    }
    Json result = Json::object();
    result["ok"] = true;
    return result;
}

Json import_project(const Context& context, Platform& platform) {
    std::optional<std::string> chosen = pick(context, platform, false, "", {PROJECT_FILTER});
    if (!chosen) return cancelled();
    Json project = core::parse_json(read_whole_file(core::path_from_text(*chosen), kMaxProjectFileBytes),
                                    "the file " + core::last_component(*chosen));
    if (!project.is_object() || !project.contains("system")) {
        Json refusal = Json::object();
        refusal["error"] = "That file is not a key project.";
        return refusal;
    }
    // The file of another project is never replaced by an import.
    const std::string file = free_project_name(context, slug(name_of(project)));
    project["file"] = file;
    write_project(context.projects_dir() / core::path_from_text(file), project, core::FileAccess::Private);
    Json result = Json::object();
    result["project"] = std::move(project);
    result["path"] = *chosen;
    return result;
}

Json save_project_copy(const Context& context, Platform& platform, const Json& project) {
    require_map(project, "the project");
    const std::string suggested = slug(name_of(project)) + ".json";
    std::optional<std::string> chosen = pick(context, platform, true, suggested, {PROJECT_FILTER});
    if (!chosen) return cancelled();
    write_project(core::path_from_text(*chosen), project, core::FileAccess::Shared);
    Json result = Json::object();
    result["path"] = *chosen;
    return result;
}

}  // namespace tolvik::app
