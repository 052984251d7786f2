// What interrupted writes leave behind is removed (the data folder's at start, an export's by the
// next export to its folder), and workbooks are assembled in the data folder's private tmp folder,
// never in the system's temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "app/exports.h"
#include "app/headless_platform.h"
#include "app/paths.h"
#include "core/error.h"
#include "core/files.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

enum class Kind { File, Link, Folder };

struct Planted {
    std::string name;
    Kind kind;
    bool old;   // last written an hour ago; else just now
    bool goes;  // removed by the cleaning
};

// The atomic writer's leftovers among look-alikes: only old regular files of exactly its pattern go.
std::vector<Planted> atomic_leftovers() {
    std::vector<Planted> planted = {
        {".p.json.0123456789abcdef.tmp", Kind::File, true, true},
        {".Cedar Court.json.fedcba9876543210.tmp", Kind::File, true, true},
        {".young.json.0123456789abcdef.tmp", Kind::File, false, false},  // maybe being written now
        {"p.json.0123456789abcdef.tmp", Kind::File, true, false},
        {".p.json.0123456789ABCDEF.tmp", Kind::File, true, false},
        {".p.json.0123456789abcde.tmp", Kind::File, true, false},
        {".p.json.0123456789abcdefa.tmp", Kind::File, true, false},
        {"..0123456789abcdef.tmp", Kind::File, true, false},
        {".p.json-0123456789abcdef.tmp", Kind::File, true, false},
        {".p.json.0123456789abcdef.tmp.bak", Kind::File, true, false},
        {"notes.tmp", Kind::File, true, false},
        {".dir.json.0123456789abcdef.tmp", Kind::Folder, true, false},
    };
#ifndef _WIN32
    planted.push_back({".link.json.0123456789abcdef.tmp", Kind::Link, true, false});
#endif
    return planted;
}

class Leftovers : public DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        outside_ = root_ / "outside";
        fs::create_directories(outside_);
        core::write_file_atomic(outside_ / "target.txt", "not ours");
        make_old(outside_ / "target.txt");
    }

    static void make_old(const fs::path& path) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    void plant(const fs::path& folder, const std::vector<Planted>& entries) {
        fs::create_directories(folder);
        for (const Planted& p : entries) {
            const fs::path path = folder / p.name;
            if (p.kind == Kind::File) core::write_file_atomic(path, "partial");
            if (p.kind == Kind::Folder) fs::create_directory(path);
            if (p.kind == Kind::Link) fs::create_symlink(outside_ / "target.txt", path);
            if (p.old && p.kind != Kind::Link) make_old(path);  // a link's own time cannot be set here
        }
    }

    void check(const fs::path& folder, const std::vector<Planted>& entries) {
        for (const Planted& p : entries) {
            std::error_code ec;
            EXPECT_EQ(!fs::exists(fs::symlink_status(folder / p.name, ec)), p.goes) << folder / p.name;
        }
        EXPECT_EQ(core::read_file(outside_ / "target.txt"), "not ours");
    }

    Json export_to(const fs::path& path, const char* kind) {
        platform_.begin({core::path_text(path)});
        return export_file(ctx(), platform_, Json::array({SAMPLE(), kind, Json::object({{"open_after", false}})}));
    }

    fs::path outside_;
    HeadlessPlatform platform_;
};

TEST_F(Leftovers, StartUpRemovesOldLeftoversOfTheDataFolderOnly) {
    const std::vector<Planted> atomic = atomic_leftovers();
    const std::vector<Planted> workbooks = {
        {"tolvik-book-3141592653-0.xlsx", Kind::File, true, true},
        {"tolvik-book-2718281828-1.xlsx", Kind::File, false, false},
        {"tolvik-book-x-1.xlsx", Kind::File, true, false},
        {"tolvik-book-12.xlsx", Kind::File, true, false},
        {"budget.xlsx", Kind::File, true, false},
        {".p.json.0123456789abcdef.tmp", Kind::File, true, false},
    };
    plant(data_, atomic);
    plant(data_ / "projects", atomic);
    plant(data_ / WORKBOOK_FOLDER, workbooks);
    seed(ctx());
    check(data_, atomic);
    check(data_ / "projects", atomic);
    check(data_ / WORKBOOK_FOLDER, workbooks);
}

