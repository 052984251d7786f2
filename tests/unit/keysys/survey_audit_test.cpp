// The audit over recorded locks, each meant for the keys it lists, checked against a plain count
// on random records: keys whose every cut is shallower than a key's of a smaller level, the keys
// and other bittings each lock turns, and locks pinned for depths no key has.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "keysys/audit.h"
#include "keysys/survey.h"

namespace ks = tolvik::keysys;
using tolvik::core::Json;

namespace {

// Writes each cut as one character, so with cuts 0-4 the cuts {2,0,4,1} become "2041".
std::string digits(const std::vector<int>& cuts) {
    std::string out;
    for (int c : cuts) out += static_cast<char>('0' + c);
    return out;
}

// A record of `count` keys on a 4-chamber keyway, cuts 0-4, each key under a random earlier one;
// locks list a few random keys, and every third has random stacks of its own (up to depth 10).
Json random_record(std::mt19937& rng, int count) {
    std::uniform_int_distribution<int> depth(0, 4);
    Json keys = Json::array(), locks = Json::array();
    for (int i = 0; i < count; ++i) {
        std::vector<int> cuts(4);
        for (int& c : cuts) c = depth(rng);
        Json key = Json::object();
        key["tag"] = "K" + std::to_string(i);
        key["bitting"] = digits(cuts);
        // K0 has an empty "under" and so is the top; each later key hangs under a lower index, so
        // the chain from any key reaches K0 without a cycle.
        key["under"] = i == 0 ? std::string() : "K" + std::to_string(std::uniform_int_distribution<int>(0, i - 1)(rng));
        keys.push_back(key);
    }
    // With 40 keys this makes 20 locks. Listed tags are drawn with replacement, so a lock may list
    // one key twice.
    for (int l = 0; l < count / 2; ++l) {
        Json lock = Json::object();
        lock["label"] = "L" + std::to_string(l);
        Json listed = Json::array();
        for (int n = std::uniform_int_distribution<int>(1, 3)(rng); n > 0; --n)
            listed.push_back("K" + std::to_string(std::uniform_int_distribution<int>(0, count - 1)(rng)));
        lock["keys"] = listed;
        // Only locks 0, 3, 6, … get stacks. The rest have no chambers, and turns() counts them as
        // turning nothing.
        if (l % 3 == 0) {
            Json stacks = Json::array();
            for (int ch = 0; ch < 4; ++ch) {
                Json wafers = Json::array();
                for (int w = std::uniform_int_distribution<int>(0, 2)(rng); w > 0; --w)
                    wafers.push_back(std::uniform_int_distribution<int>(1, 3)(rng));
                stacks.push_back(Json{{"bottom", depth(rng)}, {"wafers", wafers}});
            }
            lock["chambers"] = stacks;
        }
        locks.push_back(lock);
    }
    return Json{{"keyway", "custom"}, {"pins", 4}, {"dmin", 0}, {"dmax", 9}, {"keys", keys}, {"locks", locks}};
}

// A bitting turns a lock when each chamber's depth set holds that chamber's cut. This reads
// lock.chambers[ch] for every cut, so it expects as many chambers as cuts.
bool turns(const ks::SurveyLock& lock, const std::vector<int>& cuts) {
    if (lock.chambers.empty()) return false;
    for (size_t ch = 0; ch < cuts.size(); ++ch) {
        const auto& d = lock.chambers[ch].depths;
        if (std::find(d.begin(), d.end(), cuts[ch]) == d.end()) return false;
    }
    return true;
}

}  // namespace

