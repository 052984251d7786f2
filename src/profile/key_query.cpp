/*
 * Filters and orders a design's keys and locks. Sort texts are built once per key (natural digit
 * padding, lower-casing, date normalising) and then compared as plain strings. KeyMatcher holds
 * one lower-cased filter and tests a key's id, code, bitting and label texts against it.
 * matching_keys, matching_locks and opened_locks each build their own matcher. The lock functions
 * map between lock and key indices through room_key and door_key, which read the design's node and
 * cylinder counts.
 */
#include "profile/key_query.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/error.h"
#include "core/values.h"

namespace tolvik::profile {

using core::Json;

namespace {

// The lower-case form of one code point, for the capitals lower_text knows.
char32_t lower_code(char32_t c) {
    // ASCII capitals move up by 32. The other rules map a range by a fixed offset or, where
    // capitals and small letters alternate, by pairs; e.g. 0x100 gives 0x101 while 0x101 stays.
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3A9) return c == 0x3A2 ? c : c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

// Writes one, two or three bytes by size. There is no four-byte form, so the code point must be
// below 0x10000; every value lower_code returns for two-byte input is below 0x800.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_word(char c) { return is_digit(c) || is_letter(c) || (c >= 'A' && c <= 'Z') || c == '_'; }

// Left-pads with zeros. A run already `width` long or longer is kept as it is.
std::string padded(std::string_view digits, size_t width) {
    std::string out(digits.size() < width ? width - digits.size() : 0, '0');
    return out.append(digits);
}

// Text whose plain comparison is the order people expect: trimmed, case ignored, and every run of
// digits padded to twelve places so that it compares by value ("Apt 9" before "Apt 10").
std::string natural(std::string_view text) {
    // For example, "Apt 9" becomes "apt 000000000009". A run longer than twelve digits is not cut,
    // so it compares by its leading digits.
    const std::string lower = lower_text(core::trim(text));
    std::string out;
    out.reserve(lower.size() + 8);
    for (size_t i = 0; i < lower.size();) {
        if (!is_digit(lower[i])) {
            out += lower[i++];
            continue;
        }
        size_t end = i;
        while (end < lower.size() && is_digit(lower[end])) ++end;
        out += padded(std::string_view(lower).substr(i, end - i), 12);
        i = end;
    }
    return out;
}

// A run of `least` to `most` digits at `at`; its end, or npos.
size_t digits_at(std::string_view t, size_t at, size_t least, size_t most) {
    size_t end = at;
    while (end < t.size() && end - at < most && is_digit(t[end])) ++end;
    return end - at >= least ? end : std::string_view::npos;
}

std::string day_text(std::string_view year, std::string_view month, std::string_view day) {
    // The leading "0" sorts every recognised date before undated text, which date_sort_text
    // prefixes with "1". For example, "2025", "3" and "5" give "02025-03-05".
    return "0" + std::string(year) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

// "2025-03-05" and "2025-3-5 ..." (the day ends where a word would not go on).
std::string year_first(std::string_view t) {
    const size_t y = digits_at(t, 0, 4, 4);
    if (y == std::string_view::npos || y >= t.size() || t[y] != '-') return "";
    const size_t m = digits_at(t, y + 1, 1, 2);
    if (m == std::string_view::npos || m >= t.size() || t[m] != '-') return "";
    // The day is one or two digits followed by no word character; a shorter run is tried as a
    // pattern's backtracking would.
    for (size_t len = 2; len >= 1; --len) {
        const size_t d = digits_at(t, m + 1, len, len);
        if (d != std::string_view::npos && (d == t.size() || !is_word(t[d]))) {
            return day_text(t.substr(0, 4), t.substr(y + 1, m - y - 1), t.substr(m + 1, d - m - 1));
        }
    }
    return "";
}

bool is_separator(char c) { return c == '.' || c == '/' || c == '-'; }

// "5.3.2025", "05/03/2025", "5-3-2025": day first, the whole text.
std::string day_first(std::string_view t) {
    const size_t d = digits_at(t, 0, 1, 2);
    // Each of the two separators may be any of the three, so "5.3/2025" is also accepted.
    if (d == std::string_view::npos || d >= t.size() || !is_separator(t[d])) return "";
    const size_t m = digits_at(t, d + 1, 1, 2);
    if (m == std::string_view::npos || m >= t.size() || !is_separator(t[m])) return "";
    const size_t y = digits_at(t, m + 1, 4, 4);
    // The year must end the text; anything after it rejects the date.
    if (y != t.size()) return "";
    return day_text(t.substr(m + 1, 4), t.substr(d + 1, m - d - 1), t.substr(0, d));
}

// "05 Mar 2025", "5. march 2025", "5 mar. 2025": the month's first three letters name it.
std::string month_named(std::string_view t) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    // The text is already lower case here, so the month letters match kMonths directly.
    const size_t d = digits_at(t, 0, 1, 2);
    if (d == std::string_view::npos) return "";
    size_t at = d;
    if (at < t.size() && t[at] == '.') ++at;
    if (at >= t.size() || t[at] != ' ') return "";
    const size_t word = ++at;
    while (at < t.size() && is_letter(t[at])) ++at;
    // Only the first three letters are compared, so "march" and "marzo" both read as "mar". For
    // example, "5 mar. 2025" gives "02025-03-05".
    if (at - word < 3) return "";
    const std::string_view month = t.substr(word, 3);
    if (at < t.size() && t[at] == '.') ++at;
    if (at >= t.size() || t[at] != ' ') return "";
    if (digits_at(t, at + 1, 4, 4) != t.size()) return "";
    const auto found = std::find(kMonths.begin(), kMonths.end(), month);
    if (found == kMonths.end()) return "";
    return day_text(t.substr(at + 1, 4), std::to_string(found - kMonths.begin() + 1), t.substr(0, d));
}

std::string text_member(const Json& label, const char* name) {
    const Json* v = core::member(label, name);
    // An absent or null member reads as empty text.
    return !v || v->is_null() ? std::string() : core::text_of(*v);
}

const LabelTexts& label_of(const KeyLabels& labels, const std::string& id) {
    // A shared empty label lets unlabelled keys be returned by reference.
    static const LabelTexts kNone;
    const auto found = labels.find(id);
    return found == labels.end() ? kNone : found->second;
}

// The text a key sorts by under `order`.
std::string sort_text(const keysys::KeyNode& node, const KeyLabels& labels, KeyOrder order) {
    switch (order) {
        case KeyOrder::Stamp: return natural(node.code);
        // The bitting is only lower-cased, not padded, so it compares character by character.
        case KeyOrder::Bitting: return lower_text(node.bitting);
        case KeyOrder::Door: return natural(label_of(labels, node.id).door);
        case KeyOrder::Holder: return natural(label_of(labels, node.id).holder);
        case KeyOrder::Date: return date_sort_text(label_of(labels, node.id).date);
        // Key order never reaches here, because ordered_keys returns before sorting.
        case KeyOrder::Key: break;
    }
    return "";
}

// Every key index in the query's order.
std::vector<int> ordered_keys(const Design& design, const KeyLabels& labels, const KeyQuery& query) {
    const auto& nodes = design.gen.nodes;
    std::vector<int> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (query.order == KeyOrder::Key) {
        if (query.descending) std::reverse(order.begin(), order.end());
        return order;
    }
    std::vector<std::string> texts(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) texts[i] = sort_text(nodes[i], labels, query.order);
    const bool down = query.descending;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& x = texts[a];
        const std::string& y = texts[b];
        // Empty texts sort last in either direction, and two empty texts compare equal. Together
        // with stable_sort, this keeps equal and empty keys in system order; only the comparison
        // of two non-empty texts is flipped for descending.
        if (x.empty() || y.empty()) return !x.empty() && y.empty();
        return down ? y < x : x < y;
    });
    return order;
}

