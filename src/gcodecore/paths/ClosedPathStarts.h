#pragma once

// Moves the start of every closed path, and of every run of joined paths that
// closes on itself, to a random point on it, so that the pen-down marks of
// repeated shapes do not line up.

#include "gcodecore/paths/ExtractionResult.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rvsvgcore {

// `paths` is `result.paths`; point lists are rewritten in place and a rotated
// run appends one point list and one working path. MT19937-64 is seeded
// afresh with `seed` on every call.
void randomizeClosedPathStarts(
    std::vector<WorkingPath> &paths, ExtractionResult &result, bool polyline, uint64_t seed);

// Appends (x, y) unless the last point already equals it exactly.
void appendPointIfNew(std::vector<float> &points, float x, float y);

namespace detail {

// Yields the next uniform value in [0, 1]; one call per draw.
using UnitDraw = std::function<float()>;

// The rotation itself, drawing from `draw`; lets tests choose the values.
void randomizeClosedPathStarts(
    std::vector<WorkingPath> &paths, ExtractionResult &result, bool polyline, const UnitDraw &draw);

}  // namespace detail

}  // namespace rvsvgcore
