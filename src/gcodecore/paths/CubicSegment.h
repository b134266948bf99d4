#pragma once

// One cubic Bezier segment of the core and the single-precision operations on
// it that command building and the flattening callers share.

#include "gcodecore/paths/MachineTransform.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rvsvgcore {

// P0, C1, C2, P3.
using CubicSegment = std::array<CommandPoint, 4>;

// Both control points lie within `tolerance` of the line through the end
// points; false when the end points coincide.
bool isStraight(const CubicSegment &segment, float tolerance);

// de Casteljau at t; the end points keep their markers, new points have false ones.
std::array<CubicSegment, 2> splitCubic(const CubicSegment &segment, float t);

// Parameters strictly inside (0, 1) where the curvature changes sign, at most two.
std::vector<float> inflectionParameters(const CubicSegment &segment);

// The point at parameter s (single precision, marker false).
CommandPoint pointOnCubic(const CubicSegment &segment, float s);

// Where flattening must be exact: a rectangle in the coordinates that
// `transform` maps points to (x' = t0·x + t2·y + t4, y' = t1·x + t3·y + t5).
// A piece whose control points all lie beyond one of its edges by more than
// `margin` is taken as its chord: the chord stays in the piece's hull, so
// what is drawn or covered inside the rectangle is the same, and a curve
// reaching far off the page costs a few points instead of thousands.
struct FlattenWindow
{
    const float *transform = nullptr;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double margin = 0.0;
};

// P0 with its marker followed by the points of flattenCubicInto.
std::vector<CommandPoint> flattenCubic(
    const CubicSegment &segment, int maxDepth, float tolerance, const FlattenWindow *window = nullptr);

// Adaptive halving: appends the end point of every flat piece. Pieces still
// curved beyond maxDepth are dropped. With a window, pieces wholly beyond
// one of its edges count as flat.
void flattenCubicInto(const CubicSegment &segment, int maxDepth, std::vector<CommandPoint> &out,
    float tolerance, const FlattenWindow *window = nullptr);

}  // namespace rvsvgcore
