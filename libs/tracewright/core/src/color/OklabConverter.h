#pragma once

#include "tracewright/color/Color.h"

namespace tracewright::color {

struct OklabColor
{
    float L = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
    float alpha = 0.0f;  // 0..1
};

// sRGB to and from Oklab, in single precision as the matching code expects.
class OklabConverter
{
public:
    static OklabColor rgb_to_oklab(const Color &color);
    // Out-of-gamut values are clamped; a negative alpha gives 0.
    static Color oklab_to_rgb(const OklabColor &color);
};

}  // namespace tracewright::color
