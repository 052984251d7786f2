// Reading a site survey: levels and kinds from the tree, stacks from the keys or as recorded, and
// every malformed record refused naming its first fault.
#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"
#include "keysys/survey.h"
#include "survey_sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::surveyed_system;

namespace {

// Runs read_survey against DEFAULT_KEYWAYS and renders a thrown Error as "kind_name: what". It
// returns "no failure" when the record reads, and any other exception type passes through.
std::string read_failure(const Json& survey) {
    try {
        ks::read_survey(ks::DEFAULT_KEYWAYS(), survey);
    } catch (const Error& e) {
        return std::string(e.kind_name()) + ": " + e.what();
    }
    return "no failure";
}

// Copies a stack's depths into a std::vector so they can be compared with a list literal.
std::vector<int> depths(const ks::ChamberStack& s) { return {s.depths.begin(), s.depths.end()}; }

}  // namespace

// under is an index into keys, -1 for the top key, and level counts 1 at the top. The top key is
// TMK, and a key with keys under it is Master. D has nothing under it, but its master flag makes
// it a Master rather than a Change key.
TEST(ReadSurvey, TreeGivesLevelsKindsAndParents) {
    Json rec = surveyed_system();
    rec["keys"].push_back(Json::parse(R"({"tag": "D", "bitting": "9-5-5-6-2", "under": "GM", "master": true,
                                          "notes": "keys not recorded"})"));
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), rec);
    EXPECT_EQ(s.keyway.pins, 5);
    EXPECT_EQ(s.keyway_id, "SC1");
    ASSERT_EQ(s.keys.size(), 9u);
    struct Want {
        const char* tag;
        int under, level;
        ks::Kind kind;
    };
    const Want want[] = {{"GM", -1, 1, ks::Kind::TMK},   {"A", 0, 2, ks::Kind::Master},  {"B", 0, 2, ks::Kind::Master},
                         {"A1", 1, 3, ks::Kind::Change}, {"A2", 1, 3, ks::Kind::Change}, {"A3", 1, 3, ks::Kind::Change},
                         {"B1", 2, 3, ks::Kind::Change}, {"B2", 2, 3, ks::Kind::Change}, {"D", 0, 2, ks::Kind::Master}};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(want[i].tag);
        EXPECT_EQ(s.keys[i].tag, want[i].tag);
        EXPECT_EQ(s.keys[i].under, want[i].under);
        EXPECT_EQ(s.keys[i].level, want[i].level);
        EXPECT_EQ(s.keys[i].kind, want[i].kind);
    }
    EXPECT_EQ(s.keys[8].bitting, "95562");  // engine form, whatever the form written
    EXPECT_EQ(s.keys[8].cuts, (std::vector<int>{9, 5, 5, 6, 2}));
    EXPECT_TRUE(s.keys[8].master);
    EXPECT_EQ(s.keys[8].notes, "keys not recorded");
}

TEST(ReadSurvey, LevelsFollowTheTreeWhateverTheRecordOrder) {
    // Keys listed before the key they are under.
    const Json rec = Json::parse(R"({"keys": [
        {"tag": "C1", "bitting": "11111", "under": "M"},
        {"tag": "M", "bitting": "22222", "under": "T"},
        {"tag": "T", "bitting": "33333", "under": ""}], "locks": []})");
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), rec);
    // T is third in the record, so top is index 2. M is a Master because C1 hangs under it, and
    // levels are counted down the tree from T.
    EXPECT_EQ(s.top, 2u);
    EXPECT_EQ(s.keys[0].level, 3);
    EXPECT_EQ(s.keys[1].level, 2);
    EXPECT_EQ(s.keys[1].kind, ks::Kind::Master);
}

