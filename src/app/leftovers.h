#pragma once
// What a run that was killed in the middle of writing leaves behind: the temporary file of an
// atomic write (".<name>.<hex>.tmp") in the data folder, its projects folder or beside an export,
// and a workbook being assembled in the data folder's tmp folder. Such files hold master-key data
// and can be large, and nothing else would ever remove them.
#include <chrono>
#include <filesystem>

namespace tolvik::app {

// A leftover is removed only once it is this old. Another running copy of the program (the window
// and tolvik-bridge may share a data folder) could be writing a file of that name right now; a
// write in progress keeps its file's time fresh and ends within seconds, even for the largest
// export on a slow disk, so a file untouched for this long belongs to no live write.
inline constexpr std::chrono::minutes kLeftoverAge{10};

// At start: the atomic writes' leftovers in the data folder `data_dir` and its projects folder,
// and the workbooks left in its tmp folder. Only regular files are removed, never a link or a folder.
void remove_leftovers(const std::filesystem::path& data_dir);

// Before an export: the atomic writes' leftovers in `folder`, the folder of the chosen file.
void remove_export_leftovers(const std::filesystem::path& folder);

}  // namespace tolvik::app
