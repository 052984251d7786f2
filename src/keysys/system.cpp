/*
 * Free functions that each read one member of a system description and convert it, failing with a
 * message that names the member and the value's kind. tmk_cuts goes through system_list; the
 * chamber functions read one setting and its entries at a time, while system_levels and
 * system_coding stand alone. Whole numbers go first through plain_int, so failure text is built
 * only when a value is not a plain in-range integer.
 */
#include "keysys/system.h"

#include <climits>

#include "core/error.h"
#include "core/values.h"
#include "keysys/limits.h"

namespace tolvik::keysys::detail {

using core::fail;

namespace {

// The common case without building the text that would name the value in a failure.
bool plain_int(const Json& v, long long lo, long long hi, long long& out) {
    // A non-integer, an integer above LLONG_MAX or one outside [lo, hi] returns false, never an
    // error, leaving the caller's slow path to name it.
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            return false;
        if (n < lo || n > hi) return false;
        out = n;
        return true;
    }
    return false;
}

}  // namespace

long long system_levels(const Json& system) {
    const Json* v = core::member(system, "levels");
    if (!v) fail(core::kKeyError, "the system description has no levels");
    long long levels = core::to_int(*v, "levels");
    // Level 1 is the top master key: a system without it has no keys, and every print-out of it
    // would fail later, after its save dialog.
    if (levels < 1)
        fail(core::kValueError, "levels is " + std::to_string(levels) +
                                    ", but a system must have at least 1 level (the top master key)");
    // The lower bound is checked first, so 0 or less gets the top-master message rather than the
    // limit's.
    check_levels_limit(levels);
    return levels;
}

const Json& system_list(const Json& system, const char* name, const char* what) {
    const Json* v = core::member(system, name);
    if (!v) fail(core::kKeyError, std::string("the system description has no ") + name + " (" + what + ")");
    if (!v->is_array())
        fail(core::kTypeError, std::string(name) + " must be a list of " + what + ", not " + core::describe(*v));
    return *v;
}

std::vector<int> tmk_cuts(const Json& system, int pins) {
    const Json& tmk = system_list(system, "tmk", "the top master's cuts");
    // Zero or negative pins reads no cuts; a tmk shorter than pins gives a shorter vector, which
    // this reader does not refuse.
    size_t n = pins > 0 ? std::min(tmk.size(), static_cast<size_t>(pins)) : 0;
    std::vector<int> cuts(n);
    for (size_t i = 0; i < n; ++i) {
        long long fast = 0;
        // Values within ±2147483647 take the fast path; anything else goes to core::to_int with a
        // 1-based name, e.g. "TMK cut 3" for i = 2.
        cuts[i] = plain_int(tmk[i], -2147483647LL, 2147483647LL, fast)
                      ? static_cast<int>(fast)
                      : core::to_int(tmk[i], "TMK cut " + std::to_string(i + 1));
    }
    return cuts;
}

const Json& chamber_setting(const Json& chambers, size_t index) {
    const Json& s = chambers[index];
    if (!s.is_object())
        fail(core::kTypeError,
             "chamber " + std::to_string(index + 1) + " setting must be a map, not " + core::describe(s));
    return s;
}

long long chamber_role(const Json& setting, size_t index) {
    const Json* v = core::member(setting, "role");
    // An absent role means 1; any whole long long is otherwise accepted, with no range check.
    if (!v) return 1;
    long long fast = 0;
    if (plain_int(*v, LLONG_MIN, LLONG_MAX, fast)) return fast;
    return core::to_whole(*v, "chamber " + std::to_string(index + 1) + " role");
}

const Json* chamber_opts(const Json& setting, size_t index) {
    const Json* v = core::member(setting, "opts");
    if (!v || v->is_null()) return nullptr;
    if (!v->is_array())
        fail(core::kTypeError, "chamber " + std::to_string(index + 1) + " opts must be a list of depths, not " +
                                   core::describe(*v));
    return v;
}

int chamber_option(const Json& value, size_t index, size_t option) {
    long long fast = 0;
    if (plain_int(value, -2147483647LL, 2147483647LL, fast)) return static_cast<int>(fast);
    return core::to_int(value, "chamber " + std::to_string(index + 1) + " option " + std::to_string(option + 1));
}

Coding system_coding(const Json& system) {
    Coding c;
    const Json* coding = core::member(system, "coding");
    if (core::counts_as_empty(coding)) return c;
    if (!coding->is_object()) fail(core::kTypeError, "coding must be a map, not " + core::describe(*coding));
    // An enabled member that counts as empty switches coding off; without the member it stays on.
    if (const Json* e = core::member(*coding, "enabled")) c.enabled = !core::counts_as_empty(e);
    const Json* v = core::member(*coding, "building");
    if (!core::counts_as_empty(v)) c.building = core::text_of(*v);
    v = core::member(*coding, "sep");
    // Unlike building and tmk_code, sep is taken whenever present, so an empty sep is kept rather
    // than skipped.
    if (v) c.sep = core::text_of(*v);
    v = core::member(*coding, "tmk_code");
    if (!core::counts_as_empty(v)) c.tmk_code = core::text_of(*v);
    return c;
}

long long mul_sat(long long a, long long b) {
    if (a == 0 || b == 0) return 0;
    // Assumes b > 0, as key counts are: 3,000,000,000 × 4,000,000,000 has a above LLONG_MAX / b ≈
    // 2,305,843,009, so LLONG_MAX is returned.
    if (a > LLONG_MAX / b) return LLONG_MAX;
    return a * b;
}

// add_sat(LLONG_MAX, 1) finds a > LLONG_MAX - 1 and returns LLONG_MAX; b is taken as non-negative.
long long add_sat(long long a, long long b) { return a > LLONG_MAX - b ? LLONG_MAX : a + b; }

}  // namespace tolvik::keysys::detail
