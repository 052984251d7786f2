/*
 * Tests the machine-cutting CSV writer end to end. Each test edits a sample project, writes
 * order.csv into a scratch directory through csv_of, and checks either the exact bytes or the rows
 * a Python CSV reader gets back through parsed. The expected text fixes CRLF row ends and the
 * nine-column heading. It also fixes quoting of commas, quotes and line breaks, and a leading
 * apostrophe on typed or outside text that starts with =, +, -, @, tab or CR. parsed must follow a
 * csv_of call on the same Scratch, because it reads the file that call left there.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "keysys/keyways.h"
#include "report/writers.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;

namespace {

// The nine column names end in CRLF like every row; tests compare the output's prefix of exactly
// this length against it.
const std::string kHeading = "Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\r\n";
// The Spaces and Depths columns every SC1 row carries: space positions joined by spaces, a comma,
// then depth=value pairs. Keeping it in one place lets several tests share it.
const std::string kSc1 =
    "0.231 0.387 0.543 0.699 0.855,0=0.335 1=0.320 2=0.305 3=0.290 4=0.275 5=0.260 6=0.245 7=0.230 8=0.215 "
    "9=0.200";

// The machine list of `project`, its keyways looked up in `keyways`.
std::string csv_of(const Json& project, const Scratch& scratch,
                   const Json& keyways = tolvik::keysys::DEFAULT_KEYWAYS()) {
    // One Options goes to both build and the writer, so both look keyways up in the same table.
    report::Options opts;
    opts.keyways = &keyways;
    const std::string path = scratch.path("order.csv");
    // The writer is expected to return the path it was given.
    EXPECT_EQ(report::write_machine_csv(path, project, report::build(project, opts).gen, opts), path);
    // The raw bytes are returned with CR and LF intact, so tests can compare exact output.
    return slurp(path);
}

// Runs read_csv.py next to the test on the order.csv that csv_of wrote and parses its stdout as
// JSON. The result is a list of rows, each a list of string fields, with row 0 the heading.
Json parsed(const Scratch& scratch) {
    // rc starts at -1 so a run that never sets it still counts as a failure.
    int rc = -1;
    const std::string out = run("/usr/bin/python3 " + here("read_csv.py") + " '" + scratch.path("order.csv") + "'", &rc);
    EXPECT_EQ(rc, 0);
    // On failure a null Json is returned, so later size checks fail instead of reading partial
    // output.
    return rc == 0 ? Json::parse(out) : Json();
}

}  // namespace

TEST(MachineList, SampleBytes) {
    Scratch scratch;
    const std::string csv = csv_of(sample_project(), scratch);
    EXPECT_EQ(csv.substr(0, kHeading.size()), kHeading);
    // The TMK row and the one after it must be adjacent. TMK has bitting 24130, quantity 1, and
    // empty Door and Notes, and the next line starts with stamp 110.
    EXPECT_NE(csv.find("\r\nTMK,Schlage SC1,SC1 / 1145,24130," + kSc1 + ",1,,\r\n110,Schlage SC1,SC1 / 1145,40130,"),
              std::string::npos);
    EXPECT_NE(csv.find("\r\n111,Schlage SC1,SC1 / 1145,40132," + kSc1 + ",1,,Apt 1 - bedroom A\r\n"),
              std::string::npos);
    // The last row keeps its terminator.
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    // Counts every LF and, separately, those preceded by CR; equal counts mean no bare LF. 42 is
    // the heading plus the sample's 41 order lines.
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < csv.size(); ++i)
        if (csv[i] == '\n') {
            ++lf;
            crlf += i > 0 && csv[i - 1] == '\r';
        }
    EXPECT_EQ(lf, 42u);
    EXPECT_EQ(crlf, 42u);
}

TEST(MachineList, QuotingReadsBackThroughACsvReader) {
    Json project = sample_project();
    // A single level leaves only the TMK row from the system, so the output can be compared whole.
    project["system"]["levels"] = 1;
    // A stamp with leading zeros must come out as typed, not as a number.
    project["system"]["coding"]["tmk_code"] = "007";
    // Door and notes end up joined by a space in the Notes column, while Door stays empty. The
    // joined field holds a comma, quotes and CRLF, so it is quoted with inner quotes doubled.
    project["labels"]["TMK"] = Json::parse(R"({"door": "Front, main", "notes": "say \"hi\"\r\nline two"})");
    // The key's tag becomes its stamp. Its keyway sets the Blank column while the Keyway column
    // keeps the system's name.
    project["existing"] = Json::parse(R"([{"qty": 2, "keyway": "KW1", "bitting": "11223", "tag": "K-1",
                                           "notes": "plain note"}])");
    Scratch scratch;
    const std::string csv = csv_of(project, scratch);
    EXPECT_EQ(csv, kHeading + "007,Schlage SC1,SC1 / 1145,24130," + kSc1 +
                       ",1,,\"Front, main say \"\"hi\"\"\r\nline two\"\r\n" + "K-1,Schlage SC1,KW1 / 1176,11223," +
                       kSc1 + ",2,,plain note\r\n");
    // Three rows: heading, TMK, existing key; the CRLF inside the quoted field does not split a
    // row.
    const Json rows = parsed(scratch);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "007");
    EXPECT_EQ(rows[1][8], "Front, main say \"hi\"\r\nline two");
    EXPECT_EQ(rows[2][2], "KW1 / 1176");
    EXPECT_EQ(rows[2][6], "2");
    EXPECT_EQ(rows[2][7], "");
}

TEST(MachineList, KeywayTables) {
    struct Case { const char* keyway; int pins; std::string spaces_depths; std::string blank; } cases[] = {
        {"KW1", 5,
         "0.247 0.397 0.547 0.697 0.847,1=0.329 2=0.306 3=0.283 4=0.260 5=0.237 6=0.214 7=0.191", "KW1 / 1176"},
        {"BEST", 7,
         "0.150 0.300 0.450 0.600 0.750 0.900 1.050,0=0.316 1=0.303 2=0.291 3=0.278 4=0.266 5=0.254 6=0.241 "
         "7=0.228 8=0.216 9=0.204",
         "A1114 / 1A1"},
        {"OWN", 5, kSc1, ""},
    };
    for (const auto& c : cases) {
        Json project = sample_project();
        // The system is replaced whole: one level, seven ones as the TMK, no chambers. The
        // expected bitting has as many ones as the keyway has pins, so five-pin keyways keep five.
        // The custom keyway OWN gets an empty blank and SC1's spaces and depths.
        project["system"] = Json::parse(R"({"levels": 1, "tmk": [1, 1, 1, 1, 1, 1, 1], "chambers": []})");
        project["system"]["keyway"] = c.keyway;
        Scratch scratch;
        const std::string csv = csv_of(project, scratch);
        const std::string row = csv.substr(kHeading.size());
        EXPECT_NE(row.find("," + c.blank + "," + std::string(c.pins, '1') + "," + c.spaces_depths + ",1,,\r\n"),
                  std::string::npos)
            << c.keyway << ": " << row;
    }
}

TEST(MachineList, EmptyOrderIsTheHeadingAlone) {
    Json project = sample_project();
    project["system"]["levels"] = 1;
    project["labels"]["TMK"] = Json::parse(R"({"qty": 0})");
    Scratch scratch;
    // A quantity of 0 on the only key leaves the heading alone, which the reader sees as one row.
    EXPECT_EQ(csv_of(project, scratch), kHeading);
    EXPECT_EQ(parsed(scratch).size(), 1u);
}

// Text the user typed never reaches a spreadsheet program as a formula; what the system made
// (stamps, bittings) and what is merely text stays as it is.
TEST(MachineList, TypedTextThatLooksLikeAFormulaStaysText) {
    // Only the first character counts, so "a=1" is left alone, and text already starting with an
    // apostrophe is not prefixed again. When the text also holds quotes or a CR, the apostrophe
    // goes inside the quoted field.
    struct Case { std::string typed; std::string written; } cases[] = {
        {"=HYPERLINK(\"http://x\",\"click\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\""},
        {"+1", "'+1"}, {"-1", "'-1"}, {"@SUM(A1)", "'@SUM(A1)"}, {"\tx", "'\tx"}, {"\rx", "\"'\rx\""},
        {"a=1", "a=1"}, {"Apt 1 - bedroom", "Apt 1 - bedroom"}, {"'quoted", "'quoted"},
    };
    for (const Case& c : cases) {
        Json project = sample_project();
        project["system"]["levels"] = 1;
        // The stamp starts with "-" yet is written bare because the system made it, while typed
        // text starting with "-" gets the apostrophe.
        project["system"]["coding"]["tmk_code"] = "-007";  // the system's own stamp
        project["labels"]["TMK"] = Json::object({{"door", c.typed}});
        // The same typed text lands in the TMK's Notes column and, as the tag, in the existing
        // key's Stamp column. Both must be escaped alike. With no keyway, that key's Blank stays
        // empty.
        project["existing"] = Json::array({Json::object({{"qty", 1}, {"bitting", "1-2"}, {"tag", c.typed}})});
        Scratch scratch;
        const std::string csv = csv_of(project, scratch);
        EXPECT_EQ(csv, kHeading + "-007,Schlage SC1,SC1 / 1145,24130," + kSc1 + ",1,," + c.written + "\r\n" +
                           c.written + ",Schlage SC1,,1-2," + kSc1 + ",1,,\r\n")
            << c.typed;
    }
}

// An existing key's bitting is typed too: a real bitting is written exactly as typed; one that begins
// like a formula (a spreadsheet reads "-1-2" as minus three) gets the quote.
TEST(MachineList, TypedBittingThatIsNoBittingStaysText) {
    // Bittings starting with a digit stay as typed even with dashes inside; those starting with -,
    // = or @ get the apostrophe.
    struct Case { std::string typed; std::string written; } cases[] = {
        {"-1-2", "'-1-2"}, {"24130", "24130"}, {"1-12-3", "1-12-3"}, {"=1+1", "'=1+1"}, {"@A1", "'@A1"},
    };
    for (const Case& c : cases) {
        Json project = sample_project();
        project["system"]["levels"] = 1;
        project["existing"] = Json::array({Json::object({{"qty", 1}, {"bitting", c.typed}, {"tag", "x"}})});
        Scratch scratch;
        csv_of(project, scratch);
        const Json rows = parsed(scratch);  // read back as a spreadsheet's CSV reader sees it
        ASSERT_EQ(rows.size(), 3u) << c.typed;
        // Column 3 is Bitting and row 2 is the existing key.
        EXPECT_EQ(rows[2][3], c.written) << c.typed;
    }
}

// The keyway's name and blank come from outside the program (a custom keyway's name, a keyway
// table restored from anywhere): they get the quote as typed text does. Stamp codes stay exactly
// as the system makes them, since the machine software reads them ("-1-0" with an empty building
// code and the separator "-").
TEST(MachineList, OutsideTextInEveryColumnStaysText) {
    Scratch scratch;
    // Writes a keyway table with an empty SC1 entry and an EVIL entry whose name and blank look
    // like formulas. It is written in binary so the bytes land exactly.
    std::ofstream(scratch.path("keyways.json"), std::ios::binary)
        << R"j({"keyways": {"SC1": {}, "EVIL": {"name": "=HYPERLINK(\"http://x\")", "blank": "@SUM(A1)"}}})j";
    // Every case below dereferences loaded.table, so this load has to yield a table.
    const auto loaded = tolvik::keysys::load_keyways(scratch.path("keyways.json"));
    struct Case {
        const char* what;
        const char* system;  // merged into the sample's system
        const char* existing;
        // Indexes into the parsed rows: row 0 is the heading and column 0 is Stamp.
        size_t row, column;
        std::string written;
    } cases[] = {
        {"custom keyway's name", R"({"keyway": "OWN", "keyway_name": "+cmd"})", "[]", 1, 1, "'+cmd"},
        {"table keyway's name", R"({"keyway": "EVIL"})", "[]", 1, 1, "'=HYPERLINK(\"http://x\")"},
        {"table keyway's blank", R"({"keyway": "EVIL"})", "[]", 1, 2, "'@SUM(A1)"},
        {"existing key's blank", "{}", R"([{"qty": 1, "keyway": "EVIL", "bitting": "12345", "tag": "x"}])", 2, 2,
         "'@SUM(A1)"},
        {"a stamp with no building code", R"({"levels": 2, "coding": {"enabled": true, "building": "", "sep": "-"}})", "[]",
         2, 0, "-1"},
    };
    for (const Case& c : cases) {
        Json project = sample_project();
        project["system"]["levels"] = 1;
        // update merges the case's members over the system, so a case can raise levels back above
        // 1.
        project["system"].update(Json::parse(c.system));
        project["existing"] = Json::parse(c.existing);
        // All cases write the same order.csv in one Scratch, each replacing the last before parsed
        // reads it.
        csv_of(project, scratch, *loaded.table);
        const Json rows = parsed(scratch);
        ASSERT_GT(rows.size(), c.row) << c.what;
        EXPECT_EQ(rows[c.row][c.column], c.written) << c.what;
    }
}
