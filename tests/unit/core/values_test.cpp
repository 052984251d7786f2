/*
 * Checks the helpers that read loosely typed JSON settings. They decide which values count as
 * empty, and turn numbers, booleans and numeric text into whole or floating numbers, failing with
 * a Value error that names the setting. They also write each kind of value as text and decide
 * which spellings parse_decimal accepts. Reading, rounding and writing must keep a decimal point
 * even under a locale whose decimal mark is a comma.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../comma_locale.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/values.h"

using tolvik::core::Error;
using tolvik::core::Json;
namespace core = tolvik::core;

// Only the value itself is judged, not its contents: a blank string, the text "0", a list holding
// zero and a map holding null are all non-empty.
TEST(CountsAsEmpty, EveryEmptyFormAndNothingElse) {
    for (const char* text : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"})
        EXPECT_TRUE(core::counts_as_empty(Json::parse(text))) << text;
    for (const char* text : {"true", "1", "-1", "0.5", "\" \"", "\"0\"", "[0]", "{\"a\":null}"})
        EXPECT_FALSE(core::counts_as_empty(Json::parse(text))) << text;
    // A member holding 0 is not set, in line with 0 counting as empty, while a member holding text
    // is.
    EXPECT_TRUE(core::counts_as_empty(nullptr));
    EXPECT_FALSE(core::is_set(Json::parse(R"({"a": 0})"), "a"));
    EXPECT_TRUE(core::is_set(Json::parse(R"({"a": "x"})"), "a"));
}

// Numbers are cut toward zero, not rounded, so 4.9 gives 4 and -4.9 gives -4. Text is trimmed of
// blanks and may carry a sign, booleans give 1 and 0, and the largest long long is read exactly.
TEST(ToWhole, TruncatesTowardZeroAndReadsWholeText) {
    struct Case { const char* json; long long want; } cases[] = {
        {"4.9", 4}, {"-4.9", -4}, {"7", 7}, {"\"12\"", 12}, {"\" -3 \"", -3}, {"\"+5\"", 5},
        {"true", 1}, {"false", 0}, {"9223372036854775807", 9223372036854775807LL},
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_whole(Json::parse(c.json), "x"), c.want) << c.json;
}

// Each refusal must be a Value error whose message contains the name passed in;
// 18446744073709551615 is refused because it lies above the largest long long.
TEST(ToWhole, FailsNamingTheValue) {
    for (const char* text : {"null", "\"6.7\"", "\"abc\"", "\"\"", "[1]", "{}", "1e300", "18446744073709551615"}) {
        try {
            core::to_whole(Json::parse(text), "chamber 2 role");
            ADD_FAILURE() << text << " was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);
            EXPECT_NE(std::string(e.what()).find("chamber 2 role"), std::string::npos) << e.what();
        }
    }
    // 3000000000 is below the largest value to_whole reads, yet to_int refuses it, so to_int has a
    // narrower range.
    EXPECT_THROW(core::to_int(Json(3000000000LL), "levels"), Error);
}

// Text with surrounding blanks reads as a number and true reads as 1.0, but words, hexadecimal
// text, containers, null and empty text are errors.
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
    // A float keeps its point even when whole, so 2.0 is written "2.0" and not "2", while the
    // integer 12 has no point.
    EXPECT_EQ(core::text_of(Json(2.0)), "2.0");
    EXPECT_EQ(core::text_of(Json()), "");
}

// Overflow gives plus or minus HUGE_VAL and underflow gives 0, both as successes. A comma, hex
// forms, doubled signs, a bare point or sign, any blank at either end and a second point all fail.
TEST(ParseDecimal, TheFormsOfADecimalNumber) {
    struct Case {
        const char* text;
        bool ok;
        double want;
    } cases[] = {
        {"0.015", true, 0.015}, {"+1.5", true, 1.5},   {"-2", true, -2},      {".5", true, 0.5},
        {"5.", true, 5},        {"1e3", true, 1000},   {"2.5E-2", true, 0.025}, {"-0", true, -0.0},
        {"1e400", true, HUGE_VAL}, {"-1e400", true, -HUGE_VAL}, {"1e-400", true, 0}, {"0.0000e999", true, 0},
        {"1,5", false, 0},      {"0x10", false, 0},    {"0x1p3", false, 0},   {"--1", false, 0},
        {"+-1", false, 0},      {"1e", false, 0},      {".", false, 0},       {"", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},      {"+", false, 0},       {"1.2.3", false, 0},
    };
    for (const Case& c : cases) {
        // out starts at 123, so a successful parse that left it unwritten would not match the
        // wanted value.
        double out = 123;
        EXPECT_EQ(core::parse_decimal(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.text;
        }
    }
    double out = 0;
    // The spelled-out infinity and not-a-number forms are accepted, including a signed nan.
    ASSERT_TRUE(core::parse_decimal("inf", out));
    EXPECT_EQ(out, HUGE_VAL);
    ASSERT_TRUE(core::parse_decimal("-nan", out));
    EXPECT_TRUE(std::isnan(out));
}

// The window runs under the user's locale; a decimal comma must change nothing.
class UnderACommaLocale : public CommaLocale {};

TEST_F(UnderACommaLocale, NumbersReadAndWriteWithAPoint) {
    EXPECT_EQ(core::to_float(Json("0.015"), "inc"), 0.015);
    EXPECT_EQ(core::to_float(Json(" 6.7 "), "pins"), 6.7);
    EXPECT_THROW(core::to_float(Json("0,015"), "inc"), Error);  // a comma is never a decimal mark
    EXPECT_EQ(core::round_to(0.0465, 3), 0.046);                // 0.0465 is just below the tie
    // EXPECT_EQ compares exact doubles, so each rounded result must be the very double nearest the
    // decimal shown.
    EXPECT_EQ(core::round_to(3 * 0.0155, 4), 0.0465);
    EXPECT_EQ(core::round_to(0.231 + 0.156 * 4, 3), 0.855);
    // fixed writes a set number of places and shortest the fewest digits; both must still use a
    // point here.
    EXPECT_EQ(core::fixed(0.335, 3), "0.335");
    EXPECT_EQ(core::shortest(0.015), "0.015");
    EXPECT_EQ(core::text_of(Json(1.5)), "1.5");
}
