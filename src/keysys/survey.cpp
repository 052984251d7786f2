/*
 * Reads a recorded site survey from JSON into a Survey, then hands it on in the shapes the
 * generator's consumers use. read_survey checks the keyway and fetches both lists. It reads every
 * key into s.keys while a NameIndex refuses repeated tags. Only once all tags are known does
 * link_keys resolve each `under` to an index, refuse loops and set levels and kinds. Locks are
 * read last, because their key lists name tags and their unrecorded stacks are built from the
 * keys' cuts. key_tree, lock_cylinders and meant_keys then read the finished Survey without
 * changing it, each keeping record order.
 */
#include "keysys/survey.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

using core::fail;
using core::Json;

namespace {

// Entries of a list by name (a key's tag, a lock's label), the names held by the list itself: an
// open-addressing table of positions, so a record of 100,000 keys makes no node per name.
template <class NameOf>
class NameIndex {
public:
    // Capacity is the smallest power of two, at least 16, that exceeds 2*count. So 8 names need 17
    // and get 32 slots, and 10 names need 21 and also get 32. With at most count adds, more than
    // half the slots stay -1, so every probe in find and add meets an empty slot and ends.
    NameIndex(size_t count, NameOf name_of) : name_of_(name_of) {
        size_t capacity = 16;
        while (capacity < 2 * count + 1) capacity *= 2;
        // -1 marks an empty slot; every other slot holds an index, 0 or more, into the list the
        // functor reads.
        slots_.assign(capacity, -1);
    }

    // The entry named `name`, or -1.
    int find(std::string_view name) const {
        // This is linear probing that uses the mask as a modulo, which is why the capacity must be
        // a power of two. Entries are never removed, so an empty slot truly ends the chain and the
        // name is absent.
        for (size_t at = first(name);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] < 0 || name_of_(slots_[at]) == name) return slots_[at];
        }
    }

    // Adds entry `i` under its name; false when the name is taken.
    bool add(int i) {
        const std::string_view name = name_of_(i);
        size_t at = first(name);
        // The whole probe chain up to the first empty slot is compared, so a name already present
        // is found before the new entry is placed.
        for (; slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1))
            if (name_of_(slots_[at]) == name) return false;
        slots_[at] = i;
        return true;
    }

private:
    size_t first(std::string_view name) const { return std::hash<std::string_view>{}(name) & (slots_.size() - 1); }

    NameOf name_of_;
    std::vector<int> slots_;
};

// The functor holds a pointer to the vector, not to an element, so entries pushed after the index
// is built are seen. An index may be added only after its entry is in the vector.
struct TagOf {
    const std::vector<SurveyKey>* keys;
    std::string_view operator()(int i) const { return (*keys)[static_cast<size_t>(i)].tag; }
};
struct LabelOf {
    const std::vector<SurveyLock>* locks;
    std::string_view operator()(int i) const { return (*locks)[static_cast<size_t>(i)].label; }
};
using TagIndex = NameIndex<TagOf>;

// Names entry `i` (0-based) of a list for a message: "key 3" / "lock 2".
std::string nth(const char* what, size_t i) { return std::string(what) + " " + std::to_string(i + 1); }

// Names entry `i` of a list for a message, with its tag or label once read: "key 4 (A1)". Made
// only for a failure: a record of 100,000 keys reads without building a name for each.
struct Who {
    const char* what;
    size_t i;
    // Null until the tag or label has been read, so a fault in reading the name itself reports
    // only "key 3".
    const std::string* name = nullptr;
    std::string operator()() const { return nth(what, i) + (name ? " (" + *name + ")" : std::string()); }
};

const Json& list_of(const Json& survey, const char* name, const char* what) {
    const Json* v = core::member(survey, name);
    if (!v) fail(core::kKeyError, std::string("the survey has no ") + name + " (" + what + ")");
    if (!v->is_array())
        fail(core::kTypeError, std::string("the survey's ") + name + " must be a list of " + what + ", not " +
                                   core::describe(*v));
    return *v;
}

const Json& map_entry(const Json& list, size_t i, const char* what) {
    const Json& e = list[i];
    if (!e.is_object()) fail(core::kTypeError, nth(what, i) + " must be a map, not " + core::describe(e));
    return e;
}

// A text member; absent gives `otherwise`, or fails when there is none.
std::string text_member(const Json& entry, const char* name, const Who& who,
                        const std::optional<std::string>& otherwise = std::nullopt) {
    // Only an absent member takes `otherwise`; a present null or number is a type error even when
    // a default exists.
    const Json* v = core::member(entry, name);
    if (!v) {
        if (otherwise) return *otherwise;
        fail(core::kKeyError, who() + " has no " + name);
    }
    if (!v->is_string()) fail(core::kTypeError, who() + "'s " + name + " must be text, not " + core::describe(*v));
    return v->get<std::string>();
}

