/*
 * Builds the bridge answers for a recorded system. Each operation reads the project through
 * surveyed(), which parses the survey and derives the key tree, the lock cylinders and the meant
 * keys. survey_build writes keys, locks, pin kit and gaps straight into compact JSON text with a
 * JsonWriter. survey_audit and survey_opens hand the derived parts to the audit helpers.
 */
#include "app/survey_ops.h"

#include "app/audit_ops.h"
#include "app/audit_parts.h"
#include "app/surveyed.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "keysys/survey.h"

namespace tolvik::app {

using core::Json;

namespace {

void write_keys(core::JsonWriter& w, const Surveyed& s) {
    const auto& keys = s.survey.keys;
    // same_as[i] holds the index of the earliest key with the same bitting text, or -1 for that
    // earliest key. So three keys sharing one bitting write null, then the first key's tag twice.
    const std::vector<int> same_as = first_cut_alike(keys);
    w.begin_array();
    for (size_t i = 0; i < keys.size(); ++i) {
        const keysys::SurveyKey& k = keys[i];
        w.begin_object();
        w.key("tag");
        w.value(k.tag);
        w.key("level");
        w.value(k.level);
        w.key("kind");
        w.value(keysys::kind_name(k.kind));
        w.key("under");
        // A top key, whose under is below zero, writes an empty text here rather than null.
        w.value(k.under < 0 ? std::string() : keys[static_cast<size_t>(k.under)].tag);
        w.key("cuts");
        w.int_list(k.cuts);
        w.key("bitting");
        w.value(k.bitting);
        w.key("macs");
        // The key tree's node is read at the key's own index, so the tree's nodes are taken to
        // follow the survey's key order.
        w.value(s.gen.nodes[i].macs);
        w.key("outside");
        w.int_list(outside(k, s.survey.keyway));
        w.key("same_as");
        if (same_as[i] < 0) w.null();
        else w.value(keys[static_cast<size_t>(same_as[i])].tag);
        w.end_object();
    }
    w.end_array();
}

void write_locks(core::JsonWriter& w, const Surveyed& s) {
    const auto& keys = s.survey.keys;
    w.begin_array();
    for (size_t i = 0; i < s.survey.locks.size(); ++i) {
        const keysys::SurveyLock& l = s.survey.locks[i];
        // s.locks[i] is the cylinder derived for survey lock i; the two lists are walked together
        // by index.
        const keysys::Cylinder& c = s.locks[i];
        w.begin_object();
        w.key("label");
        w.value(l.label);
        w.key("keys");
        w.begin_array();
        for (int k : l.keys) w.value(keys[static_cast<size_t>(k)].tag);
        w.end_array();
        // The stacks as recorded; null when they are made from the keys.
        w.key("chambers");
        if (l.recorded) write_recorded(w, l.chambers);
        else w.null();
        w.key("phantom");
        w.value(c.phantom);
        w.key("rows");
        w.value(c.rows);
        w.key("pinned");  // as the pinning of a generated system writes its chambers
        w.begin_array();
        for (const keysys::ChamberStack& st : c.chambers) keysys::write(w, st);
        w.end_array();
        w.key("fails");
        w.begin_array();
        // These are the keys the lock lists whose cuts do not turn its pinned cylinder.
        for (int k : failing_keys(s, i)) w.value(keys[static_cast<size_t>(k)].tag);
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

}  // namespace

std::string survey_build(const Context& context, const Json& project) {
    const Surveyed s = surveyed(context.keyways(), project);
    std::string out;
    // This is a rough per-key and per-lock size guess to avoid regrowing the text while writing;
    // the string still grows past it when needed.
    out.reserve(1024 + s.survey.keys.size() * 160 + s.locks.size() * 400);
    core::JsonWriter w(out);
    w.begin_object();
    w.key("spec");
    w.json(s.survey.keyway.record);
    w.key("keys");
    write_keys(w, s);
    w.key("locks");
    write_locks(w, s);
    w.key("kit");
    write_kit(w, s);
    w.key("incomplete");
    write_incomplete(w, keysys::survey_incomplete(s.survey));
    w.end_object();
    return out;
}

std::string survey_audit(const Context& context, const Json& project) {
    const Surveyed s = surveyed(context.keyways(), project);
    const keysys::Audit a = keysys::audit_listed(s.gen, s.locks, s.meant);
    return audit_answer(a, audited(s), project);
}

Json survey_opens(const Context& context, const Json& project, const Json& bitting) {
    // The bitting is checked as text before the survey is read, so a bad argument fails without
    // parsing the project.
    const std::string& text = bitting_text(bitting);
    const Surveyed s = surveyed(context.keyways(), project);
    const std::vector<int> cuts = keysys::read_bitting(text, s.survey.keyway.pins);
    const keysys::Opening opening = keysys::opens_listed(s.gen, s.locks, s.meant, cuts);
    return opens_answer(cuts, opening, audited(s));
}

}  // namespace tolvik::app
