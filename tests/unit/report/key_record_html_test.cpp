/*
 * Renders the sample project's key record as an HTML sheet and checks the markup by substring
 * search. The helpers build the report, write it to a scratch file and read it back. Each test
 * first changes the project or options: sections, hidden bittings, entry doors, system size,
 * keyway or business settings. It then asserts which headings, blocks and notes appear and how
 * often. The counts tie the markup to the sample system: one top master, eight masters and 32
 * change keys give 41 profiles, 32 room cylinder blocks and 8 door blocks. One test feeds
 * markup-like text into every user field and expects it escaped.
 */
#include <gtest/gtest.h>

#include <regex>

#include "report/writers.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;

namespace {

// Counts non-overlapping matches, because each search resumes after the whole match. For example,
// "aa" is found in "aaaa" at 0 and 2, giving 2, and in "aaa" only once.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The build and the write both take the options through dated_options, so both see the same set.
// write_html must return the path it was given, and the file at that path is then read back whole.
std::string sheet_of(const Json& project, Json opts, const Scratch& scratch) {
    const auto b = report::build(project, dated_options(opts));
    const std::string path = scratch.path("sheet.html");
    EXPECT_EQ(report::write_html(path, project, b.gen, b.cylinders, b.doors, dated_options(opts)), path);
    return slurp(path);
}

// Parses a test's option JSON and attaches business settings: the defaults, unless a test passes
// its own, such as settings("") for no business name.
Json with(const char* json, const Json& s = settings()) {
    Json o = Json::parse(json);
    o["settings"] = s;
    return o;
}

}  // namespace

TEST(KeyRecordSheet, SampleHasEverySectionInOrder) {
    Scratch scratch;
    const std::string h = sheet_of(sample_project(), with("{}"), scratch);
    // rfind from position 0 can only match at the start, so a result of 0 asserts that the
    // document begins with this prefix, with the project name in the title.
    EXPECT_EQ(h.rfind("<!doctype html><html><head><meta charset=\"utf-8\"><title>Cedar Court Apartments \u2014 key "
                      "schedule</title><style>",
                      0),
              0u);
    // The business name's ampersand must appear as &amp;, and the System line joins the top master
    // bitting 24130 with the key count and the 8 x 4 split.
    EXPECT_NE(h.find("</style></head><body><button class=\"noprint\" onclick=\"window.print()\">Print / save as "
                     "PDF</button><div class=\"letterhead\"><b>Smith &amp; Sons</b><span>1 High St  \u00B7  555 0100  "
                     "\u00B7  smith.example</span></div><h1>Cedar Court Apartments</h1><p class='sub'>key system "
                     "record</p><div class=\"head\"><b>Project</b><span>Cedar Court Apartments</span><b>System</b>"
                     "<span>24130 / 32 keys (8 x 4)</span>"),
              std::string::npos);
    // The sections in their order, each once.
    size_t at = 0;
    // Each search starts where the previous piece was found, so a piece that only occurs before
    // its predecessor fails the order check; count() separately rejects a second copy anywhere.
    for (const char* piece : {"<h2>Key schedule</h2>", "<h2>Pinning \u2014 one block per cylinder</h2>",
                              "<h2>Pins for these cylinders</h2>", "<h2>Group / entry door cylinders</h2>",
                              "<h2>Blade profiles</h2>", "<h2>Depth and space chart &mdash; Schlage SC1</h2>",
                              "<p class=\"note\">Phantom keys: any cylinder"}) {
        size_t next = h.find(piece, at);
        ASSERT_NE(next, std::string::npos) << piece;
        EXPECT_EQ(count(h, piece), 1u) << piece;
        at = next;
    }
    // The last 14 characters must be exactly the closing tags, with nothing written after them.
    EXPECT_EQ(h.substr(h.size() - 14), "</body></html>");
    // 32 room blocks, one per change key, 8 entry door blocks, and 41 profiles: 1 top master + 8
    // masters + 32 change keys.
    EXPECT_EQ(count(h, "<div class=\"cyl\">"), 32u);
    EXPECT_EQ(count(h, "<div class=\"cyl door\">"), 8u);
    EXPECT_EQ(count(h, "<div class=\"prof\">"), 41u);
    // Each profile is drawn to scale in the palette's ink, without a metal fill.
    EXPECT_NE(h.find("<div class=\"prof\"><b>111</b> <span>40132</span><svg"), std::string::npos);
    // Every profile block must close right after its drawing, so the number of closing pairs
    // matches the 41 profile blocks.
    EXPECT_EQ(count(h, "</svg></div>"), 41u);
    EXPECT_NE(h.find("fill=\"none\""), std::string::npos);
    EXPECT_EQ(h.find("C9A227"), std::string::npos);
    // The palette fills the style sheet; no placeholder is left.
    EXPECT_NE(h.find("tr.master td { background: #F6EBD2; font-weight: 600; }"), std::string::npos);
    EXPECT_EQ(h.find('$'), std::string::npos);
}

