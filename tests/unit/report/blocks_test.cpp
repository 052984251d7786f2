/*
 * Covers the report's building blocks over the sample project: palette slots in CSS, the
 * letterhead and prepared-by lines, and the system fingerprint. It also covers the header rows,
 * the key schedule, the per-cylinder stack table, markup escaping, section choice, and build with
 * its entry-door option. Most tests alter a copy of sample_project and read Options through
 * read_options, which finds the user's settings under a settings key. The helpers below wrap
 * settings that way, swap in a system, or take the generation from build.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "report/blocks.h"
#include "support.h"

using namespace report_test;
namespace report = tolvik::report;
using tolvik::keysys::ChamberStack;
using tolvik::keysys::Cylinder;

namespace {

Json with_settings(const Json& s) {
    Json o = Json::object();
    o["settings"] = s;
    return o;
}

// Keeps the rest of the sample system and replaces only levels and the chamber list given as JSON
// text.
Json system_of(int levels, const char* chambers) {
    Json sys = sample_project()["system"];
    sys["levels"] = levels;
    sys["chambers"] = Json::parse(chambers);
    return sys;
}

report::Generation gen_of(const Json& project) { return report::build(project).gen; }

}  // namespace

TEST(Palette, FillsSlotsByTheLongestName) {
    const Json opts = with_settings(settings("", "plain"));
    // A slot takes the longest palette name that fits: $bad_soft is one name, while $bad-x is $bad
    // followed by -x. Unknown names, a bare $ and $1x stay as typed, and a slot inside a CSS
    // comment is filled too.
    EXPECT_EQ(report::css("a{color:$bad_soft;b:$bad;c:$bad-x}/* $name */ $nope $ $1x", report::read_options(opts)),
              "a{color:#DDDDDD;b:#000000;c:#000000-x}/* Plain black & white */ $nope $ $1x");
    // Missing options, empty settings and a palette name that is not known all fall back to Brass
    // & stone.
    for (const Json& opts2 : {Json(), Json::object(), with_settings(Json::object()), with_settings(settings("", "teal"))})
        EXPECT_EQ((*report::read_options(opts2).palette)["name"], "Brass & stone") << opts2.dump();
}

TEST(Letterhead, ContactLineJoinsWhatIsThere) {
    struct Case { const char* business; const char* name; const char* contact; } cases[] = {
        {R"({"name": "Smith & Sons", "address": "1 High St", "phone": "555", "email": "a@b", "website": "w"})",
         "Smith & Sons", "1 High St  \u00B7  555  \u00B7  a@b  \u00B7  w"},
        {R"({"name": "", "phone": "555", "website": "w"})", "", "555  \u00B7  w"},
        {R"({"name": null, "address": null, "phone": 0, "email": ""})", "", ""},
        {R"({})", "", ""},
    };
    // Non-empty string fields are joined by two spaces, a middle dot and two spaces. Null, empty
    // and non-string values such as phone 0 are dropped, and a null name reads as empty.
    for (const auto& c : cases) {
        Json s = settings();
        s["business"] = Json::parse(c.business);
        auto [name, contact] = report::read_options(with_settings(s)).business;
        EXPECT_EQ(name, c.name) << c.business;
        EXPECT_EQ(contact, c.contact) << c.business;
    }
    auto [name, contact] = report::read_options(Json::object()).business;
    EXPECT_EQ(name + contact, "");
}

TEST(PreparedBy, SettingsWinOverTheProject) {
    Json project = sample_project();
    project["prepared_by"] = "Pat";
    Json s = settings();
    EXPECT_EQ(report::prepared_by(project, report::read_options(with_settings(s))), "Pat");
    // Ann in settings wins over Pat in the project, and plain Options fall back to the project.
    s["prepared_by"] = "Ann";
    EXPECT_EQ(report::prepared_by(project, report::read_options(with_settings(s))), "Ann");
    EXPECT_EQ(report::prepared_by(project, report::Options()), "Pat");
    EXPECT_EQ(report::prepared_by(sample_project(), report::Options()), "");
}

