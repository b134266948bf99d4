#pragma once

#include "tracewright/path/BezierSegment.h"

namespace tracewright {

// A straight line as a cubic: control points at one and two thirds.
inline BezierSegment straight_segment(const Point &from, const Point &to)
{
    return {from, {(2.0 * from.x + to.x) / 3.0, (2.0 * from.y + to.y) / 3.0},
        {(from.x + 2.0 * to.x) / 3.0, (from.y + 2.0 * to.y) / 3.0}, to};
}

}  // namespace tracewright
