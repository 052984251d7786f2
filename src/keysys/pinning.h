#pragma once
// Cylinder pinning: the room cylinder of every change key and the entry door of every level-2
// master group, as bottom pins and master wafers per chamber.
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/small_ints.h"
#include "keysys/generate.h"

namespace tolvik::keysys {

struct ChamberStack {
    int bottom = 0;
    core::SmallInts wafers;  // from the bottom pin upward
    core::SmallInts depths;  // distinct depths, ascending
};

struct Cylinder {
    std::string label;
    std::string sub;
    std::vector<ChamberStack> chambers;
    unsigned long long phantom = 1;
    std::string opens;
    std::string kind;  // "room" or "door"
    long long takes = 1;
    int rows = 1;
};

ChamberStack _stack(std::vector<int> depths);
// The stack of distinct depths already sorted ascending, [begin, end) not empty.
ChamberStack stack_of_sorted(const int* begin, const int* end);
std::vector<Cylinder> pinning(const Generation& gen);
// Fills in a cylinder's phantom count and rows from its chambers; fails with kLimitError when it
// turns for more bittings than 64 bits count.
void finish(Cylinder& cylinder);
std::vector<Cylinder> entry_doors(const Generation& gen, int level = 2);

Json to_json(const ChamberStack& stack);
void write(core::JsonWriter& out, const ChamberStack& stack);
Json to_json(const Cylinder& cylinder);
void write(core::JsonWriter& out, const Cylinder& cylinder);

}  // namespace tolvik::keysys
