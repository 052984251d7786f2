#include "core/json.h"

#include <charconv>
#include <cstdint>

#include "core/error.h"
#include "core/json_writer.h"
#include "core/numbers.h"

namespace tolvik::core {

void fail(const char* kind, const std::string& message) { throw Error(kind, message); }

namespace {

void newline(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent * depth), ' ');
}

// The JSON text of `value`; `indent` < 0 writes one line without blanks.
void write(std::string& out, const Json& value, int indent, int depth) {
    char buffer[24];
    switch (value.type()) {
        case Json::value_t::object:
        case Json::value_t::array: {
            const bool object = value.is_object();
            out += object ? '{' : '[';
            if (value.empty()) {
                out += object ? '}' : ']';
                return;
            }
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(out, indent, depth + 1);
                if (object) {
                    append_json_string(out, it.key());
                    out += indent < 0 ? ":" : ": ";
                }
                write(out, it.value(), indent, depth + 1);
            }
            newline(out, indent, depth);
            out += object ? '}' : ']';
            return;
        }
        case Json::value_t::string: append_json_string(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<std::int64_t>()).ptr);
            return;
        case Json::value_t::number_unsigned:
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>()).ptr);
            return;
        case Json::value_t::number_float: out += shortest(value.get<double>()); return;
        default: out += "null"; return;
    }
}

}  // namespace

// Written here rather than by the JSON library, whose float form is not always the shortest.
std::string dump_file(const Json& value) {
    std::string out;
    write(out, value, 2, 0);
    return out;
}

std::string dump_compact(const Json& value) {
    std::string out;
    write(out, value, -1, 0);
    return out;
}

namespace {

// No document of ours comes near this depth.
constexpr int kMaxNesting = 256;

bool nested_too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> read_json(std::string_view text, std::string& reason) {
    if (nested_too_deep(text)) {
        reason = "nested more than " + std::to_string(kMaxNesting) + " levels deep";
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        // A syntax error, or a number too large for a double (1e400).
        reason = e.what();
        return std::nullopt;
    }
}

Json parse_json(std::string_view text, const std::string& what) {
    std::string reason;
    std::optional<Json> value = read_json(text, reason);
    if (value) return std::move(*value);
    if (reason.rfind("nested ", 0) == 0) fail(kValueError, what + " is " + reason);
    fail(kValueError, what + " is not valid JSON (" + reason + ")");
}

std::string describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

const char* type_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true/false";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "list";
        case Json::value_t::object: return "map";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "value";
    }
}

}  // namespace tolvik::core
