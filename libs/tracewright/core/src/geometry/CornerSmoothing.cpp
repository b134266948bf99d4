/*
 * Rounds corners of polylines by replacing a corner point with points sampled from a Bezier curve
 * or an arc. Two appenders do the geometry: the smoothing pass has them leave out a curve's first
 * point, while the public corner functions ask for the whole curve. A corner is rounded only when
 * its turn is below the configured threshold, so sharper turns stay as they are. The end points
 * are kept unless the path closes on itself, in which case the seam is treated as one more corner.
 */
#include "tracewright/geometry/CornerSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tracewright {

namespace {

using PointF = cv::Point_<float>;

// Serves as the lower limit both for the length of an arm and for the length of an arc corner's
// bisector.
constexpr double kDegenerate = 1e-6;
// A path whose ends lie closer together than this is treated as a loop.
constexpr double kClosedGap = 0.001;
// Fixed for Bezier corners during path smoothing; the configured arc_segments applies to arcs
// only.
constexpr int kBezierSegments = 10;

double length(const PointF &p)
{
    return std::hypot(static_cast<double>(p.x), static_cast<double>(p.y));
}

// Divides by the length, so callers must rule out a vector of no length first.
PointF unit(const PointF &p)
{
    const auto l = static_cast<float>(length(p));
    return {p.x / l, p.y / l};
}

// The direction may have any length, since it is normalised here.
PointF along(const PointF &from, const PointF &direction, double distance)
{
    return from + unit(direction) * static_cast<float>(distance);
}

// Degrees between two arms. The arms are single precision; the angle is taken
// in double so that a right angle reads exactly 90 against a threshold of 90.
double angleBetweenArms(const PointF &a, const PointF &b)
{
    const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
    return std::abs(std::atan2(cross, dot) * 180.0 / std::numbers::pi);
}

// A count of 0 would divide by zero; one segment is the nearest sound reading.
int usableSegments(int segments)
{
    return segments == 0 ? 1 : segments;
}

// Appends the points of a corner's curve from index `from` on; false, with
// nothing appended, for a corner with an arm of no length (whose curve is the
// corner alone). A negative count has no points.
bool appendBezierCorner(SmoothPoints &out, std::size_t from, const PointF &previous, const PointF &corner,
    const PointF &next, double radius, int segments)
{
    const double l1 = length(previous - corner);
    const double l2 = length(next - corner);
    if (l1 < kDegenerate || l2 < kDegenerate)
        return false;
    if (segments < 0)
        return true;
    segments = usableSegments(segments);
    // Taking at most 0.4 of the shorter arm keeps the curves at both ends of a shared segment
    // apart, as together they use no more than 0.8 of it. Arms of 10 and 5 with a radius of 3 give
    // min(2, 3) = 2.
    const double d = std::min(0.4 * std::min(l1, l2), radius);
    const PointF start = along(corner, previous - corner, d);
    const PointF end = along(corner, next - corner, d);
    for (auto i = static_cast<int>(from); i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float u = 1.0f - t;
        // Quadratic Bezier with the corner as its control point, so the curve leaves and meets the
        // arms along their own direction. With the corner at (0, 0), start (2, 0) and end (0, 2),
        // the middle point is (0.5, 0.5).
        out.push_back(start * (u * u) + corner * (2.0f * u * t) + end * (t * t));
    }
    return true;
}

bool appendArcCorner(SmoothPoints &out, std::size_t from, const PointF &previous, const PointF &corner,
    const PointF &next, double radius, int segments)
{
    const PointF u = previous - corner;
    const PointF v = next - corner;
    const double l1 = length(u);
    const double l2 = length(v);
    if (l1 < kDegenerate || l2 < kDegenerate)
        return false;
    const double theta = angleBetweenArms(u, v);
    const PointF bisector = unit(u) + unit(v);
    // Opposite arms cancel out and leave no direction for the centre. A straight run therefore
    // counts as having no curve, like an arm of no length.
    if (length(bisector) < kDegenerate)
        return false;
    const double deflection = 180.0 - theta;
    // Gentle turns get a proportionally smaller radius: with a radius of 2, a turn of 22.5 degrees
    // uses 1, and turns from 45 degrees up use the full 2.
    const double r = deflection < 45.0 ? radius * deflection / 45.0 : radius;
    const double d = std::min(0.4 * std::min(l1, l2), r);
    const double halfAngleSine = std::sin((180.0 - deflection) * std::numbers::pi / 360.0);
    // The centre lies on the bisector. For a right angle at (0, 0) with arms along the positive
    // axes and d = 2, the distance is 2 / sin 45 = 2.83, which puts it at (2, 2).
    const PointF centre = along(corner, bisector, d / halfAngleSine);
    const PointF start = along(corner, u, d) - centre;
    const PointF end = along(corner, v, d) - centre;
    const float alpha = std::atan2(start.y, start.x);
    const float beta = std::atan2(end.y, end.x);
    double sweep = beta - alpha;
    // Brings the sweep into the half turn either way so that the arc takes the short side. From
    // -90 to 180 degrees the raw difference is 270, which becomes -90.
    while (sweep > std::numbers::pi)
        sweep -= 2.0 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2.0 * std::numbers::pi;
    if (segments < 0)
        return true;
    segments = usableSegments(segments);
    for (auto i = static_cast<int>(from); i <= segments; ++i) {
        const double phi = alpha + (static_cast<double>(i) / segments) * sweep;
        out.push_back(
            centre + PointF(static_cast<float>(d * std::cos(phi)), static_cast<float>(d * std::sin(phi))));
    }
    return true;
}

bool appendCornerCurve(SmoothPoints &out, std::size_t from, const PointF &previous, const PointF &corner,
    const PointF &next, double radius, const PathSmoothingConfig &config)
{
    return config.use_bezier
        ? appendBezierCorner(out, from, previous, corner, next, radius, kBezierSegments)
        : appendArcCorner(out, from, previous, corner, next, radius, config.arc_segments);
}

using CornerAppender = bool (*)(SmoothPoints &out, std::size_t from, const PointF &previous,
    const PointF &corner, const PointF &next, double radius, int segments);

// The whole curve of a corner; the corner alone when it has an arm of no length.
SmoothPoints wholeCurve(CornerAppender append, const PointF &previous, const PointF &corner,
    const PointF &next, double radius, int segments)
{
    // A negative segment count succeeds with no points, so the returned curve can be empty.
    SmoothPoints curve;
    if (!append(curve, 0, previous, corner, next, radius, segments))
        return {corner};
    return curve;
}

SmoothPoints cornerCurve(const PointF &previous, const PointF &corner, const PointF &next, double radius,
    const PathSmoothingConfig &config)
{
    return config.use_bezier
        ? wholeCurve(appendBezierCorner, previous, corner, next, radius, kBezierSegments)
        : wholeCurve(appendArcCorner, previous, corner, next, radius, config.arc_segments);
}

}  // namespace

