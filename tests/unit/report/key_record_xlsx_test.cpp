/*
 * Writes the sample project's key record as an .xlsx workbook, reads it back through
 * python3-openpyxl into JSON, and checks the result. The checks cover sheet order, cell values,
 * fonts, fills, borders, alignment, merges, widths, heights, freezes, print titles and page setup.
 * The fixture skips every test when openpyxl is missing, and book_of feeds the same options to the
 * build and the write. Helpers rebuild the stored form of column widths and the font tuples, so
 * expected styles read as plain values. Other tests call the cell-text cutter and page-break
 * planner directly, check that no printed page splits a cylinder, and repeat a write under a
 * decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <regex>

#include "../comma_locale.h"
#include "core/values.h"
#include "report/writers.h"
#include "report/xlsx_book.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;

namespace {

// Each test gets its own scratch directory; repeated book_of calls overwrite record.xlsx, and each
// file is read back before the next write.
class KeyRecordBook : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so no workbook is written or read without the
        // reader.
        if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    }

    // Returns the parsed workbook rather than the file, after checking that write_xlsx returned
    // the requested path.
    Json book_of(const Json& project, const char* opts_json, const Json& s = settings()) {
        Json opts = Json::parse(opts_json);
        opts["settings"] = s;
        const auto b = report::build(project, dated_options(opts));
        const std::string path = scratch_.path("record.xlsx");
        EXPECT_EQ(report::write_xlsx(path, project, b.gen, b.cylinders, b.doors, dated_options(opts)), path);
        return read_book(path);
    }

    Scratch scratch_;
};

// A column width as the workbook stores it: the width in characters as the user sets it, plus
// Excel's cell padding (5 pixels at 7 pixels a character), in 1/256ths.
Json stored_widths(const char* json) {
    Json out = Json::object();
    const Json in = Json::parse(json);
    for (const auto& [col, w] : in.items()) {
        // Worked example: a width of 13 is 91 pixels, plus 5 padding makes 96. 96 / 7 * 256 =
        // 3510.86 truncates to 3510, and 3510 / 256 = 13.7109375, the Pin kit column A width read
        // back in the locale test. The + 0.5 rounds to whole pixels: 4.5 gives 31.5 + 0.5, so 32.
        const double px = static_cast<int>(w.get<double>() * 7 + 0.5) + 5;
        out[col] = static_cast<int>(px / 7 * 256) / 256.0;
    }
    return out;
}

// [name, size, bold, italic, colour]
Json font(const char* name, double size, bool bold, bool italic, const char* colour) {
    // Fonts read back as [name, size, bold, italic, colour], so comparing one array checks every
    // attribute at once.
    return Json::array({name, size, bold, italic, colour});
}

// A border side is a [style, colour] pair and a cell lists four sides. A box draws all four thin,
// while headings draw their last two sides medium.
const Json kThin = Json::array({"thin", "D7DAD3"});
const Json kMedium = Json::array({"medium", "9AA093"});
const Json kBox = Json::array({kThin, kThin, kThin, kThin});
const Json kHeadingBorder = Json::array({kThin, kThin, kMedium, kMedium});

}  // namespace

TEST_F(KeyRecordBook, SampleSheetsAndTitleBlock) {
    const Json book = book_of(sample_project(), "{}");
    EXPECT_EQ(sheet_names(book),
              (std::vector<std::string>{"Key Schedule", "Pinning", "Pin kit", "Entry Doors", "System Setup"}));
    // The active sheet is the Key Schedule here; the sections test checks that it is always the
    // first sheet written.
    EXPECT_EQ(book["active"], "Key Schedule");

    const Json& ks = sheet(book, "Key Schedule");
    // Rows 1 and 2 hold the letterhead, row 3 stays empty, rows 4 and 5 hold the title and its
    // italic note, and rows 7 to 13 hold the labelled title block.
    EXPECT_EQ(value(ks, "A1"), "Smith & Sons");
    EXPECT_EQ(cell(ks, "A1")["font"], font("Calibri", 15, true, false, "1B1F23"));
    EXPECT_EQ(value(ks, "A2"), "1 High St  \u00B7  555 0100  \u00B7  smith.example");
    EXPECT_EQ(cell(ks, "A2")["font"], font("Calibri", 9, false, false, "6A7280"));
    EXPECT_EQ(value(ks, "A3"), nullptr);
    EXPECT_EQ(value(ks, "A4"), "Key schedule");
    EXPECT_EQ(cell(ks, "A4")["font"], font("Calibri", 16, true, false, "1B1F23"));
    EXPECT_EQ(value(ks, "A5"), "One row per key. Codes are stamped on the key; bittings are for the cutter only.");
    EXPECT_EQ(cell(ks, "A5")["font"], font("Calibri", 9, false, true, "6A7280"));
    const char* labels[] = {"PROJECT", "SYSTEM", "KEYWAY", "LEVELS", "TOP MASTER KEY", "KEYS", "PREPARED"};
    for (int i = 0; i < 7; ++i) {
        const std::string r = std::to_string(7 + i);
        EXPECT_EQ(value(ks, "A" + r), labels[i]);
        EXPECT_EQ(cell(ks, "A" + r)["font"], font("Calibri", 9, true, false, "6A7280"));
        // i == 4 is TOP MASTER KEY, the only value in the block written bold.
        EXPECT_EQ(cell(ks, "B" + r)["font"], font("Calibri", 11, i == 4, false, "1B1F23")) << r;
    }
    EXPECT_EQ(value(ks, "B7"), "Cedar Court Apartments");
    EXPECT_EQ(value(ks, "B11"), "24130");
    EXPECT_EQ(value(ks, "B13"), "05 Mar 2025");
    // The title and text rows merge across A to P, the sixteen schedule columns, so long text
    // spans the table's width.
    for (const char* m : {"A1:P1", "A2:P2", "A4:P4", "A5:P5", "B7:P7", "B13:P13"})
        EXPECT_NE(std::find(ks["merges"].begin(), ks["merges"].end(), m), ks["merges"].end()) << m;

    // Every sheet's page: orientation, fit to one page wide, centred, margins, the footer.
    for (const Json& s : book["sheets"]) {
        // Pin kit and System Setup print portrait, the wider sheets landscape, and every sheet
        // shares the fit, centring, margins and footer.
        const bool portrait = s["name"] == "Pin kit" || s["name"] == "System Setup";
        EXPECT_EQ(s["orientation"], portrait ? "portrait" : "landscape") << s["name"];
        EXPECT_EQ(s["fit"], Json::parse("[1, 0, true]")) << s["name"];
        EXPECT_TRUE(s["centre"].get<bool>()) << s["name"];
        EXPECT_EQ(s["margins"], Json::parse("[0.4, 0.4, 0.5, 0.5]")) << s["name"];
        // Footers use Excel's header and footer codes, where & starts a code. The business name's
        // & is doubled so it prints once, while &P and &N stay page number and page count.
        EXPECT_EQ(s["footer"][0], "Smith && Sons \u2014 Cedar Court Apartments") << s["name"];
        EXPECT_EQ(s["footer"][2], "Page &P of &N") << s["name"];
    }
}

TEST_F(KeyRecordBook, KeySchedule) {
    const Json book = book_of(sample_project(), "{}");
    const Json& ks = sheet(book, "Key Schedule");
    // Headings on row 15.
    EXPECT_EQ(value(ks, "A15"), "Code");
    // Cut headings are the text "1" to "5", stored as strings, while the cuts below them are
    // written as numbers.
    EXPECT_EQ(value(ks, "F15"), "1");
    EXPECT_EQ(cell(ks, "F15")["t"], "s");
    EXPECT_EQ(value(ks, "P15"), "Notes");
    const Json a15 = cell(ks, "A15");
    EXPECT_EQ(a15["font"], font("Calibri", 10, true, false, "1B1F23"));
    EXPECT_EQ(a15["fill"], "EFEADF");
    EXPECT_EQ(a15["border"], kHeadingBorder);
    // Headings wrap; text columns align left and centred columns such as C centre, with no
    // vertical alignment set on headings.
    EXPECT_EQ(a15["align"], Json::parse(R"(["left", null, true])"));
    EXPECT_EQ(cell(ks, "C15")["align"], Json::parse(R"(["center", null, true])"));

    // TMK row: master fill, bold, Consolas under Code and Bitting; cuts as numbers.
    const Json a16 = cell(ks, "A16");
    // The top master has no stamp code and shows an em dash; its row takes the master fill and
    // bold type in every column checked.
    EXPECT_EQ(a16["v"], "\u2014");
    EXPECT_EQ(a16["font"], font("Consolas", 11, true, false, "1B1F23"));
    EXPECT_EQ(a16["fill"], "F6EBD2");
    EXPECT_EQ(a16["border"], kBox);
    EXPECT_EQ(a16["align"], Json::parse(R"(["left", "center", false])"));
    EXPECT_EQ(cell(ks, "B16")["font"], font("Calibri", 11, true, false, "1B1F23"));
    EXPECT_EQ(cell(ks, "F16")["v"], 2);
    EXPECT_EQ(cell(ks, "F16")["t"], "n");
    EXPECT_EQ(cell(ks, "F16")["align"], Json::parse(R"(["center", "center", false])"));
    EXPECT_EQ(value(ks, "K16"), "24130");

    // CK 1 on row 25 (row - 15 = 10, even): banded; CK 2 on row 26 plain.
    EXPECT_EQ(value(ks, "C25"), "CK 1");
    EXPECT_EQ(cell(ks, "A25")["fill"], "F6F6F3");
    EXPECT_EQ(cell(ks, "P25")["fill"], "F6F6F3");
    EXPECT_EQ(cell(ks, "A25")["font"], font("Consolas", 11, false, false, "1B1F23"));
    // The bitting is stored as text, type s, unlike the cut columns, so it is not read back as a
    // number.
    EXPECT_EQ(cell(ks, "K25")["v"], "40132");
    EXPECT_EQ(cell(ks, "K25")["t"], "s");
    EXPECT_EQ(value(ks, "M25"), "Apt 1 - bedroom A");
    EXPECT_EQ(cell(ks, "N25")["border"], kBox);  // empty, still boxed
    // Banding fills the row from A to P, and the next change key row has no fill at all.
    EXPECT_EQ(cell(ks, "A26")["fill"], nullptr);
    EXPECT_EQ(value(ks, "C56"), "CK 32");
    EXPECT_EQ(ks["max_row"], 56);

    // Key rows 16 to 56 are 41 rows (the top master, eight masters and 32 change keys), each 18
    // points high; no other row gets a height.
    for (int r = 16; r <= 56; ++r) EXPECT_EQ(ks["heights"][std::to_string(r)], 18) << r;
    EXPECT_EQ(ks["heights"].size(), 41u);
    EXPECT_EQ(ks["widths"], stored_widths(R"({"A": 9, "B": 11, "C": 9, "D": 9, "E": 12, "F": 4.5, "G": 4.5,
        "H": 4.5, "I": 4.5, "J": 4.5, "K": 10, "L": 8, "M": 26, "N": 16, "O": 11, "P": 22})"));
    // Freezing at A16 keeps heading row 15 on screen, and printing repeats row 15 on every page.
    EXPECT_EQ(ks["freeze"], "A16");
    EXPECT_EQ(ks["print_titles"], "$15:$15");
}

TEST_F(KeyRecordBook, PinningAndEntryDoors) {
    const Json book = book_of(sample_project(), "{}");
    const Json& pin = sheet(book, "Pinning");
    // Pinning has ten columns, so its title merges A to J rather than A to P.
    EXPECT_EQ(value(pin, "A4"), "Pinning");
    EXPECT_NE(std::find(pin["merges"].begin(), pin["merges"].end(), "A4:J4"), pin["merges"].end());
    std::vector<std::string> heads;
    for (char c = 'A'; c <= 'J'; ++c) heads.push_back(value(pin, std::string(1, c) + "15"));
    EXPECT_EQ(heads, (std::vector<std::string>{"Cylinder", "Bitting", "Stack", "C1", "C2", "C3", "C4", "C5",
                                               "Keys/lock", "Opens for"}));
    EXPECT_EQ(cell(pin, "D15")["align"][0], "center");
    EXPECT_EQ(cell(pin, "D15")["border"], kHeadingBorder);

    // CK 1: a master row and the bottom-pin row, four merged cells.
    for (const char* m : {"A16:A17", "B16:B17", "I16:I17", "J16:J17"})
        EXPECT_NE(std::find(pin["merges"].begin(), pin["merges"].end(), m), pin["merges"].end()) << m;
    // A cylinder takes two rows, master pins above bottom pins, with its code, bitting, keys/lock
    // and opens-for merged down both. So 32 cylinders fill 64 rows below the heading, which is why
    // max_row is 15 + 64.
    EXPECT_EQ(value(pin, "A16"), "111");
    EXPECT_EQ(value(pin, "B16"), "40132");
    EXPECT_EQ(cell(pin, "A16")["font"], font("Consolas", 11, false, false, "1B1F23"));
    EXPECT_EQ(cell(pin, "A16")["align"], Json::parse(R"(["center", "center", false])"));
    EXPECT_EQ(cell(pin, "I16")["v"], 8);
    EXPECT_EQ(cell(pin, "I16")["font"], font("Calibri", 10, false, false, "1B1F23"));
    EXPECT_EQ(value(pin, "J16"), "TMK, 110, 111");
    EXPECT_EQ(cell(pin, "J16")["align"], Json::parse(R"(["left", "center", true])"));

    // The stack label in column C is plain on the master row and bold on the bottom-pin row.
    EXPECT_EQ(value(pin, "C16"), "master pin");
    EXPECT_EQ(cell(pin, "C16")["font"], font("Calibri", 9, false, false, "6A7280"));
    EXPECT_EQ(cell(pin, "C17")["font"], font("Calibri", 9, true, false, "6A7280"));
    EXPECT_EQ(cell(pin, "C17")["border"], kBox);
    EXPECT_EQ(cell(pin, "D16")["v"], 2);
    // Master pins take the master fill; a chamber without one, such as C3 in column F, stays empty
    // and unfilled.
    EXPECT_EQ(cell(pin, "D16")["fill"], "F6EBD2");
    EXPECT_EQ(cell(pin, "D16")["font"], font("Consolas", 12, false, false, "1B1F23"));
    EXPECT_EQ(cell(pin, "D16")["border"], Json::array({kThin, kThin, kThin, kThin}));
    EXPECT_EQ(cell(pin, "F16")["v"], nullptr);
    EXPECT_EQ(cell(pin, "F16")["fill"], nullptr);
    const Json d17 = cell(pin, "D17");
    EXPECT_EQ(d17["v"], 2);
    EXPECT_EQ(d17["t"], "n");
    EXPECT_EQ(d17["fill"], "F6F6F3");
    EXPECT_EQ(d17["font"], font("Consolas", 12, true, false, "1B1F23"));
    // The bottom-pin row is bold on the band fill and draws its fourth side medium, closing the
    // cylinder's block.
    EXPECT_EQ(d17["border"], Json::array({kThin, kThin, kThin, kMedium}));
    EXPECT_EQ(pin["max_row"], 15 + 64);
    EXPECT_EQ(pin["widths"], stored_widths(R"({"A": 12, "B": 11, "C": 12, "D": 5, "E": 5, "F": 5, "G": 5, "H": 5,
        "I": 10, "J": 34})"));
    EXPECT_EQ(pin["freeze"], "A16");
    EXPECT_EQ(pin["print_titles"], "$15:$15");

    // An entry door block spans five rows, A16 to A20, starting with the 4th master row; 8 doors ×
    // 5 rows = 40 rows below the heading.
    const Json& doors = sheet(book, "Entry Doors");
    EXPECT_EQ(value(doors, "A16"), "Entry 110");
    EXPECT_NE(std::find(doors["merges"].begin(), doors["merges"].end(), "A16:A20"), doors["merges"].end());
    EXPECT_EQ(value(doors, "C16"), "4th master");
    EXPECT_EQ(cell(doors, "I16")["v"], 20);
    EXPECT_EQ(doors["max_row"], 15 + 40);
}

TEST_F(KeyRecordBook, PinKitAndSystemSetup) {
    const Json book = book_of(sample_project(), "{}");
    const Json& kit = sheet(book, "Pin kit");
    EXPECT_EQ(value(kit, "A4"), "Pin kit");
    // Column C is an empty gap. The B counts sum to 50 + 40 + 50 + 40 + 20 = 200, one per chamber
    // of 40 cylinders, and the F counts to 80 + 48 + 8 + 8 = 144, the wafer total below. Each
    // wafer step is 0.015 in, so 2 steps is 0.030 in.
    const char* rows[][6] = {{"#0", "50", "", "2 steps", "0.030 in", "80"},
                             {"#1", "40", "", "4 steps", "0.060 in", "48"},
                             {"#2", "50", "", "6 steps", "0.090 in", "8"},
                             {"#3", "40", "", "8 steps", "0.120 in", "8"},
                             {"#4", "20", "", "", "", ""}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            const std::string at = std::string(1, char('A' + c)) + std::to_string(16 + r);
            const Json v = value(kit, at);
            // text_of turns numeric cells back into text so one string table covers numbers and
            // strings; an empty cell compares as "".
            EXPECT_EQ(v.is_null() ? std::string() : tolvik::core::text_of(v), rows[r][c]) << at;
            EXPECT_EQ(cell(kit, at)["border"], kBox) << at;
            EXPECT_EQ(cell(kit, at)["align"][0], "center") << at;
        }
    EXPECT_EQ(cell(kit, "B16")["t"], "n");
    EXPECT_EQ(cell(kit, "C15")["fill"], "EFEADF");
    EXPECT_EQ(value(kit, "A21"), nullptr);
    EXPECT_EQ(value(kit, "A22"), "40 cylinders, 200 chambers");
    EXPECT_EQ(value(kit, "A23"), "200 top pins and 200 springs");
    EXPECT_EQ(value(kit, "A24"), "144 master wafers in total");
    EXPECT_EQ(cell(kit, "A24")["font"], font("Calibri", 10, false, true, "6A7280"));
    EXPECT_NE(std::find(kit["merges"].begin(), kit["merges"].end(), "A24:F24"), kit["merges"].end());
    EXPECT_EQ(kit["widths"], stored_widths(R"({"A": 13, "B": 7, "C": 3, "D": 14, "E": 11, "F": 7})"));
    // The pin kit neither freezes panes nor repeats a heading row when printed.
    EXPECT_EQ(kit["freeze"], nullptr);
    EXPECT_EQ(kit["print_titles"], nullptr);

    const Json& setup = sheet(book, "System Setup");
    EXPECT_EQ(value(setup, "A4"), "System setup");
    EXPECT_NE(std::find(setup["merges"].begin(), setup["merges"].end(), "A4:H4"), setup["merges"].end());
    EXPECT_EQ(cell(setup, "A15")["border"], kBox);
    EXPECT_EQ(cell(setup, "A15")["fill"], "EFEADF");
    // Each chamber row holds number, role, top master cut, options and check. The cuts 2, 4, 1, 3,
    // 0 spell the bitting 24130; constant chambers show an em dash for options, and options are
    // separated by single spaces.
    const Json want = Json::parse(R"([[1, "Level 2", 2, "4 6", "OK"], [2, "Level 2", 4, "0 2 6 8", "OK"],
        [3, "Constant", 1, "\u2014", "constant"], [4, "Constant", 3, "\u2014", "constant"],
        [5, "Level 3", 0, "2 4 6 8", "OK"]])");
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const std::string at = std::string(1, char('A' + c)) + std::to_string(16 + r);
            EXPECT_EQ(value(setup, at), want[r][c]) << at;
            EXPECT_EQ(cell(setup, at)["border"], kBox) << at;
        }
    // Only the opening words of the phantom-key note are fixed; the rest of its text is not
    // checked.
    EXPECT_EQ(value(setup, "A22").get<std::string>().substr(0, 14), "Phantom keys: ");
    EXPECT_EQ(value(setup, "A23"), "Bench-check a few cylinders with real pins and a caliper before cutting the "
                                   "whole system.");
    EXPECT_NE(std::find(setup["merges"].begin(), setup["merges"].end(), "A23:H23"), setup["merges"].end());
    EXPECT_EQ(value(setup, "A25"), "Depth and space chart");
    EXPECT_EQ(cell(setup, "A25")["font"], font("Calibri", 12, true, false, "1B1F23"));
    EXPECT_EQ(value(setup, "B26"), "Blade remaining");
    // Blade remaining falls 0.015 in per depth, from 0.335 at depth 0 to 0.2 at depth 9. Shoulder
    // positions rise 0.156 in per cut from 0.231 to 0.855, and only the five cuts have one, so D
    // and E stay empty for depths 5 to 9.
    const double remaining[] = {0.335, 0.32, 0.305, 0.29, 0.275, 0.26, 0.245, 0.23, 0.215, 0.2};
    const double shoulder[] = {0.231, 0.387, 0.543, 0.699, 0.855};
    for (int i = 0; i < 10; ++i) {
        const std::string r = std::to_string(27 + i);
        EXPECT_EQ(value(setup, "A" + r), i);
        EXPECT_EQ(value(setup, "B" + r), remaining[i]) << r;
        EXPECT_EQ(value(setup, "D" + r), i < 5 ? Json(i + 1) : Json()) << r;
        EXPECT_EQ(value(setup, "E" + r), i < 5 ? Json(shoulder[i]) : Json()) << r;
        EXPECT_EQ(cell(setup, "E" + r)["border"], kBox);
    }
    // The chart's ten rows end on row 36, the last row of the sheet.
    EXPECT_EQ(setup["max_row"], 36);
    EXPECT_EQ(setup["widths"], stored_widths(R"({"A": 9, "B": 16, "C": 3, "D": 9, "E": 18})"));
}

TEST_F(KeyRecordBook, SectionsChooseTheSheets) {
    Json two = sample_project();
    two["system"]["levels"] = 2;
    // System Setup comes last in every case. Entry Doors drops out for a two-level system, when
    // turned off, and for the pinning-and-schedule choice. Profiles and chart add no sheet of
    // their own.
    struct Case {
        Json project;
        const char* opts;
        std::vector<std::string> sheets;
    } cases[] = {
        {two, R"({"sections": ["pinning", "kit", "chart"]})", {"Pinning", "Pin kit", "System Setup"}},
        {sample_project(), R"({"sections": ["pinning", "kit", "chart"]})",
         {"Pinning", "Pin kit", "Entry Doors", "System Setup"}},
        {sample_project(), R"({"sections": ["pinning", "schedule"]})", {"Key Schedule", "Pinning", "System Setup"}},
        {sample_project(), R"({"sections": ["schedule", "profiles", "chart"]})", {"Key Schedule", "System Setup"}},
        {sample_project(), R"({"sections": ["kit"]})", {"Pin kit", "System Setup"}},
        {sample_project(), R"({"entry_doors": false})", {"Key Schedule", "Pinning", "Pin kit", "System Setup"}},
    };
    for (const auto& c : cases) {
        const Json book = book_of(c.project, c.opts);
        EXPECT_EQ(sheet_names(book), c.sheets) << c.opts;
        // The active sheet follows the first sheet written, whichever sheet that is in the case.
        EXPECT_EQ(book["active"], c.sheets[0]) << c.opts;
    }
}

TEST_F(KeyRecordBook, HiddenBittings) {
    const Json book = book_of(sample_project(), R"({"hide_bitting": true})");
    const Json& ks = sheet(book, "Key Schedule");
    EXPECT_EQ(value(ks, "I15"), "Notes");
    EXPECT_EQ(value(ks, "J15"), nullptr);
    EXPECT_NE(std::find(ks["merges"].begin(), ks["merges"].end(), "A4:I4"), ks["merges"].end());
    // The top master and the system line's fingerprint both read withheld, while the key count
    // after it stays.
    EXPECT_EQ(value(ks, "B11"), "withheld");
    EXPECT_EQ(value(ks, "B8").get<std::string>().substr(0, 11), "withheld / ");
    const Json& pin = sheet(book, "Pinning");
    EXPECT_EQ(value(pin, "B15"), "Bitting");
    // Pinning keeps its Bitting heading and the pin stacks, with D17 still 2, but leaves the
    // bitting cell empty.
    EXPECT_EQ(value(pin, "B16"), nullptr);
    EXPECT_EQ(value(pin, "D17"), 2);
    const Json& setup = sheet(book, "System Setup");
    // System Setup drops only the top master cut, still boxing the empty cell, and keeps each
    // chamber's options.
    EXPECT_EQ(value(setup, "C16"), nullptr);
    EXPECT_EQ(value(setup, "D16"), "4 6");
    EXPECT_EQ(cell(setup, "C16")["border"], kBox);
}

TEST_F(KeyRecordBook, NoBusinessNameAndAmpersands) {
    Json project = sample_project();
    // The name mixes a plain ampersand with text that reads like footer codes, and settings("")
    // leaves no business name, so the footer falls back to a fixed name.
    project["name"] = "Flats & Co &P &G &[Picture]";
    const Json book = book_of(project, "{}", settings(""));
    const Json& ks = sheet(book, "Key Schedule");
    // With no business name the two letterhead rows and the empty row after them go, moving
    // everything up three rows: title in A1, headings on row 12, freeze at A13.
    EXPECT_EQ(value(ks, "A1"), "Key schedule");
    EXPECT_EQ(value(ks, "A2"), "One row per key. Codes are stamped on the key; bittings are for the cutter only.");
    EXPECT_EQ(value(ks, "A4"), "PROJECT");
    EXPECT_EQ(value(ks, "A12"), "Code");
    EXPECT_EQ(ks["freeze"], "A13");
    // The footer's codes stay codes and the user's "&" is printed as typed.
    EXPECT_EQ(ks["footer"][0], "Tolvik \u2014 Flats && Co &&P &&\u200BG &&\u200B[Picture]");

    Json named = sample_project();
    named["name"] = "";
    Json s = settings("Smith & Sons");
    // Clearing address, phone and website empties the second letterhead line, so only that row
    // goes: title in A3, headings on row 14.
    s["business"]["address"] = s["business"]["phone"] = s["business"]["website"] = "";
    const Json book2 = book_of(named, "{}", s);
    const Json& ks2 = sheet(book2, "Key Schedule");
    EXPECT_EQ(value(ks2, "A1"), "Smith & Sons");
    EXPECT_EQ(value(ks2, "A3"), "Key schedule");
    EXPECT_EQ(value(ks2, "A14"), "Code");
    // An empty project name puts "Key system" after the business name in the footer.
    EXPECT_EQ(ks2["footer"][0], "Smith && Sons \u2014 Key system");
}

TEST_F(KeyRecordBook, SetupChecksAndEmptySystems) {
    Json project = sample_project();
    project["system"]["chambers"][0]["opts"] = Json::parse("[3, 6]");  // 3 is within 1 of the TMK cut 2
    project["system"]["chambers"][1]["opts"] = Json::array();
    const Json book = book_of(project, "{}");
    const Json& setup = sheet(book, "System Setup");
    // The check column reports the top-master conflict in red bold, and an empty option list shows
    // an em dash with "no options set".
    EXPECT_EQ(value(setup, "E16"), "option within 1 of the TMK cut");
    EXPECT_EQ(cell(setup, "E16")["font"], font("Calibri", 11, true, false, "B23A3A"));
    EXPECT_EQ(cell(setup, "E16")["border"], kBox);
    EXPECT_EQ(value(setup, "D17"), "\u2014");
    EXPECT_EQ(value(setup, "E17"), "no options set");
    // E18 is a constant chamber's check, written without bold.
    EXPECT_EQ(cell(setup, "E18")["font"][2], false);

    // Two levels, nothing progressed at level 2: no change keys at all.
    Json empty = sample_project();
    // With every chamber constant nothing progresses. Pinning then holds only its heading row, and
    // the pin kit leaves row 16 empty with its summary on rows 17 to 19.
    empty["system"]["levels"] = 2;
    for (auto& ch : empty["system"]["chambers"]) ch["role"] = 1;
    const Json book2 = book_of(empty, "{}");
    EXPECT_EQ(sheet(book2, "Pinning")["max_row"], 15);
    EXPECT_EQ(sheet(book2, "Pin kit")["max_row"], 19);
    EXPECT_EQ(value(sheet(book2, "Pin kit"), "A16"), nullptr);
    EXPECT_EQ(value(sheet(book2, "Pin kit"), "A17"), "0 cylinders, 0 chambers");
    EXPECT_EQ(value(sheet(book2, "Pin kit"), "A19"), "0 master wafers in total");
}

TEST_F(KeyRecordBook, OneRowCylindersNeedNoMerge) {
    // A change key cut like the TMK: every chamber has one depth, so no wafers.
    Json project = sample_project();
    project["system"]["levels"] = 2;
    // Only the first chamber progresses, with the single option 2, the top master's first cut; the
    // other chambers are empty objects.
    project["system"]["chambers"] = Json::parse(R"([{"role": 2, "opts": [2]}, {}, {}, {}, {}])");
    const Json book = book_of(project, "{}");
    const Json& pin = sheet(book, "Pinning");
    // The lone cylinder's only row is a bottom-pin row on 16: bold label, band fill and a medium
    // fourth side, with no merge starting on row 16.
    EXPECT_EQ(value(pin, "C16"), "bottom pin");
    EXPECT_EQ(cell(pin, "C16")["font"][2], true);
    EXPECT_EQ(cell(pin, "D16")["fill"], "F6F6F3");
    EXPECT_EQ(cell(pin, "D16")["border"][3], kMedium);
    EXPECT_EQ(pin["max_row"], 16);
    for (const Json& m : pin["merges"]) EXPECT_EQ(m.get<std::string>().find("16:"), std::string::npos) << m;
}

TEST(CellText, LongTextIsCutAtABlankBelowTheLimit) {
    namespace xlsx = tolvik::report::xlsx;
    // Text up to 32767 bytes passes unchanged, as the exact-length case shows.
    EXPECT_EQ(xlsx::fit_cell("short"), "short");
    const std::string exact(32767, 'a');
    EXPECT_EQ(xlsx::fit_cell(exact), exact);
    std::string codes;
    // Builds at least 40000 bytes of four-digit codes, each followed by two blanks, so a cut must
    // land somewhere within the codes.
    for (int i = 0; codes.size() < 40000; ++i) codes += std::to_string(1000 + i) + "  ";
    const std::string cut = xlsx::fit_cell(codes);
    EXPECT_LE(cut.size(), 32767u);
    // The cut keeps a prefix of the input and appends a blank and the 3-byte ellipsis. The two
    // blanks after the kept text show it stopped right after a whole code.
    EXPECT_EQ(cut.substr(cut.size() - 4), " \u2026");
    const std::string kept = cut.substr(0, cut.size() - 4);
    EXPECT_EQ(codes.rfind(kept, 0), 0u);
    EXPECT_EQ(codes.substr(kept.size(), 2), "  ");  // ends after a whole code
    // No blank near the limit: cut between whole characters.
    std::string dots;
    while (dots.size() < 40000) dots += "\u00B7";
    // Two-byte dots give no blank to cut at, so the cut must still fall between characters; an
    // even size shows that no dot was split.
    const std::string cut2 = xlsx::fit_cell(dots);
    EXPECT_LE(cut2.size(), 32767u);
    EXPECT_EQ(cut2.size() % 2, 0u);  // "·" is two bytes, " …" four
}

TEST_F(KeyRecordBook, TopMasterOfAHugeSystemStillFitsItsCell) {
    // 2,000 change keys with long stamp codes: the list the TMK opens passes Excel's cell limit.
    Json project = sample_project();
    project["system"]["levels"] = 2;
    project["system"]["coding"]["building"] = "NORTH-WING-BLOCK-C-";
    // Three level-2 chambers of ten options and one of two give 10 × 10 × 10 × 2 = 2000 change
    // keys, each stamped with the long building prefix.
    project["system"]["chambers"] = Json::parse(R"([{"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
        {"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]}, {"role": 2, "opts": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]},
        {"role": 2, "opts": [4, 6]}, {}])");
    Json opts = Json::object();
    opts["settings"] = settings();
    // Only the schedule is written, since the test reads just one of its cells.
    opts["sections"] = Json::array({"schedule"});
    const auto b = report::build(project, dated_options(opts));
    const std::string path = scratch_.path("huge.xlsx");
    report::write_xlsx(path, project, b.gen, b.cylinders, b.doors, dated_options(opts));
    int rc = -1;
    // openpyxl reads cell M16 on the top master's row and prints its length in characters and its
    // last three characters.
    const std::string tail = run("/usr/bin/python3 -c \"import openpyxl,sys; ws = openpyxl.load_workbook(sys.argv[1])"
                                 "['Key Schedule']; v = ws['M16'].value; print(len(v), v[-3:])\" '" + path + "'",
                                 &rc);
    EXPECT_EQ(rc, 0);
    // The output must be the length, a blank, then a digit, a blank and the ellipsis before the
    // newline, and the length must stay within the cell limit.
    EXPECT_TRUE(std::regex_match(tail, std::regex("\\d+ \\d \u2026\n"))) << tail;  // a whole code, then " …"
    EXPECT_LE(std::stoi(tail), 32767);
}

TEST_F(KeyRecordBook, BlackIsWrittenAsAColour) {
    // The writer takes the value 0 for "no colour"; the plain palette's black ink must still be black.
    const Json book = book_of(sample_project(), "{}", settings("Smith & Sons", "plain"));
    // Black ink is checked on several kinds of text, a title, a code and a bold bottom-pin cut,
    // across two sheets.
    const Json& pin = sheet(book, "Pinning");
    EXPECT_EQ(cell(pin, "A4")["font"], font("Calibri", 16, true, false, "000000"));  // the title
    EXPECT_EQ(cell(pin, "A16")["font"], font("Consolas", 11, false, false, "000000"));
    EXPECT_EQ(cell(pin, "D17")["font"], font("Consolas", 12, true, false, "000000"));
    const Json& setup = sheet(book, "System Setup");
    EXPECT_EQ(cell(setup, "A1")["font"], font("Calibri", 15, true, false, "000000"));  // the letterhead
    // Fills and lines keep their own colours.
    EXPECT_EQ(cell(pin, "D16")["fill"], "F0F0F0");
    EXPECT_EQ(cell(pin, "D17")["border"][3], Json::array({"medium", "808080"}));
}

namespace {

// The rows (1-based) of each cylinder block of a pin stack sheet: a block begins where column A
// holds a cylinder's label, below the heading row, and runs to the row before the next.
std::vector<std::pair<int, int>> cylinder_blocks(const Json& ws, int heading) {
    // Worked example: with the heading on 15, labels in A16 and A18 and max_row 19, the blocks are
    // 16-17 and 18-19; a sheet with no labels gives none.
    std::vector<int> starts;
    for (int r = heading + 1; r <= ws["max_row"].get<int>(); ++r)
        if (!value(ws, "A" + std::to_string(r)).is_null()) starts.push_back(r);
    std::vector<std::pair<int, int>> blocks;
    for (size_t i = 0; i < starts.size(); ++i)
        blocks.push_back({starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : ws["max_row"].get<int>()});
    return blocks;
}

// A three-level system of 64 change keys under 16 masters: 128 rows of room cylinders and 16
// doors of 5 rows, with a four-level variant whose room cylinders take three rows.
Json big_project(int levels) {
    Json project = sample_project();
    // Four options here and four on the other level-2 chamber give 4 × 4 = 16 masters, and four
    // level-3 options each give 64 change keys.
    project["system"]["chambers"][0]["opts"] = Json::parse("[4, 6, 8, 0]");
    if (levels == 4) {
        project["system"]["levels"] = 4;
        // The fourth chamber, constant in the sample, becomes the level-4 chamber with two
        // options.
        project["system"]["chambers"][3] = Json::parse(R"({"role": 4, "opts": [0, 6]})");
    }
    return project;
}

}  // namespace

TEST_F(KeyRecordBook, NoCylinderIsSplitAcrossPrintedPages) {
    for (int levels : {3, 4}) {
        const Json book = book_of(big_project(levels), "{}");
        for (const char* name : {"Pinning", "Entry Doors"}) {
            const Json& ws = sheet(book, name);
            const auto blocks = cylinder_blocks(ws, 15);
            // More than ten blocks make sure each sheet is long enough to need page breaks.
            ASSERT_GT(blocks.size(), 10u) << name;
            const std::vector<int> breaks = ws["breaks"];
            // The sheets run over several pages, so they have breaks, each between two cylinders.
            EXPECT_GE(breaks.size(), 2u) << name << " " << levels;
            // A break after row b splits a block if it falls on any of the block's rows but its
            // last. A block on 16-17 is split by a break after 16, not one after 17.
            for (int b : breaks) {
                for (const auto& [first, last] : blocks)
                    EXPECT_FALSE(first <= b && b < last) << name << ": the break after row " << b
                                                         << " splits the cylinder on rows " << first << "-" << last;
            }
            // No page is asked to hold more than a landscape page holds: 26 rows of stacks below the
            // repeated heading (Letter, 18 points a row), the first page also the title block.
            int previous = 15;
            // Each page's rows are counted from the previous break, starting at heading row 15 on
            // page one, so the title block above it is not counted.
            for (int b : breaks) {
                EXPECT_LE(b - previous, 26) << name << " " << levels;
                previous = b;
            }
            // The rows after the last break form the final page and must fit within the same 26
            // rows.
            EXPECT_LE(ws["max_row"].get<int>() - previous, 26) << name << " " << levels;
        }
    }
}

TEST(PageBreaks, BlocksStartANewPageWhenTheyWouldNotFit) {
    namespace xlsx = tolvik::report::xlsx;
    // Each block is a starting row and a height. room is a page's height, first is what the title
    // takes on page one, and repeat is what the repeated heading takes on later pages. A break is
    // reported as the row before the block it moves down.
    struct Case {
        const char* what;
        std::vector<xlsx::Block> blocks;
        double room, first, repeat;
        std::vector<lxw_row_t> breaks;
    } cases[] = {
        {"all on one page", {{10, 30}, {12, 30}, {14, 30}}, 200, 50, 20, {}},
        {"the third would pass the foot", {{10, 60}, {14, 60}, {18, 60}, {22, 60}}, 200, 50, 20, {17}},
        {"later pages hold the repeated heading", {{10, 90}, {15, 90}, {20, 90}, {25, 90}, {30, 90}}, 200, 10, 20,
         {19, 29}},
        {"a block taller than a page gets one of its own", {{10, 30}, {12, 500}, {40, 30}}, 200, 50, 20, {11, 39}},
        {"no break before the first block when the title leaves room", {{10, 150}}, 200, 50, 20, {}},
        {"the first block goes to page 2 when the title leaves none", {{10, 150}}, 200, 100, 20, {9}},
    };
    // Second case: page one holds 50 + 60 + 60 = 170, and the third block would reach 230 > 200,
    // so it starts page two, giving break 17. In the third case, page two fills exactly 20 + 90 +
    // 90 = 200, so a block that reaches the room still fits.
    for (const Case& c : cases)
        EXPECT_EQ(xlsx::block_breaks(c.blocks, c.room, c.first, c.repeat), c.breaks) << c.what;
    // A sheet holds at most 1023 breaks; the spreadsheet breaks the pages beyond them.
    std::vector<xlsx::Block> many;
    // Each block of 150 fills a page alone under a 20-point heading, asking for 2999 breaks, which
    // are capped at 1023.
    for (int i = 0; i < 3000; ++i) many.push_back({10 + i, 150});
    EXPECT_EQ(xlsx::block_breaks(many, 200, 20, 20).size(), 1023u);
}

// Reuses the CommaLocale fixture so that the test below writes its workbook under that locale.
class BookUnderACommaLocale : public CommaLocale {};

TEST_F(BookUnderACommaLocale, NumbersAreWrittenWithAPoint) {
    // The writer prints numbers with printf; under a decimal comma that made a file no spreadsheet opens.
    if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    Scratch scratch;
    Json opts = Json::object();
    opts["settings"] = settings();
    const Json project = sample_project();
    const auto b = report::build(project, dated_options(opts));
    const std::string path = scratch.path("record.xlsx");
    report::write_xlsx(path, project, b.gen, b.cylinders, b.doors, dated_options(opts));
    const Json book = read_book(path);
    const Json& setup = sheet(book, "System Setup");
    int chart = 0;
    // Keeps the last row whose A cell reads Depth, the chart's heading; the rows after it hold
    // depths 0 upward.
    for (int r = 1; r <= setup["max_row"].get<int>(); ++r)
        if (value(setup, "A" + std::to_string(r)) == "Depth") chart = r;
    ASSERT_GT(chart, 0);
    // Depth 0 and depth 9 read back as 0.335 and 0.2, and E on the fifth row after the heading is
    // cut 5's shoulder, 0.855. The Pin kit width 13 reads back as 13.7109375, as stored_widths
    // computes.
    EXPECT_EQ(value(setup, "B" + std::to_string(chart + 1)), 0.335);
    EXPECT_EQ(value(setup, "B" + std::to_string(chart + 10)), 0.2);
    EXPECT_EQ(value(setup, "E" + std::to_string(chart + 5)), 0.855);
    EXPECT_EQ(setup["margins"], Json::parse("[0.4, 0.4, 0.5, 0.5]"));
    EXPECT_EQ(sheet(book, "Pin kit")["widths"]["A"], 13.7109375);
    EXPECT_EQ(value(sheet(book, "Pin kit"), "E16"), "0.030 in");
}
