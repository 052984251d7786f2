// The refusal of a design too large for the window, from its key count alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/build_limit.h"
#include "app/paths.h"
#include "keysys/keyways.h"

namespace tolvik::app::testing {
namespace {

TEST(BuildLimit, RefusesOnlyABuildOfMoreKeysThanAllowed) {
    // The sample makes 41 keys.
    core::Json sample = core::Json::array();
    sample.push_back(SAMPLE()["system"]);
    const std::string refusal =
        "this system would make 41 keys, more than the window can show (40 keys); make the system smaller";
    struct Case {
        const char* op;
        core::Json args;
        size_t most;
        std::optional<std::string> refused;
    };
    const Case cases[] = {
        {"build", sample, 40, refusal},
        {"build", sample, 41, std::nullopt},
        {"audit", sample, 1, std::nullopt},  // other operations are never counted
        {"build", core::Json::parse(R"([{"levels": 3}])"), 1, std::nullopt},  // malformed: left to build
        {"build", core::Json::array(), 1, std::nullopt},
        {"build", core::Json::object(), 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(build_too_large(c.op, c.args, c.most, keysys::DEFAULT_KEYWAYS()), c.refused) << c.op << " " << c.args;
}

}  // namespace
}  // namespace tolvik::app::testing
