// The fast JSON reader gives exactly the events the library's parser gives for every text the
// library reads, leaves every text the library refuses to it, and a text it is unsure of still
// reads, through the library, to the library's value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/json_scanner.h"

namespace {

using namespace tolvik;
using core::Json;
using core::ScanResult;

// Writes each event as a line, numbers with their kind and doubles by their bits.
struct Recorder {
    std::string log;
    bool null() { return note("null"); }
    bool boolean(bool value) { return note(value ? "true" : "false"); }
    bool number_integer(std::int64_t value) { return note("int " + std::to_string(value)); }
    bool number_unsigned(std::uint64_t value) { return note("unsigned " + std::to_string(value)); }
    bool number_float(double value, const std::string&) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return note("double " + std::to_string(bits));
    }
    bool string(std::string& value) { return note("string " + value); }
    bool binary(Json::binary_t&) { return note("binary"); }
    bool key(std::string& name) { return note("key " + name); }
    bool start_object(std::size_t) { return note("{"); }
    bool end_object() { return note("}"); }
    bool start_array(std::size_t) { return note("["); }
    bool end_array() { return note("]"); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }
    bool note(const std::string& line) {
        log += line + "\n";
        return true;
    }
};

// Texts the library reads: every kind of value, number and escape, blanks everywhere allowed.
const char* const kRead[] = {
    R"({"a": [1, -2, 3.5, 1e2, -0, 0, 0.0, -0.0, 1E-3, 2.5e+10, 6.02214076e23, 0.1, 123456789.123456789]})",
    R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
    R"([123456789012345678901234567890, -123456789012345678901234567890, 1e308, 4.9e-324, 2.2250738585072014e-308])",
    R"(["plain", "esc \" \\ \/ \b \f \n \r \t end", "\u00e9\u20AC\ud83d\ude00\uDBFF\uDFFF", "a\u0000b", "\u007f"])",
    "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xE0\xA0\x80\xED\x9F\xBF\", \"\x7F\"]",
    " \t\r\n{ \"x\" : { } , \"y\" :[ ] ,\"z\":[[],{}] } \n",
    "true", "false", "null", "\"top\"", "7", "-7", "[]", "{}", "\"\"",
    R"({"a":{"b":{"c":[{"d":null,"e":true,"f":false}]}}})",
    R"({"same": 1, "other": 2, "same": 3})",
};

TEST(JsonScanner, GivesTheLibrarysEventsForEveryTextItReads) {
    for (const char* text : kRead) {
        SCOPED_TRACE(text);
        Recorder fast, library;
        EXPECT_EQ(core::JsonScanner(std::string_view(text), fast).scan(), ScanResult::Read);
        ASSERT_TRUE(Json::sax_parse(std::string_view(text), &library));
        EXPECT_EQ(fast.log, library.log);
    }
}

// Texts the library refuses: the fast reader is never the one to accept them.
const char* const kRefused[] = {
    "", " ", "[", "]", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "[1,]", "[1 2]", "{\"a\" 1}", "{1:2}",
    "01", "-", "-a", "1.", ".5", "+1", "1e", "1e+", "1.e5", "tru", "nul", "True", "[true false]",
    "\"abc", "\"a\x01\"", "\"a\tb\"", "\"\\x\"", "\"\\u12\"", "\"\\u12g4\"", "\"\\ud800\"", "\"\\udc00\"",
    "\"\\ud800\\u0041\"", "\"\\ud800x\"", "\"\xC0\x80\"", "\"\xC1\xBF\"", "\"\xE0\x9F\xBF\"", "\"\xED\xA0\x80\"",
    "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xE2\x82\"", "\"\x80\"", "\"\xFF\"",
    "\"\xC3\"", "1 2", "[1]x", "{\"a\":1}}", "[1]]", "1e400", "-1e400", "NaN", "[Infinity]", "/* */ 1", "[1,,2]",
};

TEST(JsonScanner, LeavesEveryTextTheLibraryRefusesToIt) {
    for (const char* text : kRefused) {
        SCOPED_TRACE(text);
        Recorder fast, library;
        EXPECT_EQ(core::JsonScanner(std::string_view(text), fast).scan(), ScanResult::Unsure);
        EXPECT_FALSE(Json::sax_parse(std::string_view(text), &library));
    }
}

// Texts the library reads but the fast reader leaves to it: a byte order mark, a number too small
// for a double (read as zero). They still read, to the library's own value.
TEST(JsonScanner, ATextLeftToTheLibraryStillReads) {
    for (const char* text : {"\xEF\xBB\xBF{\"a\": 1}", "[1e-400, 2]", "{\"k\": {\"a\": -1e-999}}"}) {
        SCOPED_TRACE(text);
        Recorder fast;
        EXPECT_EQ(core::JsonScanner(std::string_view(text), fast).scan(), ScanResult::Unsure);
        std::string reason;
        const auto value = core::read_json(text, reason);
        ASSERT_TRUE(value) << reason;
        EXPECT_EQ(core::dump_compact(*value), core::dump_compact(Json::parse(std::string_view(text))));
    }
}

}  // namespace
