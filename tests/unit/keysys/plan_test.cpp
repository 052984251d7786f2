/*
 * Tests the planning side of the key system: the factor-plan search, the choice of cut depths, the
 * count of MACS breaks, and auto_plan, which combines them. _factor_plans picks per-chamber
 * factors whose product reaches a wanted key count and ranks the plans by a four-part score; a
 * brute-force walk below is the reference it must match on random pools. _depths_for and
 * _count_macs_breaks are checked against full generations, so a plan's MACS count matches what
 * generate later flags. auto_plan results are fed back through generate to confirm their key
 * counts and warnings, and step budgets keep huge requests bounded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/error.h"
#include "keysys/generate.h"
#include "keysys/plan.h"
#include "keysys/plan_detail.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;

namespace {

// SC1 system with three levels and a five-cut TMK but no chambers, so auto_plan has every chamber
// to fill; the pin count comes from the keyway, which the short-TMK failure below shows has five
// chambers.
Json sc1_system() {
    return Json::parse(R"({"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0], "chambers": [],
                           "coding": {"building": "1"}})");
}

// Note auto_plan gives when only chambers 3 and 4 stay at role 1, as in the worked example.
const char* const kConstant34 = "Chambers 3, 4 left constant - no master pin there, so fewer phantom keys.";

// Renders a plan as 1-based chamber x factor, e.g. chamber index 0 with factor 2 gives "1x2 ".
std::string picks(const ks::FactorPlan& p) {
    std::string out;
    for (const auto& k : p.picks) out += std::to_string(k.chamber + 1) + "x" + std::to_string(k.factor) + " ";
    return out;
}

}  // namespace

// Score is {product - n, number of picks, sum of factors, sum of pool positions}: for n = 8, 1x2
// 2x4 gives {0, 2, 6, 0+1}, and 1x4 2x2 ties it but comes second because the walk tries the
// smaller factor first on the earlier chamber.
TEST(FactorPlans, SmallerFactorOnTheEarlierChamberFirst) {
    std::vector<std::pair<int, int>> pool{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    auto plans = ks::_factor_plans(8, pool);
    ASSERT_EQ(plans.size(), 6u);
    const char* expected[] = {"1x2 2x4 ", "1x4 2x2 ", "1x2 3x4 ", "1x4 3x2 ", "1x2 4x4 ", "1x4 4x2 "};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(picks(plans[i]), expected[i]);
    EXPECT_EQ(plans[0].score, (std::array<long long, 4>{0, 2, 6, 1}));
    // Moving the second pick from pool position 1 to 2 raises only the last score part, so 1x2 3x4
    // ranks below both chamber-1/2 plans.
    EXPECT_EQ(plans[2].score, (std::array<long long, 4>{0, 2, 6, 2}));

    // The level-3 pool of the sample system, last chamber first.
    auto level3 = ks::_factor_plans(4, {{4, 4}, {3, 4}, {2, 4}});
    const char* expected3[] = {"5x4 ", "4x4 ", "3x4 ", "5x2 4x2 ", "5x2 3x2 ", "4x2 3x2 "};
    ASSERT_EQ(level3.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(picks(level3[i]), expected3[i]);
    EXPECT_EQ(level3[0].score, (std::array<long long, 4>{0, 1, 4, 0}));

    // 4^5 = 1024 is the most this pool can reach, so 2000 is unreachable and 1000 only fits with
    // all five chambers at 4; the third argument caps how many plans are kept.
    EXPECT_TRUE(ks::_factor_plans(2000, pool).empty());
    EXPECT_EQ(ks::_factor_plans(1000, pool).size(), 1u);
    EXPECT_EQ(ks::_factor_plans(7, pool, 2).size(), 2u);
    EXPECT_EQ(picks(ks::_factor_plans(7, pool)[0]), "1x2 2x4 ");  // waste 1 beats three chambers
    // A cap of 1 offers no factor at all, leaving a product of at most 2.
    EXPECT_TRUE(ks::_factor_plans(5, {{0, 1}, {1, 2}}).empty());
    // A pool naming one chamber twice: equal pick sets are kept once.
    auto twice = ks::_factor_plans(2, {{0, 2}, {0, 2}});
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].score, (std::array<long long, 4>{0, 1, 2, 0}));
}

// The plain search the pruned one must agree with: record every plan, sort stably by score,
// keep the first of each set of picks.
std::vector<ks::FactorPlan> all_plans(long long n, const std::vector<std::pair<int, int>>& pool, int keep) {
    std::vector<ks::FactorPlan> found;
    std::vector<ks::Pick> picks;
    // Each pool position either takes a factor for its chamber or is skipped; the walk records a
    // plan as soon as the product reaches n, so no plan carries a pick after the one that got
    // there.
    std::function<void(size_t, long long, long long, long long)> walk = [&](size_t pos, long long product,
                                                                            long long sum_f, long long sum_pos) {
        // Also fires at the start when n <= 1: the empty plan with product 1 is recorded, e.g. n =
        // -1 scores {2, 0, 0, 0}.
        if (product >= n) {
            ks::FactorPlan p;
            p.picks = picks;
            p.product = product;
            p.score = {product - n, static_cast<long long>(picks.size()), sum_f, sum_pos};
            found.push_back(p);
            return;
        }
        if (pos == pool.size()) return;
        // Factors start at 2 because 1 would add a pick without raising the product.
        for (int f = 2; f <= pool[pos].second; ++f) {
            picks.push_back({pool[pos].first, f});
            walk(pos + 1, product * f, sum_f + f, sum_pos + static_cast<long long>(pos));
            picks.pop_back();
        }
        walk(pos + 1, product, sum_f, sum_pos);
    };
    walk(0, 1, 0, 0);
    // Stable, so plans with equal scores keep the walk's order, which the pruned search must
    // reproduce.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.score < b.score; });
    std::vector<ks::FactorPlan> out;
    // Duplicates are found by comparing sorted pick sets, so the same picks reached from repeated
    // chambers in a different order count once.
    for (const auto& p : found) {
        bool seen = false;
        for (const auto& q : out) {
            auto a = p.picks, b = q.picks;
            auto less = [](const ks::Pick& x, const ks::Pick& y) {
                return std::pair(x.chamber, x.factor) < std::pair(y.chamber, y.factor);
            };
            std::sort(a.begin(), a.end(), less);
            std::sort(b.begin(), b.end(), less);
            seen = seen || a == b;
        }
        if (!seen && static_cast<int>(out.size()) < keep) out.push_back(p);
    }
    return out;
}

TEST(FactorPlans, PrunedSearchAgreesWithThePlainOne) {
    // Fixed seed keeps the 400 rounds reproducible.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::pair<int, int>> pool;
        // Chambers 0-4 drawn for up to six entries, so repeats are common, and caps of 1 give
        // entries with no factor.
        for (int k = pick(0, 6); k > 0; --k) pool.push_back({pick(0, 4), pick(1, 5)});  // chambers may repeat
        // About a quarter of rounds use n from -1 to 3 so the trivial start-already-reached case
        // is covered.
        const long long n = pick(0, 3) == 0 ? pick(-1, 3) : pick(2, 700);
        const int keep = pick(1, 8);
        auto expected = all_plans(n, pool, keep);
        auto got = ks::_factor_plans(n, pool, keep);
        ASSERT_EQ(got.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(picks(got[i]), picks(expected[i])) << "round " << round << " plan " << i;
            EXPECT_EQ(got[i].score, expected[i].score) << "round " << round << " plan " << i;
        }
    }
}

TEST(FactorPlans, UnreachableAndHugeRequestsStayBounded) {
    std::vector<std::pair<int, int>> pool;
    for (int c = 0; c < 12; ++c) pool.push_back({c, 4});
    long long budget = 1000;
    bool stopped = true;
    // 4^12 = 16777216 is below 20000000, so the request is refused outright; stopped stays false
    // because no step budget ran out.
    EXPECT_TRUE(ks::_factor_plans(20000000, pool, 6, &budget, &stopped).empty());
    EXPECT_FALSE(stopped);
    // The budget counts down as steps are taken.
    EXPECT_GT(budget, 990);  // refused at the first step, not by walking 4^12 combinations
    // Reachable but vast: 40 chambers, a number that needs most of them.
    std::vector<std::pair<int, int>> wide;
    for (int c = 0; c < 40; ++c) wide.push_back({c, 4});
    long long steps = 100000;
    // 2^60 needs at least 30 of the 40 chambers at factor 4, far too many combinations for 100000
    // steps; the search reports stopped but still returns the plans found so far.
    auto plans = ks::_factor_plans(1LL << 60, wide, 6, &steps, &stopped);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(plans.size(), 6u);  // the best found within the steps allowed
    EXPECT_EQ(plans[0].score[0], 0);
}

// Each assignment entry maps a chamber index to its role and the number of cut options it gets, as
// the expected chambers show; unassigned chambers become role 1 with no options.
TEST(DepthChoice, TriesAlternativesUntilNoKeyBreaksMacs) {
    const auto system = ks::read_system(ks::DEFAULT_KEYWAYS(), sc1_system(), ks::Reading::Planning);
    ks::Assignment assign{{0, {2, 2}}, {1, {2, 4}}, {4, {3, 4}}};
    // The arguments after the assignment are the TMK cuts, the lowest and highest depth, and the
    // system read for planning.
    auto d = ks::_depths_for(assign, {2, 4, 1, 3, 0}, 0, 9, system);
    EXPECT_EQ(d.bad, 0);
    EXPECT_EQ(d.chambers, Json::parse(R"([{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]},
        {"role": 1, "opts": []}, {"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}])"));
    // With only two tries the base is tried twice and then 0, 6: five keys still break MACS.
    auto few = ks::_depths_for(assign, {2, 4, 1, 3, 0}, 0, 9, system, 2);
    EXPECT_EQ(few.bad, 5);
    EXPECT_EQ(few.chambers[0]["opts"], Json::parse("[0, 4]"));
    // With nothing assigned every chamber is constant, so no key can break MACS.
    auto none = ks::_depths_for({}, {2, 4, 1, 3, 0}, 0, 9, system);
    EXPECT_EQ(none.bad, 0);
    EXPECT_EQ(none.chambers.size(), 5u);
}

TEST(DepthChoice, CountingBreaksFromCutsAgreesWithTheGeneration) {
    std::mt19937 rng(20250305);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        // Random shapes: 1-6 pins, 1-4 levels, MACS 1-6, about a quarter of chambers at role 1,
        // and 0-3 options per chamber that may repeat.
        const int pins = pick(1, 6);
        const long long levels = pick(1, 4);
        const int macs = pick(1, 6);
        std::vector<int> tmk(static_cast<size_t>(pins)), roles(static_cast<size_t>(pins));
        std::vector<std::vector<int>> options(static_cast<size_t>(pins));
        Json system = {{"keyway", "CUSTOM"}, {"pins", pins}, {"dmin", 0}, {"dmax", 9}, {"macs", macs},
                       {"levels", levels}, {"chambers", Json::array()}};
        for (int c = 0; c < pins; ++c) {
            tmk[static_cast<size_t>(c)] = pick(0, 9);
            roles[static_cast<size_t>(c)] = pick(0, 3) == 0 ? 1 : pick(2, 4);
            for (int k = pick(0, 3); k > 0; --k) options[static_cast<size_t>(c)].push_back(pick(0, 9));
            system["chambers"].push_back({{"role", roles[static_cast<size_t>(c)]}, {"opts", options[static_cast<size_t>(c)]}});
        }
        system["tmk"] = tmk;
        ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), system);
        long long bad = 0;
        // A node breaks MACS when its macs field is anything other than "ok".
        for (const auto& n : g.nodes) bad += n.macs != "ok";
        EXPECT_EQ(ks::_count_macs_breaks(tmk, roles, options, levels, macs), bad) << system.dump();
    }
}

TEST(AutoPlan, WorkedExample) {
    // Asks for 8 level-2 masters and 4 change keys under each; chambers 1 and 2 give 2 x 4 = 8 and
    // chamber 5 gives 4, so 8 x 4 = 32 change keys.
    Json result = ks::auto_plan(ks::DEFAULT_KEYWAYS(), sc1_system(), {{2, 8}, {3, 4}});
    EXPECT_EQ(result, Json::parse(R"({
        "chambers": [{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
                     {"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}],
        "notes": ["Chambers 3, 4 left constant - no master pin there, so fewer phantom keys."],
        "caps": [4, 4, 4, 4, 4]})"));
    // Member order of the result is fixed: chambers, notes, caps.
    std::vector<std::string> members;
    for (auto it = result.begin(); it != result.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"chambers", "notes", "caps"}));
    // The plan generates the sample system's 8 masters and 32 change keys, none breaking MACS.
    Json system = sc1_system();
    system["chambers"] = result["chambers"];
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), system);
    EXPECT_EQ(g.counts, (std::vector<long long>{1, 8, 32}));
    EXPECT_TRUE(g.warnings.empty());
}

TEST(AutoPlan, Variants) {
    struct Case {
        std::map<long long, long long> wanted;
        const char* chambers;  // JSON, or nullptr to leave unchecked
        std::vector<std::string> notes;
    };
    // The worked example's chambers, reused where the request needs the same plan.
    const char* sample = R"([{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
                             {"role": 1, "opts": []}, {"role": 3, "opts": [2, 4, 6, 8]}])";
    const char* all_constant = R"([{"role": 1, "opts": []}, {"role": 1, "opts": []}, {"role": 1, "opts": []},
                                   {"role": 1, "opts": []}, {"role": 1, "opts": []}])";
    const std::string five = "Chambers 1, 2, 3, 4, 5 left constant - no master pin there, so fewer phantom keys.";
    // Rows cover spare slots (8 for 7), a level-3 count split over two chambers (3 x 2 = 6 for 5),
    // a count of 1 that needs no chamber, zero, negative or out-of-range levels that add no note
    // of their own, and requests too small or too large to use any chamber.
    const Case cases[] = {
        {{{2, 7}, {3, 4}}, sample, {"Level 2: 8 slots generated for 7 asked - 1 spare.", kConstant34}},
        {{{2, 8}, {3, 5}},
         R"([{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
             {"role": 3, "opts": [0, 5, 7]}, {"role": 3, "opts": [2, 4]}])",
         {"Level 3: 6 slots generated for 5 asked - 1 spare.",
          "Chamber 3 left constant - no master pin there, so fewer phantom keys."}},
        {{{2, 8}, {3, 1}},
         R"([{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]}, {"role": 1, "opts": []},
             {"role": 1, "opts": []}, {"role": 1, "opts": []}])",
         {"Chambers 3, 4, 5 left constant - no master pin there, so fewer phantom keys."}},
        {{{2, 8}, {3, 0}, {7, 50}, {-1, 9}}, nullptr,
         {"Chambers 3, 4, 5 left constant - no master pin there, so fewer phantom keys."}},
        {{}, all_constant, {five}},
        {{{2, -4}}, all_constant, {five}},
        {{{2, 2000}}, all_constant, {"Level 2: 2000 keys will not fit the chambers left with this top master.", five}},
    };
    for (const Case& c : cases) {
        Json result = ks::auto_plan(ks::DEFAULT_KEYWAYS(), sc1_system(), c.wanted);
        if (c.chambers) EXPECT_EQ(result["chambers"], Json::parse(c.chambers)) << result.dump();
        EXPECT_EQ(result["notes"], Json(c.notes)) << result.dump();
    }
}

TEST(AutoPlan, ShortfallAtLevelThreeWithAllChambersAtLevelTwo) {
    // 1000 level-2 keys need 4^5 = 1024 slots, every chamber, so level 3 has nothing left and gets
    // the shortfall note.
    Json result = ks::auto_plan(ks::DEFAULT_KEYWAYS(), sc1_system(), {{2, 1000}, {3, 4}});
    for (const auto& s : result["chambers"]) EXPECT_EQ(s["role"], 2);
    ASSERT_EQ(result["notes"].size(), 3u);
    EXPECT_EQ(result["notes"][0], "Level 3: 4 keys will not fit the chambers left with this top master.");
    // The notes come in this order: level-3 shortfall, level-2 spare, then the MACS note.
    EXPECT_EQ(result["notes"][1], "Level 2: 1024 slots generated for 1000 asked - 24 spare.");
    const std::string macs = result["notes"][2];
    EXPECT_NE(macs.find(" key(s) still break MACS with this top master - they are flagged on the schedule and cannot "
                        "be cut. Ask for fewer keys, or start from a top master without extreme cuts."),
              std::string::npos);
    // The count in that note is the generation's own count of breaking keys.
    Json system = sc1_system();
    system["chambers"] = result["chambers"];
    ks::Generation g = ks::generate(ks::DEFAULT_KEYWAYS(), system);
    long long bad = 0;
    for (const auto& n : g.nodes) bad += n.macs != "ok";
    // The note starts with the count of breaking keys.
    EXPECT_EQ(macs.substr(0, macs.find(' ')), std::to_string(bad));
}

TEST(AutoPlan, RepeatedShortfallIsNotedOncePerBranch) {
    Json system = Json::parse(R"({"keyway": "M1", "levels": 3, "tmk": [1, 4, 8, 5], "chambers": []})");
    // The caps show 3 options per chamber: 9 level-2 keys take two chambers at 3 x 3, leaving at
    // most 9 slots for the 27 asked at level 3, so chambers 2 and 4 stay constant.
    Json result = ks::auto_plan(ks::DEFAULT_KEYWAYS(), system, {{2, 9}, {3, 27}});
    EXPECT_EQ(result["caps"], Json::parse("[3, 3, 3, 3]"));
    std::vector<std::string> notes(6, "Level 3: 27 keys will not fit the chambers left with this top master.");
    notes.push_back("Chambers 2, 4 left constant - no master pin there, so fewer phantom keys.");
    EXPECT_EQ(result["notes"], Json(notes));
    EXPECT_EQ(result["chambers"], Json::parse(R"([{"role": 2, "opts": [3, 5, 7]}, {"role": 1, "opts": []},
        {"role": 2, "opts": [1, 3, 5]}, {"role": 1, "opts": []}])"));
}

TEST(AutoPlan, FailuresAndLimits) {
    Json short_tmk = sc1_system();
    short_tmk["tmk"] = {2, 4, 1};
    try {
        ks::auto_plan(ks::DEFAULT_KEYWAYS(), short_tmk, {{2, 8}});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "the TMK has 3 cuts, but the keyway has 5 chambers; give a cut for every chamber");
    }
    Json bad_cut = sc1_system();
    // A cut that is not a number is rejected before any planning.
    bad_cut["tmk"][1] = "four";
    EXPECT_THROW(ks::auto_plan(ks::DEFAULT_KEYWAYS(), bad_cut, {{2, 8}}), Error);
    Json bad_coding = sc1_system();
    // The coding is not an object, so the generation auto_plan runs fails.
    bad_coding["coding"] = Json::array({1});
    EXPECT_THROW(ks::auto_plan(ks::DEFAULT_KEYWAYS(), bad_coding, {{2, 8}}), Error);  // the generation it runs would fail
    Json many = sc1_system();
    many["levels"] = 500;
    EXPECT_THROW(ks::auto_plan(ks::DEFAULT_KEYWAYS(), many, {{2, 8}}), Error);
    // Both auto_plan and check_setup reject zero and negative level counts with the same message.
    for (int levels : {0, -3}) {
        Json none = sc1_system();
        none["levels"] = levels;
        try {
            ks::auto_plan(ks::DEFAULT_KEYWAYS(), none, {{2, 8}});
            ADD_FAILURE() << levels;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "levels is " + std::to_string(levels) +
                                                 ", but a system must have at least 1 level (the top master key)");
        }
        EXPECT_THROW(ks::check_setup(ks::DEFAULT_KEYWAYS(), none), Error) << levels;
    }
    Json wide_custom = sc1_system();
    wide_custom["keyway"] = "MINE";
    // A custom keyway with two billion pins must fail rather than build the system.
    wide_custom["pins"] = 2000000000;
    EXPECT_THROW(ks::auto_plan(ks::DEFAULT_KEYWAYS(), wide_custom, {{2, 8}}), Error);

    // A plan whose system would exceed the key limit fails as its generation would.
    Json big = Json::parse(R"({"keyway": "MINE", "pins": 12, "levels": 3, "chambers": []})");
    big["tmk"] = std::vector<int>(12, 0);
    try {
        ks::auto_plan(ks::DEFAULT_KEYWAYS(), big, {{2, 1024}, {3, 1024}});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Limit);
    }

    // An unreachable number on a 12-chamber custom keyway gives its shortfall note at once.
    Json custom = Json::parse(R"({"keyway": "MINE", "pins": 12, "dmin": 0, "dmax": 9, "macs": 7, "levels": 2,
                                  "chambers": []})");
    custom["tmk"] = std::vector<int>(12, 0);
    // Refused at once, without searching, with two notes in all.
    Json result = ks::auto_plan(ks::DEFAULT_KEYWAYS(), custom, {{2, 20000000}});
    EXPECT_EQ(result["notes"][0], "Level 2: 20000000 keys will not fit the chambers left with this top master.");
    EXPECT_EQ(result["notes"].size(), 2u);

    // Very many levels on a wide keyway: planning stops searching and says so.
    Json wide = Json::parse(R"({"keyway": "MINE", "pins": 12, "dmin": 0, "dmax": 9, "macs": 9, "levels": 100,
                                "chambers": []})");
    wide["tmk"] = std::vector<int>(12, 0);
    std::map<long long, long long> twos;
    // Two keys wanted at each of levels 2 to 100 gives more combinations than the planner tries.
    for (long long L = 2; L <= 100; ++L) twos[L] = 2;
    Json stopped = ks::auto_plan(ks::DEFAULT_KEYWAYS(), wide, twos);
    EXPECT_EQ(stopped["notes"].back(),
              "Planning stopped early: this request has too many ways to try, so the plan is the best of those "
              "found first. Ask for fewer levels or keys.");
    // A stopped plan still lists every chamber.
    EXPECT_EQ(stopped["chambers"].size(), 12u);

    // A wanted number with too many factorings stops the search inside the first level: the result is
    // still a plan (every chamber constant) with the note, not a crash.
    Json deep = Json::parse(R"({"keyway": "MINE", "pins": 12, "dmin": 0, "dmax": 99, "macs": 99, "levels": 2,
                                "chambers": []})");
    deep["tmk"] = std::vector<int>(12, 0);
    // With depths up to 99 the wanted number has too many factorings to finish inside level 2.
    Json first = ks::auto_plan(ks::DEFAULT_KEYWAYS(), deep, {{2, 1000003}});
    EXPECT_EQ(first["notes"].back(),
              "Planning stopped early: this request has too many ways to try, so the plan is the best of those "
              "found first. Ask for fewer levels or keys.");
    ASSERT_EQ(first["chambers"].size(), 12u);
    for (const Json& c : first["chambers"]) EXPECT_EQ(c["role"], 1);
}
