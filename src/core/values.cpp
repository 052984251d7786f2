/*
 * Gives every module one reading of loosely typed JSON values: whether a value counts as empty,
 * how to fetch an optional member, and how to turn a value into a whole number, an int, a float or
 * text. The conversions switch on the value's type and accept numbers, booleans and numeric text
 * alike. Text is trimmed of blanks and parsed without the process locale, and a value that does
 * not convert reaches fail with kValueError and the caller's `what`.
 */
#include "core/values.h"

#include <cmath>

#include "core/error.h"
#include "core/numbers.h"

namespace tolvik::core {

bool counts_as_empty(const Json* value) {
    if (value == nullptr) return true;
    switch (value->type()) {
        case Json::value_t::null: return true;
        case Json::value_t::boolean: return !value->get<bool>();
        case Json::value_t::number_integer: return value->get<long long>() == 0;
        case Json::value_t::number_unsigned: return value->get<unsigned long long>() == 0;
        // -0.0 compares equal to 0.0, so it counts as empty too.
        case Json::value_t::number_float: return value->get<double>() == 0.0;
        case Json::value_t::string: return value->get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return value->empty();
        // Any other value type counts as set.
        default: return false;
    }
}

const Json* member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string_view trim(std::string_view text) {
    const char* blanks = " \t\r\n\f\v";
    auto first = text.find_first_not_of(blanks);
    // Text that is all blanks, or empty, gives an empty view.
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool parse_whole(std::string_view text, long long& out) {
    text = trim(text);
    if (text.empty()) return false;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    unsigned long long magnitude = 0;
    // The negative limit is one larger so that the smallest long long can be read. The check stops
    // before magnitude*10+digit would pass the limit: for "9223372036854775808" the last step has
    // magnitude 922337203685477580 against (limit-8)/10 = 922337203685477579 and fails.
    // "-9223372036854775808" passes, and the unsigned negation below yields the smallest long
    // long.
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    out = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

long long to_whole(const Json& value, const std::string& what) {
    switch (value.type()) {
        case Json::value_t::number_integer: return value.get<long long>();
        case Json::value_t::number_unsigned: {
            auto u = value.get<unsigned long long>();
            if (u > 9223372036854775807ULL) break;
            return static_cast<long long>(u);
        }
        case Json::value_t::number_float: {
            double d = std::trunc(value.get<double>());
            // The bound sits just inside ±2^63 (about 9.223e18), so the cast cannot overflow; -3.7
            // becomes -3.
            if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) break;
            return static_cast<long long>(d);
        }
        case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
        case Json::value_t::string: {
            long long out = 0;
            if (parse_whole(value.get_ref<const std::string&>(), out)) return out;
            break;
        }
        default: break;
    }
    fail(kValueError, what + " must be a whole number, not " + describe(value));
}

int to_int(const Json& value, const std::string& what) {
    long long n = to_whole(value, what);
    // The accepted range stops at -2147483647, one above the int minimum.
    if (n < -2147483647LL || n > 2147483647LL)
        fail(kValueError, what + " is out of range: " + describe(value));
    return static_cast<int>(n);
}

double to_float(const Json& value, const std::string& what) {
    switch (value.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return value.get<double>();
        case Json::value_t::boolean: return value.get<bool>() ? 1.0 : 0.0;
        case Json::value_t::string: {
            double d = 0;
            // parse_decimal does no trimming of its own, unlike parse_whole, so the text is
            // trimmed here first.
            if (parse_decimal(trim(value.get_ref<const std::string&>()), d)) return d;
            break;
        }
        default: break;
    }
    fail(kValueError, what + " must be a number, not " + describe(value));
}

std::string text_of(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "";
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer: return std::to_string(value.get<long long>());
        case Json::value_t::number_unsigned: return std::to_string(value.get<unsigned long long>());
        // Floats go through shortest, so 1 stored as a float reads "1.0" and a non-finite one
        // reads "null".
        case Json::value_t::number_float: return shortest(value.get<double>());
        default: return dump_compact(value);
    }
}

std::string text_or(const Json* value, std::string_view otherwise) {
    return counts_as_empty(value) ? std::string(otherwise) : text_of(*value);
}

const Json& map_member(const Json& object, std::string_view name) {
    // The empty map is a function-local static, so the returned reference stays valid after the
    // call.
    static const Json empty = Json::object();
    const Json* m = member(object, name);
    return m && m->is_object() ? *m : empty;
}

}  // namespace tolvik::core
