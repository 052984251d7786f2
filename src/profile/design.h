#pragma once
// A designed system: its keys, the cylinders they are pinned into, the entry doors and the pin
// kit. The one composition that `build`, the print-outs, the audit and the order preview share.
#include <vector>

#include "keysys/generate.h"
#include "keysys/pinning.h"
#include "keysys/system_spec.h"
#include "profile/pin_kit.h"

namespace tolvik::profile {

struct Design {
    keysys::Generation gen;
    std::vector<keysys::Cylinder> cylinders;  // one per change key
    std::vector<keysys::Cylinder> doors;      // group entry doors (none when not wanted)
    PinKit kit;
};

// Generates the system, pins its cylinders, works out the entry doors (when wanted) and counts
// the pins they take. Fails as `keysys::generate` does.
Design design(const keysys::SystemSpec& system, bool entry_doors = true);

}  // namespace tolvik::profile
