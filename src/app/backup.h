#pragma once
// Backup and restore: all projects, the keyway table and the decoder log in one zip archive, and
// projects and the keyway table brought back from any zip archive.
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

core::Json backup(Platform& platform);
core::Json restore(Platform& platform);

}  // namespace tolvik::app