TEST(KeyRecordSheet, ScheduleRowsBandedByPosition) {
    Scratch scratch;
    const std::string h = sheet_of(sample_project(), with("{}"), scratch);
    // Numeric columns such as Key and the cut numbers carry class n; the other columns still get
    // an empty class attribute.
    EXPECT_NE(h.find("<table><thead><tr><th class=\"\">Code</th><th class=\"\">Level</th><th class=\"n\">Key</th>"
                     "<th class=\"\">Under</th><th class=\"\">Master code</th><th class=\"n\">1</th>"),
              std::string::npos);
    // TMK and eight masters first; CK 1 sits at position 9 and is banded, CK 2 is not.
    EXPECT_NE(h.find("<tr class=\"band\"><td class=\"mono \">111</td><td class=\"\">Change</td><td class=\"n\">CK "
                     "1</td><td class=\"\">M2-1</td><td class=\"\">110</td><td class=\"n\">4</td><td class=\"n\">0"
                     "</td><td class=\"n\">1</td><td class=\"n\">3</td><td class=\"n\">2</td><td class=\"mono \">40132"
                     "</td><td class=\"\">ok</td><td class=\"\">Apt 1 - bedroom A</td><td class=\"\"></td><td "
                     "class=\"\"></td><td class=\"\"></td></tr><tr class=\"\"><td class=\"mono \">112</td>"),
              std::string::npos);
    // The top master has no stamp code, shown as an em dash, and its row takes the master class
    // that the palette rule above fills.
    EXPECT_NE(h.find("<tr class=\"master\"><td class=\"mono \">\u2014</td><td class=\"\">Top master</td>"),
              std::string::npos);
}

TEST(KeyRecordSheet, CylinderBlock) {
    // Built without dated options and rendered block by block. The 5 yields columns C1 to C5,
    // false marks a room cylinder, and the last argument is printed verbatim as the footer's
    // fingerprint. C3 and C4 have empty master cells because those chambers carry no master pin.
    const auto b = report::build(sample_project());
    EXPECT_EQ(report::_cyl_html(b.cylinders[0], 5, false, "24130 / 32 keys (8 x 4)"),
              "<div class=\"cyl\"><div class=\"kind\">ROOM CYLINDER &middot; one room key only</div><h3>111</h3>"
              "<div class=\"bit\">40132</div><table><tr><th></th><th>C1</th><th>C2</th><th>C3</th><th>C4</th>"
              "<th>C5</th></tr><tr class=\"\"><td class=\"name\">master pin</td><td class=\"mas\">2</td><td "
              "class=\"mas\">4</td><td class=\"\"></td><td class=\"\"></td><td class=\"mas\">2</td></tr><tr "
              "class=\"bot\"><td class=\"name\">bottom pin</td><td class=\"\">2</td><td class=\"\">0</td><td "
              "class=\"\">1</td><td class=\"\">3</td><td class=\"\">0</td></tr></table><div class=\"foot\">opens: "
              "TMK, 110, 111<br>keys/lock: 8<br><span class=\"fp\">24130 / 32 keys (8 x 4)</span></div></div>");
    // Passing true gives the door class, an empty bit div, a 4th master row, and 20 keys per lock
    // against 8 for a room cylinder.
    const std::string door = report::_cyl_html(b.doors[0], 5, true, "withheld / 32 keys (8 x 4)");
    EXPECT_EQ(door.rfind("<div class=\"cyl door\"><div class=\"kind\">ENTRY DOOR &middot; takes all 4 room keys"
                         "</div><h3>Entry 110</h3><div class=\"bit\"></div>",
                         0),
              0u);
    EXPECT_NE(door.find("<td class=\"name\">4th master</td>"), std::string::npos);
    EXPECT_NE(door.find("keys/lock: 20<br>"), std::string::npos);
}

