// Restore takes bounded amounts from an archive: a member too large once inflated is refused and
// named, the rest restored; the total and the number of members are bounded too.
#include <gtest/gtest.h>

#include "app/backup.h"
#include "app/headless_platform.h"
#include "core/error.h"
#include "core/files.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

class RestoreLimitsTest : public DataFolder {
protected:
    Json restore_with(const std::string& archive_bytes, const RestoreLimits& limits) {
        const fs::path archive = root_ / "b.zip";
        core::write_file_atomic(archive, archive_bytes);
        platform_.begin({core::path_text(archive)});
        return restore(ctx(), platform_, limits);
    }
    bool restored(const std::string& name) { return fs::exists(ctx().projects_dir() / name); }
    HeadlessPlatform platform_;
};

TEST_F(RestoreLimitsTest, AMemberTooLargeIsRefusedByNameAndTheRestIsRestored) {
    RestoreLimits limits;
    limits.member_bytes = 1000;
    const std::string big(1001, ' ');  // deflates to a few bytes: the inflated size counts
    const Json result = restore_with(zip_of({{"projects/a.json", "{}"},
                                             {"projects/big.json", big},
                                             {"keyways.json", "{\"keyways\": {\"X\": {\"note\": \"" + big + "\"}}}"},
                                             {"projects/b.json", std::string(1000, ' ')}}),
                                     limits);
    EXPECT_EQ(result["projects"], 2);
    EXPECT_EQ(result["refused"], Json::array({"projects/big.json", "keyways.json"}));
    EXPECT_TRUE(restored("a.json"));
    EXPECT_TRUE(restored("b.json"));
    EXPECT_FALSE(restored("big.json"));
    EXPECT_FALSE(fs::exists(ctx().keyways_path()));
    EXPECT_EQ(std::vector<std::string>({"projects", "keyways", "problem", "refused"}),
              [&] {
                  std::vector<std::string> names;
                  for (auto it = result.begin(); it != result.end(); ++it) names.push_back(it.key());
                  return names;
              }());
}

TEST_F(RestoreLimitsTest, TheTotalIsBounded) {
    RestoreLimits limits;
    limits.total_bytes = 2500;
    const std::string k(1000, ' ');
    const Json result = restore_with(
        zip_of({{"projects/1.json", k}, {"projects/2.json", k}, {"projects/3.json", k}, {"projects/4.json", "{}"}}),
        limits);
    EXPECT_EQ(result["projects"], 3);
    EXPECT_EQ(result["refused"], Json::array({"projects/3.json"}));
    EXPECT_FALSE(restored("3.json"));
    EXPECT_TRUE(restored("4.json"));
}

TEST_F(RestoreLimitsTest, TooManyMembersOrTooLargeAnArchiveRestoresNothing) {
    RestoreLimits few;
    few.members = 2;
    EXPECT_THROW(restore_with(zip_of({{"projects/1.json", "{}"}, {"projects/2.json", "{}"}, {"x", ""}}), few),
                 core::Error);
    EXPECT_FALSE(restored("1.json"));
    RestoreLimits small;
    small.archive_bytes = 100;
    EXPECT_THROW(restore_with(zip_of({{"projects/1.json", std::string(200, 'x')}, {"projects/2.json", "{}"}}), small),
                 core::Error);
    EXPECT_FALSE(restored("1.json"));
}

// The sizes a member's headers give are the archive's own word: reading stops at the bound
// whatever they say.
TEST_F(RestoreLimitsTest, AHeaderThatUnderstatesTheSizeIsNotTrusted) {
    RestoreLimits limits;
    limits.member_bytes = 1000;
    std::string bytes = zip_of({{"projects/liar.json", std::string(5000, ' ')}, {"projects/ok.json", "{}"}});
    // The uncompressed size: at offset 22 of the local header, 24 of the central directory entry.
    auto patch = [&](const std::string& signature, size_t offset) {
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            bytes[at + offset] = 10;
            bytes[at + offset + 1] = bytes[at + offset + 2] = bytes[at + offset + 3] = 0;
            break;  // the first member only
        }
    };
    patch(std::string("PK\x03\x04", 4), 22);
    patch(std::string("PK\x01\x02", 4), 24);
    Json result;
    try {
        result = restore_with(bytes, limits);
    } catch (const core::Error&) {
        // the archive reader may also call the member damaged; then nothing of it was written
    }
    if (!result.is_null()) {
        EXPECT_EQ(result["refused"], Json::array({"projects/liar.json"}));
        EXPECT_TRUE(restored("ok.json"));
    }
    if (restored("liar.json")) EXPECT_LE(fs::file_size(ctx().projects_dir() / "liar.json"), 1000u);
}

}  // namespace
}  // namespace tolvik::app::testing
