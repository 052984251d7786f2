#pragma once
// The project store: one JSON file per project in the projects folder of the data folder.
#include <optional>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

// A file-name stem of at most 60 ASCII letters, digits and underscores made from a project name
// (text, or a value that counts as empty); "project" when nothing is left.
std::string slug(std::string_view name);
// The same for a name from a document: text, or a value that counts as empty (kTypeError otherwise).
std::string slug_of_name(const core::Json& name);

// Shows one dialog on the program's window; the starting folder is the data folder when
// `directory` is empty. The chosen path, or nothing when the user cancelled.
std::optional<std::string> pick(const Context& context, Platform& platform, bool save = true, const std::string& name = "",
                                const std::vector<std::string>& types = {}, const std::string& directory = "");

// The names of the project files (ending in ".json") of the projects folder, by code point.
std::vector<std::string> project_files(const Context& context);

// `stem` + ".json", or the first of stem_2.json, stem_3.json, ... that no entry of the projects
// folder holds yet.
std::string free_project_name(const Context& context, const std::string& stem);

// Bridge operations.
core::Json list_projects(const Context& context);
core::Json load_project(const Context& context, const core::Json& file);
core::Json open_last(const Context& context);
core::Json save_project(const Context& context, core::Json& project);
core::Json set_locked(const Context& context, core::Json& project, const core::Json& locked);
core::Json delete_project(const Context& context, const core::Json& file);
core::Json import_project(const Context& context, Platform& platform);
core::Json save_project_copy(const Context& context, Platform& platform, const core::Json& project);

// The cancelled result {"cancelled": true}.
core::Json cancelled();

}  // namespace tolvik::app
