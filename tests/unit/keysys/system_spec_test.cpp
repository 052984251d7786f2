// Reading a system description: each malformed member fails naming it, blank options are slots
// without a depth, and a member left out takes its default.
#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"
#include "keysys/generate.h"
#include "keysys/key_count.h"
#include "keysys/system_spec.h"
#include "sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::sample_system;

namespace {

template <class Read>
std::string failure_of(Read read) {
    try {
        read();
    } catch (const Error& e) {
        return std::string(e.kind_name()) + ": " + e.what();
    }
    return "no failure";
}

std::string read_failure(const Json& system, ks::Reading reading = ks::Reading::Whole) {
    return failure_of([&] { ks::read_system(ks::DEFAULT_KEYWAYS(), system, reading); });
}

}  // namespace

TEST(ReadSystem, EachMalformedMemberFailsNamingIt) {
    struct Case {
        std::function<void(Json&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](Json& s) { s = Json::array(); }, "TypeError: the system description must be a map, not []"},
        {[](Json& s) { s["keyway"] = 7; s["dmax"] = "deep"; },
         "ValueError: the custom keyway's dmax must be a whole number, not \"deep\""},
        {[](Json& s) { s.erase("tmk"); }, "KeyError: the system description has no tmk (the top master's cuts)"},
        {[](Json& s) { s["tmk"] = nullptr; }, "TypeError: tmk must be a list of the top master's cuts, not null"},
        {[](Json& s) { s["tmk"][0] = nullptr; }, "ValueError: TMK cut 1 must be a whole number, not null"},
        {[](Json& s) { s["tmk"][4] = 3e9; }, "ValueError: TMK cut 5 is out of range: 3000000000.0"},
        {[](Json& s) { s.erase("levels"); }, "KeyError: the system description has no levels"},
        {[](Json& s) { s["chambers"] = 1; }, "TypeError: chambers must be a list of chamber settings, not 1"},
        {[](Json& s) { s["coding"] = Json::array({1}); }, "TypeError: coding must be a map, not [1]"},
        {[](Json& s) { s["chambers"][0] = "x"; }, "TypeError: chamber 1 setting must be a map, not \"x\""},
        {[](Json& s) { s["chambers"][0]["role"] = 2.5e19; },
         "ValueError: chamber 1 role must be a whole number, not 2.5e+19"},
        {[](Json& s) { s["chambers"][4]["opts"] = "2468"; },
         "TypeError: chamber 5 opts must be a list of depths, not \"2468\""},
        {[](Json& s) { s["chambers"][1]["opts"][0] = " "; },  // white space is not a blank
         "ValueError: chamber 2 option 1 must be a whole number, not \" \""},
        {[](Json& s) { s["chambers"][1]["opts"][3] = false; s["chambers"][1]["opts"][0] = Json::object(); },
         "ValueError: chamber 2 option 1 must be a whole number, not {}"},
        {[](Json& s) { s["tmk"] = {2, 4}; s["chambers"][2] = {{"role", 2}, {"opts", {6}}}; },
         "ValueError: the TMK has 2 cuts, but chamber 3 progresses at level 2"},
        // A chamber whose keys are not made is read after the roles of all chambers.
        {[](Json& s) { s["chambers"][2]["opts"] = {"x"}; s["chambers"][4]["role"] = "y"; },
         "ValueError: chamber 5 role must be a whole number, not \"y\""},
        // A master chamber at a level the system lacks is compared with its TMK cut.
        {[](Json& s) { s["tmk"] = {2, 4, 1}; s["chambers"][4]["role"] = 7; },
         "ValueError: the TMK has no cut for chamber 5"},
    };
    for (const Case& c : cases) {
        Json s = sample_system();
        c.change(s);
        EXPECT_EQ(read_failure(s), c.message);
        // Generating reads the description the same way.
        EXPECT_EQ(failure_of([&] { ks::generate(ks::DEFAULT_KEYWAYS(), s); }), c.message);
    }
}

TEST(ReadSystem, BlankOptionsAreSlotsWithoutADepth) {
    Json s = sample_system();
    s["chambers"][1]["opts"] = {0, nullptr, 6, ""};  // progressed at level 2
    s["chambers"][2] = {{"role", 1}, {"opts", {nullptr, 3}}};  // constant
    s["chambers"][3] = {{"role", 9}, {"opts", {""}}};          // a level the system lacks
    const ks::SystemSpec spec = ks::read_system(ks::DEFAULT_KEYWAYS(), s);
    ASSERT_EQ(spec.chambers[1].slots.size(), 4u);
    EXPECT_TRUE(spec.chambers[1].slots[1].blank);
    EXPECT_TRUE(spec.chambers[1].slots[3].blank);
    EXPECT_EQ(spec.chambers[1].depths(), (std::vector<int>{0, 6}));
    EXPECT_EQ(spec.chambers[1].written, s["chambers"][1]["opts"]);
    // The key count counts them (2 x 4 masters, 4 change keys each) ...
    EXPECT_EQ(ks::key_count(spec), 1 + 8 + 32);
    // ... the setup check passes over them ...
    const auto rows = ks::check_setup(spec);
    EXPECT_EQ(rows[1].msg, "OK");
    EXPECT_EQ(rows[3].msg, "no options set");
    // ... and a chamber whose keys are made refuses the first, as it refuses any other non-number.
    EXPECT_EQ(failure_of([&] { ks::generate(spec); }),
              "ValueError: chamber 2 option 2 must be a whole number, not null");
    s["chambers"][1]["opts"][1] = 2;
    EXPECT_EQ(failure_of([&] { ks::generate(ks::DEFAULT_KEYWAYS(), s); }), "ValueError: chamber 2 option 4 must be a whole number, not \"\"");
    // Blanks where no keys are made are what stored files hold after a cleared field.
    s["chambers"][1]["opts"][3] = 8;
    EXPECT_EQ(ks::generate(ks::DEFAULT_KEYWAYS(), s).nodes.size(), 1u + 8u + 32u);
}

