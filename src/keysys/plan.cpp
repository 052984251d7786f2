/*
 * Plans automatic master keying in two stages. First, Enumeration walks the levels from 2 upward
 * and, at each level, tries up to six FactorSearch plans: sets of free chambers and factors whose
 * product reaches the keys wanted per parent. Plans are memoized by level and by the chambers
 * already used, and at most 24 completed assignments are kept. Second, _depths_for gives each
 * completed assignment depth options around the TMK cuts and counts MACS breaks with
 * _count_macs_breaks. auto_plan keeps the best assignment and explains it in notes; shared step
 * and branch budgets stop the search early, keeping the best found so far.
 */
#include "keysys/plan.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/error.h"
#include "core/values.h"
#include "keysys/generate.h"
#include "keysys/limits.h"
#include "keysys/plan_detail.h"
#include "keysys/key_count.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

using core::fail;
using namespace detail;

namespace {

// ---- Factor plans ----------------------------------------------------------------------------

struct FactorSearch {
    long long n;
    const std::vector<std::pair<int, int>>& pool;
    size_t keep;
    // Decremented once per search call; Enumeration passes its own counter, so one budget spans
    // every level's searches.
    long long* budget;
    bool stopped = false;
    // Saturating products; for capacities [3,4] this is [12,4,1], so a subtree is pruned when
    // product times reach[pos] is still below n.
    std::vector<long long> reach;               // product of the capacities from each position on
    std::vector<std::vector<int>> caps_after;  // capacities from each position on, largest first
    std::vector<std::pair<FactorPlan, long long>> kept;  // best first, with their record order
    long long recorded = 0;
    std::vector<Pick> picks;

    // Builds the suffix tables from the back so each entry extends the one after it; capacities
    // below zero count as 0 in reach.
    FactorSearch(long long n_, const std::vector<std::pair<int, int>>& pool_, size_t keep_, long long* budget_)
        : n(n_), pool(pool_), keep(keep_), budget(budget_) {
        size_t m = pool.size();
        reach.assign(m + 1, 1);
        caps_after.resize(m + 1);
        for (size_t i = m; i-- > 0;) {
            reach[i] = mul_sat(reach[i + 1], std::max(pool[i].second, 0));
            caps_after[i] = caps_after[i + 1];
            caps_after[i].insert(std::upper_bound(caps_after[i].begin(), caps_after[i].end(), pool[i].second,
                                                  std::greater<int>()),
                                 pool[i].second);
        }
    }

    // Takes copies so that sorting leaves the callers' pick order intact; compares the picks as
    // multisets ordered by chamber, then factor.
    static bool same_set(std::vector<Pick> a, std::vector<Pick> b) {
        if (a.size() != b.size()) return false;
        auto less = [](const Pick& x, const Pick& y) {
            return x.chamber != y.chamber ? x.chamber < y.chamber : x.factor < y.factor;
        };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        return a == b;
    }

    // Scores compare lexicographically. For n=10 with picks (c0,3),(c1,4) at pool places 0 and 1,
    // the product is 12 and the score is {2,2,7,1}. A saturated product is given the largest
    // possible waste.
    void record(long long product, long long sum_f, long long sum_pos) {
        const std::array<long long, 4> score{product == LLONG_MAX ? LLONG_MAX : product - n,
                                             static_cast<long long>(picks.size()), sum_f, sum_pos};
        const long long order = recorded++;
        // When full, a plan that only ties the worst kept one is dropped, so on equal scores the
        // earlier plan stays.
        if (kept.size() == keep && !(score < kept.back().first.score)) return;
        // A plan with the same picks as a kept one replaces it only when strictly better. Equal
        // picks have equal products, counts and factor sums, so only those are compared.
        for (size_t i = 0; i < kept.size(); ++i) {
            const auto& other = kept[i].first.score;
            if (other[0] != score[0] || other[1] != score[1] || other[2] != score[2]) continue;
            if (!same_set(kept[i].first.picks, picks)) continue;
            if (!(score < other)) return;
            kept.erase(kept.begin() + static_cast<long>(i));
            break;
        }
        FactorPlan plan;
        plan.picks = picks;
        plan.product = product;
        plan.score = score;
        // upper_bound places the plan after any equal scores, keeping first-found order among
        // ties.
        auto at = std::upper_bound(kept.begin(), kept.end(), score,
                                   [](const std::array<long long, 4>& s, const std::pair<FactorPlan, long long>& k) {
                                       return s < k.first.score;
                                   });
        kept.insert(at, {std::move(plan), order});
        if (kept.size() > keep) kept.pop_back();
    }