TEST(KeyRecordSheet, SectionChoiceNamesTheSheet) {
    // Each case gives an option set, the subtitle it must produce, and headings that must and must
    // not appear.
    struct Case {
        const char* opts;
        const char* kind;
        std::vector<std::string> present, absent;
    } cases[] = {
        {R"({"sections": ["pinning", "kit", "chart"]})", "pinning chart",
         {"<h2>Pinning", "<h2>Pins for", "<h2>Group / entry", "<h2>Depth and space"},
         {"<h2>Key schedule", "<h2>Blade profiles"}},
        {R"({"sections": ["schedule", "profiles", "chart"]})", "key schedule",
         {"<h2>Key schedule", "<h2>Blade profiles", "<h2>Depth and space"},
         {"<h2>Pinning", "<h2>Pins for", "<h2>Group / entry"}},
        {R"({"sections": ["schedule", "pinning"]})", "key system record",
         {"<h2>Key schedule", "<h2>Pinning", "<h2>Group / entry"},
         {"<h2>Pins for", "<h2>Blade profiles", "<h2>Depth and space"}},
        {R"({"entry_doors": false})", "key system record", {"<h2>Pins for"}, {"<h2>Group / entry", "cyl door"}},
    };
    // The subtitle is "pinning chart" without the schedule, "key schedule" without pinning, and
    // "key system record" with both. The entry door section follows pinning even when not listed,
    // and turning entry doors off removes both its heading and every door block.
    for (const auto& c : cases) {
        Scratch scratch;
        const std::string h = sheet_of(sample_project(), with(c.opts), scratch);
        EXPECT_NE(h.find(std::string("<p class='sub'>") + c.kind + "</p>"), std::string::npos) << c.opts;
        for (const auto& p : c.present) EXPECT_NE(h.find(p), std::string::npos) << c.opts << " " << p;
        for (const auto& p : c.absent) EXPECT_EQ(h.find(p), std::string::npos) << c.opts << " " << p;
    }
}

TEST(KeyRecordSheet, HiddenBittings) {
    Scratch scratch;
    // Hiding bittings removes the Bitting and MACS columns, every bitting string (including the
    // top master's 24130) and the whole profiles section.
    const std::string h = sheet_of(sample_project(), with(R"({"hide_bitting": true})"), scratch);
    EXPECT_EQ(h.find(">Bitting</th>"), std::string::npos);
    EXPECT_EQ(h.find(">MACS</th>"), std::string::npos);
    EXPECT_EQ(h.find("24130"), std::string::npos);
    EXPECT_EQ(h.find("40132"), std::string::npos);
    EXPECT_EQ(h.find("<h2>Blade profiles"), std::string::npos);
    EXPECT_NE(h.find("<b>Top master key</b><span>withheld</span>"), std::string::npos);
    // All 40 blocks, 32 rooms and 8 doors, keep an empty bit div and a withheld fingerprint; the
    // key count and split still show.
    EXPECT_EQ(count(h, "<div class=\"bit\"></div>"), 40u);
    EXPECT_EQ(count(h, "<span class=\"fp\">withheld / 32 keys (8 x 4)</span>"), 40u);
}