TEST(ReadSystem, MembersLeftOutTakeTheirDefaults) {
    const Json bare = Json::parse(R"({"tmk": [2, 4, 1, 3, 0, 5], "levels": 2, "chambers": [{}, {"role": 2}]})");
    const ks::SystemSpec spec = ks::read_system(ks::DEFAULT_KEYWAYS(), bare);
    EXPECT_EQ(spec.keyway_id, "SC1");
    EXPECT_EQ(spec.keyway.pins, 5);
    EXPECT_EQ(spec.tmk, (std::vector<int>{2, 4, 1, 3, 0}));  // as many cuts as the keyway has chambers
    EXPECT_EQ(spec.tmk_written, Json::parse("[2, 4, 1, 3, 0]"));
    ASSERT_EQ(spec.chambers.size(), 2u);
    EXPECT_EQ(spec.chambers[0].role, 1);
    EXPECT_TRUE(spec.chambers[1].slots.empty());
    EXPECT_TRUE(spec.chambers[1].written.is_null());
    EXPECT_TRUE(spec.coding.enabled);
    EXPECT_EQ(spec.coding.building + spec.coding.sep + spec.coding.tmk_code, "");

    Json other = bare;
    other["keyway"] = Json::array();  // a keyway given as anything but text is a custom one, with no id
    other["coding"] = {{"enabled", 0}, {"building", 12}, {"sep", nullptr}};
    const ks::SystemSpec custom = ks::read_system(ks::DEFAULT_KEYWAYS(), other);
    EXPECT_FALSE(custom.keyway_id.has_value());
    EXPECT_EQ(custom.keyway.name, "Custom");
    EXPECT_FALSE(custom.coding.enabled);
    EXPECT_EQ(custom.coding.building, "12");
    EXPECT_EQ(custom.coding.sep, "");
}

TEST(ReadSystem, PlanningReadsNoChambersButACutForEach) {
    Json s = sample_system();
    s["chambers"] = "whatever the plan replaces";
    EXPECT_EQ(ks::read_system(ks::DEFAULT_KEYWAYS(), s, ks::Reading::Planning).tmk.size(), 5u);
    s["tmk"] = {2, "x"};  // too short is said before a cut is read
    EXPECT_EQ(read_failure(s, ks::Reading::Planning),
              "ValueError: the TMK has 2 cuts, but the keyway has 5 chambers; give a cut for every chamber");
    s["tmk"] = {2, 4, 1, 3, 0};
    s["coding"] = "on";
    EXPECT_EQ(read_failure(s, ks::Reading::Planning), "TypeError: coding must be a map, not \"on\"");
}

TEST(SameKeys, EveryMemberThatChangesTheKeysCounts) {
    const Json base = sample_system();
    const ks::SystemSpec held = ks::read_system(ks::DEFAULT_KEYWAYS(), base);
    const std::vector<std::pair<std::string, std::function<void(Json&)>>> cases = {
        {"keyway", [](Json& s) { s["keyway"] = "KW1"; }},
        {"TMK", [](Json& s) { s["tmk"][4] = 1; }},
        {"levels", [](Json& s) { s["levels"] = 2; }},
        {"role", [](Json& s) { s["chambers"][2]["role"] = 3; }},
        {"depths", [](Json& s) { s["chambers"][4]["opts"] = {2, 4, 6}; }},
        {"depth order", [](Json& s) { s["chambers"][4]["opts"] = {4, 2, 6, 8}; }},
        {"a blank slot", [](Json& s) { s["chambers"][4]["opts"].push_back(nullptr); }},
        {"building", [](Json& s) { s["coding"]["building"] = "2"; }},
        {"coding off", [](Json& s) { s["coding"]["enabled"] = false; }},
        {"custom keyway depth", [](Json& s) { s["keyway"] = Json::object({{"name", "Own"}, {"dmax", 8}}); }},
    };
    for (const auto& [what, change] : cases) {
        Json other = base;
        change(other);
        EXPECT_FALSE(ks::same_keys(held, ks::read_system(ks::DEFAULT_KEYWAYS(), other))) << what;
    }
    Json written = base;  // the same numbers written as text
    written["tmk"] = {"2", "4", "1", "3", "0"};
    written["levels"] = "3";
    EXPECT_TRUE(ks::same_keys(held, ks::read_system(ks::DEFAULT_KEYWAYS(), written)));
}
