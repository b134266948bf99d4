#include "color/ColorDistance.h"

#include "tracewright/color/ColorSpaceUtils.h"
#include "tracewright/color/ColorUtils.h"

namespace tracewright::color {

namespace {

struct Lab
{
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};

Lab toLab(const Color &color)
{
    Lab lab;
    ColorSpaceUtils::rgb_to_lab(color.r, color.g, color.b, lab.L, lab.a, lab.b);
    return lab;
}

}  // namespace

std::optional<double> matching_distance(const Color &c1, const Color &c2, ColorSpace space)
{
    switch (space) {
    case ColorSpace::RGB:
        return color_utils::distance_squared_rgb_sse2(c1, c2);
    case ColorSpace::LAB: {
        const Lab l1 = toLab(c1);
        const Lab l2 = toLab(c2);
        return ColorSpaceUtils::delta_e_76(l1.L, l1.a, l1.b, l2.L, l2.a, l2.b);
    }
    case ColorSpace::CIEDE2000: {
        const Lab l1 = toLab(c1);
        const Lab l2 = toLab(c2);
        return ColorSpaceUtils::delta_e_2000(l1.L, l1.a, l1.b, l2.L, l2.a, l2.b);
    }
    case ColorSpace::OKLAB:
        return color_utils::distance_oklab(c1, c2);
    }
    return std::nullopt;
}

}  // namespace tracewright::color
