/*
 * Answers the page's audit and lost-key questions about a design held under a handle. audit_held
 * and opens_held compute an audit or an opening for the held design, keep it under the handle, and
 * return a JSON summary. audit_locks and opens_locks then page through that kept result in
 * windows, failing with a key error when the matching held call has not run first. Audit lock
 * lists can be shown in four orders; each order is built on first request and cached in the kept
 * audit's orders array, guarded by its mutex. All answers are written directly as JSON text
 * through JsonWriter.
 */
#include "app/held_audit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/audit_parts.h"
#include "app/row_window.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "profile/design.h"

namespace tolvik::app {

using core::Json;

namespace {

// The orders the page lists an audit's locks in: the locks' own, then by a number, most first.
enum class LockOrder { kLocks, kIncidental, kUnplanned, kOperating };
// Indexed by LockOrder value: read_order casts a position in this array back to the enum, so both
// must list the orders in the same sequence; the static_assert ties the count to the cached orders
// array.
constexpr std::array<const char*, 4> kOrderNames = {"order", "incidental", "unplanned", "operating"};
static_assert(kOrderNames.size() == std::tuple_size_v<decltype(KeptAudit::orders)>);

// A kept result that is missing, or presumably not of type T, comes back null and is reported
// through fail_not_kept as a key error naming `what` and the handle.
template <class T>
std::shared_ptr<const T> kept_or_fail(HeldDesigns& designs, const Json& handle, const char* name, const char* what) {
    std::shared_ptr<const T> kept = designs.kept_as<T>(handle, name);
    if (!kept) fail_not_kept(what, "the design " + core::describe(handle));
    return kept;
}

// A missing "sort" means the locks' own order. A non-string or unknown name fails with a value
// error; "unplanned", for example, sits at position 2 and becomes kUnplanned.
LockOrder read_order(const Json& query) {
    const Json* v = core::member(query, "sort");
    if (!v) return LockOrder::kLocks;
    if (v->is_string()) {
        for (size_t i = 0; i < kOrderNames.size(); ++i) {
            if (v->get_ref<const std::string&>() == kOrderNames[i]) return static_cast<LockOrder>(i);
        }
    }
    core::fail(core::kValueError, "the locks sort by \"order\", \"incidental\", \"unplanned\" or \"operating\", not " +
                                      core::describe(*v));
}

// kLocks gives 0 for every lock, but lock_order never sorts by it.
unsigned long long order_value(const keysys::LockAudit& l, LockOrder order) {
    switch (order) {
        case LockOrder::kIncidental: return l.incidental;
        case LockOrder::kUnplanned: return l.unplanned.size();
        case LockOrder::kOperating: return l.operating;
        case LockOrder::kLocks: break;
    }
    return 0;
}

// The lock numbers in `order`: most first, equal ones in lock order.
const std::vector<uint32_t>& lock_order(const KeptAudit& kept, LockOrder order) {
    // The cache counts as built when its size equals the lock count. The caller must hold
    // kept.mutex, since the list is filled in place. Sorting is stable and descending: incidental
    // counts [2, 5, 2] give the order [1, 0, 2], the tie kept in lock order.
    std::vector<uint32_t>& list = kept.orders[static_cast<size_t>(order)];
    if (list.size() == kept.audit.locks.size()) return list;
    list.resize(kept.audit.locks.size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<uint32_t>(i);
    if (order != LockOrder::kLocks) {
        const auto& locks = kept.audit.locks;
        std::stable_sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) {
            return order_value(locks[a], order) > order_value(locks[b], order);
        });
    }
    return list;
}

// The keys that turn locks not pinned for them, in the order the locks first name them: how many
// there are, and the first few with the first labels of those locks and how many there are.
void write_faulty_keys(core::JsonWriter& w, const keysys::Audit& audit, const AuditedLocks& locks) {
    struct Faulty {
        int key;
        std::vector<size_t> locks;  // the first kLockLabelsShown
        unsigned long long count = 0;
    };
    // Maps a key's node index to its place in first-seen order, with -1 for unseen keys; every
    // unplanned key must therefore be a valid node index. keys counts every distinct faulty key,
    // while only the first kFindingsShown of them get a record.
    std::vector<int> entry(locks.gen.nodes.size(), -1);
    std::vector<Faulty> shown;
    unsigned long long keys = 0;
    for (size_t lock = 0; lock < audit.locks.size(); ++lock) {
        for (int key : audit.locks[lock].unplanned) {
            int& at = entry[static_cast<size_t>(key)];
            if (at < 0) {
                at = static_cast<int>(keys++);
                if (shown.size() < kFindingsShown) shown.push_back({key, {}, 0});
            }
            // Keys first seen after the shown list filled get a position past its end: they are
            // counted in keys but not described.
            if (static_cast<size_t>(at) >= shown.size()) continue;
            Faulty& f = shown[static_cast<size_t>(at)];
            if (f.locks.size() < kLockLabelsShown) f.locks.push_back(lock);
            // count totals every lock naming the key, even after its label list stops at
            // kLockLabelsShown; a key unplanned in locks 0, 3 and 4 gets count 3.
            ++f.count;
        }
    }
    w.begin_object();
    w.key("count");
    w.value(keys);
    w.key("first");
    w.begin_array();
    for (const Faulty& f : shown) {
        w.begin_object();
        w.key("key");
        w.value(locks.gen.nodes[static_cast<size_t>(f.key)].id);
        w.key("locks");
        w.begin_array();
        for (size_t lock : f.locks) w.value(locks.label(lock));
        w.end_array();
        w.key("locks_count");
        w.value(f.count);
        w.end_object();
    }
    w.end_array();
    w.end_object();
}

// write_ids trims the listed keys to kCutDownKeysShown, while to_count keeps the full number.
void write_cut_down_risk(core::JsonWriter& w, const keysys::Generation& gen, int key, const std::vector<int>& to) {
    w.begin_object();
    w.key("key");
    w.value(gen.nodes[static_cast<size_t>(key)].id);
    w.key("to");
    write_ids(w, gen, to, kCutDownKeysShown);
    w.key("to_count");
    w.value(static_cast<unsigned long long>(to.size()));
    w.end_object();
}

// The cut-down risks: how many, the first few, and the worst: the key that files down into the
// highest key (the first risk to reach that level), with that key first among those it can become.
void write_cut_down(core::JsonWriter& w, const keysys::Audit& audit, const keysys::Generation& gen) {
    // A lower level number counts as a higher key. Within a risk, top is the first of its
    // lowest-level targets: target levels [3, 1, 1] pick the second target. The strict < keeps the
    // first risk reaching a level over later ties, risks with no targets are skipped, and worst
    // stays null when every risk has none.
    const std::vector<keysys::CutDown>& risks = audit.cut_down;
    const keysys::CutDown* worst = nullptr;
    int worst_top = -1;
    for (const keysys::CutDown& risk : risks) {
        if (risk.to.empty()) continue;
        int top = risk.to.front();
        for (int k : risk.to) {
            if (gen.nodes[static_cast<size_t>(k)].level < gen.nodes[static_cast<size_t>(top)].level) top = k;
        }
        if (!worst || gen.nodes[static_cast<size_t>(top)].level < gen.nodes[static_cast<size_t>(worst_top)].level) {
            worst = &risk;
            worst_top = top;
        }
    }
    w.begin_object();
    w.key("count");
    w.value(static_cast<unsigned long long>(risks.size()));
    w.key("first");
    w.begin_array();
    for (size_t i = 0; i < risks.size() && i < kFindingsShown; ++i) write_cut_down_risk(w, gen, risks[i].key, risks[i].to);
    w.end_array();
    w.key("worst");
    if (!worst) {
        w.null();
    } else {
        // worst_top is listed first and the other targets follow in their own order; the filter
        // drops every copy of worst_top, so it appears once.
        std::vector<int> to{worst_top};
        for (int k : worst->to) {
            if (k != worst_top) to.push_back(k);
        }
        write_cut_down_risk(w, gen, worst->key, to);
    }
    w.end_object();
}

}  // namespace

