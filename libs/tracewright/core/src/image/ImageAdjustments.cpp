/*
 * Recolours pictures one pixel at a time, without looking at neighbours. Settings are brought into
 * range first, and mapped then applies a colour-to-colour function to each pixel of a new picture,
 * so the input stays unaltered and size and order are kept. An inactive white substitution returns
 * a plain copy.
 */
#include "tracewright/image/ImageAdjustments.h"

#include <algorithm>
#include <cmath>

#include "tracewright/color/ColorSpaceUtils.h"

namespace tracewright {

namespace {

// Halves away from zero, clamped to a byte.
uint8_t to_byte(double value)
{
    return static_cast<uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

// A value that is not a number counts as the lower end.
double clamp_or_low(double value, double low, double high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

Image mapped(const Image &image, auto &&pixelMap)
{
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.reserve(image.pixels.size());
    for (const Color &c : image.pixels)
        out.pixels.push_back(pixelMap(c));
    return out;
}

}  // namespace

Image apply_hsl_adjustments(const Image &image, const HSLAdjustments &adjustments)
{
    const double rotation = std::clamp(adjustments.hue_rotation_degrees, -180.0, 180.0) / 360.0;
    const double saturation = std::clamp(adjustments.saturation_multiplier, 0.0, 2.0);
    const double lightness = std::clamp(adjustments.lightness_offset, -0.5, 0.5);
    return mapped(image, [&](const Color &c) {
        double h = 0.0, s = 0.0, l = 0.0;
        ColorSpaceUtils::rgb_to_hsl(c.r, c.g, c.b, h, s, l);
        double shifted = h + rotation + 1.0;
        // floor wraps the hue into one turn: hue 0.1 rotated by -90 degrees gives 0.1 - 0.25 + 1 =
        // 0.85.
        shifted -= std::floor(shifted);
        double scaled = std::min(s * saturation, 1.0);
        // The negated test turns a NaN into 0 as well as negative values.
        if (!(scaled > 0.0))
            scaled = 0.0;
        double lit = std::min(l + lightness, 1.0);
        if (!(lit > 0.0))
            lit = 0.0;
        Color out = c;
        ColorSpaceUtils::hsl_to_rgb(shifted, scaled, lit, out.r, out.g, out.b);
        return out;
    });
}

Image apply_brightness_contrast(const Image &image, const BCadjustments &adjustments)
{
    const double f = 1.0 + clamp_or_low(adjustments.contrast, -100.0, 100.0) / 100.0;
    const double k = clamp_or_low(adjustments.brightness, -100.0, 100.0) / 100.0 * 255.0;
    // Contrast pivots on 128: contrast 50 gives f = 1.5, so 200 becomes 300 - 64 = 236 and 100
    // becomes 86.
    const auto channel = [&](uint8_t v) { return to_byte(f * v + 128.0 * (1.0 - f) + k); };
    return mapped(image, [&](const Color &c) {
        return Color {channel(c.r), channel(c.g), channel(c.b), c.a};
    });
}

bool is_white_color(const Color &color, uint8_t threshold)
{
    return color.r >= threshold && color.g >= threshold && color.b >= threshold;
}

Image apply_white_substitute(const Image &image, const WhiteSubstituteConfig &config)
{
    // With a threshold of 0 every colour would count as white and the whole picture would be
    // replaced.
    if (!config.enabled || config.white_threshold == 0)
        return image;
    return mapped(image, [&](const Color &c) {
        return is_white_color(c, config.white_threshold) ? config.substitute_color : c;
    });
}

}  // namespace tracewright
