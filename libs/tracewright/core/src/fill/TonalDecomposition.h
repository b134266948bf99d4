#pragma once

#include <vector>

#include "tracewright/modes/PaintByNumbersV5.h"
#include "tracewright/path/Path.h"

namespace tracewright::fill {

// What the tonal modes hand the paint-by-numbers decomposition: their own
// shades as a predefined palette, simplified outlines and flow-aligned infill.
struct TonalDecompositionSettings
{
    double min_region_size = 20.0;  // pixels, truncated
    double contour_epsilon = 1.5;  // pixels
    double infill_spacing_mm = 3.0;
    double stroke_width_mm = 0.5;
    bool generate_infill = true;
};

modes::PaintByNumbersV5Config tonal_decomposition_config(
    const std::vector<Color> &shades, const TonalDecompositionSettings &settings);

// The shade at the index; opaque black for an index outside the list.
Color shade_or_black(const std::vector<Color> &shades, int index);

// The label whose region the k-th infill fills, or -1 when it has no outline
// entry. The decomposition lists infills and outlines over the same masks in
// the same order, one per label that has pixels, so an infill's position is
// not its label once a label has no pixels.
int infill_label(const modes::PaintByNumbersV5Result &decomposition, size_t k);

// A point-only path: the pixel points scaled to millimetres.
Path scaled_point_path(const std::vector<cv::Point_<float>> &points, double scale, const Color &color,
    double width, float opacity);

}  // namespace tracewright::fill
