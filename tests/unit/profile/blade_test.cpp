// The blade drawing's figures for the sample key on SC1, on screen and on the print sheet.
#include <gtest/gtest.h>

#include "profile/blade.h"

namespace tolvik::profile {
namespace {

// Five pins with depths 0 to 9. Each depth step lowers the root from root0 by inc, so depth 5 sits
// at 0.335 - 5 × 0.015 = 0.26.
keysys::Keyway sc1() {
    keysys::Keyway k;
    k.name = "Schlage SC1";
    k.pins = 5;
    k.dmin = 0;
    k.dmax = 9;
    k.root0 = 0.335;
    k.inc = 0.015;
    k.first = 0.231;
    k.space = 0.156;
    return k;
}

const std::vector<int> KEY = {2, 4, 1, 3, 0};

TEST(Blade, PrintSheetParameters) {
    BladeStyle print;
    print.metal = "none";
    print.real_size = true;
    print.font_in = 0.09;
    const std::string svg = blade_svg(sc1(), KEY, print);
    // The sheet draws 320 units to the inch: 348.8 / 1.090 = 320 and 0.603 × 320 = 192.96. A
    // font_in of 0.09 becomes font-size 0.09 × 320 = 28.8, and metal none shows as fill none.
    EXPECT_EQ(svg.rfind("<svg viewBox=\"0 0 348.8 192.96\" width=\"1.090in\" height=\"0.603in\" ", 0), 0u) << svg.substr(0, 120);
    EXPECT_NE(svg.find("fill=\"none\""), std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"109.12\" y1=\"129.6\" x2=\"109.12\" y2=\"139.68\""), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"109.12\" y=\"168.48\" text-anchor=\"middle\" font-size=\"28.8\""), std::string::npos);
}

TEST(Blade, OutlineWidthHasAFloor) {
    BladeStyle small;
    small.scale = 100;
    // At scale 100 the outline width is held at 0.60 rather than shrinking with the drawing.
    EXPECT_NE(blade_svg(sc1(), KEY, small).find("stroke-width=\"0.60\" stroke-linejoin"), std::string::npos);
    // With show_labels off, no text element is drawn at all.
    small.show_labels = false;
    EXPECT_EQ(blade_svg(sc1(), KEY, small).find("<text"), std::string::npos);
}

TEST(Blade, TopEdge) {
    const keysys::Keyway k = sc1();
    const double blank = 0.355;
    EXPECT_DOUBLE_EQ(keysys::root_of(k, 5), 0.26);
    // With no cuts the edge stands at the blank's height everywhere. At 0.231, the first cut's
    // centre, KEY[0] = 2 gives root_of(k, 2).
    EXPECT_DOUBLE_EQ(top_edge(k, {}, 0.3), blank);
    EXPECT_DOUBLE_EQ(top_edge(k, KEY, 0.231), keysys::root_of(k, 2));                 // flat bottom of cut 1
    // At 0.01 past 0.231 + 0.015 the edge is 0.01 above the root, so the flank rises one for one
    // from there.
    EXPECT_DOUBLE_EQ(top_edge(k, KEY, 0.231 + 0.015 + 0.01), keysys::root_of(k, 2) + 0.01);  // on its flank
    EXPECT_DOUBLE_EQ(top_edge(k, {12, 0, 0, 0, 0}, 0.231), keysys::root_of(k, 12));  // deeper than the chart
    EXPECT_DOUBLE_EQ(top_edge(k, {-3, 0, 0, 0, 0}, 0.231), blank);           // shallower: the blank
    const BladePoints points = blade_points(k, KEY);
    ASSERT_EQ(points.points.size(), 601u);
    EXPECT_DOUBLE_EQ(points.x0, -0.06);
    // The length runs from the first cut over four spacings of 0.156 to the fifth cut, plus 0.075
    // beyond it. The first sampled point is at the blank's height.
    EXPECT_DOUBLE_EQ(points.length, 0.231 + 0.156 * 4 + 0.075);
    EXPECT_DOUBLE_EQ(points.points.front().second, blank);
}

}  // namespace
}  // namespace tolvik::profile
