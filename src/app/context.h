#pragma once
// What the bridge operations work with, made once by each front door at start and handed to every
// operation: the data folder and the paths under it, the clock, the keyway table in use, and the
// designs and recorded systems held for the page (read with that table, so dropped whenever it is
// replaced).
#include <filesystem>
#include <memory>
#include <string>

#include "app/held_designs.h"
#include "app/held_surveys.h"
#include "core/dates.h"
#include "core/json.h"
#include "keysys/keyways.h"

namespace tolvik::app {

class Context {
public:
    // The data folder resolved by the rules (see resolve_data_dir) and created; the clock as
    // TOLVIK_NOW sets it, read now and not again.
    static Context from_environment();
    // A context on `data_dir`, which must exist, with `clock`.
    Context(std::filesystem::path data_dir, core::Clock clock);

    // The data folder: the same path for the context's life.
    const std::filesystem::path& data_dir() const { return data_dir_; }
    // The data folder's projects folder, created whenever it is missing.
    std::filesystem::path projects_dir() const;
    // The data folder's private folder "tmp", in which workbooks are assembled before they replace
    // the file the user chose: made 0700 on POSIX systems (an existing one is made so again), so
    // that no other account reads a key record while it is being written. A link or a file under
    // that name fails with kFileError.
    std::filesystem::path workbook_dir() const;
    std::filesystem::path keyways_path() const;
    std::filesystem::path settings_path() const;
    std::filesystem::path decoder_log_path() const;

    const core::Clock& clock() const { return clock_; }

    // The keyway table in use: the built-in one until load_keyways. Replaced whole by
    // load_keyways, never changed in place; the reference holds until the next load_keyways.
    const core::Json& keyways() const { return *keyways_; }
    // The problem text of the last load_keyways (empty when it had none), so that the page can say
    // why the built-in table is in use.
    const std::string& keyways_problem() const { return keyways_problem_; }
    // Reads the data folder's keyways.json and puts the table read in use; the held designs and
    // records are dropped, as the new table may change any of them. Never fails.
    keysys::LoadResult load_keyways();

    // The designs the page works on (shared by copies of the context).
    HeldDesigns& designs() const { return *designs_; }
    // The recorded systems the page works on (shared likewise).
    HeldSurveys& surveys() const { return *surveys_; }

private:
    std::filesystem::path data_dir_;
    core::Clock clock_;
    std::shared_ptr<const core::Json> keyways_;
    std::string keyways_problem_;
    std::shared_ptr<HeldDesigns> designs_ = std::make_shared<HeldDesigns>();
    std::shared_ptr<HeldSurveys> surveys_ = std::make_shared<HeldSurveys>();
};

}  // namespace tolvik::app
