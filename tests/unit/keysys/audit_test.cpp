/*
 * Tests the key system audit against the sample system and against a brute-force reading of the
 * rules on random systems. A system is generated, pinned into room cylinders and entry doors, then
 * audited, in that order. Per lock, the audit gives the bittings it operates, the keys that fit
 * and the keys fitting without being pinned for it; it also counts interchange, ranks incidental
 * masters and lists keys that fit under others. opens must name every lock a bitting turns.
 * Oversized systems and foreign locks must raise errors, and read_bitting must accept only digit
 * strings or dashed numbers of the right count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "core/error.h"
#include "keysys/audit.h"
#include "sample.h"

namespace ks = tolvik::keysys;
using tolvik::core::Error;
using tolvik::core::Json;
using tolvik::testing::sample_system;

namespace {

// Keeps the rooms and doors beside the audit because audit lock indices count rooms first, then
// doors.
struct Audited {
    ks::Generation gen;
    std::vector<ks::Cylinder> rooms, doors;
    ks::Audit audit;
};

// Runs the steps in their needed order: generate with the default keyways, pin rooms, build entry
// doors, then audit all three.
Audited audited(const Json& system) {
    Audited a;
    a.gen = ks::generate(ks::DEFAULT_KEYWAYS(), system);
    a.rooms = ks::pinning(a.gen);
    a.doors = ks::entry_doors(a.gen);
    a.audit = ks::audit(a.gen, a.rooms, a.doors);
    return a;
}

// Throwing on an unknown label makes a misspelled label fail the test instead of reading a wrong
// lock.
const ks::LockAudit& lock(const Audited& a, const std::string& label) {
    for (const ks::LockAudit& l : a.audit.locks)
        if (l.label == label) return l;
    throw std::runtime_error("no lock " + label);
}

std::vector<std::string> ids(const ks::Generation& gen, const std::vector<int>& nodes) {
    std::vector<std::string> out;
    for (int n : nodes) out.push_back(gen.nodes[static_cast<size_t>(n)].id);
    return out;
}

// An index at or past the room count is a door, found by subtracting the room count: with 32
// rooms, index 33 is door 1.
std::string label_of(const Audited& a, size_t lock) {
    return lock < a.rooms.size() ? a.rooms[lock].label : a.doors[lock - a.rooms.size()].label;
}

}  // namespace

TEST(Audit, SampleSystemIsSound) {
    Audited a = audited(sample_system());
    ASSERT_EQ(a.audit.locks.size(), 40u);
    EXPECT_EQ(a.audit.locks.front().label, "111");
    EXPECT_EQ(a.audit.locks[32].label, "Entry 110");
    EXPECT_EQ(a.audit.interchange, 0);

    struct Want { const char* label; const char* kind; unsigned long long operating; long long keys; unsigned long long incidental; };
    // Operating bittings split into ones some key has and incidental ones no key has: room 111 has
    // 8 = 3 + 5 and Entry 180 has 20 = 6 + 14.
    for (const Want& w : {Want{"111", "room", 8, 3, 5}, Want{"Entry 180", "door", 20, 6, 14}}) {
        const ks::LockAudit& l = lock(a, w.label);
        EXPECT_EQ(l.kind, w.kind) << w.label;
        EXPECT_EQ(l.operating, w.operating) << w.label;
        EXPECT_EQ(l.keys, w.keys) << w.label;
        EXPECT_TRUE(l.unplanned.empty()) << w.label;
        EXPECT_EQ(l.incidental, w.incidental) << w.label;
    }

    // 44130: chamber 1 of apartments 1-4 with the TMK's chamber 2 turns all their rooms and doors.
    EXPECT_EQ(a.audit.incidental_masters, 34);
    ASSERT_FALSE(a.audit.top.empty());
    const ks::IncidentalMaster& first = a.audit.top[0];
    EXPECT_EQ(first.bitting, "44130");
    EXPECT_EQ(first.locks, 20);
    std::vector<std::string> labels;
    for (size_t l : first.first_locks) labels.push_back(label_of(a, l));
    EXPECT_EQ(labels, (std::vector<std::string>{"111", "112", "113", "114", "121", "122", "123", "124", "131", "132"}));
    // The top list stops at 20 and is ordered by lock count falling, then by bitting text rising.
    EXPECT_EQ(a.audit.top.size(), 20u);
    for (size_t i = 1; i < a.audit.top.size(); ++i) {
        const auto& p = a.audit.top[i - 1];
        const auto& q = a.audit.top[i];
        EXPECT_TRUE(p.locks > q.locks || (p.locks == q.locks && p.bitting < q.bitting)) << i;
    }
    EXPECT_TRUE(a.audit.cut_down.empty());

    // These cuts spell 44130, which no key has, so opens reports key -1 and the same 20 locks
    // counted above, none of them designed.
    ks::Opening lost = ks::opens(a.gen, a.rooms, a.doors, {4, 4, 1, 3, 0});
    EXPECT_EQ(lost.key, -1);
    EXPECT_EQ(lost.locks.size(), 20u);
    EXPECT_TRUE(std::none_of(lost.locks.begin(), lost.locks.end(), [](const ks::LockTurn& t) { return t.designed; }));

    // Bitting 40132 belongs to node 9; it turns only its own room and entry door, both as
    // designed.
    ks::Opening ck1 = ks::opens(a.gen, a.rooms, a.doors, {4, 0, 1, 3, 2});
    ASSERT_EQ(ck1.key, 9);  // CK 1
    ASSERT_EQ(ck1.locks.size(), 2u);
    EXPECT_EQ(label_of(a, ck1.locks[0].lock), "111");
    EXPECT_EQ(label_of(a, ck1.locks[1].lock), "Entry 110");
    EXPECT_TRUE(ck1.locks[0].designed && ck1.locks[1].designed);
}

TEST(Audit, ChangeKeyCutLikeItsMasterTurnsItsNeighboursRooms) {
    Json system = sample_system();
    // Letting the fifth chamber offer the TMK's own cut makes change keys turn rooms they were not
    // pinned for: 24 unplanned key-lock pairs in all.
    system["chambers"][4]["opts"] = Json::array({0, 2, 4, 6});  // 0 is the TMK's cut there
    Audited a = audited(system);
    EXPECT_EQ(a.audit.interchange, 24);
    for (const char* label : {"112", "113", "114"}) EXPECT_EQ(ids(a.gen, lock(a, label).unplanned), (std::vector<std::string>{"CK 1"}));
    EXPECT_EQ(ids(a.gen, lock(a, "184").unplanned), (std::vector<std::string>{"CK 29"}));
    EXPECT_TRUE(lock(a, "111").unplanned.empty());
    EXPECT_TRUE(lock(a, "Entry 110").unplanned.empty());
    // Two keys cut alike are two keys but one bitting.
    EXPECT_EQ(lock(a, "111").keys, 3);
    // Cutting alike leaves room 111 operating 4 bittings: 2 held by its three keys and 2
    // incidental, down from 8 and 5.
    EXPECT_EQ(lock(a, "111").operating, 4u);
    EXPECT_EQ(lock(a, "111").incidental, 2u);
}

TEST(Audit, ChangeKeysFiledIntoMastersWhenTheTopMasterCutIsDeepest) {
    Json system = sample_system();
    // With the TMK's fifth cut raised to 9, all 32 change keys fit under some master, each of
    // their cuts no deeper than the master's: CK 1 under eight, CK 32 under M2-8 alone.
    system["tmk"][4] = 9;
    Audited a = audited(system);
    ASSERT_EQ(a.audit.cut_down.size(), 32u);
    EXPECT_EQ(a.gen.nodes[static_cast<size_t>(a.audit.cut_down[0].key)].id, "CK 1");
    EXPECT_EQ(ids(a.gen, a.audit.cut_down[0].to),
              (std::vector<std::string>{"M2-1", "M2-2", "M2-3", "M2-4", "M2-5", "M2-6", "M2-7", "M2-8"}));
    EXPECT_EQ(a.gen.nodes[static_cast<size_t>(a.audit.cut_down[31].key)].id, "CK 32");
    EXPECT_EQ(ids(a.gen, a.audit.cut_down[31].to), (std::vector<std::string>{"M2-8"}));
}

TEST(Audit, RefusedBeyondTheBittingsItMayTest) {
    // 6,144 rooms of 12 chambers with two depths each (4,096 bittings) and three doors.
    Json system = Json::parse(R"({"keyway": "WIDE", "pins": 12, "dmin": 0, "dmax": 9, "macs": 9, "levels": 3,
        "tmk": [0,0,0,0,0,0,0,0,0,0,0,0], "coding": {"enabled": false}})");
    system["chambers"] = Json::array({Json::parse(R"({"role": 2, "opts": [2, 4, 6]})")});
    for (int i = 0; i < 11; ++i) system["chambers"].push_back(Json::parse(R"({"role": 3, "opts": [2, 4]})"));
    ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), system);
    auto rooms = ks::pinning(gen);
    auto doors = ks::entry_doors(gen);
    try {
        ks::audit(gen, rooms, doors);
        FAIL() << "no refusal";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Limit);
        // The Limit error's message must carry both figures checked below.
        const std::string message = e.what();
        EXPECT_NE(message.find("26228706"), std::string::npos) << message;
        EXPECT_NE(message.find("20000000"), std::string::npos) << message;
    }
}

TEST(Audit, LocksThatDoNotBelongToTheSystemAreRefused) {
    ks::Generation gen = ks::generate(ks::DEFAULT_KEYWAYS(), sample_system());
    auto rooms = ks::pinning(gen);
    // Dropping the last room makes the lock list disagree with the generation, and the audit must
    // refuse it.
    rooms.pop_back();
    EXPECT_THROW(ks::audit(gen, rooms, {}), Error);
}

TEST(ReadBitting, DigitsOrDashedNumbers) {
    // Dashes allow blanks around parts, leading zeros and cuts above 9, such as 10 and 11; plain
    // digits allow blanks only at the ends.
    const std::vector<std::pair<const char*, std::vector<int>>> good = {
        {"24130", {2, 4, 1, 3, 0}},
        {"  24130\t", {2, 4, 1, 3, 0}},
        {"10-2-3-0-11", {10, 2, 3, 0, 11}},
        {" 2 - 4-1-3-0 ", {2, 4, 1, 3, 0}},
        {"02-4-1-3-0", {2, 4, 1, 3, 0}},
    };
    for (const auto& [text, cuts] : good) EXPECT_EQ(ks::read_bitting(text, 5), cuts) << text;
    // Wrong counts, letters, an inner blank without dashes, empty or edge parts and a part too
    // large all fail. reads_as_bitting must agree with read_bitting, and the message must name the
    // 5 expected cuts.
    for (const char* bad : {"", "2413", "241300", "24a30", "2 4130", "1-2-3-4", "1-2-3-4-5-6", "1--2-3-4",
                            "-1-2-3-4", "1-2-3-4-", "1-2-x-4-5", "1-2-3-4-99999999999"}) {
        EXPECT_FALSE(ks::reads_as_bitting(bad, 5)) << bad;
        try {
            ks::read_bitting(bad, 5);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), tolvik::core::ErrorKind::Value);
            EXPECT_NE(std::string(e.what()).find("5 cuts"), std::string::npos) << e.what();
        }
    }
}

// Random small systems against a plain reading of the rules: every bitting of every lock's
// product tried against every key.
namespace {

using Cuts = std::vector<int>;

// Uses the library's own bitting text, so text ordering here matches the audit's.
std::string text_of(const Cuts& cuts) { return ks::_bitting(cuts); }

bool in_product(const ks::Cylinder& c, const Cuts& cuts) {
    for (size_t ch = 0; ch < cuts.size(); ++ch) {
        const auto& d = c.chambers[ch].depths;
        if (std::find(d.begin(), d.end(), cuts[ch]) == d.end()) return false;
    }
    return true;
}

// Builds the cross product of the chambers' depths from one empty bitting: chambers with 2 and 3
// depths give 6 bittings.
std::vector<Cuts> product(const ks::Cylinder& c) {
    std::vector<Cuts> out{{}};
    for (const auto& s : c.chambers) {
        std::vector<Cuts> next;
        for (const Cuts& p : out)
            for (int d : s.depths) {
                next.push_back(p);
                next.back().push_back(d);
            }
        out.swap(next);
    }
    return out;
}

// Draws 2 to 5 pins, depths up to 4 to 11 and 2 to 4 levels, with coding off; each chamber gets a
// role from 1 to levels.
Json random_system(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int pins = pick(2, 5), dmax = pick(4, 11), levels = pick(2, 4);
    Json system = Json::object();
    system["keyway"] = "RANDOM";
    system["pins"] = pins;
    system["dmin"] = 0;
    system["dmax"] = dmax;
    system["macs"] = 20;
    system["levels"] = levels;
    system["coding"] = Json::object({{"enabled", false}});
    // Every other system lets an option equal the TMK's cut, so that keys are cut alike and
    // cross into each other's locks.
    const bool alike = pick(0, 1) == 1;
    Json tmk = Json::array(), chambers = Json::array();
    for (int ch = 0; ch < pins; ++ch) {
        const int cut = pick(0, dmax);
        tmk.push_back(cut);
        std::vector<int> opts;
        const int wanted = pick(1, 3);
        // Options are distinct, up to three, found within 20 tries, so a chamber may end with
        // fewer than wanted.
        for (int tries = 0; tries < 20 && static_cast<int>(opts.size()) < wanted; ++tries) {
            int o = pick(0, dmax);
            if ((alike || o != cut) && std::find(opts.begin(), opts.end(), o) == opts.end()) opts.push_back(o);
        }
        chambers.push_back(Json::object({{"role", pick(1, levels)}, {"opts", opts}}));
    }
    system["tmk"] = tmk;
    system["chambers"] = chambers;
    return system;
}

}  // namespace

TEST(Audit, AgreesWithAPlainReadingOnRandomSystems) {
    // The fixed seed gives the same 300 systems on every run.
    std::mt19937 rng(20250305);
    int checked = 0, crossed = 0;
    for (int round = 0; round < 300; ++round) {
        const Json system = random_system(rng);
        SCOPED_TRACE(system.dump());
        Audited a = audited(system);
        const ks::Generation& gen = a.gen;
        const size_t pins = static_cast<size_t>(gen.spec.pins);
        std::vector<const ks::Cylinder*> locks;
        for (const auto& c : a.rooms) locks.push_back(&c);
        for (const auto& c : a.doors) locks.push_back(&c);
        ASSERT_EQ(a.audit.locks.size(), locks.size());

        // The keys each lock was pinned for: a room its change key's chain, a door its group.
        std::vector<std::set<int>> designed(locks.size());
        size_t room = 0, door = a.rooms.size();
        // A node at the deepest level is a change key and takes the next room, pinned for its
        // whole chain up to the root. A level-2 node takes the next door, pinned for node 0 and
        // every node whose chain passes through it.
        for (size_t i = 0; i < gen.nodes.size(); ++i) {
            if (gen.nodes[i].level == gen.levels)
                for (int k = static_cast<int>(i); k >= 0; k = gen.nodes[static_cast<size_t>(k)].parent)
                    designed[room].insert(k);
            room += gen.nodes[i].level == gen.levels;
            if (gen.nodes[i].level == 2 && !a.doors.empty()) {
                designed[door].insert(0);
                for (size_t j = 0; j < gen.nodes.size(); ++j)
                    for (int k = static_cast<int>(j); k >= 0; k = gen.nodes[static_cast<size_t>(k)].parent)
                        if (k == static_cast<int>(i)) designed[door].insert(static_cast<int>(j));
                ++door;
            }
        }

        std::map<Cuts, std::vector<int>> keys_cut;  // every key with those cuts, in node order
        for (size_t i = 0; i < gen.nodes.size(); ++i) keys_cut[gen.nodes[i].cuts].push_back(static_cast<int>(i));
        // Keys cut alike share one map entry, so a smaller map means some keys are not distinct.
        const bool distinct = keys_cut.size() == gen.nodes.size();
        std::map<Cuts, std::vector<size_t>> incidental_locks;
        long long interchange = 0;
        for (size_t l = 0; l < locks.size(); ++l) {
            const ks::LockAudit& got = a.audit.locks[l];
            EXPECT_EQ(got.label, locks[l]->label);
            EXPECT_EQ(got.operating, locks[l]->phantom);
            long long keys = 0, key_bittings = 0;
            unsigned long long incidental = 0;
            std::vector<int> unplanned;
            // A product bitting with no key is incidental and recorded per bitting. Otherwise each
            // key holding it counts, and is unplanned when the lock was not pinned for it.
            for (const Cuts& b : product(*locks[l])) {
                auto k = keys_cut.find(b);
                if (k == keys_cut.end()) {
                    ++incidental;
                    incidental_locks[b].push_back(l);
                    continue;
                }
                ++key_bittings;
                for (int node : k->second) {
                    ++keys;
                    if (!designed[l].count(node)) unplanned.push_back(node);
                }
            }
            std::sort(unplanned.begin(), unplanned.end());
            EXPECT_EQ(got.keys, keys);
            EXPECT_EQ(got.incidental, incidental);
            // Operating always equals key bittings plus incidental; the key count replaces key
            // bittings only when every key is distinct.
            EXPECT_EQ(key_bittings + static_cast<long long>(got.incidental), static_cast<long long>(got.operating));
            if (distinct) EXPECT_EQ(got.keys + static_cast<long long>(got.incidental), static_cast<long long>(got.operating));
            EXPECT_EQ(got.unplanned, unplanned) << got.label;
            interchange += static_cast<long long>(unplanned.size());
        }
        EXPECT_EQ(a.audit.interchange, interchange);

        // Incidental masters: count, order (most locks, then bitting text) and the locks named.
        std::vector<std::pair<long long, std::string>> masters;
        // An incidental bitting turning two or more locks is a master; sorting negated lock counts
        // with the text puts most locks first, then text order.
        for (const auto& [cuts, ls] : incidental_locks)
            if (ls.size() >= 2) masters.emplace_back(-static_cast<long long>(ls.size()), text_of(cuts));
        std::sort(masters.begin(), masters.end());
        EXPECT_EQ(a.audit.incidental_masters, static_cast<long long>(masters.size()));
        ASSERT_EQ(a.audit.top.size(), std::min<size_t>(20, masters.size()));
        for (size_t i = 0; i < a.audit.top.size(); ++i) {
            const ks::IncidentalMaster& m = a.audit.top[i];
            EXPECT_EQ(m.bitting, masters[i].second);
            EXPECT_EQ(m.locks, -masters[i].first);
            // Locks were appended in rising index order, so the first ten of them are the expected
            // first_locks.
            std::vector<size_t> first = incidental_locks.at(m.cuts);
            if (first.size() > 10) first.resize(10);
            EXPECT_EQ(m.first_locks, first);
            // What opens says of the same bitting.
            ks::Opening o = ks::opens(gen, a.rooms, a.doors, m.cuts);
            EXPECT_EQ(o.key, -1);
            EXPECT_EQ(static_cast<long long>(o.locks.size()), m.locks);
        }

        // opens for every key and for random bittings: exactly the locks whose product holds it;
        // for a key, the locks where the audit lists it as unplanned are those not designed.
        std::vector<Cuts> tries;
        for (const auto& n : gen.nodes) tries.push_back(n.cuts);
        for (int t = 0; t < 10; ++t) {
            Cuts c(pins);
            for (int& x : c) x = std::uniform_int_distribution<int>(0, gen.spec.dmax)(rng);
            tries.push_back(c);
        }
        // opens must name exactly the locks whose product holds the bitting and report the first
        // key in node order with those cuts. A lock counts as designed only if pinned for that
        // key, and the audit must list the key as unplanned at exactly the other locks.
        for (const Cuts& c : tries) {
            ks::Opening o = ks::opens(gen, a.rooms, a.doors, c);
            auto k = keys_cut.find(c);
            EXPECT_EQ(o.key, k == keys_cut.end() ? -1 : k->second.front());
            std::vector<size_t> want, got, undesigned;
            for (size_t l = 0; l < locks.size(); ++l)
                if (in_product(*locks[l], c)) want.push_back(l);
            for (const auto& t : o.locks) {
                got.push_back(t.lock);
                EXPECT_EQ(t.designed, o.key >= 0 && designed[t.lock].count(o.key) > 0);
                if (o.key >= 0 && !t.designed) undesigned.push_back(t.lock);
            }
            EXPECT_EQ(got, want);
            if (o.key < 0) continue;
            std::vector<size_t> listed;
            for (size_t l = 0; l < locks.size(); ++l) {
                const auto& u = a.audit.locks[l].unplanned;
                if (std::find(u.begin(), u.end(), o.key) != u.end()) listed.push_back(l);
            }
            EXPECT_EQ(listed, undesigned);
        }

        // Cut down: every pair of keys of different levels.
        std::vector<ks::CutDown> cut;
        // Key k fits under h when h has a lower level number, is not cut alike and no cut of k
        // exceeds h's. Both lists keep node order, and keys with no such h are left out.
        for (size_t k = 0; k < gen.nodes.size(); ++k) {
            ks::CutDown c{static_cast<int>(k), {}};
            for (size_t h = 0; h < gen.nodes.size(); ++h) {
                if (gen.nodes[h].level >= gen.nodes[k].level || gen.nodes[h].cuts == gen.nodes[k].cuts) continue;
                bool fits = true;
                for (size_t ch = 0; ch < pins; ++ch) fits = fits && gen.nodes[k].cuts[ch] <= gen.nodes[h].cuts[ch];
                if (fits) c.to.push_back(static_cast<int>(h));
            }
            if (!c.to.empty()) cut.push_back(c);
        }
        ASSERT_EQ(a.audit.cut_down.size(), cut.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(a.audit.cut_down[i].key, cut[i].key);
            EXPECT_EQ(a.audit.cut_down[i].to, cut[i].to);
        }
        // A round counts as checked when it has locks and as crossed when some key turns a lock it
        // was not pinned for.
        checked += !a.audit.locks.empty();
        crossed += a.audit.interchange > 0;
    }
    // The random systems reach the paths that matter: locks to audit, and keys crossing over.
    EXPECT_GT(checked, 200);
    EXPECT_GT(crossed, 30);
}
