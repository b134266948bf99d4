#pragma once

#include "tracewright/color/Image.h"

#include <cstddef>

// The benchmarks' generated pictures: one megapixel, each pixel from a
// function of its position, rows from the top.
template <class PixelAt> tracewright::Image megapixelImage(PixelAt pixelAt)
{
    constexpr int kSide = 1000;
    tracewright::Image out {kSide, kSide, {}};
    out.pixels.reserve(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            out.pixels.push_back(pixelAt(x, y));
    }
    return out;
}
