#pragma once
// Backup and restore: all projects, the keyway table and the decoder log in one zip archive, and
// projects and the keyway table brought back from any zip archive.
#include <cstdint>

#include "app/context.h"
#include "app/names.h"
#include "app/platform.h"
#include "core/json.h"

namespace tolvik::app {

core::Json backup(const Context& context, Platform& platform);

// What restore takes from an archive at most. A member larger than `member_bytes` once inflated
// (a project file or keyway table of that size is no file of ours) is refused and named in the
// result, and so is every member that would take the bytes restored beyond `total_bytes`; an
// archive of more than `members` members or a file larger than `archive_bytes` is refused whole.
struct RestoreLimits {
    std::uint64_t member_bytes = kMaxProjectFileBytes;
    std::uint64_t total_bytes = std::uint64_t{1} << 30;
    std::uint64_t members = 50000;
    std::uint64_t archive_bytes = std::uint64_t{512} << 20;
};

// {projects, keyways, problem, refused}: the projects restored, the context's keyway table (loaded
// again when the archive held one) and its load's problem text ("" when none), and the names of
// the members refused as too large.
core::Json restore(Context& context, Platform& platform, const RestoreLimits& limits = RestoreLimits());

}  // namespace tolvik::app
