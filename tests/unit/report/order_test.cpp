/*
 * Tests the key order report. order_lines turns a built project into one line per key to cut,
 * order_header yields the label/value pairs at the top, and writers render these as an HTML sheet
 * and an xlsx workbook. Each test edits sample_project, runs report::build to get gen, then passes
 * project and gen together to the report call. Quantity parsing is checked closely: trimmed digit
 * strings and non-negative whole numbers count, a blank label quantity falls back to 1 or the
 * level default, and other values give 0. The workbook tests read the file back and skip when the
 * Python reader library is absent.
 */
#include <gtest/gtest.h>

#include "report/writers.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;

namespace {

// Uses build's default options and the default keyway table.
std::vector<report::OrderLine> lines_of(const Json& project) {
    return report::order_lines(project, report::build(project).gen, tolvik::keysys::DEFAULT_KEYWAYS());
}

// Puts s under "settings", the form dated_options takes.
Json with_settings(const Json& s) {
    Json o = Json::object();
    o["settings"] = s;
    return o;
}

}  // namespace

TEST(OrderLines, SampleKeysInNodeOrder) {
    const auto lines = lines_of(sample_project());
    // dump compares exact text, so the member order qty, keyway, blank, bitting, stamp, what,
    // note, macs, id is part of the contract. The keyway shows its name followed by the blank in
    // parentheses.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(report::to_json(lines[0]).dump(),
              R"j({"qty":1,"keyway":"Schlage SC1 (SC1 / 1145)","blank":"SC1 / 1145","bitting":"24130","stamp":"TMK",)j"
              R"("what":"Top master","note":"","macs":"ok","id":"TMK"})");
    EXPECT_EQ(lines[1].what, "Master");
    EXPECT_EQ(lines[1].stamp, "110");
    EXPECT_EQ(report::to_json(lines[9]).dump(),
              R"j({"qty":1,"keyway":"Schlage SC1 (SC1 / 1145)","blank":"SC1 / 1145","bitting":"40132","stamp":"111",)j"
              R"("what":"Change key","note":"Apt 1 - bedroom A","macs":"ok","id":"CK 1"})");
}

TEST(OrderLines, LabelQuantities) {
    // nullptr means no qty member at all. " 3 " and "003" read as 3, but "+2", "2 3", 2.5, -1,
    // booleans, JSON null and arrays give 0. A missing member is 1 while an explicit null is 0.
    struct Case { const char* qty; long long want; } cases[] = {
        {nullptr, 1}, {R"("")", 1}, {R"("   ")", 1}, {R"(" 3 ")", 3}, {R"("003")", 3}, {"2", 2},
        {R"("0")", 0}, {R"("-1")", 0}, {R"("two")", 0}, {"2.5", 0}, {"-1", 0}, {"0", 0},
        {"null", 0}, {"true", 0}, {"false", 0}, {R"("+2")", 0}, {R"("2 3")", 0}, {"[1]", 0},
    };
    for (const auto& c : cases) {
        Json project = sample_project();
        // Replacing the label with an empty object makes qty the only member that differs.
        project["labels"]["CK 1"] = Json::object();
        if (c.qty) project["labels"]["CK 1"]["qty"] = Json::parse(c.qty);
        const auto lines = lines_of(project);
        auto it = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.id == "CK 1"; });
        // A missing line counts as 0, so a dropped line and a line of quantity 0 look the same
        // here.
        EXPECT_EQ(it == lines.end() ? 0 : it->qty, c.want) << (c.qty ? c.qty : "missing");
    }
}

