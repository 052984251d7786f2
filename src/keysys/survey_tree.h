#pragma once
// The tree of keys given as bittings alone (a cutting machine list carries no parents): which
// earlier key each key was most likely cut from.
#include <cstddef>
#include <vector>

namespace tolvik::keysys {

// The parent of each key, by index; the first key is the top key and has none (its entry is 0).
// Every later key K goes under the earlier key P that it extends most: P's chambers that differ
// from the top key form a non-empty proper subset of K's own such chambers, K has P's cuts there,
// and that set is the largest (the earliest P on ties); with no such P, K goes under the top key.
// All keys have the same number of cuts, at most 32.
std::vector<size_t> infer_parents(const std::vector<std::vector<int>>& cuts);

}  // namespace tolvik::keysys
