#pragma once
// The to-scale blade drawing as the key record sheet prints it: no metal fill, the palette's ink
// and muted colours, real size, larger labels.
#include <string>
#include <vector>

#include "keysys/keyways.h"

namespace tolvik::report {

std::string _blade_art(const keysys::Keyway& spec, const std::vector<int>& cuts, const std::string& ink,
                       const std::string& muted);

}  // namespace tolvik::report
