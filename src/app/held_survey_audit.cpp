/*
 * Works out the audit and the lost-key opening of a held recorded system in two steps. A summary
 * call computes the result from the record, keeps it with the record under a fixed name and
 * answers a summary. The window calls later read that kept result back, together with the record,
 * to answer a window of locks. A kept result lives only as long as its record's entry in the
 * store, so a window asked for after the record was replaced or dropped is refused.
 */
#include "app/held_survey_audit.h"

#include <memory>
#include <vector>

#include "app/audit_parts.h"
#include "app/held_audit.h"
#include "app/surveyed.h"
#include "core/error.h"
#include "core/values.h"
#include "keysys/audit.h"
#include "keysys/survey.h"

namespace tolvik::app {

using core::Json;

namespace {

template <class T>
std::shared_ptr<const T> kept_or_fail(HeldSurveys& surveys, const Json& handle, const char* name, const char* what) {
    // `kept_as` looks the handle up first, so a handle no longer held fails with the store's own
    // refusal; only a handle still held with nothing kept under `name` reaches the failure that
    // names `what`.
    std::shared_ptr<const T> kept = surveys.kept_as<T>(handle, name);
    if (!kept) fail_not_kept(what, "the recorded system " + core::describe(handle));
    return kept;
}

}  // namespace

std::string survey_audit_held(HeldSurveys& surveys, const Json& handle, const Json& project) {
    // The handle is looked up before the project is checked, so a dropped record is reported ahead
    // of a bad project.
    const std::shared_ptr<const Surveyed> record = surveys.held(handle);
    check_project_map(project);
    const Surveyed& s = *record;
    auto kept = std::make_shared<KeptAudit>();
    kept->audit = keysys::audit_listed(s.gen, s.locks, s.meant);
    surveys.keep(handle, kKeptAuditName, kept);
    // `held` already checked that the handle is text, so `get` cannot fail here.
    return audit_summary(handle.get<std::string>(), kept->audit, audited(s), project);
}

std::string survey_audit_locks(HeldSurveys& surveys, const Json& handle, const Json& query) {
    const auto kept = kept_or_fail<KeptAudit>(surveys, handle, kKeptAuditName, "audit");
    const std::shared_ptr<const Surveyed> record = surveys.held(handle);
    return audit_locks_window(handle.get<std::string>(), *kept, record->gen, query);
}

std::string survey_opens_held(HeldSurveys& surveys, const Json& handle, const Json& bitting) {
    const std::shared_ptr<const Surveyed> record = surveys.held(handle);
    const std::string& text = bitting_text(bitting);
    const Surveyed& s = *record;
    // The bitting is read against the recorded keyway's pin count before anything is kept, so a
    // bitting that does not read leaves the earlier lost key kept.
    const std::vector<int> cuts = keysys::read_bitting(text, s.survey.keyway.pins);
    auto kept = std::make_shared<KeptOpens>();
    kept->opening = keysys::opens_listed(s.gen, s.locks, s.meant, cuts);
    surveys.keep(handle, kKeptOpensName, kept);
    return opens_summary(handle.get<std::string>(), cuts, kept->opening, s.gen);
}

std::string survey_opens_locks(HeldSurveys& surveys, const Json& handle, const Json& query) {
    const auto kept = kept_or_fail<KeptOpens>(surveys, handle, kKeptOpensName, "lost key");
    const std::shared_ptr<const Surveyed> record = surveys.held(handle);
    const AuditedLocks locks = audited(*record);
    return opens_locks_window(handle.get<std::string>(), kept->opening, locks.label, locks.kind, query);
}

}  // namespace tolvik::app
