#pragma once
// The value rules every module shares: what counts as empty, whole-number conversion, the text
// form of a value.
#include <string>
#include <string_view>

#include "core/json.h"

namespace tolvik::core {

// Missing (nullptr), null, false, 0, "", [] and {} count as empty.
bool counts_as_empty(const Json* value);
inline bool counts_as_empty(const Json& value) { return counts_as_empty(&value); }

// A member of a map, or nullptr when `object` is not a map or lacks it.
const Json* member(const Json& object, std::string_view name);

// True when the member exists and does not count as empty.
inline bool is_set(const Json& object, std::string_view name) {
    return !counts_as_empty(member(object, name));
}

// Whole numbers: a number is truncated toward zero, text must hold a whole number
// (blanks around it and a sign allowed), true and false are 1 and 0. Anything else, and a
// value outside the 64-bit range, fails with kValueError; `what` names the value in the message,
// for example "chamber 2 role".
long long to_whole(const Json& value, const std::string& what);
// The same, limited to the range of int.
int to_int(const Json& value, const std::string& what);

// A float: a number unchanged, text parsed as a decimal number, true and false as 1 and 0.
// Anything else fails with kValueError naming `what`.
double to_float(const Json& value, const std::string& what);

// Parses text holding a whole number; false when it does not.
bool parse_whole(std::string_view text, long long& out);

// `text` without the blanks (space, tab, line breaks, form feed, vertical tab) at either end.
std::string_view trim(std::string_view text);

// The text form of a value: text unchanged, a whole number in decimal, a float as its shortest
// round-trip form, true/false, null as "", a list or map as compact JSON.
std::string text_of(const Json& value);
// The text form of a value, or `otherwise` when it counts as empty (a missing one included).
std::string text_or(const Json* value, std::string_view otherwise = {});
// The text form of a member of a map, "" when it is missing or counts as empty.
inline std::string text_if_set(const Json& object, std::string_view name) { return text_or(member(object, name)); }

// `object`'s member `name` when it is a map, else an empty map: for optional maps in documents.
const Json& map_member(const Json& object, std::string_view name);

}  // namespace tolvik::core
