#pragma once
// Importing an installed system from a bitting list or a cutting machine list.
#include "app/context.h"
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

// survey_import(keyway): checks the keyway members, asks for a CSV file with an open dialog and
// reads it (keysys::read_survey_list). Returns {survey, problems, ignored, inferred, path}, or
// the cancelled result. A file that is too large, not UTF-8 or has too many rows is an error.
core::Json survey_import(const Context& context, Platform& platform, const core::Json& keyway);

}  // namespace tolvik::app
