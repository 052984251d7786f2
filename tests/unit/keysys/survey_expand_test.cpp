// Adding keys to a recorded system: the small surveyed system's proposals exactly, the refusals,
// the limits, and on random recorded systems that an accepted proposal leaves every recorded
// lock turning for what it turned for and lets no key turn a lock that does not list it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "core/error.h"
#include "keysys/survey_expand.h"
#include "survey_sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::surveyed_system;

namespace {

ks::Survey read(const Json& rec) { return ks::read_survey(ks::DEFAULT_KEYWAYS(), rec); }

int key_index(const ks::Survey& s, const std::string& tag) {
    for (size_t i = 0; i < s.keys.size(); ++i)
        if (s.keys[i].tag == tag) return static_cast<int>(i);
    ADD_FAILURE() << "no key " << tag;
    return 0;
}

int lock_index(const ks::Survey& s, const std::string& label) {
    for (size_t i = 0; i < s.locks.size(); ++i)
        if (s.locks[i].label == label) return static_cast<int>(i);
    ADD_FAILURE() << "no lock " << label;
    return 0;
}

ks::ExpandRequest request(const ks::Survey& s, const std::string& under, long long count) {
    ks::ExpandRequest r;
    r.under = key_index(s, under);
    r.count = count;
    return r;
}

// "A4 55567, A5 55569": the proposal as the locksmith reads it.
std::string listed(const std::vector<ks::ProposedKey>& keys) {
    std::string out;
    for (const ks::ProposedKey& k : keys)
        out += (out.empty() ? "" : ", ") + k.tag + " " + ks::_bitting(k.cuts) + " under " + k.under;
    return out;
}

bool turns(const ks::SurveyLock& lock, const std::vector<int>& cuts) {
    for (size_t c = 0; c < cuts.size(); ++c) {
        const auto& d = lock.chambers[c].depths;
        if (std::find(d.begin(), d.end(), cuts[c]) == d.end()) return false;
    }
    return true;
}

}  // namespace

TEST(SurveyExpand, ChangeKeysUnderAMasterFollowItsProgression) {
    const ks::Survey s = read(surveyed_system());
    const ks::Expansion e = ks::survey_expand(s, request(s, "A", 4));
    EXPECT_FALSE(e.refused) << *e.refused;
    EXPECT_EQ(e.chambers, (std::vector<int>{4, 5}));
    // Fewest bittings per new lock first: 55567, 55569 and 55582 add one depth to A's lock,
    // 55514 two. Passed over: 55560 (filed from A), 55564 (a step from A3 55565), 55504 (its
    // lock, 0 and 6 in chamber 4 by 2 and 4 in chamber 5, would turn for A1 55502).
    EXPECT_EQ(listed(e.keys), "A4 55567 under A, A5 55569 under A, A6 55582 under A, A7 55514 under A");
    EXPECT_EQ(e.room, 13);
    EXPECT_FALSE(e.master);
}

TEST(SurveyExpand, FewerThanAskedIsRefusedWithTheRoomThereIs) {
    const ks::Survey s = read(surveyed_system());
    const ks::Expansion e = ks::survey_expand(s, request(s, "B", 2));
    ASSERT_TRUE(e.refused);
    EXPECT_EQ(*e.refused, "only 1 of the 2 keys asked for fit under B");
    EXPECT_EQ(e.room, 1);  // 75582
    EXPECT_TRUE(e.keys.empty());
}

TEST(SurveyExpand, ANewMasterIsTheFirstInCutOrderUnderWhichTheKeysFit) {
    const ks::Survey s = read(surveyed_system());
    ks::ExpandRequest r = request(s, "GM", 4);
    r.master = true;
    r.tag = "C";
    const ks::Expansion e = ks::survey_expand(s, r);
    EXPECT_FALSE(e.refused) << *e.refused;
    ASSERT_TRUE(e.master);
    EXPECT_EQ(listed({*e.master}), "C 95562 under GM");  // 05562 to 35562 file from GM; 45562 to 85562 near A or B
    EXPECT_EQ(listed(e.keys), "C1 95564 under C, C2 95566 under C, C3 95568 under C, C4 95582 under C");
    EXPECT_EQ(e.chambers, (std::vector<int>{4, 5}));
    EXPECT_EQ(e.room, 19);
}

