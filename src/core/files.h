#pragma once
// Files of the user's are replaced atomically: the bytes go to a temporary file in the same
// folder, which is flushed and then renamed over the target, so a crash or a full disk never
// leaves a half-written project, settings or keyway file.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tolvik::core {

namespace fs = std::filesystem;

// Writes `bytes` exactly as given.
void write_file_atomic(const fs::path& path, std::string_view bytes);

// Writes text whose line breaks are "\n"; on Windows they become CR LF, as the platform's text
// files have them. JSON and HTML files go through here.
void write_text_file_atomic(const fs::path& path, std::string_view text);

// The whole file as bytes; fails with kFileError naming the file.
std::string read_file(const fs::path& path);

// Paths and UTF-8 text, the same on every platform.
std::string path_text(const fs::path& path);
fs::path path_from_text(std::string_view utf8);

// The last path component of a name from the page or from an archive: the part after the last
// "/" or "\". So a name can never point outside the folder it is joined to.
std::string last_component(std::string_view name);

// For tests: when set, every atomic write whose target makes it return true fails after part of
// the temporary file is written, as a full disk would make it fail.
void set_write_fault_for_testing(std::function<bool(const fs::path&)> fault);

}  // namespace tolvik::core