TEST(Fingerprint, GroupPartOnlyWithMasters) {
    Json hide = Json::object();
    hide["hide_bitting"] = true;
    const auto sample = gen_of(sample_project());
    // The fingerprint is the TMK bitting / the change-key count, where 8 x 4 means 8 level-2
    // masters with 4 change keys each. Hiding bittings puts withheld in place of 24130.
    EXPECT_EQ(report::fingerprint(sample, report::Options()), "24130 / 32 keys (8 x 4)");
    EXPECT_EQ(report::fingerprint(sample, report::read_options(hide)), "withheld / 32 keys (8 x 4)");

    Json two = sample_project();
    two["system"] = system_of(2, R"([{"role": 2, "opts": [4, 6, 8]}, {"role": 2, "opts": [0, 2, 6, 8]}])");
    // Two levels have no group part: three options in one chamber and four in the other give 3 × 4
    // = 12 keys. One level counts the TMK alone, still worded as keys.
    EXPECT_EQ(report::fingerprint(gen_of(two), report::Options()), "24130 / 12 keys");

    Json one = sample_project();
    one["system"]["levels"] = 1;
    EXPECT_EQ(report::fingerprint(gen_of(one), report::Options()), "24130 / 1 keys");
}

TEST(HeaderBlock, SampleProject) {
    Json s = settings();
    s["prepared_by"] = "Ann";
    const auto gen = gen_of(sample_project());
    const auto rows = report::header_block(sample_project(), gen, dated_options(with_settings(s)));
    // Rows run project, fingerprint, keyway, levels, TMK, key counts per level, then the preparer
    // and date three spaces apart.
    const std::vector<report::Pair> want = {
        {"Project", "Cedar Court Apartments"},
        {"System", "24130 / 32 keys (8 x 4)"},
        {"Keyway", "Schlage SC1  \u00B7  5 pin  \u00B7  depths 0-9  \u00B7  MACS 7"},
        {"Levels", "3  (TMK > level 2 > level 3)"},
        {"Top master key", "24130"},
        {"Keys", "TMK: 1  level 2: 8  level 3: 32"},
        {"Prepared", "Ann   05 Mar 2025"},
    };
    EXPECT_EQ(rows, want);
}

TEST(HeaderBlock, LockedNamelessOneLevelAndHidden) {
    Json project = sample_project();
    project["name"] = "";
    project["locked"] = true;
    project["system"]["levels"] = 1;
    Json opts = Json::object();
    opts["hide_bitting"] = 1;
    // A blank name falls back to Key system, and a locked project adds the LOCKED note after the
    // fingerprint.
    const auto rows = report::header_block(project, gen_of(project), dated_options(opts));
    EXPECT_EQ(rows[0].second, "Key system");
    EXPECT_EQ(rows[1].second, "withheld / 1 keys   LOCKED  - keys are cut to this system");
    EXPECT_EQ(rows[3].second, "1  (TMK)");
    EXPECT_EQ(rows[4].second, "withheld");
    EXPECT_EQ(rows[5].second, "TMK: 1");
    EXPECT_EQ(rows[6].second, "05 Mar 2025");  // nobody named: no leading blanks
}

TEST(HeaderBlock, LevelCountsOrderedAsText) {
    // Levels 10 and 11 come before 2 when the level numbers are compared as text.
    Json project = sample_project();
    project["system"]["levels"] = 11;
    const auto rows = report::header_block(project, gen_of(project), report::Options());
    // Levels 10 and 11 are listed even with 0 keys.
    EXPECT_EQ(rows[5].second.substr(0, 40), "TMK: 1  level 10: 0  level 11: 0  level ");
}

namespace {

std::vector<std::string> texts(const report::ScheduleRow& row) {
    std::vector<std::string> out;
    // Number cells print as # plus the value, so a numeric 2 cannot pass for the text 2.
    for (const auto& c : row.cells) out.push_back(c.number ? "#" + std::to_string(c.value) : c.text);
    return out;
}

}  // namespace

