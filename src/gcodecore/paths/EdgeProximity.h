#pragma once

// Where a path runs against a set of closed rings: within a distance of
// their edges all along its length, or inside them and near their edges.
// In the clipping stage's integer units.

#include "base/ClipperAdapter.h"

#include <cstdint>

namespace rvsvgcore {

// Every point of `path` (its closing edge too when `closed`) lies within
// `distance` of some edge of `rings`, each ring closed by its last edge.
bool liesAlongEdges(const rv::base::clipper::Path64 &path, bool closed,
    const rv::base::clipper::Paths64 &rings, int64_t distance);

// Every point of the open `path` lies inside the area the rings enclose
// (even-odd or non-zero) or within `distance` of one of their edges.
bool liesWithinRings(const rv::base::clipper::Path64 &path, const rv::base::clipper::Paths64 &rings,
    bool evenOdd, int64_t distance);

}  // namespace rvsvgcore
