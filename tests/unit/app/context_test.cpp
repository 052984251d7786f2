// What a context holds for the operations handed it: a clock read from TOLVIK_NOW once, when the
// context is made, and a keyway table of its own data folder.
#include <gtest/gtest.h>

#include "app/api.h"
#include "app/headless_platform.h"
#include "app/projects.h"
#include "fixture.h"

namespace tolvik::app::testing {
namespace {

using core::Json;

class ContextTest : public DataFolder {};

TEST_F(ContextTest, TheClockIsReadWhenTheContextIsMadeAndNotAgain) {
    set_env("TOLVIK_NOW", "2031-12-24 08:15");
    Json doc = Json::parse(R"({"name": "Kept"})");
    EXPECT_EQ(save_project(ctx(), doc)["modified"], "2025-03-05 14:30");
    EXPECT_EQ(set_locked(ctx(), doc, true)["modified"], "2025-03-05 14:30");
    EXPECT_EQ(doc["locked_at"], "05 Mar 2025");

    const Context later = Context::from_environment();
    EXPECT_EQ(save_project(later, doc)["modified"], "2031-12-24 08:15");
    EXPECT_EQ(later.clock().compact_date_now(), "20311224");
}

TEST_F(ContextTest, TwoContextsKeepTheirOwnKeywayTables) {
    set_env("TOLVIK_DATA", (root_ / "other").string());
    Context other = Context::from_environment();
    seed(ctx());
    seed(other);
    HeadlessPlatform platform;
    Api mine(ctx(), platform), theirs(other, platform);
    const std::string saved = mine.call("save_keyways", Json::parse(R"([{"ZZ": {"name": "Mine", "pins": 6}}])"));
    ASSERT_EQ(saved.find("error"), std::string::npos) << saved;

    EXPECT_TRUE(ctx().keyways().contains("ZZ"));
    EXPECT_FALSE(other.keyways().contains("ZZ"));
    EXPECT_EQ(Json::parse(theirs.call("keyways", Json::array()))["keyways"], keysys::DEFAULT_KEYWAYS());
    // A system on keyway ZZ is drawn from each context's own table: the custom keyway elsewhere.
    const Json system = Json::parse(R"([{"keyway": "ZZ", "levels": 1, "tmk": [1, 2, 3, 4, 5, 6], "chambers": []}])");
    EXPECT_EQ(Json::parse(mine.call("build", system))["spec"]["name"], "Mine");
    EXPECT_EQ(Json::parse(theirs.call("build", system))["spec"]["name"], "Custom");
}

}  // namespace
}  // namespace tolvik::app::testing
