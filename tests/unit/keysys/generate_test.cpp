/*
 * Checks key-system generation against a sample system: which depths may sit beside a TMK cut, how
 * cut lists become bitting strings and MACS flags, the node tree with its ids, paths, stamp codes
 * and open lists, the JSON record and its streamed form, and the per-chamber setup check. Most
 * tests copy sample_system(), change one member, run generate with the built-in keyway table and
 * compare the result with expected values. The helpers below find nodes by id, list ids in the
 * order they were generated, and turn a thrown Error into text that can be compared.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/json_writer.h"
#include "keysys/generate.h"
#include "sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::sample_system;

namespace {

// Searches the nodes one by one and throws when the id is absent, so a wrong id fails the calling
// test instead of quietly reading some other node.
const ks::KeyNode& node(const ks::Generation& g, const std::string& id) {
    for (const auto& n : g.nodes)
        if (n.id == id) return n;
    throw std::runtime_error("no node " + id);
}

// Keeps the order generate stored the nodes in, so a comparison checks both which keys exist and
// the order they come in.
std::vector<std::string> ids(const ks::Generation& g) {
    std::vector<std::string> out;
    for (const auto& n : g.nodes) out.push_back(n.id);
    return out;
}

// Formats a thrown Error as "Kind: message", or returns "no failure" when generate succeeds, so
// expected messages compare as plain strings; any other exception type still reaches the test.
std::string failure(const Json& system) {
    try {
        ks::generate(ks::DEFAULT_KEYWAYS(), system);
    } catch (const Error& e) {
        return std::string(e.kind_name()) + ": " + e.what();
    }
    return "no failure";
}

}  // namespace

// The expected lists follow one rule: below the cut, count up from dmin in steps of two while
// staying at least two under the cut; above it, count up from the cut plus two; nothing falls
// outside dmin..dmax. For cut 5 in 0..9 that gives 0 and 2 below (4 is within one of the cut) and
// 7 and 9 above.
TEST(LegalOptions, EveryOtherDepthAwayFromTheTmkCut) {
    using V = std::vector<int>;
    EXPECT_EQ(ks::legal_options(2, 0, 9), (V{0, 4, 6, 8}));
    EXPECT_EQ(ks::legal_options(4, 0, 9), (V{0, 2, 6, 8}));
    EXPECT_EQ(ks::legal_options(1, 0, 9), (V{3, 5, 7, 9}));
    EXPECT_EQ(ks::legal_options(3, 0, 9), (V{0, 5, 7, 9}));
    EXPECT_EQ(ks::legal_options(0, 0, 9), (V{2, 4, 6, 8}));
    EXPECT_EQ(ks::legal_options(5, 0, 9), (V{0, 2, 7, 9}));
    // Cut 4 in 1..7 gives 1 below, because 3 is within one of the cut, and 6 above, because 8 is
    // past dmax.
    EXPECT_EQ(ks::legal_options(4, 1, 7), (V{1, 6}));
    EXPECT_EQ(ks::legal_options(8, 1, 8), (V{1, 3, 5}));
    // When dmin is above dmax no depth is left, not even the 2 that lies above the cut.
    EXPECT_EQ(ks::legal_options(0, 5, 4), V{});
}

// Cuts are joined with no separator only while every cut prints as one character; a cut of 10 or
// -1 switches the whole string to dashes.
TEST(Bitting, DigitsRunTogetherUnlessACutHasTwo) {
    EXPECT_EQ(ks::_bitting({2, 4, 1, 3, 0}), "24130");
    EXPECT_EQ(ks::_bitting({10, 2, 3}), "10-2-3");
    EXPECT_EQ(ks::_bitting({-1, 2}), "-1-2");
    EXPECT_EQ(ks::_bitting({}), "");
    // A neighbouring pair breaks MACS only when the difference between its cuts is greater than
    // the limit: 0 to 8 is 8 > 7 and is named by 1-based positions, while 0 to 7 equals the limit
    // and passes.
    EXPECT_EQ(ks::_macs_flag({0, 8, 1}, 7), "MACS 1-2");
    EXPECT_EQ(ks::_macs_flag({1, 8, 0, 9}, 7), "MACS 2-3");  // only the first pair is named
    EXPECT_EQ(ks::_macs_flag({0, 7, 0}, 7), "ok");
    EXPECT_EQ(ks::_macs_flag({}, 7), "ok");
}

// The sample is an SC1 key with TMK 24130 over three levels. Chamber 1 offers two depths and
// chamber 2 four at level 2, which makes 8 masters. Chamber 5 offers four depths at level 3, which
// makes 4 change keys under each master: 1 + 8 + 32 = 41 nodes.
TEST(Generate, SampleSystem) {
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), sample_system());
    // ASSERT stops the test on a wrong size, so the fixed indexes used below never run past the
    // vector.
    ASSERT_EQ(g.nodes.size(), 41u);
    EXPECT_EQ(g.levels, 3);
    EXPECT_EQ(g.counts, (std::vector<long long>{1, 8, 32}));
    EXPECT_TRUE(g.warnings.empty());
    EXPECT_EQ(g.tmk_bitting, "24130");
    EXPECT_EQ(g.spec.name, "Schlage SC1");

    const ks::KeyNode& tmk = g.nodes[0];
    EXPECT_EQ(tmk.id, "TMK");
    EXPECT_EQ(tmk.code, "");
    EXPECT_EQ(tmk.macs, "ok");
    // opens lists the keys of the deepest level that lie under a node. With coding on they are
    // given by stamp code, master by master, so entry 4 is the first change key of the second
    // master.
    std::vector<std::string> opens = g.opens(tmk);
    ASSERT_EQ(opens.size(), 32u);
    EXPECT_EQ(opens[0], "111");
    EXPECT_EQ(opens[4], "121");
    EXPECT_EQ(opens[31], "184");

    // Masters vary chamber 1 slowest and chamber 2 fastest: 4 with 0, 2, 6 and 8, then 6 with the
    // same four.
    const char* bittings[] = {"40130", "42130", "46130", "48130", "60130", "62130", "66130", "68130"};
    for (int i = 0; i < 8; ++i) {
        const ks::KeyNode& m = g.nodes[1 + i];
        EXPECT_EQ(m.id, "M2-" + std::to_string(i + 1));
        EXPECT_EQ(m.bitting, bittings[i]);
        EXPECT_EQ(m.path, std::vector<int>{i + 1});
        // The sample's codes are a leading 1, then the master index, then the change-key index,
        // with 0 where the key stops above that level; for i = 2 that is 130.
        EXPECT_EQ(m.code, std::to_string(110 + 10 * i));
        EXPECT_EQ(g.parent_id(m), "TMK");
        EXPECT_EQ(g.parent_code(m), "");
        EXPECT_EQ(m.kind, ks::Kind::Master);
    }
    EXPECT_EQ(g.opens(node(g, "M2-1")), (std::vector<std::string>{"111", "112", "113", "114"}));

    // Spot checks at both ends of the first master, at the start of the second and at the very
    // last key; each change key differs from its master only in chamber 5.
    struct Change {
        const char* id;
        const char* bitting;
        std::vector<int> path;
        const char* code;
        const char* parent;
        const char* parent_code;
    };
    const Change changes[] = {
        {"CK 1", "40132", {1, 1}, "111", "M2-1", "110"},
        {"CK 2", "40134", {1, 2}, "112", "M2-1", "110"},
        {"CK 4", "40138", {1, 4}, "114", "M2-1", "110"},
        {"CK 5", "42132", {2, 1}, "121", "M2-2", "120"},
        {"CK 32", "68138", {8, 4}, "184", "M2-8", "180"},
    };
    for (const Change& c : changes) {
        const ks::KeyNode& n = node(g, c.id);
        EXPECT_EQ(n.bitting, c.bitting) << c.id;
        EXPECT_EQ(n.path, c.path) << c.id;
        EXPECT_EQ(n.code, c.code) << c.id;
        EXPECT_EQ(g.parent_id(n), c.parent) << c.id;
        EXPECT_EQ(g.parent_code(n), c.parent_code) << c.id;
        EXPECT_EQ(n.kind, ks::Kind::Change);
        EXPECT_TRUE(g.opens(n).empty());
    }
    for (const auto& n : g.nodes) EXPECT_EQ(n.macs, "ok") << n.id;
    for (const auto& r : g.setup) EXPECT_TRUE(r.ok);
    std::vector<std::string> msgs;
    for (const auto& r : g.setup) msgs.push_back(r.msg);
    // Chambers 3 and 4 hold the TMK cuts 1 and 3 in every key, so their rows say constant; the
    // progressed chambers pass every check.
    EXPECT_EQ(msgs, (std::vector<std::string>{"OK", "OK", "constant", "constant", "OK"}));
}

// The record built by to_json and the text streamed by write_members must match byte for byte, so
// the order of members is part of the format.
TEST(Generate, RecordFormAndStreamedFormAgree) {
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), sample_system());
    Json j = ks::to_json(g);
    std::vector<std::string> members;
    for (auto it = j.begin(); it != j.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"spec", "levels", "nodes", "counts", "warnings", "setup",
                                                 "tmk_bitting"}));
    // counts becomes a map keyed by level number as text, not the vector that Generation holds.
    EXPECT_EQ(j["counts"], Json::parse(R"({"1": 1, "2": 8, "3": 32})"));
    // The TMK has a null parent and an empty path.
    EXPECT_EQ(j["nodes"][0]["parent"], nullptr);
    EXPECT_EQ(j["nodes"][0]["path"], Json::array());
    // Index 9 is the first change key because nodes are stored level by level: the TMK, then the 8
    // masters.
    EXPECT_EQ(j["nodes"][9].dump(),
              R"({"id":"CK 1","level":3,"cuts":[4,0,1,3,2],"bitting":"40132","macs":"ok","parent":"M2-1",)"
              R"("parent_code":"110","path":[1,1],"code":"111","kind":"Change","opens":[]})");
    EXPECT_EQ(j["setup"][2].dump(), R"({"chamber":3,"ok":true,"msg":"constant"})");
    // spec is written as the keyway's table entry.
    EXPECT_EQ(j["spec"], ks::DEFAULT_KEYWAYS()["SC1"]);

    // write_members writes only the members, so the caller opens and closes the object around
    // them.
    std::string text;
    tolvik::core::JsonWriter out(text);
    out.begin_object();
    ks::write_members(out, g);
    out.end_object();
    EXPECT_EQ(text, tolvik::core::dump_compact(j));
}

TEST(Generate, VariantsOfTheSampleSystem) {
    {  // a master with cuts 0 and 8 side by side
        // Options 0 and 4 for chamber 1 make the fourth master 0 next to 8, a difference of 8 over
        // SC1's limit of 7. Its four change keys keep that pair, so 5 keys are flagged.
        Json s = sample_system();
        s["chambers"][0]["opts"] = {0, 4};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(node(g, "M2-4").bitting, "08130");
        EXPECT_EQ(node(g, "M2-4").macs, "MACS 1-2");
        EXPECT_EQ(node(g, "CK 13").macs, "MACS 1-2");
        EXPECT_EQ(g.warnings, std::vector<std::string>{"5 key(s) break MACS and cannot be cut: M2-4, CK 13, CK 14, CK 15, CK 16"});
    }
    {
        // Options 0 and 8 break both 08 (M2-4) and 80 (M2-5), which is 2 masters plus their 8
        // change keys; the warning names the first eight keys and ends with an ellipsis.
        Json s = sample_system();
        s["chambers"][0]["opts"] = {0, 8};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.warnings, std::vector<std::string>{"10 key(s) break MACS and cannot be cut: M2-4, M2-5, CK 13, "
                                                       "CK 14, CK 15, CK 16, CK 17, CK 18 ..."});
    }
    {  // twelve masters: the level-2 field is two digits wide
        // Three options times four make 12 masters, so each master index takes two digits: M2-1 is
        // 1, 01, 0 and CK 48 is 1, 12, 4.
        Json s = sample_system();
        s["chambers"][0]["opts"] = {4, 6, 8};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(node(g, "M2-1").code, "1010");
        EXPECT_EQ(node(g, "M2-12").code, "1120");
        EXPECT_EQ(node(g, "CK 1").code, "1011");
        EXPECT_EQ(node(g, "CK 48").code, "1124");
    }
    {  // options keep their order
        Json s = sample_system();
        s["chambers"][0]["opts"] = {6, 4};
        EXPECT_EQ(ks::generate(ks::DEFAULT_KEYWAYS(), s).nodes[1].cuts[0], 6);
    }
    {
        // A repeated option is kept, which gives masters with identical bittings but different
        // codes, and the setup row marks the chamber as failing.
        Json s = sample_system();
        s["chambers"][0]["opts"] = {4, 4};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(node(g, "M2-1").bitting, node(g, "M2-5").bitting);
        EXPECT_NE(node(g, "M2-1").code, node(g, "M2-5").code);
        EXPECT_EQ(g.setup[0].msg, "options within 1 of each other");
        EXPECT_FALSE(g.setup[0].ok);
    }
}

// Each case sets or removes the coding map and checks four codes. The expected values place the
// separator before every level digit even when building is empty, make tmk_code the masters'
// parent code as well, and leave a part out when its value is false, null, 0 or absent.
TEST(Generate, StampCodes) {
    struct Case {
        const char* coding;  // JSON, or nullptr to leave the member out
        const char* tmk, *m21, *m21_parent, *ck1;
    };
    const Case cases[] = {
        {R"({"building": "B", "sep": "."})", "", "B.1.0", "", "B.1.1"},
        {R"({"building": "", "sep": "-", "tmk_code": "AA"})", "AA", "-1-0", "AA", "-1-1"},
        {nullptr, "", "10", "", "11"},
        {"null", "", "10", "", "11"},
        {R"({"enabled": false, "building": "1"})", "", "", "", ""},
        {R"({"enabled": null, "building": "1"})", "", "", "", ""},
        {R"({"enabled": "yes", "building": 7, "tmk_code": 0})", "", "710", "", "711"},
        {R"({"building": false, "tmk_code": 12})", "12", "10", "12", "11"},
    };
    for (const Case& c : cases) {
        Json s = sample_system();
        // Erasing the member tests the case where it is left out entirely, which is separate from
        // the JSON null case.
        if (c.coding) s["coding"] = Json::parse(c.coding);
        else s.erase("coding");
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.nodes[0].code, c.tmk) << c.coding;
        EXPECT_EQ(node(g, "M2-1").code, c.m21) << c.coding;
        EXPECT_EQ(g.parent_code(node(g, "M2-1")), c.m21_parent) << c.coding;
        EXPECT_EQ(node(g, "CK 1").code, c.ck1) << c.coding;
    }
    // With coding off, opens lists key ids instead of codes, and parent codes are empty.
    Json off = sample_system();
    off["coding"]["enabled"] = false;
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), off);
    EXPECT_EQ(g.opens(node(g, "M2-2")), (std::vector<std::string>{"CK 5", "CK 6", "CK 7", "CK 8"}));
    EXPECT_EQ(g.parent_code(node(g, "CK 5")), "");
}

TEST(Generate, LevelsAndMissingChambers) {
    {  // two levels: the masters' chambers make the change keys
        Json s = sample_system();
        // With two levels chamber 5, which serves level 3, goes unused, and the masters' chambers
        // make the lowest keys, so those keys are named and coded as change keys.
        s["levels"] = 2;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(ids(g), (std::vector<std::string>{"TMK", "CK 1", "CK 2", "CK 3", "CK 4", "CK 5", "CK 6", "CK 7", "CK 8"}));
        EXPECT_EQ(node(g, "CK 1").code, "11");
        EXPECT_EQ(node(g, "CK 8").code, "18");
        EXPECT_EQ(g.counts, (std::vector<long long>{1, 8}));
        EXPECT_EQ(g.setup[4].msg, "level not used (raise Levels)");
        EXPECT_EQ(g.opens(g.nodes[0]).size(), 8u);
    }
    {  // a level without a progressed chamber ends the tree
        Json s = sample_system();
        // A levels value given as text is accepted, and role 4.7 becomes 4, which leaves level 3
        // with no chamber. Generation stops there, so level 4 also counts 0 keys even though
        // chamber 5 serves it, and the TMK opens nothing.
        s["levels"] = "4";
        s["chambers"][4]["role"] = 4.7;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.nodes.size(), 9u);
        EXPECT_EQ(g.counts, (std::vector<long long>{1, 8, 0, 0}));
        EXPECT_EQ(g.warnings, std::vector<std::string>{"Level 3 has no progressed chamber yet, so it makes no keys. "
                                                       "Set a chamber to Level 3, or use Plan the system."});
        // Codes still keep a digit for every level, filled with 0: 1, 1, 0, 0.
        EXPECT_EQ(node(g, "M2-1").code, "1100");
        EXPECT_TRUE(g.opens(g.nodes[0]).empty());
    }
    {  // a progressed chamber without options makes no keys, and says so only in the setup check
        Json s = sample_system();
        // An empty option list multiplies level 2 by zero, so nothing is made below the TMK.
        s["chambers"][1]["opts"] = Json::array();
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.nodes.size(), 1u);
        EXPECT_EQ(g.counts, (std::vector<long long>{1, 0, 0}));
        EXPECT_TRUE(g.warnings.empty());
        EXPECT_EQ(g.setup[1].msg, "no options set");
    }
    {
        Json s = sample_system();
        s["levels"] = 1;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.nodes.size(), 1u);
        EXPECT_EQ(g.nodes[0].kind, ks::Kind::TMK);
        EXPECT_TRUE(g.opens(g.nodes[0]).empty());
        EXPECT_EQ(g.counts, std::vector<long long>{1});
    }
    {  // three settings for five chambers
        Json s = sample_system();
        // Erasing index 3 twice removes the fourth and fifth settings. Chambers without a setting
        // keep the TMK cuts 3 and 0 and get no setup row, and level 3 loses its only chamber.
        s["chambers"].erase(3);
        s["chambers"].erase(3);
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(g.setup.size(), 3u);
        EXPECT_EQ(g.counts, (std::vector<long long>{1, 8, 0}));
        EXPECT_EQ(node(g, "M2-8").bitting, "68130");
    }
    {  // a cut of 10 or more joins the bitting with dashes
        Json s = sample_system();
        // Only the key that uses 12 gets dashes; its sibling with depth 2 keeps the joined form.
        s["chambers"][4]["opts"] = {2, 12};
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), s);
        EXPECT_EQ(node(g, "CK 2").bitting, "4-0-1-3-12");
        EXPECT_EQ(node(g, "CK 1").bitting, "40132");
    }
}

// Each case replaces all chambers with one setting for chamber 1, where the TMK cut is 2 and SC1
// depths run from 0 to 9, and expects the message of the first check that fails.
TEST(SetupCheck, FirstFailingTestDecides) {
    struct Case {
        const char* setting;
        const char* msg;
        bool ok;
    };
    // Role 1, or no role, counts as constant, so the options are not checked, not even 99. Null
    // and empty options are dropped before counting, a text option equals the same number ("6"
    // clashes with 6), an option equal to the cut counts as within one, and role 0 passes with
    // legal options.
    const Case cases[] = {
        {R"({"role": 1, "opts": [99]})", "constant", true},
        {R"({})", "constant", true},
        {R"({"role": 2})", "no options set", false},
        {R"({"role": 2, "opts": [null, ""]})", "no options set", false},
        {R"({"role": 2, "opts": [1, 6]})", "option within 1 of the TMK cut", false},
        {R"({"role": 2, "opts": [2, 6]})", "option within 1 of the TMK cut", false},
        {R"({"role": 2, "opts": [5, 6]})", "options within 1 of each other", false},
        {R"({"role": 2, "opts": [6, "6"]})", "options within 1 of each other", false},
        {R"({"role": 2, "opts": [6, 10]})", "option outside the depth range", false},
        {R"({"role": 2, "opts": [-2, 6]})", "option outside the depth range", false},
        {R"({"role": 4, "opts": [6, 8]})", "level not used (raise Levels)", false},
        {R"({"role": 0, "opts": [6, 8]})", "OK", true},
        {R"({"role": "3", "opts": [4.9, 8]})", "OK", true},
    };
    for (const Case& c : cases) {
        Json s = sample_system();
        s["chambers"] = Json::array({Json::parse(c.setting)});
        auto rows = ks::check_setup(ks::DEFAULT_KEYWAYS(), s);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].chamber, 1);
        EXPECT_EQ(rows[0].msg, c.msg) << c.setting;
        EXPECT_EQ(rows[0].ok, c.ok) << c.setting;
    }
    // No more rows than chambers.
    Json s = sample_system();
    // Three extra settings beyond SC1's five chambers produce no extra rows.
    for (int i = 0; i < 3; ++i) s["chambers"].push_back(Json::object());
    EXPECT_EQ(ks::check_setup(ks::DEFAULT_KEYWAYS(), s).size(), 5u);
}

TEST(Generate, MalformedDescriptionsFailNamingTheValue) {
    struct Case {
        std::function<void(Json&)> change;
        const char* message;
    };
    // Each lambda breaks one member of a fresh sample. The messages give chamber and option
    // numbers 1-based and show the bad value as compact JSON.
    const Case cases[] = {
        {[](Json& s) { s.erase("tmk"); }, "KeyError: the system description has no tmk (the top master's cuts)"},
        {[](Json& s) { s["tmk"] = "24130"; }, "TypeError: tmk must be a list of the top master's cuts, not \"24130\""},
        {[](Json& s) { s.erase("levels"); }, "KeyError: the system description has no levels"},
        {[](Json& s) { s["levels"] = "three"; }, "ValueError: levels must be a whole number, not \"three\""},
        {[](Json& s) { s.erase("chambers"); }, "KeyError: the system description has no chambers (chamber settings)"},
        {[](Json& s) { s["chambers"] = Json::object(); }, "TypeError: chambers must be a list of chamber settings, not {}"},
        {[](Json& s) { s["chambers"][2] = 5; }, "TypeError: chamber 3 setting must be a map, not 5"},
        {[](Json& s) { s["chambers"][2]["role"] = "x"; }, "ValueError: chamber 3 role must be a whole number, not \"x\""},
        {[](Json& s) { s["chambers"][2]["role"] = nullptr; }, "ValueError: chamber 3 role must be a whole number, not null"},
        {[](Json& s) { s["chambers"][1]["opts"][2] = "deep"; },
         "ValueError: chamber 2 option 3 must be a whole number, not \"deep\""},
        {[](Json& s) { s["chambers"][1]["opts"][2] = nullptr; },
         "ValueError: chamber 2 option 3 must be a whole number, not null"},
        {[](Json& s) { s["chambers"][1]["opts"] = 4; }, "TypeError: chamber 2 opts must be a list of depths, not 4"},
        {[](Json& s) { s["chambers"][3]["opts"] = {"x"}; },  // the setup check converts constant chambers too
         "ValueError: chamber 4 option 1 must be a whole number, not \"x\""},
        {[](Json& s) { s["tmk"][3] = "3.5"; }, "ValueError: TMK cut 4 must be a whole number, not \"3.5\""},
        {[](Json& s) { s["tmk"] = {2, 4, 1}; s["chambers"][4]["role"] = 3; },
         "ValueError: the TMK has 3 cuts, but chamber 5 progresses at level 3"},
        {[](Json& s) { s["coding"] = "on"; }, "TypeError: coding must be a map, not \"on\""},
        {[](Json& s) { s["keyway"] = "ZZ"; s["pins"] = "five"; },
         "ValueError: the custom keyway's pins must be a whole number, not \"five\""},
        // No top master key, no system: refused before anything is made of it.
        {[](Json& s) { s["levels"] = 0; },
         "ValueError: levels is 0, but a system must have at least 1 level (the top master key)"},
        {[](Json& s) { s["levels"] = "-3"; },
         "ValueError: levels is -3, but a system must have at least 1 level (the top master key)"},
        {[](Json& s) { s["levels"] = 0.9; },  // truncated toward zero
         "ValueError: levels is 0, but a system must have at least 1 level (the top master key)"},
        // A custom keyway has 1 to 12 chambers, as the table's entries do.
        {[](Json& s) { s["keyway"] = "ZZ"; s["pins"] = 2000000000; s["levels"] = 2; },
         "ValueError: the custom keyway's pins is 2000000000, but a keyway has 1 to 12 chambers"},
        {[](Json& s) { s["keyway"] = "ZZ"; s["pins"] = 13; },
         "ValueError: the custom keyway's pins is 13, but a keyway has 1 to 12 chambers"},
        {[](Json& s) { s["keyway"] = "ZZ"; s["pins"] = 0; },
         "ValueError: the custom keyway's pins is 0, but a keyway has 1 to 12 chambers"},
    };
    for (const Case& c : cases) {
        Json s = sample_system();
        c.change(s);
        EXPECT_EQ(failure(s), c.message);
    }
    EXPECT_THROW(ks::generate(ks::DEFAULT_KEYWAYS(), Json::array()), Error);
    // A short TMK is accepted while no progressed chamber lies beyond it.
    Json s = sample_system();
    // A four-cut TMK works when chamber 5 is constant (role 1); the keys then simply have four
    // cuts.
    s["tmk"] = {2, 4, 1, 3};
    s["chambers"][4]["role"] = 1;
    EXPECT_EQ(ks::generate(ks::DEFAULT_KEYWAYS(), s).nodes[1].cuts, (std::vector<int>{4, 0, 1, 3}));
}

TEST(Generate, SizeLimits) {
    // 1 + 10 + 1,000 + 1,000,000 keys are more than a system may hold; the count is given at once.
    Json big = Json::parse(R"({"keyway": "SC1", "levels": 4, "tmk": [2, 4, 1, 3, 0], "chambers": [
        {"role": 2, "opts": [0,1,2,3,4,5,6,7,8,9]}, {"role": 3, "opts": [0,1,2,3,4,5,6,7,8,9]},
        {"role": 3, "opts": [0,1,2,3,4,5,6,7,8,9]}, {"role": 4, "opts": [0,1,2,3,4,5,6,7,8,9]},
        {"role": 4, "opts": [0,1,2,3,4,5,6,7,8,9]}]})");
    // The first system has 1 + 10 + 1,000 + 100,000 keys. Switching to the six-pin SC4,
    // lengthening the TMK and copying chamber 5's level-4 setting into a sixth chamber multiplies
    // level 4 by 10, for 1,001,011 keys, just over the limit.
    big["keyway"] = "SC4";  // a sixth chamber at level 4: 1,000,000 change keys
    big["tmk"].push_back(2);
    big["chambers"].push_back(big["chambers"][4]);
    EXPECT_EQ(failure(big),
              "LimitError: this system would make 1001011 keys, but a system may have at most 1000000 keys; ask "
              "for fewer options or levels");
    // Counts beyond 64 bits (100 options in each of 12 chambers) are refused the same way.
    Json huge = Json::parse(R"({"keyway": "ZZ", "pins": 12, "levels": 2, "chambers": []})");
    // 100 options in each of 12 chambers at level 2 is 100^12 = 10^24 keys, past the 64-bit range,
    // so the message says only "more than" the limit.
    huge["tmk"] = std::vector<int>(12, 0);
    for (int i = 0; i < 12; ++i) huge["chambers"].push_back({{"role", 2}, {"opts", std::vector<int>(100, 5)}});
    EXPECT_EQ(failure(huge),
              "LimitError: this system would make more than 1000000 keys, but a system may have at most 1000000 "
              "keys; ask for fewer options or levels");

    Json levels = sample_system();
    // Above 100 levels is a limit error; 1e19 cannot be read as a whole number at all; -1e12 is
    // read but reported as out of range.
    levels["levels"] = 101;
    EXPECT_EQ(failure(levels), "LimitError: levels is 101, but a system may have at most 100 levels");
    levels["levels"] = 1e19;
    EXPECT_EQ(failure(levels), "ValueError: levels must be a whole number, not 1e+19");
    levels["levels"] = -1e12;
    EXPECT_EQ(failure(levels), "ValueError: levels is out of range: -1000000000000.0");
    // With 100 levels, levels 4 to 100 have no chamber, which gives 97 warnings, and codes hold
    // the leading 1 plus one digit for each of levels 2 to 100.
    levels["levels"] = 100;
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), levels);
    EXPECT_EQ(g.warnings.size(), 97u);
    EXPECT_EQ(g.counts.size(), 100u);
    EXPECT_EQ(g.nodes[1].code.size(), 1u + 99u);
}
