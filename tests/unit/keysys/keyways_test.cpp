/*
 * Checks the keyway table: the built-in entries, cleaning one entry over the built-in entry with
 * the same id (or over SC1's for a new id), saving to and loading from keyways.json, picking a
 * system's keyway spec, and the blade remaining under a cut. Files are written to a per-test
 * temporary directory that is emptied when created and removed afterwards. Loading reports bad
 * content as a problem text next to the table, falling back to the built-in table when nothing
 * usable remains, while cleaning and saving throw Error. The last test compares load_keyways with
 * a local reader that parses the whole text before cleaning any entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "core/error.h"
#include "core/files.h"
#include "core/values.h"
#include "keysys/keyways.h"

namespace fs = std::filesystem;
namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;

namespace {

// The directory name joins the run's random seed and the current test's name, so each test in a
// run gets its own directory; remove_all first clears anything left under the same name.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("tolvik-keyways-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Binary mode writes the text byte for byte, so stray bytes and missing newlines reach the
    // loader as given. The temporary stream is closed at the end of the statement, before the path
    // is returned.
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }
};

std::string read(const fs::path& p) { return tolvik::core::read_file(p); }

}  // namespace

// Entry order and member order are both compared, so both are part of the table.
TEST(Keyways, BuiltInTableHoldsSeventeenEntriesInOrder) {
    const Json& t = ks::DEFAULT_KEYWAYS();
    std::vector<std::string> ids;
    for (auto it = t.begin(); it != t.end(); ++it) ids.push_back(it.key());
    EXPECT_EQ(ids, (std::vector<std::string>{"SC1", "SC4", "KW1", "KW11", "WR5", "Y1", "Y2", "SAR", "CR", "AR1", "FAL",
                                             "BEST", "A1114A", "BE2", "M1", "AM3", "NA14"}));
    std::vector<std::string> members;
    for (auto it = t["SC1"].begin(); it != t["SC1"].end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"name", "label", "blank", "pins", "dmin", "dmax", "macs", "root0",
                                                 "inc", "first", "space", "verified", "note", "sfic"}));
    EXPECT_EQ(t["BE2"]["label"], "Best BE2 \u00b7 6 pin SFIC");
    EXPECT_EQ(t["CR"]["inc"].get<double>(), 0.0155);
    EXPECT_TRUE(t["Y1"]["first"].is_number_float());
    EXPECT_EQ(t["NA14"]["dmax"], 6);
    EXPECT_EQ(t["WR5"]["verified"], false);
    EXPECT_EQ(t["A1114A"]["sfic"], true);
}

TEST(Keyways, SavedBuiltInTableIsTheFileLayoutAndLoadsBackUnchanged) {
    TempDir dir;
    fs::path file = dir.path / "keyways.json";
    // save_keyways returns the table as cleaned, and for the built-in table that equals the input.
    Json cleaned = ks::save_keyways(file, ks::DEFAULT_KEYWAYS());
    EXPECT_EQ(cleaned, ks::DEFAULT_KEYWAYS());
    std::string text = read(file);
    const std::string head =
        "{\n  \"_comment\": \"Depth and space data, one entry per keyway. root0 is the blade remaining under a cut "
        "of depth dmin; inc is how much each deeper step removes. first/space are the cut positions from the "
        "shoulder. Set verified true once you have checked an entry against your own depth chart.\",\n"
        "  \"keyways\": {\n"
        "    \"SC1\": {\n"
        "      \"name\": \"Schlage SC1\",\n"
        "      \"label\": \"Schlage SC1 \\u00b7 5 pin\",\n"
        "      \"blank\": \"SC1 / 1145\",\n"
        "      \"pins\": 5,\n"
        "      \"dmin\": 0,\n"
        "      \"dmax\": 9,\n"
        "      \"macs\": 7,\n"
        "      \"root0\": 0.335,\n"
        "      \"inc\": 0.015,\n"
        "      \"first\": 0.231,\n"
        "      \"space\": 0.156,\n"
        "      \"verified\": true,\n"
        "      \"note\": \"Schlage classic: 0.015 in per depth, depth 0 = 0.335 in blade remaining. Cuts at 0.231 "
        "in from the shoulder, then every 0.156 in.\",\n"
        "      \"sfic\": false\n"
        "    },\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Numbers are written in short form, such as 0.2 and 0.15, not padded to a fixed precision.
    EXPECT_NE(text.find("\"first\": 0.2,\n"), std::string::npos);
    EXPECT_NE(text.find("\"space\": 0.15,\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\"sfic\": false\n    }\n  }\n}"));  // no line break after the closing brace

    auto loaded = ks::load_keyways(file);
    EXPECT_FALSE(loaded.problem);
    EXPECT_EQ(*loaded.table, ks::DEFAULT_KEYWAYS());
}

TEST(Keyways, CleaningLaysTheEntryOverTheBuiltInOne) {
    struct Case {
        const char* id;
        const char* raw;
        const char* member;
        const char* expected;  // JSON
    };
    // Each case cleans one raw entry and checks one member. Null or empty values take the built-in
    // value for the same id. Numbers are clamped: pins to 1..12, macs to at least 1, dmax to at
    // least dmin + 1, so 5 and 3 give 6. Text and booleans are converted, fractions are cut off
    // ("6.7" and 4.9 give 6 and 4), and verified and sfic are true for any non-empty string or
    // list.
    const Case cases[] = {
        {"SC1", R"({"pins": 20})", "pins", "12"},
        {"SC1", R"({"pins": 20})", "dmax", "9"},
        {"SC1", R"({"pins": 0})", "pins", "1"},
        {"SC1", R"({"pins": "6.7"})", "pins", "6"},
        {"SC1", R"({"pins": "6"})", "pins", "6"},
        {"SC1", R"({"pins": 4.9})", "pins", "4"},
        {"SC1", R"({"pins": true})", "pins", "1"},
        {"SC1", R"({"dmin": 5, "dmax": 3})", "dmax", "6"},
        {"SC1", R"({"macs": 0})", "macs", "1"},
        {"SC1", R"({"macs": -3})", "macs", "1"},
        {"SC1", R"({"macs": null})", "macs", "7"},
        {"SC1", R"({"macs": ""})", "macs", "7"},
        {"SC1", R"({"verified": "no"})", "verified", "true"},
        {"SC1", R"({"verified": "false"})", "verified", "true"},
        {"WR5", R"({"verified": null})", "verified", "false"},
        {"SC1", R"({"verified": 0})", "verified", "false"},
        {"SC1", R"({"sfic": []})", "sfic", "false"},
        {"SC1", R"({"sfic": [0]})", "sfic", "true"},
        {"SC1", R"({"root0": "0.4"})", "root0", "0.4"},
        {"SC1", R"({"inc": 1})", "inc", "1.0"},
        {"NEW", R"({"pins": 6, "dmax": 8})", "name", R"("Schlage SC1")"},
        {"NEW", R"({"pins": 6, "dmax": 8})", "label", "\"Schlage SC1 \u00b7 5 pin\""},
        {"NEW", R"({"pins": 6, "dmax": 8})", "blank", R"("SC1 / 1145")"},
        {"NEW", R"({"pins": 6, "dmax": 8})", "verified", "true"},
        {"NEW", R"({"name": 0})", "name", R"("NEW")"},
        {"NEW", R"({"name": 0})", "label", "\"Schlage SC1 \u00b7 5 pin\""},
        {"NEW", R"({"name": "Mine", "label": false})", "label", R"("Mine")"},
        {"NEW", R"({"name": 42})", "name", R"("42")"},
        {"KW1", R"({"blank": 7})", "blank", "7"},
    };
    // The NEW cases show that an unknown id takes SC1's members; a name that counts as empty
    // becomes the id, a non-text name becomes text, an empty label follows a given name, and blank
    // is kept as given, even a number.
    for (const Case& c : cases) {
        Json out = ks::clean_keyway(c.id, Json::parse(c.raw));
        EXPECT_EQ(out[c.member], Json::parse(c.expected)) << c.id << " " << c.raw << " " << c.member;
    }
}

// Unknown members are kept after the fourteen known ones, in their input order, the same way in
// the returned table, in the file and after reloading.
TEST(Keyways, UnknownMembersStayAfterTheKnownOnesInFileAndMemory) {
    TempDir dir;
    Json table = Json::parse(R"({"X9": {"supplier": "Ilco", "pins": 6, "colour": "red"}})");
    Json cleaned = ks::save_keyways(dir.path / "keyways.json", table);
    std::vector<std::string> members;
    for (auto it = cleaned["X9"].begin(); it != cleaned["X9"].end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"name", "label", "blank", "pins", "dmin", "dmax", "macs", "root0",
                                                 "inc", "first", "space", "verified", "note", "sfic", "supplier",
                                                 "colour"}));
    std::string text = read(dir.path / "keyways.json");
    EXPECT_NE(text.find("\"sfic\": false,\n      \"supplier\": \"Ilco\",\n      \"colour\": \"red\"\n"),
              std::string::npos);
    auto loaded = ks::load_keyways(dir.path / "keyways.json");
    EXPECT_EQ(*loaded.table, cleaned);
}

TEST(Keyways, CleaningFailuresNameTheEntryAndMember) {
    struct Case {
        const char* raw;
        const char* message;
    };
    // Errors name the entry and the member and show the value as compact JSON; number strings are
    // parsed, so "inf" and "nan" fail as not whole and "1e999" fails as not finite.
    const Case cases[] = {
        {R"([1, 2])", "keyway Q must be a map, not [1,2]"},
        {R"({"pins": "six"})", "keyway Q pins must be a number, not \"six\""},
        {R"({"dmax": [9]})", "keyway Q dmax must be a number, not [9]"},
        {R"({"inc": {"a": 1}})", "keyway Q inc must be a number, not {\"a\":1}"},
        {R"({"macs": "inf"})", "keyway Q macs must be a whole number, not \"inf\""},
        {R"({"dmin": "nan"})", "keyway Q dmin must be a whole number, not \"nan\""},
        {R"({"root0": "inf"})", "keyway Q root0 must be a finite number, not \"inf\""},
        {R"({"space": "-nan"})", "keyway Q space must be a finite number, not \"-nan\""},
        {R"({"inc": "1e999"})", "keyway Q inc must be a finite number, not \"1e999\""},
    };
    for (const Case& c : cases) {
        try {
            ks::clean_keyway("Q", Json::parse(c.raw));
            ADD_FAILURE() << c.raw;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// dmin to dmax inclusive may hold at most 100 numbers: 0 to 99 passes, -5 to 95 is 101 numbers and
// fails with a Limit error, while 1e19 fails first as a Value error.
TEST(Keyways, DepthRangeIsLimitedToOneHundredNumbers) {
    EXPECT_EQ(ks::clean_keyway("W", Json::parse(R"({"dmin": 0, "dmax": 99})"))["dmax"], 99);
    try {
        ks::clean_keyway("W", Json::parse(R"({"dmin": 0, "dmax": 1e19})"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);  // beyond any whole number a keyway can hold
    }
    try {
        ks::clean_keyway("W", Json::parse(R"({"dmin": -5, "dmax": 95})"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Limit);
        EXPECT_EQ(std::string(e.what()),
                  "keyway W has depths -5 to 95 (101 depth numbers), but a keyway may span at most 100 depth numbers");
    }
    // Loading skips such an entry; saving refuses the table and leaves the file alone.
    TempDir dir;
    fs::path file = dir.write("keyways.json", R"({"keyways": {"A": {"pins": 5}, "W": {"dmax": 500}}})");
    auto loaded = ks::load_keyways(file);
    EXPECT_EQ(loaded.problem.value_or(""), "skipped bad entries: W");
    EXPECT_EQ(loaded.table->size(), 1u);
    std::string before = read(file);
    EXPECT_THROW(ks::save_keyways(file, Json::parse(R"({"A": {}, "W": {"dmax": 500}})")), Error);
    EXPECT_EQ(read(file), before);

    // A custom keyway is held to the same span: 1 to 100 is 100 numbers and passes, and dmax 1000
    // is refused.
    EXPECT_THROW(ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "ZZ", "dmax": 1000})")), Error);
    EXPECT_EQ(ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "ZZ", "dmin": 1, "dmax": 100})")).dmax, 100);
}

TEST(Keyways, LoadingFallsBackAndReportsTheProblem) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* problem;  // nullptr: none; a prefix otherwise
        std::vector<std::string> ids;  // empty: the built-in table
    };
    // Problem texts are checked by prefix, because read errors carry the reader's own reason. An
    // empty keyways map counts as absent, so the top level becomes the table and "keyways" itself
    // is cleaned as an entry; a string _comment next to it is then a bad entry.
    const Case cases[] = {
        {R"({"_comment": "x", "keyways": {"A": {"pins": 6}, "B": {"pins": "many"}, "C": {}}})",
         "skipped bad entries: B", {"A", "C"}},
        {R"({"keyways": {}})", nullptr, {"keyways"}},
        {R"({"_comment": "x", "keyways": {}})", "skipped bad entries: _comment", {"keyways"}},
        {R"([{"pins": 5}])", "keyways.json held no usable keyways - built-in keyways in use.", {}},
        {R"({"keyways": [{"pins": 5}]})", "keyways.json held no usable keyways - built-in keyways in use.", {}},
        {R"({"keyways": {"A": 5}})", "keyways.json held no usable keyways - built-in keyways in use.", {}},
        {"", "keyways.json could not be read (", {}},
        {"{\"keyways\": ", "keyways.json could not be read (", {}},
        {"{\"A\": {\"name\": \"\xff\"}}", "keyways.json could not be read (", {}},
        {R"({"SC1": {"pins": 6}, "KW1": {}})", nullptr, {"SC1", "KW1"}},
    };
    for (const Case& c : cases) {
        auto result = ks::load_keyways(dir.write("keyways.json", c.text));
        if (c.problem) {
            ASSERT_TRUE(result.problem) << c.text;
            EXPECT_EQ(result.problem->substr(0, std::strlen(c.problem)), c.problem) << c.text;
        } else {
            // gtest streams the message only when the expectation fails, so problem is always set
            // when it is dereferenced here.
            EXPECT_FALSE(result.problem) << c.text << ": " << *result.problem;
        }
        std::vector<std::string> ids;
        for (auto it = result.table->begin(); it != result.table->end(); ++it) ids.push_back(it.key());
        if (c.ids.empty())
            EXPECT_EQ(*result.table, ks::DEFAULT_KEYWAYS()) << c.text;
        else
            EXPECT_EQ(ids, c.ids) << c.text;
    }
    // A file's text that could not be read names the reader's reason and ends with the fallback.
    auto unreadable = ks::load_keyways(dir.write("keyways.json", "not json"));
    EXPECT_NE(unreadable.problem->find(") - built-in keyways in use."), std::string::npos);
    // The entry under "keyways" in the top level cleans to SC1's data.
    auto single = ks::load_keyways(dir.write("keyways.json", R"({"keyways": {}})"));
    // An empty map cleans to SC1's values, just as the new id did above.
    EXPECT_EQ((*single.table)["keyways"]["name"], "Schlage SC1");
    // A missing file gives the built-in table and no problem.
    auto missing = ks::load_keyways(dir.path / "gone.json");
    EXPECT_FALSE(missing.problem);
    EXPECT_EQ(*missing.table, ks::DEFAULT_KEYWAYS());
}

TEST(Keyways, KeywayOfASystem) {
    TempDir dir;
    // The table handed in counts, not the built-in one.
    const auto loaded = ks::load_keyways(dir.write("keyways.json", R"({"SC1": {"pins": 6, "extra": 1}, "KW1": {}})"));
    const Json& table = *loaded.table;
    // A system with no keyway member gets the SC1 entry of the table passed in, here with 6 pins
    // and its extra member kept.
    ks::Keyway sc1 = ks::keyway_spec(table, Json::object());
    EXPECT_EQ(sc1.pins, 6);
    EXPECT_EQ(sc1.record["extra"], 1);
    EXPECT_EQ(sc1.name, "Schlage SC1");
    EXPECT_EQ(sc1.blank, "SC1 / 1145");

    // SC4 is not in this table, so the custom keyway is built: pins come from the system, root0,
    // inc, first and space match SC1's built-in values, and an empty keyway_name gives "Custom".
    ks::Keyway custom = ks::keyway_spec(table, Json::parse(R"({"keyway": "SC4", "keyway_name": "", "pins": 6})"));
    EXPECT_EQ(custom.record, Json::parse(R"({"name": "Custom", "label": "Custom keyway", "root0": 0.335,
        "inc": 0.015, "first": 0.231, "space": 0.156, "note": "Custom keyway.", "pins": 6, "dmin": 0, "dmax": 9,
        "macs": 7})"));
    EXPECT_EQ(custom.blank, "");
    EXPECT_TRUE(custom.verified);
    EXPECT_FALSE(custom.sfic);
    // Custom pins cut off a fraction and default to 5 when null, text numbers are read, and macs
    // is not clamped here the way it is when a table entry is cleaned.
    EXPECT_EQ(ks::keyway_spec(table, Json::parse(R"({"keyway": "ZZ", "pins": 6.9})")).pins, 6);
    EXPECT_EQ(ks::keyway_spec(table, Json::parse(R"({"keyway": "ZZ", "pins": null})")).pins, 5);
    EXPECT_EQ(ks::keyway_spec(table, Json::parse(R"({"keyway": "ZZ", "pins": "7", "macs": -2})")).macs, -2);
    EXPECT_EQ(ks::keyway_spec(table, Json::parse(R"({"keyway": null, "keyway_name": "Shed"})")).name, "Shed");
    // SC1 missing from the table: the custom keyway.
    EXPECT_EQ(ks::keyway_spec(table, Json::parse(R"({"keyway": "SC1"})")).pins, 6);
    const auto kw1_only = ks::load_keyways(dir.write("keyways.json", R"({"KW1": {}})"));
    EXPECT_EQ(ks::keyway_spec(*kw1_only.table, Json::object()).name, "Custom");

    // A copy: changing it leaves the table alone.
    ks::Keyway kw1 = ks::keyway_spec(*kw1_only.table, Json::parse(R"({"keyway": "KW1"})"));
    // The returned record is a separate copy, so this change must not reach the loaded table.
    kw1.record["pins"] = 2;
    EXPECT_EQ((*kw1_only.table)["KW1"]["pins"], 5);

    try {
        ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "ZZ", "dmax": "nine"})"));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "the custom keyway's dmax must be a whole number, not \"nine\"");
    }
    // A fraction given as text is refused, unlike the number 6.9 above; a system that is not a map
    // is refused as well.
    EXPECT_THROW(ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "ZZ", "pins": "6.5"})")), Error);
    EXPECT_THROW(ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"([1])")), Error);
}

// root_of takes away inc for each step past dmin from root0: SC1 depth 5 is 0.335 - 5 × 0.015 =
// 0.26, and depth 9 is 0.2.
TEST(Keyways, BladeRemainingUnderACut) {
    ks::Keyway sc1 = ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "SC1"})"));
    EXPECT_DOUBLE_EQ(ks::root_of(sc1, 0), 0.335);
    EXPECT_DOUBLE_EQ(ks::root_of(sc1, 5), 0.26);
    EXPECT_DOUBLE_EQ(ks::root_of(sc1, 9), 0.2);
    EXPECT_DOUBLE_EQ(ks::root_of(ks::keyway_spec(ks::DEFAULT_KEYWAYS(), Json::parse(R"({"keyway": "KW1"})")), 7), 0.191);
    EXPECT_EQ(ks::STEP, 2);
}

namespace {

// The load as it was before entries were cleaned while the text is read: the whole text first,
// then every entry. Returns the table and the problem text ("" for none).
std::pair<Json, std::string> load_read_whole(const std::string& text) {
    const std::string fallback = " - built-in keyways in use.";
    std::string reason;
    std::optional<Json> top = tolvik::core::read_json(text, reason);
    if (!top) return {ks::DEFAULT_KEYWAYS(), "keyways.json could not be read (" + reason + ")" + fallback};
    // A non-empty keyways member decides on its own: a map supplies the entries and anything else
    // means there are none. An absent or empty one makes the top level the entries, and a top
    // level that is not a map gives none.
    const Json* entries = nullptr;
    if (top->is_object()) {
        auto wrapped = top->find("keyways");
        if (wrapped != top->end() && !tolvik::core::counts_as_empty(*wrapped))
            entries = wrapped->is_object() ? &*wrapped : nullptr;
        else
            entries = &*top;
    }
    Json table = Json::object();
    std::string bad;
    if (entries) {
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            try {
                table[it.key()] = ks::clean_keyway(it.key(), it.value());
            } catch (const Error&) {
                bad += (bad.empty() ? "" : ", ") + it.key();
            }
        }
    }
    // An empty table falls back to the built-in one even when entries were skipped, and the
    // skipped names are then left out of the problem.
    if (table.empty()) return {ks::DEFAULT_KEYWAYS(), "keyways.json held no usable keyways" + fallback};
    return {table, bad.empty() ? "" : "skipped bad entries: " + bad};
}

}  // namespace

// Every case must give the same table, member order and problem from load_keyways as from
// load_read_whole, and the problem must start with the listed text.
TEST(Keyways, LoadingGivesTheTableAndProblemOfReadingTheWholeTextFirst) {
    TempDir dir;
    // 300 nested arrays trigger the reader's "nested" error, and the second text puts 3,000,001
    // numbers in B, over the 3,000,000-value limit quoted in its expected problem.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    std::string many = R"({"keyways": {"A": {"pins": 6}, "B": [)";
    for (int i = 0; i < 3'000'001; ++i) many += i ? ",0" : "0";
    many += "]}}";
    struct Case {
        std::string text;
        const char* problem;  // the start of the expected problem, "" for none
    };
    // In the 1e300 case C's pins are clamped rather than skipped, while A spans too many depths
    // and B's root0 is not finite; 1e400, by contrast, makes the whole text unreadable.
    const Case cases[] = {
        // A name given twice keeps its first place and takes its last entry, good or bad.
        {R"({"keyways": {"A": {"pins": 6}, "B": {}, "A": "bad"}})", "skipped bad entries: A"},
        {R"({"keyways": {"A": "bad", "B": {}, "A": {"pins": 7}}})", ""},
        {R"({"keyways": {"A": 1, "B": null, "C": [], "D": true}})", "keyways.json held no usable keyways"},
        // The last "keyways" counts; an empty one makes the top level the table.
        {R"({"keyways": {"A": {}}, "_comment": "x", "keyways": {"B": {"pins": 4}}})", ""},
        {R"({"keyways": {"A": {}}, "keyways": 5})", "keyways.json held no usable keyways"},
        {R"({"keyways": {"A": {}}, "keyways": {}, "X": {"pins": 3}})", ""},
        {R"({"keyways": {"A": {}}, "keyways": null, "X": {"pins": 3}})", "skipped bad entries: keyways"},
        {R"({"_comment": "x", "keyways": {"A": {}}, "SC1": {"pins": 2}})", ""},
        {R"({"keyways": []})", "keyways.json held no usable keyways"},
        // Members out of order, left out, unknown, nested, and a "keyways" inside an entry.
        {R"({"keyways": {"K": {"sfic": 1, "extra": {"keyways": {"x": [1, {"y": 2}]}}, "pins": 9, "label": "",
             "name": null, "note": "n", "dmin": 2.9, "gap": null, "tail": ""},
             "KW1": {"name": "Kw", "label": "", "pins": "7", "verified": 0, "root0": "0.3"}}})", ""},
        {R"({"keyways": {"SC1": {"name": "Schlage SC1", "label": "L", "blank": "", "pins": 5, "dmin": 0,
             "dmax": 9, "macs": 7, "root0": 0.335, "inc": 0.015, "first": 0.231, "space": 0.156,
             "verified": true, "note": "", "sfic": false, "more": null, "again": 1}}})", ""},
        {R"({"keyways": {"A": {"dmin": 5, "dmax": 500}, "B": {"root0": "inf"}, "C": {"pins": 1e300}}})",
         "skipped bad entries: A, B"},
        // Texts refused whole, with entries read before the fault.
        {R"({"keyways": {"A": {"pins": 6}, "B": {)", "keyways.json could not be read (parse error"},
        {R"({"keyways": {"A": {"pins": 6}, "B": {"pins": 1e400}}})", "keyways.json could not be read ("},
        {R"({"keyways": {"A": {"pins": 6}}} trailing)", "keyways.json could not be read (parse error"},
        {R"({"keyways": {"A": {"pins": 6}, "B": {"x": )" + deep + "}}}", "keyways.json could not be read (nested"},
        {many, "keyways.json could not be read (made of more than 3000000 values"},
        // No "keyways" map: the top level is the table.
        {R"({"A": {"pins": 6}, "B": 7, "A": {"pins": 8}})", "skipped bad entries: B"},
        {R"([{"keyways": {"A": {}}}])", "keyways.json held no usable keyways"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text.substr(0, 120);
        const auto result = ks::load_keyways(dir.write("keyways.json", c.text));
        const auto [table, problem] = load_read_whole(c.text);
        // Both the compact text and equality are compared, so member order must match as well as
        // content.
        EXPECT_EQ(tolvik::core::dump_compact(*result.table), tolvik::core::dump_compact(table)) << shown;
        EXPECT_EQ(*result.table, table) << shown;
        EXPECT_EQ(result.problem.value_or(""), problem) << shown;
        EXPECT_EQ(problem.substr(0, std::strlen(c.problem)), c.problem) << shown;
        // An expected empty problem means no problem at all, not an empty string.
        if (!*c.problem) {
            EXPECT_FALSE(result.problem) << shown;
        }
    }
}
