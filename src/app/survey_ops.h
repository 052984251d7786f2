#pragma once
// A recorded system (the project's `survey`) on the bridge: `survey_build(project)` (each key
// with its checks, each lock's pinning and what its stacks fail to turn, the pin kit, what the
// record leaves incomplete), `survey_audit(project)` and `survey_opens(project, bitting)` (the
// audit and the lost key over the recorded locks, each meant for the keys it lists). Rule breaks
// in the record are answers, not errors; a record that cannot be read is an error.
#include <string>

#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

// {spec, keys, locks, kit, incomplete} as compact JSON text.
std::string survey_build(const Context& context, const core::Json& project);
std::string survey_audit(const Context& context, const core::Json& project);
core::Json survey_opens(const Context& context, const core::Json& project, const core::Json& bitting);

}  // namespace tolvik::app
