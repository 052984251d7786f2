/*
 * Builds a system's whole key tree from a SystemSpec and writes it out as JSON records. generate
 * validates the depths and the key limit, then make_keys grows the tree from the TMK one level at
 * a time. Each level's keys are appended after the level above, grouped by parent in parent order,
 * so children always sit after their parents. apply_codes, warn_macs and link_opens then walk that
 * single node vector, and link_opens depends on that ordering. The writers turn parent and opens
 * indices back into ids and codes only at output time, while check_setup gives a per-chamber
 * verdict on its own.
 */
#include "keysys/generate.h"
#include "keysys/key_count.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/error.h"
#include "core/values.h"
#include "keysys/limits.h"
#include "keysys/system_spec.h"

namespace tolvik::keysys {

using core::fail;
using namespace detail;

namespace {

// A 24-byte buffer holds the decimal form of any long long, sign included, so to_chars cannot run
// out of room here.
void append_int(std::string& out, long long n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// Zero-pads on the left up to `width`, so 7 with width 3 gives "007"; a number already wider than
// `width` is written whole.
void append_padded(std::string& out, long long n, int width) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    for (int pad = width - static_cast<int>(r.ptr - buf); pad > 0; --pad) out += '0';
    out.append(buf, r.ptr);
}

// Counts the decimal digits of a non-negative n: 0 gives 1, 305 gives 3.
int digits(long long n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// A lasting empty string, so parent_id and parent_code can return a reference for the TMK, which
// has no parent.
const std::string kEmpty;

// The stamp codes of every node.
void apply_codes(std::vector<KeyNode>& nodes, long long levels, const Coding& coding) {
    // With coding off every code stays empty, and opens output falls back to ids.
    if (!coding.enabled) return;
    // Width of each level's field: the digits of the largest local index at that level.
    std::vector<int> width(levels > 1 ? static_cast<size_t>(levels - 1) : 0, 1);
    std::vector<int> largest(width.size(), 0);
    // path.back() is the node's 1-based place among its siblings, and a level-L node's field is
    // width[L - 2].
    for (const KeyNode& n : nodes)
        if (n.level >= 2) largest[n.level - 2] = std::max(largest[n.level - 2], n.path.back());
    // A level with no keys keeps a width of 1 rather than 0.
    for (size_t i = 0; i < width.size(); ++i) width[i] = largest[i] > 0 ? digits(largest[i]) : 1;
    for (KeyNode& n : nodes) {
        if (n.level == 1) {
            n.code = coding.tmk_code;
            continue;
        }
        // Example: building "B", sep "-", widths {1,2}. A level-2 node with path {3} gets
        // "B-3-00", and its level-3 child with path {3,7} gets "B-3-07"; fields beyond the node's
        // depth are padded zeros.
        std::string code = coding.building;
        for (size_t i = 0; i < width.size(); ++i) {
            code += coding.sep;
            append_padded(code, i < n.path.size() ? n.path[i] : 0, width[i]);
        }
        n.code = std::move(code);
    }
}

}  // namespace

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::TMK: return "TMK";
        case Kind::Master: return "Master";
        case Kind::Change: return "Change";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

const std::string& Generation::parent_id(const KeyNode& node) const {
    return node.parent < 0 ? kEmpty : nodes[static_cast<size_t>(node.parent)].id;
}

const std::string& Generation::parent_code(const KeyNode& node) const {
    return node.parent < 0 ? kEmpty : nodes[static_cast<size_t>(node.parent)].code;
}

// Copies the codes of the node's opens run, using the id where a node has no code.
std::vector<std::string> Generation::opens(const KeyNode& node) const {
    std::vector<std::string> out;
    out.reserve(node.opens_end - node.opens_begin);
    for (size_t i = node.opens_begin; i < node.opens_end; ++i)
        out.push_back(nodes[i].code.empty() ? nodes[i].id : nodes[i].code);
    return out;
}

// Walks dmin..dmax upward, skipping depths closer than `step` to the TMK cut or to the last depth
// kept, so kept depths are pairwise at least `step` apart. With tmk_cut 4, range 0..9 and step 2,
// it keeps {0,2,6,8}. long long keeps the subtractions from overflowing.
std::vector<int> legal_options(int tmk_cut, int dmin, int dmax, int step) {
    std::vector<int> out;
    long long last = 0;
    bool any = false;
    for (long long d = dmin; d <= dmax; ++d) {
        if (std::llabs(d - tmk_cut) < step) continue;
        if (any && std::llabs(d - last) < step) continue;
        out.push_back(static_cast<int>(d));
        last = d;
        any = true;
    }
    return out;
}

// When every cut is 0..9, each cut is one character: {3,5,1} gives "351". Otherwise the cuts are
// joined with dashes, so {3,10,1} gives "3-10-1"; no cuts gives "".
std::string _bitting(const std::vector<int>& cuts) {
    bool digits_only = true;
    for (int c : cuts) digits_only = digits_only && c >= 0 && c <= 9;
    std::string out;
    out.reserve(cuts.size() * (digits_only ? 1 : 3));
    for (size_t i = 0; i < cuts.size(); ++i) {
        if (digits_only) {
            out += static_cast<char>('0' + cuts[i]);
        } else {
            if (i) out += '-';
            append_int(out, cuts[i]);
        }
    }
    return out;
}

// Reports only the first adjacent pair whose difference exceeds `macs`, named by 1-based chamber
// numbers. For {1,9,2} with macs 7, the gap 8 gives "MACS 1-2"; a difference equal to macs passes.
std::string _macs_flag(const std::vector<int>& cuts, int macs) {
    for (size_t i = 1; i < cuts.size(); ++i) {
        if (std::llabs(static_cast<long long>(cuts[i]) - cuts[i - 1]) > macs) {
            std::string out = "MACS ";
            append_int(out, static_cast<long long>(i));
            out += '-';
            append_int(out, static_cast<long long>(i + 1));
            return out;
        }
    }
    return "ok";
}

namespace {

bool near(long long a, long long b) { return std::llabs(a - b) < STEP; }

// The verdict on one master chamber's options, by the first test that fails.
SetupRow check_chamber(const SystemSpec& spec, size_t i) {
    const ChamberSpec& chamber = spec.chambers[i];
    SetupRow row{static_cast<int>(i + 1), true, "constant"};
    if (chamber.role == 1) return row;
    row.ok = false;
    const std::vector<int> opts = chamber.depths();
    auto any_option = [&](auto test) { return std::any_of(opts.begin(), opts.end(), test); };
    // Compares every pair, so options that are not in ascending order are still caught.
    auto two_near = [&] {
        for (size_t a = 0; a < opts.size(); ++a)
            for (size_t b = a + 1; b < opts.size(); ++b)
                if (near(opts[a], opts[b])) return true;
        return false;
    };
    if (opts.empty())
        row.msg = "no options set";
    else if (any_option([&](int o) { return near(o, spec.tmk[i]); }))
        row.msg = "option within 1 of the TMK cut";
    else if (two_near())
        row.msg = "options within 1 of each other";
    else if (any_option([&](int o) { return o < spec.keyway.dmin || o > spec.keyway.dmax; }))
        row.msg = "option outside the depth range";
    else if (chamber.role > spec.levels)
        row.msg = "level not used (raise Levels)";
    else
        row = {row.chamber, true, "OK"};
    return row;
}

// One level's progressed chambers with their options.
struct LevelPlan {
    // Zero-based chamber indices, with `options` parallel to them.
    std::vector<int> chambers;
    std::vector<std::vector<int>> options;
};

// The progressed chambers of every level below the TMK, in chamber order.
std::vector<LevelPlan> level_plans(const SystemSpec& spec) {
    std::vector<LevelPlan> plans(spec.levels > 1 ? static_cast<size_t>(spec.levels - 1) : 0);
    for (size_t i = 0; i < spec.chambers.size(); ++i) {
        if (!spec.progressed(i)) continue;
        LevelPlan& plan = plans[static_cast<size_t>(spec.chambers[i].role - 2)];
        plan.chambers.push_back(static_cast<int>(i));
        plan.options.push_back(spec.chambers[i].depths());
    }
    return plans;
}

// The root: parent stays -1 and path stays empty.
KeyNode tmk_node(const std::vector<int>& tmk, int macs) {
    KeyNode t;
    t.id = "TMK";
    t.level = 1;
    t.cuts = tmk;
    t.bitting = _bitting(tmk);
    t.macs = _macs_flag(tmk, macs);
    t.kind = Kind::TMK;
    return t;
}

// The keys of level L: beneath each key of the level above (nodes [front_begin, front_end)),
// one per combination of the level's options, the last chamber varying fastest.
void make_level(Generation& gen, const LevelPlan& plan, long long L, size_t front_begin, size_t front_end) {
    for (const auto& opts : plan.options)
        if (opts.empty()) return;
    // Only the deepest level's keys are change keys; every level in between makes masters.
    const bool last = L == gen.levels;
    const Kind kind = last ? Kind::Change : Kind::Master;
    const size_t width = plan.chambers.size();
    const int macs = gen.spec.macs;
    // `counter` runs across every parent of the level, so ids such as "M2-5" or "CK 12" are unique
    // within the level, while `k` restarts per parent and becomes the path entry.
    long long counter = 0;
    std::vector<size_t> digit;
    for (size_t parent = front_begin; parent < front_end; ++parent) {
        digit.assign(width, 0);
        int k = 0;
        while (true) {
            KeyNode n;
            n.level = static_cast<int>(L);
            n.cuts = gen.nodes[parent].cuts;
            // Starts from the parent's cuts and overwrites only this level's chambers.
            for (size_t j = 0; j < width; ++j) n.cuts[static_cast<size_t>(plan.chambers[j])] = plan.options[j][digit[j]];
            ++counter;
            ++k;
            if (last) {
                n.id = "CK ";
            } else {
                n.id = "M";
                append_int(n.id, L);
                n.id += '-';
            }
            append_int(n.id, counter);
            n.path.reserve(gen.nodes[parent].path.size() + 1);
            n.path = gen.nodes[parent].path;
            n.path.push_back(k);
            n.parent = static_cast<int>(parent);
            n.bitting = _bitting(n.cuts);
            n.macs = _macs_flag(n.cuts, macs);
            n.kind = kind;
            gen.nodes.push_back(std::move(n));
            bool done = true;
            // An odometer that advances the last chamber and carries leftward. With option counts
            // {2,3} it yields (0,0),(0,1),(0,2),(1,0),(1,1),(1,2), then every digit wraps and the
            // loop ends after 6 keys.
            for (size_t j = width; j-- > 0;) {
                if (++digit[j] < plan.options[j].size()) {
                    done = false;
                    break;
                }
                digit[j] = 0;
            }
            if (done) break;
        }
    }
}

// Every key of the system, level by level; a level without a progressed chamber makes none, and
// says so.
void make_keys(Generation& gen, const std::vector<LevelPlan>& plans, const std::vector<int>& tmk, long long total) {
    // `total` was already checked by check_key_limit, so the reserve is bounded.
    gen.nodes.reserve(static_cast<size_t>(total));
    gen.nodes.push_back(tmk_node(tmk, gen.spec.macs));
    // The front is the previous level's node range, starting with the TMK alone.
    size_t front_begin = 0, front_end = 1;
    for (long long L = 2; L <= gen.levels; ++L) {
        const LevelPlan& plan = plans[static_cast<size_t>(L - 2)];
        const size_t level_begin = gen.nodes.size();
        if (plan.chambers.empty()) {
            std::string l = std::to_string(L);
            gen.warnings.push_back("Level " + l + " has no progressed chamber yet, so it makes no keys. Set a chamber to Level " +
                                   l + ", or use Plan the system.");
        } else {
            make_level(gen, plan, L, front_begin, front_end);
        }
        // After an empty level the front is empty, so every deeper level also makes no keys.
        front_begin = level_begin;
        front_end = gen.nodes.size();
    }
}

// One warning naming the first keys that break MACS.
void warn_macs(Generation& gen) {
    // Counts every key that breaks MACS but names only the first 8, adding " ..." when there are
    // more.
    long long breaking = 0;
    std::string named;
    for (const KeyNode& n : gen.nodes) {
        if (n.macs == "ok") continue;
        if (++breaking <= 8) named += (named.empty() ? "" : ", ") + n.id;
    }
    if (breaking > 0)
        gen.warnings.push_back(std::to_string(breaking) + " key(s) break MACS and cannot be cut: " + named +
                               (breaking > 8 ? " ..." : ""));
}

// Opens: the change keys beneath each node form one run of the node list; children follow
// their parents, so one backward pass widens every parent's run by its children's.
void link_opens(Generation& gen) {
    // The backward pass visits children before their parent. A change key contributes itself, and
    // a master contributes its own run, which is already complete. A master with an empty run is
    // skipped. The first contribution sets the parent's run and later ones widen it by min/max;
    // contiguous sibling runs keep the union contiguous.
    for (size_t i = gen.nodes.size(); i-- > 0;) {
        KeyNode& n = gen.nodes[i];
        if (n.parent < 0) continue;
        KeyNode& p = gen.nodes[static_cast<size_t>(n.parent)];
        size_t b = i, e = i + 1;
        if (n.level != gen.levels) {
            if (n.opens_begin == n.opens_end) continue;
            b = n.opens_begin;
            e = n.opens_end;
        }
        if (p.opens_begin == p.opens_end) {
            p.opens_begin = b;
            p.opens_end = e;
        } else {
            p.opens_begin = std::min(p.opens_begin, b);
            p.opens_end = std::max(p.opens_end, e);
        }
    }
}

}  // namespace

std::vector<SetupRow> check_setup(const SystemSpec& spec) {
    std::vector<SetupRow> rows;
    rows.reserve(spec.chambers.size());
    for (size_t i = 0; i < spec.chambers.size(); ++i) rows.push_back(check_chamber(spec, i));
    return rows;
}

std::vector<SetupRow> check_setup(const Json& keyways, const Json& system) {
    return check_setup(read_system(keyways, system));
}

// require_depths runs first, and the saturated total goes to check_key_limit before any node is
// made. nodes[0] is always the TMK, since make_keys pushes it before anything else.
Generation generate(const SystemSpec& spec) {
    require_depths(spec);
    Generation gen;
    gen.spec = spec.keyway;
    gen.levels = static_cast<int>(spec.levels);
    gen.counts = level_counts(spec);
    long long total = 0;
    for (long long at_level : gen.counts) total = add_sat(total, at_level);
    check_key_limit(total);

    make_keys(gen, level_plans(spec), spec.tmk, total);
    apply_codes(gen.nodes, spec.levels, spec.coding);
    warn_macs(gen);
    link_opens(gen);
    gen.setup = check_setup(spec);
    gen.tmk_bitting = gen.nodes[0].bitting;
    gen.system = spec;
    return gen;
}

Generation generate(const Json& keyways, const Json& system) { return generate(read_system(keyways, system)); }

// "parent" is null for the TMK while "parent_code" is an empty string. The object is left open for
// the caller to close.
void begin_key_record(core::JsonWriter& out, const KeyNode& n, const Generation& gen, size_t most_opens) {
    out.begin_object();
    out.key("id");
    out.value(n.id);
    out.key("level");
    out.value(n.level);
    out.key("cuts");
    out.int_list(n.cuts);
    out.key("bitting");
    out.value(n.bitting);
    out.key("macs");
    out.value(n.macs);
    out.key("parent");
    if (n.parent < 0) out.null();
    else out.value(gen.parent_id(n));
    out.key("parent_code");
    out.value(gen.parent_code(n));
    out.key("path");
    out.int_list(n.path);
    out.key("code");
    out.value(n.code);
    out.key("kind");
    out.value(kind_name(n.kind));
    out.key("opens");
    out.begin_array();
    // min keeps opens_begin + most_opens from wrapping when most_opens is kAllOpens; without a
    // limit, the whole run is written.
    const size_t end = n.opens_begin + std::min(most_opens, n.opens_end - n.opens_begin);
    for (size_t i = n.opens_begin; i < end; ++i) {
        const KeyNode& c = gen.nodes[i];
        out.value(c.code.empty() ? c.id : c.code);
    }
    out.end_array();
    if (most_opens != kAllOpens) {
        out.key("opens_count");
        out.value(static_cast<unsigned long long>(n.opens_end - n.opens_begin));
    }
}

namespace {

void write_setup_row(core::JsonWriter& out, const SetupRow& r) {
    out.begin_object();
    out.key("chamber");
    out.value(r.chamber);
    out.key("ok");
    out.value(r.ok);
    out.key("msg");
    out.value(r.msg);
    out.end_object();
}

}  // namespace

namespace {

// Head and tail are split so that write_summary_members can leave out "nodes" between them.
void write_head(core::JsonWriter& out, const Generation& gen) {
    out.key("spec");
    out.json(gen.spec.record);
    out.key("levels");
    out.value(gen.levels);
}

void write_tail(core::JsonWriter& out, const Generation& gen) {
    out.key("counts");
    out.begin_object();
    // Count keys are level numbers as strings, "1" through the last level.
    for (size_t i = 0; i < gen.counts.size(); ++i) {
        out.key(std::to_string(i + 1));
        out.value(gen.counts[i]);
    }
    out.end_object();
    out.key("warnings");
    out.begin_array();
    for (const std::string& w : gen.warnings) out.value(w);
    out.end_array();
    out.key("setup");
    out.begin_array();
    for (const SetupRow& r : gen.setup) write_setup_row(out, r);
    out.end_array();
    out.key("tmk_bitting");
    out.value(gen.tmk_bitting);
}

}  // namespace

void write_members(core::JsonWriter& out, const Generation& gen) {
    write_head(out, gen);
    out.key("nodes");
    out.begin_array();
    for (const KeyNode& n : gen.nodes) {
        begin_key_record(out, n, gen);
        out.end_object();
    }
    out.end_array();
    write_tail(out, gen);
}

void write_summary_members(core::JsonWriter& out, const Generation& gen) {
    write_head(out, gen);
    write_tail(out, gen);
}

void write_legal_options(core::JsonWriter& out, const Generation& gen) {
    out.begin_array();
    // One list per TMK cut, using the default step.
    for (int cut : gen.system.tmk) out.int_list(legal_options(cut, gen.spec.dmin, gen.spec.dmax));
    out.end_array();
}

Json to_json(const KeyNode& node, const Generation& gen) {
    return core::written([&](core::JsonWriter& out) {
        // Closes the object that begin_key_record leaves open.
        begin_key_record(out, node, gen);
        out.end_object();
    });
}

Json to_json(const SetupRow& row) {
    return core::written([&](core::JsonWriter& out) { write_setup_row(out, row); });
}

Json to_json(const Generation& gen) {
    return core::written([&](core::JsonWriter& out) {
        out.begin_object();
        write_members(out, gen);
        out.end_object();
    });
}

}  // namespace tolvik::keysys
