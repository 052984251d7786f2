/*
 * Writes the parts of audit answers that more than one audit shares, straight into a JsonWriter. A
 * lock number is looked up among a design's cylinders first and among its doors after that.
 * audited bundles this numbering with the design's generation and a call to keysys::opens, so the
 * writers below take only callbacks and never the design itself. write_existing reads the
 * project's "existing" list and, for each key that matches, writes the labels of the locks its
 * bitting turns.
 */
#include "app/audit_parts.h"

#include <algorithm>

#include "core/error.h"
#include "core/values.h"
#include "report/blocks.h"

namespace tolvik::app {

using core::Json;

// The lock must be below the count of cylinders plus doors; with 3 cylinders, lock 4 is doors[1].
const std::string& lock_label(const profile::Design& d, size_t lock) {
    return lock < d.cylinders.size() ? d.cylinders[lock].label : d.doors[lock - d.cylinders.size()].label;
}

const std::string& lock_kind(const profile::Design& d, size_t lock) {
    return lock < d.cylinders.size() ? d.cylinders[lock].kind : d.doors[lock - d.cylinders.size()].kind;
}

// Each lambda captures the design by reference, and gen is a reference too, so the returned value
// dangles once the design is gone.
AuditedLocks audited(const profile::Design& d) {
    return {d.gen, [&d](size_t lock) -> const std::string& { return lock_label(d, lock); },
            [&d](size_t lock) -> const std::string& { return lock_kind(d, lock); },
            [&d](const std::vector<int>& cuts) { return keysys::opens(d.gen, d.cylinders, d.doors, cuts); }};
}

void check_project_map(const Json& project) {
    if (!project.is_object()) {
        core::fail(core::kTypeError, "the project must be a map, not " + std::string(core::type_name(project)) + " " +
                                         core::describe(project));
    }
}

// The returned reference points into `bitting`, so it holds only while that Json lives.
const std::string& bitting_text(const Json& bitting) {
    if (!bitting.is_string())
        core::fail(core::kTypeError, "the bitting must be text, such as \"24130\" or \"10-2-3\", not " +
                                         std::string(core::type_name(bitting)) + " " + core::describe(bitting));
    return bitting.get_ref<const std::string&>();
}

void write_ids(core::JsonWriter& w, const keysys::Generation& gen, const std::vector<int>& nodes, size_t most) {
    w.begin_array();
    // Each entry of `nodes` is an index into gen.nodes; with most 2 and five nodes, only the first
    // two ids are written.
    for (size_t i = 0; i < nodes.size() && i < most; ++i) w.value(gen.nodes[static_cast<size_t>(nodes[i])].id);
    w.end_array();
}

void write_incidental(core::JsonWriter& w, const keysys::Audit& a, const LockLabel& label) {
    w.begin_object();
    w.key("count");
    // count is the total of incidental masters, while top lists only the records the audit kept,
    // each with the labels of its first locks.
    w.value(a.incidental_masters);
    w.key("top");
    w.begin_array();
    for (const keysys::IncidentalMaster& m : a.top) {
        w.begin_object();
        w.key("bitting");
        w.value(m.bitting);
        w.key("locks");
        w.value(m.locks);
        w.key("labels");
        w.begin_array();
        for (size_t lock : m.first_locks) w.value(label(lock));
        w.end_array();
        w.end_object();
    }
    w.end_array();
    w.end_object();
}

void write_existing(core::JsonWriter& w, const Json& project, const keysys::Generation& gen, const OpensOf& opens,
                    const LockLabel& label, std::optional<size_t> most_opens) {
    w.begin_array();
    const Json* existing = core::member(project, "existing");
    // A project with no "existing" list, or with one that is not an array, still gets an empty
    // array.
    if (!existing || !existing->is_array()) {
        w.end_array();
        return;
    }
    // Nothing matches a keyway given as anything but text.
    const std::optional<std::string>& id = gen.system.keyway_id;
    for (size_t i = 0; i < existing->size() && id; ++i) {
        const Json& entry = (*existing)[i];
        const Json* key_kw = core::member(entry, "keyway");
        if (!key_kw || !key_kw->is_string() || key_kw->get_ref<const std::string&>() != *id) continue;
        const std::string bitting = report::member_text(entry, "bitting");
        // Entries on another keyway, or whose bitting does not read with the system's pin count,
        // are skipped without any error.
        if (!keysys::reads_as_bitting(bitting, gen.spec.pins)) continue;
        const std::vector<int> cuts = keysys::read_bitting(bitting, gen.spec.pins);
        const keysys::Opening opening = opens(cuts);
        w.begin_object();
        w.key("index");
        // index is the entry's place in the project's list, skipped entries included, so the
        // indexes written can have gaps.
        w.value(static_cast<long long>(i));
        w.key("tag");
        w.value(report::member_text(entry, "tag"));
        w.key("bitting");
        w.value(bitting);
        w.key("opens");
        w.begin_array();
        // With most_opens 3 and eight locks opened, three labels are written and opens_count says
        // 8; without most_opens every lock is listed and no count is added.
        const size_t shown = std::min(opening.locks.size(), most_opens.value_or(opening.locks.size()));
        for (size_t t = 0; t < shown; ++t) w.value(label(opening.locks[t].lock));
        w.end_array();
        if (most_opens) {
            w.key("opens_count");
            w.value(static_cast<unsigned long long>(opening.locks.size()));
        }
        w.end_object();
    }
    w.end_array();
}

}  // namespace tolvik::app