// A key's own members; `under` is kept as written until every tag is known.
SurveyKey read_key(const Json& entry, size_t i, int pins, std::string& under) {
    SurveyKey k;
    Who who{"key", i};
    k.tag = text_member(entry, "tag", who);
    // An empty tag is refused because an empty `under` means the top key, so no key could ever be
    // placed under a key tagged "".
    if (k.tag.empty()) fail(core::kValueError, who() + " has an empty tag");
    who.name = &k.tag;
    const std::string bitting = text_member(entry, "bitting", who);
    // A bitting fault is raised again with the same kind, its message prefixed by the key's name,
    // as in "key 4 (A1): ...".
    try {
        k.cuts = read_bitting(bitting, pins);
    } catch (const core::Error& e) {
        fail(e.kind(), who() + ": " + e.what());
    }
    k.bitting = _bitting(k.cuts);
    // Required even for the top key, which writes "" here; the text is resolved to an index only
    // in link_keys.
    under = text_member(entry, "under", who);
    // A null master counts as absent and leaves the flag false; any value other than true or false
    // is refused.
    if (const Json* m = core::member(entry, "master"); m && !m->is_null()) {
        if (!m->is_boolean()) fail(core::kTypeError, who() + "'s master must be true or false, not " + core::describe(*m));
        k.master = m->get<bool>();
    }
    // Notes are optional and default to empty text.
    k.notes = text_member(entry, "notes", who, std::string());
    return k;
}

// Links every key to the one above it and sets levels and kinds.
void link_keys(Survey& s, const std::vector<std::string>& unders,
               const TagIndex& index) {
    // Exactly one key may have an empty under. With none or several, the message lists the tags of
    // those found, as in "2: A, B".
    std::vector<size_t> tops;
    for (size_t i = 0; i < unders.size(); ++i)
        if (unders[i].empty()) tops.push_back(i);
    if (tops.size() != 1) {
        std::string names;
        for (size_t t : tops) names += (names.empty() ? "" : ", ") + s.keys[t].tag;
        fail(core::kValueError, "a survey has exactly one top key (under \"\"), but it has " +
                                    std::to_string(tops.size()) + (names.empty() ? "" : ": " + names));
    }
    s.top = tops.front();
    for (size_t i = 0; i < unders.size(); ++i) {
        if (unders[i].empty()) continue;
        // Resolution waits until every key is indexed, so a key may name a parent recorded after
        // it.
        const int above = index.find(unders[i]);
        if (above < 0)
            fail(core::kValueError, "key " + s.keys[i].tag + " is under " + core::describe(Json(unders[i])) +
                                        ", which is no key's tag");
        s.keys[i].under = above;
    }
    // Levels by walking up: a key whose walk meets itself before the top key is in a loop.
    std::vector<int> level(s.keys.size(), 0);
    // level is 0 for unvisited, -1 for a key on the walk in progress, and positive once settled.
    // The top key is settled first, so no walk ever steps past it to its under of -1.
    level[s.top] = 1;
    std::vector<size_t> path;
    for (size_t i = 0; i < s.keys.size(); ++i) {
        path.clear();
        size_t k = i;
        while (level[k] == 0) {
            level[k] = -1;  // on the current walk
            path.push_back(k);
            k = static_cast<size_t>(s.keys[k].under);
        }
        // Every earlier walk either settled all its keys to positive levels or failed, so a -1 met
        // here belongs to this walk and marks a loop.
        if (level[k] < 0) fail(core::kValueError, "key " + s.keys[k].tag + " is under itself through a loop of unders");
        // Levels are assigned from the settled end back. For key 2 under key 1 under the top, path
        // is [2, 1] and k is the top at level 1, so key 1 gets 2 and key 2 gets 3.
        for (size_t p = path.size(); p-- > 0;) level[path[p]] = level[k] + static_cast<int>(path.size() - p);
    }
    for (size_t i = 0; i < s.keys.size(); ++i) {
        s.keys[i].level = level[i];
        s.keys[i].kind = s.keys[i].master ? Kind::Master : Kind::Change;
    }
    // A key with any key under it becomes a Master whatever its own flag, and the top key is then
    // made TMK over both rules.
    for (const SurveyKey& k : s.keys)
        if (k.under >= 0) s.keys[static_cast<size_t>(k.under)].kind = Kind::Master;
    s.keys[s.top].kind = Kind::TMK;
}

