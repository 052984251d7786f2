#pragma once
// Labels belong to physical keys, but a project keys them by key id, and ids are positions in the
// system: a change of the system can give a key another id or stamp, or take its bitting away.
// Before such a change the page asks which labelled keys would move: each label follows the key
// of the same bitting in the changed system.
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/generate.h"

namespace tolvik::profile {

// What is stamped and cut on a key, as the user reads it.
struct KeyFace {
    std::string id;
    std::string code;
    std::string bitting;
};

// A labelled key whose id or stamp changes (`to` its new face), or that leaves the system (no
// `to`: its label is dropped). A label kept under an id that is no key of the old system, on
// which a moved label lands, leaves too: its face is that id alone.
struct LabelMove {
    KeyFace from;
    bool stays = false;
    KeyFace to;
};

// The moves of `labels` (the project's labels map, by key id) from the keys of `before` to those
// of `after` with the same bitting (`after` null: the changed system has no keys), in the order of
// the keys of `before`. Only a label that says something (a map with a member) follows its key;
// the rest stay where they are.
std::vector<LabelMove> follow_keys(const keysys::Generation& before, const keysys::Generation* after,
                                   const core::Json& labels);

}  // namespace tolvik::profile
