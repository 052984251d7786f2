/*
 * read_csv turns text into numbered rows of trimmed cells and reports the separator, the blank
 * rows left out and where an unclosed quote began, refusing text with more rows than its limit.
 * The separator is taken from the first line: a semicolon only when that line has no comma.
 * utf8_text drops a leading byte order mark and refuses any text that is not well-formed UTF-8
 * with a value error naming the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/csv_rows.h"
#include "core/error.h"

namespace core = tolvik::core;
using tolvik::core::Error;

namespace {

using Rows = std::vector<std::pair<long long, std::vector<std::string>>>;

// Flattening each row to its number and cells lets one EXPECT_EQ compare, and print, the whole
// result.
Rows rows_of(const core::CsvRows& csv) {
    Rows out;
    for (const core::CsvRow& r : csv.rows) out.push_back({r.number, r.cells});
    return out;
}

}  // namespace

TEST(CsvRows, ReadsRowsAndCells) {
    // Row numbers count every row of the text, blank ones included: in "a\n\n , \n\"\"\nb\n" the
    // empty line, the line of a lone comma and spaces, and the empty quoted cell are three blank
    // rows, so "b" is row 5, and the final break opens no sixth row.
    struct Case {
        const char* name;
        std::string text;
        Rows want;
        long long blank_rows = 0;
        char separator = ',';
    } cases[] = {
        {"every kind of line break", "a,b\r\nc,d\ne,f\rg,h", {{1, {"a", "b"}}, {2, {"c", "d"}}, {3, {"e", "f"}}, {4, {"g", "h"}}}},
        {"semicolons when the first line has no comma", "tag;bitting\nA;1,2", {{1, {"tag", "bitting"}}, {2, {"A", "1,2"}}}, 0, ';'},
        {"commas when the first line has both", "a;b,c\nd;e,f", {{1, {"a;b", "c"}}, {2, {"d;e", "f"}}}},
        {"a quoted cell holds line breaks and doubled quotes, and is one row",
         "tag,notes\nA,\"line 1\r\nline \"\"2\"\"\"\nB,x",
         {{1, {"tag", "notes"}}, {2, {"A", "line 1\r\nline \"2\""}}, {3, {"B", "x"}}}},
        {"cells are trimmed, quoted ones too", " a ,\t\" b \" , c \t", {{1, {"a", "b", "c"}}}},
        {"blank rows are left out but counted", "a\n\n , \n\"\"\nb\n", {{1, {"a"}}, {5, {"b"}}}, 3},
        {"a separator at the end gives an empty cell", "a,b,", {{1, {"a", "b", ""}}}},
        {"text after a closing quote is kept", "\"ab\"c,d", {{1, {"abc", "d"}}}},
        {"a quote inside a bare cell is text", "a\"b,c", {{1, {"a\"b", "c"}}}},
        {"an empty text has no rows", "", {}},
    };
    for (const Case& c : cases) {
        // A limit of 100 rows is far above every case, so no case here meets it.
        const core::CsvRows csv = core::read_csv(c.text, 100);
        EXPECT_EQ(rows_of(csv), c.want) << c.name;
        EXPECT_EQ(csv.blank_rows, c.blank_rows) << c.name;
        EXPECT_EQ(csv.separator, c.separator) << c.name;
        EXPECT_EQ(csv.unclosed_row, 0) << c.name;
    }
}

// The quote opened in row 2, cell 1 is never closed, so everything after it, line breaks and the
// doubled quote included, becomes that one cell.
TEST(CsvRows, AnUnclosedQuoteTakesTheRestOfTheText) {
    const core::CsvRows csv = core::read_csv("a,b\nx,\"open\nmore,\"\"y\nz", 100);
    EXPECT_EQ(csv.unclosed_row, 2);
    EXPECT_EQ(csv.unclosed_cell, 1u);
    EXPECT_EQ(rows_of(csv), (Rows{{1, {"a", "b"}}, {2, {"x", "open\nmore,\"y\nz"}}}));
}

// Blank rows count towards the limit: "a\nb\n\nd" is four rows, one of them blank, and passes a
// limit of four with three rows kept, while one more line makes five and raises a limit error.
TEST(CsvRows, RowsBeyondTheLimitAreRefused) {
    EXPECT_EQ(core::read_csv("a\nb\n\nd", 4).rows.size(), 3u);
    try {
        core::read_csv("a\nb\n\nd\ne", 4);
        FAIL() << "five rows read with a limit of four";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), core::kLimitError);
    }
}

TEST(Utf8Text, SkipsAByteOrderMarkAndRefusesWhatIsNotUtf8) {
    EXPECT_EQ(core::utf8_text("\xEF\xBB\xBFtag", "x"), "tag");
    EXPECT_EQ(core::utf8_text("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "x"), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E");
    // Each bad text breaks UTF-8 in its own way, one of them after a byte order mark, and each is
    // refused with the name given in the call.
    for (const char* bad : {"\xFF", "a\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                            "\xEF\xBB\xBF\xEF\xBB"}) {
        try {
            core::utf8_text(bad, "the list");
            ADD_FAILURE() << "read as UTF-8: " << ::testing::PrintToString(std::string(bad));
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), core::kValueError);
            EXPECT_NE(std::string(e.what()).find("the list is not UTF-8"), std::string::npos) << e.what();
        }
    }
}
