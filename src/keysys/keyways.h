#pragma once
// The keyway table: what the program knows about each key section (chambers, depth range, MACS,
// blade dimensions). One built-in table; a table loaded from keyways.json is held by whoever
// loaded it and handed to the functions that look a keyway up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"

namespace tolvik::keysys {

using core::Json;

// Smallest difference of depth number between two depths of one chamber, and between each of
// them and the chamber's top master cut.
inline constexpr int STEP = 2;

// A keyway record with its numbers read out. `record` is the record as handed out (an ordered
// map: the 14 members of a table entry, or the 11 of a custom keyway, plus any member the
// program does not know, in order); the typed members mirror it.
struct Keyway {
    Json record;
    std::string name;
    std::string blank;   // "" when the record has none
    int pins = 5, dmin = 0, dmax = 9, macs = 7;
    double root0 = 0.335, inc = 0.015, first = 0.231, space = 0.156;
    bool verified = true;  // true when the record has no `verified`
    bool sfic = false;
};

// The built-in table of 17 keyways (id -> record, in table order).
const Json& DEFAULT_KEYWAYS();

// The id of the keyway a system description that names none goes by.
inline constexpr const char* DEFAULT_KEYWAY_ID = "SC1";

// The custom keyway's record before a system's own name and numbers are laid over it: name,
// label, root0, inc, first, space, note, pins, dmin, dmax, macs, in that order.
Json custom_keyway_defaults();

// A cleaned copy of one raw entry (see the cleaning rules); fails when it cannot be cleaned.
Json clean_keyway(const std::string& kid, const Json& raw);

struct LoadResult {
    std::shared_ptr<const Json> table;   // the table read, or a copy of the built-in one
    std::optional<std::string> problem;  // what to report, if anything
};

// Reads keyways.json. Never fails.
LoadResult load_keyways(const std::filesystem::path& path);

// Cleans every entry and writes keyways.json (atomically). Returns the cleaned table.
Json save_keyways(const std::filesystem::path& path, const Json& table);

// The keyway of a system description: a copy of `keyways`' entry for the system's keyway id, or
// the custom keyway.
Keyway keyway_spec(const Json& keyways, const Json& system);

// Blade remaining under a cut of `depth`, in inches.
double root_of(const Keyway& spec, int depth);

}  // namespace tolvik::keysys
