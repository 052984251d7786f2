#pragma once
// An installed system read from a list: a bitting list (one row per key, with the key above it
// and the doors it opens) or the cutting machine list this program writes (keys only; the tree
// is worked out from the bittings). Pure: the list's text in, the survey record or the problems
// found out.
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "keysys/keyways.h"

namespace tolvik::keysys {

// What an import reads at most: file bytes, rows (the header and blank rows included), and the
// problems it names.
inline constexpr std::uintmax_t kMaxListBytes = 64ull * 1024 * 1024;
inline constexpr long long kMaxListRows = 200000;
inline constexpr size_t kMaxListProblems = 100;

// The headings of the cutting machine list, exactly as it is written.
inline constexpr const char* MACHINE_LIST_HEADINGS[] = {"Stamp", "Keyway", "Blank", "Bitting", "Spaces",
                                                        "Depths", "Qty", "Door", "Notes"};

// Reads the list `bytes` (UTF-8, a leading byte-order mark skipped) for a system on `spec`, the
// keyway of the members `keyway` (keyway, keyway_name, pins, dmin, dmax, macs, those present).
// Returns {survey, problems, ignored, inferred}:
// - survey: {keyway members, keys, locks}, or null when there is any problem (nothing is half
//   read); keys {tag, bitting, under [, master] [, notes]}, locks {label, keys}.
// - problems: [{row, column, message}], by row and then by place in the header (missing columns
//   last), at most kMaxListProblems.
// - ignored: the headings of the columns not read, as written.
// - inferred: true for the machine list, whose tree is worked out.
// Fails with kValueError when the text is not UTF-8 and with kLimitError beyond kMaxListRows.
core::Json read_survey_list(std::string_view bytes, const core::Json& keyway, const Keyway& spec);

}  // namespace tolvik::keysys
