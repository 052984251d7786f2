#include "keysys/key_count.h"

#include <algorithm>
#include <vector>

#include "keysys/keyways.h"
#include "keysys/system.h"

namespace tolvik::keysys {

using namespace detail;

std::vector<long long> level_counts(const core::Json& system) {
    const int pins = keyway_spec(system).pins;
    const long long levels = system_levels(system);
    const core::Json& chambers = system_list(system, "chambers", "chamber settings");
    const size_t given = pins > 0 ? std::min(chambers.size(), static_cast<size_t>(pins)) : 0;

    // Keys at each level below the TMK: the product of the option counts of the chambers that
    // progress there, and of every level above; a level with no progressed chamber has none.
    std::vector<long long> product(levels > 1 ? static_cast<size_t>(levels - 1) : 0, 1);
    std::vector<bool> any(product.size(), false);
    for (size_t i = 0; i < given; ++i) {
        const core::Json& setting = chamber_setting(chambers, i);
        const long long role = chamber_role(setting, i);
        if (role < 2 || role > levels) continue;
        const core::Json* opts = chamber_opts(setting, i);
        const size_t p = static_cast<size_t>(role - 2);
        any[p] = true;
        product[p] = mul_sat(product[p], opts ? static_cast<long long>(opts->size()) : 0);
    }
    std::vector<long long> counts(product.size() + 1, 0);  // levels >= 1: system_levels refuses fewer
    counts[0] = 1;
    long long at_level = 1;
    for (size_t p = 0; p < product.size(); ++p) {
        at_level = any[p] ? mul_sat(at_level, product[p]) : 0;
        counts[p + 1] = at_level;
    }
    return counts;
}

long long key_count(const core::Json& system) {
    long long total = 0;
    for (long long at_level : level_counts(system)) total = add_sat(total, at_level);
    return total;
}

}  // namespace tolvik::keysys
