#pragma once
// How many keys a system would make, worked out from its option counts without making them, so
// that a caller can refuse a system too large for it before any work is done.
#include <vector>

#include "core/json.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

// Keys at each level of the system, level 1 (the TMK) first, as `generate` makes them; each
// saturates at LLONG_MAX. A blank option counts as an option: generating refuses it.
std::vector<long long> level_counts(const SystemSpec& spec);

// Keys of the system in all (the TMK, masters and change keys), the same count `generate` checks
// against kMaxKeys; saturates at LLONG_MAX.
long long key_count(const SystemSpec& spec);

// The same for a description as sent, its keyway looked up in `keyways`; fails on a malformed
// description as reading it does.
long long key_count(const core::Json& keyways, const core::Json& system);

namespace detail {

// Saturating arithmetic for key counts, which may be astronomically large before the limit
// refuses them.
long long mul_sat(long long a, long long b);
long long add_sat(long long a, long long b);

}  // namespace detail

}  // namespace tolvik::keysys