    // Fewest further picks from position `pos` that can bring `product` to n.
    long long picks_needed(size_t pos, long long product) const {
        // Greedy over the largest capacities first gives a lower bound. For n=12, product 1 and
        // capacities [4,3,2]: 4, then 12, so 2 picks.
        long long p = product, count = 0;
        for (int cap : caps_after[pos]) {
            if (p >= n) break;
            p = mul_sat(p, std::max(cap, 0));
            ++count;
        }
        // A quarter of LLONG_MAX lets the caller add the pick count without overflowing.
        return p >= n ? count : LLONG_MAX / 4;
    }

    void search(size_t pos, long long product, long long sum_f, long long sum_pos) {
        if (stopped) return;
        if (budget && --*budget < 0) {
            stopped = true;
            return;
        }
        // Once n is reached, further picks only raise waste and the pick count, so the branch ends
        // here.
        if (product >= n) {
            record(product, sum_f, sum_pos);
            return;
        }
        if (pos == pool.size()) return;
        // No plan below here: the capacities left cannot reach n.
        if (mul_sat(product, reach[pos]) < n) return;
        // No plan below here can beat the kept ones: they waste nothing and use fewer chambers.
        if (kept.size() == keep && kept.back().first.score[0] == 0 &&
            static_cast<long long>(picks.size()) + picks_needed(pos, product) > kept.back().first.score[1])
            return;
        // Factors run from 2, because factor 1 would add a chamber without adding keys; skipping
        // the chamber is tried last, after every factor.
        const auto [chamber, cap] = pool[pos];
        for (int f = 2; f <= cap; ++f) {
            picks.push_back({chamber, f});
            // sum_pos adds the place in the pool, not the chamber number, so earlier pool entries
            // are preferred on ties.
            search(pos + 1, mul_sat(product, f), sum_f + f, sum_pos + static_cast<long long>(pos));
            picks.pop_back();
            if (stopped) return;
        }
        search(pos + 1, product, sum_f, sum_pos);
    }
};

// ---- Depth choice ----------------------------------------------------------------------------

long long binomial_sat(long long n, long long k) {
    // r*num is always divisible by i, because r is C(n-k+i-1, i-1) and the result is C(n-k+i, i).
    // For C(5,2): 4, then 20/2 = 10. Saturates to LLONG_MAX rather than overflowing.
    if (k < 0 || k > n) return 0;
    long long r = 1;
    for (long long i = 1; i <= k; ++i) {
        long long num = n - k + i;
        if (r > LLONG_MAX / num) return LLONG_MAX;
        r = r * num / i;
    }
    return r;
}

// The first `limit` f-element subsets of `options`, in lexicographic order of positions.
std::vector<std::vector<int>> first_subsets(const std::vector<int>& options, int f, long long limit) {
    std::vector<std::vector<int>> out;
    const int m = static_cast<int>(options.size());
    // f == 0 yields one empty subset, because the advance loop finds no index to move; a limit of
    // 0 yields none.
    if (f > m || f < 0) return out;
    std::vector<int> idx(static_cast<size_t>(f));
    for (int i = 0; i < f; ++i) idx[static_cast<size_t>(i)] = i;
    while (static_cast<long long>(out.size()) < limit) {
        std::vector<int> subset;
        subset.reserve(static_cast<size_t>(f));
        for (int i : idx) subset.push_back(options[static_cast<size_t>(i)]);
        out.push_back(std::move(subset));
        int i = f - 1;
        while (i >= 0 && idx[static_cast<size_t>(i)] == m - f + i) --i;
        if (i < 0) break;
        ++idx[static_cast<size_t>(i)];
        for (int j = i + 1; j < f; ++j) idx[static_cast<size_t>(j)] = idx[static_cast<size_t>(j - 1)] + 1;
    }
    return out;
}

// The number of keys of each level for the given roles, as the generation counts them.
long long total_keys(const std::vector<int>& roles, const std::vector<std::vector<int>>& options, long long levels) {
    // The TMK counts as 1. A level's count multiplies its chambers' option counts into the running
    // product. A level with no chambers sets the product to 0 for itself and every deeper level.
    // Roles [2,3] with 3 and 4 options over 3 levels: 1+3+12 = 16.
    long long total = 1, at_level = 1;
    for (long long L = 2; L <= levels; ++L) {
        bool any = false;
        for (size_t c = 0; c < roles.size(); ++c) {
            if (roles[c] != L) continue;
            any = true;
            at_level = mul_sat(at_level, static_cast<long long>(options[c].size()));
        }
        if (!any) at_level = 0;
        total = add_sat(total, at_level);
    }
    return total;
}

Json settings_json(const std::vector<int>& roles, const std::vector<std::vector<int>>& options) {
    Json list = Json::array();
    for (size_t c = 0; c < roles.size(); ++c) {
        Json s = Json::object();
        s["role"] = roles[c];
        // Constant chambers always get an empty option list, whatever options holds for them.
        s["opts"] = roles[c] == 1 ? Json::array() : Json(options[c]);
        list.push_back(std::move(s));
    }
    return list;
}

std::string join_numbers(const std::vector<int>& numbers) {
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) out += (i ? ", " : "") + std::to_string(numbers[i]);
    return out;
}