TEST(KeyRecordSheet, SmallAndLargeSystems) {
    // Two levels: no entry doors whatever the options.
    Json two = sample_project();
    // Two levels leave no master level for entry doors to group, so that section must be absent
    // under the default options.
    two["system"]["levels"] = 2;
    Scratch scratch;
    std::string h = sheet_of(two, with("{}"), scratch);
    EXPECT_EQ(h.find("<h2>Group / entry"), std::string::npos);

    // 61 keys (TMK, 6 masters, 54 change keys): no blade profiles at all.
    Json big = sample_project();
    // The two level-2 chambers give 2 x 3 = 6 masters, and the level-3 chambers give each master 3
    // x 3 = 9 change keys, so 1 + 6 + 54 = 61 keys, checked before the sheet is.
    big["system"]["chambers"] = Json::parse(R"([{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6]},
        {"role": 3, "opts": [3, 5, 7]}, {"role": 3, "opts": [1, 5, 7]}, {"role": 1}])");
    const auto b = report::build(big);
    ASSERT_EQ(b.gen.nodes.size(), 61u);
    h = sheet_of(big, with("{}"), scratch);
    EXPECT_EQ(h.find("<h2>Blade profiles"), std::string::npos);
    EXPECT_EQ(h.find("class=\"prof\""), std::string::npos);

    // 60 keys (TMK and 59 change keys on a deep custom keyway): every one drawn.
    Json sixty = sample_project();
    // One level-2 chamber with options 2 to 60 gives 59 change keys plus the top master, 60 keys.
    // With the 61-key case above, this sets the point where profiles stop being drawn between 60
    // and 61 keys.
    sixty["system"] = Json::parse(R"({"keyway": "ZZ", "dmin": 0, "dmax": 70, "levels": 2, "tmk": [0, 0, 0, 0, 0]})");
    Json opts = Json::array();
    for (int d = 2; d <= 60; ++d) opts.push_back(d);
    sixty["system"]["chambers"] = Json::array({{{"role", 2}, {"opts", opts}}});
    ASSERT_EQ(report::build(sixty).gen.nodes.size(), 60u);
    h = sheet_of(sixty, with("{}"), scratch);
    EXPECT_EQ(count(h, "<div class=\"prof\">"), 60u);
}

TEST(KeyRecordSheet, LetterheadNeedsABusinessName) {
    Scratch scratch;
    // settings("") gives no business name, and the address is checked absent too, so the whole
    // letterhead goes, not just the name.
    const std::string h = sheet_of(sample_project(), with("{}", settings("")), scratch);
    EXPECT_EQ(h.find("letterhead\">"), std::string::npos);
    EXPECT_EQ(h.find("1 High St"), std::string::npos);
}

TEST(KeyRecordSheet, DepthChartRows) {
    struct Case {
        const char* system;
        size_t rows;
        std::string last_row;
        std::string sum;
    } cases[] = {
        {R"({"keyway": "SC1"})", 10,
         "<tr><td class=\"n\">9</td><td class=\"n\">0.200 in</td><td></td><td></td><td></td></tr>",
         "MACS 7 &middot; 5 cuts &middot; depths 0-9</td>"},
        {R"({"keyway": "ZZ", "pins": 6, "dmin": 0, "dmax": 3})", 6,
         "<tr><td></td><td></td><td></td><td class=\"n\">6</td><td class=\"n\">1.011 in</td></tr>",
         "MACS 7 &middot; 6 cuts &middot; depths 0-3</td>"},
        {R"({"keyway": "WR5"})", 5,
         "<tr><td class=\"n\">5</td><td class=\"n\">0.211 in</td><td></td><td class=\"n\">5</td><td class=\"n\">"
         "0.858 in</td></tr>",
         "MACS 3 &middot; 5 cuts &middot; depths 1-5 &middot; unverified: check this chart before cutting</td>"},
    };
    // Rows number the larger of depths and cuts. SC1 has 10 depths and 5 cuts, giving 10 rows. The
    // ZZ case has depths 0-3 but 6 cuts, so its last row fills only the cut columns. WR5 has 5 of
    // each.
    for (const auto& c : cases) {
        // Each case swaps in a one-level system with a six-cut top master and no chambers and asks
        // only for the chart, so the chart is the only table checked.
        Json project = sample_project();
        Json sys = Json::parse(c.system);
        sys["levels"] = 1;
        sys["tmk"] = Json::parse("[1, 1, 1, 1, 1, 1]");
        sys["chambers"] = Json::array();
        project["system"] = sys;
        Scratch scratch;
        const std::string h = sheet_of(project, with(R"({"sections": ["chart"]})"), scratch);
        const size_t start = h.find("<h2>Depth and space chart");
        ASSERT_NE(start, std::string::npos);
        // The chart runs from its heading to the first closing table tag after it; rows are
        // counted by their opening tags.
        const std::string chart = h.substr(start, h.find("</table>", start) - start);
        EXPECT_EQ(count(chart, "<tr>"), c.rows + 2) << c.system;  // heading and sum rows
        // The last data row must be followed directly by the sum row that spans all five columns.
        EXPECT_NE(chart.find(c.last_row + "<tr><td colspan=5 class=\"sum\">"), std::string::npos) << c.system;
        EXPECT_NE(chart.find(c.sum), std::string::npos) << c.system;
    }
}

