#pragma once
// A system description read once: every member the engine, the print-outs and the bridge use,
// converted and checked in one place, with messages that name the member and the value.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/keyways.h"

namespace tolvik::keysys {

// One entry of a chamber's options list. An entry left blank (null or "", as a cleared field
// leaves it) is a slot without a depth: the setup check passes over it, the key count counts it,
// and a chamber whose keys are made refuses it (see require_depths).
struct OptionSlot {
    int depth = 0;
    bool blank = false;
};

struct ChamberSpec {
    long long role = 1;              // 1: constant; 2 and up: the level it progresses at
    std::vector<OptionSlot> slots;   // in the order written
    core::Json written;              // the options list as written (null when absent), for showing

    std::vector<int> depths() const;  // the slots' depths, blanks left out
};

struct Coding {
    bool enabled = true;
    std::string building, sep, tmk_code;
};

struct SystemSpec {
    Keyway keyway;
    // The id the system's keyway goes by: "SC1" when it names none; nothing when it is not text.
    std::optional<std::string> keyway_id;
    std::vector<int> tmk;             // the first `pins` cuts (fewer when the list is shorter)
    core::Json tmk_written;           // the same cuts as written, for showing
    long long levels = 1;
    std::vector<ChamberSpec> chambers;  // the first `pins` settings (fewer when the list is shorter)
    Coding coding;

    // True when chamber `c` (0-based) progresses at a level the system has, so its keys are made.
    bool progressed(size_t c) const { return chambers[c].role >= 2 && chambers[c].role <= levels; }
};

enum class Reading {
    Whole,     // every member: what generating, counting and the setup check need
    Planning,  // what planning needs: the chambers are what it makes, so they are not read, but the
               // TMK must give a cut for every chamber
};

// The id the keyway of a description (a system or a survey) goes by: "SC1" when it names none;
// nothing when it is not text.
std::optional<std::string> keyway_id_of(const core::Json& description);

// Reads `system`, its keyway looked up in `keyways`; fails on the first malformed member, naming
// it and its value.
SystemSpec read_system(const core::Json& keyways, const core::Json& system, Reading reading = Reading::Whole);

// True when `a` and `b` make the same keys: the same keyway numbers, TMK, levels, chambers and
// coding (how each was written does not matter).
bool same_keys(const SystemSpec& a, const SystemSpec& b);

// Fails, naming the first one, when a chamber whose keys are made has a blank option.
void require_depths(const SystemSpec& spec);

}  // namespace tolvik::keysys
