/*
 * Turns a system description into a SystemSpec in the order read_system sets: the keyway and its
 * id, the TMK cuts, the level count, then either just the coding (Planning) or the chambers, whose
 * reading takes the coding too. Each chamber keeps its role, its options as slots in written order
 * with blanks marked rather than dropped, and the written list itself, so a later check can name
 * an entry by its place. same_keys compares two specs by the values that decide the keys, and
 * require_depths refuses blanks in progressed chambers afterwards.
 */
#include "keysys/system_spec.h"

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

#include "core/error.h"
#include "core/values.h"
#include "keysys/keyways.h"
#include "keysys/limits.h"

namespace tolvik::keysys {

using core::fail;
using core::Json;

namespace {

// The common case without building the text that would name the value in a failure.
bool plain_int(const Json& v, long long lo, long long hi, long long& out) {
    // The unsigned check comes before get<long long>, so a value above LLONG_MAX is never
    // converted; it falls to the named conversion.
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
        return false;
    const long long n = v.get<long long>();
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

// A whole number in the range of int; `name` makes the text that names it, only for a failure.
template <class Name>
int whole_int(const Json& v, Name name) {
    long long fast = 0;
    // name is called only on this slow path, so the call sites' lambdas build their "TMK cut 2"
    // style text just when a value must be named.
    if (plain_int(v, -2147483647LL, 2147483647LL, fast)) return static_cast<int>(fast);
    return core::to_int(v, name());
}

std::string option_name(size_t chamber, size_t option) {
    return "chamber " + std::to_string(chamber + 1) + " option " + std::to_string(option + 1);
}

// Null and the empty string are blanks; a string of spaces is not and goes to whole_int.
bool is_blank(const Json& v) { return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()); }

// A list member that must be present (tmk, chambers).
const Json& list_member(const Json& system, const char* name, const char* what) {
    const Json* v = core::member(system, name);
    if (!v) fail(core::kKeyError, std::string("the system description has no ") + name + " (" + what + ")");
    if (!v->is_array())
        fail(core::kTypeError, std::string(name) + " must be a list of " + what + ", not " + core::describe(*v));
    return *v;
}

// The first `pins` cuts of `tmk`, each a whole number. Planning needs a cut for every chamber.
void read_tmk(const Json& system, Reading reading, SystemSpec& spec) {
    const Json& tmk = list_member(system, "tmk", "the top master's cuts");
    const int pins = spec.keyway.pins;
    // Only Planning refuses a short TMK; other readings keep the shorter list and read_chambers
    // demands a cut only where a chamber needs one. std::max keeps a negative pins from becoming a
    // huge size_t.
    if (reading == Reading::Planning && tmk.size() < static_cast<size_t>(std::max(pins, 0)))
        fail(core::kValueError, "the TMK has " + std::to_string(tmk.size()) + " cuts, but the keyway has " +
                                    std::to_string(pins) + " chambers; give a cut for every chamber");
    const size_t n = pins > 0 ? std::min(tmk.size(), static_cast<size_t>(pins)) : 0;
    spec.tmk.resize(n);
    // tmk_written holds each entry as given, index for index with the converted cuts.
    spec.tmk_written = Json::array();
    for (size_t i = 0; i < n; ++i) {
        spec.tmk[i] = whole_int(tmk[i], [i] { return "TMK cut " + std::to_string(i + 1); });
        spec.tmk_written.push_back(tmk[i]);
    }
}

long long read_levels(const Json& system) {
    const Json* v = core::member(system, "levels");
    if (!v) fail(core::kKeyError, "the system description has no levels");
    const long long levels = core::to_int(*v, "levels");
    // Level 1 is the top master key: a system without it has no keys, and every print-out of it
    // would fail later, after its save dialog.
    if (levels < 1)
        fail(core::kValueError, "levels is " + std::to_string(levels) +
                                    ", but a system must have at least 1 level (the top master key)");
    check_levels_limit(levels);
    return levels;
}

Coding read_coding(const Json& system) {
    Coding c;
    const Json* coding = core::member(system, "coding");
    if (core::counts_as_empty(coding)) return c;
    if (!coding->is_object()) fail(core::kTypeError, "coding must be a map, not " + core::describe(*coding));
    if (const Json* e = core::member(*coding, "enabled")) c.enabled = !core::counts_as_empty(e);
    const Json* v = core::member(*coding, "building");
    if (!core::counts_as_empty(v)) c.building = core::text_of(*v);
    v = core::member(*coding, "sep");
    if (v) c.sep = core::text_of(*v);
    v = core::member(*coding, "tmk_code");
    if (!core::counts_as_empty(v)) c.tmk_code = core::text_of(*v);
    return c;
}

// A chamber's setting and role: absent, the chamber is constant.
const Json& read_role(const Json& chambers, size_t i, ChamberSpec& chamber) {
    const Json& s = chambers[i];
    if (!s.is_object())
        fail(core::kTypeError, "chamber " + std::to_string(i + 1) + " setting must be a map, not " + core::describe(s));
    const Json* v = core::member(s, "role");
    long long fast = 0;
    if (!v)
        chamber.role = 1;
    else if (plain_int(*v, LLONG_MIN, LLONG_MAX, fast))
        chamber.role = fast;
    else
        chamber.role = core::to_whole(*v, "chamber " + std::to_string(i + 1) + " role");
    // The setting is returned so read_chambers can keep a pointer to it for its second round
    // instead of checking it again.
    return s;
}

// A chamber's options: absent or null, it has none.
void read_options(const Json& setting, size_t i, ChamberSpec& chamber) {
    const Json* v = core::member(setting, "opts");
    // With no options the slots stay empty, so depths() is empty and the later any-depth test is
    // false.
    if (!v || v->is_null()) return;
    if (!v->is_array())
        fail(core::kTypeError, "chamber " + std::to_string(i + 1) + " opts must be a list of depths, not " +
                                   core::describe(*v));
    chamber.written = *v;
    // One slot per written entry, blanks included, so slots[k] and written[k] are the same entry;
    // require_depths names a blank by that place.
    chamber.slots.resize(v->size());
    for (size_t k = 0; k < v->size(); ++k) {
        const Json& o = (*v)[k];
        if (is_blank(o))
            chamber.slots[k].blank = true;
        else
            chamber.slots[k].depth = whole_int(o, [i, k] { return option_name(i, k); });
    }
}

// The chambers in two rounds: first the roles, and the options of the chambers whose keys are
// made; then the options of the others, which only the setup check looks at.
void read_chambers(const Json& system, SystemSpec& spec) {
    const Json& chambers = list_member(system, "chambers", "chamber settings");
    const int pins = spec.keyway.pins;
    // Settings beyond pins are ignored; a shorter chambers list gives fewer ChamberSpecs than
    // pins.
    const size_t n = pins > 0 ? std::min(chambers.size(), static_cast<size_t>(pins)) : 0;
    spec.chambers.resize(n);
    // The coding is read before any chamber, so its failures are met first.
    spec.coding = read_coding(system);
    std::vector<const Json*> settings(n);
    for (size_t i = 0; i < n; ++i) {
        settings[i] = &read_role(chambers, i, spec.chambers[i]);
        if (!spec.progressed(i)) continue;
        // A progressed chamber needs its TMK cut: with 4 cuts, chamber 5 (i = 4) fails here, its
        // role given as the level.
        if (i >= spec.tmk.size())
            fail(core::kValueError, "the TMK has " + std::to_string(spec.tmk.size()) + " cuts, but chamber " +
                                        std::to_string(i + 1) + " progresses at level " +
                                        std::to_string(spec.chambers[i].role));
        // Reading these in the first round means a bad option in a progressed chamber is met
        // before one in any chamber that is not progressed.
        read_options(*settings[i], i, spec.chambers[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        ChamberSpec& chamber = spec.chambers[i];
        if (!spec.progressed(i)) read_options(*settings[i], i, chamber);
        // The setup check compares a master chamber's options with its TMK cut.
        const bool any = std::any_of(chamber.slots.begin(), chamber.slots.end(),
                                     [](const OptionSlot& s) { return !s.blank; });
        // Role 1 needs no TMK cut; any other role with at least one real depth does, while options
        // that are all blank pass without it.
        if (chamber.role != 1 && any && i >= spec.tmk.size())
            fail(core::kValueError, "the TMK has no cut for chamber " + std::to_string(i + 1));
    }
}

}  // namespace

std::optional<std::string> keyway_id_of(const Json& system) {
    const Json* kw = core::member(system, "keyway");
    // An absent keyway gives the default id; a present non-string gives nullopt, not a failure.
    if (!kw) return std::string(DEFAULT_KEYWAY_ID);
    if (kw->is_string()) return kw->get<std::string>();
    return std::nullopt;
}

std::vector<int> ChamberSpec::depths() const {
    std::vector<int> out;
    out.reserve(slots.size());
    for (const OptionSlot& s : slots)
        if (!s.blank) out.push_back(s.depth);
    return out;
}

SystemSpec read_system(const Json& keyways, const Json& system, Reading reading) {
    SystemSpec spec;
    spec.keyway = keyway_spec(keyways, system);
    spec.keyway_id = keyway_id_of(system);
    read_tmk(system, reading, spec);
    spec.levels = read_levels(system);
    // Planning reads no chambers, so spec.chambers stays empty and require_depths has nothing to
    // check.
    if (reading == Reading::Planning)
        spec.coding = read_coding(system);
    else
        read_chambers(system, spec);
    return spec;
}

bool same_keys(const SystemSpec& a, const SystemSpec& b) {
    const auto keyway = [](const Keyway& k) {
        return std::tie(k.record, k.name, k.blank, k.pins, k.dmin, k.dmax, k.macs, k.root0, k.inc, k.first, k.space,
                        k.verified, k.sfic);
    };
    const auto slot = [](const OptionSlot& s) { return std::pair(s.depth, s.blank); };
    const auto same_chamber = [&](const ChamberSpec& x, const ChamberSpec& y) {
        // The four-iterator std::equal also requires equal slot counts; depth and blank flag are
        // compared as a pair.
        return x.role == y.role && std::equal(x.slots.begin(), x.slots.end(), y.slots.begin(), y.slots.end(),
                                              [&](const OptionSlot& p, const OptionSlot& q) { return slot(p) == slot(q); });
    };
    const auto coding = [](const Coding& c) { return std::tie(c.enabled, c.building, c.sep, c.tmk_code); };
    // tmk_written and the written lists are not compared, so specs differing only in their written
    // forms count as the same keys.
    return keyway(a.keyway) == keyway(b.keyway) && a.keyway_id == b.keyway_id && a.tmk == b.tmk &&
           a.levels == b.levels && coding(a.coding) == coding(b.coding) &&
           std::equal(a.chambers.begin(), a.chambers.end(), b.chambers.begin(), b.chambers.end(), same_chamber);
}

void require_depths(const SystemSpec& spec) {
    for (size_t i = 0; i < spec.chambers.size(); ++i) {
        // Only progressed chambers must have real depths; blanks elsewhere stay allowed.
        if (!spec.progressed(i)) continue;
        const ChamberSpec& chamber = spec.chambers[i];
        // A blank is refused as any other entry that is not a whole number is.
        for (size_t k = 0; k < chamber.slots.size(); ++k)
            if (chamber.slots[k].blank) core::to_int(chamber.written[k], option_name(i, k));
    }
}

}  // namespace tolvik::keysys
