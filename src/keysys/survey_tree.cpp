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

// A set of chambers with the cuts a key has there, as a hash key.
std::string cuts_on(std::uint32_t mask, const std::vector<int>& cuts) {
    std::string out(reinterpret_cast<const char*>(&mask), sizeof mask);
    for (size_t c = 0; c < cuts.size(); ++c)
        if (mask >> c & 1u) out.append(reinterpret_cast<const char*>(&cuts[c]), sizeof(int));
    return out;
}

}  // namespace

std::vector<size_t> infer_parents(const std::vector<std::vector<int>>& cuts) {
    std::vector<size_t> parent(cuts.size(), 0);
    if (cuts.empty()) return parent;
    const std::vector<int>& top = cuts[0];
    // The first key with each differing set and cuts on it. A key's candidates are found by the
    // differing sets met so far (few in a real system: about one per level), not by every key.
    std::unordered_map<std::string, size_t> first;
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
            auto found = first.find(cuts_on(set, cuts[k]));
            if (found == first.end()) continue;
            if (size > best_size || found->second < best) {
                best_size = size;
                best = found->second;
            }
        }
        parent[k] = best;
        if (own == 0) continue;  // cut as the top key: nothing extends it
        first.emplace(cuts_on(own, cuts[k]), k);
        if (known.insert(own).second) sets.push_back(own);
    }
    return parent;
}

}  // namespace tolvik::keysys
