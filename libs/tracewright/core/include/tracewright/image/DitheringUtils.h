#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"
#include "tracewright/export.h"
#include "tracewright/image/ColorGrid.h"

namespace tracewright::dithering_utils {

// Floyd-Steinberg error diffusion onto `palette`, row by row from the top and
// each row left to right. Every cell of the result is a palette colour with
// the palette's own alpha. An empty palette, or a grid whose first row is
// empty, comes back unchanged.
TRACEWRIGHT_API ColorGrid floyd_steinberg_dither(
    const ColorGrid &grid, const std::vector<Color> &palette, ColorSpace space);

}  // namespace tracewright::dithering_utils
