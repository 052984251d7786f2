/*
 * Turns a name from the page or an archive into a bare file name, and reads whole files for the
 * callers that need them. checked_file_name keeps the last component and refuses folder names and
 * unusable characters; file_name_of puts a type check in front of it. read_whole_file reads a
 * link's target, while read_data_file checks the entry itself without following a link. Both leave
 * the reading and the remaining checks to core::read_regular_file.
 */
#include "app/names.h"

#include "core/error.h"
#include "core/files.h"

#include <system_error>

namespace tolvik::app {

std::string checked_file_name(std::string_view name, const std::string& what) {
    std::string last = core::last_component(name);
    // An empty last component means the name was empty or ended in a separator: "plans/" gives "".
    if (last.empty()) {
        core::fail(core::kValueError, what + " " + core::describe(core::Json(std::string(name))) +
                                          " names a folder, not a file");
    }
    if (last == "." || last == "..") {
        core::fail(core::kValueError, what + " " + core::describe(core::Json(std::string(name))) +
                                          " names a folder, not a file");
    }
    for (char c : last) {
        // A NUL would cut the name short; on Windows a colon would name a drive or a stream.
        bool bad = c == '\0';
#ifdef _WIN32
        bad = bad || c == ':';
#endif
        if (bad) {
            core::fail(core::kValueError,
                       what + " " + core::describe(core::Json(std::string(name))) + " is not a usable file name");
        }
    }
    return last;
}

std::string file_name_of(const core::Json& value, const std::string& what) {
    if (!value.is_string()) {
        core::fail(core::kTypeError, what + " must be text, not " + std::string(core::type_name(value)) + " " +
                                         core::describe(value));
    }
    return checked_file_name(value.get_ref<const std::string&>(), what);
}

std::string read_whole_file(const std::filesystem::path& path, std::uintmax_t limit) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        core::fail(core::kFileError, core::path_text(path) + " is a folder, not a file");
    }
    // canonical resolves a link to its target; when it fails (a missing file, say), the path as
    // given is read instead, so the failure comes from read_regular_file.
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return core::read_regular_file(ec ? path : real, limit);
}

std::string read_data_file(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status inspects the entry itself, so a link is never followed here; the unchanged
    // path goes to read_regular_file.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
        core::fail(core::kFileError, core::path_text(path) + " is a folder, not a file");
    }
    return core::read_regular_file(path);
}

}  // namespace tolvik::app
