#pragma once
// Which keys and locks of a design a view shows: the key filter (id, stamp code, bitting, and the
// door and holder the locksmith labelled a key with) and the schedule's orders (the system's own,
// stamp, bitting, door, holder, date). These are the page's rules, run here over the whole design
// so that the page never walks a key list of a large system.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "profile/design.h"

namespace tolvik::profile {

// What the filter and the orders read from a key's label, as the locksmith typed it.
struct LabelTexts {
    std::string door;
    std::string holder;  // "issued_to"
    std::string date;
};

// The labels by key id. Read from a project's "labels" map; anything that is not a map reads as
// no labels, a label that is not a map as an empty one, and a member's value as its text.
using KeyLabels = std::unordered_map<std::string, LabelTexts>;
KeyLabels read_labels(const core::Json& labels);

enum class KeyOrder { Key, Stamp, Bitting, Door, Holder, Date };

// "key", "stamp", "bitting", "door", "holder" or "date"; fails with kValueError on any other.
KeyOrder read_key_order(std::string_view name);

struct KeyQuery {
    std::string filter;  // matched as one piece of text, case ignored; blank keeps every key
    KeyOrder order = KeyOrder::Key;
    bool descending = false;
    bool macs_only = false;  // only the keys that break MACS
};

// Text lower-cased as the page does it: ASCII and the Latin, Greek and Cyrillic capitals of
// European names ("ÄRNE" finds "ärne").
std::string lower_text(std::string_view text);

// The sort text of a date as typed: "2025-03-05", "5.3.2025", "5/3/2025" (day first) and
// "05 Mar 2025" sort by the day they name, before anything else typed there; blank sorts last.
std::string date_sort_text(std::string_view typed);

// The indices of the design's keys the query keeps, in its order. Equal keys keep the system's
// order in either direction; keys with nothing to sort by come last.
std::vector<int> matching_keys(const Design& design, const KeyLabels& labels, const KeyQuery& query);

// The locks the filter keeps, as indices into the design's doors and room cylinders: a lock stays
// when its key (a room's change key, a door's group master) matches or its own label holds the text.
struct LockSelection {
    std::vector<int> doors;
    std::vector<int> rooms;
};
LockSelection matching_locks(const Design& design, const KeyLabels& labels, std::string_view filter);

// The locks some key the filter keeps opens, as indices as above: the lock chart's columns, which
// narrow to what the keys on its rows open (a master's rooms stay with it).
LockSelection opened_locks(const Design& design, const KeyLabels& labels, std::string_view filter);

// The key a lock belongs to, as a node index: a room cylinder's change key, a door's group master.
int room_key(const Design& design, int room);
int door_key(int door);

}  // namespace tolvik::profile
