#include "app/held_designs.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "app/guard.h"
#include "app/row_window.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "keysys/system_spec.h"
#include "profile/design.h"
#include "profile/key_query.h"
#include "profile/label_moves.h"

namespace tolvik::app {

using core::Json;

// A window row lists at most this many of the change keys a master opens (the page shows up to 24 and
// how many more).
constexpr size_t kOpensShown = 24;
// The summary carries the rows of the first this many keys beneath the top master (as many as the
// design view's tree first shows).
constexpr int kTopChildrenShown = 60;

struct HeldDesigns::Held : HeldEntry {
    profile::Design design;
    profile::KeyLabels labels;

    // The last query's keys and the last filter's locks, kept while the rows of one view are
    // scrolled; dropped when the labels change.
    std::optional<std::pair<std::string, std::vector<int>>> last_keys;
    std::optional<std::pair<std::string, profile::LockSelection>> last_locks;
    // Per key, the index of its first child; children of a key are one run of the node list.
    std::vector<int> first_child, child_count;

    size_t size() const { return design.gen.nodes.size(); }
};

namespace {

std::string query_text(const Json& query, const char* name) {
    const Json* v = core::member(query, name);
    return v ? text_argument(*v, name) : std::string();
}

bool query_flag(const Json& query, const char* name) {
    const Json* v = core::member(query, name);
    if (!v) return false;
    if (!v->is_boolean()) {
        core::fail(core::kTypeError, std::string(name) + " must be true or false, not " + core::describe(*v));
    }
    return v->get<bool>();
}

profile::KeyQuery read_key_query(const Json& query) {
    profile::KeyQuery q;
    q.filter = query_text(query, "filter");
    if (core::member(query, "sort")) q.order = profile::read_key_order(query_text(query, "sort"));
    q.descending = query_flag(query, "descending");
    q.macs_only = query_flag(query, "macs_only");
    return q;
}

std::string query_key(const profile::KeyQuery& q) {
    return std::to_string(static_cast<int>(q.order)) + (q.descending ? "d" : "a") + (q.macs_only ? "m" : "-") + q.filter;
}

// Per key, where its children start in the node list and how many there are: the children of a
// key are one run, as generation groups each level's keys by parent.
void index_children(HeldDesigns::Held& held) {
    if (!held.first_child.empty()) return;
    const auto& nodes = held.design.gen.nodes;
    held.first_child.assign(nodes.size(), -1);
    held.child_count.assign(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto parent = static_cast<size_t>(nodes[i].parent);
        if (nodes[i].parent < 0) continue;
        if (held.first_child[parent] < 0) held.first_child[parent] = static_cast<int>(i);
        ++held.child_count[parent];
    }
}

// A key's record as `build` writes it, with "opens" cut to the first few, then its number in the
// node list and how many keys stand directly beneath it.
void write_key_row(core::JsonWriter& out, HeldDesigns::Held& held, int index) {
    index_children(held);
    const profile::Design& d = held.design;
    keysys::begin_key_record(out, d.gen.nodes[static_cast<size_t>(index)], d.gen, kOpensShown);
    out.key("index");
    out.value(index);
    out.key("children");
    out.value(held.child_count[static_cast<size_t>(index)]);
    out.end_object();
}

long long count_breaks(const keysys::Generation& gen) {
    return std::count_if(gen.nodes.begin(), gen.nodes.end(), [](const keysys::KeyNode& n) { return n.macs != "ok"; });
}

// Per number of master wafers in a cylinder's fullest chamber (1 or more), how many cylinders have
// it, how many of them are entry doors, and the first of them with that chamber (entry doors first,
// as the page lists them): the page warns of chambers fuller than the project allows, whatever it
// allows, and sizes its blocks, without reading every lock.
void write_wafer_counts(core::JsonWriter& out, const profile::Design& d) {
    struct Fullest {
        unsigned long long cylinders = 0;
        unsigned long long doors = 0;
        const keysys::Cylinder* first = nullptr;
        size_t chamber = 0;
    };
    std::vector<Fullest> by_wafers;
    for (const auto* locks : {&d.doors, &d.cylinders}) {
        for (const keysys::Cylinder& cyl : *locks) {
            size_t most = 0;
            size_t chamber = 0;
            for (size_t i = 0; i < cyl.chambers.size(); ++i) {
                if (cyl.chambers[i].wafers.size() > most) {
                    most = cyl.chambers[i].wafers.size();
                    chamber = i + 1;
                }
            }
            if (most == 0) continue;
            if (by_wafers.size() <= most) by_wafers.resize(most + 1);
            Fullest& f = by_wafers[most];
            if (!f.first) {
                f.first = &cyl;
                f.chamber = chamber;
            }
            ++f.cylinders;
            if (locks == &d.doors) ++f.doors;
        }
    }
    out.begin_array();
    for (size_t k = 1; k < by_wafers.size(); ++k) {
        const Fullest& f = by_wafers[k];
        if (f.cylinders == 0) continue;
        out.begin_object();
        out.key("wafers");
        out.value(static_cast<unsigned long long>(k));
        out.key("cylinders");
        out.value(f.cylinders);
        out.key("doors");
        out.value(f.doors);
        out.key("label");
        out.value(f.first->label);
        out.key("chamber");
        out.value(static_cast<unsigned long long>(f.chamber));
        out.end_object();
    }
    out.end_array();
}

// The keys whose stamp codes the design view previews: the top master, the first master (in systems
// of more than two levels), and the first and the last key of the lowest level. Keys are listed
// level by level.
std::vector<int> sample_keys(const keysys::Generation& gen) {
    const auto& nodes = gen.nodes;
    if (nodes.empty()) return {};
    const int levels = nodes.back().level;
    const auto first_of = [&](int level) {
        const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const keysys::KeyNode& n) { return n.level == level; });
        return it == nodes.end() ? -1 : static_cast<int>(it - nodes.begin());
    };
    std::vector<int> out{0};
    if (levels > 2) out.push_back(first_of(2));
    if (levels > 1) out.push_back(first_of(levels));
    if (levels > 1) out.push_back(static_cast<int>(nodes.size()) - 1);
    out.erase(std::remove(out.begin(), out.end(), -1), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string summary(HeldDesigns::Held& held) {
    const profile::Design& d = held.design;
    std::string text;
    core::JsonWriter w(text);
    w.begin_object();
    w.key("handle");
    w.value(held.handle);
    w.key("document");
    w.value(held.document);
    keysys::write_summary_members(w, d.gen);
    w.key("options");
    keysys::write_legal_options(w, d.gen);
    w.key("kit");
    profile::write(w, d.kit);
    w.key("keys");
    w.value(static_cast<unsigned long long>(d.gen.nodes.size()));
    w.key("cylinders");
    w.value(static_cast<unsigned long long>(d.cylinders.size()));
    w.key("doors");
    w.value(static_cast<unsigned long long>(d.doors.size()));
    w.key("macs_breaks");
    w.value(count_breaks(d.gen));
    w.key("wafers");
    write_wafer_counts(w, d);
    w.key("top");
    w.begin_array();
    write_key_row(w, held, 0);
    w.end_array();
    // What the design view draws first comes with the summary, so a new design is drawn without
    // waiting for windows: the first keys beneath the top master, and the stamp-code preview's keys.
    w.key("top_children");
    w.begin_array();
    index_children(held);
    const int first = held.first_child[0];
    const int shown = std::min(held.child_count[0], kTopChildrenShown);
    for (int i = 0; i < shown; ++i) write_key_row(w, held, first + i);
    w.end_array();
    w.key("samples");
    w.begin_array();
    for (int i : sample_keys(d.gen)) write_key_row(w, held, i);
    w.end_array();
    w.end_object();
    return text;
}

}  // namespace

HeldDesigns::HeldDesigns()
    : store_("d", kMostDocuments, kMostKeys, [](const Json& handle) {
          return "the design " + core::describe(handle) +
                 " is not held any more: its system changed, or other projects were opened since; "
                 "ask for the design again";
      }) {}
HeldDesigns::~HeldDesigns() = default;

std::shared_ptr<HeldDesigns::Held> HeldDesigns::find(const Json& handle) {
    return store_.find(handle, "the design's handle");
}

std::string HeldDesigns::design(const Json& keyways, const Json& document, const Json& system, const Json* labels) {
    auto held = std::make_shared<Held>();
    held->document = text_argument(document, "the project document");
    // The design is made outside the lock: a large one takes a while, and its old one stays
    // answerable meanwhile.
    held->design = profile::design(keysys::read_system(keyways, system));
    if (labels) held->labels = profile::read_labels(*labels);
    store_.put(held);
    std::lock_guard<std::mutex> lock(store_.mutex());
    return summary(*held);
}

std::string HeldDesigns::set_labels(const Json& handle, const Json& labels) {
    const std::shared_ptr<Held> held = find(handle);
    profile::KeyLabels read = profile::read_labels(labels);
    std::lock_guard<std::mutex> lock(store_.mutex());
    held->labels = std::move(read);
    held->last_keys.reset();
    held->last_locks.reset();
    std::string text;
    core::JsonWriter w(text);
    w.begin_object();
    w.key("handle");
    w.value(held->handle);
    w.key("labelled");
    w.value(static_cast<unsigned long long>(held->labels.size()));
    w.end_object();
    return text;
}

std::string HeldDesigns::keys(const Json& handle, const Json& query) {
    const std::shared_ptr<Held> held = find(handle);
    const RowWindow window = read_row_window(query);
    const profile::KeyQuery q = read_key_query(query);
    std::optional<long long> find;
    if (const Json* v = core::member(query, "find")) find = core::to_whole(*v, "the key to find");
    std::lock_guard<std::mutex> lock(store_.mutex());
    const std::string key = query_key(q);
    if (!held->last_keys || held->last_keys->first != key) {
        held->last_keys.emplace(key, profile::matching_keys(held->design, held->labels, q));
    }
    const std::vector<int>& keys = held->last_keys->second;
    std::string text;
    core::JsonWriter w(text);
    begin_window_answer(w, held->handle, keys.size(), window);
    const auto [begin, end] = rows_in(window, keys.size());
    for (size_t i = begin; i < end; ++i) write_key_row(w, *held, keys[i]);
    w.end_array();
    if (find) {
        // Where a key stands among the matches (-1 when the query does not keep it): the page keeps
        // the selected key in sight when the filter or the order changes.
        const auto at = std::find(keys.begin(), keys.end(), *find);
        w.key("found");
        w.value(at == keys.end() ? -1LL : static_cast<long long>(at - keys.begin()));
    }
    w.end_object();
    return text;
}

std::string HeldDesigns::locks(const Json& handle, const Json& query) {
    const std::shared_ptr<Held> held = find(handle);
    const RowWindow window = read_row_window(query);
    const std::string filter = query_text(query, "filter");
    // "opened": the locks the kept keys open (the lock chart's columns), not the locks whose key matches.
    const bool opened = query_flag(query, "opened");
    const std::string asked = (opened ? "o" : "m") + filter;
    std::lock_guard<std::mutex> lock(store_.mutex());
    if (!held->last_locks || held->last_locks->first != asked) {
        held->last_locks.emplace(asked, opened ? profile::opened_locks(held->design, held->labels, filter)
                                               : profile::matching_locks(held->design, held->labels, filter));
    }
    const profile::LockSelection& locks = held->last_locks->second;
    const profile::Design& d = held->design;
    std::string text;
    core::JsonWriter w(text);
    begin_window_answer(w, held->handle, locks.doors.size() + locks.rooms.size(), window);
    const auto [begin, end] = rows_in(window, locks.doors.size() + locks.rooms.size());
    for (size_t i = begin; i < end; ++i) {
        const bool door = i < locks.doors.size();
        const int index = door ? locks.doors[i] : locks.rooms[i - locks.doors.size()];
        // The cylinder's record, then where it stands and whose lock it is.
        w.begin_object();
        w.key("lock");
        keysys::write(w, door ? d.doors[static_cast<size_t>(index)] : d.cylinders[static_cast<size_t>(index)]);
        w.key("door");
        w.value(door);
        w.key("index");
        w.value(index);
        const int key = door ? profile::door_key(index) : profile::room_key(d, index);
        w.key("key");
        w.value(key);
        // The key's id: the page names a room's door from the label of its key.
        w.key("key_id");
        w.value(d.gen.nodes[static_cast<size_t>(key)].id);
        // The key's path: a key opens a room when its own path begins the room key's path.
        w.key("key_path");
        w.begin_array();
        for (const int step : d.gen.nodes[static_cast<size_t>(key)].path) w.value(step);
        w.end_array();
        w.end_object();
    }
    w.end_array();
    w.key("doors");
    w.value(static_cast<unsigned long long>(locks.doors.size()));
    w.end_object();
    return text;
}

std::string HeldDesigns::children(const Json& handle, const Json& key, const Json& query) {
    const std::shared_ptr<Held> held = find(handle);
    const RowWindow window = read_row_window(query);
    const long long parent = core::to_whole(key, "the key");
    std::lock_guard<std::mutex> lock(store_.mutex());
    const profile::Design& d = held->design;
    if (parent < 0 || static_cast<unsigned long long>(parent) >= d.gen.nodes.size()) {
        core::fail(core::kValueError, "there is no key number " + std::to_string(parent) + " in a design of " +
                                          std::to_string(d.gen.nodes.size()) + " keys");
    }
    index_children(*held);
    const int first = held->first_child[static_cast<size_t>(parent)];
    const size_t count = static_cast<size_t>(held->child_count[static_cast<size_t>(parent)]);
    std::string text;
    core::JsonWriter w(text);
    begin_window_answer(w, held->handle, count, window);
    const auto [begin, end] = rows_in(window, count);
    for (size_t i = begin; i < end; ++i) write_key_row(w, *held, first + static_cast<int>(i));
    w.end_array();
    w.end_object();
    return text;
}

namespace {

void write_face(core::JsonWriter& w, const profile::KeyFace& face) {
    w.begin_object();
    w.key("id");
    w.value(face.id);
    w.key("code");
    w.value(face.code);
    w.key("bitting");
    w.value(face.bitting);
    w.end_object();
}

}  // namespace

std::string HeldDesigns::label_moves(const Json& keyways, const Json& handle, const Json& system, const Json& labels) {
    const std::shared_ptr<Held> held = find(handle);
    if (!labels.is_object()) {
        core::fail(core::kTypeError, "the labels must be a map, not " + std::string(core::type_name(labels)) + " " +
                                         core::describe(labels));
    }
    // A system that cannot be worked out has no keys: every labelled key leaves it, and the answer
    // says why. A system sent malformed, or memory running out, is the error object as elsewhere.
    std::optional<keysys::Generation> after;
    std::string problem;
    try {
        after = keysys::generate(keyways, system);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        const Failure failure = describe_failure(std::current_exception());
        if (failure.kind == core::kTypeError) throw;
        problem = failure.text();
    }
    const std::vector<profile::LabelMove> moves =
        profile::follow_keys(held->design.gen, after ? &*after : nullptr, labels);
    std::string text;
    core::JsonWriter w(text);
    w.begin_object();
    w.key("handle");
    w.value(held->handle);
    w.key("moves");
    w.begin_array();
    for (const profile::LabelMove& m : moves) {
        w.begin_object();
        w.key("from");
        write_face(w, m.from);
        w.key("to");
        if (m.stays) write_face(w, m.to);
        else w.null();
        w.end_object();
    }
    w.end_array();
    w.key("problem");
    if (problem.empty()) w.null();
    else w.value(problem);
    w.end_object();
    return text;
}

std::shared_ptr<const profile::Design> HeldDesigns::held_design(const Json& handle) {
    const std::shared_ptr<Held> held = find(handle);
    return {held, &held->design};
}

void HeldDesigns::keep(const Json& handle, const std::string& name, std::shared_ptr<const void> value) {
    store_.keep(find(handle), name, std::move(value));
}

std::shared_ptr<const void> HeldDesigns::kept(const Json& handle, const std::string& name) {
    return store_.kept(find(handle), name);
}

void HeldDesigns::clear() { store_.clear(); }

}  // namespace tolvik::app