TEST(SurveyExpand, AnIncompleteListIsRefusedWithoutRoom) {
    Json rec = surveyed_system();
    rec["keys"].push_back(Json::parse(R"({"tag": "D", "bitting": "95562", "under": "GM", "master": true})"));
    const ks::Survey s = read(rec);
    ks::ExpandRequest r = request(s, "GM", 4);
    r.master = true;
    r.tag = "C";
    const ks::Expansion e = ks::survey_expand(s, r);
    ASSERT_TRUE(e.refused);
    EXPECT_EQ(*e.refused, "the list is incomplete: master has no keys under it (D)");
    EXPECT_FALSE(e.room);
    EXPECT_TRUE(e.keys.empty());
}

TEST(SurveyExpand, IncompleteItemsComeByKindThenRecordOrder) {
    Json rec = surveyed_system();
    rec["keys"].push_back(Json::parse(R"({"tag": "A9", "bitting": "55582", "under": "A"})"));
    rec["keys"].push_back(Json::parse(R"({"tag": "D", "bitting": "95562", "under": "GM", "master": true})"));
    rec["locks"].push_back(Json::parse(R"({"label": "Shed", "keys": []})"));
    std::string got;
    for (const ks::Incomplete& i : ks::survey_incomplete(read(rec))) got += i.what + ": " + i.name + "; ";
    EXPECT_EQ(got, "lock lists no keys: Shed; master has no keys under it: D; key opens no lock: A9; ");
    EXPECT_TRUE(ks::survey_incomplete(read(surveyed_system())).empty());
}

TEST(SurveyExpand, NewTagsSkipNumbersInUseAsTagsOrLabels) {
    Json rec = surveyed_system();
    rec["keys"].push_back(Json::parse(R"({"tag": "A7", "bitting": "55582", "under": "A"})"));  // highest under A
    rec["keys"].push_back(Json::parse(R"({"tag": "A9", "bitting": "75592", "under": "B"})"));  // in use elsewhere
    rec["locks"].push_back(Json::parse(R"({"label": "A8", "keys": ["A7", "A", "GM"]})"));
    rec["locks"].push_back(Json::parse(R"({"label": "B9", "keys": ["A9", "B", "GM"]})"));
    const ks::Survey s = read(rec);
    const ks::Expansion e = ks::survey_expand(s, request(s, "A", 2));
    ASSERT_FALSE(e.refused) << *e.refused;
    EXPECT_EQ(e.keys[0].tag, "A10");
    EXPECT_EQ(e.keys[1].tag, "A11");
}

TEST(SurveyExpand, NothingUnderTheKeyToFollowIsRefused) {
    const ks::Survey s = read(surveyed_system());
    const ks::Expansion change = ks::survey_expand(s, request(s, "A1", 1));
    ASSERT_TRUE(change.refused);
    EXPECT_EQ(*change.refused, "nothing is recorded under A1 to follow");
    ks::ExpandRequest r = request(s, "A", 1);
    r.master = true;
    r.tag = "AX";
    const ks::Expansion master = ks::survey_expand(s, r);
    ASSERT_TRUE(master.refused);
    EXPECT_EQ(*master.refused, "no master with keys is recorded under A to follow");
}

TEST(SurveyExpand, AlsoLocksMustTurnForEveryNewKey) {
    // Entry B pinned with every depth of chamber 4: B's new keys can be added to it.
    Json rec = surveyed_system();
    Json& entry = rec["locks"][5];
    entry["chambers"] = Json::parse(R"([{"bottom": 3, "wafers": [4]}, {"bottom": 5}, {"bottom": 5},
                                         {"bottom": 0, "wafers": [1, 1, 1, 1, 1, 1, 1, 1, 1]}, {"bottom": 2}])");
    const ks::Survey s = read(rec);
    ks::ExpandRequest r = request(s, "B", 1);
    r.also = {lock_index(s, "Entry B")};
    const ks::Expansion e = ks::survey_expand(s, r);
    ASSERT_FALSE(e.refused) << *e.refused;
    EXPECT_EQ(listed(e.keys), "B3 75582 under B");
    // Store A turns only for A and GM, which no new key under A can be.
    const ks::Survey sa = read(surveyed_system());
    ks::ExpandRequest ra = request(sa, "A", 1);
    ra.also = {lock_index(sa, "Store A")};
    const ks::Expansion none = ks::survey_expand(sa, ra);
    ASSERT_TRUE(none.refused);
    EXPECT_EQ(none.room, 0);
}

