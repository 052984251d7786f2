/*
 * Holds the recorded systems the page works on and answers windows of their key tree and their
 * locks. `hold` reads a record, orders its keys into a tree, notes alike keys and puts the entry
 * in a `HeldStore`, which gives it a handle. `keys` and `locks` then find the entry by that handle
 * and write only the rows of the asked window, through a filter whose matches are cached on the
 * entry. Those caches change only under the store's mutex. `held`, `keep` and `kept` let other
 * code work from the same record and keep its results beside it.
 */
#include "app/held_surveys.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/row_window.h"
#include "app/surveyed.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/survey.h"
#include "profile/key_query.h"

namespace tolvik::app {

using core::Json;

// One held record with what its tables need: `tree`, `depth` and `same_as` are filled before the
// entry enters the store and are not changed after, while the two filter caches change only under
// the store's mutex.
struct HeldSurveys::Held : HeldEntry {
    Surveyed record;
    // The keys in tree order (record indices) and each key's depth below the top key.
    std::vector<uint32_t> tree;
    std::vector<uint32_t> depth;
    // Per key, the record index of the key it is noted alike to, or negative when none; a key row
    // names that key's tag and the summary counts the key as marked.
    std::vector<int> same_as;
    // The last filter's keys (places in `tree`) and locks, kept while one table is scrolled.
    std::optional<std::pair<std::string, std::vector<uint32_t>>> last_keys;
    std::optional<std::pair<std::string, std::vector<uint32_t>>> last_locks;

