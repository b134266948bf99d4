#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// The path form of the Paint-by-Numbers fill.
struct DrawingPath
{
    std::vector<Point> points;
    std::vector<BezierSegment> segments;
    Color color {0, 0, 0, 255};
    double stroke_width = 0.3;  // millimetres
    // With at least three points, a consumer turning points into segments adds
    // one from the last point back to the first.
    bool closed = false;
};

}  // namespace tracewright
