#include "app/exports.h"

#include "core/error.h"

namespace tolvik::app {

// Print-outs come with their own writers; until those are in place both operations refuse
// clearly instead of pretending to work.
core::Json export_file(Platform&, const core::Json&) {
    core::fail(core::kValueError, "print-outs are not available in this build yet");
}

core::Json reveal(Platform&, const core::Json&) {
    core::fail(core::kValueError, "opening files from the program is not available in this build yet");
}

}  // namespace tolvik::app
