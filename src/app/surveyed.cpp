/*
 * Holds the shared pieces for answers about a recorded system. surveyed reads the project's survey
 * and derives, in this order, the key tree, the lock cylinders and the meant keys. The other
 * helpers read that bundle to find cuts outside the keyway's depths, repeated bittings and keys a
 * lock fails. Further helpers write recorded stacks, gaps and the pin kit with a JsonWriter.
 */
#include "app/surveyed.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "core/error.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "profile/pin_kit.h"

namespace tolvik::app {

using core::Json;

const Json& survey_member(const Json& project) {
    if (!project.is_object()) core::fail(core::kTypeError, "the project must be a map, not " + core::describe(project));
    const Json* record = core::member(project, "survey");
    // A survey member that is null counts as missing; both fail with kKeyError.
    if (!record || record->is_null()) core::fail(core::kKeyError, "the project has no survey (a recorded system)");
    return *record;
}

Surveyed surveyed(const Json& keyways, const Json& project) {
    Surveyed s;
    s.survey = keysys::read_survey(keyways, survey_member(project));
    s.gen = keysys::key_tree(s.survey);
    s.locks = keysys::lock_cylinders(s.survey);
    s.meant = keysys::meant_keys(s.survey);
    return s;
}

AuditedLocks audited(const Surveyed& s) {
    // The lambdas capture s by reference, so the AuditedLocks must not outlive the Surveyed it was
    // made from.
    return {s.gen, [&s](size_t lock) -> const std::string& { return s.locks[lock].label; },
            [&s](size_t lock) -> const std::string& { return s.locks[lock].kind; },
            [&s](const std::vector<int>& cuts) { return keysys::opens_listed(s.gen, s.locks, s.meant, cuts); }};
}

std::vector<int> outside(const keysys::SurveyKey& k, const keysys::Keyway& kw) {
    std::vector<int> out;
    for (size_t c = 0; c < k.cuts.size(); ++c)
        if (k.cuts[c] < kw.dmin || k.cuts[c] > kw.dmax) out.push_back(static_cast<int>(c + 1));
    return out;
}

std::vector<int> first_cut_alike(const std::vector<keysys::SurveyKey>& keys) {
    std::unordered_map<std::string, int> first;  // bitting -> first key with it
    first.reserve(keys.size());
    std::vector<int> out(keys.size(), -1);
    for (size_t i = 0; i < keys.size(); ++i) {
        // emplace keeps the first index for each bitting, so every later duplicate points back to
        // the first key, never to another duplicate.
        const auto [at, fresh] = first.emplace(keys[i].bitting, static_cast<int>(i));
        if (!fresh) out[i] = at->second;
    }
    return out;
}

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

void write_incomplete(core::JsonWriter& w, const std::vector<keysys::Incomplete>& gaps, size_t most) {
    w.begin_array();
    // At most `most` gaps are written; the rest are left out without any marker.
    for (size_t i = 0; i < gaps.size() && i < most; ++i) {
        w.begin_object();
        w.key("what");
        w.value(gaps[i].what);
        w.key("name");
        w.value(gaps[i].name);
        w.end_object();
    }
    w.end_array();
}

std::vector<int> failing_keys(const Surveyed& s, size_t lock) {
    std::vector<int> out;
    for (int k : s.survey.locks[lock].keys)
        if (!keysys::turns(s.locks[lock], s.survey.keys[static_cast<size_t>(k)].cuts)) out.push_back(k);
    return out;
}

void write_kit(core::JsonWriter& w, const Surveyed& s) {
    const auto unpinned = [](const keysys::Cylinder& c) { return c.chambers.empty(); };
    // When every lock is pinned, the locks go to pin_kit as they are. Otherwise only the pinned
    // cylinders are copied, so locks with no chambers are left out of the kit's input.
    if (std::none_of(s.locks.begin(), s.locks.end(), unpinned)) {
        profile::write(w, profile::pin_kit(s.gen, s.locks));
        return;
    }
    std::vector<keysys::Cylinder> pinned;
    std::copy_if(s.locks.begin(), s.locks.end(), std::back_inserter(pinned), [&](const auto& c) { return !unpinned(c); });
    profile::write(w, profile::pin_kit(s.gen, pinned));
}

}  // namespace tolvik::app
