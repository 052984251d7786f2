#pragma once
// The security audit of a pinned system. A cylinder turns for exactly the bittings of the
// product of its chambers' depth sets, so from the pinning alone follows which keys of the
// system turn which locks, which bittings outside the system open several locks, and which keys
// can be filed into a key of a higher level. Also: what a single bitting opens (a lost key).
//
// Locks are the room cylinders in node order, then the entry doors: the lists `pinning` and
// `entry_doors` return for the same generation (the doors may be left out, never reordered).
#include <string>
#include <string_view>
#include <vector>

#include "keysys/generate.h"
#include "keysys/pinning.h"

namespace tolvik::keysys {

// An audit tests every bitting that turns any lock; beyond this many in all it is refused.
inline constexpr unsigned long long kMaxAuditBittings = 20000000;
// Listed incidental masters, and the locks named for each.
inline constexpr size_t kTopIncidental = 20;
inline constexpr size_t kIncidentalLabels = 10;
// Key comparisons the cut-down check may make (key pairs of one level, each compared once per
// key that could be filed up to that level); beyond it the audit is refused.
inline constexpr unsigned long long kMaxCutDownComparisons = 200000000;

struct LockAudit {
    std::string label;
    std::string kind;                   // "room" or "door"
    unsigned long long operating = 0;   // bittings that turn it (its phantom count)
    long long keys = 0;                 // keys of the system that turn it (two keys cut alike count twice)
    std::vector<int> unplanned;         // node indices of keys that turn it but it was not pinned for
    unsigned long long incidental = 0;  // bittings that turn it and are no key of the system
};

// A bitting that is no key of the system and turns two or more locks.
struct IncidentalMaster {
    std::vector<int> cuts;
    std::string bitting;
    long long locks = 0;
    std::vector<size_t> first_locks;  // lock indices, the first kIncidentalLabels in lock order
};

// A key whose every cut is no deeper than that of a key of a higher level: filing deepens cuts,
// so it can be made into that key.
struct CutDown {
    int key = 0;          // node index
    std::vector<int> to;  // node indices, in node order
};

struct Audit {
    std::vector<LockAudit> locks;
    long long interchange = 0;         // all unplanned entries together
    long long incidental_masters = 0;  // how many such bittings there are
    std::vector<IncidentalMaster> top; // most locks first, then by bitting text
    std::vector<CutDown> cut_down;     // in node order
};

// Fails with kLimitError, before testing anything, when the locks turn for more than
// kMaxAuditBittings bittings in all or the cut-down check would pass kMaxCutDownComparisons.
Audit audit(const Generation& gen, const std::vector<Cylinder>& rooms, const std::vector<Cylinder>& doors);

// The audit of any locks, lock `i` meant for the keys `meant[i]` (node indices, ascending): a
// recorded system, whose locks follow no plan. A lock may be pinned for depths no key has; one
// with no chambers turns for nothing. Keys are cut down to any key of a smaller level. Fails as
// the audit above does.
Audit audit_listed(const Generation& gen, const std::vector<Cylinder>& locks,
                   const std::vector<std::vector<int>>& meant);

// One lock a bitting turns, and whether the system key with that bitting was pinned for it.
struct LockTurn {
    size_t lock = 0;
    bool designed = false;
};

struct Opening {
    int key = -1;  // node index of the first key with exactly these cuts; -1 when none
    std::vector<LockTurn> locks;
};

// Every lock the bitting `cuts` turns, in lock order.
Opening opens(const Generation& gen, const std::vector<Cylinder>& rooms, const std::vector<Cylinder>& doors,
              const std::vector<int>& cuts);

// What a bitting turns among such locks.
Opening opens_listed(const Generation& gen, const std::vector<Cylinder>& locks,
                     const std::vector<std::vector<int>>& meant, const std::vector<int>& cuts);

// True when the cylinder turns for `cuts`: each cut is a depth of its chamber's stack.
bool turns(const Cylinder& cyl, const std::vector<int>& cuts);
// The same for a cylinder's chamber stacks alone.
bool turns(const std::vector<ChamberStack>& chambers, const std::vector<int>& cuts);

// The cuts a bitting text gives: blanks around it ignored; with a "-" the whole numbers between
// the dashes, otherwise one digit per cut. Fails with kValueError, naming `pins`, unless the text
// gives exactly `pins` cuts.
std::vector<int> read_bitting(std::string_view text, int pins);

// True when read_bitting would accept the text.
bool reads_as_bitting(std::string_view text, int pins);

}  // namespace tolvik::keysys