// A key with no quantity of its own takes its level's default; one with its own keeps it.
TEST(OrderLines, LevelDefaults) {
    auto qty_of = [](const std::vector<report::OrderLine>& lines, const char* id) -> long long {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.id == id; });
        return it == lines.end() ? 0 : it->qty;
    };
    Json project = sample_project();
    // CK 1 has its own 5 and keeps it under every default; CK 3's "0" is also its own and stays 0.
    project["labels"]["CK 1"]["qty"] = 5;
    // A blank quantity counts as none, so CK 2 takes the level default, as CK 4 does.
    project["labels"]["CK 2"]["qty"] = "  ";
    project["labels"]["CK 3"]["qty"] = "0";
    // Defaults are keyed by level as a plain decimal string: "1" is the TMK, "2" the master M2-1,
    // "3" the change keys. In the first case the master gets 3 and CK 2 and CK 4 get 2. Keys like
    // "03", "x" and "3.0" are ignored, as are array or string maps. "two" or -1 give 0, while ""
    // or null fall back to 1.
    struct Case { const char* defaults; long long tmk, master, ck1, ck2, ck3, ck4; } cases[] = {
        {R"({"1": 1, "2": "3", "3": 2})", 1, 3, 5, 2, 0, 2},
        {R"({"3": " 04 "})", 1, 1, 5, 4, 0, 4},
        {R"({"3": 0})", 1, 1, 5, 0, 0, 0},
        {R"({"3": "two", "2": -1})", 1, 0, 5, 0, 0, 0},
        {R"({"3": "", "2": null})", 1, 0, 5, 1, 0, 1},
        {R"({"03": 7, "x": 7, "3.0": 7, "1": 2})", 2, 1, 5, 1, 0, 1},
        {R"([2, 2, 2])", 1, 1, 5, 1, 0, 1},
        {R"("2")", 1, 1, 5, 1, 0, 1},
    };
    for (const auto& c : cases) {
        // The same project is reused, so only qty_defaults changes between cases.
        project["qty_defaults"] = Json::parse(c.defaults);
        const auto lines = lines_of(project);
        EXPECT_EQ(qty_of(lines, "TMK"), c.tmk) << c.defaults;
        EXPECT_EQ(qty_of(lines, "M2-1"), c.master) << c.defaults;
        EXPECT_EQ(qty_of(lines, "CK 1"), c.ck1) << c.defaults;
        EXPECT_EQ(qty_of(lines, "CK 2"), c.ck2) << c.defaults;
        EXPECT_EQ(qty_of(lines, "CK 3"), c.ck3) << c.defaults;
        EXPECT_EQ(qty_of(lines, "CK 4"), c.ck4) << c.defaults;
    }
    // Without the member, and with an empty map, the lines are those of before.
    project.erase("qty_defaults");
    // Every line is serialised so a change in any field is caught.
    std::string before;
    for (const auto& l : lines_of(project)) before += report::to_json(l).dump();
    project["qty_defaults"] = Json::object();
    std::string empty;
    for (const auto& l : lines_of(project)) empty += report::to_json(l).dump();
    EXPECT_EQ(empty, before);
    // Twenty digits overflow a long long; the expected result is an exception, not a clamped
    // value.
    project["qty_defaults"] = Json::parse(R"({"3": "99999999999999999999"})");
    EXPECT_THROW(lines_of(project), std::exception);
}

TEST(OrderLines, ExistingKeys) {
    Json project = sample_project();
    project["system"]["levels"] = 1;
    project["existing"] = Json::parse(R"([
        {"qty": "2", "keyway": "SC1", "bitting": "12345", "tag": "A1", "door": "Shed", "notes": "spare"},
        {"keyway": "SC1", "bitting": "1", "tag": "no qty"},
        {"qty": "", "tag": "empty qty"},
        {"qty": 0, "tag": "zero"},
        {"qty": 3, "keyway": "ZZ9", "bitting": "777", "tag": "B"},
        {"qty": " 1 ", "tag": "C", "notes": "n"},
        {"qty": "1.5", "tag": "fraction"},
        {"qty": "1", "keyway": "KW1"}
    ])");
    const auto lines = lines_of(project);
    // TMK plus four existing keys: A1, B, C and the one with only a keyway. Entries with no qty,
    // an empty qty, 0 or "1.5" give no line, unlike labels, where a missing quantity means 1.
    ASSERT_EQ(lines.size(), 5u);
    // Door and notes are joined by a space into note.
    EXPECT_EQ(report::to_json(lines[1]).dump(),
              R"j({"qty":2,"keyway":"Schlage SC1 (SC1 / 1145)","blank":"SC1 / 1145","bitting":"12345","stamp":"A1",)j"
              R"("what":"Existing key","note":"Shed spare","macs":"ok","id":"A1"})");
    EXPECT_EQ(lines[2].keyway, "ZZ9 (blank)");
    EXPECT_EQ(lines[2].blank, "");
    EXPECT_EQ(lines[2].qty, 3);
    EXPECT_EQ(lines[3].keyway, "\u2014 (blank)");
    EXPECT_EQ(lines[3].note, "n");
    EXPECT_EQ(lines[3].bitting, "");
    EXPECT_EQ(lines[4].keyway, "Kwikset KW1 (KW1 / 1176)");
    // A key with no tag gets an empty stamp.
    EXPECT_EQ(lines[4].stamp, "");
}