TEST(Schedule, SampleRows) {
    Json project = sample_project();
    project["labels"]["CK 1"]["issued_to"] = "Flat 1";
    project["labels"]["CK 1"]["notes"] = 0;  // a number typed as a note still prints
    project["labels"]["TMK"] = Json::parse(R"({"door": "ignored for a master", "notes": "safe"})");
    const auto s = report::schedule_rows(project, gen_of(project), report::Options());
    EXPECT_EQ(s.titles, (std::vector<std::string>{"Code", "Level", "Key", "Under", "Master code", "1", "2", "3", "4",
                                                  "5", "Bitting", "MACS", "Door / opens", "Issued to", "Date", "Notes"}));
    // Forty-one rows are the TMK, 8 masters and 32 change keys, run level by level, so row 9 is
    // the first change key.
    ASSERT_EQ(s.rows.size(), 41u);
    auto tmk = texts(s.rows[0]);
    EXPECT_EQ(std::vector<std::string>(tmk.begin(), tmk.begin() + 12),
              (std::vector<std::string>{"\u2014", "Top master", "TMK", "\u2014", "\u2014", "#2", "#4", "#1", "#3", "#0",
                                        "24130", "ok"}));
    // The TMK's door cell lists the codes of the keys it opens, not its label's door, but its
    // label's notes do print.
    EXPECT_EQ(tmk[12].substr(0, 20), "111  112  113  114  ");
    EXPECT_EQ(tmk[15], "safe");
    EXPECT_EQ(texts(s.rows[1]), (std::vector<std::string>{"110", "Master", "M2-1", "TMK", "\u2014", "#4", "#0", "#1",
                                                          "#3", "#0", "40130", "ok", "111  112  113  114", "", "",
                                                          ""}));
    // CK 1 gets code 111 under master code 110, and its bitting differs from 40130 only in pin 5.
    EXPECT_EQ(texts(s.rows[9]), (std::vector<std::string>{"111", "Change", "CK 1", "M2-1", "110", "#4", "#0", "#1",
                                                          "#3", "#2", "40132", "ok", "Apt 1 - bedroom A", "Flat 1",
                                                          "", "0"}));
    EXPECT_EQ(s.rows[9].level, 3);
    EXPECT_EQ(s.rows[9].kind, "Change");
    EXPECT_EQ(s.rows[1].kind, "Master");
}

TEST(Schedule, HiddenBittingsAndLevelNames) {
    Json hide = Json::object();
    hide["hide_bitting"] = "yes";
    const auto s = report::schedule_rows(sample_project(), gen_of(sample_project()), report::read_options(hide));
    // A truthy hide_bitting, here the string yes, drops the five pin columns, Bitting and MACS,
    // leaving nine cells per row.
    EXPECT_EQ(s.titles, (std::vector<std::string>{"Code", "Level", "Key", "Under", "Master code", "Door / opens",
                                                  "Issued to", "Date", "Notes"}));
    for (const auto& r : s.rows) ASSERT_EQ(r.cells.size(), 9u);

    Json four = sample_project();
    four["system"] = system_of(4, R"([{"role": 2, "opts": [4, 6]}, {"role": 3, "opts": [0, 6]}, {}, {},
                                     {"role": 4, "opts": [2, 4]}])");
    const auto s4 = report::schedule_rows(four, gen_of(four), report::Options());
    // With four levels, masters are named by level. Two L2 masters fill rows 1 and 2, so row 3 is
    // the first L3 master.
    EXPECT_EQ(s4.rows[1].cells[1].text, "Master L2");
    EXPECT_EQ(s4.rows[3].cells[1].text, "Master L3");
    EXPECT_EQ(s4.rows.back().cells[1].text, "Change");

    Json one = sample_project();
    one["system"]["levels"] = 1;
    const auto s1 = report::schedule_rows(one, gen_of(one), report::Options());
    ASSERT_EQ(s1.rows.size(), 1u);
    EXPECT_EQ(s1.rows[0].cells[1].text, "Top master");
    EXPECT_EQ(s1.rows[0].cells[3].text, "\u2014");
    EXPECT_EQ(s1.rows[0].cells[4].text, "\u2014");
    EXPECT_EQ(s1.rows[0].cells[12].text, "");  // opens nothing: the label's door, here none
}

