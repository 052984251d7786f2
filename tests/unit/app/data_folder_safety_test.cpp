// What other programs and other accounts can do to the data folder: links planted in it are not
// followed, the temporary file of an atomic write cannot be planted, and the folder and its
// files are the user's alone on POSIX systems.
#include <gtest/gtest.h>

#include <zip.h>

#include "app/backup.h"
#include "app/decoder_log.h"
#include "app/exports.h"
#include "app/headless_platform.h"
#include "app/projects.h"
#include "app/settings.h"
#include "core/error.h"
#include "core/files.h"
#include "fixture.h"
#include "keysys/keyways.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

// Each test starts with a seeded data folder and a separate `outside_` folder under `root_`, where
// the planted links lead.
class DataFolderSafety : public DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        seed(ctx());
        outside_ = root_ / "outside";
        fs::create_directories(outside_);
    }
    fs::path outside_;
};

#ifndef _WIN32

TEST_F(DataFolderSafety, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
    const fs::path victim = outside_ / "victim.txt";
    core::write_file_atomic(victim, "untouched");
    const fs::path target = ctx().projects_dir() / "p.json";
    fs::create_symlink(victim, target.parent_path() / ".planted");
    // The first temporary name tried is the planted link. The write must refuse to go through it
    // and try again with ".fresh".
    core::set_temporary_names_for_testing([](int attempt) { return attempt == 0 ? ".planted" : ".fresh"; });
    core::write_file_atomic(target, "written");
    core::set_temporary_names_for_testing(nullptr);
    EXPECT_EQ(core::read_file(victim), "untouched");
    EXPECT_EQ(core::read_file(target), "written");
    // The planted link is left where it was; only the target is replaced.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target.parent_path() / ".planted")));
}

TEST_F(DataFolderSafety, LinksInsideTheDataFolderAreNotFollowed) {
    core::write_file_atomic(outside_ / "secret.json", R"({"name": "secret", "system": {}})");
    fs::create_symlink(outside_ / "secret.json", ctx().projects_dir() / "link.json");

    // The link is reported under "skipped", not listed, and loading it by name is refused.
    const Json listed = list_projects(ctx());
    ASSERT_EQ(listed["projects"].size(), 1u);  // the sample only
    EXPECT_EQ(listed["skipped"], Json::array({"link.json"}));
    EXPECT_THROW(load_project(ctx(), Json("link.json")), core::Error);

    HeadlessPlatform platform;
    const std::string archive = core::path_text(root_ / "b.zip");
    platform.begin({archive});
    // Backup counts only the sample, and the archive holds no entry for the link, since
    // zip_name_locate returns a negative number for a missing name.
    EXPECT_EQ(backup(ctx(), platform)["projects"], 1);
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(z, nullptr);
    EXPECT_LT(zip_name_locate(z, "projects/link.json", 0), 0);
    zip_discard(z);

    // the keyway table and the settings in place of a link read as if the file were unusable
    core::write_file_atomic(outside_ / "keyways.json", R"({"keyways": {"OUT": {"pins": 4}}})");
    core::write_file_atomic(outside_ / "settings.json", R"({"prepared_by": "outsider"})");
    // create_symlink does not replace an existing file, so the keyway table is removed before its
    // link is planted.
    fs::remove(ctx().keyways_path());
    fs::create_symlink(outside_ / "keyways.json", ctx().keyways_path());
    fs::create_symlink(outside_ / "settings.json", ctx().settings_path());
    const keysys::LoadResult loaded = keysys::load_keyways(ctx().keyways_path());
    EXPECT_FALSE(loaded.table->contains("OUT"));
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->find("link"), std::string::npos) << *loaded.problem;
    // The settings link is read as unusable settings, giving the default empty prepared_by and not
    // the outsider's value.
    EXPECT_EQ(load_settings(ctx())["prepared_by"], "");
    // a write replaces the link itself, never the file it leads to
    set_last_view(ctx(), "schedule");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(ctx().settings_path())));
    EXPECT_EQ(core::read_file(outside_ / "settings.json"), R"({"prepared_by": "outsider"})");

    // The log link leads to a file that does not exist. The CSV save is refused and does not
    // create that file through the link.
    fs::create_symlink(outside_ / "log.csv", ctx().decoder_log_path());
    EXPECT_THROW(save_csv(ctx(), Json("a,b\n1,2\n")), core::Error);
    EXPECT_FALSE(fs::exists(outside_ / "log.csv"));
}

TEST_F(DataFolderSafety, TheDataFolderAndItsFilesAreTheUsersAlone) {
    // With umask 022, files made with default modes come out 0644. The 0600 and 0700 checks below
    // therefore show modes the code sets itself, not ones the umask imposed.
    const mode_t old_mask = ::umask(022);
    HeadlessPlatform platform;
    Json doc = Json::parse(R"({"name": "Second", "system": {}})");
    save_project(ctx(), doc);
    set_last_view(ctx(), "pinning");
    save_csv(ctx(), Json("a,b\n1,2\n"));
    const std::string archive = core::path_text(root_ / "b.zip");
    platform.begin({archive});
    backup(ctx(), platform);
    // Removing the projects folder makes restore create it again, so its mode is checked on a
    // freshly made folder.
    fs::remove_all(ctx().projects_dir());
    platform.begin({archive});
    restore(ctx(), platform);
    const std::string copy = core::path_text(root_ / "copy.json");
    platform.begin({copy});
    save_project_copy(ctx(), platform, doc);
    ::umask(old_mask);

    EXPECT_EQ(mode_of(data_), 0700u);
    EXPECT_EQ(mode_of(ctx().projects_dir()), 0700u);
    for (const fs::path& file : {ctx().keyways_path(), ctx().settings_path(), ctx().decoder_log_path(),
                                 ctx().projects_dir() / "Second.json", ctx().projects_dir() / "Cedar_Court_Apartments.json"}) {
        EXPECT_EQ(mode_of(file), 0600u) << file;
    }
    // files the user saves elsewhere are made like any other document of theirs
    EXPECT_EQ(mode_of(archive), 0644u);
    EXPECT_EQ(mode_of(copy), 0644u);
}

// A data folder that already exists keeps its 0750 mode; making a context does not tighten it to
// 0700.
TEST_F(DataFolderSafety, AnExistingDataFolderKeepsItsMode) {
    const fs::path mine = root_ / "mine";
    fs::create_directories(mine);
    fs::permissions(mine, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    set_env("TOLVIK_DATA", mine.string());
    EXPECT_EQ(Context::from_environment().data_dir(), mine);
    EXPECT_EQ(mode_of(mine), 0750u);
}

#endif

}  // namespace
}  // namespace tolvik::app::testing
