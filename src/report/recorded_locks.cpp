/*
 * Turns the project's recorded survey into RecordedLocks for printing next to the generated
 * system. recorded_locks reads the survey against the options' keyways and passes it to
 * from_survey, which keeps the cylinders that have chambers. It rewrites each one's opens, takes
 * and, for room locks, sub from the survey's own key list.
 */
#include "report/recorded_locks.h"

#include <utility>

#include "core/error.h"
#include "core/values.h"
#include "keysys/survey.h"

namespace tolvik::report {

namespace {

RecordedLocks from_survey(const keysys::Survey& s, const Options& opts) {
    std::vector<keysys::Cylinder> cylinders = keysys::lock_cylinders(s);
    RecordedLocks out;
    out.pins = s.keyway.pins;
    // Index i pairs each cylinder with s.locks[i], so this relies on lock_cylinders returning one
    // cylinder per lock, in lock order.
    for (size_t i = 0; i < cylinders.size(); ++i) {
        if (cylinders[i].chambers.empty()) continue;  // nothing to pin: the lock lists no keys
        keysys::Cylinder c = std::move(cylinders[i]);
        c.opens.clear();
        c.takes = 0;
        const keysys::SurveyKey* change = nullptr;
        for (int k : s.locks[i].keys) {
            const keysys::SurveyKey& key = s.keys[static_cast<size_t>(k)];
            if (!c.opens.empty()) c.opens += ", ";
            c.opens += key.tag;
            if (key.kind == keysys::Kind::Change) {
                change = &key;
                ++c.takes;
            }
        }
        // With several change keys, the last one listed gives sub.
        if (c.kind == "room" && change) c.sub = change->bitting;
        out.locks.push_back(std::move(c));
    }
    // With hide_bitting set, the fingerprint names no bitting: "withheld / 12 recorded keys".
    const std::string top = opts.hide_bitting ? "withheld" : s.keys[s.top].bitting;
    out.fp = top + " / " + std::to_string(s.keys.size()) + " recorded keys";
    return out;
}

}  // namespace

RecordedLocks recorded_locks(const core::Json& project, const Options& opts) {
    const core::Json* record = project.is_object() ? core::member(project, "survey") : nullptr;
    if (!record || record->is_null()) return {};
    try {
        return from_survey(keysys::read_survey(*opts.keyways, *record), opts);
    } catch (const core::Error&) {
        return {};
    }
}

}  // namespace tolvik::report
