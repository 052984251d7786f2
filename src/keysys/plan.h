#pragma once
// Automatic planning: which chambers progress at which level, with which depths, for the numbers
// of keys wanted per parent at each level.
#include <map>

#include "core/json.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

using core::Json;

// wanted: level -> keys wanted per parent. Returns the plan result {chambers, notes, caps}.
Json auto_plan(const SystemSpec& system, const std::map<long long, long long>& wanted);
// The same for a description as sent, read for planning (its chambers are not read), its keyway
// looked up in `keyways`.
Json auto_plan(const Json& keyways, const Json& system, const std::map<long long, long long>& wanted);

}  // namespace tolvik::keysys
