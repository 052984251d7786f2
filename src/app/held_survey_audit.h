#pragma once
// The audit and the lost key of a recorded system held for the page, each lock meant for the keys
// it lists: worked out once from the held record, kept with it, and read as a summary and then
// windows of locks, exactly as a held design's are. Put together, the answers say what
// `survey_audit` and `survey_opens` say for the same project.
#include <string>

#include "app/held_surveys.h"
#include "core/json.h"

namespace tolvik::app {

// survey_held_audit(handle, project): audits the record `handle` (`project`'s existing keys are
// checked too), keeps the result with it and answers its summary.
std::string survey_audit_held(HeldSurveys& surveys, const core::Json& handle, const core::Json& project);
// survey_held_audit_locks(handle, query): a window of the kept audit's locks in the query's `sort`.
std::string survey_audit_locks(HeldSurveys& surveys, const core::Json& handle, const core::Json& query);
// survey_held_opens(handle, bitting): the recorded locks a bitting turns, kept with the record.
std::string survey_opens_held(HeldSurveys& surveys, const core::Json& handle, const core::Json& bitting);
// survey_held_opens_locks(handle, query): a window of the kept lost key's locks, in record order.
std::string survey_opens_locks(HeldSurveys& surveys, const core::Json& handle, const core::Json& query);

}  // namespace tolvik::app
