#pragma once

// Turns each run of joined working paths into one pen-down stroke, merging
// point data, reversing where a path is drawn backwards and closing loops.

#include "gcodecore/paths/ExtractionResult.h"

#include <functional>
#include <vector>

namespace rvsvgcore {

struct WorkingSubpath
{
    // x y interleaved: a polyline, or a cubic chain P0 C1 C2 P1 ... of 3k + 1 points.
    std::vector<float> points;
    bool closed = false;
};

// Return false to stop the walk.
using SubpathCallback = std::function<bool(WorkingSubpath &&)>;

// Hands every run's stroke to `callback`; `tolerance` decides when a run
// member's first point is close enough to the stroke to be dropped.
void forEachSubpath(const ExtractionResult &result, const SubpathCallback &callback, float tolerance);

std::vector<float> reversePolylinePoints(const std::vector<float> &points);
// P_n, then per cubic from the last: C2, C1, start.
std::vector<float> reverseBezierPoints(const std::vector<float> &points);

// Turns a Bezier group into a polyline group in place, flattening as command
// building does (depth limit 32).
void flattenToPolylines(ExtractionResult &result, float tolerance);

}  // namespace rvsvgcore