TEST(KeyRecordSheet, InterchangeableCoreNoteAndWarnings) {
    Json project = sample_project();
    // A BEST keyway with a seven-cut top master must produce the interchangeable core warning
    // about shear lines.
    project["system"]["keyway"] = "BEST";
    project["system"]["tmk"] = Json::parse("[2, 4, 1, 3, 0, 5, 5]");
    project["system"]["levels"] = 4;  // level 4 has no chamber: a warning
    Scratch scratch;
    const std::string h = sheet_of(project, with("{}"), scratch);
    EXPECT_NE(h.find("<p class=\"note warn\">Best A2 (SFIC) is an interchangeable core. These stacks are the "
                     "operating shear line only"),
              std::string::npos);
    EXPECT_NE(h.find("<p class=\"note warn\">Level 4 has no progressed chamber yet"), std::string::npos);
}

TEST(KeyRecordSheet, UserTextNeverBecomesMarkup) {
    // Each markup character maps to an entity: < and > to &lt; and &gt;, & to &amp;, a double
    // quote to &quot;, a single quote to &#x27;.
    const std::string evil = "<script>x</script> & \"q\" 'a'";
    const std::string safe = "&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot; &#x27;a&#x27;";
    Json project = sample_project();
    project["name"] = evil;
    project["prepared_by"] = evil;
    project["locked"] = true;
    project["locked_at"] = evil;
    // The same text goes into project fields, the labels of one key per level, every business
    // field and a custom keyway name, so escaping is checked across all of them.
    for (const char* id : {"TMK", "M2-1", "CK 1"})
        for (const char* m : {"door", "issued_to", "date", "notes"}) project["labels"][id][m] = evil;
    project["system"]["coding"]["building"] = "<b>";
    Json s = settings(evil);
    for (const char* m : {"address", "phone", "email", "website"}) s["business"][m] = evil;
    project["system"]["keyway"] = "X";
    project["system"]["keyway_name"] = evil;
    Scratch scratch;
    const std::string h = sheet_of(project, with("{}", s), scratch);
    EXPECT_EQ(h.find("<script"), std::string::npos);
    EXPECT_EQ(h.find("<b>x"), std::string::npos);
    EXPECT_EQ(h.find("<b><"), std::string::npos);
    // At least ten escaped copies must appear while no raw tag survives anywhere in the sheet.
    EXPECT_GE(count(h, safe), 10u);
    EXPECT_NE(h.find("<title>" + safe + " \u2014 key schedule</title>"), std::string::npos);
    // The building code prefixes each cylinder code, so the heading starts with the escaped
    // building code followed by the cylinder digits.
    EXPECT_NE(h.find("<h3>&lt;b&gt;11</h3>"), std::string::npos);
}