// ---- Enumeration of assignments --------------------------------------------------------------

struct Complete {
    Assignment assign;
    std::vector<std::array<long long, 3>> waste;  // (level, got, wanted)
};

struct Enumeration {
    long long levels;
    const std::map<long long, long long>& wanted;
    const std::vector<int>& caps;
    // Held as chars so the whole mask can become the memo key string directly.
    std::vector<char> used;
    Assignment assign;
    std::vector<std::array<long long, 3>> waste;
    std::vector<Complete> complete;  // the first 24, in the order they complete
    std::vector<std::string> shortfalls;
    long long branches = 0;
    // One step budget for every factor search in the enumeration, not one per level.
    long long factor_budget = kMaxFactorSteps;
    bool stopped = false;
    std::map<std::pair<long long, std::string>, std::vector<FactorPlan>> memo;

    long long wanted_at(long long L) const {
        auto it = wanted.find(L);
        // A missing or zero wish counts as 1, which run treats as "no chambers at this level".
        if (it == wanted.end() || it->second == 0) return 1;
        return it->second;
    }

    const std::vector<FactorPlan>& plans_for(long long L, long long w) {
        // The plans depend only on the level and the chambers still free, so the mask plus the
        // level identifies them.
        std::string key(used.begin(), used.end());
        auto found = memo.find({L, key});
        if (found != memo.end()) return found->second;
        // The pool in preference order: the change keys' level from the last chamber inward,
        // every other level from the first chamber outward.
        std::vector<std::pair<int, int>> pool;
        const int pins = static_cast<int>(caps.size());
        for (int k = 0; k < pins; ++k) {
            int c = L == levels ? pins - 1 - k : k;
            // Chambers with fewer than 2 legal depths cannot carry a factor of 2 or more, so they
            // are left out of the pool.
            if (!used[static_cast<size_t>(c)] && caps[static_cast<size_t>(c)] >= 2)
                pool.push_back({c, caps[static_cast<size_t>(c)]});
        }
        bool search_stopped = false;
        auto plans = _factor_plans(w, pool, 6, &factor_budget, &search_stopped);
        stopped = stopped || search_stopped;
        return memo.emplace(std::make_pair(L, std::move(key)), std::move(plans)).first->second;
    }

