/*
 * Sets the record sheet's blade style (real size, no metal fill, the caller's ink and muted
 * colours, label size 0.09) and hands the cut depths to the shared blade drawing.
 */
#include "report/blade_art.h"

#include "profile/blade.h"

namespace tolvik::report {

std::string _blade_art(const keysys::Keyway& spec, const std::vector<int>& cuts, const std::string& ink,
                       const std::string& muted) {
    profile::BladeStyle style;
    style.metal = "none";
    style.ink = ink;
    style.muted = muted;
    style.real_size = true;
    style.font_in = 0.09;
    return profile::blade_svg(spec, cuts, style);
}

}  // namespace tolvik::report
