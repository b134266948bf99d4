#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/watercolor/MixingOpportunities.h"
#include "tracewright/watercolor/PlannedStroke.h"

namespace tracewright {

struct WatercolorPortraitV2Config;

// Two compared pixels whose colours differ strongly.
struct GradientRegion
{
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    Color color0;
    Color color1;
    float difference = 0.0f;  // CIEDE2000
};

// The image's main colours (sampled on a grid of about 100 × 100, reduced to
// 16 levels per channel), at most 100, most frequent first; with mixing on,
// for each colour no palette colour matches, up to three pigment pairs whose
// overlap comes close. Only the configuration's enable_mixing is read.
TRACEWRIGHT_API MixingOpportunities analyzeImageForMixing(
    const Image &image, const std::vector<Color> &palette, const WatercolorPortraitV2Config &config);

// One path per stroke carrying the stroke's colour, width and opacity, with
// its planning facts in the metadata.
TRACEWRIGHT_API std::vector<Path> plannedStrokesToPaths(
    const std::vector<watercolor::PlannedStroke> &strokes);

// Pixel pairs `spacing` to either side of grid points `spacing` apart whose
// CIEDE2000 difference is above 15; none for a spacing below 1.
TRACEWRIGHT_API std::vector<GradientRegion> detectGradients(const Image &image, int spacing);

// Each channel down to a multiple of 256 / levels; levels is clamped to 1 … 256.
TRACEWRIGHT_API Color quantizeColor(const Color &color, int levels);

}  // namespace tracewright
