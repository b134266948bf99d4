#pragma once

// Stateless helpers that turn point lists into cubic Beziers, thin point
// lists, and measure curvature, corners and inflections. None of them throws;
// inputs are never changed.

#include <cstddef>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// One cubic per gap of a Catmull-Rom spline through every point; each end uses
// itself as its missing outer neighbour. Fewer than two points give nothing.
TRACEWRIGHT_API std::vector<BezierSegment> catmull_rom_to_beziers(const std::vector<Point> &points);

// Ramer-Douglas-Peucker against the infinite line through each chord: a point
// at exactly `tolerance` is dropped. Lists shorter than three come back as is.
TRACEWRIGHT_API std::vector<Point> simplify_polyline(const std::vector<Point> &points, double tolerance);

// Unsigned curvature at t (not clamped to [0, 1]); 0 where the speed vanishes.
TRACEWRIGHT_API double cubic_curvature(const BezierSegment &segment, double t);

// Indices of interior points whose turning angle (radians, 0 = straight on)
// is strictly above the threshold. Points next to a zero-length arm are skipped.
TRACEWRIGHT_API std::vector<std::size_t> detect_corners(
    const std::vector<Point> &points, double angle_threshold);

// Parameters i / samples (i = 1 … samples) where the signed curvature changes
// sign, or first becomes non-zero after a zero.
TRACEWRIGHT_API std::vector<double> detect_inflections(const BezierSegment &segment, int samples);

}  // namespace tracewright