int whole(const Json& v, const std::string& what) {
    if (!v.is_number_integer())
        fail(core::kTypeError, what + " must be a whole number, not " + core::describe(v));
    // The range is checked on the stored 64-bit value before get<int> narrows it, so 3000000000
    // fails instead of wrapping.
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT_MAX
                               : (v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX))
        fail(core::kValueError, what + " is " + core::describe(v) + ", beyond the depths a chamber can have");
    return v.get<int>();
}

// Recorded stacks: `pins` chambers of {bottom, wafers}, each wafer at least one depth.
std::vector<ChamberStack> read_stacks(const Json& chambers, int pins, const std::string& who) {
    if (!chambers.is_array())
        fail(core::kTypeError, who + "'s chambers must be a list of pin stacks, not " + core::describe(chambers));
    // A recorded lock must give exactly one stack per chamber of the keyway.
    if (chambers.size() != static_cast<size_t>(pins))
        fail(core::kValueError, who + " has " + std::to_string(chambers.size()) + " chambers, but the keyway has " +
                                    std::to_string(pins));
    std::vector<ChamberStack> out;
    out.reserve(chambers.size());
    for (size_t c = 0; c < chambers.size(); ++c) {
        const std::string where = who + " chamber " + std::to_string(c + 1);
        const Json& st = chambers[c];
        if (!st.is_object())
            fail(core::kTypeError, where + " must be a map of bottom and wafers, not " + core::describe(st));
        const Json* bottom = core::member(st, "bottom");
        if (!bottom) fail(core::kKeyError, where + " has no bottom");
        ChamberStack s;
        s.bottom = whole(*bottom, where + " bottom");
        s.depths.push_back(s.bottom);
        const Json* wafers = core::member(st, "wafers");
        if (wafers && !wafers->is_null()) {
            if (!wafers->is_array())
                fail(core::kTypeError, where + " wafers must be a list of whole numbers, not " + core::describe(*wafers));
            // depths holds the bottom, then each running sum: bottom 2 with wafers [3, 1] gives
            // depths [2, 5, 6]. The sum is kept in long long so it can be checked against INT_MAX
            // before it is narrowed.
            long long depth = s.bottom;
            for (size_t w = 0; w < wafers->size(); ++w) {
                const std::string wname = where + " wafer " + std::to_string(w + 1);
                const int size = whole((*wafers)[w], wname);
                if (size < 1) fail(core::kValueError, wname + " is " + std::to_string(size) + "; a wafer is at least 1");
                depth += size;
                if (depth > INT_MAX) fail(core::kValueError, where + " stacks beyond the depths a chamber can have");
                s.wafers.push_back(size);
                s.depths.push_back(static_cast<int>(depth));
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

// The stacks that turn every listed key: each chamber pinned for the keys' cuts there.
std::vector<ChamberStack> stacks_of_keys(const Survey& s, const std::vector<int>& keys) {
    std::vector<ChamberStack> out;
    // A lock with no recorded stacks and no listed keys gets no chambers at all, which
    // lock_cylinders turns into phantom 0.
    if (keys.empty()) return out;
    const size_t pins = static_cast<size_t>(s.keyway.pins);
    out.reserve(pins);
    std::vector<int> depths;
    depths.reserve(keys.size());
    for (size_t c = 0; c < pins; ++c) {
        depths.clear();
        // Each key's cuts hold one entry per pin, so cuts[c] is in range. The distinct depths of
        // each chamber are passed in ascending order, so cuts 3, 1, 3 give [1, 3].
        for (int k : keys) depths.push_back(s.keys[static_cast<size_t>(k)].cuts[c]);
        std::sort(depths.begin(), depths.end());
        depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
        out.push_back(stack_of_sorted(depths.data(), depths.data() + depths.size()));
    }
    return out;
}

SurveyLock read_lock(const Json& entry, size_t i, const Survey& s,
                     const TagIndex& index) {
    SurveyLock l;
    Who who{"lock", i};
    l.label = text_member(entry, "label", who);
    who.name = &l.label;
    const Json* keys = core::member(entry, "keys");
    if (!keys) fail(core::kKeyError, who() + " has no keys");
    if (!keys->is_array()) fail(core::kTypeError, who() + "'s keys must be a list of tags, not " + core::describe(*keys));
    // Tags are kept as listed, repeats included. meant_keys removes the repeats, while
    // lock_cylinders counts them.
    for (const Json& t : *keys) {
        if (!t.is_string()) fail(core::kTypeError, who() + "'s keys must be tags (text), not " + core::describe(t));
        const int key = index.find(t.get_ref<const std::string&>());
        if (key < 0) fail(core::kValueError, who() + " names key " + core::describe(t) + ", which is not recorded");
        l.keys.push_back(key);
    }
    const Json* chambers = core::member(entry, "chambers");
    // A null chambers member counts as absent, so the stacks are then built from the listed keys'
    // cuts.
    l.recorded = chambers && !chambers->is_null();
    l.chambers = l.recorded ? read_stacks(*chambers, s.keyway.pins, who()) : stacks_of_keys(s, l.keys);
    return l;
}

}  // namespace

Survey read_survey(const Json& keyways, const Json& survey) {
    if (!survey.is_object()) fail(core::kTypeError, "the survey must be a map, not " + core::describe(survey));
    Survey s;
    s.keyway = keyway_spec(keyways, survey);
    s.keyway_id = keyway_id_of(survey);
    const int pins = s.keyway.pins;
    const Json& keys = list_of(survey, "keys", "keys");
    const Json& locks = list_of(survey, "locks", "locks");

    // The index reads tags from s.keys, which fills as the loop runs; each key is added right
    // after it is pushed.
    TagIndex index(keys.size(), TagOf{&s.keys});
    // unders[i] holds key i's under as written, until every tag is in the index.
    std::vector<std::string> unders(keys.size());
    s.keys.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        s.keys.push_back(read_key(map_entry(keys, i, "key"), i, pins, unders[i]));
        if (!index.add(static_cast<int>(i)))
            fail(core::kValueError, nth("key", i) + " repeats the tag " + core::describe(Json(s.keys.back().tag)));
    }
    link_keys(s, unders, index);

    NameIndex<LabelOf> labels(locks.size(), LabelOf{&s.locks});
    s.locks.reserve(locks.size());
    for (size_t i = 0; i < locks.size(); ++i) {
        // Locks are read only after link_keys. Their tags resolve through the completed index, and
        // their default stacks need every key's cuts.
        s.locks.push_back(read_lock(map_entry(locks, i, "lock"), i, s, index));
        if (!labels.add(static_cast<int>(i)))
            fail(core::kValueError, nth("lock", i) + " repeats the label " + core::describe(Json(s.locks.back().label)));
    }
    return s;
}

Generation key_tree(const Survey& survey) {
    Generation gen;
    gen.spec = survey.keyway;
    gen.system.keyway = survey.keyway;
    gen.system.keyway_id = survey.keyway_id;
    gen.nodes.reserve(survey.keys.size());
    for (const SurveyKey& k : survey.keys) {
        KeyNode n;
        n.id = k.tag;
        n.level = k.level;
        n.cuts = k.cuts;
        n.bitting = k.bitting;
        n.macs = _macs_flag(k.cuts, survey.keyway.macs);
        n.parent = k.under;
        n.kind = k.kind;
        // levels ends as the deepest level recorded, which is 1 when only the top key exists.
        gen.levels = std::max(gen.levels, k.level);
        gen.nodes.push_back(std::move(n));
    }
    // keys[top] is the one key with under -1, so its bitting is taken as the TMK bitting.
    gen.tmk_bitting = survey.keys.empty() ? std::string() : survey.keys[survey.top].bitting;
    return gen;
}

std::vector<Cylinder> lock_cylinders(const Survey& survey) {
    std::vector<Cylinder> out;
    out.reserve(survey.locks.size());
    for (const SurveyLock& l : survey.locks) {
        Cylinder c;
        c.label = l.label;
        c.chambers = l.chambers;
        // Entries are counted as listed. A lock listing one change key and a master is a room; a
        // lock listing two change keys, or none, is a door.
        const auto changes = std::count_if(l.keys.begin(), l.keys.end(), [&](int k) {
            return survey.keys[static_cast<size_t>(k)].kind == Kind::Change;
        });
        c.kind = changes == 1 ? "room" : "door";
        c.takes = static_cast<long long>(l.keys.size());
        finish(c);
        // Set after finish, so a lock with no stacks ends with phantom 0 whatever finish left
        // there.
        if (c.chambers.empty()) c.phantom = 0;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::vector<int>> meant_keys(const Survey& survey) {
    std::vector<std::vector<int>> out;
    out.reserve(survey.locks.size());
    for (const SurveyLock& l : survey.locks) {
        // The list is copied, sorted and deduplicated: a lock listing keys 5, 2, 5 is meant for
        // [2, 5].
        std::vector<int> keys = l.keys;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        out.push_back(std::move(keys));
    }
    return out;
}

}  // namespace tolvik::keysys