TEST(SurveyExpand, BadRequestsAndLimitsFailBeforeAnyTry) {
    // A custom keyway of 12 chambers, 0-99: varying six chambers is 10^12 tries.
    Json wide = Json::parse(R"({"keyway": "custom", "pins": 12, "dmin": 0, "dmax": 99, "macs": 99,
        "keys": [{"tag": "T", "bitting": "0-0-0-0-0-0-0-0-0-0-0-0", "under": ""},
                 {"tag": "K", "bitting": "50-50-50-50-50-50-0-0-0-0-0-0", "under": "T"},
                 {"tag": "K2", "bitting": "50-0-0-0-0-0-0-0-0-0-0-0", "under": "T"},
                 {"tag": "K3", "bitting": "50-50-50-0-0-0-0-0-0-0-0-0", "under": "T"}],
        "locks": [{"label": "1", "keys": ["K", "T"]}, {"label": "2", "keys": ["K2", "T"]},
                  {"label": "3", "keys": ["K3", "T"]}]})");
    // Three chambers (10^6 tries) pass; with many keys the work limit is passed instead.
    Json three = wide;
    three["keys"].erase(1);
    three["locks"].erase(0);
    Json many = three;
    for (int i = 0; i < 2000; ++i) {
        const std::string tag = "X" + std::to_string(i);
        many["keys"].push_back({{"tag", tag},
                                {"bitting", std::to_string(i % 100) + "-" + std::to_string(i / 100) + "-1-0-0-0-0-0-0-0-0-0"},
                                {"under", "T"}});
        many["locks"].push_back({{"label", tag}, {"keys", {tag, "T"}}});
    }
    const ks::Survey sc1 = read(surveyed_system());
    struct Case {
        const char* name;
        Json rec;
        std::function<void(ks::ExpandRequest&, const ks::Survey&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"count 0", surveyed_system(), [](ks::ExpandRequest& r, const ks::Survey&) { r.count = 0; },
         "ValueError: count is 0; it must be 1 to 10000"},
        {"count 10001", surveyed_system(), [](ks::ExpandRequest& r, const ks::Survey&) { r.count = 10001; },
         "ValueError: count is 10001; it must be 1 to 10000"},
        {"master without tag", surveyed_system(), [](ks::ExpandRequest& r, const ks::Survey&) { r.master = true; },
         "ValueError: a new master needs a tag"},
        {"master tag of a key", surveyed_system(),
         [](ks::ExpandRequest& r, const ks::Survey&) { r.master = true, r.tag = "B1"; },
         "ValueError: the tag B1 is in use by a key or lock of the survey"},
        {"master tag of a lock", surveyed_system(),
         [](ks::ExpandRequest& r, const ks::Survey&) { r.master = true, r.tag = "Entry B"; },
         "ValueError: the tag Entry B is in use by a key or lock of the survey"},
        {"tries", wide, [](ks::ExpandRequest&, const ks::Survey&) {},
         "LimitError: the expansion would try 1000000000000 bittings; at most 1000000 are tried"},
        {"work", many, [](ks::ExpandRequest&, const ks::Survey&) {},
         "LimitError: the expansion would check 1000000 bittings against 4005 keys and locks; at most 2000000000 "
         "checks are made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ks::Survey s = read(c.rec);
        ks::ExpandRequest r = request(s, "T" == s.keys[0].tag ? "T" : "A", 1);
        c.change(r, s);
        std::string got = "no failure";
        try {
            ks::survey_expand(s, r);
        } catch (const Error& e) {
            got = std::string(e.kind_name()) + ": " + e.what();
        }
        EXPECT_EQ(got, c.error);
    }
    // Just within the tries limit: a million candidates are tried without failing.
    const ks::Survey s3 = read(three);
    EXPECT_NO_THROW(ks::survey_expand(s3, request(s3, "T", 1)));
}

