#include "app/survey_ops.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "app/audit_ops.h"
#include "app/audit_parts.h"
#include "core/error.h"
#include "core/json_writer.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "keysys/survey.h"
#include "profile/pin_kit.h"

namespace tolvik::app {

using core::Json;

namespace {

// A project's survey read, with its keys as a tree and its locks as cylinders.
struct Surveyed {
    keysys::Survey survey;
    keysys::Generation gen;
    std::vector<keysys::Cylinder> locks;
};

Surveyed surveyed(const Context& context, const Json& project) {
    if (!project.is_object()) core::fail(core::kTypeError, "the project must be a map, not " + core::describe(project));
    const Json* record = core::member(project, "survey");
    if (!record || record->is_null()) core::fail(core::kKeyError, "the project has no survey (a recorded system)");
    Surveyed s;
    s.survey = keysys::read_survey(context.keyways(), *record);
    s.gen = keysys::key_tree(s.survey);
    s.locks = keysys::lock_cylinders(s.survey);
    return s;
}

// 1-based chambers whose cut lies outside the keyway's depths.
std::vector<int> outside(const keysys::SurveyKey& k, const keysys::Keyway& kw) {
    std::vector<int> out;
    for (size_t c = 0; c < k.cuts.size(); ++c)
        if (k.cuts[c] < kw.dmin || k.cuts[c] > kw.dmax) out.push_back(static_cast<int>(c + 1));
    return out;
}

void write_keys(core::JsonWriter& w, const Surveyed& s) {
    const auto& keys = s.survey.keys;
    std::unordered_map<std::string, size_t> first;  // bitting -> first key with it
    first.reserve(keys.size());
    w.begin_array();
    for (size_t i = 0; i < keys.size(); ++i) {
        const keysys::SurveyKey& k = keys[i];
        const auto [at, fresh] = first.emplace(k.bitting, i);
        w.begin_object();
        w.key("tag");
        w.value(k.tag);
        w.key("level");
        w.value(k.level);
        w.key("kind");
        w.value(keysys::kind_name(k.kind));
        w.key("under");
        w.value(k.under < 0 ? std::string() : keys[static_cast<size_t>(k.under)].tag);
        w.key("cuts");
        w.int_list(k.cuts);
        w.key("bitting");
        w.value(k.bitting);
        w.key("macs");
        w.value(s.gen.nodes[i].macs);
        w.key("outside");
        w.int_list(outside(k, s.survey.keyway));
        w.key("same_as");
        if (fresh) w.null();
        else w.value(keys[at->second].tag);
        w.end_object();
    }
    w.end_array();
}

// The stacks as recorded: bottom pin and wafers, as the record holds them.
void write_recorded(core::JsonWriter& w, const std::vector<keysys::ChamberStack>& stacks) {
    w.begin_array();
    for (const keysys::ChamberStack& st : stacks) {
        w.begin_object();
        w.key("bottom");
        w.value(st.bottom);
        w.key("wafers");
        w.int_list(st.wafers);
        w.end_object();
    }
    w.end_array();
}

void write_locks(core::JsonWriter& w, const Surveyed& s) {
    const auto& keys = s.survey.keys;
    w.begin_array();
    for (size_t i = 0; i < s.survey.locks.size(); ++i) {
        const keysys::SurveyLock& l = s.survey.locks[i];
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
        for (int k : l.keys)
            if (!keysys::turns(c, keys[static_cast<size_t>(k)].cuts)) w.value(keys[static_cast<size_t>(k)].tag);
        w.end_array();
        w.end_object();
    }
    w.end_array();
}

void write_kit(core::JsonWriter& w, const Surveyed& s) {
    const auto unpinned = [](const keysys::Cylinder& c) { return c.chambers.empty(); };
    if (std::none_of(s.locks.begin(), s.locks.end(), unpinned)) {
        profile::write(w, profile::pin_kit(s.gen, s.locks));
        return;
    }
    std::vector<keysys::Cylinder> pinned;
    std::copy_if(s.locks.begin(), s.locks.end(), std::back_inserter(pinned), [&](const auto& c) { return !unpinned(c); });
    profile::write(w, profile::pin_kit(s.gen, pinned));
}

void write_incomplete(core::JsonWriter& w, const Surveyed& s) {
    w.begin_array();
    for (const keysys::Incomplete& gap : keysys::survey_incomplete(s.survey)) {
        w.begin_object();
        w.key("what");
        w.value(gap.what);
        w.key("name");
        w.value(gap.name);
        w.end_object();
    }
    w.end_array();
}

}  // namespace

std::string survey_build(const Context& context, const Json& project) {
    const Surveyed s = surveyed(context, project);
    std::string out;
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
    write_incomplete(w, s);
    w.end_object();
    return out;
}

std::string survey_audit(const Context& context, const Json& project) {
    const Surveyed s = surveyed(context, project);
    const std::vector<std::vector<int>> meant = keysys::meant_keys(s.survey);
    const keysys::Audit a = keysys::audit_listed(s.gen, s.locks, meant);
    return audit_answer(
        a, s.gen, project, [&](size_t lock) -> const std::string& { return s.locks[lock].label; },
        [&](const std::vector<int>& cuts) { return keysys::opens_listed(s.gen, s.locks, meant, cuts); });
}

Json survey_opens(const Context& context, const Json& project, const Json& bitting) {
    const std::string& text = bitting_text(bitting);
    const Surveyed s = surveyed(context, project);
    const std::vector<int> cuts = keysys::read_bitting(text, s.survey.keyway.pins);
    const keysys::Opening opening = keysys::opens_listed(s.gen, s.locks, keysys::meant_keys(s.survey), cuts);
    return opens_answer(
        cuts, opening, s.gen, [&](size_t lock) -> const std::string& { return s.locks[lock].label; },
        [&](size_t lock) -> const std::string& { return s.locks[lock].kind; });
}

}  // namespace tolvik::app