TEST(StackTable, RowsFromTheTopMasterDown) {
    // Chamber i gets bottom pin depth i and the given wafers in order.
    auto cyl = [](std::vector<std::vector<int>> wafers) {
        Cylinder c;
        int bottom = 0;
        for (auto& w : wafers) {
            ChamberStack st;
            st.bottom = bottom++;
            st.wafers = w;
            c.chambers.push_back(st);
        }
        return c;
    };
    auto flat = [](const std::vector<report::StackRow>& t) {
        std::vector<std::string> out;
        for (const auto& r : t) {
            std::string line = r.name + ":";
            // Each chamber gives one value per row, with _ where it has no wafer at that height.
            for (const auto& v : r.values) line += v ? std::to_string(*v) + "," : std::string("_,");
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(flat(report::stack_table(cyl({{}, {}, {}}))), (std::vector<std::string>{"bottom pin:0,1,2,"}));
    // Rows run from the highest wafer down to the bottom pin; only chamber 0 has a second wafer,
    // so that row reads 4,_,_.
    EXPECT_EQ(flat(report::stack_table(cyl({{2, 4}, {}, {6}}))),
              (std::vector<std::string>{"2nd master:4,_,_,", "master pin:2,_,6,", "bottom pin:0,1,2,"}));
    const auto six = report::stack_table(cyl({{2, 2, 2, 2, 2}, {2}}));
    ASSERT_EQ(six.size(), 6u);
    // Five wafers give five master rows; the fifth is named master 5 rather than with an ordinal
    // suffix.
    EXPECT_EQ(six[0].name, "master 5");
    EXPECT_EQ(six[1].name, "4th master");
    EXPECT_EQ(six[2].name, "3rd master");
}

TEST(Escape, EveryMarkupCharacter) {
    // An ampersand is escaped even inside an existing entity. A null Json gives empty text, a
    // number its digits, and a string its text without JSON quotes.
    EXPECT_EQ(report::_esc("a&b <i>\"x\" 'y'</i> &amp;"),
              "a&amp;b &lt;i&gt;&quot;x&quot; &#x27;y&#x27;&lt;/i&gt; &amp;amp;");
    EXPECT_EQ(report::_esc(Json()), "");
    EXPECT_EQ(report::_esc(Json(42)), "42");
    EXPECT_EQ(report::_esc(Json("<b>")), "&lt;b&gt;");
}

TEST(Wants, SectionLists) {
    // A missing, null or empty sections list wants all five sections; otherwise only the listed
    // ones are wanted.
    struct Case { const char* opts; const char* yes; const char* no; } cases[] = {
        {R"({})", "schedule pinning kit profiles chart", ""},
        {R"({"sections": null})", "schedule pinning kit profiles chart", ""},
        {R"({"sections": []})", "schedule pinning kit profiles chart", ""},
        {R"({"sections": ["pinning", "kit", "chart"]})", "pinning kit chart", "schedule profiles"},
        {R"({"sections": ["schedule"]})", "schedule", "pinning kit profiles chart"},
    };
    for (const auto& c : cases) {
        const Json opts = Json::parse(c.opts);
        std::istringstream yes(c.yes), no(c.no);
        for (std::string s; yes >> s;) EXPECT_TRUE(report::read_options(opts).wants(s)) << c.opts << " " << s;
        for (std::string s; no >> s;) EXPECT_FALSE(report::read_options(opts).wants(s)) << c.opts << " " << s;
    }
    EXPECT_TRUE(report::Options().wants("kit"));
}

TEST(Build, EntryDoorsFollowTheOption) {
    const auto all = report::build(sample_project());
    // By default entry doors are built: 32 room cylinders and 8 doors for the sample.
    EXPECT_EQ(all.cylinders.size(), 32u);
    EXPECT_EQ(all.doors.size(), 8u);
    EXPECT_EQ(report::build(sample_project(), report::read_options(Json::parse(R"({"entry_doors": true})"))).doors.size(), 8u);
    // false, null and 0 each turn the entry doors off.
    for (const char* off : {R"({"entry_doors": false})", R"({"entry_doors": null})", R"({"entry_doors": 0})"})
        EXPECT_TRUE(report::build(sample_project(), report::read_options(Json::parse(off))).doors.empty()) << off;

    Json bare = sample_project();
    bare.erase("system");
    // A project without a system throws an Error whose kind is KeyError.
    try {
        report::build(bare);
        FAIL() << "a project without a system was built";
    } catch (const tolvik::core::Error& e) {
        EXPECT_STREQ(e.kind_name(), "KeyError");
    }
}
