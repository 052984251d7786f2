#include "keysys/survey_tree.h"

#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tolvik::keysys {
namespace {

// The chambers where `cuts` differs from the top key's, one bit each.
std::uint32_t differing(const std::vector<int>& cuts, const std::vector<int>& top) {
    std::uint32_t mask = 0;
    for (size_t c = 0; c < cuts.size(); ++c)
        if (cuts[c] != top[c]) mask |= std::uint32_t{1} << c;
    return mask;
}

// A set of chambers with the cuts a key has there, as a hash key. When every cut of the list
// fits in a byte (as real depths do), each takes one byte, and the key of up to 12 chambers stays
// short enough to need no allocation.
struct Packing {
    bool narrow = true;
    std::string key(std::uint32_t mask, const std::vector<int>& cuts) const {
        std::string out;
        for (size_t bits = 0; bits < cuts.size(); bits += 8) out += static_cast<char>(mask >> bits & 0xFFu);
        for (size_t c = 0; c < cuts.size(); ++c) {
            if (!(mask >> c & 1u)) continue;
            if (narrow)
                out += static_cast<char>(cuts[c]);
            else
                out.append(reinterpret_cast<const char*>(&cuts[c]), sizeof(int));
        }
        return out;
    }
};

}  // namespace

std::vector<size_t> infer_parents(const std::vector<std::vector<int>>& cuts) {
    std::vector<size_t> parent(cuts.size(), 0);
    if (cuts.empty()) return parent;
    const std::vector<int>& top = cuts[0];
    Packing packing;
    for (const std::vector<int>& key : cuts)
        for (int cut : key) packing.narrow = packing.narrow && cut >= 0 && cut <= 255;
    // The first key with each differing set and cuts on it. A key's candidates are found by the
    // differing sets met so far (few in a real system: about one per level), not by every key.
    std::unordered_map<std::string, size_t> first;
    first.reserve(cuts.size());
    std::vector<std::uint32_t> sets;
    std::unordered_set<std::uint32_t> known;
    for (size_t k = 1; k < cuts.size(); ++k) {
        const std::uint32_t own = differing(cuts[k], top);
        int best_size = 0;
        size_t best = 0;
        for (std::uint32_t set : sets) {
            if (set == own || (set & ~own) != 0) continue;  // not a proper subset
            const int size = std::popcount(set);
            if (size < best_size) continue;
            auto found = first.find(packing.key(set, cuts[k]));
            if (found == first.end()) continue;
            if (size > best_size || found->second < best) {
                best_size = size;
                best = found->second;
            }
        }
        parent[k] = best;
        if (own == 0) continue;  // cut as the top key: nothing extends it
        first.emplace(packing.key(own, cuts[k]), k);
        if (known.insert(own).second) sets.push_back(own);
    }
    return parent;
}

}  // namespace tolvik::keysys
