#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tracewright/color/Image.h"

namespace test_images {

inline tracewright::Image uniform(int32_t width, int32_t height, tracewright::Color color)
{
    tracewright::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, color);
    return image;
}

// A brown disc with a dark centre on white, their edges softened over a few
// pixels as a photograph's are.
inline tracewright::Image disc(int32_t width, int32_t height)
{
    tracewright::Image image = uniform(width, height, {255, 255, 255, 255});
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) * 0.3;
    const auto mix
        = [](double a, double b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    const auto ramp = [](double d, double edge) { return std::clamp((d - edge) / 4.0 + 0.5, 0.0, 1.0); };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double outer = ramp(d, r);  // 0 inside the disc, 1 outside
            const double inner = ramp(d, r * 0.3);  // 0 in the centre
            const double red = mix(10, 90, inner), green = mix(10, 60, inner), blue = mix(10, 40, inner);
            image.pixels[static_cast<size_t>(y) * width + x]
                = {mix(red, 255, outer), mix(green, 255, outer), mix(blue, 255, outer), 255};
        }
    }
    return image;
}

// Four flat quadrants: top left, top right, bottom left, bottom right.
inline const std::vector<tracewright::Color> kQuadrantColours {
    {20, 20, 20, 255}, {200, 30, 30, 255}, {30, 30, 200, 255}, {30, 160, 40, 255}};

inline tracewright::Image quadrants(int32_t size)
{
    tracewright::Image image = uniform(size, size, kQuadrantColours[0]);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            image.pixels[static_cast<size_t>(y) * size + x]
                = kQuadrantColours[(x >= size / 2) + 2 * (y >= size / 2)];
    return image;
}

}  // namespace test_images
