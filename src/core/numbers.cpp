#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace tolvik::core {

std::string fixed(double value, int decimals) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "nan";
    return std::string(buffer, result.ptr);
}

std::string shortest(double value) {
    if (!std::isfinite(value)) return "null";  // as JSON has no such numbers
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest round-trip digits, from the scientific form "d.ddde+XX".
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
    const std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    const size_t e = sci.find('e');
    std::string digits(1, sci[0]);
    if (e > 1) digits.append(sci.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    // Placed as the JSON files have always held them: plain decimals from 1e-4 up to 1e15,
    // exponent form outside, with at least two exponent digits.
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // digits before the decimal point
    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 15) {
        out += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 15) {
        out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-4 < n && n <= 0) {
        out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out += digits[0];
        if (k > 1) out += "." + digits.substr(1);
        const int m = n - 1;
        out += m < 0 ? "e-" : "e+";
        const int a = m < 0 ? -m : m;
        if (a < 10) out += '0';
        out += std::to_string(a);
    }
    return out;
}

}  // namespace tolvik::core
