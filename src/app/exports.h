#pragma once
// The print-out operations of the bridge: `export` writes a project as a file the user chose,
// `reveal` opens a file or the data folder with the operating system's associated program.
// Both run inside the bridge's guard, so a failure comes back as the error object.
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

// export(project, kind, opts?): `args` is the list of positional arguments as sent.
core::Json export_file(Platform& platform, const core::Json& args);

// reveal(path?): `args` is the list of positional arguments as sent.
core::Json reveal(Platform& platform, const core::Json& args);

}  // namespace tolvik::app
