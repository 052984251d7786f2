#pragma once
// The size limits of the engine. A system description or a planning request beyond them is
// refused at once with kLimitError, so that no request can hang the program or exhaust memory.
#include <string>

namespace tolvik::keysys {

// Keys a generated system may hold in all, the TMK, masters and change keys together.
inline constexpr long long kMaxKeys = 1000000;
// Key levels a system may have, the TMK's level included.
inline constexpr long long kMaxLevels = 100;
// Depth numbers a keyway's range may span (dmax - dmin + 1).
inline constexpr long long kMaxDepthNumbers = 100;

// Planning: branches the level-by-level enumeration visits, and steps the factor search of all
// levels takes, in one request. Beyond them planning stops searching and says so in its notes.
inline constexpr long long kMaxPlanBranches = 100000;
inline constexpr long long kMaxFactorSteps = 2000000;

// Fails with kLimitError when `levels` exceeds kMaxLevels.
void check_levels_limit(long long levels);

// Fails with kLimitError when the range dmin..dmax spans more than kMaxDepthNumbers numbers;
// `whose` names the keyway in the message ("keyway SC1", "the custom keyway").
void check_depth_range(long long dmin, long long dmax, const std::string& whose);

// Chambers a keyway may have, as the keyway table's entries: 1 to kMaxPins.
inline constexpr long long kMaxPins = 12;
// Fails with kValueError when `pins` is outside 1 to kMaxPins; `whose` names the keyway.
void check_pins_range(long long pins, const std::string& whose);

// Fails with kLimitError naming `keys` when it exceeds kMaxKeys.
void check_key_limit(long long keys);

}  // namespace tolvik::keysys
