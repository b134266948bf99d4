#pragma once

// Rounds the corners of a polyline with a curve whose size follows the brush
// width; hairpins sharper than the threshold stay sharp. Single precision,
// stateless, never fails.

#include <vector>

#include <opencv2/core/types.hpp>

#include "tracewright/export.h"

namespace tracewright {

struct PathSmoothingConfig
{
    double base_radius = 0.15;  // mm, for a brush 1 mm wide
    double width_factor = 0.8;  // radius growth per mm of width above 1 mm
    double angle_threshold = 150.0;  // degrees: only smaller deflections are smoothed
    double max_radius_ratio = 0.5;  // radius cap as a fraction of the width
    bool use_bezier = true;  // Bezier corners (10 segments), else arcs
    int arc_segments = 5;

    friend bool operator==(const PathSmoothingConfig &, const PathSmoothingConfig &) = default;
};

using SmoothPoints = std::vector<cv::Point_<float>>;

// Deflection at p2 in degrees: 0 straight on, 90 a right angle, 180 a reversal.
TRACEWRIGHT_API double calculate_angle(
    const cv::Point_<float> &p1, const cv::Point_<float> &p2, const cv::Point_<float> &p3);

// A quadratic Bezier from distance d along the incoming arm to distance d along
// the outgoing one, the corner as its control point; d = min(0.4 × shorter
// arm, radius). A zero-length arm gives just the corner; a negative count
// nothing; a count of 0 is taken as 1.
TRACEWRIGHT_API SmoothPoints apply_bezier_corner_smoothing(const cv::Point_<float> &previous,
    const cv::Point_<float> &corner, const cv::Point_<float> &next, double radius, int segments);

// A circular arc of radius d about a centre on the bisector, swept between the
// directions of the points at distance d along each arm. Gentle bends (below
// 45°) get a proportionally smaller radius. Degenerate corners (zero-length
// arm, straight continuation) give just the corner.
TRACEWRIGHT_API SmoothPoints apply_arc_corner_smoothing(const cv::Point_<float> &previous,
    const cv::Point_<float> &corner, const cv::Point_<float> &next, double radius, int segments);

// Smooths every interior corner (and the junction of a closed list) whose
// deflection is below the threshold. Open lists keep their end points.
TRACEWRIGHT_API SmoothPoints smooth_path_angles(
    const SmoothPoints &points, double brush_width, const PathSmoothingConfig &config);

TRACEWRIGHT_API std::vector<SmoothPoints> smooth_path_collection(
    const std::vector<SmoothPoints> &paths, double brush_width, const PathSmoothingConfig &config);

// √a × b.
TRACEWRIGHT_API double calculate_adaptive_tolerance(double a, double b);

}  // namespace tracewright
