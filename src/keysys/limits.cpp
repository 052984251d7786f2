/*
 * Size guards that refuse a keyway or system beyond the engine's limits before any work is done:
 * each check compares one value with its constant from limits.h and, when it is over, fails with a
 * message naming the value and the limit.
 */
#include "keysys/limits.h"

#include <climits>

#include "core/error.h"

namespace tolvik::keysys {

using core::fail;
using core::kLimitError;

void check_levels_limit(long long levels) {
    if (levels > kMaxLevels)
        fail(kLimitError, "levels is " + std::to_string(levels) + ", but a system may have at most " +
                              std::to_string(kMaxLevels) + " levels");
}

void check_depth_range(long long dmin, long long dmax, const std::string& whose) {
    // dmax - dmin cannot overflow: both come from 32-bit values.
    long long numbers = dmax - dmin + 1;
    if (numbers > kMaxDepthNumbers)
        fail(kLimitError, whose + " has depths " + std::to_string(dmin) + " to " + std::to_string(dmax) +
                              " (" + std::to_string(numbers) + " depth numbers), but a keyway may span at most " +
                              std::to_string(kMaxDepthNumbers) + " depth numbers");
}

void check_pins_range(long long pins, const std::string& whose) {
    // Unlike the other checks, this one also refuses a count below 1, and it fails with
    // kValueError rather than kLimitError.
    if (pins < 1 || pins > kMaxPins)
        fail(core::kValueError, whose + "'s pins is " + std::to_string(pins) + ", but a keyway has 1 to " +
                                    std::to_string(kMaxPins) + " chambers");
}

// A count saturated at LLONG_MAX is not shown as that number: the message reads "more than 1000000
// keys" instead.
void check_key_limit(long long keys) {
    if (keys > kMaxKeys)
        fail(kLimitError, "this system would make " + std::string(keys == LLONG_MAX ? "more than " : "") +
                              std::to_string(keys == LLONG_MAX ? kMaxKeys : keys) +
                              " keys, but a system may have at most " + std::to_string(kMaxKeys) +
                              " keys; ask for fewer options or levels");
}

}  // namespace tolvik::keysys