TEST(OrderLines, CustomKeywayUncodedKeysAndMacsBreaks) {
    Json project = sample_project();
    project["system"]["keyway"] = "MINE";
    project["system"]["keyway_name"] = "Custom";
    project["system"]["coding"]["enabled"] = false;
    project["system"]["chambers"][0]["opts"] = Json::parse("[4, 9]");  // 9 beside 0 breaks MACS 7
    const auto lines = lines_of(project);
    // A custom keyway shows its own name with "(blank)" and has no blank.
    EXPECT_EQ(lines[0].keyway, "Custom (blank)");
    EXPECT_EQ(lines[0].blank, "");
    auto ck1 = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.id == "CK 1"; });
    ASSERT_NE(ck1, lines.end());
    // With coding disabled the stamp is the key's id.
    EXPECT_EQ(ck1->stamp, "CK 1");
    // Every failing line's macs text starts with "MACS ", and at least one line must fail.
    size_t breaks = 0;
    for (const auto& l : lines)
        if (l.macs != "ok") {
            ++breaks;
            EXPECT_EQ(l.macs.rfind("MACS ", 0), 0u);
        }
    EXPECT_GT(breaks, 0u);
}

TEST(OrderHeader, PairsAndToday) {
    Json project = sample_project();
    project["prepared_by"] = "Pat";
    // With no order member the Date comes from dated_options, and the project's prepared_by fills
    // Ordered by.
    auto h = report::order_header(project, dated_options());
    const std::vector<report::Pair> want = {{"Order no.", ""},   {"Date", "05 Mar 2025"},
                                            {"Supplier", ""},    {"Contact", ""},
                                            {"Needed by", ""},   {"Deliver to", ""},
                                            {"Project", "Cedar Court Apartments"}, {"Ordered by", "Pat"}};
    EXPECT_EQ(h, want);
    // number, date, supplier, contact, needed_by and ship_to fill the first six pairs in that
    // order. Joining their values checks all six at once, and the number 42 prints as "42".
    project["order"] = Json::parse(R"({"number": 42, "date": "1 May", "supplier": "S", "contact": "C",
                                       "needed_by": "N", "ship_to": "T"})");
    // With no name, Project falls back to "Key system".
    project.erase("name");
    Json s = settings();
    // A prepared_by in settings wins over the project's own.
    s["prepared_by"] = "Ann";
    h = report::order_header(project, dated_options(with_settings(s)));
    EXPECT_EQ(h[0].second + h[1].second + h[2].second + h[3].second + h[4].second + h[5].second, "421 MaySCNT");
    EXPECT_EQ(h[6].second, "Key system");
    EXPECT_EQ(h[7].second, "Ann");
    // Only a missing (or null) member is empty: a 0 or false typed into a field prints as itself.
    project["order"] = Json::parse(R"({"number": 0, "supplier": false, "contact": null})");
    h = report::order_header(project, dated_options());
    EXPECT_EQ(h[0].second, "0");
    EXPECT_EQ(h[2].second, "false");
    EXPECT_EQ(h[3].second, "");
    project.erase("order");
    // Once the order member is gone, Date falls back to the dated_options value again.
    EXPECT_EQ(report::order_header(project, dated_options())[1].second, "05 Mar 2025");
}

