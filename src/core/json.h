#pragma once
// The JSON layer: ordered objects everywhere, so members keep the order in which they were set.
#include <nlohmann/json.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/indexed_map.h"

namespace tolvik::core {

using Json = nlohmann::basic_json<IndexedMap>;

// The file layout: two-space indentation, ": " between name and value, characters outside ASCII
// as \u escapes, shortest round-trip floats (with ".0" on whole values), no final line break.
std::string dump_file(const Json& value);

// One line, no blanks, characters outside ASCII as \u escapes (the bridge's wire form).
std::string dump_compact(const Json& value);

// Every JSON text from outside (files, archive members, requests) is read through these two,
// which refuse a text nested more than 256 levels deep before the library builds anything of it
// (copying or writing a value recurses once per level, so an unbounded one would exhaust the
// stack), and stop reading a text of more than kMaxJsonValues values (every number, text, true,
// false, null, list and map counts one) before its tree grows past a few hundred MB.
inline constexpr std::size_t kMaxJsonValues = 3'000'000;

// Parses JSON text; fails naming `what` with kValueError when the text is not JSON or nested too
// deep, with kLimitError when it holds too many values.
Json parse_json(std::string_view text, const std::string& what);

// The same without failing: nothing, with `reason` set to why the text was refused.
std::optional<Json> read_json(std::string_view text, std::string& reason);

// A JSON library failure's message in words, without the library's tag:
// "[json.exception.parse_error.101] parse error at ..." becomes "parse error at ...".
std::string reader_words(std::string message);

// A short description of a value for messages: its JSON text, cut at 40 characters.
std::string describe(const Json& value);

// The JSON type's name as a locksmith would read it: "text", "number", "list", "map", ...
const char* type_name(const Json& value);

}  // namespace tolvik::core
