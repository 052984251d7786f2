/*
 * Works out the pinning of a generated key system without cutting anything. For each change key,
 * pinning makes a room cylinder whose chambers hold every depth cut by that key and by each key
 * above it up to the TMK. For each master at a chosen level, entry_doors makes a door cylinder
 * that holds every depth of that master's group. Depth sets are 64-bit masks when all cuts lie
 * within 64 depth numbers, and sorted lists otherwise. Both forms end as a ChamberStack, and
 * finish then totals its phantom bittings and rows. The write and to_json functions serialise
 * stacks and cylinders.
 */
#include "keysys/pinning.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <future>
#include <iterator>
#include <thread>

#include "core/error.h"

namespace tolvik::keysys {

using core::fail;

namespace {

// Builds one chamber stack from a set of depths held as bits above `low`.
ChamberStack stack_of_mask(std::uint64_t mask, int low) {
    ChamberStack s;
    int count = 0;  // a handful of bits: cheaper than a library call where popcnt is not enabled
    for (std::uint64_t m = mask; m; m &= m - 1) ++count;
    s.depths.reserve(static_cast<unsigned>(count));
    if (count > 1) s.wafers.reserve(static_cast<unsigned>(count - 1));
    // Each pass takes the lowest set bit, so depths come out ascending. For example, mask 0b10101
    // with low 2 gives depths 2, 4, 6, wafers 2, 2 and bottom 2.
    while (mask) {
        int d = low + std::countr_zero(mask);
        if (!s.depths.empty()) s.wafers.push_back(d - s.depths.back());
        s.depths.push_back(d);
        mask &= mask - 1;
    }
    // The mask is never zero here: every caller sets at least one bit, so depths has a front.
    s.bottom = s.depths.front();
    return s;
}

// The smallest cut of any key, when every cut lies within 64 depth numbers of it: the depth sets
// of the stacks can then be bit sets. Otherwise false.
bool small_depth_range(const Generation& gen, size_t pins, int& low) {
    long long lo = LLONG_MAX, hi = LLONG_MIN;
    for (const KeyNode& n : gen.nodes)
        for (size_t ch = 0; ch < pins; ++ch) {
            lo = std::min<long long>(lo, n.cuts[ch]);
            hi = std::max<long long>(hi, n.cuts[ch]);
        }
    // A bit index must stay below 64. For example, lo 10 and hi 73 give 63, which fits; hi 74 does
    // not.
    if (hi - lo >= 64) return false;
    low = static_cast<int>(lo);
    return true;
}

// A key with no code is named by its id.
const std::string& code_or_id(const KeyNode& n) { return n.code.empty() ? n.id : n.code; }

void check_pinnable(const Generation& gen) {
    if (gen.spec.pins <= 0)
        fail(core::kValueError, "the keyway has " + std::to_string(gen.spec.pins) +
                                    " chambers, so no cylinder can be pinned; a keyway needs at least one chamber");
    // Only the TMK's cuts are checked against the chamber count.
    const KeyNode& tmk = gen.nodes.at(0);
    if (tmk.cuts.size() < static_cast<size_t>(gen.spec.pins))
        fail(core::kValueError, "the TMK has " + std::to_string(tmk.cuts.size()) + " cuts, but the keyway has " +
                                    std::to_string(gen.spec.pins) + " chambers; give a cut for every chamber");
}

}  // namespace

// Callers pass a nonempty, ascending range with no repeats; *begin is read unconditionally.
ChamberStack stack_of_sorted(const int* begin, const int* end) {
    ChamberStack s;
    s.bottom = *begin;
    s.depths.assign(begin, end);
    if (end - begin > 1) {
        s.wafers.reserve(static_cast<unsigned>(end - begin - 1));
        // Each wafer is the gap to the depth below it. For example, depths 1, 4, 6 give wafers 3,
        // 2.
        for (const int* d = begin + 1; d != end; ++d) s.wafers.push_back(*d - d[-1]);
    }
    return s;
}

void finish(Cylinder& c) {
    // The phantom count is the product of the depths per chamber. For example, chambers of 2, 1
    // and 3 depths turn for 6 bittings.
    unsigned long long phantom = 1;
    size_t most = 0;
    for (const ChamberStack& s : c.chambers) {
        unsigned long long n = s.depths.size();
        // The check runs before the multiply, so the product never wraps. A stack is never empty,
        // so n is never zero.
        if (phantom > ULLONG_MAX / n)
            fail(core::kLimitError, "cylinder \"" + c.label + "\" turns for more than " + std::to_string(ULLONG_MAX) +
                                        " bittings, more than the program can count");
        phantom *= n;
        most = std::max(most, s.wafers.size());
    }
    c.phantom = phantom;
    // rows is one bottom pin plus the tallest stack of wafers.
    c.rows = static_cast<int>(1 + most);
}

// A caller's depth list may arrive unsorted or with repeats; it is sorted and deduplicated before
// the stack is built.
ChamberStack _stack(std::vector<int> depths) {
    if (depths.empty()) fail(core::kValueError, "a chamber stack needs at least one depth");
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    return stack_of_sorted(depths.data(), depths.data() + depths.size());
}

namespace {

// The room cylinders of the change keys among nodes [begin, end), appended to `out` in node order.
// `bits`: the cuts lie within 64 depth numbers from `low`, so depth sets are bit sets.
void pin_nodes(const Generation& gen, size_t begin, size_t end, bool bits, int low, std::vector<Cylinder>& out) {
    const size_t pins = static_cast<size_t>(gen.spec.pins);
    std::vector<const KeyNode*> chain;
    std::vector<int> depths;
    for (size_t i = begin; i < end; ++i) {
        const KeyNode& n = gen.nodes[i];
        // Only nodes at the deepest level, the change keys, get a room cylinder.
        if (n.level != gen.levels) continue;
        chain.clear();
        // The chain runs from the change key up to the node whose parent is negative, the TMK.
        for (const KeyNode* k = &n;; k = &gen.nodes[static_cast<size_t>(k->parent)]) {
            chain.push_back(k);
            if (k->parent < 0) break;
        }
        Cylinder c;
        c.label = code_or_id(n);
        c.sub = n.bitting;
        c.kind = "room";
        c.takes = 1;
        size_t length = 0;
        // Each code is counted with room for its ", " separator, so the opens text is built
        // without regrowing.
        for (const KeyNode* k : chain) length += code_or_id(*k).size() + 2;
        c.opens.reserve(length);
        // The chain is walked backwards, so opens lists the TMK first and the change key last.
        for (size_t j = chain.size(); j-- > 0;) {
            c.opens += code_or_id(*chain[j]);
            if (j) c.opens += ", ";
        }
        c.chambers.reserve(pins);
        for (size_t ch = 0; ch < pins; ++ch) {
            if (bits) {
                std::uint64_t mask = 0;
                // Every key in the chain sets its cut's bit; a depth shared by several keys sets
                // the same bit once.
                for (const KeyNode* k : chain) mask |= std::uint64_t{1} << (k->cuts[ch] - low);
                c.chambers.push_back(stack_of_mask(mask, low));
                continue;
            }
            depths.clear();
            for (const KeyNode* k : chain) depths.push_back(k->cuts[ch]);
            std::sort(depths.begin(), depths.end());
            auto last = std::unique(depths.begin(), depths.end());
            // Only the unique prefix of the sorted depths is used, so repeated depths make no
            // zero-height wafer.
            c.chambers.push_back(stack_of_sorted(depths.data(), depths.data() + (last - depths.begin())));
        }
        finish(c);
        out.push_back(std::move(c));
    }
}

// Below this many change keys a second thread costs more than it saves.
constexpr size_t kPinInTwoFrom = 20000;

}  // namespace

std::vector<Cylinder> pinning(const Generation& gen) {
    std::vector<Cylinder> out;
    size_t change_keys = 0;
    for (const KeyNode& n : gen.nodes) change_keys += n.level == gen.levels;
    // A system with no change keys gives no cylinders and skips the pinnability check.
    if (change_keys == 0) return out;
    check_pinnable(gen);
    int low = 0;
    const bool bits = small_depth_range(gen, static_cast<size_t>(gen.spec.pins), low);
    const size_t nodes = gen.nodes.size();
    // Small systems, or machines reporting fewer than two hardware threads, are pinned on this
    // thread in one pass.
    if (change_keys < kPinInTwoFrom || std::thread::hardware_concurrency() < 2) {
        out.reserve(change_keys);
        pin_nodes(gen, 0, nodes, bits, low, out);
        return out;
    }
    // Every cylinder depends on its own key's chain alone, so a large system is pinned in two
    // halves at once: the window waits on this whenever an option of the system is toggled.
    size_t middle = 0;
    // middle stops just past the node that completes half the change keys. For example, with 5
    // change keys the first half gets 2 and the second gets 3.
    for (size_t seen = 0; middle < nodes && seen < change_keys / 2; ++middle) seen += gen.nodes[middle].level == gen.levels;
    std::vector<Cylinder> second;
    second.reserve(change_keys - change_keys / 2);
    // The future's destructor waits, so the second half is finished even when the first fails.
    std::future<void> later = std::async(std::launch::async, [&] { pin_nodes(gen, middle, nodes, bits, low, second); });
    out.reserve(change_keys);
    pin_nodes(gen, 0, middle, bits, low, out);
    // get rethrows any failure of the second half here.
    later.get();
    // The second half is appended after the first, so cylinders stay in node order.
    std::move(second.begin(), second.end(), std::back_inserter(out));
    return out;
}

std::vector<Cylinder> entry_doors(const Generation& gen, int level) {
    std::vector<Cylinder> out;
    // With fewer than three levels there are no masters between the TMK and the change keys, so
    // there are no entry doors.
    if (gen.levels < 3) return out;
    // The group of every node: the index of its ancestor at `level` (-1 above it).
    std::vector<int> group(gen.nodes.size(), -1);
    std::vector<size_t> masters;
    for (size_t i = 0; i < gen.nodes.size(); ++i) {
        const KeyNode& n = gen.nodes[i];
        if (n.level == level) {
            group[i] = static_cast<int>(masters.size());
            masters.push_back(i);
        } else if (n.level > level && n.parent >= 0) {
            group[i] = group[static_cast<size_t>(n.parent)];
        }
    }
    if (masters.empty()) return out;
    check_pinnable(gen);
    const size_t pins = static_cast<size_t>(gen.spec.pins);
    // The distinct depths of each group in each chamber, starting from the TMK's: bit sets when
    // the cuts allow, else sorted lists.
    const KeyNode& tmk = gen.nodes[0];
    int low = 0;
    const bool bits = small_depth_range(gen, pins, low);
    // Both masks and sets are flat: group g and chamber ch sit at index g * pins + ch.
    std::vector<std::uint64_t> masks(bits ? masters.size() * pins : 0);
    std::vector<std::vector<int>> sets(bits ? 0 : masters.size() * pins);
    std::vector<long long> takes(masters.size(), 0);
    for (size_t g = 0; g < masters.size(); ++g)
        for (size_t ch = 0; ch < pins; ++ch) {
            // Each group starts from the TMK's cut, so the TMK also opens every entry door.
            if (bits) masks[g * pins + ch] = std::uint64_t{1} << (tmk.cuts[ch] - low);
            else sets[g * pins + ch].push_back(tmk.cuts[ch]);
        }
    for (size_t i = 0; i < gen.nodes.size(); ++i) {
        if (group[i] < 0) continue;
        const KeyNode& n = gen.nodes[i];
        size_t g = static_cast<size_t>(group[i]);
        // takes counts only the change keys in the group, not its masters.
        if (n.level == gen.levels) ++takes[g];
        for (size_t ch = 0; ch < pins; ++ch) {
            if (bits) {
                masks[g * pins + ch] |= std::uint64_t{1} << (n.cuts[ch] - low);
                continue;
            }
            std::vector<int>& s = sets[g * pins + ch];
            int d = n.cuts[ch];
            // Inserting at lower_bound, and only when the depth is absent, keeps each list sorted
            // and free of repeats for stack_of_sorted.
            auto at = std::lower_bound(s.begin(), s.end(), d);
            if (at == s.end() || *at != d) s.insert(at, d);
        }
    }
    out.reserve(masters.size());
    for (size_t g = 0; g < masters.size(); ++g) {
        const KeyNode& m = gen.nodes[masters[g]];
        Cylinder c;
        c.label = "Entry " + code_or_id(m);
        c.sub = m.bitting;
        c.opens = "TMK, " + code_or_id(m) + ", + all " + std::to_string(takes[g]) + " keys in the group";
        c.kind = "door";
        c.takes = takes[g];
        c.chambers.reserve(pins);
        for (size_t ch = 0; ch < pins; ++ch) {
            if (bits) {
                c.chambers.push_back(stack_of_mask(masks[g * pins + ch], low));
                continue;
            }
            const std::vector<int>& s = sets[g * pins + ch];
            c.chambers.push_back(stack_of_sorted(s.data(), s.data() + s.size()));
        }
        finish(c);
        out.push_back(std::move(c));
    }
    return out;
}

// The members are written in the order bottom, wafers, depths.
void write(core::JsonWriter& out, const ChamberStack& s) {
    out.begin_object();
    out.key("bottom");
    out.value(s.bottom);
    out.key("wafers");
    out.int_list(s.wafers);
    out.key("depths");
    out.int_list(s.depths);
    out.end_object();
}

Json to_json(const ChamberStack& stack) {
    return core::written([&](core::JsonWriter& out) { write(out, stack); });
}

Json to_json(const Cylinder& cylinder) {
    return core::written([&](core::JsonWriter& out) { write(out, cylinder); });
}

// Each chamber is nested as a stack object, in chamber order, between the cylinder's own members.
void write(core::JsonWriter& out, const Cylinder& c) {
    out.begin_object();
    out.key("label");
    out.value(c.label);
    out.key("sub");
    out.value(c.sub);
    out.key("chambers");
    out.begin_array();
    for (const ChamberStack& s : c.chambers) write(out, s);
    out.end_array();
    out.key("phantom");
    out.value(c.phantom);
    out.key("opens");
    out.value(c.opens);
    out.key("kind");
    out.value(c.kind);
    out.key("takes");
    out.value(c.takes);
    out.key("rows");
    out.value(c.rows);
    out.end_object();
}

}  // namespace tolvik::keysys
