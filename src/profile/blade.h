#pragma once
// The blade drawing: the to-scale side view of one key as an SVG image, from the keyway's depth
// and space data and the key's cuts. Lengths are inches; heights are measured up from the bottom
// edge of the blade, positions from the shoulder (x = 0) towards the tip.
#include <string>
#include <utility>
#include <vector>

#include "keysys/keyways.h"

namespace tolvik::profile {

inline constexpr double ROOT_W = 0.03;    // width of the flat bottom of a cut
inline constexpr double FLANK = 1.0;      // rise of a flank per unit of horizontal distance
inline constexpr double NOSE = 0.075;     // blade beyond the centre of the last cut
inline constexpr double SHOULDER = 0.06;  // length drawn behind the shoulder

// Height of the blade's top edge at position x.
double top_edge(const keysys::Keyway& spec, const std::vector<int>& cuts, double x);

struct BladePoints {
    std::vector<std::pair<double, double>> points;  // (x, height) of the top edge
    double x0 = 0;                                  // start of the drawing (-SHOULDER)
    double length = 0;                              // blade length (follows `pins`)
};
BladePoints blade_points(const keysys::Keyway& spec, const std::vector<int>& cuts, int steps = 600);

struct BladeStyle {
    double scale = 320;  // SVG user units per inch
    double font_in = 0.036;
    std::string ink = "#1B1F23";
    std::string metal = "#C9A227";
    std::string muted = "#6A7280";
    bool show_labels = true;
    bool real_size = false;  // width and height in inches
};

// The SVG image as one line of text.
std::string blade_svg(const keysys::Keyway& spec, const std::vector<int>& cuts, const BladeStyle& style = {});

}  // namespace tolvik::profile
