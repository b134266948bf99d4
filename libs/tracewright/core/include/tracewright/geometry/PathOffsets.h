#pragma once

#include <utility>

#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"

// Sideways offsets of strokes and measures of how close two strokes come and
// how much their paint overlaps. Distances and widths are in millimetres.
// Nothing here throws: degenerate input gives 0, false, the largest double or
// an unchanged copy.

namespace tracewright {

// Moves every point along its mean segment normal by distance (no mitre
// lengthening). The new path keeps only the source's colour and width.
TRACEWRIGHT_API Path offsetPath(const Path &path, double distance);

// Two copies shifted by +c and −c, c = min(0.45 × width, (width − overlap) / 2)
// and at least 0, so they overlap by at least the requested amount.
TRACEWRIGHT_API std::pair<Path, Path> generateOverlappingPaths(
    const Path &path, double brushWidth, double overlap);

// Shortest distance from the point to the path's points and segments; the
// largest finite double for an empty path.
TRACEWRIGHT_API double distanceToPath(const Point &point, const Path &path);

// Whether some sampled point of a (up to about ten of them) lies within
// distance of b. Only a is sampled, so the test is not symmetric.
TRACEWRIGHT_API bool pathsAreNear(const Path &a, const Path &b, double distance);

// Percentage (0-100) of samples along a that lie within the mean half width
// of the two strokes from b.
TRACEWRIGHT_API double calculatePathOverlap(const Path &a, const Path &b, double widthA, double widthB);

// The points as one closed polygon grown (or shrunk) by distance with round
// joins; the first outline replaces the points. Keeps colour, width, opacity
// and metadata, drops the Bezier segments. When nothing is left the input
// comes back unchanged.
TRACEWRIGHT_API Path offsetPathClipper2(const Path &path, double distance);

// Painted area of both strokes (round caps and joins): the share of a's area
// that b covers, as a percentage of a.
TRACEWRIGHT_API double calculatePathOverlapClipper2(
    const Path &a, const Path &b, double widthA, double widthB);

// As generateOverlappingPaths with offsetPathClipper2 doing the offsets.
TRACEWRIGHT_API std::pair<Path, Path> generateOverlappingPathsClipper2(
    const Path &path, double brushWidth, double overlap);

}  // namespace tracewright
