// Every file of the data folder is replaced atomically: a write that fails half-way leaves the
// previous file whole and no temporary file behind.
#include <gtest/gtest.h>

#include <functional>
#include <zip.h>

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

// A zip archive with one member.
std::string one_member_zip(const std::string& name, const std::string& content) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    zip_source_t* member = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), member, ZIP_FL_ENC_UTF_8);
    zip_close(archive);
    zip_stat_t st;
    zip_source_stat(source, &st);
    zip_source_open(source);
    std::string bytes(st.size, '\0');
    zip_source_read(source, bytes.data(), st.size);
    zip_source_close(source);
    zip_source_free(source);
    return bytes;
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
    const Case cases[] = {
        {"save_settings", [] { return settings_path(); },
         [] { save_settings(Json::parse(R"({"prepared_by": "Ann"})")); }},
        {"set_last_view", [] { return settings_path(); }, [] { set_last_view("schedule"); }},
        {"remember_project", [] { return settings_path(); }, [] { remember_project("other.json"); }},
        {"save_project", [] { return projects_dir() / "kept.json"; },
         [] {
             Json doc = Json::parse(R"({"name": "Kept", "file": "kept.json"})");
             save_project(doc);
         }},
        {"restore", [] { return projects_dir() / "kept.json"; },
         [&] {
             core::write_file_atomic(data_ / "b.zip", one_member_zip("projects/kept.json", "{\"new\": 1}"));
             platform.begin({core::path_text(data_ / "b.zip")});
             restore(platform);
         }},
        {"restore keyways", [] { return keyways_path(); },
         [&] {
             core::write_file_atomic(data_ / "b.zip", one_member_zip("keyways.json", "{}"));
             platform.begin({core::path_text(data_ / "b.zip")});
             restore(platform);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = c.target();
        core::write_file_atomic(target, previous);
        const auto before = folder_names(target.parent_path());
        core::set_write_fault_for_testing([](const fs::path&) { return true; });
        EXPECT_THROW(c.write(), core::Error);
        core::set_write_fault_for_testing(nullptr);
        EXPECT_EQ(core::read_file(target), previous);
        auto after = folder_names(target.parent_path());
        // only the archive the step itself brought may be new
        std::erase_if(after, [](const std::string& n) { return n == "b.zip"; });
        EXPECT_EQ(after, before);
    }
}

TEST_F(AtomicWrites, ARefusedThemeLeavesTheSettingsFileAlone) {
    set_last_view("pinning");
    const std::string before = core::read_file(settings_path());
    EXPECT_THROW(save_settings(Json::parse(R"({"theme": {"app": ["steel"]}})")), core::Error);
    EXPECT_THROW(save_settings(Json::parse(R"({"theme": {"print": {"id": 1}}})")), core::Error);
    EXPECT_EQ(core::read_file(settings_path()), before);
}

}  // namespace
}  // namespace tolvik::app::testing
