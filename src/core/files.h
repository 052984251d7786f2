#pragma once
// Files of the user's are replaced atomically: the bytes go to a temporary file in the same
// folder, which is flushed and then renamed over the target, so a crash or a full disk never
// leaves a half-written project, settings or keyway file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvik::core {

namespace fs = std::filesystem;

// Who may read a written file on POSIX systems. Files of the data folder hold master-key data
// and are the user's alone (0600); a print-out the user saves somewhere is made with the user's
// own umask, like any other document. Windows leaves access to the folder's inherited rights.
enum class FileAccess { Shared, Private };

// Writes `bytes` exactly as given. The temporary file has an unpredictable name and is created
// new (never opened through a link or over an existing file planted under its name).
void write_file_atomic(const fs::path& path, std::string_view bytes, FileAccess access = FileAccess::Shared);

// Whether `name` (a file name, no folder) is that of an atomic write's temporary file:
// "." + the target's name + "." + 16 lower-case hex digits + ".tmp".
bool is_atomic_temporary_name(std::string_view name);

// Removes the entries of `folder` whose names `matches` accepts, that are regular files (never a
// link, a folder or anything else) and that were last written at least `min_age` ago: a younger
// one may be a file another running copy of the program is writing right now. A missing folder
// and an entry that cannot be removed are passed over. Gives the number removed.
int remove_stale_files(const fs::path& folder, const std::function<bool(std::string_view)>& matches,
                       std::chrono::seconds min_age);

// Writes text whose line breaks are "\n"; on Windows they become CR LF, as the platform's text
// files have them. JSON and HTML files go through here.
void write_text_file_atomic(const fs::path& path, std::string_view text, FileAccess access = FileAccess::Shared);

// The whole file as bytes; fails with kFileError naming the file.
std::string read_file(const fs::path& path);

// The whole file as bytes when `path` is a regular file itself: a link (even one to a file), a
// folder or a device fails with kFileError, so a link planted in the data folder is never
// followed. At most `limit` bytes: a larger file fails with kLimitError.
std::string read_regular_file(const fs::path& path, std::uintmax_t limit = UINTMAX_MAX);

// Creates the folder `path` (its missing parents with the default mode); on POSIX the folder
// itself, when it is created here, is made 0700. A folder that exists is left as it is. Gives
// the error when there is no folder at `path` afterwards.
std::error_code create_private_folder(const fs::path& path);

// Paths and UTF-8 text, the same on every platform.
std::string path_text(const fs::path& path);
fs::path path_from_text(std::string_view utf8);

// The last path component of a name from the page or from an archive: the part after the last
// "/" or "\". So a name can never point outside the folder it is joined to.
std::string last_component(std::string_view name);

// For tests: when set, every atomic write whose target makes it return true fails after part of
// the temporary file is written, as a full disk would make it fail.
void set_write_fault_for_testing(std::function<bool(const fs::path&)> fault);

// For tests: when set, gives the temporary file's name (in the target's folder) for each attempt
// (0, 1, ...) in place of the unpredictable one, so a test can plant an entry under it.
void set_temporary_names_for_testing(std::function<std::string(int attempt)> names);

}  // namespace tolvik::core