// Whether a key's own texts or its label hold `q` (already lower case and trimmed).
class KeyMatcher {
public:
    KeyMatcher(const Design& design, const KeyLabels& labels, std::string_view filter)
        : design_(design), labels_(labels), q_(lower_text(core::trim(filter))) {}

    bool keeps_all() const { return q_.empty(); }
    const std::string& text() const { return q_; }

    bool operator()(int index) const {
        const keysys::KeyNode& n = design_.gen.nodes[static_cast<size_t>(index)];
        // The fields are joined by newlines, so a filter without a newline cannot match across two
        // of them.
        if (holds(lower_text(n.id + "\n" + n.code + "\n" + n.bitting))) return true;
        const auto found = labels_.find(n.id);
        if (found == labels_.end()) return false;
        return holds(lower_text(found->second.door + "\n" + found->second.holder));
    }

    bool holds(const std::string& hay) const { return hay.find(q_) != std::string::npos; }

private:
    const Design& design_;
    const KeyLabels& labels_;
    std::string q_;
};

}  // namespace

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        // Only two-byte sequences hold the capitals known here; anything else is copied.
        if ((b & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            if (c == 0x130) {
                out += "i\xCC\x87";  // İ lower-cases to i and a combining dot above
            } else {
                put_utf8(out, lower_code(c));
            }
            i += 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string date_sort_text(std::string_view typed) {
    const std::string t = lower_text(core::trim(typed));
    if (t.empty()) return "";
    // The rules are tried in order and the first non-empty result wins. Undated text gets "1" so
    // it sorts after every date, while blank text stays "" and ordered_keys puts it last.
    for (auto rule : {year_first, day_first, month_named}) {
        std::string day = rule(t);
        if (!day.empty()) return day;
    }
    return "1" + natural(t);
}

KeyLabels read_labels(const Json& labels) {
    KeyLabels out;
    if (!labels.is_object()) return out;
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        const Json& label = it.value();
        if (!label.is_object()) continue;
        LabelTexts texts{text_member(label, "door"), text_member(label, "issued_to"), text_member(label, "date")};
        // A label with all three texts empty is dropped, so it sorts and filters as no label.
        if (!texts.door.empty() || !texts.holder.empty() || !texts.date.empty()) out[it.key()] = std::move(texts);
    }
    return out;
}

KeyOrder read_key_order(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, KeyOrder>, 6> kOrders = {{
        {"key", KeyOrder::Key},
        {"stamp", KeyOrder::Stamp},
        {"bitting", KeyOrder::Bitting},
        {"door", KeyOrder::Door},
        {"holder", KeyOrder::Holder},
        {"date", KeyOrder::Date},
    }};
    for (const auto& [text, order] : kOrders) {
        // Names match exactly, case included.
        if (text == name) return order;
    }
    core::fail(core::kValueError, "the keys cannot be sorted by " + core::describe(Json(std::string(name))) +
                                      "; they sort by key, stamp, bitting, door, holder or date");
}

std::vector<int> matching_keys(const Design& design, const KeyLabels& labels, const KeyQuery& query) {
    const KeyMatcher match(design, labels, query.filter);
    std::vector<int> out;
    for (int i : ordered_keys(design, labels, query)) {
        // With macs_only set, keys whose macs reads "ok" are skipped; filtering runs over the
        // already ordered list, so the order is kept.
        if (query.macs_only && design.gen.nodes[static_cast<size_t>(i)].macs == "ok") continue;
        if (!match.keeps_all() && !match(i)) continue;
        out.push_back(i);
    }
    return out;
}

int room_key(const Design& design, int room) {
    // The change keys are taken as the last nodes, one per cylinder. For example, 40 nodes and 32
    // cylinders put room 3 at node 11.
    return static_cast<int>(design.gen.nodes.size() - design.cylinders.size()) + room;
}

// Door d maps to node d + 1.
int door_key(int door) { return 1 + door; }

LockSelection matching_locks(const Design& design, const KeyLabels& labels, std::string_view filter) {
    const KeyMatcher match(design, labels, filter);
    LockSelection out;
    auto pick = [&](const std::vector<keysys::Cylinder>& locks, std::vector<int>& into, auto key_of) {
        for (size_t i = 0; i < locks.size(); ++i) {
            const int lock = static_cast<int>(i);
            // A lock stays when the filter is blank, when its key matches, or when its own label
            // contains the text.
            if (match.keeps_all() || match(key_of(lock)) || match.holds(lower_text(locks[i].label))) into.push_back(lock);
        }
    };
    pick(design.doors, out.doors, [](int door) { return door_key(door); });
    pick(design.cylinders, out.rooms, [&](int room) { return room_key(design, room); });
    return out;
}

LockSelection opened_locks(const Design& design, const KeyLabels& labels, std::string_view filter) {
    const KeyMatcher match(design, labels, filter);
    const auto& nodes = design.gen.nodes;
    const size_t base = nodes.size() - design.cylinders.size();
    // With a blank filter every lock starts on and the loop below does not run.
    std::vector<char> door_on(design.doors.size(), match.keeps_all());
    std::vector<char> room_on(design.cylinders.size(), match.keeps_all());
    for (size_t i = 0; i < nodes.size() && !match.keeps_all(); ++i) {
        if (!match(static_cast<int>(i))) continue;
        const keysys::KeyNode& n = nodes[i];
        if (n.level == 1) {
            // The top master opens every lock.
            std::fill(door_on.begin(), door_on.end(), 1);
            std::fill(room_on.begin(), room_on.end(), 1);
            break;
        }
        // A change key opens its own room; a master the run of change keys beneath it.
        const size_t from = n.level == design.gen.levels ? i : n.opens_begin;
        const size_t to = n.level == design.gen.levels ? i + 1 : n.opens_end;
        // Starting at `base` keeps only change-key nodes, so a master's range maps to rooms. For
        // example, with base 8, the change key at node 10 turns on room 2.
        for (size_t k = std::max(from, base); k < to; ++k) room_on[k - base] = 1;
        // A key below the top opens the entry door of its group.
        const int door = n.path.empty() ? -1 : n.path[0] - 1;
        if (door >= 0 && static_cast<size_t>(door) < door_on.size()) door_on[static_cast<size_t>(door)] = 1;
    }
    LockSelection out;
    for (size_t d = 0; d < door_on.size(); ++d)
        if (door_on[d]) out.doors.push_back(static_cast<int>(d));
    for (size_t r = 0; r < room_on.size(); ++r)
        if (room_on[r]) out.rooms.push_back(static_cast<int>(r));
    return out;
}

}  // namespace tolvik::profile
