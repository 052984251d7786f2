/*
 * Checks the text forms the core writes: numbers at fixed places or in their shortest round-trip
 * form, JSON in the file layout and the compact one, and dates. Parsing is bounded in depth and in
 * range, and a JsonWriter that builds text step by step must match the compact dump. The file
 * helpers keep names inside a folder and leave the previous file whole when an atomic write fails,
 * and SmallInts must behave as a list of ints through growth, copies and moves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/dates.h"
#include "core/error.h"
#include "core/files.h"
#include "core/json.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/small_ints.h"

namespace core = tolvik::core;
using core::Json;

// fixed rounds the exact binary value of the double, not its decimal spelling, so an apparent tie
// rounds up or down with the stored value; only values stored exactly, such as 0.125 and 0.375,
// are true ties and go to the even digit.
TEST(Numbers, FixedIsCorrectlyRoundedFromTheExactDouble) {
    EXPECT_EQ(core::fixed(0.2625, 3), "0.263");   // 0.2625 is stored a hair above .2625
    EXPECT_EQ(core::fixed(0.0465, 3), "0.046");   // and 0.0465 a hair below
    EXPECT_EQ(core::fixed(0.125, 2), "0.12");     // an exact tie goes to even
    EXPECT_EQ(core::fixed(0.375, 2), "0.38");
    EXPECT_EQ(core::fixed(0.335, 3), "0.335");
    EXPECT_EQ(core::fixed(2.0, 1), "2.0");
}

// shortest gives the fewest digits that parse back to the same double; whole numbers in plain form
// keep ".0", while the exponent form has a sign and at least two digits, as in "1e-05".
TEST(Numbers, ShortestRoundTrip) {
    EXPECT_EQ(core::shortest(0.2), "0.2");
    // 0.335 minus 0.075 lands on the very double that 0.26 parses to, so two digits suffice.
    EXPECT_EQ(core::shortest(0.335 - 0.015 * 5), "0.26");
    EXPECT_EQ(core::shortest(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(core::shortest(3.0), "3.0");
    // Doubles whose shortest form a digit-generation shortcut would miss: typed keyway dimensions.
    EXPECT_EQ(core::shortest(0.01207), "0.01207");
    EXPECT_EQ(core::shortest(0.02133), "0.02133");
    // Where the decimal point goes: plain from 1e-4 up to 1e15, exponent form outside.
    EXPECT_EQ(core::shortest(-2.5), "-2.5");
    // The sign of negative zero is kept.
    EXPECT_EQ(core::shortest(-0.0), "-0.0");
    EXPECT_EQ(core::shortest(0.0001), "0.0001");
    EXPECT_EQ(core::shortest(0.00001), "1e-05");
    EXPECT_EQ(core::shortest(0.000123), "0.000123");
    EXPECT_EQ(core::shortest(123456789012345.0), "123456789012345.0");
    EXPECT_EQ(core::shortest(1e15), "1e+15");
    EXPECT_EQ(core::shortest(1.5e300), "1.5e+300");
    // The smallest positive double still prints with a single digit.
    EXPECT_EQ(core::shortest(5e-324), "5e-324");
    EXPECT_EQ(core::dump_compact(Json::parse("[0.01207, 1e-7, 12.5]")), "[0.01207,1e-07,12.5]");
}

// Up to 256 levels are accepted; deeper input is refused as a value error with the exact message
// checked, and brackets inside a string do not count as nesting.
TEST(JsonLayout, NestingIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(core::parse_json(nested(256), "the request"));
    EXPECT_NO_THROW(core::parse_json("\"" + std::string(1000, '[') + "\"", "the request"));  // brackets in text
    try {
        core::parse_json(nested(100000), "the request");
        ADD_FAILURE();
    } catch (const core::Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);
        EXPECT_STREQ(e.what(), "the request is nested more than 256 levels deep");
    }
}

// 1e400 overflows a double, and the whole text is refused as not valid JSON.
TEST(JsonLayout, ANumberTooLargeForADoubleIsNotValidJson) {
    try {
        core::parse_json(R"({"x": 1e400})", "the file");
        ADD_FAILURE();
    } catch (const core::Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);
        EXPECT_NE(std::string(e.what()).find("the file is not valid JSON"), std::string::npos) << e.what();
    }
}

TEST(JsonLayout, FileFormAndCompactForm) {
    Json value = Json::object();
    value["label"] = "Schlage SC1 \u00b7 5 pin";
    value["root0"] = 0.335;
    value["inc"] = 1.0;
    value["list"] = Json::array({1, 2});
    value["empty"] = Json::array();
    EXPECT_EQ(core::dump_file(value),
              "{\n  \"label\": \"Schlage SC1 \\u00b7 5 pin\",\n  \"root0\": 0.335,\n  \"inc\": 1.0,\n"
              "  \"list\": [\n    1,\n    2\n  ],\n  \"empty\": []\n}");
    EXPECT_EQ(core::dump_compact(value),
              "{\"label\":\"Schlage SC1 \\u00b7 5 pin\",\"root0\":0.335,\"inc\":1.0,\"list\":[1,2],\"empty\":[]}");
}

// The comma operator chains each key with its value. Comparing with the compact dump of the parsed
// text checks that escapes of control characters, quotes and non-ASCII text and the number forms
// match.
TEST(JsonWriter, WritesWhatTheCompactDumpWrites) {
    std::string text;
    core::JsonWriter out(text);
    out.begin_object();
    out.key("id"), out.value("CK 1");
    out.key("cuts"), out.int_list(std::vector<int>{4, 0, 1, 3, 2});
    out.key("odd"), out.value("tab\t\"q\" \u00e9 \U0001F511 \x01");
    out.key("n"), out.null();
    out.key("f"), out.value(0.06);
    out.key("kids"), out.begin_array(), out.begin_object(), out.end_object(), out.value(true), out.end_array();
    out.end_object();
    Json same = Json::parse(text);
    EXPECT_EQ(text, core::dump_compact(same));
}

// std::tm counts years from 1900 and months from 0, so 125 and 2 mean March 2025.
TEST(Dates, TheThreeFormsWithEnglishMonths) {
    std::tm t{};
    t.tm_year = 125, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 9, t.tm_min = 7;
    EXPECT_EQ(core::stamp(t), "2025-03-05 09:07");
    EXPECT_EQ(core::long_date(t), "05 Mar 2025");
    EXPECT_EQ(core::compact_date(t), "20250305");
}

// The text after the last forward or back slash is kept, so a trailing slash leaves an empty name.
TEST(Files, LastComponentKeepsNamesInsideTheirFolder) {
    EXPECT_EQ(core::last_component("../../etc/passwd"), "passwd");
    EXPECT_EQ(core::last_component("C:\\Users\\x\\a.json"), "a.json");
    EXPECT_EQ(core::last_component("/abs/b.json"), "b.json");
    EXPECT_EQ(core::last_component("dir/"), "");
    EXPECT_EQ(core::last_component(".."), "..");  // callers refuse "." and ".." themselves
}

// The write fault hook makes the next write fail; it is reset before the following write because
// it stays set for every later write in the process.
TEST(Files, AFailedWriteLeavesThePreviousFileWhole) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "tolvik_core_files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "settings.json";
    core::write_file_atomic(file, "old contents");
    core::set_write_fault_for_testing([](const fs::path&) { return true; });
    EXPECT_THROW(core::write_file_atomic(file, "new contents that do not fit"), core::Error);
    core::set_write_fault_for_testing(nullptr);
    EXPECT_EQ(core::read_file(file), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temp left
    core::write_file_atomic(file, "new");
    EXPECT_EQ(core::read_file(file), "new");
    fs::remove_all(dir);
}

// Twenty items pass the inline capacity; each step compares against a std::vector built alongside.
TEST(SmallInts, GrowsPastItsInlineItemsAndCopiesAndMovesWhole) {
    core::SmallInts list;
    std::vector<int> want;
    for (int i = 0; i < 20; ++i) {  // past the inline items, twice over
        list.push_back(i * 3);
        want.push_back(i * 3);
        EXPECT_EQ(list, want) << i;
    }
    core::SmallInts copy = list;
    core::SmallInts moved = std::move(list);
    EXPECT_EQ(copy, want);
    EXPECT_EQ(moved, want);
    // The moved-from list is left empty.
    EXPECT_TRUE(list.empty());
    core::SmallInts few = {1, 2};
    // Assigning a heap-grown list to a small inline one must carry over all twenty items.
    few = moved;  // an inline list takes a heap one
    EXPECT_EQ(few, want);
    moved = core::SmallInts{7};
    EXPECT_EQ(moved, std::vector<int>{7});
    std::string text;
    core::JsonWriter(text).int_list(copy);
    EXPECT_EQ(Json::parse(text), Json(want));
}