TEST(SurveyAudit, AgreesWithAPlainCountOnRandomRecords) {
    // A fixed seed makes every round, and any failure, repeat the same way.
    std::mt19937 rng(18);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const ks::Survey s = ks::read_survey(ks::DEFAULT_KEYWAYS(), random_record(rng, 40));
        const ks::Generation gen = ks::key_tree(s);
        const auto locks = ks::lock_cylinders(s);
        const auto meant = ks::meant_keys(s);
        const ks::Audit a = ks::audit_listed(gen, locks, meant);

        // Recorded bittings as text, compared with _bitting output below, so a bitting counts as
        // incidental only if no key carries it.
        std::set<std::string> key_bittings;
        for (const ks::SurveyKey& k : s.keys) key_bittings.insert(k.bitting);
        // For each bitting that no key has, this counts how many locks it turns. One turning two
        // or more locks counts as an incidental master at the check after the loop.
        std::map<std::string, long long> incidental_locks;
        long long interchange = 0;
        ASSERT_EQ(a.locks.size(), s.locks.size());
        for (size_t l = 0; l < s.locks.size(); ++l) {
            const ks::SurveyLock& lock = s.locks[l];
            long long keys = 0;
            std::vector<int> unplanned;
            for (size_t k = 0; k < s.keys.size(); ++k) {
                if (!turns(lock, s.keys[k].cuts)) continue;
                ++keys;
                // Keys that turn the lock without being listed, kept in key index order to match
                // the audit's list.
                if (std::find(lock.keys.begin(), lock.keys.end(), static_cast<int>(k)) == lock.keys.end())
                    unplanned.push_back(static_cast<int>(k));
            }
            unsigned long long operating = 0, incidental = 0;
            std::vector<int> cuts(4);
            // Chambers 0-15 cover the deepest recorded depth of 10. For locks without chambers the
            // loop is skipped, so operating and incidental stay 0.
            for (int b = 0; b < 65536 && !lock.chambers.empty(); ++b) {  // every bitting of depths 0-15
                // Reads b as base 16 with the last chamber lowest: b = 419 = 1·256 + 10·16 + 3
                // gives cuts {0, 1, 10, 3}.
                for (int ch = 3, v = b; ch >= 0; --ch, v /= 16) cuts[static_cast<size_t>(ch)] = v % 16;
                if (!turns(lock, cuts)) continue;
                ++operating;
                const std::string text = ks::_bitting(cuts);
                if (!key_bittings.count(text)) {
                    ++incidental;
                    ++incidental_locks[text];
                }
            }
            EXPECT_EQ(a.locks[l].operating, operating) << lock.label;
            EXPECT_EQ(a.locks[l].keys, keys) << lock.label;
            EXPECT_EQ(a.locks[l].unplanned, unplanned) << lock.label;
            EXPECT_EQ(a.locks[l].incidental, incidental) << lock.label;
            // The audit's interchange is the sum of every lock's unplanned keys.
            interchange += static_cast<long long>(unplanned.size());
        }
        EXPECT_EQ(a.interchange, interchange);
        EXPECT_EQ(a.incidental_masters,
                  std::count_if(incidental_locks.begin(), incidental_locks.end(), [](const auto& e) { return e.second >= 2; }));

        // Pairs of key index and the keys of smaller level it could be filed from, in key order.
        std::vector<std::pair<int, std::vector<int>>> cut_down;
        for (size_t k = 0; k < s.keys.size(); ++k) {
            std::vector<int> to;
            for (size_t h = 0; h < s.keys.size(); ++h) {
                // Skips keys of equal or greater level and identical cuts. For example, a level-2
                // key 1203 against a level-1 key 2204 passes, since 1≤2, 2≤2, 0≤0 and 3≤4.
                if (s.keys[h].level >= s.keys[k].level || s.keys[h].cuts == s.keys[k].cuts) continue;
                bool shallower = true;
                for (size_t ch = 0; ch < 4; ++ch) shallower = shallower && s.keys[k].cuts[ch] <= s.keys[h].cuts[ch];
                if (shallower) to.push_back(static_cast<int>(h));
            }
            if (!to.empty()) cut_down.emplace_back(static_cast<int>(k), to);
        }
        ASSERT_EQ(a.cut_down.size(), cut_down.size());
        for (size_t i = 0; i < cut_down.size(); ++i) {
            EXPECT_EQ(a.cut_down[i].key, cut_down[i].first);
            EXPECT_EQ(a.cut_down[i].to, cut_down[i].second);
        }
    }
}
