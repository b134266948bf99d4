#pragma once

#include "tracewright/color/Image.h"
#include "tracewright/image/ColorGrid.h"

namespace tracewright {

// The image as rows of colours: cell [y][x] is pixel y × width + x; no rows
// when the pixels don't fill the image's size.
ColorGrid to_color_grid(const Image &image);
// The grid as an image, as wide as its first row; empty for a grid without rows.
Image from_color_grid(const ColorGrid &grid);

}  // namespace tracewright
