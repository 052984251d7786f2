/*
 * Answers the audit and "what does this bitting open" questions for a project. Both entry points
 * first build the project's design as the print-outs do, using the context's keyway table, then
 * run the keysys audit or opens query over its generation, cylinders and doors. audit_answer
 * streams text through JsonWriter, while opens_answer builds a small JSON tree. Engine results
 * name keys by their index in the generation's nodes, turned into ids here, and locks are labelled
 * and typed through AuditedLocks.
 */
#include "app/audit_ops.h"

#include "app/audit_parts.h"
#include "core/error.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "report/blocks.h"

namespace tolvik::app {

using core::Json;

namespace {

// The project's design as the print-outs make it, its keyway looked up in the context's table.
report::Built built_of(const Context& context, const Json& project) {
    report::Options opts;
    opts.keyways = &context.keyways();
    return report::build(project, opts);
}

}  // namespace

std::string audit_answer(const keysys::Audit& a, const AuditedLocks& locks, const Json& project) {
    const keysys::Generation& gen = locks.gen;
    std::string out;
    // About 96 bytes per lock reserved up front: 1,000 locks reserve about 97 KB before any
    // growth.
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
    write_incidental(w, a, locks.label);
    w.key("cut_down");
    w.begin_array();
    for (const keysys::CutDown& c : a.cut_down) {
        w.begin_object();
        w.key("key");
        // The cut-down key is an index into gen.nodes, written out as that node's id.
        w.value(gen.nodes[static_cast<size_t>(c.key)].id);
        w.key("to");
        write_ids(w, gen, c.to);
        w.end_object();
    }
    w.end_array();
    w.key("existing");
    write_existing(w, project, gen, locks.opens, locks.label);
    w.end_object();
    return out;
}

Json opens_answer(const std::vector<int>& cuts, const keysys::Opening& opening, const AuditedLocks& audited) {
    Json result = Json::object();
    result["cuts"] = cuts;
    // A negative key index means the bitting matches no designed key, and the key is answered as
    // null.
    result["key"] = opening.key < 0 ? Json() : Json(audited.gen.nodes[static_cast<size_t>(opening.key)].id);
    Json locks = Json::array();
    for (const keysys::LockTurn& t : opening.locks) {
        Json lock = Json::object();
        lock["label"] = audited.label(t.lock);
        lock["kind"] = audited.kind(t.lock);
        lock["designed"] = t.designed;
        locks.push_back(std::move(lock));
    }
    result["locks"] = std::move(locks);
    return result;
}

std::string audit_project(const Context& context, const Json& project) {
    const report::Built built = built_of(context, project);
    const keysys::Audit a = keysys::audit(built.gen, built.cylinders, built.doors);
    return audit_answer(a, audited(built), project);
}

Json bitting_opens(const Context& context, const Json& project, const Json& bitting) {
    const std::string& text = bitting_text(bitting);
    const report::Built built = built_of(context, project);
    // The bitting text is read against the built design's pin count, so the cuts match the
    // project's keyway rather than one sent with the bitting.
    const std::vector<int> cuts = keysys::read_bitting(text, built.gen.spec.pins);
    const keysys::Opening opening = keysys::opens(built.gen, built.cylinders, built.doors, cuts);
    return opens_answer(cuts, opening, audited(built));
}

}  // namespace tolvik::app
