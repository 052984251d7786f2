#pragma once
// The key system audit on the bridge: `audit(project)` (which keys and bittings turn which locks,
// incidental masters, keys that can be cut down, what the project's existing keys open) and
// `opens(project, bitting)` (a lost key: which locks must be rekeyed). Both regenerate the
// system from the project as the print-outs do, and change nothing.
#include <string>

#include <vector>

#include "app/audit_parts.h"
#include "app/context.h"
#include "core/json.h"
#include "keysys/audit.h"

namespace tolvik::app {

// The audit as compact JSON text, written straight from the engine's records (a large system
// has a lock per change key).
std::string audit_project(const Context& context, const core::Json& project);

core::Json bitting_opens(const Context& context, const core::Json& project, const core::Json& bitting);

// The answers of both over any keys and locks: {locks, interchange, incidental_masters, cut_down,
// existing} and {cuts, key, locks}.
std::string audit_answer(const keysys::Audit& audit, const AuditedLocks& locks, const core::Json& project);
core::Json opens_answer(const std::vector<int>& cuts, const keysys::Opening& opening, const AuditedLocks& locks);

}  // namespace tolvik::app
