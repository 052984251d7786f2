#pragma once
// How many keys a system would make, worked out from its option counts without making them, so
// that a caller can refuse a system too large for it before any work is done.
#include <vector>

#include "core/json.h"

namespace tolvik::keysys {

// Keys at each level of `system`, level 1 (the TMK) first, as `generate` makes them; each saturates
// at LLONG_MAX. Fails on a malformed description as generating it would.
std::vector<long long> level_counts(const core::Json& system);

// Keys of `system` in all (the TMK, masters and change keys), the same count `generate` checks
// against kMaxKeys; saturates at LLONG_MAX. Fails on a malformed description as generating it would.
long long key_count(const core::Json& system);

}  // namespace tolvik::keysys
