#pragma once
// The audit and the lost key of a design held for the page: the whole result is worked out once
// from the held design, kept with it, and the page reads a summary and then windows of its locks,
// so a system of a hundred thousand locks never crosses to the page whole. Put together, the
// answers say exactly what `audit` and `opens` say for the same project.
#include <string>

#include "app/held_designs.h"
#include "core/json.h"

namespace tolvik::app {

// Findings listed by name in an audit's summary (the rest are counted), the locks named for each
// and the keys named for a cut-down risk.
inline constexpr size_t kFindingsShown = 20;
inline constexpr size_t kLockLabelsShown = 10;
inline constexpr size_t kCutDownKeysShown = 8;
// The keys not pinned for a lock that a lock row names (the rest are counted).
inline constexpr size_t kUnplannedShown = 24;

// design_audit(handle, project): audits the design `handle` (the system of `project`, whose
// existing keys are checked too), keeps the result with the design and answers its summary.
std::string audit_held(HeldDesigns& designs, const core::Json& handle, const core::Json& project);
// design_audit_locks(handle, query): a window of the kept audit's locks in the query's `sort`.
std::string audit_locks(HeldDesigns& designs, const core::Json& handle, const core::Json& query);
// design_opens(handle, project, bitting): the locks a bitting turns in the design `handle`, kept
// with it; answers their number, how many were pinned for it, and the key cut so.
std::string opens_held(HeldDesigns& designs, const core::Json& handle, const core::Json& project,
                       const core::Json& bitting);
// design_opens_locks(handle, query): a window of the kept lost key's locks, in lock order.
std::string opens_locks(HeldDesigns& designs, const core::Json& handle, const core::Json& query);

}  // namespace tolvik::app
