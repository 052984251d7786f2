// The window's bridge, without a window: who may call, a design of any size the engine makes, and
// the links handed to the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/api.h"
#include "app/context.h"
#include "app/headless_platform.h"
#include "app/paths.h"
#include "core/json.h"
#include "shell/call_runner.h"
#include "shell/links.h"

namespace {

using tolvik::core::Json;
using tolvik::shell::CallRunner;

std::string args_of(const Json& system) {
    Json args = Json::array();
    args.push_back(system);
    return tolvik::core::dump_compact(args);
}

// A context for the calls made here, none of which reads or writes the data folder.
tolvik::app::Context unused_data_folder() {
    return {std::filesystem::temp_directory_path() / "tolvik-unused-data", tolvik::core::Clock()};
}

std::string sample_args() { return args_of(tolvik::app::SAMPLE()["system"]); }

// The sample with every chamber progressing over ten depths at levels 2..5: 111,101 keys.
Json large_system() {
    Json system = tolvik::app::SAMPLE()["system"];
    system["levels"] = 5;
    Json ten = Json::array();
    for (int d = 0; d < 10; ++d) ten.push_back(d);
    for (int i = 0; i < 5; ++i) system["chambers"][i] = Json{{"role", 2 + i % 4}, {"opts", ten}};
    return system;
}

}  // namespace

TEST(CallRunner, AnswersOnlyItsOwnPage) {
    tolvik::app::HeadlessPlatform platform;
    tolvik::app::Context context = unused_data_folder();
    tolvik::app::Api api(context, platform);
    bool trusted = true;

    CallRunner bridge(api, [&] { return trusted; });
    CallRunner::Answer answer = bridge.answer("build", sample_args());
    EXPECT_FALSE(answer.uncaught);
    EXPECT_EQ(Json::parse(answer.body)["nodes"].size(), 41u);

    // A failure no guard catches is marked as such.
    answer = bridge.answer("save_csv", "[42]");
    EXPECT_TRUE(answer.uncaught);
    EXPECT_EQ(Json::parse(answer.body)["uncaught"].get<std::string>().rfind("TypeError: ", 0), 0u) << answer.body;

    // Arguments nested without bound are refused before anything copies them.
    answer = bridge.answer("build", std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_EQ(Json::parse(answer.body)["uncaught"], "ValueError: the arguments of build is nested more than 256 levels deep");

    trusted = false;
    answer = bridge.answer("build", sample_args());
    EXPECT_EQ(Json::parse(answer.body)["uncaught"], "PermissionError: only Tolvik's own page may use the bridge");
}

TEST(CallRunner, TakesADesignOfAnySizeTheEngineMakes) {
    tolvik::app::HeadlessPlatform platform;
    tolvik::app::Context context = unused_data_folder();
    tolvik::app::Api api(context, platform);
    CallRunner bridge(api, [] { return true; });
    // The page reads a large design as a summary and windows of rows, so its size is no matter.
    CallRunner::Answer answer = bridge.answer("design", R"(["large.json", )" + args_of(large_system()).substr(1));
    EXPECT_FALSE(answer.uncaught);
    EXPECT_EQ(Json::parse(answer.body)["keys"], 111101) << answer.body.substr(0, 200);

    // A system beyond what the engine makes is refused by the engine, from its key count.
    Json huge = large_system();
    for (int i = 0; i < 5; ++i)
        for (int d = 10; d < 100; ++d) huge["chambers"][i]["opts"].push_back(d);
    answer = bridge.answer("build", args_of(huge));
    EXPECT_EQ(Json::parse(answer.body)["error"].get<std::string>().rfind("LimitError: this system would make ", 0), 0u)
        << answer.body;
}

TEST(Links, OnlyWebAndMailAddressesAreHandedOverAndMailWithoutItsQuery) {
    struct Case {
        const char* url;
        const char* handed;  // nullptr: not handed over
    };
    const Case cases[] = {
        {"https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
        {"http://example.com/", "http://example.com/"},
        {"mailto:shop@example.com", "mailto:shop@example.com"},
        {"mailto:shop@example.com?subject=x&attach=/etc/passwd", "mailto:shop@example.com"},
        {"mailto:shop@example.com#x", "mailto:shop@example.com"},
        {"mailto:?body=hello", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"tolvik://app/index.html", nullptr},
        {"ftp://example.com/", nullptr},
        {"https:///no-host", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> handed = tolvik::shell::link_to_hand_over(QUrl(QString::fromLatin1(c.url)));
        if (c.handed)
            EXPECT_EQ(handed ? handed->toString().toStdString() : "<none>", c.handed) << c.url;
        else
            EXPECT_FALSE(handed.has_value()) << c.url << " -> " << handed->toString().toStdString();
    }
}