TEST(OrderSheet, SampleMarkup) {
    Scratch scratch;
    Json project = sample_project();
    // Forty-one lines of 1 with CK 2 raised to 3 make the footer total 43.
    project["labels"]["CK 2"]["qty"] = 3;
    // The order notes must come out HTML-escaped.
    project["order"]["notes"] = "Deliver <before> 9 & ring";
    const auto gen = report::build(project).gen;
    const std::string path = scratch.path("order.html");
    EXPECT_EQ(report::write_order_html(path, project, gen, dated_options(with_settings(settings()))), path);
    const std::string h = slurp(path);
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(h.rfind("<!doctype html><html><head><meta charset=\"utf-8\"><title>Cedar Court Apartments \u2014 key "
                      "order</title><style>",
                      0),
              0u);
    EXPECT_NE(h.find("tr.bad td { background:#F7E0E0; }"), std::string::npos);
    EXPECT_NE(h.find("<div class=\"letterhead\"><b>Smith &amp; Sons</b><span>"), std::string::npos);
    EXPECT_NE(h.find("<h1>Key cutting order</h1><p class=\"sub\">Cedar Court Apartments</p><div class=\"head\">"
                     "<b>Order no.</b><span>&nbsp;</span><b>Date</b><span>05 Mar 2025</span>"),
              std::string::npos);
    EXPECT_NE(h.find("<tr class=\"\"><td class=\"qty\">3</td><td>Schlage SC1 (SC1 / 1145)</td><td class=\"n\">40134"
                     "</td><td class=\"n\">112</td><td>Change key</td><td>Apt 1 - bedroom B</td></tr>"),
              std::string::npos);
    EXPECT_NE(h.find("<tfoot><tr><td class=\"qty\">43</td><td colspan=\"5\">keys in total</td></tr></tfoot>"),
              std::string::npos);
    EXPECT_NE(h.find("<p class=\"note\">Deliver &lt;before&gt; 9 &amp; ring</p><p class=\"note\">Cut to the "
                     "bittings above and stamp each key"),
              std::string::npos);
    // The sample's keyway carries no unverified-data warning.
    EXPECT_EQ(h.find("unverified"), std::string::npos);
    EXPECT_EQ(h.substr(h.size() - 14), "</body></html>");
}

TEST(OrderSheet, EmptyNamelessUnverifiedAndBad) {
    Scratch scratch;
    Json project = sample_project();
    // Without a name, the title and subtitle use the fallback texts.
    project.erase("name");
    project["system"]["keyway"] = "WR5";
    project["system"]["tmk"] = Json::parse("[1, 1, 1, 1, 1]");
    project["system"]["levels"] = 1;
    project["labels"]["TMK"] = Json::parse(R"({"qty": 0})");
    const auto gen = report::build(project).gen;
    const std::string path = scratch.path("order.html");
    // settings("") leaves no business name, so no letterhead block is written.
    report::write_order_html(path, project, gen, dated_options(with_settings(settings(""))));
    const std::string h = slurp(path);
    EXPECT_NE(h.find("<title>Key order \u2014 key order</title>"), std::string::npos);
    EXPECT_NE(h.find("<p class=\"sub\">Key system</p>"), std::string::npos);
    EXPECT_NE(h.find("<b>Project</b><span>Key system</span>"), std::string::npos);
    EXPECT_EQ(h.find("letterhead\">"), std::string::npos);
    // A quantity of 0 on the only key leaves an empty table body and a total of 0.
    EXPECT_NE(h.find("<tbody></tbody><tfoot><tr><td class=\"qty\">0</td>"), std::string::npos);
    // The warning for this keyway's depth data is the last paragraph before the body closes.
    EXPECT_NE(h.find("<p class=\"note\" style=\"color:#B23A3A\">Depth data for this keyway is unverified in the app "
                     "\u2014 check it against your own chart before cutting.</p></body></html>"),
              std::string::npos);

    Json bad = sample_project();
    bad["system"]["chambers"][0]["opts"] = Json::parse("[4, 9]");
    // Default Options are enough; a line that fails the MACS check gets the "bad" row class.
    report::write_order_html(path, bad, report::build(bad).gen, report::Options());
    EXPECT_NE(slurp(path).find("<tr class=\"bad\"><td class=\"qty\">1</td>"), std::string::npos);
}

