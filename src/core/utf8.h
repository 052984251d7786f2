#pragma once
// Well-formed UTF-8, checked one character at a time: no overlong form, no surrogate, nothing past
// U+10FFFF. Shared by the JSON reader and the CSV reader, inline for the JSON reader's sake.
#include <cstddef>

namespace tolvik::core {

// The length of the character beginning at `u` (a lead byte of 0x80 or more), of which `left`
// bytes are there; 0 when it is no well-formed character.
inline size_t utf8_length(const unsigned char* u, size_t left) {
    const auto in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
    const unsigned char lead = u[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (in(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || !in(u[1], low, high)) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!in(u[i], 0x80, 0xBF)) return 0;
    return length;
}

}  // namespace tolvik::core
