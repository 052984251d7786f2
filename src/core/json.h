#pragma once
// The JSON layer: ordered objects everywhere, so members keep the order in which they were set.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tolvik::core {

using Json = nlohmann::ordered_json;

// The file layout: two-space indentation, ": " between name and value, characters outside ASCII
// as \u escapes, shortest round-trip floats (with ".0" on whole values), no final line break.
std::string dump_file(const Json& value);

// One line, no blanks, characters outside ASCII as \u escapes (the bridge's wire form).
std::string dump_compact(const Json& value);

// Every JSON text from outside (files, archive members, requests) is read through these two,
// which refuse a text nested more than 256 levels deep before the library builds anything of it:
// copying or writing a value recurses once per level, so an unbounded one would exhaust the stack.

// Parses JSON text; fails with kValueError naming `what` when the text is not JSON.
Json parse_json(std::string_view text, const std::string& what);

// The same without failing: nothing, with `reason` set to why the text was refused.
std::optional<Json> read_json(std::string_view text, std::string& reason);

// A short description of a value for messages: its JSON text, cut at 40 characters.
std::string describe(const Json& value);

// The JSON type's name as a locksmith would read it: "text", "number", "list", "map", ...
const char* type_name(const Json& value);

}  // namespace tolvik::core