namespace {

// A random recorded system on SC1: a top key, masters each differing from it in one chamber,
// change keys differing from their master in one or two more, a room lock per change key, a
// lock per master, and per master a door pinned for its keys and some further depths.
Json random_system(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int> top(5);
    for (int& c : top) c = pick(2, 7);
    auto bitting = [](const std::vector<int>& cuts) { return ks::_bitting(cuts); };
    Json keys = Json::array(), locks = Json::array();
    keys.push_back({{"tag", "T"}, {"bitting", bitting(top)}, {"under", ""}});
    const int master_chamber = pick(0, 4);
    const int masters = pick(1, 3);
    for (int m = 0; m < masters; ++m) {
        std::vector<int> mc = top;
        mc[static_cast<size_t>(master_chamber)] = pick(0, 9);
        const std::string mt = "M" + std::to_string(m);
        keys.push_back({{"tag", mt}, {"bitting", bitting(mc)}, {"under", "T"}});
        locks.push_back({{"label", mt + " store"}, {"keys", {mt, "T"}}});
        Json door = {{"label", mt + " door"}, {"keys", Json::array()}};
        std::vector<std::set<int>> depths(5);
        for (size_t c = 0; c < 5; ++c) depths[c] = {mc[c], top[c]};
        const int change = pick(1, 4);
        for (int k = 0; k < change; ++k) {
            std::vector<int> kc = mc;
            for (int n = pick(1, 2); n > 0; --n) {
                int c = pick(0, 4);
                if (c == master_chamber && rng() % 2) c = (c + 1) % 5;  // now and then the master's chamber too
                kc[static_cast<size_t>(c)] = pick(0, 9);
            }
            const std::string kt = mt + "-" + std::to_string(k);
            keys.push_back({{"tag", kt}, {"bitting", bitting(kc)}, {"under", mt}});
            locks.push_back({{"label", kt}, {"keys", {kt, mt, "T"}}});
            door["keys"].push_back(kt);
            for (size_t c = 0; c < 5; ++c) depths[c].insert(kc[c]);
        }
        door["keys"].push_back(mt);
        door["keys"].push_back("T");
        for (size_t c = 0; c < 5; ++c) depths[c].insert({pick(0, 9), pick(0, 9)});
        Json chambers = Json::array();
        for (const std::set<int>& d : depths) {
            Json wafers = Json::array();
            for (auto it = std::next(d.begin()); it != d.end(); ++it) wafers.push_back(*it - *std::prev(it));
            chambers.push_back({{"bottom", *d.begin()}, {"wafers", wafers}});
        }
        door["chambers"] = chambers;
        locks.push_back(door);
    }
    return {{"keyway", "SC1"}, {"keys", keys}, {"locks", locks}};
}

// The record after the locksmith accepts: the new master and keys appended, a lock per new key
// for it and the keys above it, the new tags added to the `also` locks.
Json accepted(Json rec, const ks::Survey& s, const ks::ExpandRequest& r, const ks::Expansion& e) {
    std::vector<std::string> above;
    if (e.master) above.push_back(e.master->tag);
    for (int k = r.under; k >= 0; k = s.keys[static_cast<size_t>(k)].under) above.push_back(s.keys[static_cast<size_t>(k)].tag);
    std::vector<std::string> added;
    if (e.master) {
        rec["keys"].push_back({{"tag", e.master->tag}, {"bitting", ks::_bitting(e.master->cuts)}, {"under", e.master->under}});
        added.push_back(e.master->tag);
    }
    for (const ks::ProposedKey& k : e.keys) {
        rec["keys"].push_back({{"tag", k.tag}, {"bitting", ks::_bitting(k.cuts)}, {"under", k.under}});
        Json lock_keys = {k.tag};
        for (const std::string& t : above) lock_keys.push_back(t);
        rec["locks"].push_back({{"label", k.tag}, {"keys", lock_keys}});
        added.push_back(k.tag);
    }
    for (int l : r.also)
        for (const std::string& t : added) rec["locks"][static_cast<size_t>(l)]["keys"].push_back(t);
    return rec;
}

// Every (key, lock) pair where the key turns a lock that does not list it.
std::set<std::pair<std::string, std::string>> unplanned(const ks::Survey& s) {
    std::set<std::pair<std::string, std::string>> out;
    for (const ks::SurveyLock& l : s.locks)
        for (size_t k = 0; k < s.keys.size(); ++k)
            if (turns(l, s.keys[k].cuts) &&
                std::find(l.keys.begin(), l.keys.end(), static_cast<int>(k)) == l.keys.end())
                out.insert({s.keys[k].tag, l.label});
    return out;
}

// The rules read plainly, every candidate against every key and lock: how many change keys fit
// under `parent` (recorded, or a new master `extra` above them), for comparison with the indexed
// greedy. SC1: five chambers, depths 0-9, a depth set as bits.
using Sets = std::array<unsigned, 5>;

Sets sets_of(const std::vector<std::vector<int>>& keys) {
    Sets out{};
    for (const auto& k : keys)
        for (size_t c = 0; c < 5; ++c) out[c] |= 1u << k[c];
    return out;
}

bool near(const std::vector<int>& a, const Sets& sets) {
    for (size_t c = 0; c < 5; ++c)
        if (!(sets[c] & ((7u << a[c]) >> 1))) return false;  // a[c] - 1 .. a[c] + 1
    return true;
}

bool in(const std::vector<int>& a, const Sets& sets) {
    for (size_t c = 0; c < 5; ++c)
        if (!(sets[c] & (1u << a[c]))) return false;
    return true;
}

long long plain_room(const ks::Survey& s, const std::vector<int>& parent_cuts, std::vector<std::vector<int>> chain,
                     std::vector<int> chain_keys, int level, const std::vector<int>& varied,
                     const std::vector<int>& also, const std::vector<int>* extra) {
    std::vector<std::pair<unsigned long long, std::vector<int>>> order;
    const size_t tries = static_cast<size_t>(std::pow(10, varied.size()));
    for (size_t i = 0; i < tries; ++i) {
        std::vector<int> c = parent_cuts;
        size_t rest = i;
        for (size_t j = varied.size(); j-- > 0; rest /= 10) c[static_cast<size_t>(varied[j]) - 1] = static_cast<int>(rest % 10);
        auto with = chain;
        with.push_back(c);
        unsigned long long op = 1;
        for (unsigned d : sets_of(with)) op *= static_cast<unsigned long long>(__builtin_popcount(d));
        order.emplace_back(op, c);
    }
    std::sort(order.begin(), order.end());
    std::vector<Sets> keys, locks;  // every recorded key as a lock of its own; the locks not in `also`
    for (const auto& k : s.keys) keys.push_back(sets_of({k.cuts}));
    if (extra) keys.push_back(sets_of({*extra}));
    for (size_t l = 0; l < s.locks.size(); ++l) {
        if (std::find(also.begin(), also.end(), static_cast<int>(l)) != also.end()) continue;
        Sets sets{};
        for (size_t ch = 0; ch < 5; ++ch)
            for (int d : s.locks[l].chambers[ch].depths) sets[ch] |= 1u << d;
        locks.push_back(sets);
    }
    std::vector<std::vector<int>> higher, others;  // keys to file into; keys that must not turn a new lock
    for (size_t k = 0; k < s.keys.size(); ++k) {
        if (s.keys[k].level < level) higher.push_back(s.keys[k].cuts);
        if (std::find(chain_keys.begin(), chain_keys.end(), static_cast<int>(k)) == chain_keys.end())
            others.push_back(s.keys[k].cuts);
    }
    if (extra) higher.push_back(*extra);
    std::vector<Sets> taken_locks;
    long long room = 0;
    for (const auto& [op, c] : order) {
        bool ok = ks::_macs_flag(c, 7) == "ok";
        for (int l : also) ok = ok && turns(s.locks[static_cast<size_t>(l)], c);
        for (const Sets& k : keys) ok = ok && !near(c, k);
        for (const Sets& l : locks) ok = ok && !near(c, l);
        for (const auto& k : higher) ok = ok && !std::equal(c.begin(), c.end(), k.begin(), std::less_equal<int>());
        auto with = chain;
        with.push_back(c);
        const Sets mine = sets_of(with);
        for (const auto& k : others) ok = ok && !in(k, mine);
        for (const Sets& l : taken_locks) ok = ok && !in(c, l);
        if (!ok) continue;
        keys.push_back(sets_of({c}));
        others.push_back(c);
        taken_locks.push_back(mine);
        ++room;
    }
    return room;
}

}  // namespace

