// The window's bridge object, without a window: who may call, and answers the page can take.
#include <gtest/gtest.h>

#include <string>

#include "app/api.h"
#include "app/headless_platform.h"
#include "app/paths.h"
#include "core/json.h"
#include "shell/bridge.h"

namespace {

using tolvik::core::Json;

std::string sample_args() {
    Json args = Json::array();
    args.push_back(tolvik::app::SAMPLE()["system"]);
    return tolvik::core::dump_compact(args);
}

}  // namespace

TEST(Bridge, AnswersOnlyItsOwnPageWithinWhatTheWindowCanTake) {
    tolvik::app::HeadlessPlatform platform;
    tolvik::app::Api api(platform);
    bool trusted = true;

    tolvik::shell::Bridge bridge(api, [&] { return trusted; }, nullptr);
    Json answer = Json::parse(bridge.answer("build", sample_args()));
    EXPECT_EQ(answer["result"]["nodes"].size(), 41u);

    // A design too large to cross to the page is an error object, not a crashed window.
    tolvik::shell::Bridge small(api, [&] { return trusted; }, nullptr, 1000);
    answer = Json::parse(small.answer("build", sample_args()));
    const std::string error = answer["result"]["error"];
    EXPECT_EQ(error.rfind("LimitError: the answer of build is 1 MB, more than the window can take (1 MB)", 0), 0u)
        << error;

    // Arguments nested without bound are refused before anything copies them.
    answer = Json::parse(bridge.answer("build", std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_EQ(answer["uncaught"], "ValueError: the arguments of build is nested more than 256 levels deep");

    trusted = false;
    answer = Json::parse(bridge.answer("build", sample_args()));
    EXPECT_EQ(answer["uncaught"], "PermissionError: only Tolvik's own page may use the bridge");
}
