#include "profile/label_moves.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tolvik::profile {

namespace {

KeyFace face(const keysys::KeyNode& n) { return {n.id, n.code, n.bitting}; }

bool says_something(const core::Json& label) { return label.is_object() && !label.empty(); }

// Keys may be cut alike (options that take the top master's depths give a master and a change
// key one bitting). A label whose key lost its bitting goes to the first key of its level with
// that bitting, else to the first key with it; never to a key another label has taken.
const keysys::KeyNode* follow(const keysys::KeyNode& old, const std::vector<const keysys::KeyNode*>& alike,
                              const std::unordered_set<std::string>& taken) {
    const keysys::KeyNode* same_level = nullptr;
    const keysys::KeyNode* first = nullptr;
    for (const keysys::KeyNode* n : alike) {
        if (taken.count(n->id)) continue;
        if (!same_level && n->level == old.level) same_level = n;
        if (!first) first = n;
    }
    return same_level ? same_level : first;
}

}  // namespace

std::vector<LabelMove> follow_keys(const keysys::Generation& before, const keysys::Generation* after,
                                   const core::Json& labels) {
    std::unordered_map<std::string, size_t> old_index;
    old_index.reserve(before.nodes.size());
    for (size_t i = 0; i < before.nodes.size(); ++i) old_index.emplace(before.nodes[i].id, i);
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
    // The keys of `after` cut as each labelled key is, in key order.
    std::unordered_map<std::string, std::vector<const keysys::KeyNode*>> alike;
    for (size_t at : labelled) alike[before.nodes[at].bitting];
    if (after) {
        for (const keysys::KeyNode& n : after->nodes) {
            const auto it = alike.find(n.bitting);
            if (it != alike.end()) it->second.push_back(&n);
        }
    }
    // Labels whose keys keep their bitting stay first, so no moved label lands on them.
    std::unordered_set<std::string> taken;
    std::vector<const keysys::KeyNode*> next(labelled.size(), nullptr);
    for (size_t i = 0; i < labelled.size(); ++i) {
        const keysys::KeyNode& old = before.nodes[labelled[i]];
        for (const keysys::KeyNode* n : alike[old.bitting]) {
            if (n->id == old.id) next[i] = n;
        }
        if (next[i]) taken.insert(old.id);
    }
    std::vector<LabelMove> moves;
    for (size_t i = 0; i < labelled.size(); ++i) {
        const keysys::KeyNode& old = before.nodes[labelled[i]];
        if (!next[i]) {
            next[i] = follow(old, alike[old.bitting], taken);
            if (!next[i]) {
                moves.push_back({face(old), false, {}});
                continue;
            }
            taken.insert(next[i]->id);
        }
        const keysys::KeyNode& now = *next[i];
        if (stay_saying.erase(now.id)) moves.push_back({{now.id, "", ""}, false, {}});
        if (now.id != old.id || now.code != old.code) moves.push_back({face(old), true, face(now)});
    }
    return moves;
}

}  // namespace tolvik::profile
