#pragma once
// Adding keys to a recorded system without opening anything they should not. New change keys
// follow the progression the keys already under a key use: the parent's cuts with the chambers
// in which its keys differ from it taking every depth. A candidate is kept only when it breaks
// no MACS, lies more than a step from every key and from every bitting that turns a recorded
// lock, cannot be filed into a key of a higher level, and its own new lock (pinned for it and
// the keys above it) turns for no other key while it turns no other new lock. So every recorded
// lock keeps the bittings that turn it, and the audit finds no new interchange.
#include <optional>
#include <string>
#include <vector>

#include "keysys/survey.h"

namespace tolvik::keysys {

// The most change keys one request may ask for.
inline constexpr long long kMaxExpandCount = 10000;
// Candidate bittings one request may try, and tries times the keys and locks checked against.
inline constexpr unsigned long long kMaxExpandTries = 1000000;
inline constexpr unsigned long long kMaxExpandWork = 2000000000;
// Keys, and locks, a recorded system may hold for an expansion.
inline constexpr size_t kMaxSurveyEntries = 200000;

struct ExpandRequest {
    int under = 0;              // key index
    long long count = 1;
    bool master = false;        // a new master `tag` under `under`, the keys under it
    std::string tag;            // the new master's tag
    std::vector<int> also;      // lock indices the new keys (and master) must turn too
};

struct ProposedKey {
    std::string tag;
    std::vector<int> cuts;
    std::string under;  // the tag of the key above
};

// A proposal, or a refusal in words (`refused` set, no keys).
struct Expansion {
    std::vector<int> chambers;            // 1-based: the chambers the new change keys vary
    std::optional<ProposedKey> master;    // the new master when one was asked for and found
    std::vector<ProposedKey> keys;        // the first `count` taken, in the order taken
    std::optional<long long> room;        // how many the greedy takes in all; none when incomplete
    std::optional<std::string> refused;
};

// Something the record leaves out: "lock lists no keys", "master has no keys under it" or "key
// opens no lock" (change keys), with the lock's label or the key's tag; in that order of kinds,
// each kind in record order.
struct Incomplete {
    std::string what;
    std::string name;
};
std::vector<Incomplete> survey_incomplete(const Survey& s);

// Fails with kValueError for a count outside 1..kMaxExpandCount or a master tag missing or in
// use, and with kLimitError, before trying anything, when the tries or the work pass the limits.
Expansion survey_expand(const Survey& s, const ExpandRequest& request);

}  // namespace tolvik::keysys
