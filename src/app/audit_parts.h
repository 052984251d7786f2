#pragma once
// The pieces of an audit's answer that `audit` and the audit of a held design write alike: a
// lock's label and kind, key ids, the incidental masters and the project's existing keys.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "keysys/audit.h"
#include "profile/design.h"

namespace tolvik::app {

// Locks are the room cylinders in node order, then the entry doors, as the audit numbers them.
const std::string& lock_label(const profile::Design& design, size_t lock);
const std::string& lock_kind(const profile::Design& design, size_t lock);

// The project an audit checks the existing keys of: a map, or a type error.
void check_project_map(const core::Json& project);

// A lost key's bitting as given: text, or a type error saying what it should be.
const std::string& bitting_text(const core::Json& bitting);

// The ids of the keys numbered `nodes` (the first `most` of them), as a list.
void write_ids(core::JsonWriter& w, const keysys::Generation& gen, const std::vector<int>& nodes,
               size_t most = SIZE_MAX);

// The label of lock number `lock`, and what a bitting turns, over whatever locks were audited.
using LockLabel = std::function<const std::string&(size_t lock)>;
using OpensOf = std::function<keysys::Opening(const std::vector<int>& cuts)>;

// What an audit's answers name its keys and locks by: the keys as nodes of `gen`, a lock's label and
// kind by its number, and what a bitting turns among the same locks. A generated design and a
// recorded system are audited alike through it.
struct AuditedLocks {
    const keysys::Generation& gen;
    LockLabel label;
    LockLabel kind;
    OpensOf opens;
};
// A design's keys and its locks (room cylinders, then entry doors); `design` must outlive it.
AuditedLocks audited(const profile::Design& design);

// {count, top: [{bitting, locks, labels}]}: the bittings that are no key and turn two or more locks.
void write_incidental(core::JsonWriter& w, const keysys::Audit& audit, const LockLabel& label);

// The project's existing keys on this system's keyway whose bitting reads, with the labels of the
// locks each turns (any keys: `gen`'s keyway and id; any locks): all of them, or with `most_opens`
// the first that many and "opens_count".
void write_existing(core::JsonWriter& w, const core::Json& project, const keysys::Generation& gen,
                    const OpensOf& opens, const LockLabel& label, std::optional<size_t> most_opens = std::nullopt);

}  // namespace tolvik::app
