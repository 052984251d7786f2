#include <gtest/gtest.h>

#include "core/error.h"
#include "core/values.h"

using tolvik::core::Error;
using tolvik::core::Json;
namespace core = tolvik::core;

TEST(CountsAsEmpty, EveryEmptyFormAndNothingElse) {
    for (const char* text : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"})
        EXPECT_TRUE(core::counts_as_empty(Json::parse(text))) << text;
    for (const char* text : {"true", "1", "-1", "0.5", "\" \"", "\"0\"", "[0]", "{\"a\":null}"})
        EXPECT_FALSE(core::counts_as_empty(Json::parse(text))) << text;
    EXPECT_TRUE(core::counts_as_empty(nullptr));
    EXPECT_FALSE(core::is_set(Json::parse(R"({"a": 0})"), "a"));
    EXPECT_TRUE(core::is_set(Json::parse(R"({"a": "x"})"), "a"));
}

TEST(ToWhole, TruncatesTowardZeroAndReadsWholeText) {
    struct Case { const char* json; long long want; } cases[] = {
        {"4.9", 4}, {"-4.9", -4}, {"7", 7}, {"\"12\"", 12}, {"\" -3 \"", -3}, {"\"+5\"", 5},
        {"true", 1}, {"false", 0}, {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_whole(Json::parse(c.json), "x"), c.want) << c.json;
}

TEST(ToWhole, FailsNamingTheValue) {
    for (const char* text : {"null", "\"6.7\"", "\"abc\"", "\"\"", "[1]", "{}", "1e300", "18446744073709551615"}) {
        try {
            core::to_whole(Json::parse(text), "chamber 2 role");
            ADD_FAILURE() << text << " was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), "ValueError");
            EXPECT_NE(std::string(e.what()).find("chamber 2 role"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(core::to_int(Json(3000000000LL), "levels"), Error);
}

TEST(ToFloat, NumbersTextAndFailures) {
    EXPECT_DOUBLE_EQ(core::to_float(Json("6.7"), "pins"), 6.7);
    EXPECT_DOUBLE_EQ(core::to_float(Json(" 2 "), "pins"), 2.0);
    EXPECT_DOUBLE_EQ(core::to_float(Json(true), "pins"), 1.0);
    for (const char* text : {"\"six\"", "\"0x10\"", "[]", "null", "\"\""})
        EXPECT_THROW(core::to_float(Json::parse(text), "pins"), Error) << text;
}

TEST(TextOf, EachKindOfValue) {
    EXPECT_EQ(core::text_of(Json("B")), "B");
    EXPECT_EQ(core::text_of(Json(12)), "12");
    EXPECT_EQ(core::text_of(Json(1.5)), "1.5");
    EXPECT_EQ(core::text_of(Json(2.0)), "2.0");
    EXPECT_EQ(core::text_of(Json()), "");
}