class OrderBook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_openpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    // Writes the workbook to the fixture's scratch directory and returns read_book's JSON view of
    // it.
    Json book_of(const Json& project, const Json& s) {
        const std::string path = scratch_.path("order.xlsx");
        EXPECT_EQ(report::write_order_xlsx(path, project, report::build(project).gen, dated_options(with_settings(s))), path);
        return read_book(path);
    }
    Scratch scratch_;
};

// With a business name, the letterhead takes rows 1 and 2, the title row 4, the header pairs rows
// 6 to 13 and the headings row 15. The 41 lines take rows 16 to 56, the total row 57, the order
// notes row 59 and the fixed instructions rows 60 and 61.
TEST_F(OrderBook, SampleLayout) {
    Json project = sample_project();
    project["system"]["chambers"][0]["opts"] = Json::parse("[4, 9]");
    project["order"]["notes"] = "Ring first";
    const Json book = book_of(project, settings());
    EXPECT_EQ(sheet_names(book), std::vector<std::string>{"Key order"});
    const Json& s = book["sheets"][0];
    EXPECT_EQ(value(s, "A1"), "Smith & Sons");
    EXPECT_EQ(value(s, "A4"), "Key cutting order");
    EXPECT_EQ(cell(s, "A4")["font"], Json::parse(R"(["Calibri", 18, true, false, "1B1F23"])"));
    const char* labels[] = {"ORDER NO.", "DATE", "SUPPLIER", "CONTACT", "NEEDED BY", "DELIVER TO", "PROJECT",
                            "ORDERED BY"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(value(s, "A" + std::to_string(6 + i)), labels[i]);
    EXPECT_EQ(cell(s, "A6")["font"], Json::parse(R"(["Calibri", 9, true, false, "6A7280"])"));
    // An empty Order no. leaves B6 with no value.
    EXPECT_EQ(value(s, "B6"), nullptr);
    EXPECT_EQ(value(s, "B7"), "05 Mar 2025");
    EXPECT_EQ(cell(s, "B7")["font"], Json::parse(R"(["Calibri", 11, false, false, "1B1F23"])"));
    for (const char* m : {"A1:F1", "A2:F2", "A4:F4", "B6:F6", "B13:F13"})
        EXPECT_NE(std::find(s["merges"].begin(), s["merges"].end(), m), s["merges"].end()) << m;

    EXPECT_EQ(value(s, "A15"), "Qty");
    EXPECT_EQ(value(s, "F15"), "Notes");
    EXPECT_EQ(cell(s, "B15")["fill"], "EFEADF");
    EXPECT_EQ(cell(s, "B15")["border"], Json::parse(R"([["thin", "D7DAD3"], ["thin", "D7DAD3"],
        ["medium", "9AA093"], ["medium", "9AA093"]])"));

    const Json a16 = cell(s, "A16");
    EXPECT_EQ(a16["v"], 1);
    EXPECT_EQ(a16["t"], "n");
    EXPECT_EQ(a16["align"][0], "center");
    EXPECT_EQ(value(s, "B16"), "Schlage SC1 (SC1 / 1145)");
    EXPECT_EQ(cell(s, "B16")["align"][0], "left");
    EXPECT_EQ(cell(s, "B16")["font"][0], "Calibri");
    EXPECT_EQ(value(s, "C16"), "24130");
    EXPECT_EQ(cell(s, "C16")["font"], Json::parse(R"(["Consolas", 11, false, false, "1B1F23"])"));
    EXPECT_EQ(value(s, "D16"), "TMK");
    EXPECT_EQ(cell(s, "F16")["border"], Json::parse(R"([["thin", "D7DAD3"], ["thin", "D7DAD3"],
        ["thin", "D7DAD3"], ["thin", "D7DAD3"]])"));
    // A line that breaks MACS is filled in bad_soft on all six cells; others are not filled.
    int bad_rows = 0;
    // Rows 16 to 56 hold the 41 sample lines.
    for (int r = 16; r < 16 + 41; ++r) {
        const std::string row = std::to_string(r);
        const bool bad = cell(s, "A" + row)["fill"] == "F7E0E0";
        bad_rows += bad;
        for (const char* col : {"B", "C", "D", "E", "F"})
            EXPECT_EQ(cell(s, col + row)["fill"], bad ? Json("F7E0E0") : Json()) << col << row;
    }
    EXPECT_GT(bad_rows, 0);
    // The total sums the quantities, 41 here.
    EXPECT_EQ(value(s, "A57"), 41);
    EXPECT_EQ(cell(s, "A57")["font"], Json::parse(R"(["Calibri", 12, true, false, "1B1F23"])"));
    EXPECT_EQ(cell(s, "A57")["border"], Json::parse(R"([null, null, ["medium", "9AA093"], null])"));
    EXPECT_EQ(value(s, "B57"), "keys in total");
    EXPECT_EQ(value(s, "A58"), nullptr);
    EXPECT_EQ(value(s, "A59"), "Ring first");
    EXPECT_EQ(cell(s, "A59")["font"], Json::parse(R"(["Calibri", 10, false, true, "6A7280"])"));
    EXPECT_EQ(value(s, "A60"), "Cut to the bittings above; stamp each key with the code in the Stamp column.");
    EXPECT_EQ(value(s, "A61"), "Bittings read left to right from the shoulder, one digit per chamber.");
    EXPECT_EQ(s["max_row"], 61);

    // Stored widths carry Excel's cell padding: 6 characters are stored as 6.7109375.
    EXPECT_EQ(s["widths"], Json::parse(R"({"A": 6.7109375, "B": 30.7109375, "C": 13.7109375, "D": 12.7109375,
        "E": 14.7109375, "F": 34.7109375})"));
    EXPECT_EQ(s["orientation"], "portrait");
    EXPECT_EQ(s["fit"], Json::parse("[1, 0, true]"));
    EXPECT_FALSE(s["centre"].get<bool>());
    EXPECT_EQ(s["freeze"], nullptr);
    EXPECT_EQ(s["print_titles"], "$15:$15");  // the headings head every printed page
    EXPECT_TRUE(s["heights"].empty());
    // & starts a field code in page footers, so a literal ampersand is doubled; &P and &N are the
    // page number and page count.
    EXPECT_EQ(s["footer"][0], "Smith && Sons \u2014 Cedar Court Apartments");
    EXPECT_EQ(s["footer"][2], "Page &P of &N");
}

// Without a business name every row moves up by three: title in row 1, pairs in rows 3 to 10,
// headings in row 12, and the total in row 13. The instructions end in row 16, and the footer
// falls back to the program's own name.
TEST_F(OrderBook, NoBusinessNoNameNoLines) {
    Json project = sample_project();
    project["name"] = "";
    project["system"]["levels"] = 1;
    project["labels"]["TMK"] = Json::parse(R"({"qty": "0"})");
    project["system"]["keyway"] = "WR5";
    project["system"]["tmk"] = Json::parse("[1, 1, 1, 1, 1]");
    const Json book = book_of(project, settings(""));
    const Json& s = book["sheets"][0];
    EXPECT_EQ(value(s, "A1"), "Key cutting order");
    EXPECT_EQ(value(s, "A3"), "ORDER NO.");
    EXPECT_EQ(value(s, "B9"), "Key system");
    EXPECT_EQ(value(s, "A12"), "Qty");
    // The repeated print rows follow the headings row wherever it lands.
    EXPECT_EQ(s["print_titles"], "$12:$12");
    EXPECT_EQ(value(s, "A13"), 0);
    EXPECT_EQ(value(s, "B13"), "keys in total");
    EXPECT_EQ(value(s, "A15"), "Cut to the bittings above; stamp each key with the code in the Stamp column.");
    EXPECT_EQ(s["max_row"], 16);  // no unverified note in the workbook
    EXPECT_EQ(s["footer"][0], "Tolvik \u2014 Key order");
}