    // Measured in keys plus locks, the unit the store's `kMostEntries` limit is counted in.
    size_t size() const { return record.survey.keys.size() + record.survey.locks.size(); }
};

namespace {

// The filter's text without the blanks around it, as the design's tables take theirs.
std::string query_filter(const Json& query) {
    const Json* v = core::member(query, "filter");
    // A missing filter is no filter; a present one must be text, and one of blanks alone trims to
    // empty, which keeps every row.
    return v ? std::string(core::trim(text_argument(*v, "filter"))) : std::string();
}

// The top key, then the keys under each key in record order, depth first; the record was read, so
// every key stands under the top key exactly once.
void order_tree(HeldSurveys::Held& held) {
    const auto& keys = held.record.survey.keys;
    // The keys directly under each key, in record order; the top key has `under` below zero and so
    // is in no list.
    std::vector<std::vector<uint32_t>> under(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].under >= 0) under[static_cast<size_t>(keys[i].under)].push_back(static_cast<uint32_t>(i));
    held.tree.reserve(keys.size());
    held.depth.assign(keys.size(), 0);
    // Depth first from the top key: with keys 1 and 2 under 0 and key 3 under 1, `tree` becomes 0,
    // 1, 3, 2 with depths 1, 2, 1 for keys 1, 3, 2.
    std::vector<uint32_t> stack{static_cast<uint32_t>(held.record.survey.top)};
    while (!stack.empty()) {
        const uint32_t key = stack.back();
        stack.pop_back();
        held.tree.push_back(key);
        // Pushed in reverse so that the first key under `key` is popped first, keeping record
        // order among siblings.
        for (auto it = under[key].rbegin(); it != under[key].rend(); ++it) {
            held.depth[*it] = held.depth[key] + 1;
            stack.push_back(*it);
        }
    }
}

bool marked(const Surveyed& s, const std::vector<int>& same_as, size_t key) {
    const keysys::SurveyKey& k = s.survey.keys[key];
    // A key is marked when its MACS check is not "ok", when it is alike to another key, or when
    // any of its cuts lie outside the keyway.
    return s.gen.nodes[key].macs != "ok" || same_as[key] >= 0 || !outside(k, s.survey.keyway).empty();
}

std::string summary(const HeldSurveys::Held& held) {
    const Surveyed& s = held.record;
    unsigned long long marks = 0;
    for (size_t i = 0; i < s.survey.keys.size(); ++i) marks += marked(s, held.same_as, i);
    unsigned long long failing = 0;
    // A lock counts as failing when any key it lists is one its stacks fail to turn.
    for (size_t i = 0; i < s.survey.locks.size(); ++i) failing += !failing_keys(s, i).empty();
    const std::vector<keysys::Incomplete> gaps = keysys::survey_incomplete(s.survey);

    std::string out;
    core::JsonWriter w(out);
    w.begin_object();
    w.key("handle");
    w.value(held.handle);
    w.key("keys");
    w.value(static_cast<unsigned long long>(s.survey.keys.size()));
    w.key("locks");
    w.value(static_cast<unsigned long long>(s.survey.locks.size()));
    w.key("kit");
    write_kit(w, s);
    w.key("incomplete");
    // At most `kIncompleteShown` gaps are written; `incomplete_count` below gives them all.
    write_incomplete(w, gaps, HeldSurveys::kIncompleteShown);
    w.key("incomplete_count");
    w.value(static_cast<unsigned long long>(gaps.size()));
    w.key("marked");
    w.value(marks);
    w.key("failing");
    w.value(failing);
    w.end_object();
    return out;
}

// The places in the tree of the keys whose tag holds `filter` in any case or whose bitting starts with it.
std::vector<uint32_t> matching_keys(const HeldSurveys::Held& held, const std::string& filter) {
    const auto& keys = held.record.survey.keys;
    // Only the tag is matched in any case; the bitting is matched as a prefix of the filter
    // exactly as typed.
    const std::string want = profile::lower_text(filter);
    std::vector<uint32_t> out;
    // The result holds places in `tree`, not record indices, so the key table can page through the
    // filter's matches in tree order.
    for (size_t at = 0; at < held.tree.size(); ++at) {
        const keysys::SurveyKey& k = keys[held.tree[at]];
        if (k.bitting.compare(0, filter.size(), filter) == 0 || profile::lower_text(k.tag).find(want) != std::string::npos)
            out.push_back(static_cast<uint32_t>(at));
    }
    return out;
}

// The locks whose label holds `filter` in any case or that list a key tagged `filter` (any case).
std::vector<uint32_t> matching_locks(const HeldSurveys::Held& held, const std::string& filter) {
    const auto& s = held.record.survey;
    const std::string want = profile::lower_text(filter);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.locks.size(); ++i) {
        const keysys::SurveyLock& l = s.locks[i];
        const bool listed = std::any_of(l.keys.begin(), l.keys.end(),
                                        [&](int k) { return profile::lower_text(s.keys[static_cast<size_t>(k)].tag) == want; });
        if (listed || profile::lower_text(l.label).find(want) != std::string::npos) out.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

void write_tags(core::JsonWriter& w, const keysys::Survey& s, const std::vector<int>& keys) {
    w.begin_array();
    // Capped at `kKeysShown`; the row's `_count` field carries the full number.
    for (size_t i = 0; i < keys.size() && i < HeldSurveys::kKeysShown; ++i) w.value(s.keys[static_cast<size_t>(keys[i])].tag);
    w.end_array();
}

void write_key_row(core::JsonWriter& w, const HeldSurveys::Held& held, uint32_t index) {
    const Surveyed& s = held.record;
    const keysys::SurveyKey& k = s.survey.keys[index];
    w.begin_object();
    w.key("index");
    w.value(static_cast<unsigned long long>(index));
    w.key("depth");
    w.value(static_cast<unsigned long long>(held.depth[index]));
    w.key("tag");
    w.value(k.tag);
    w.key("bitting");
    w.value(k.bitting);
    w.key("under");
    w.value(k.under < 0 ? std::string() : s.survey.keys[static_cast<size_t>(k.under)].tag);
    w.key("kind");
    w.value(keysys::kind_name(k.kind));
    w.key("level");
    w.value(k.level);
    w.key("macs");
    w.value(s.gen.nodes[index].macs);
    w.key("outside");
    w.int_list(outside(k, s.survey.keyway));
    w.key("same_as");
    if (held.same_as[index] < 0) w.null();
    else w.value(s.survey.keys[static_cast<size_t>(held.same_as[index])].tag);
    w.key("notes");
    w.value(k.notes);
    w.key("master");
    w.value(k.master);
    w.end_object();
}

void write_lock_row(core::JsonWriter& w, const Surveyed& s, uint32_t index) {
    const keysys::SurveyLock& l = s.survey.locks[index];
    // `s.locks` runs parallel to the recorded locks, so the same index gives the cylinder as
    // pinned.
    const keysys::Cylinder& c = s.locks[index];
    const std::vector<int> fails = failing_keys(s, index);
    w.begin_object();
    w.key("index");
    w.value(static_cast<unsigned long long>(index));
    w.key("label");
    w.value(l.label);
    w.key("keys");
    write_tags(w, s.survey, l.keys);
    w.key("keys_count");
    w.value(static_cast<unsigned long long>(l.keys.size()));
    w.key("chambers");  // as recorded; null when made from the keys' cuts
    if (l.recorded) write_recorded(w, l.chambers);
    else w.null();
    w.key("pinned");
    w.begin_array();
    for (const keysys::ChamberStack& st : c.chambers) keysys::write(w, st);
    w.end_array();
    w.key("phantom");
    w.value(c.phantom);
    w.key("rows");
    w.value(c.rows);
    w.key("fails");
    write_tags(w, s.survey, fails);
    w.key("fails_count");
    w.value(static_cast<unsigned long long>(fails.size()));
    w.end_object();
}

// The rows a filter keeps, worked out once per filter while a table is scrolled.
const std::vector<uint32_t>& filtered(std::optional<std::pair<std::string, std::vector<uint32_t>>>& last,
                                      const std::string& filter,
                                      const std::function<std::vector<uint32_t>()>& match) {
    // One filter is cached per table, and a different filter replaces it. The returned reference
    // stays valid until the next call with another filter, which is why callers hold the store's
    // mutex while they use it.
    if (!last || last->first != filter) last.emplace(filter, match());
    return last->second;
}

}  // namespace

HeldSurveys::HeldSurveys()
    : store_("s", kMostDocuments, kMostEntries, [](const Json& handle) {
          return "the recorded system " + core::describe(handle) +
                 " is not held any more: its record changed, or other records were read since; ask for it again";
      }) {}
HeldSurveys::~HeldSurveys() = default;

std::shared_ptr<HeldSurveys::Held> HeldSurveys::find(const Json& handle) {
    return store_.find(handle, "the recorded system's handle");
}

std::string HeldSurveys::hold(const Json& keyways, const Json& document, const Json& project) {
    auto held = std::make_shared<Held>();
    held->document = text_argument(document, "the project document");
    // Read outside the lock: a large record takes a while, and the old one stays answerable meanwhile.
    held->record = surveyed(keyways, project);
    // Worked out before `put`, so no other request can find the entry without its tree or its
    // alike keys.
    order_tree(*held);
    held->same_as = first_cut_alike(held->record.survey.keys);
    // `put` assigns the handle and drops what this document held before, so the summary is written
    // after it to carry the new handle.
    store_.put(held);
    return summary(*held);
}

std::string HeldSurveys::keys(const Json& handle, const Json& query) {
    const std::shared_ptr<Held> held = find(handle);
    const RowWindow window = read_row_window(query);
    const std::string filter = query_filter(query);
    // The window and filter are read before locking; the lock covers the filter cache, which
    // another request on the same handle could otherwise change mid-read.
    std::lock_guard<std::mutex> lock(store_.mutex());
    const bool all = filter.empty();
    const std::vector<uint32_t>* places = all ? nullptr : &filtered(held->last_keys, filter, [&] { return matching_keys(*held, filter); });
    const size_t matches = all ? held->tree.size() : places->size();
    std::string out;
    core::JsonWriter w(out);
    begin_window_answer(w, held->handle, matches, window);
    const auto [begin, end] = rows_in(window, matches);
    // Both paths yield a place in `tree`, which maps it to the record index the row is written
    // for.
    for (size_t i = begin; i < end; ++i) write_key_row(w, *held, held->tree[all ? i : (*places)[i]]);
    w.end_array();
    w.end_object();
    return out;
}

std::string HeldSurveys::locks(const Json& handle, const Json& query) {
    const std::shared_ptr<Held> held = find(handle);
    const RowWindow window = read_row_window(query);
    const std::string filter = query_filter(query);
    std::lock_guard<std::mutex> lock(store_.mutex());
    const bool all = filter.empty();
    const std::vector<uint32_t>* locks = all ? nullptr : &filtered(held->last_locks, filter, [&] { return matching_locks(*held, filter); });
    const size_t matches = all ? held->record.survey.locks.size() : locks->size();
    std::string out;
    core::JsonWriter w(out);
    begin_window_answer(w, held->handle, matches, window);
    const auto [begin, end] = rows_in(window, matches);
    // Unfiltered rows are the record's locks in order; filtered ones are the cached lock indices.
    for (size_t i = begin; i < end; ++i) write_lock_row(w, held->record, all ? static_cast<uint32_t>(i) : (*locks)[i]);
    w.end_array();
    w.end_object();
    return out;
}

std::shared_ptr<const Surveyed> HeldSurveys::held(const Json& handle) {
    const std::shared_ptr<Held> held = find(handle);
    // Aliasing constructor: the pointer shares ownership of the whole entry while pointing at its
    // record, so the record outlives its removal from the store while in use.
    return {held, &held->record};
}

void HeldSurveys::keep(const Json& handle, const std::string& name, std::shared_ptr<const void> value) {
    // `find` also makes the record the most recently used, so keeping a result counts as using it.
    store_.keep(find(handle), name, std::move(value));
}

std::shared_ptr<const void> HeldSurveys::kept(const Json& handle, const std::string& name) {
    return store_.kept(find(handle), name);
}

// Entries already handed out stay alive through their shared pointers; only later lookups are
// refused.
void HeldSurveys::clear() { store_.clear(); }

}  // namespace tolvik::app
