#include "app/audit_ops.h"

#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "report/blocks.h"

namespace tolvik::app {

using core::Json;

namespace {

const std::string& lock_label(const report::Built& built, size_t lock) {
    return lock < built.cylinders.size() ? built.cylinders[lock].label
                                         : built.doors[lock - built.cylinders.size()].label;
}

const std::string& lock_kind(const report::Built& built, size_t lock) {
    return lock < built.cylinders.size() ? built.cylinders[lock].kind
                                         : built.doors[lock - built.cylinders.size()].kind;
}

void write_ids(core::JsonWriter& w, const keysys::Generation& gen, const std::vector<int>& nodes) {
    w.begin_array();
    for (int n : nodes) w.value(gen.nodes[static_cast<size_t>(n)].id);
    w.end_array();
}

// The project's existing keys on this system's keyway whose bitting reads, with the labels of
// the locks each turns.
void write_existing(core::JsonWriter& w, const Json& project, const report::Built& built) {
    w.begin_array();
    const Json* existing = core::member(project, "existing");
    if (!existing || !existing->is_array()) {
        w.end_array();
        return;
    }
    // Nothing matches a keyway given as anything but text.
    const std::optional<std::string>& id = built.gen.system.keyway_id;
    for (size_t i = 0; i < existing->size() && id; ++i) {
        const Json& entry = (*existing)[i];
        const Json* key_kw = core::member(entry, "keyway");
        if (!key_kw || !key_kw->is_string() || key_kw->get_ref<const std::string&>() != *id) continue;
        const std::string bitting = report::member_text(entry, "bitting");
        if (!keysys::reads_as_bitting(bitting, built.gen.spec.pins)) continue;
        const std::vector<int> cuts = keysys::read_bitting(bitting, built.gen.spec.pins);
        const keysys::Opening opening = keysys::opens(built.gen, built.cylinders, built.doors, cuts);
        w.begin_object();
        w.key("index");
        w.value(static_cast<long long>(i));
        w.key("tag");
        w.value(report::member_text(entry, "tag"));
        w.key("bitting");
        w.value(bitting);
        w.key("opens");
        w.begin_array();
        for (const keysys::LockTurn& t : opening.locks) w.value(lock_label(built, t.lock));
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

// The project's design as the print-outs make it, its keyway looked up in the context's table.
report::Built built_of(const Context& context, const Json& project) {
    report::Options opts;
    opts.keyways = &context.keyways();
    return report::build(project, opts);
}

}  // namespace

std::string audit_project(const Context& context, const Json& project) {
    const report::Built built = built_of(context, project);
    const keysys::Audit a = keysys::audit(built.gen, built.cylinders, built.doors);
    const keysys::Generation& gen = built.gen;

    std::string out;
    out.reserve(1024 + a.locks.size() * 96);
    core::JsonWriter w(out);
    w.begin_object();
    w.key("locks");
    w.begin_array();
    for (const keysys::LockAudit& l : a.locks) {
        w.begin_object();
        w.key("label");
        w.value(l.label);
        w.key("kind");
        w.value(l.kind);
        w.key("operating");
        w.value(l.operating);
        w.key("keys");
        w.value(l.keys);
        w.key("unplanned");
        write_ids(w, gen, l.unplanned);
        w.key("incidental");
        w.value(l.incidental);
        w.end_object();
    }
    w.end_array();
    w.key("interchange");
    w.value(a.interchange);
    w.key("incidental_masters");
    w.begin_object();
    w.key("count");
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
        for (size_t lock : m.first_locks) w.value(lock_label(built, lock));
        w.end_array();
        w.end_object();
    }
    w.end_array();
    w.end_object();
    w.key("cut_down");
    w.begin_array();
    for (const keysys::CutDown& c : a.cut_down) {
        w.begin_object();
        w.key("key");
        w.value(gen.nodes[static_cast<size_t>(c.key)].id);
        w.key("to");
        write_ids(w, gen, c.to);
        w.end_object();
    }
    w.end_array();
    w.key("existing");
    write_existing(w, project, built);
    w.end_object();
    return out;
}

Json bitting_opens(const Context& context, const Json& project, const Json& bitting) {
    if (!bitting.is_string())
        core::fail(core::kTypeError, "the bitting must be text, such as \"24130\" or \"10-2-3\", not " +
                                         std::string(core::type_name(bitting)) + " " + core::describe(bitting));
    const report::Built built = built_of(context, project);
    const std::vector<int> cuts = keysys::read_bitting(bitting.get_ref<const std::string&>(), built.gen.spec.pins);
    const keysys::Opening opening = keysys::opens(built.gen, built.cylinders, built.doors, cuts);

    Json result = Json::object();
    result["cuts"] = cuts;
    result["key"] = opening.key < 0 ? Json() : Json(built.gen.nodes[static_cast<size_t>(opening.key)].id);
    Json locks = Json::array();
    for (const keysys::LockTurn& t : opening.locks) {
        Json lock = Json::object();
        lock["label"] = lock_label(built, t.lock);
        lock["kind"] = lock_kind(built, t.lock);
        lock["designed"] = t.designed;
        locks.push_back(std::move(lock));
    }
    result["locks"] = std::move(locks);
    return result;
}

}  // namespace tolvik::app
