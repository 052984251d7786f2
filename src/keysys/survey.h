#pragma once
// A site survey: the keys and locks of a system keyed by others, as recorded, read and checked
// once. Unlike a generated system its progressions follow no plan and its locks may be pinned
// for anything; what the record says is kept, rule breaks included, and only a record that
// cannot be read (no single top key, a dangling or looping `under`, a repeated tag or label, an
// unreadable bitting or stack, a lock naming no recorded key) is refused.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/generate.h"
#include "keysys/keyways.h"
#include "keysys/pinning.h"

namespace tolvik::keysys {

struct SurveyKey {
    std::string tag;
    std::vector<int> cuts;   // exactly `pins`
    std::string bitting;     // the cuts in the engine's form (_bitting)
    int under = -1;          // index of the key above; -1 for the top key
    bool master = false;     // marked a master whose keys are not recorded
    std::string notes;
    int level = 1;           // the top key is level 1
    Kind kind = Kind::Change;  // TMK (top), Master (keys under it, or marked), else Change
};

struct SurveyLock {
    std::string label;
    std::vector<int> keys;                // key indices, as listed
    std::vector<ChamberStack> chambers;   // `pins` stacks; empty when neither recorded nor listed keys
    bool recorded = false;                // the stacks were recorded, not made from the keys' cuts
};

struct Survey {
    Keyway keyway;
    // The id the keyway goes by ("SC1" when the record names none; nothing when it is not text).
    std::optional<std::string> keyway_id;
    std::vector<SurveyKey> keys;  // record order; keys[top] has under -1
    std::vector<SurveyLock> locks;
    size_t top = 0;
};

// Reads `survey`, its keyway looked up in `keyways` as a system description's is; fails naming the
// first fault of the record (kKeyError for a missing member, kTypeError for one of the wrong type,
// kValueError for the rest).
Survey read_survey(const core::Json& keyways, const core::Json& survey);

// The keys as a generation's nodes in record order (id the tag, MACS verdicts made), so that the
// pin kit and the audit work on a survey as on a generated system.
Generation key_tree(const Survey& survey);

// The locks as cylinders, in record order: kind "room" when a lock lists exactly one change key,
// else "door"; a lock with no chambers turns for nothing (phantom 0).
std::vector<Cylinder> lock_cylinders(const Survey& survey);

// Per lock, the keys it is meant for (the keys it lists), ascending.
std::vector<std::vector<int>> meant_keys(const Survey& survey);

}  // namespace tolvik::keysys
