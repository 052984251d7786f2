#pragma once
// Numbers read from text and written into text. None of this depends on the process locale: the
// window runs under the user's locale (a decimal comma in much of Europe), and a key's depths must
// read and print the same everywhere. So no strtod, printf or iostream formatting of a float
// anywhere: read with parse_decimal, write with fixed or shortest, round with round_to.
#include <string>
#include <string_view>

namespace tolvik::core {

// `decimals` places, correctly rounded from the exact double (ties to even): "%.3f" and friends,
// independent of the locale.
std::string fixed(double value, int decimals);

// The shortest decimal that reads back as the same double, ".0" added to a whole value, exponent
// form for very large or small magnitudes: the same text the JSON files hold.
std::string shortest(double value);

// `value` rounded to `decimals` places, the nearest value with that many decimals, ties to even
// (the number that fixed(value, decimals) writes).
double round_to(double value, int decimals);

// Reads a decimal number with a point, whatever the locale: an optional sign, digits with an
// optional fraction and exponent, or inf, infinity and nan. The whole text must be the number (no
// blanks, no hexadecimal). Beyond the range of a double it gives an infinity, below it a zero.
// False when the text is not such a number.
bool parse_decimal(std::string_view text, double& out);

}  // namespace tolvik::core
