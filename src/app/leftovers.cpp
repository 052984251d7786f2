#include "app/leftovers.h"

#include "app/paths.h"
#include "core/files.h"
#include "report/xlsx_book.h"

namespace tolvik::app {

void remove_leftovers(const fs::path& data) {
    core::remove_stale_files(data, core::is_atomic_temporary_name, kLeftoverAge);
    core::remove_stale_files(data / "projects", core::is_atomic_temporary_name, kLeftoverAge);
    // Only workbooks: the tmp folder is not made here, and a link in its place is not followed.
    std::error_code ec;
    const fs::path tmp = data / WORKBOOK_FOLDER;
    if (fs::is_directory(fs::symlink_status(tmp, ec)))
        core::remove_stale_files(tmp, report::xlsx::is_assembly_name, kLeftoverAge);
}

void remove_export_leftovers(const std::filesystem::path& folder) {
    core::remove_stale_files(folder, core::is_atomic_temporary_name, kLeftoverAge);
}

}  // namespace tolvik::app
