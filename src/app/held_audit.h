#pragma once
// The audit and the lost key of a design held for the page: the whole result is worked out once
// from the held design, kept with it, and the page reads a summary and then windows of its locks,
// so a system of a hundred thousand locks never crosses to the page whole. Put together, the
// answers say exactly what `audit` and `opens` say for the same project.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/audit_parts.h"
#include "app/held_designs.h"
#include "core/json.h"
#include "keysys/audit.h"

namespace tolvik::app {

// Findings listed by name in an audit's summary (the rest are counted), the locks named for each
// and the keys named for a cut-down risk.
inline constexpr size_t kFindingsShown = 20;
inline constexpr size_t kLockLabelsShown = 10;
inline constexpr size_t kCutDownKeysShown = 8;
// The keys not pinned for a lock that a lock row names (the rest are counted).
inline constexpr size_t kUnplannedShown = 24;

// An audit kept with what it audited while the page reads its locks.
struct KeptAudit {
    keysys::Audit audit;
    // Per order other than the locks' own, the lock numbers in it, worked out when first asked.
    mutable std::mutex mutex;
    mutable std::array<std::vector<uint32_t>, 4> orders;
};
// A lost key's locks, kept likewise.
struct KeptOpens {
    keysys::Opening opening;
};
// The names they are kept under.
inline constexpr const char* kKeptAuditName = "audit";
inline constexpr const char* kKeptOpensName = "opens";

// The summary of an audit answered under `handle`, with `project`'s existing keys checked.
std::string audit_summary(const std::string& handle, const keysys::Audit& audit, const AuditedLocks& locks,
                          const core::Json& project);
// A window of an audit's locks in the query's `sort`.
std::string audit_locks_window(const std::string& handle, const KeptAudit& kept, const keysys::Generation& gen,
                               const core::Json& query);
// What a lost key's bitting turns: its cuts, the key cut so, how many locks and how many meant for it.
std::string opens_summary(const std::string& handle, const std::vector<int>& cuts, const keysys::Opening& opening,
                          const keysys::Generation& gen);
// A window of a lost key's locks, in lock order.
std::string opens_locks_window(const std::string& handle, const keysys::Opening& opening, const LockLabel& label,
                               const LockLabel& kind, const core::Json& query);
// Fails when nothing is kept: "no <what> of <whose> is kept: ask for it first".
void fail_not_kept(const std::string& what, const std::string& whose);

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
