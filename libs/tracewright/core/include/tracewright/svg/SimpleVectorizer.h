#pragma once

#include <cstdint>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"

// A vectorizer of flat-colour images and a path rasteriser, both in pixel
// units: pixel (x, y) stands for the point (x, y).
namespace tracewright {

struct RasterConfig
{
    double scale = 1.0;  // pixels per path unit
    Color background {255, 255, 255, 255};
};

// One label per pixel, row by row: 4-connected areas of exactly equal colour
// (alpha included), numbered from 0 in scan order.
TRACEWRIGHT_API std::vector<int32_t> segment_regions(const Image &image);

// One path per label, in label order, of the pixel sides where the label
// changes (right and bottom sides only), as straight cubics. A label list
// shorter than the image gives nothing.
TRACEWRIGHT_API std::vector<Path> trace_contours(const Image &image, const std::vector<int32_t> &labels);

// The traced sides of every region simplified at `tolerance` pixels and
// smoothed into Catmull-Rom cubics.
TRACEWRIGHT_API std::vector<Path> vectorize_image(const Image &image, double tolerance);

// The segment chords of the paths blended over the background with the
// colour's alpha; control points and point lists are not drawn.
TRACEWRIGHT_API Image render_paths_to_image(
    const std::vector<Path> &paths, int32_t width, int32_t height, const RasterConfig &config);

}  // namespace tracewright
