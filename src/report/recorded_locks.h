#pragma once
// The locks of a recorded system (the project's `survey`), made ready to print beside the
// generated system's cylinders, so a locksmith can pin the installed locks from the same sheet.
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/pinning.h"
#include "report/options.h"

namespace tolvik::report {

struct RecordedLocks {
    int pins = 0;                       // chambers per lock, from the record's keyway
    std::vector<keysys::Cylinder> locks;  // record order; only locks that have stacks
    std::string fp;                     // "<top key's bitting> / N recorded keys"
};

// The project's recorded locks that have stacks, each with its listed keys' tags as `opens`, the
// bitting of its one change key (a room lock) as `sub`, and the change keys it lists as `takes`.
// Empty when the project has no survey or it cannot be read: a record in error is shown where it
// is edited, and the rest of the print-out must still come out.
RecordedLocks recorded_locks(const core::Json& project, const Options& opts);

}  // namespace tolvik::report
