#pragma once
// `survey_expand(project, request)`: change keys (and a new master) proposed for the project's
// recorded system, leaving every recorded lock turning for the bittings it turns for today.
// Changes nothing: the page appends what the locksmith accepts.
#include <string>

#include "app/context.h"
#include "core/json.h"

namespace tolvik::app {

core::Json survey_expand_op(const Context& context, const core::Json& project, const core::Json& request);

}  // namespace tolvik::app
