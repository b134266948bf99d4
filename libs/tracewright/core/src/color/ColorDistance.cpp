/*
 * Picks the distance formula for a colour space, converting to CIELAB first where the formula
 * needs it. The results are on different scales, so values from two spaces can't be compared.
 */
#include "color/ColorDistance.h"

#include "tracewright/color/ColorSpaceUtils.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright::color {

Lab to_lab(const Color &color)
{
    Lab lab;
    ColorSpaceUtils::rgb_to_lab(color.r, color.g, color.b, lab.L, lab.a, lab.b);
    return lab;
}

std::optional<double> matching_distance(const Color &c1, const Color &c2, ColorSpace space)
{
    switch (space) {
    case ColorSpace::RGB:
        // Left squared, which keeps the nearest-colour order; DistanceCache takes the root itself.
        return color_utils::distance_squared_rgb_sse2(c1, c2);
    case ColorSpace::LAB: {
        const Lab l1 = to_lab(c1);
        const Lab l2 = to_lab(c2);
        return ColorSpaceUtils::delta_e_76(l1.L, l1.a, l1.b, l2.L, l2.a, l2.b);
    }
    case ColorSpace::CIEDE2000: {
        const Lab l1 = to_lab(c1);
        const Lab l2 = to_lab(c2);
        return ColorSpaceUtils::delta_e_2000(l1.L, l1.a, l1.b, l2.L, l2.a, l2.b);
    }
    case ColorSpace::OKLAB:
        return color_utils::distance_oklab(c1, c2);
    }
    // Reached only by a value outside the enumeration.
    return std::nullopt;
}

}  // namespace tracewright::color