void fail_not_kept(const std::string& what, const std::string& whose) {
    core::fail(core::kKeyError, "no " + what + " of " + whose + " is kept: ask for it first");
}

// Writes the summary as one JSON object in a fixed key order: handle, lock count, interchange
// flag, then the incidental masters, faulty keys, cut-down risks and existing-system findings.
std::string audit_summary(const std::string& handle, const keysys::Audit& audit, const AuditedLocks& locks,
                          const Json& project) {
    std::string out;
    core::JsonWriter w(out);
    w.begin_object();
    w.key("handle");
    w.value(handle);
    w.key("locks");
    w.value(static_cast<unsigned long long>(audit.locks.size()));
    w.key("interchange");
    w.value(audit.interchange);
    w.key("incidental_masters");
    write_incidental(w, audit, locks.label);
    w.key("faulty_keys");
    write_faulty_keys(w, audit, locks);
    w.key("cut_down");
    write_cut_down(w, audit, locks.gen);
    w.key("existing");
    write_existing(w, project, locks.gen, locks.opens, locks.label, kLockLabelsShown);
    w.end_object();
    return out;
}

std::string audit_locks_window(const std::string& handle, const KeptAudit& kept, const keysys::Generation& gen,
                               const Json& query) {
    // The window and the sort are read before the lock is taken, so a bad query fails without
    // waiting on the mutex. The lock then covers both building the cached order and reading it.
    const RowWindow window = read_row_window(query);
    const LockOrder order = read_order(query);
    std::lock_guard<std::mutex> lock(kept.mutex);
    const std::vector<uint32_t>& list = lock_order(kept, order);
    std::string out;
    core::JsonWriter w(out);
    // begin_window_answer leaves an object and its rows array open; the two closing calls after
    // the loop finish them.
    begin_window_answer(w, handle, list.size(), window);
    const auto [begin, end] = rows_in(window, list.size());
    for (size_t i = begin; i < end; ++i) {
        const keysys::LockAudit& l = kept.audit.locks[list[i]];
        w.begin_object();
        w.key("lock");
        // The lock's index in the audit, not its position in the sorted list, so the page can
        // refer back to the same lock whatever the order.
        w.value(static_cast<unsigned long long>(list[i]));
        w.key("label");
        w.value(l.label);
        w.key("kind");
        w.value(l.kind);
        w.key("operating");
        w.value(l.operating);
        w.key("keys");
        w.value(l.keys);
        w.key("unplanned");
        write_ids(w, gen, l.unplanned, kUnplannedShown);
        w.key("unplanned_count");
        w.value(static_cast<unsigned long long>(l.unplanned.size()));
        w.key("incidental");
        w.value(l.incidental);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return out;
}

// "key" is null when opening.key is negative. "own" counts the locks whose turn is marked
// designed; locks gives all of them.
std::string opens_summary(const std::string& handle, const std::vector<int>& cuts, const keysys::Opening& opening,
                          const keysys::Generation& gen) {
    const auto& locks = opening.locks;
    std::string out;
    core::JsonWriter w(out);
    w.begin_object();
    w.key("handle");
    w.value(handle);
    w.key("cuts");
    w.begin_array();
    for (int c : cuts) w.value(c);
    w.end_array();
    w.key("key");
    if (opening.key < 0) w.null();
    else w.value(gen.nodes[static_cast<size_t>(opening.key)].id);
    w.key("locks");
    w.value(static_cast<unsigned long long>(locks.size()));
    w.key("own");
    w.value(static_cast<long long>(std::count_if(locks.begin(), locks.end(), [](const keysys::LockTurn& t) { return t.designed; })));
    w.end_object();
    return out;
}

// label and kind turn a lock index into its text; the rows follow the opening's own lock order,
// with no sorting.
std::string opens_locks_window(const std::string& handle, const keysys::Opening& opening, const LockLabel& label,
                               const LockLabel& kind, const Json& query) {
    const RowWindow window = read_row_window(query);
    const auto& locks = opening.locks;
    std::string out;
    core::JsonWriter w(out);
    begin_window_answer(w, handle, locks.size(), window);
    const auto [begin, end] = rows_in(window, locks.size());
    for (size_t i = begin; i < end; ++i) {
        w.begin_object();
        w.key("label");
        w.value(label(locks[i].lock));
        w.key("kind");
        w.value(kind(locks[i].lock));
        w.key("designed");
        w.value(locks[i].designed);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return out;
}

// The design is fetched before the project is checked, so an unknown handle fails first. The new
// audit is kept under kKeptAuditName before the summary is written, and audit_locks later pages
// through it.
std::string audit_held(HeldDesigns& designs, const Json& handle, const Json& project) {
    const std::shared_ptr<const profile::Design> design = designs.held_design(handle);
    check_project_map(project);
    const profile::Design& d = *design;
    auto kept = std::make_shared<KeptAudit>();
    kept->audit = keysys::audit(d.gen, d.cylinders, d.doors);
    designs.keep(handle, kKeptAuditName, kept);
    return audit_summary(handle.get<std::string>(), kept->audit, audited(d), project);
}

std::string audit_locks(HeldDesigns& designs, const Json& handle, const Json& query) {
    const auto kept = kept_or_fail<KeptAudit>(designs, handle, kKeptAuditName, "audit");
    const std::shared_ptr<const profile::Design> design = designs.held_design(handle);
    return audit_locks_window(handle.get<std::string>(), *kept, design->gen, query);
}

// The bitting text is read against the design's pin count into cuts. The resulting opening is kept
// under kKeptOpensName for opens_locks, and the cuts are echoed back in the summary.
std::string opens_held(HeldDesigns& designs, const Json& handle, const Json& project, const Json& bitting) {
    const std::shared_ptr<const profile::Design> design = designs.held_design(handle);
    check_project_map(project);
    const std::string& text = bitting_text(bitting);
    const profile::Design& d = *design;
    auto kept = std::make_shared<KeptOpens>();
    const std::vector<int> cuts = keysys::read_bitting(text, d.gen.spec.pins);
    kept->opening = keysys::opens(d.gen, d.cylinders, d.doors, cuts);
    designs.keep(handle, kKeptOpensName, kept);
    return opens_summary(handle.get<std::string>(), cuts, kept->opening, d.gen);
}

// The labels and kinds come from the held design through audited, so a design whose opening is
// kept must still be held when the window is asked for.
std::string opens_locks(HeldDesigns& designs, const Json& handle, const Json& query) {
    const auto kept = kept_or_fail<KeptOpens>(designs, handle, kKeptOpensName, "lost key");
    const std::shared_ptr<const profile::Design> design = designs.held_design(handle);
    const AuditedLocks locks = audited(*design);
    return opens_locks_window(handle.get<std::string>(), kept->opening, locks.label, locks.kind, query);
}

}  // namespace tolvik::app