TEST_F(Leftovers, AnExportRemovesOldLeftoversBesideItsTarget) {
    const std::vector<Planted> atomic = atomic_leftovers();
    const fs::path out = root_ / "out";
    plant(out, atomic);
    plant(root_ / "elsewhere", atomic);
    export_to(out / "order.csv", "order_csv");
    check(out, atomic);
    EXPECT_TRUE(fs::exists(out / "order.csv"));
    for (const Planted& p : atomic) EXPECT_TRUE(fs::exists(fs::symlink_status(root_ / "elsewhere" / p.name)));
}

// Sets an environment variable for the life of the object, then puts back what was there.
class EnvFor {
public:
    EnvFor(const char* name, const std::string& value) : name_(name) {
        if (const char* was = std::getenv(name)) was_ = was;
        set_env(name, value);
    }
    ~EnvFor() {
#ifdef _WIN32
        _putenv_s(name_, was_ ? was_->c_str() : "");
#else
        if (was_)
            setenv(name_, was_->c_str(), 1);
        else
            unsetenv(name_);
#endif
    }

private:
    const char* name_;
    std::optional<std::string> was_;
};

// The system's temporary folder is never used: with it pointing at an empty folder the folder
// stays empty, and with it pointing at no folder at all the workbooks are still written.
TEST_F(Leftovers, WorkbooksAreAssembledInTheDataFoldersPrivateFolder) {
    const fs::path system_temp = root_ / "system-temp";
    const fs::path not_a_folder = root_ / "not-a-folder";
    fs::create_directories(system_temp);
    core::write_file_atomic(not_a_folder, "a file");
    for (const fs::path& temp : {system_temp, not_a_folder}) {
        SCOPED_TRACE(core::path_text(temp));
        EnvFor tmpdir("TMPDIR", core::path_text(temp)), tmp("TMP", core::path_text(temp)),
            temp_env("TEMP", core::path_text(temp));
        for (const char* kind : {"xlsx", "pin_xlsx", "order_xlsx"}) {
            const fs::path target = root_ / (std::string(kind) + ".xlsx");
            EXPECT_EQ(export_to(target, kind)["path"], core::path_text(target)) << kind;
            EXPECT_GT(fs::file_size(target), 0u) << kind;
        }
    }
    EXPECT_TRUE(fs::is_empty(system_temp));
    EXPECT_EQ(core::read_file(not_a_folder), "a file");
    EXPECT_TRUE(fs::is_empty(data_ / WORKBOOK_FOLDER));  // nothing is left once a workbook is saved
#ifndef _WIN32
    EXPECT_EQ(mode_of(data_ / WORKBOOK_FOLDER), 0700u);
#endif
}

#ifndef _WIN32

TEST_F(Leftovers, TheAssemblyFolderIsTheUsersAloneOrNotUsed) {
    // one that exists with the umask's mode is made private
    fs::create_directories(data_ / WORKBOOK_FOLDER);
    fs::permissions(data_ / WORKBOOK_FOLDER, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    export_to(root_ / "a.xlsx", "xlsx");
    EXPECT_EQ(mode_of(data_ / WORKBOOK_FOLDER), 0700u);

    // a link or a file in its place is refused, and nothing is written through the link
    fs::remove(data_ / WORKBOOK_FOLDER);
    fs::create_symlink(outside_, data_ / WORKBOOK_FOLDER);
    EXPECT_THROW(export_to(root_ / "b.xlsx", "order_xlsx"), core::Error);
    fs::remove(data_ / WORKBOOK_FOLDER);
    core::write_file_atomic(data_ / WORKBOOK_FOLDER, "a file");
    EXPECT_THROW(export_to(root_ / "c.xlsx", "order_xlsx"), core::Error);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(root_ / "b.xlsx"));
}

#endif

}  // namespace
}  // namespace tolvik::app::testing
