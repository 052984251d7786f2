#pragma once
// The pin kit: bottom pins per depth, master wafers per length, top pins and springs.
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "keysys/pinning.h"

namespace tolvik::profile {

struct PinCount {
    int depth = 0;
    long long count = 0;
};

struct WaferCount {
    int steps = 0;
    double inches = 0;  // steps x inc, rounded to 4 places
    long long count = 0;
};

struct PinKit {
    long long cylinders = 0, change_cylinders = 0, door_cylinders = 0;
    long long chambers = 0, top_pins = 0, springs = 0;
    std::vector<PinCount> bottoms;
    std::vector<WaferCount> masters;
    long long master_total = 0;
    double inc = 0;
};

PinKit pin_kit(const keysys::Generation& gen, const std::vector<keysys::Cylinder>& cylinders,
               const std::vector<keysys::Cylinder>& doors = {});

core::Json to_json(const PinKit& kit);
void write(core::JsonWriter& out, const PinKit& kit);

}  // namespace tolvik::profile
