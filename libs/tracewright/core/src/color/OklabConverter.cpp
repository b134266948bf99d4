/*
 * Converts colours between 8-bit sRGB and Oklab by way of linear light and a cube-root cone
 * response. Each direction applies its steps in the reverse order of the other, and alpha is only
 * rescaled.
 */
#include "color/OklabConverter.h"

#include "base/Lab.h"
#include "color/ChannelConversions.h"

#include <algorithm>
#include <cmath>

namespace tracewright::color {

OklabColor OklabConverter::rgb_to_oklab(const Color &color)
{
    const float r = rv::base::srgbToLinear(color.r / 255.0f);
    const float g = rv::base::srgbToLinear(color.g / 255.0f);
    const float b = rv::base::srgbToLinear(color.b / 255.0f);

    // Each row of weights sums to about 1, so a grey gives three equal roots. The next matrix then
    // yields a and b near 0, and white gets L near 1.
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);

    OklabColor result;
    result.L = 0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s;
    result.a = 1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s;
    result.b = 0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s;
    result.alpha = color.a / 255.0f;
    return result;
}

Color OklabConverter::oklab_to_rgb(const OklabColor &color)
{
    const float lRoot = color.L + 0.3963377774f * color.a + 0.2158037573f * color.b;
    const float mRoot = color.L - 0.1055613458f * color.a - 0.0638541728f * color.b;
    const float sRoot = color.L - 0.0894841775f * color.a - 1.2914855480f * color.b;
    // Cubing undoes cbrt and keeps the sign, so negative roots are fine here.
    const float l = lRoot * lRoot * lRoot;
    const float m = mRoot * mRoot * mRoot;
    const float s = sRoot * sRoot * sRoot;

    // Clamps in linear light, before the transfer curve, so an out-of-gamut channel lands on 0 or
    // 255.
    const auto encode
        = [](float linear) { return unit_to_byte(linear_to_srgb(std::clamp(linear, 0.0f, 1.0f))); };
    Color result;
    result.r = encode(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s);
    result.g = encode(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s);
    result.b = encode(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s);
    // Only the upper bound is needed, as unit_to_byte turns negatives into 0.
    result.a = unit_to_byte(std::min(color.alpha, 1.0f));
    return result;
}

}  // namespace tracewright::color
