/*
 * Draws one key's side view. top_edge gives the blade height at a position from the cuts' roots
 * and flanks, blade_points samples that edge from behind the shoulder to the tip, and blade_svg
 * scales the samples into an SVG polygon with a shoulder mark and cut labels. The SVG flips the
 * heights, since its y grows downward.
 */
#include "profile/blade.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/numbers.h"

namespace tolvik::profile {

namespace {

// The double nearest to `v` rounded to two decimals: written with two decimals and read back.
double round2(double v) { return core::round_to(v, 2); }

// The uncut top stands 0.02 above the keyway's root0, and top_edge never returns more than this.
double blank_height(const keysys::Keyway& spec) { return spec.root0 + 0.02; }

// The length is set by `pins`, not by how many cuts are given; e.g. first 0.2, space 0.15 and 6
// pins give 0.2 + 0.75 + 0.075 = 1.025.
double blade_length(const keysys::Keyway& spec) { return spec.first + spec.space * (spec.pins - 1) + NOSE; }

}  // namespace

double top_edge(const keysys::Keyway& spec, const std::vector<int>& cuts, double x) {
    const double blank = blank_height(spec);
    double h = blank;
    for (size_t i = 0; i < cuts.size(); ++i) {
        const double centre = spec.first + spec.space * static_cast<double>(i);
        // This is the distance past the root's half width. Inside the root it is negative and
        // clamped to zero below, so the root depth holds across ROOT_W; e.g. 0.025 from a centre
        // gives 0.01 over and, with FLANK 1, a height of root + 0.01.
        const double over = std::fabs(x - centre) - ROOT_W / 2;
        // The lowest cut shape wins, so the flanks of neighbouring cuts meet where they cross.
        h = std::min(h, keysys::root_of(spec, cuts[i]) + std::max(0.0, over) * FLANK);
    }
    return std::min(h, blank);
}

BladePoints blade_points(const keysys::Keyway& spec, const std::vector<int>& cuts, int steps) {
    BladePoints out;
    out.x0 = -SHOULDER;
    out.length = blade_length(spec);
    const double blank = blank_height(spec);
    out.points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        // This gives steps + 1 evenly spaced samples, the first at x0 and the last exactly at the
        // tip.
        const double x = out.x0 + ((out.length - out.x0) * i) / steps;
        out.points.emplace_back(x, x < 0 ? blank : top_edge(spec, cuts, x));
    }
    return out;
}

std::string blade_svg(const keysys::Keyway& spec, const std::vector<int>& cuts, const BladeStyle& style) {
    using core::fixed;
    using core::shortest;
    const double scale = style.scale;
    const double blank = blank_height(spec);
    const double fs = style.font_in * scale;
    const double lw = std::max(0.6, 0.004 * scale);
    const BladePoints edge = blade_points(spec, cuts);
    const double x0 = edge.x0, length = edge.length;

    const double w = (length - x0) + 0.05 * 2;
    const double h = (blank + 0.05) + style.font_in * 2.2;
    // A 0.05 inch margin is kept on each side; with scale 320 and x0 = -0.06, X(x0) is 16 and the
    // shoulder X(0) is 35.2.
    auto X = [&](double x) { return round2(((x - x0) + 0.05) * scale); };
    // Heights are flipped, so the bottom edge Y(0) becomes `base` and the blank's top sits 0.05
    // inch below the image top.
    auto Y = [&](double y) { return round2(((blank + 0.05) - y) * scale); };
    const double base = Y(0);
    const double W = round2(w * scale), H = round2(h * scale);
    auto num = [](double v) { return shortest(v); };

    std::string svg;
    svg.reserve(16384);
    svg += "<svg viewBox=\"0 0 " + num(W) + " " + num(H) + "\" ";
    if (style.real_size) {
        svg += "width=\"" + fixed(w, 3) + "in\" height=\"" + fixed(h, 3) + "in\"";
    } else {
        svg += "width=\"" + num(W) + "\" height=\"" + num(H) + "\"";
    }
    svg += " xmlns=\"http://www.w3.org/2000/svg\" class=\"blade\" role=\"img\">";

    svg += "<polygon points=\"";
    // The outline is closed along the bottom edge, from the drawing's start to the tip.
    svg += num(X(x0)) + "," + num(base);
    for (const auto& [x, y] : edge.points) svg += " " + num(X(x)) + "," + num(Y(y));
    svg += " " + num(X(length)) + "," + num(base);
    svg += "\" fill=\"" + style.metal + "\" stroke=\"" + style.ink + "\" stroke-width=\"" + fixed(lw, 2) +
           "\" stroke-linejoin=\"round\"/>";

    svg += "<line x1=\"" + num(X(0)) + "\" y1=\"" + num(Y(blank)) + "\" x2=\"" + num(X(0)) + "\" y2=\"" + num(base) +
           "\" stroke=\"" + style.muted + "\" stroke-width=\"" + fixed(lw * 0.7, 2) + "\" stroke-dasharray=\"" +
           fixed(lw * 2, 1) + " " + fixed(lw * 2, 1) + "\"/>";

    if (style.show_labels) {
        for (size_t i = 0; i < cuts.size(); ++i) {
            const std::string cx = num(X(spec.first + spec.space * static_cast<double>(i)));
            svg += "<line x1=\"" + cx + "\" y1=\"" + num(base) + "\" x2=\"" + cx + "\" y2=\"" + num(base + fs * 0.35) +
                   "\" stroke=\"" + style.muted + "\" stroke-width=\"" + fixed(lw * 0.7, 2) + "\"/>";
            svg += "<text x=\"" + cx + "\" y=\"" + num(base + fs * 1.35) +
                   "\" text-anchor=\"middle\" font-size=\"" + fixed(fs, 1) +
                   "\" font-family=\"IBM Plex Mono, Consolas, monospace\" fill=\"" + style.ink + "\">" +
                   std::to_string(cuts[i]) + "</text>";
        }
    }
    svg += "</svg>";
    return svg;
}

}  // namespace tolvik::profile
