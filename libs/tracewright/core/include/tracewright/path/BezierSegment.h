#pragma once

#include "tracewright/path/Point.h"

namespace tracewright {

// One cubic Bezier segment.
struct BezierSegment
{
    Point start;
    Point control1;
    Point control2;
    Point end;

    friend bool operator==(const BezierSegment &, const BezierSegment &) = default;
};

}  // namespace tracewright