// Returns the turn at p2 in degrees, not the angle between the arms: 0 for going straight on, 90
// for a right angle, 180 for doubling back.
double calculate_angle(const PointF &p1, const PointF &p2, const PointF &p3)
{
    return 180.0 - angleBetweenArms(p1 - p2, p3 - p2);
}

SmoothPoints apply_bezier_corner_smoothing(
    const PointF &previous, const PointF &corner, const PointF &next, double radius, int segments)
{
    return wholeCurve(appendBezierCorner, previous, corner, next, radius, segments);
}

SmoothPoints apply_arc_corner_smoothing(
    const PointF &previous, const PointF &corner, const PointF &next, double radius, int segments)
{
    return wholeCurve(appendArcCorner, previous, corner, next, radius, segments);
}

SmoothPoints smooth_path_angles(
    const SmoothPoints &points, double brush_width, const PathSmoothingConfig &config)
{
    const std::size_t n = points.size();
    if (n <= 2)
        return points;
    // The radius grows with the brush but is capped at a share of its width. A brush width of 1
    // gives base_radius exactly, before the cap.
    const double radius = std::min(brush_width * config.max_radius_ratio,
        ((brush_width - 1.0) * config.width_factor + 1.0) * config.base_radius);
    SmoothPoints out;
    out.reserve(n * 4);
    out.push_back(points.front());
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Neighbours are always the input points, so corners never feed on each other.
        const PointF &previous = points[i - 1];
        const PointF &corner = points[i];
        const PointF &next = points[i + 1];
        // Written as a negation so that a turn equal to the threshold, or one that is not a
        // number, keeps its corner.
        if (!(config.angle_threshold > calculate_angle(previous, corner, next))) {
            out.push_back(corner);
            continue;
        }
        // Every point of the curve but its first takes the corner's place.
        appendCornerCurve(out, 1, previous, corner, next, radius, config);
    }
    out.push_back(points.back());

    // The main loop never rounds the seam, since it skips both ends. The last point repeats the
    // first, so the neighbour before the seam is the second to last.
    if (length(points.front() - points.back()) < kClosedGap) {
        const PointF &previous = points[n - 2];
        const PointF &corner = points[0];
        const PointF &next = points[1];
        if (config.angle_threshold > calculate_angle(previous, corner, next)) {
            // The repeated end point is dropped while the seam's curve goes in at the front, and
            // the new first point is then appended so that the loop closes exactly.
            out.pop_back();
            const SmoothPoints curve = cornerCurve(previous, corner, next, radius, config);
            // An empty curve would make the begin() + 1 below invalid; the first point then stays
            // as it was.
            if (!curve.empty()) {
                out.front() = curve.front();
                out.insert(out.begin() + 1, curve.begin() + 1, curve.end());
            }
            out.push_back(out.front());
        }
    }
    return out;
}

// Each path is smoothed on its own, and results keep the input order, so indices still match.
std::vector<SmoothPoints> smooth_path_collection(
    const std::vector<SmoothPoints> &paths, double brush_width, const PathSmoothingConfig &config)
{
    std::vector<SmoothPoints> out;
    out.reserve(paths.size());
    for (const SmoothPoints &path : paths)
        out.push_back(smooth_path_angles(path, brush_width, config));
    return out;
}

double calculate_adaptive_tolerance(double a, double b)
{
    return std::sqrt(a) * b;
}

}  // namespace tracewright
