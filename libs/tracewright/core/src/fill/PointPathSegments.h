#pragma once

#include "path/StraightSegment.h"
#include "tracewright/path/Path.h"

namespace tracewright::fill {

// The opacity map measures Bezier segments only: a copy of a point-only path
// whose consecutive points become straight segments (a single point a
// zero-length one), so it can be measured and accumulated. Paths that
// already carry segments are returned as they are.
inline Path with_point_segments(const Path &path)
{
    Path copy = path;
    if (!copy.segments.empty() || copy.points.empty())
        return copy;
    if (copy.points.size() == 1)
        copy.segments.push_back(straight_segment(copy.points.front(), copy.points.front()));
    for (size_t i = 0; i + 1 < copy.points.size(); ++i)
        copy.segments.push_back(straight_segment(copy.points[i], copy.points[i + 1]));
    return copy;
}

}  // namespace tracewright::fill
