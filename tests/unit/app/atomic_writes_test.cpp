// Every file of the data folder is replaced atomically: a write that fails half-way leaves the
// previous file whole and no temporary file behind.
#include <gtest/gtest.h>

#include <functional>

#include "app/backup.h"
#include "app/headless_platform.h"
#include "app/projects.h"
#include "app/settings.h"
#include "core/error.h"
#include "core/files.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

std::vector<std::string> folder_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicWrites : public DataFolder {};

TEST_F(AtomicWrites, AFailedWriteLeavesThePreviousFileWhole) {
    HeadlessPlatform platform;
    const std::string previous = "{\n  \"previous\": true\n}";
    struct Case {
        const char* what;
        std::function<fs::path()> target;
        std::function<void()> write;
    };
    // The restore cases' archive is written before the fault is switched on (and the fault hits
    // only the file under test), so the failure comes from restore's own write.
    const std::string archive = core::path_text(data_ / "b.zip");
    const Case cases[] = {
        {"save_settings", [&] { return ctx().settings_path(); },
         [&] { save_settings(ctx(), Json::parse(R"({"prepared_by": "Ann"})")); }},
        {"set_last_view", [&] { return ctx().settings_path(); }, [&] { set_last_view(ctx(), "schedule"); }},
        {"remember_project", [&] { return ctx().settings_path(); }, [&] { remember_project(ctx(), "other.json"); }},
        {"save_project", [&] { return ctx().projects_dir() / "kept.json"; },
         [&] {
             Json doc = Json::parse(R"({"name": "Kept", "file": "kept.json"})");
             save_project(ctx(), doc);
         }},
        {"restore", [&] { return ctx().projects_dir() / "kept.json"; },
         [&] {
             platform.begin({archive});
             restore(ctx(), platform);
         }},
        {"restore keyways", [&] { return ctx().keyways_path(); },
         [&] {
             platform.begin({archive});
             restore(ctx(), platform);
         }},
    };
    ctx().projects_dir();  // makes the data folder
    core::write_file_atomic(data_ / "b.zip", zip_of({{"projects/kept.json", "{\"new\": 1}"}, {"keyways.json", "{}"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = c.target();
        core::write_file_atomic(target, previous);
        const auto before = folder_names(target.parent_path());
        core::set_write_fault_for_testing([&](const fs::path& p) { return p == target; });
        EXPECT_THROW(c.write(), core::Error);
        core::set_write_fault_for_testing(nullptr);
        EXPECT_EQ(core::read_file(target), previous);
        EXPECT_EQ(folder_names(target.parent_path()), before);
    }
}

TEST_F(AtomicWrites, ARefusedThemeLeavesTheSettingsFileAlone) {
    set_last_view(ctx(), "pinning");
    const std::string before = core::read_file(ctx().settings_path());
    EXPECT_THROW(save_settings(ctx(), Json::parse(R"({"theme": {"app": ["steel"]}})")), core::Error);
    EXPECT_THROW(save_settings(ctx(), Json::parse(R"({"theme": {"print": {"id": 1}}})")), core::Error);
    EXPECT_EQ(core::read_file(ctx().settings_path()), before);
}

// A settings.json of the wrong shape is moved aside as settings.json.bad only by a save that
// writes the new settings: a refused save, or one whose write fails, leaves it where it was.
TEST_F(AtomicWrites, ARefusedSaveLeavesADamagedSettingsFileInPlace) {
    ctx().projects_dir();  // makes the data folder
    const std::string damaged = R"({"business": "not a map", "prepared_by": "Ann"})";
    fs::path bad = ctx().settings_path();
    bad += ".bad";
    struct Case {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"a business that is no map", [&] { save_settings(ctx(), Json::parse(R"({"business": 5})")); }},
        {"a theme id that is a list", [&] { save_settings(ctx(), Json::parse(R"({"theme": {"print": ["x"]}})")); }},
        {"a full disk", [&] {
             core::set_write_fault_for_testing([&](const fs::path& p) { return p == ctx().settings_path(); });
             save_settings(ctx(), Json::parse(R"({"prepared_by": "Bo"})"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::write_file_atomic(ctx().settings_path(), damaged);
        EXPECT_THROW(c.save(), core::Error);
        core::set_write_fault_for_testing(nullptr);
        EXPECT_EQ(core::read_file(ctx().settings_path()), damaged);
        EXPECT_FALSE(fs::exists(bad));
    }
    const Json saved = save_settings(ctx(), Json::parse(R"({"prepared_by": "Bo"})"));
    EXPECT_EQ(saved["settings"]["prepared_by"], "Bo");
    EXPECT_EQ(core::read_file(bad), damaged);
}

}  // namespace
}  // namespace tolvik::app::testing
