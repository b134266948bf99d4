#include "tracewright/geometry/PolylineGeometry.h"

#include <algorithm>
#include <cmath>

namespace tracewright {

namespace {

constexpr double kSpeedEpsilon = 1e-12;
constexpr double kArmEpsilon = 1e-9;

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, double s)
{
    return {a.x * s, a.y * s};
}
double dot(Point a, Point b)
{
    return a.x * b.x + a.y * b.y;
}
double length(Point a)
{
    return std::sqrt(dot(a, a));
}

struct Derivatives
{
    Point first;
    Point second;
};

Derivatives derivatives(const BezierSegment &s, double t)
{
    const double u = 1.0 - t;
    const Point first = (s.control1 - s.start) * (3.0 * u * u) + (s.control2 - s.control1) * (6.0 * u * t)
        + (s.end - s.control2) * (3.0 * t * t);
    const Point second = (s.control2 - s.control1 * 2.0 + s.start) * (6.0 * u)
        + (s.end - s.control2 * 2.0 + s.control1) * (6.0 * t);
    return {first, second};
}

// The denominator (|B'|²)^1.5 of the curvature, and the signed numerator.
struct CurvatureTerms
{
    double cross;
    double denominator;
};

CurvatureTerms curvatureTerms(const BezierSegment &segment, double t)
{
    const Derivatives d = derivatives(segment, t);
    return {d.first.x * d.second.y - d.first.y * d.second.x, std::pow(dot(d.first, d.first), 1.5)};
}

double signedCurvature(const BezierSegment &segment, double t)
{
    const CurvatureTerms terms = curvatureTerms(segment, t);
    return terms.denominator < kSpeedEpsilon ? 0.0 : terms.cross / terms.denominator;
}

// Appends the interior points of (first, last) that survive, in input order.
void rdp(const std::vector<Point> &points, std::size_t first, std::size_t last, double tolerance,
    std::vector<Point> &out)
{
    while (first + 1 < last) {
        const Point a = points[first];
        const Point chord = points[last] - a;
        const double chordLength2 = dot(chord, chord);
        double farthest = -1.0;
        std::size_t farthestIndex = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const Point p = points[i];
            // The foot may lie beyond the chord's ends: distance to the whole line.
            const double distance = chordLength2 != 0.0
                ? length(p - (a + chord * (dot(p - a, chord) / chordLength2)))
                : length(p - a);
            if (distance > farthest) {
                farthest = distance;
                farthestIndex = i;
            }
        }
        if (farthest <= tolerance)
            return;
        rdp(points, first, farthestIndex, tolerance, out);
        out.push_back(points[farthestIndex]);
        first = farthestIndex;
    }
}

}  // namespace

std::vector<BezierSegment> catmull_rom_to_beziers(const std::vector<Point> &points)
{
    std::vector<BezierSegment> segments;
    if (points.size() < 2)
        return segments;
    std::vector<Point> extended;
    extended.reserve(points.size() + 2);
    extended.push_back(points.front());
    extended.insert(extended.end(), points.begin(), points.end());
    extended.push_back(points.back());
    segments.reserve(points.size() - 1);
    // A quarter of the neighbour difference, written as three twelfths.
    constexpr double kTangent = (1.0 / 12.0) * 3.0;
    for (std::size_t k = 0; k + 3 < extended.size(); ++k) {
        const Point &q0 = extended[k];
        const Point &q1 = extended[k + 1];
        const Point &q2 = extended[k + 2];
        const Point &q3 = extended[k + 3];
        segments.push_back({q1, q1 + (q2 - q0) * kTangent, q2 + (q3 - q1) * (-kTangent), q2});
    }
    return segments;
}

std::vector<Point> simplify_polyline(const std::vector<Point> &points, double tolerance)
{
    if (points.size() < 3)
        return points;
    std::vector<Point> out;
    out.push_back(points.front());
    rdp(points, 0, points.size() - 1, tolerance, out);
    out.push_back(points.back());
    return out;
}

double cubic_curvature(const BezierSegment &segment, double t)
{
    const CurvatureTerms terms = curvatureTerms(segment, t);
    return terms.denominator < kSpeedEpsilon ? 0.0 : std::abs(terms.cross) / terms.denominator;
}

std::vector<std::size_t> detect_corners(const std::vector<Point> &points, double angle_threshold)
{
    std::vector<std::size_t> corners;
    if (points.size() < 3)
        return corners;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Point u = points[i] - points[i - 1];
        const Point v = points[i + 1] - points[i];
        const double lu = length(u);
        const double lv = length(v);
        if (lu < kArmEpsilon || lv < kArmEpsilon)
            continue;
        const double cosine = std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0);
        if (std::acos(cosine) > angle_threshold)
            corners.push_back(i);
    }
    return corners;
}

std::vector<double> detect_inflections(const BezierSegment &segment, int samples)
{
    std::vector<double> found;
    if (samples <= 0)
        return found;
    double previous = signedCurvature(segment, 0.0);
    for (int i = 1; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const CurvatureTerms terms = curvatureTerms(segment, t);
        double current = 0.0;
        if (terms.denominator >= kSpeedEpsilon) {
            current = terms.cross / terms.denominator;
            // <= and >= on purpose: leaving a zero curvature counts as a change.
            if ((previous <= 0.0 && current > 0.0) || (previous >= 0.0 && current < 0.0))
                found.push_back(t);
        }
        previous = current;
    }
    return found;
}

}  // namespace tracewright
