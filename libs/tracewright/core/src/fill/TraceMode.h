#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tracewright/color/Image.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// Line art from the dark areas of an image: pixel outlines or centre lines,
// simplified and optionally curved, plus hatch rows over the dark areas.
struct TraceModeConfig
{
    int32_t brightness = 0;  // added to the grey value
    int32_t contrast = 0;  // percent
    int32_t threshold = 128;  // grey at or below is dark
    int32_t centerline = 0;  // 1 traces centre lines, anything else outlines
    double smoothing = 1.0;  // at most 0.01: straight segments
    double simplify_tolerance = 2.0;  // pixels; at most 0.01: no simplification
    int32_t hatch_mode = 0;  // 0 none, 1 rows, 2 columns, 3 both
    int32_t hatch_spacing = 4;  // pixels; below 1 draws no hatching
    int32_t min_hatch_length = 3;  // pixels
    double stroke_width_mm = 0.3;
    int32_t min_contour_points = 10;  // outlines only
};

struct TraceModeResult
{
    std::vector<Path> paths;  // line paths, then hatch paths
    int32_t outline_count = 0;
    int32_t hatch_count = 0;
    int32_t total_points = 0;  // segments + 1 summed over the paths
};

// Row order, not circular: the outline tracer turns by list position.
inline constexpr std::array<std::pair<int, int>, 8> NEIGHBOR_OFFSETS {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// Paths stay in image pixels (the document size is not used). An image
// without pixels makes the image library throw.
TraceModeResult generate_trace_mode(
    const Image &image, const TraceModeConfig &config, double width_mm, double height_mm);

// Douglas-Peucker simplification with the given tolerance in the points' units.
std::vector<Point> douglas_peucker(const std::vector<Point> &points, double tolerance);

}  // namespace tracewright
