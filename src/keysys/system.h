#pragma once
// Reading a system description: the members the generation, the setup check and planning share,
// each converted where it is used, with messages that name the member and the value.
#include <string>
#include <vector>

#include "core/json.h"
#include "keysys/keyways.h"

namespace tolvik::keysys::detail {

// `levels` as a whole number; fails when it is missing, malformed or above the limit.
long long system_levels(const Json& system);

// A list member that must be present (tmk, chambers).
const Json& system_list(const Json& system, const char* name, const char* what);

// The first `pins` cuts of `tmk` (fewer when the list is shorter), each a whole number.
std::vector<int> tmk_cuts(const Json& system, int pins);

// One chamber setting (0-based `index`): its role (1 when absent) and its options list (nullptr
// when absent or null). Both fail on a value of the wrong kind.
const Json& chamber_setting(const Json& chambers, size_t index);
long long chamber_role(const Json& setting, size_t index);
const Json* chamber_opts(const Json& setting, size_t index);
int chamber_option(const Json& value, size_t index, size_t option);

struct Coding {
    bool enabled = true;
    std::string building, sep, tmk_code;
};
Coding system_coding(const Json& system);

// Saturating arithmetic for key counts, which may be astronomically large before the limit
// refuses them.
long long mul_sat(long long a, long long b);
long long add_sat(long long a, long long b);

}  // namespace tolvik::keysys::detail