// Lock 1, 101, is given recorded stacks, and each stack's depths are its bottom plus the running
// sum of its wafers: bottom 3 with wafers [2] gives {3, 5}, and bottom 0 with [3, 3] gives {0, 3,
// 6}. A missing, empty or null wafers member gives the bottom alone.
TEST(ReadSurvey, StacksComeFromTheListedKeysUnlessRecorded) {
    Json rec = surveyed_system();
    rec["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 3, "wafers": [2]}, {"bottom": 5},
        {"bottom": 5, "wafers": []}, {"bottom": 0, "wafers": [3, 3]}, {"bottom": 2, "wafers": null}])");
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), rec);
    const ks::SurveyLock& entry = s.locks[5];  // Entry B: B1 75502, B 75562, GM 35562, B2 75532
    EXPECT_EQ(entry.label, "Entry B");
    // The lock's keys are indices into s.keys, kept in the lock's own order: B1, B, GM, B2.
    EXPECT_EQ(entry.keys, (std::vector<int>{6, 2, 0, 7}));
    EXPECT_FALSE(entry.recorded);
    // Unrecorded stacks come from the keys' cuts: in chamber 1 they are 7, 7, 3 and 7, giving the
    // bottom 3 and the sorted distinct depths {3, 7}. In chamber 4 they are 0, 6, 6 and 3, giving
    // {0, 3, 6}.
    EXPECT_EQ(depths(entry.chambers[0]), (std::vector<int>{3, 7}));
    EXPECT_EQ(entry.chambers[0].bottom, 3);
    EXPECT_EQ(depths(entry.chambers[3]), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(depths(entry.chambers[4]), (std::vector<int>{2}));
    const ks::SurveyLock& recorded = s.locks[1];
    EXPECT_TRUE(recorded.recorded);
    EXPECT_EQ(depths(recorded.chambers[0]), (std::vector<int>{3, 5}));
    EXPECT_EQ(depths(recorded.chambers[3]), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(depths(recorded.chambers[4]), (std::vector<int>{2}));
}

// An empty keys list leaves nothing to derive stacks from, and no chambers are recorded.
TEST(ReadSurvey, ALockWithNoKeysAndNoStacksHasNoChambers) {
    Json rec = surveyed_system();
    rec["locks"].push_back(Json::parse(R"({"label": "Plant room", "keys": []})"));
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), rec);
    EXPECT_TRUE(s.locks.back().chambers.empty());
}

// With no keyway member, the survey gets the same keyway as one that names SC1. Custom members
// such as pins, dmin, dmax and keyway_name are read as a system description reads them.
TEST(ReadSurvey, TheKeywayIsReadAsASystemDescriptionsIs) {
    Json rec = surveyed_system();
    rec.erase("keyway");
    EXPECT_EQ(ks::read_survey(ks::DEFAULT_KEYWAYS(), rec).keyway.name, ks::read_survey(ks::DEFAULT_KEYWAYS(), surveyed_system()).keyway.name);
    rec = Json::parse(R"({"keyway": "custom", "keyway_name": "Old", "pins": 3, "dmin": 0, "dmax": 9, "keys": [
        {"tag": "T", "bitting": "0-3-12", "under": ""}], "locks": []})");
    const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), rec);
    EXPECT_EQ(s.keyway.pins, 3);
    EXPECT_EQ(s.keyway.name, "Old");
    EXPECT_EQ(s.keys[0].bitting, "0-3-12");  // a cut beyond 9 keeps the dashed form
}

