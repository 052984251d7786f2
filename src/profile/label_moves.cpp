#include "profile/label_moves.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tolvik::profile {

namespace {

KeyFace face(const keysys::KeyNode& n) { return {n.id, n.code, n.bitting}; }

bool says_something(const core::Json& label) { return label.is_object() && !label.empty(); }

}  // namespace

std::vector<LabelMove> follow_keys(const keysys::Generation& before, const keysys::Generation* after,
                                   const core::Json& labels) {
    std::unordered_map<std::string, size_t> old_index;
    old_index.reserve(before.nodes.size());
    for (size_t i = 0; i < before.nodes.size(); ++i) old_index.emplace(before.nodes[i].id, i);
    std::unordered_map<std::string, const keysys::KeyNode*> by_bitting;
    if (after) {
        by_bitting.reserve(after->nodes.size());
        for (const keysys::KeyNode& n : after->nodes) by_bitting[n.bitting] = &n;
    }
    // The labelled keys of `before` follow their bittings; every other label stays under its id.
    std::vector<size_t> labelled;
    std::unordered_set<std::string> stay_saying;  // ids of labels that stay and say something
    if (labels.is_object()) {
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            const auto at = old_index.find(it.key());
            if (at != old_index.end() && says_something(it.value())) labelled.push_back(at->second);
            else if (says_something(it.value())) stay_saying.insert(it.key());
        }
    }
    std::sort(labelled.begin(), labelled.end());
    std::vector<LabelMove> moves;
    std::unordered_set<std::string> taken;
    for (size_t at : labelled) {
        const keysys::KeyNode& old = before.nodes[at];
        const auto next = by_bitting.find(old.bitting);
        // Bittings are unique in a system, so two labels never meet on one key; if they did, the
        // second would be dropped, named, rather than overwrite the first.
        if (next == by_bitting.end() || !taken.insert(next->second->id).second) {
            moves.push_back({face(old), false, {}});
            continue;
        }
        const keysys::KeyNode& now = *next->second;
        if (stay_saying.erase(now.id)) moves.push_back({{now.id, "", ""}, false, {}});
        if (now.id != old.id || now.code != old.code) moves.push_back({face(old), true, face(now)});
    }
    return moves;
}

}  // namespace tolvik::profile
