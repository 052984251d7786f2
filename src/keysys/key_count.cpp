#include "keysys/key_count.h"

#include <climits>
#include <vector>

namespace tolvik::keysys {

using namespace detail;

std::vector<long long> level_counts(const SystemSpec& spec) {
    const long long levels = spec.levels;
    // Keys at each level below the TMK: the product of the option counts of the chambers that
    // progress there, and of every level above; a level with no progressed chamber has none.
    std::vector<long long> product(levels > 1 ? static_cast<size_t>(levels - 1) : 0, 1);
    std::vector<bool> any(product.size(), false);
    for (size_t i = 0; i < spec.chambers.size(); ++i) {
        if (!spec.progressed(i)) continue;
        const size_t p = static_cast<size_t>(spec.chambers[i].role - 2);
        any[p] = true;
        product[p] = mul_sat(product[p], static_cast<long long>(spec.chambers[i].slots.size()));
    }
    std::vector<long long> counts(product.size() + 1, 0);  // levels >= 1: reading refuses fewer
    counts[0] = 1;
    long long at_level = 1;
    for (size_t p = 0; p < product.size(); ++p) {
        at_level = any[p] ? mul_sat(at_level, product[p]) : 0;
        counts[p + 1] = at_level;
    }
    return counts;
}

long long key_count(const SystemSpec& spec) {
    long long total = 0;
    for (long long at_level : level_counts(spec)) total = add_sat(total, at_level);
    return total;
}

long long key_count(const core::Json& keyways, const core::Json& system) {
    return key_count(read_system(keyways, system));
}

namespace detail {

long long mul_sat(long long a, long long b) {
    if (a == 0 || b == 0) return 0;
    if (a > LLONG_MAX / b) return LLONG_MAX;
    return a * b;
}

long long add_sat(long long a, long long b) { return a > LLONG_MAX - b ? LLONG_MAX : a + b; }

}  // namespace detail

}  // namespace tolvik::keysys