TEST(SurveyExpand, AcceptedProposalsKeepEveryRecordedLockAndAddNoInterchange) {
    std::mt19937 rng(18);
    int proposals = 0, with_master = 0, with_also = 0;
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Json rec = random_system(rng);
        const ks::Survey before = read(rec);
        ks::ExpandRequest r;
        r.master = rng() % 3 == 0;
        r.tag = "N";
        r.under = r.master ? 0 : 1 + static_cast<int>(rng() % (before.keys.size() - 1));
        if (!r.master && before.keys[static_cast<size_t>(r.under)].kind != ks::Kind::Master) r.under = 0;
        r.count = 1 + static_cast<long long>(rng() % 4);
        if (rng() % 2) {
            // The door of the master the keys go under (or of some master).
            const std::string door = (r.under == 0 ? std::string("M0") : before.keys[static_cast<size_t>(r.under)].tag) + " door";
            r.also = {lock_index(before, door)};
        }
        const ks::Expansion e = ks::survey_expand(before, r);
        if (e.room && (!r.master || e.master)) {
            // The indexes set aside nothing the plain rules would keep, and keep nothing they refuse.
            std::vector<std::vector<int>> chain;
            std::vector<int> chain_keys;
            for (int k = r.under; k >= 0; k = before.keys[static_cast<size_t>(k)].under) {
                chain.push_back(before.keys[static_cast<size_t>(k)].cuts);
                chain_keys.push_back(k);
            }
            const ks::SurveyKey& parent = before.keys[static_cast<size_t>(r.under)];
            if (e.master) chain.insert(chain.begin(), e.master->cuts);
            EXPECT_EQ(*e.room, plain_room(before, e.master ? e.master->cuts : parent.cuts, chain, chain_keys,
                                          parent.level + (e.master ? 2 : 1), e.chambers, r.also,
                                          e.master ? &e.master->cuts : nullptr));
        }
        if (e.refused) {
            ASSERT_TRUE(e.room);
            EXPECT_LT(*e.room, r.count);
            continue;
        }
        ++proposals;
        with_master += e.master ? 1 : 0;
        with_also += r.also.empty() ? 0 : 1;
        ASSERT_EQ(e.keys.size(), static_cast<size_t>(r.count));
        const ks::Survey after = read(accepted(rec, before, r, e));
        for (size_t l = 0; l < before.locks.size(); ++l) {
            SCOPED_TRACE(before.locks[l].label);
            for (size_t c = 0; c < 5; ++c) {
                const auto& was = before.locks[l].chambers[c].depths;
                const auto& is = after.locks[l].chambers[c].depths;
                EXPECT_EQ(std::vector<int>(was.begin(), was.end()), std::vector<int>(is.begin(), is.end()));
            }
        }
        EXPECT_EQ(unplanned(after), unplanned(before));
        for (const ks::ProposedKey& k : e.keys)
            EXPECT_EQ(ks::_macs_flag(k.cuts, 7), "ok");
    }
    // The random systems exercise every path: proposals, new masters, also locks.
    EXPECT_GT(proposals, 30);
    EXPECT_GT(with_master, 5);
    EXPECT_GT(with_also, 5);
}
