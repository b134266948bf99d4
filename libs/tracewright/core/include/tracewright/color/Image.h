#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"

namespace tracewright {

// A raster image: pixel (x, y) is pixels[y * width + x].
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Color> pixels;
};

}  // namespace tracewright
