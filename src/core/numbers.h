#pragma once
// Numbers in generated text.
#include <string>

namespace tolvik::core {

// `decimals` places, correctly rounded from the exact double (ties to even): "%.3f" and friends,
// independent of the locale.
std::string fixed(double value, int decimals);

// The shortest decimal that reads back as the same double, ".0" added to a whole value, exponent
// form for very large or small magnitudes: the same text the JSON files hold.
std::string shortest(double value);

}  // namespace tolvik::core
