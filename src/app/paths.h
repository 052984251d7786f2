#pragma once
// Where the program's files are: the program folder, the resource folder with the page, and the
// data folder with the projects, the keyway table, the settings and the decoder log.
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"

namespace tolvik::app {

namespace fs = std::filesystem;

class Context;

inline constexpr const char* APP_NAME = "Tolvik";
inline constexpr const char* APP_VERSION = "1.0.0";
inline constexpr const char* KEYWAYS_FILE = "keyways.json";
inline constexpr const char* SETTINGS_FILE = "settings.json";
inline constexpr const char* DECODER_LOG_FILE = "decoded_keys.csv";
inline constexpr const char* WORKBOOK_FOLDER = "tmp";

// The folder that holds the running executable.
fs::path program_dir();

// The folder in which the shipped files (ui/index.html ...) are found: the program folder unless
// a front door set another one with set_resource_dir.
void set_resource_dir(const fs::path& dir);
fs::path resource(const std::string& name);

// The write probe: a file ".tolvik_write_test" can be created in `path` and deleted again.
bool _writable(const fs::path& path);

// The data folder by the rules: TOLVIK_DATA when set and not empty; else the program folder when
// it holds portable.txt; else <APPDATA>/Tolvik (or <program folder>/Tolvik without APPDATA) when it
// holds installed.txt or cannot be written; else the program folder. Pure: creates nothing.
fs::path _choose_data_dir(const fs::path& here, const std::optional<std::string>& tolvik_data,
                          const std::optional<std::string>& appdata);

// The data folder by those rules from the program folder, TOLVIK_DATA and APPDATA, created. A
// front door resolves it once, for its context (see context.h).
fs::path resolve_data_dir();

// The sample project (a fresh copy on every call).
core::Json SAMPLE();

// Prepares the context's data folder at start: removes what killed runs left behind (see
// leftovers.h), writes keyways.json when missing, loads the context's keyway table (printing
// "[keyways] <problem>" to standard output when there is a problem), and writes the sample project
// when the projects folder is empty.
void seed(Context& context);

}  // namespace tolvik::app
