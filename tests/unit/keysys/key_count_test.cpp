// The key count worked out before generating: the same number generating makes, for any size.
#include <gtest/gtest.h>

#include <climits>

#include "keysys/generate.h"
#include "keysys/key_count.h"
#include "keysys/limits.h"
#include "sample.h"

using tolvik::core::Json;
using tolvik::keysys::DEFAULT_KEYWAYS;
using tolvik::keysys::generate;
using tolvik::keysys::key_count;

// Each case merges its change into the sample with merge_patch, so a chambers list given here
// replaces all of the sample's settings rather than editing single entries.
TEST(KeyCount, MatchesWhatGeneratingMakes) {
    struct Case {
        const char* what;
        const char* change;  // merged into the sample system
    };
    const Case cases[] = {
        {"the sample", "{}"},
        {"one level: the TMK alone", R"({"levels": 1})"},
        {"a level with no progressed chamber has no keys, nor do those below it",
         R"({"levels": 4, "chambers": [{"role": 2, "opts": [4, 6]}, {"role": 4, "opts": [0, 2, 6, 8]}]})"},
        {"a role above the levels is not counted", R"({"levels": 2})"},
        {"an empty options list makes no keys at its level",
         R"({"chambers": [{"role": 2, "opts": []}, {"role": 3, "opts": [0, 2]}]})"},
        {"chambers beyond the keyway's pins are ignored",
         R"({"chambers": [{"role": 2, "opts": [4]}, {}, {}, {}, {}, {"role": 2, "opts": [0, 2, 6]}]})"},
    };
    for (const Case& c : cases) {
        Json system = tolvik::testing::sample_system();
        system.merge_patch(Json::parse(c.change));
        // key_count must equal the number of nodes generate builds, the TMK included.
        EXPECT_EQ(key_count(DEFAULT_KEYWAYS(), system), static_cast<long long>(generate(DEFAULT_KEYWAYS(), system).nodes.size())) << c.what;
    }
}

TEST(KeyCount, CountsSystemsFarBeyondTheLimitWithoutMakingThem) {
    Json system = tolvik::testing::sample_system();
    system["levels"] = 5;
    Json ten = Json::array();
    for (int d = 0; d < 10; ++d) ten.push_back(d);
    // i % 4 wraps the fifth chamber back to role 2, giving roles 2, 3, 4, 5, 2.
    for (int i = 0; i < 5; ++i) system["chambers"][i] = Json{{"role", 2 + i % 4}, {"opts", ten}};
    // Chambers 1 and 5 at level 2, then one chamber a level: 1 + 100 + 1000 + 10000 + 100000.
    EXPECT_EQ(key_count(DEFAULT_KEYWAYS(), system), 111101);
    for (int i = 0; i < 5; ++i) system["chambers"][i]["opts"] = Json::array();
    // With 100,000 options per chamber, level 4 alone is 10^20 keys, beyond long long, so the
    // count stops at LLONG_MAX instead of wrapping around.
    for (int i = 0; i < 5; ++i)
        for (int d = 0; d < 100000; ++d) system["chambers"][i]["opts"].push_back(0);
    EXPECT_EQ(key_count(DEFAULT_KEYWAYS(), system), LLONG_MAX);
    system.erase("chambers");
    // Without chambers the count throws instead of returning a number.
    EXPECT_THROW(key_count(DEFAULT_KEYWAYS(), system), std::exception);
}
