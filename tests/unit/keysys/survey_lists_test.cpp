/*
 * Tests how ks::read_survey_list turns a spreadsheet-style list of keys into a survey record. The
 * function takes the text, the keyway member and the resolved keyway spec, and returns a map with
 * "survey", "problems", "ignored" and "inferred". Two shapes of list are covered. A bitting list
 * names each key's parent in an under column. A machine list has Stamp and Bitting columns, and
 * the tree is worked out from the cuts, which ks::infer_parents also does on its own. Bad cells
 * come back as problems naming a row, a column and a message, and the survey is then null. Text
 * that is not UTF-8, or that has too many rows, throws instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/error.h"
#include "keysys/keyways.h"
#include "keysys/survey_lists.h"
#include "keysys/survey_tree.h"

namespace ks = tolvik::keysys;
namespace core = tolvik::core;
using tolvik::core::Error;
using tolvik::core::Json;

namespace {

// The default keyway member. read passes it both as given and resolved through keyway_spec against
// DEFAULT_KEYWAYS, so every bitting here must give SC1's five cuts unless a test passes its own
// keyway.
const Json SC1 = Json::parse(R"({"keyway": "SC1"})");

Json read(const std::string& text, const Json& keyway = SC1) {
    return ks::read_survey_list(text, keyway, ks::keyway_spec(ks::DEFAULT_KEYWAYS(), keyway));
}

using Found = std::vector<std::tuple<long long, std::string, std::string>>;

// Flattens result["problems"] into (row, column, message) tuples in the order they are given, so a
// whole list, order included, is matched by one EXPECT_EQ.
Found problems_of(const Json& result) {
    Found out;
    for (const Json& p : result["problems"])
        out.emplace_back(p["row"].get<long long>(), p["column"].get<std::string>(), p["message"].get<std::string>());
    return out;
}

// The installed system of the worked example: chamber 4 is progressed 0-3-6-9 with the top key at 6.
const char* const SC1_LIST =
    "tag,bitting,under,kind,door,notes\r\n"
    "GM,35562,,,,\r\n"
    "A,55562,GM,Master,Store A,\r\n"
    "B,75562,GM,,,\r\n"
    "A1,55502,A,,101,\r\n"
    "A2,55532,A,change,102,\r\n"
    "A3,55565,A,,103,\r\n"
    "B1,75502,B,,201; Entry B,\r\n"
    "B2,75532,B,,202; Entry B,\"spare, in the office\"\r\n";

}  // namespace

// Kind "Master" sets master to true, while "change" and an empty kind add nothing. Each door label
// becomes a lock whose keys are the door's key followed by the keys above it, up to GM. Entry B,
// named on both B1's and B2's rows, is one lock, with B2 appended after B1's chain. Locks follow
// the order in which their labels first appear, and GM and B, which have no door, get none.
TEST(BittingList, ReadsTheTreeAndTheLocks) {
    const Json result = read(SC1_LIST);
    EXPECT_EQ(result["problems"], Json::array());
    EXPECT_EQ(result["ignored"], Json::array());
    // The header names the tree outright through its under column, so nothing is inferred.
    EXPECT_EQ(result["inferred"], false);
    EXPECT_EQ(result["survey"].dump(), Json::parse(R"({"keyway": "SC1", "keys": [
        {"tag": "GM", "bitting": "35562", "under": ""},
        {"tag": "A", "bitting": "55562", "under": "GM", "master": true},
        {"tag": "B", "bitting": "75562", "under": "GM"},
        {"tag": "A1", "bitting": "55502", "under": "A"},
        {"tag": "A2", "bitting": "55532", "under": "A"},
        {"tag": "A3", "bitting": "55565", "under": "A"},
        {"tag": "B1", "bitting": "75502", "under": "B"},
        {"tag": "B2", "bitting": "75532", "under": "B", "notes": "spare, in the office"}],
      "locks": [
        {"label": "Store A", "keys": ["A", "GM"]},
        {"label": "101", "keys": ["A1", "A", "GM"]},
        {"label": "102", "keys": ["A2", "A", "GM"]},
        {"label": "103", "keys": ["A3", "A", "GM"]},
        {"label": "201", "keys": ["B1", "B", "GM"]},
        {"label": "Entry B", "keys": ["B1", "B", "GM", "B2"]},
        {"label": "202", "keys": ["B2", "B", "GM"]}]})")
                                        .dump());
}

TEST(BittingList, KeepsTheKeywayMembersGivenAndWritesBittingsInTheirOwnForm) {
    // Semicolons, columns in another order and case, a CR-only file behind a byte-order mark, a
    // dashed bitting on a custom keyway, a key listed before the key above it, a door of two labels.
    const Json keyway = Json::parse(R"({"keyway": "OLD", "keyway_name": "Old brass", "pins": 4, "dmax": 12})");
    // The header is still found behind the byte-order mark and matched whatever its case, and the
    // unknown Colour column is listed in "ignored". "10-2-3-4" stays dashed because one cut has
    // two digits, while the padded "1-2-3-4" is trimmed and written as 1234. The quoted "Hall;
    // Back" gives two locks. T2 has no door and nothing is under it, so it gets a lock under its
    // own tag, while T gets none.
    const Json result = read("\xEF\xBB\xBF" "Under;Colour;BITTING;Tag;Door\r"
                             "T;red;\"10-2-3-4\";T1;\"Hall; Back\"\r"
                             ";;12-0-0-0;T\r"
                             "T;;  1-2-3-4 ;T2;\r",
                             keyway);
    EXPECT_EQ(result["problems"], Json::array());
    EXPECT_EQ(result["ignored"], Json::parse(R"(["Colour"])"));
    EXPECT_EQ(result["survey"].dump(), Json::parse(R"({"keyway": "OLD", "keyway_name": "Old brass", "pins": 4, "dmax": 12,
      "keys": [{"tag": "T1", "bitting": "10-2-3-4", "under": "T"}, {"tag": "T", "bitting": "12-0-0-0", "under": ""},
               {"tag": "T2", "bitting": "1234", "under": "T"}],
      "locks": [{"label": "Hall", "keys": ["T1", "T"]}, {"label": "Back", "keys": ["T1", "T"]},
                {"label": "T2", "keys": ["T2", "T"]}]})")
                                        .dump());
}

// Each case is read with SC1, so a bitting needs exactly 5 cuts. Within a row, problems follow the
// column's place in the header, and a column is named as the header spells it, for example "TAG"
// and "Under". A header fault ends the reading before any row is looked at.
TEST(BittingList, NamesEachBadCellByRowAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        Found want;
    } cases[] = {
        {"the worked example", "tag,bitting,under\nGM,35562,\nA,55562,GM\nA1,5550,A\nA2,55532,AX\nA1,55502,A\n",
         {{4, "bitting", "unreadable bitting"}, {5, "under", "no key has this tag"}, {6, "tag", "repeated tag"}}},
        {"a bad header stops the reading", "Tag,colour,TAG,bitting\nGM,x,,\n",
         {{1, "TAG", "repeated column"}, {1, "under", "missing column"}}},
        {"missing columns in the order tag, bitting, under", "door\n", {{1, "tag", "missing column"},
                                                                         {1, "bitting", "missing column"},
                                                                         {1, "under", "missing column"}}},
        {"a header alone", "tag,bitting,under\r\n\r\n", {{1, "", "no keys"}}},
        {"an empty file", "", {{1, "tag", "missing column"}, {1, "bitting", "missing column"},
                               {1, "under", "missing column"}}},
        {"cells of one row by their place in the header", "tag,kind,bitting,Under\nGM,,35562,\n,boss,x,GM\nX,,11111,\n",
         {{3, "tag", "empty tag"}, {3, "kind", "unknown kind"}, {3, "bitting", "unreadable bitting"},
          {4, "Under", "second top key"}}},
        {"no top key, on row 1", "tag,bitting,under\nA,11111,B\nB,22222,A\n", {{1, "under", "no top key"}}},
        {"a loop once all else is sound", "tag,bitting,under\nGM,11111,\nA,22222,B\nB,33333,A\nC,44444,B\nD,55555,GM\n",
         {{3, "under", "loop: never reaches the top key"}, {4, "under", "loop: never reaches the top key"},
          {5, "under", "loop: never reaches the top key"}}},
        {"an unclosed quote", "tag,bitting,under,notes\nGM,11111,,\nA,2222,GM,\"never closed\nB,33333,A,\n",
         {{3, "notes", "unclosed quote"}}},
        {"an unclosed quote in the header", "tag,\"bitting,under\nGM,11111,\n", {{1, "", "unclosed quote"}}},
        {"a bitting of too many cuts", "tag,bitting,under\nGM,355621,\n", {{2, "bitting", "unreadable bitting"}}},
    };
    // Any problem leaves the survey null. The unclosed-quote case also shows that the quote ends
    // the reading: row 3's four-cut bitting 2222 is never reported. The loop case shows that C,
    // which hangs under the looping B, is named too, while D under GM is not.
    for (const Case& c : cases) {
        const Json result = read(c.text);
        EXPECT_EQ(problems_of(result), c.want) << c.name;
        EXPECT_TRUE(result["survey"].is_null()) << c.name;
    }
}

// None of the 250 keys has an empty under, so "no top key" is row 1's only problem and comes
// first. Each row after it adds two problems, the bitting "x" and the unknown "Z". Index 99 is
// therefore 2(r-2)+1 with r = 51, the bitting cell of row 51, and the list is cut at
// kMaxListProblems.
TEST(BittingList, ShowsTheFirstHundredProblemsRowOneFirst) {
    std::string text = "tag,bitting,under\n";
    for (int i = 0; i < 250; ++i) text += "K" + std::to_string(i) + ",x,Z\n";
    const Found found = problems_of(read(text));
    ASSERT_EQ(found.size(), ks::kMaxListProblems);
    EXPECT_EQ(found[0], Found::value_type(1, "under", "no top key"));
    EXPECT_EQ(found[1], Found::value_type(2, "bitting", "unreadable bitting"));
    EXPECT_EQ(found[2], Found::value_type(2, "under", "no key has this tag"));
    EXPECT_EQ(found[99], Found::value_type(51, "bitting", "unreadable bitting"));
}

// These faults throw an Error of the given kind rather than return problems: a byte that is not
// valid UTF-8 inside a tag, and a header followed by kMaxListRows blank lines.
TEST(BittingList, RefusesTextThatIsNotUtf8AndTooManyRows) {
    const std::pair<std::string, core::ErrorKind> cases[] = {
        {"tag,bitting,under\nG\xFFM,35562,\n", core::kValueError},
        {"tag,bitting,under\n" + std::string(ks::kMaxListRows, '\n'), core::kLimitError},
    };
    for (const auto& [text, kind] : cases) {
        try {
            read(text);
            ADD_FAILURE() << "read: " << text.substr(0, 30);
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
    }
    // This text has one newline fewer than the refused text, with a GM row in place of the first
    // blank line. It reads with no problems, so the blank lines after a sound row raise nothing.
    EXPECT_EQ(read("tag,bitting,under\nGM,35562," + std::string(ks::kMaxListRows - 1, '\n'))["problems"], Json::array());
}

// A header of Stamp, Bitting and Notes marks a machine list. Each stamp becomes a tag and parents
// are inferred from the cuts: 30, at 35502, differs from TMK only in chamber 4 and matches neither
// 10 nor 20, so it sits under TMK. Only keys that nothing is under get a lock, labelled with their
// stamp, and the Notes cells never become labels. A leading apostrophe is dropped before "-" and
// "@" but kept in "'plain".
TEST(MachineList, InfersTheTreeAndGivesEveryChangeKeyALock) {
    const std::string text =
        "Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\r\n"
        "TMK,SC1,SC1,35562,a,b,1,,\r\n"
        "10,SC1,SC1,55562,a,b,1,,Store A\r\n"
        "20,SC1,SC1,75562,a,b,1,,\r\n"
        "11,SC1,SC1,55502,a,b,1,,101\r\n"
        "12,SC1,SC1,55532,a,b,1,,\r\n"
        "21,SC1,SC1,75502,a,b,1,,\"201, \"\"Entry\"\" B\"\r\n"
        "'-7,SC1,SC1,75532,a,b,1,,'@ x\r\n"
        "30,SC1,SC1,35502,a,b,1,,'plain\r\n";
    const Json result = read(text);
    EXPECT_EQ(result["problems"], Json::array());
    EXPECT_EQ(result["inferred"], true);
    // Door is among the ignored columns here, unlike in a bitting list.
    EXPECT_EQ(result["ignored"], Json::parse(R"(["Keyway", "Blank", "Spaces", "Depths", "Qty", "Door"])"));
    EXPECT_EQ(result["survey"].dump(), Json::parse(R"({"keyway": "SC1", "keys": [
        {"tag": "TMK", "bitting": "35562", "under": ""},
        {"tag": "10", "bitting": "55562", "under": "TMK", "notes": "Store A"},
        {"tag": "20", "bitting": "75562", "under": "TMK"},
        {"tag": "11", "bitting": "55502", "under": "10", "notes": "101"},
        {"tag": "12", "bitting": "55532", "under": "10"},
        {"tag": "21", "bitting": "75502", "under": "20", "notes": "201, \"Entry\" B"},
        {"tag": "-7", "bitting": "75532", "under": "20", "notes": "@ x"},
        {"tag": "30", "bitting": "35502", "under": "TMK", "notes": "'plain"}],
      "locks": [
        {"label": "11", "keys": ["11", "10", "TMK"]},
        {"label": "12", "keys": ["12", "10", "TMK"]},
        {"label": "21", "keys": ["21", "20", "TMK"]},
        {"label": "-7", "keys": ["-7", "20", "TMK"]},
        {"label": "30", "keys": ["30", "TMK"]}]})")
                                        .dump());
}

// Row 3 has an empty stamp. Row 4 repeats TMK and gives only 3 cuts, and both faults are reported,
// the Stamp column before the Bitting column. A header with no rows gives "no keys" on row 1.
TEST(MachineList, NamesBadStampsAndBittings) {
    const Json result = read("Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\n"
                             "TMK,,,35562,,,1,,\n,,,55562,,,1,,\nTMK,,,555,,,1,,\n");
    EXPECT_EQ(problems_of(result), (Found{{3, "Stamp", "empty tag"}, {4, "Stamp", "repeated tag"},
                                          {4, "Bitting", "unreadable bitting"}}));
    EXPECT_EQ(problems_of(read("Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\n")),
              (Found{{1, "", "no keys"}}));
}

// infer_parents maps each key's cuts to a parent index, and the first key, the top, maps to 0. A
// key's "set" is the chambers where it differs from the top. Its parent is an earlier key whose
// non-empty set is a strict subset of its own and carries the same cuts on it. The largest such
// set wins, then the earliest key, and the top is the parent when none qualifies. For example,
// {1,1,1} has the set {0,1,2}, and {1,1,0} at index 2, with set {0,1}, beats {1,0,0}.
TEST(InferParents, TakesTheLargestSetExtendedThenTheEarliest) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> cuts;
        std::vector<size_t> want;
    } cases[] = {
        {"the largest set the key extends", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {0, 0, 1, 2}},
        {"a set of the same chambers is no parent", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, {0, 0, 1, 1}},
        {"other cuts on the set are no parent", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {0, 0, 0}},
        {"the earliest of two sets of one size", {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}}, {0, 0, 0, 1}},
        {"the earliest of two keys alike", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 0, 1}},
        {"a key cut as the top key extends nothing", {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {0, 0, 0}},
        {"only earlier keys", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ks::infer_parents(c.cuts), c.want) << c.name;
}