    void run(long long L) {
        if (stopped) return;
        // Every call counts, leaves included, so the bound covers the whole tree.
        if (++branches > kMaxPlanBranches) {
            stopped = true;
            return;
        }
        if (L > levels) {
            // Copies the current assignment and waste, since both are undone as the recursion
            // unwinds.
            if (complete.size() < 24) complete.push_back({assign, waste});
            return;
        }
        long long w = wanted_at(L);
        if (w <= 1) return run(L + 1);
        const std::vector<FactorPlan>& plans = plans_for(L, w);  // memo entries never move
        if (plans.empty()) {
            // The level is skipped, not the branch abandoned, so deeper levels are still planned.
            shortfalls.push_back("Level " + std::to_string(L) + ": " + std::to_string(w) +
                                 " keys will not fit the chambers left with this top master.");
            return run(L + 1);
        }
        for (const FactorPlan& plan : plans) {
            // Applies a plan, recurses, then undoes it. The stop check comes after the undo, so
            // assign and used are restored before returning.
            for (const Pick& p : plan.picks) {
                assign[p.chamber] = {static_cast<int>(L), p.factor};
                used[static_cast<size_t>(p.chamber)] = 1;
            }
            waste.push_back({L, plan.product, w});
            run(L + 1);
            waste.pop_back();
            for (const Pick& p : plan.picks) {
                assign.erase(p.chamber);
                used[static_cast<size_t>(p.chamber)] = 0;
            }
            if (stopped) return;
        }
    }
};

}  // namespace

std::vector<FactorPlan> _factor_plans(long long n, const std::vector<std::pair<int, int>>& pool, int keep,
                                      long long* step_budget, bool* stopped) {
    // The flag is reset first so that a caller reusing it sees only this search's outcome.
    if (stopped) *stopped = false;
    if (keep <= 0) return {};
    // Used only when no shared budget is given.
    long long local_budget = kMaxFactorSteps;
    FactorSearch s(n, pool, static_cast<size_t>(keep), step_budget ? step_budget : &local_budget);
    s.search(0, 1, 0, 0);
    if (stopped) *stopped = s.stopped;
    std::vector<FactorPlan> out;
    out.reserve(s.kept.size());
    for (auto& k : s.kept) out.push_back(std::move(k.first));
    return out;
}

