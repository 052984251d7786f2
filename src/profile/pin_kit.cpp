/*
 * Counts the pins that a set of cylinders needs. Every chamber of the change-key cylinders, and
 * then of the door cylinders, is walked once: its bottom pin is tallied by depth, and each master
 * wafer by its length in steps. The totals for cylinders, chambers, top pins and springs come from
 * the cylinder counts and the keyway's pins per cylinder. Each tally is sorted by value and copied
 * into the kit, with every wafer length converted to inches by the keyway's increment. write emits
 * the kit as one JSON object, and to_json wraps that output.
 */
#include "profile/pin_kit.h"

#include <algorithm>
#include <utility>

#include "core/numbers.h"

namespace tolvik::profile {

namespace {

// steps x inc rounded to 4 decimal places, correctly from the exact double.
double wafer_inches(int steps, double inc) { return core::round_to(steps * inc, 4); }

// A count per value; kits use a handful of depths and wafer lengths, so a short list searched
// from the front beats a tree.
struct Tally {
    // Pairs of value and count, each value held once, in first-seen order until sorted.
    std::vector<std::pair<int, long long>> counts;
    // A value seen before has its count raised in place; a new value is appended with count 1.
    void add(int value) {
        for (auto& c : counts)
            if (c.first == value) {
                ++c.second;
                return;
            }
        counts.push_back({value, 1});
    }
    // Sorts in place by value, since the values are unique and pairs compare on their first
    // member. Bottoms therefore come out by depth and wafers by step count, smallest first.
    // Example: adding 3, 1, 3 gives {1,1},{3,2}.
    const std::vector<std::pair<int, long long>>& sorted() {
        std::sort(counts.begin(), counts.end());
        return counts;
    }
};

}  // namespace

PinKit pin_kit(const keysys::Generation& gen, const std::vector<keysys::Cylinder>& cylinders,
               const std::vector<keysys::Cylinder>& doors) {
    PinKit kit;
    Tally bottoms, wafers;
    for (const auto* list : {&cylinders, &doors})
        for (const keysys::Cylinder& c : *list)
            for (const keysys::ChamberStack& s : c.chambers) {
                bottoms.add(s.bottom);
                for (int w : s.wafers) wafers.add(w);
            }
    kit.change_cylinders = static_cast<long long>(cylinders.size());
    kit.door_cylinders = static_cast<long long>(doors.size());
    kit.cylinders = kit.change_cylinders + kit.door_cylinders;
    // Chambers are the cylinder count times the keyway's pins, not a count of the chamber lists
    // walked above; every chamber gets one top pin and one spring.
    kit.chambers = kit.cylinders * gen.spec.pins;
    kit.top_pins = kit.springs = kit.chambers;
    kit.inc = gen.spec.inc;
    for (const auto& [depth, count] : bottoms.sorted()) kit.bottoms.push_back({depth, count});
    for (const auto& [steps, count] : wafers.sorted()) {
        // Example: with inc 0.0125, a 3-step wafer is 0.0375 inches. master_total adds up the
        // wafer counts over all lengths.
        kit.masters.push_back({steps, wafer_inches(steps, kit.inc), count});
        kit.master_total += count;
    }
    return kit;
}

core::Json to_json(const PinKit& kit) {
    return core::written([&](core::JsonWriter& out) { write(out, kit); });
}

// Members are written in a fixed order, and bottoms and masters keep the sorted order that pin_kit
// gave them.
void write(core::JsonWriter& out, const PinKit& kit) {
    out.begin_object();
    out.key("cylinders");
    out.value(kit.cylinders);
    out.key("change_cylinders");
    out.value(kit.change_cylinders);
    out.key("door_cylinders");
    out.value(kit.door_cylinders);
    out.key("chambers");
    out.value(kit.chambers);
    out.key("top_pins");
    out.value(kit.top_pins);
    out.key("springs");
    out.value(kit.springs);
    out.key("bottoms");
    out.begin_array();
    for (const PinCount& b : kit.bottoms) {
        out.begin_object();
        out.key("depth");
        out.value(b.depth);
        out.key("count");
        out.value(b.count);
        out.end_object();
    }
    out.end_array();
    out.key("masters");
    out.begin_array();
    for (const WaferCount& w : kit.masters) {
        out.begin_object();
        out.key("steps");
        out.value(w.steps);
        out.key("inches");
        out.value(w.inches);
        out.key("count");
        out.value(w.count);
        out.end_object();
    }
    out.end_array();
    out.key("master_total");
    out.value(kit.master_total);
    out.key("inc");
    out.value(kit.inc);
    out.end_object();
}

}  // namespace tolvik::profile
