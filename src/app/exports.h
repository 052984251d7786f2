#pragma once
// The print-out operations of the bridge: `export` writes a project as a file the user chose,
// `reveal` opens a file or the data folder with the operating system's associated program.
// Both run inside the bridge's guard, so a failure comes back as the error object.
#include <string>
#include <vector>

#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

// One export kind: its file extension, the save dialog's one filter and the word that names the
// kind in the suggested file name.
struct ExportKind {
    const char* kind;
    const char* extension;
    const char* filter;
    const char* tag;
};

// Every export kind, in menu order.
const std::vector<ExportKind>& EXPORTS();

// The sections a "pin_" or "sched_" kind prints, by prefix; empty for any other kind.
std::vector<std::string> sections_for(const std::string& kind);

// export(project, kind, opts?): `args` is the list of positional arguments as sent.
core::Json export_file(Platform& platform, const core::Json& args);

// reveal(path?): `args` is the list of positional arguments as sent. Opens only the data folder,
// what lies inside it, and the files that an export or a backup of this run wrote; anything
// else is refused with one message whether or not it exists.
core::Json reveal(Platform& platform, const core::Json& args);

// Records a file that an export or a backup of this run wrote, so that reveal may open it.
void note_written(const std::string& path);

}  // namespace tolvik::app
