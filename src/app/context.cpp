/*
 * Holds the data folder and works out the paths under it, creating the projects folder and the
 * private workbook folder when they are asked for. The keyway table starts as the built-in one,
 * shared without ownership. load_keyways swaps in the table read from the data folder and clears
 * the held designs and surveys, which copies of the context share.
 */
#include "app/context.h"

#include <system_error>
#include <utility>

#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"

namespace tolvik::app {

Context Context::from_environment() { return Context(resolve_data_dir(), core::Clock::from_environment()); }

Context::Context(std::filesystem::path data_dir, core::Clock clock)
    : data_dir_(std::move(data_dir)),
      clock_(clock),
      // The built-in table lives for the whole run: shared without a copy or an owner.
      keyways_(std::shared_ptr<const core::Json>(), &keysys::DEFAULT_KEYWAYS()) {}

fs::path Context::projects_dir() const {
    // The folder is checked on every call and made again if it has gone missing since the last
    // one.
    fs::path dir = data_dir_ / "projects";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        ec = core::create_private_folder(dir);
        // Checked again after creation, so that a non-folder under that name is refused even when
        // creation reports no error.
        if (ec || !fs::is_directory(dir)) {
            core::fail(core::kFileError, "the projects folder " + core::path_text(dir) + " cannot be created" +
                                             (ec ? ": " + ec.message() : ""));
        }
    }
    return dir;
}

fs::path Context::workbook_dir() const {
    const fs::path dir = data_dir_ / WORKBOOK_FOLDER;
    auto refuse = [&](const std::string& why) {
        core::fail(core::kFileError, "the folder " + core::path_text(dir) + " for assembling workbooks " + why);
    };
    std::error_code ec;
    // symlink_status does not follow a link, so a link at this path is refused and not used.
    const fs::file_status status = fs::symlink_status(dir, ec);
    if (fs::is_symlink(status)) refuse("is a link, which is not followed");
    if (fs::exists(status) && !fs::is_directory(status)) refuse("is not a folder");
    if (!fs::exists(status)) {
        ec = core::create_private_folder(dir);
        if (ec) refuse("cannot be created: " + ec.message());
    }
#ifndef _WIN32
    // Made by an earlier version or by hand with the umask's mode: only the user may look inside.
    if ((fs::status(dir, ec).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
        // Replacing the permissions with owner_all leaves the folder at mode 0700.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) refuse("cannot be made private: " + ec.message());
    }
#endif
    return dir;
}

fs::path Context::keyways_path() const { return data_dir_ / KEYWAYS_FILE; }
fs::path Context::settings_path() const { return data_dir_ / SETTINGS_FILE; }
fs::path Context::decoder_log_path() const { return data_dir_ / DECODER_LOG_FILE; }

keysys::LoadResult Context::load_keyways() {
    keysys::LoadResult loaded = keysys::load_keyways(keyways_path());
    // Whatever table the load returned is put in use, and a missing problem becomes the empty
    // text.
    keyways_ = loaded.table;
    keyways_problem_ = loaded.problem.value_or("");
    // Clearing goes through the shared pointers, so every copy of the context loses its held
    // designs and surveys.
    designs_->clear();
    surveys_->clear();
    return loaded;
}

}  // namespace tolvik::app
