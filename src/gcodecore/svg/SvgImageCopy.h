#pragma once

// Copies of parsed images for the plot-object export, built and freed with
// the parser's own allocation functions so that nsvgDelete frees them too.

#include "gcodecore/paths/PlacementTransform.h"
#include "gcodecore/svg/SvgImage.h"

namespace rvsvgcore {

// A copy holding what the plot-object writer reads: the new page size, the
// source's shared key sets and name map, and per shape its visible flag,
// layer id, group number and paths with every point moved by the matrix
// (in double, stored as float). Null for a null image or when memory runs out.
NSVGimage *nsvgTransformedCopy(
    const NSVGimage *image, const AffineMatrix &matrix, double width, double height);

void nsvgDeleteIfAny(NSVGimage *image);

}  // namespace rvsvgcore
