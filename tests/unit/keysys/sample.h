#pragma once
// The sample system the engine's tests start from: keyway SC1, three levels, TMK 24130, chambers
// 1 and 2 at level 2 (8 masters), chamber 5 at level 3 (4 keys under each master), codes from
// building "1".
#include "core/json.h"

namespace tolvik::testing {

inline core::Json sample_system() {
    return core::Json::parse(R"({
        "keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0],
        "chambers": [
            {"role": 2, "opts": [4, 6]},
            {"role": 2, "opts": [0, 2, 6, 8]},
            {"role": 1, "opts": []},
            {"role": 1, "opts": []},
            {"role": 3, "opts": [2, 4, 6, 8]}],
        "coding": {"enabled": true, "building": "1", "sep": "", "tmk_code": ""}})");
}

}  // namespace tolvik::testing
