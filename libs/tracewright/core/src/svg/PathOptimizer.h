#pragma once

#include <string>
#include <vector>

#include "svg/CoordinateTransform.h"
#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// One path-data command: 'M' or 'L' with one point, 'C' with three.
struct PathCommand
{
    char type = 'M';
    std::vector<Point> points;
};

// Writes Bezier segments as SVG path data, straight segments as lines.
class PathOptimizer
{
public:
    // True when both control points lie closer than 0.05 to the line through
    // the end points (to the start point when the end points coincide).
    static bool is_linear_segment(const BezierSegment &segment);

    // "M" at the first start, then "L" or "C" per segment; the segments are
    // taken to join end to start. Empty for no segments.
    static std::string generate_path_data(
        const std::vector<BezierSegment> &segments, const CoordinateTransform &transform);

    // Each command as its letter, a blank and its points ("x,y", one decimal,
    // blank-separated), followed by a blank.
    static std::string format_path_commands(const std::vector<PathCommand> &commands);
};

}  // namespace tracewright
