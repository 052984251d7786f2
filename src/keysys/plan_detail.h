#pragma once
// The steps of automatic planning, named for tests: the factor plans of one level and the depth
// choice of one assignment.
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

using core::Json;

// One chamber (0-based) and the factor it multiplies its level's keys by.
struct Pick {
    int chamber = 0;
    int factor = 0;
    bool operator==(const Pick&) const = default;
};

// One way to reach a wanted number at one level. Score: waste (product - wanted), chambers
// picked, sum of factors, sum of the picks' places in the pool; smaller is better.
struct FactorPlan {
    std::vector<Pick> picks;
    std::array<long long, 4> score{};
    long long product = 1;
};

// The best `keep` factor plans for `n` over `pool` ((chamber, capacity) in preference order),
// best first. Subtrees that cannot reach `n`, or cannot beat the plans already kept, are skipped;
// beyond `step_budget` search steps the search stops with the best plans found so far and sets
// `*stopped` (when given).
std::vector<FactorPlan> _factor_plans(long long n, const std::vector<std::pair<int, int>>& pool, int keep = 6,
                                      long long* step_budget = nullptr, bool* stopped = nullptr);

// chamber (0-based) -> (level, factor)
using Assignment = std::map<int, std::pair<int, int>>;

struct DepthChoice {
    Json chambers;     // the chamber settings, one per chamber of `tmk`
    long long bad = 0;  // keys that break MACS with them
};

// Chooses the depths of an assigned system: the base depths first, then up to `tries`
// combinations of alternatives, keeping the first with the fewest MACS breaks. `tmk` holds the
// keyway's chambers' TMK cuts; `system` gives the MACS and the levels.
DepthChoice _depths_for(const Assignment& assign, const std::vector<int>& tmk, int dmin, int dmax,
                        const SystemSpec& system, int tries = 200);

// The number of keys, of every level and the TMK included, that break MACS in the system of
// `tmk` with the given roles and options per chamber (role 1: constant). Worked out from the
// cuts alone, without building the keys; gives the same count as generating them.
long long _count_macs_breaks(const std::vector<int>& tmk, const std::vector<int>& roles,
                             const std::vector<std::vector<int>>& options, long long levels, int macs);

}  // namespace tolvik::keysys