long long _count_macs_breaks(const std::vector<int>& tmk, const std::vector<int>& roles,
                             const std::vector<std::vector<int>>& options, long long levels, int macs) {
    const size_t pins = tmk.size();
    auto breaks_between = [&](long long a, long long b) { return std::llabs(a - b) > macs; };
    long long bad = 0;
    // The TMK itself counts as one bad key if any neighbouring pair of its cuts differs by more
    // than macs.
    for (size_t i = 1; i < pins; ++i)
        if (breaks_between(tmk[i], tmk[i - 1])) {
            bad = 1;
            break;
        }
    long long keys = 1;
    // A dynamic program over chambers left to right: each entry is a depth and the number of
    // prefixes ending in it that break nothing so far.
    std::vector<std::pair<int, long long>> prev, cur;  // (depth, keys ending with it) per chamber
    for (long long L = 2; L <= levels; ++L) {
        bool any = false;
        for (size_t c = 0; c < pins; ++c) {
            if (roles[c] != L) continue;
            any = true;
            // Key counts accumulate across levels: level L keys are the product of the option
            // counts of every chamber with role 2 to L.
            keys *= static_cast<long long>(options[c].size());
        }
        // A level with no chambers means it and all deeper levels have no keys, matching
        // total_keys.
        if (!any || keys == 0) break;
        // Keys of level L that keep every neighbouring pair within MACS, chamber by chamber.
        prev.clear();
        for (size_t c = 0; c < pins; ++c) {
            cur.clear();
            if (roles[c] >= 2 && roles[c] <= L) {
                for (int d : options[c]) {
                    // Repeated depths in options are counted once per occurrence, so good keys
                    // match the keys counted above.
                    auto it = std::find_if(cur.begin(), cur.end(), [d](const auto& e) { return e.first == d; });
                    if (it == cur.end()) cur.push_back({d, 1});
                    else ++it->second;
                }
            } else {
                // Constant chambers and chambers of deeper levels hold their TMK cut in level-L
                // keys.
                cur.push_back({tmk[c], 1});
            }
            if (c > 0) {
                for (auto& [d, ways] : cur) {
                    long long sum = 0;
                    for (const auto& [e, w] : prev)
                        if (!breaks_between(d, e)) sum += w;
                    // Example with macs 2 and a previous chamber fixed at 1: depth 3 keeps 1 way,
                    // depth 4 gets 0, so 2 keys give 1 good and 1 bad.
                    ways *= sum;
                }
            }
            std::swap(prev, cur);
        }
        long long good = 0;
        for (const auto& e : prev) good += e.second;
        bad += keys - good;
    }
    return bad;
}

DepthChoice _depths_for(const Assignment& assign, const std::vector<int>& tmk, int dmin, int dmax,
                        const SystemSpec& system, int tries) {
    const size_t pins = tmk.size();
    const int macs = system.keyway.macs;
    const long long levels = system.levels;

    std::vector<int> roles(pins, 1);
    std::vector<std::vector<int>> options(pins);
    std::vector<size_t> chambers;  // assigned ones, ascending
    std::vector<std::vector<std::vector<int>>> alternatives;
    std::vector<long long> sizes;
    for (const auto& [c, lf] : assign) {
        // Chambers outside the TMK's range are ignored and stay constant.
        if (c < 0 || static_cast<size_t>(c) >= pins) continue;
        const size_t ch = static_cast<size_t>(c);
        std::vector<int> legal = legal_options(tmk[ch], dmin, dmax);
        // The factor is capped at the number of legal depths; the base options are the first f
        // legal depths.
        const int f = std::min(lf.second, static_cast<int>(legal.size()));
        roles[ch] = lf.first;
        options[ch].assign(legal.begin(), legal.begin() + std::max(f, 0));
        chambers.push_back(ch);
        sizes.push_back(binomial_sat(static_cast<long long>(legal.size()), f));
        alternatives.push_back(first_subsets(legal, f, std::max(tries, 0)));
    }
    // Checked with the base options, since the alternatives keep the same option counts.
    check_key_limit(total_keys(roles, options, levels));

    DepthChoice best;
    std::vector<std::vector<int>> best_options = options;
    best.bad = _count_macs_breaks(tmk, roles, options, levels, macs);
    if (best.bad > 0 && !chambers.empty()) {
        long long combos = 1;
        for (long long s : sizes) combos = mul_sat(combos, s);
        // k is decoded in mixed radix with the last chamber varying fastest. Each digit stays
        // below the number of alternatives stored, because it never exceeds k < tries. k = 0
        // repeats the base.
        for (long long k = 0; k < tries && k < combos; ++k) {
            long long rest = k;
            for (size_t j = chambers.size(); j-- > 0;) {
                options[chambers[j]] = alternatives[j][static_cast<size_t>(rest % sizes[j])];
                rest /= sizes[j];
            }
            long long bad = _count_macs_breaks(tmk, roles, options, levels, macs);
            // Only a strict improvement replaces the best, so the earliest combination wins ties;
            // a count of zero ends the search.
            if (bad < best.bad) {
                best.bad = bad;
                best_options = options;
                if (bad == 0) break;
            }
        }
    }
    best.chambers = settings_json(roles, best_options);
    return best;
}

