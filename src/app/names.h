#pragma once
// File names that come from the page or from an archive: only their last path component is used,
// so a project file is only ever read or written inside the projects folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tolvik::app {

// The last component of `name` (after the last "/" or "\"), refused with kValueError when it
// names no file: empty, ".", "..", or holding a character no file name may hold. `what` names
// the value in the message.
std::string checked_file_name(std::string_view name, const std::string& what);

// The same for an argument that must be text (kTypeError otherwise).
std::string file_name_of(const core::Json& value, const std::string& what);

// The largest project or keyway file Tolvik reads from outside its data folder (an import, a
// member of a backup): far beyond any real system, small enough to hold in memory.
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{64} << 20;

// A file the user chose (an import, a backup to restore): the whole file as bytes, at most `limit`
// of them. The choice may be a link: its target is read. A folder, a device, a missing file or a
// read error fails with kFileError naming the file; a larger file fails with kLimitError while it
// is read, so a pipe or a file that grows is bounded too.
std::string read_whole_file(const std::filesystem::path& path, std::uintmax_t limit);

// A file of the data folder: the same, but only a regular file is read; a link planted in its
// place is not followed (kFileError).
std::string read_data_file(const std::filesystem::path& path);

}  // namespace tolvik::app
