#pragma once
// The print-out operations of the bridge: `export` writes a project as a file the user chose,
// `reveal` opens a file or the data folder with the operating system's associated program.
// Both run inside the bridge's guard, so a failure comes back as the error object.
#include <string>
#include <vector>

#include "app/context.h"
#include "app/platform.h"
#include "core/json.h"
#include "report/options.h"

namespace tolvik::app {

// export(project, kind, opts?): `args` is the list of positional arguments as sent. The kind is
// looked up in EXPORTS (app/export_kinds.h), whose row names the file and the writer.
core::Json export_file(const Context& context, Platform& platform, const core::Json& args);

// reveal(path?): `args` is the list of positional arguments as sent. Opens only the data folder,
// what lies inside it, and the files that an export or a backup of this run wrote; anything
// else is refused with one message whether or not it exists.
core::Json reveal(const Context& context, Platform& platform, const core::Json& args);

// The print-out options of the export request `request` (a map) with the stored settings, and the
// context's keyway table and today's date.
report::Options print_request_options(const Context& context, core::Json request);

// Records a file that an export or a backup of this run wrote, so that reveal may open it.
void note_written(const std::string& path);

}  // namespace tolvik::app
