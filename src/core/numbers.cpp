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

double round_to(double value, int decimals) {
    const std::string text = fixed(value, decimals);
    double out = value;
    parse_decimal(text, out);
    return out;
}

namespace {

// For a text that from_chars found out of range: true when it is too large for a double, false
// when too small. Its order of magnitude is where its first significant digit stands, moved by
// the exponent.
bool _too_large(std::string_view text) {
    size_t i = 0;
    long long order = 0;  // digits before the point, less zeros after it before the first digit
    bool significant = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (text[i] != '0') significant = true;
        if (significant) ++order;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (text[i] != '0') significant = true;
            if (!significant) --order;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        long long exponent = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
        order += negative ? -exponent : exponent;
    }
    return order > 0;
}

}  // namespace

bool parse_decimal(std::string_view text, double& out) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars takes no "+" and reads a "-" itself; a second sign is not a number.
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range)
        value = _too_large(text) ? HUGE_VAL : 0.0;
    else if (ec != std::errc())
        return false;
    out = negative ? -value : value;
    return true;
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
