#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// Parallel strokes at one angle, one per stretch of a line that keeps one
// palette colour.
struct LinesModeConfig
{
    double stroke_width_mm = 5.0;
    double spacing_factor = 1.0;  // line pitch in stroke widths
    bool vertical_lines = true;  // false turns exactly 90 degrees into 0
    double angle_degrees = 90.0;  // 0 along x, 90 down the rows
    bool skip_white = true;  // the last palette colour is the paper
    double min_segment_mm = 1.0;
    double max_segment_mm = 200.0;  // longer stretches are cut into equal pieces
    PaletteBiasConfig palette_bias;
};

// Each stroke is one straight cubic segment in document millimetres (the two
// axes scaled separately). An empty image, an unusable pitch, or a palette
// outside 1 to 256 colours gives no paths.
std::vector<Path> generate_lines_mode(const Image &image, const std::vector<Color> &palette,
    const LinesModeConfig &config, double width_mm, double height_mm);

}  // namespace tracewright