Json auto_plan(const SystemSpec& system, const std::map<long long, long long>& wanted) {
    const Keyway& spec = system.keyway;
    const int pins = std::max(spec.pins, 0);
    const std::vector<int>& tmk = system.tmk;  // a cut for every chamber: reading for planning asks for it
    const long long levels = system.levels;

    // A chamber's capacity is its number of legal depths around the TMK cut.
    std::vector<int> caps(static_cast<size_t>(pins));
    for (size_t c = 0; c < caps.size(); ++c)
        caps[c] = static_cast<int>(legal_options(tmk[c], spec.dmin, spec.dmax).size());

    Enumeration e{levels, wanted, caps, std::vector<char>(caps.size(), 0), {}, {}, {}, {}, 0, kMaxFactorSteps,
                  false, {}};
    e.run(2);
    // A search stopped before its first branch finished has no plan to offer; all chambers constant is
    // the plan that promises nothing, and the notes say why.
    if (e.complete.empty()) e.complete.push_back({});

    const Complete* chosen = nullptr;
    DepthChoice choice;
    std::array<long long, 3> best_score{};
    for (const Complete& a : e.complete) {
        DepthChoice d = _depths_for(a.assign, tmk, spec.dmin, spec.dmax, system);
        long long spare = 0;
        for (const auto& w : a.waste) spare = add_sat(spare, w[1] - w[2]);
        // Ranked by MACS breaks, then spare keys over all levels, then chambers used.
        std::array<long long, 3> score{d.bad, spare, static_cast<long long>(a.assign.size())};
        if (!chosen || score < best_score) {
            // Points into e.complete, which is not changed after this, so the pointer stays valid.
            chosen = &a;
            choice = std::move(d);
            best_score = score;
        }
        // With no breaks and no spare keys, only a smaller chamber count could still win, so the
        // search stops there.
        if (score[0] == 0 && score[1] == 0) break;
    }

    Json notes = Json::array();
    for (const std::string& s : e.shortfalls) notes.push_back(s);
    for (const auto& w : chosen->waste)
        if (w[1] != w[2])
            notes.push_back("Level " + std::to_string(w[0]) + ": " + std::to_string(w[1]) + " slots generated for " +
                            std::to_string(w[2]) + " asked - " + std::to_string(w[1] - w[2]) + " spare.");
    if (choice.bad > 0)
        notes.push_back(std::to_string(choice.bad) +
                        " key(s) still break MACS with this top master - they are flagged on the schedule and cannot "
                        "be cut. Ask for fewer keys, or start from a top master without extreme cuts.");
    std::vector<int> constant;
    for (size_t c = 0; c < choice.chambers.size(); ++c)
        if (choice.chambers[c]["role"] == 1) constant.push_back(static_cast<int>(c + 1));
    if (!constant.empty())
        notes.push_back(std::string("Chamber") + (constant.size() >= 2 ? "s" : "") + " " + join_numbers(constant) +
                        " left constant - no master pin there, so fewer phantom keys.");
    if (e.stopped)
        notes.push_back("Planning stopped early: this request has too many ways to try, so the plan is the best of "
                        "those found first. Ask for fewer levels or keys.");

    Json result = Json::object();
    result["chambers"] = std::move(choice.chambers);
    result["notes"] = std::move(notes);
    result["caps"] = caps;
    return result;
}

Json auto_plan(const Json& keyways, const Json& system, const std::map<long long, long long>& wanted) {
    // Reads the description for planning and then plans it like an already-read system.
    return auto_plan(read_system(keyways, system, Reading::Planning), wanted);
}

}  // namespace tolvik::keysys
