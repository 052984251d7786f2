/*
 * Builds a Design in order: the generated keys, cylinders pinned from them, the entry doors when
 * asked, then the pin kit over both.
 */
#include "profile/design.h"

namespace tolvik::profile {

Design design(const keysys::SystemSpec& system, bool entry_doors) {
    Design d;
    d.gen = keysys::generate(system);
    d.cylinders = keysys::pinning(d.gen);
    if (entry_doors) d.doors = keysys::entry_doors(d.gen);
    d.kit = pin_kit(d.gen, d.cylinders, d.doors);
    return d;
}

}  // namespace tolvik::profile
