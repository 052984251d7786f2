/*
 * Builds compact JSON text by appending to a caller-owned string. Every begin, key and value call
 * first goes through separate(), which uses a stack of per-container flags and a pending-key flag
 * to decide whether a comma is due, so callers never write separators. Containers must be closed
 * in the reverse order they were opened, and inside an object each value follows a key() call.
 * Strings go through append_json_string, and written() turns a writer's output back into a tree by
 * parsing it.
 */
#include "core/json_writer.h"

#include <charconv>

#include "core/numbers.h"

namespace tolvik::core {

// A value right after key() takes no comma and only clears the pending flag. Otherwise the
// innermost container gets a comma before every item but its first, and with an empty stack (a
// top-level value) nothing is written. For {"a":1,"b":2}, key a finds the flag 1 and sets it to 0,
// value 1 sees after_key_, and key b finds 0 and writes the comma.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = 0;
    }
}

void JsonWriter::begin_object() {
    separate();
    out_ += '{';
    first_.push_back(1);
}

void JsonWriter::end_object() {
    // Closing does not call separate(), so no comma comes before the brace; pop_back needs a
    // matching begin_object.
    out_ += '}';
    first_.pop_back();
}

void JsonWriter::begin_array() {
    separate();
    out_ += '[';
    first_.push_back(1);
}

void JsonWriter::end_array() {
    out_ += ']';
    first_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    separate();
    append_json_string(out_, name);
    out_ += ':';
    after_key_ = true;
}

void JsonWriter::value(std::string_view text) {
    separate();
    append_json_string(out_, text);
}

void JsonWriter::value(long long number) {
    separate();
    // 24 bytes hold the longest long long, "-9223372036854775808" at 20 characters, so to_chars
    // always has room.
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end);
}

void JsonWriter::value(unsigned long long number) {
    separate();
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out_.append(buffer, end);
}

void JsonWriter::value(double number) {
    separate();
    out_ += shortest(number);
}

void JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::json(const Json& value) {
    separate();
    out_ += dump_compact(value);
}

void JsonWriter::int_list(std::span<const int> numbers) {
    separate();
    out_ += '[';
    char buffer[16];
    // The list writes its own commas instead of going through separate(), since its elements never
    // enter the first_ stack; 16 bytes cover the 11 characters of -2147483648.
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out_ += ',';
        auto end = std::to_chars(buffer, buffer + sizeof buffer, numbers[i]).ptr;
        out_.append(buffer, end);
    }
    out_ += ']';
}

// The writer's text is parsed back, so `write` must produce exactly one complete value.
Json written(const std::function<void(JsonWriter&)>& write) {
    std::string text;
    JsonWriter out(text);
    write(out);
    return Json::parse(text);
}

static void append_u_escape(std::string& out, unsigned code) {
    static const char* hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
}

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // A run of characters that need no escape goes in at once.
        size_t plain = i;
        while (plain < text.size()) {
            unsigned char p = static_cast<unsigned char>(text[plain]);
            if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out.append(text.data() + i, plain - i);
            i = plain;
            if (i == text.size()) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) append_u_escape(out, c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // Decode one UTF-8 sequence; a malformed byte becomes U+FFFD, as dump_compact does.
        unsigned code = 0xFFFD;
        size_t length = 1;
        auto continuation = [&](size_t k) {
            return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        };
        if ((c & 0xE0) == 0xC0 && continuation(1)) {
            code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            length = 2;
            if (code < 0x80) code = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
            code = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            length = 3;
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && continuation(1) && continuation(2) && continuation(3)) {
            code = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                   (text[i + 3] & 0x3Fu);
            length = 4;
            if (code < 0x10000 || code > 0x10FFFF) code = 0xFFFD;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            append_u_escape(out, 0xD800 + (code >> 10));
            append_u_escape(out, 0xDC00 + (code & 0x3FF));
        } else {
            append_u_escape(out, code);
        }
        i += length;
    }
    out += '"';
}

}  // namespace tolvik::core