// Each case spoils one member of the sample. Keys and locks are counted from 1 and, once a tag or
// label has been read, named in parentheses after it. The last case overflows an int, since
// 2147483000 + 1000 = 2147484000 is above 2147483647.
TEST(ReadSurvey, EachMalformedRecordFailsNamingItsFirstFault) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"not a map", [](Json& r) { r = Json::array(); }, "TypeError: the survey must be a map"},
        {"no keys", [](Json& r) { r.erase("keys"); }, "KeyError: the survey has no keys"},
        {"locks not a list", [](Json& r) { r["locks"] = "101"; }, "TypeError: the survey's locks must be a list"},
        {"key not a map", [](Json& r) { r["keys"][2] = "B"; }, "TypeError: key 3 must be a map"},
        {"tag a number", [](Json& r) { r["keys"][1]["tag"] = 7; }, "TypeError: key 2's tag must be text, not 7"},
        {"empty tag", [](Json& r) { r["keys"][1]["tag"] = ""; }, "ValueError: key 2 has an empty tag"},
        {"bitting a number", [](Json& r) { r["keys"][1]["bitting"] = 55562; },
         "TypeError: key 2 (A)'s bitting must be text"},
        {"short bitting", [](Json& r) { r["keys"][3]["bitting"] = "5550"; },
         "ValueError: key 4 (A1): the bitting \"5550\" does not read as 5 cuts"},
        {"no under", [](Json& r) { r["keys"][3].erase("under"); }, "KeyError: key 4 (A1) has no under"},
        {"master not a flag", [](Json& r) { r["keys"][1]["master"] = "yes"; },
         "TypeError: key 2 (A)'s master must be true or false"},
        {"notes a list", [](Json& r) { r["keys"][1]["notes"] = Json::array(); }, "TypeError: key 2 (A)'s notes must be text"},
        {"repeated tag", [](Json& r) { r["keys"][5]["tag"] = "A1"; }, "ValueError: key 6 repeats the tag \"A1\""},
        {"two top keys", [](Json& r) { r["keys"][2]["under"] = ""; },
         "ValueError: a survey has exactly one top key (under \"\"), but it has 2: GM, B"},
        {"no top key", [](Json& r) { r["keys"][0]["under"] = "A"; },
         "ValueError: a survey has exactly one top key (under \"\"), but it has 0"},
        {"no keys at all", [](Json& r) { r["keys"] = Json::array(); r["locks"] = Json::array(); },
         "ValueError: a survey has exactly one top key"},
        {"under naming no tag", [](Json& r) { r["keys"][4]["under"] = "AX"; },
         "ValueError: key A2 is under \"AX\", which is no key's tag"},
        {"loop", [](Json& r) { r["keys"][1]["under"] = "A1"; }, "ValueError: key A is under itself through a loop"},
        {"key under itself", [](Json& r) { r["keys"][7]["under"] = "B2"; }, "ValueError: key B2 is under itself"},
        {"lock without label", [](Json& r) { r["locks"][0].erase("label"); }, "KeyError: lock 1 has no label"},
        {"lock keys not a list", [](Json& r) { r["locks"][0]["keys"] = "A"; },
         "TypeError: lock 1 (Store A)'s keys must be a list of tags"},
        {"unknown key in a lock", [](Json& r) { r["locks"][2]["keys"][0] = "A9"; },
         "ValueError: lock 3 (102) names key \"A9\", which is not recorded"},
        {"repeated label", [](Json& r) { r["locks"][6]["label"] = "101"; }, "ValueError: lock 7 repeats the label \"101\""},
        {"stacks not a list", [](Json& r) { r["locks"][1]["chambers"] = 3; },
         "TypeError: lock 2 (101)'s chambers must be a list of pin stacks"},
        {"too few stacks", [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 1}])"); },
         "ValueError: lock 2 (101) has 1 chambers, but the keyway has 5"},
        {"stack without bottom",
         [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 1}, {"bottom": 1}, {"bottom": 1}, {}, {"bottom": 1}])"); },
         "KeyError: lock 2 (101) chamber 4 has no bottom"},
        {"bottom not whole",
         [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 1.5}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}])"); },
         "TypeError: lock 2 (101) chamber 1 bottom must be a whole number, not 1.5"},
        {"wafer of 0",
         [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 1, "wafers": [2, 0]}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}])"); },
         "ValueError: lock 2 (101) chamber 1 wafer 2 is 0; a wafer is at least 1"},
        {"wafer as text",
         [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 1}, {"bottom": 1, "wafers": ["2"]}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}])"); },
         "TypeError: lock 2 (101) chamber 2 wafer 1 must be a whole number, not \"2\""},
        {"stack past the int range",
         [](Json& r) { r["locks"][1]["chambers"] = Json::parse(R"([{"bottom": 2147483000, "wafers": [1000]}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}, {"bottom": 1}])"); },
         "ValueError: lock 2 (101) chamber 1 stacks beyond the depths a chamber can have"},
    };
    // Every case starts from a fresh copy of the sample, so no change carries over into the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json rec = tolvik::testing::surveyed_system();
        c.change(rec);
        const std::string got = read_failure(rec);
        // rfind at position 0 checks only that the message begins with the expected text, which
        // lets "no keys at all" leave its count unchecked.
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << got;
    }
}
