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

// The farthest point of a stretch of a polyline from the line through the
// stretch's ends (the first one on ties). A long stretch is searched block by
// block: the corners of a block's bounding box bound its points' distances
// from above, so once a point as far as the best bound has been measured,
// the blocks that cannot reach it are passed over. The margin covers the
// rounding of both the bound and the distances, so exactly the points that
// could be farthest, or tie with it, are measured, and the answer is the
// one a scan of every point gives.
class FarthestPointSearch
{
public:
    explicit FarthestPointSearch(const std::vector<Point> &points)
        : points_(points)
    {
        double largest = 0.0;
        for (std::size_t begin = 0; begin < points.size(); begin += kBlock) {
            Box box {points[begin], points[begin]};
            for (std::size_t i = begin; i < std::min(points.size(), begin + kBlock); ++i) {
                box.low = {std::min(box.low.x, points[i].x), std::min(box.low.y, points[i].y)};
                box.high = {std::max(box.high.x, points[i].x), std::max(box.high.y, points[i].y)};
                largest = std::max({largest, std::abs(points[i].x), std::abs(points[i].y)});
            }
            boxes_.push_back(box);
        }
        margin_ = 1e-9 * (1.0 + largest);
    }

    struct Farthest
    {
        double distance;
        std::size_t index;
    };

    // Over the interior points of (first, last).
    Farthest find(std::size_t first, std::size_t last) const
    {
        const Point a = points_[first];
        const Point chord = points_[last] - a;
        const double chordLength2 = dot(chord, chord);
        Farthest best {-1.0, first};
        const auto scan = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const Point p = points_[i];
                // The foot may lie beyond the chord's ends: distance to the whole line.
                const double distance = chordLength2 != 0.0
                    ? length(p - (a + chord * (dot(p - a, chord) / chordLength2)))
                    : length(p - a);
                if (distance > best.distance)
                    best = {distance, i};
            }
        };
        const std::size_t firstBlock = (first + 1 + kBlock - 1) / kBlock;
        const std::size_t endBlock = last / kBlock;
        if (endBlock < firstBlock + 4) {
            scan(first + 1, last);
            return best;
        }
        const double chordLength = std::sqrt(chordLength2);
        const auto bound = [&](const Box &box) {
            double most = 0.0;
            for (const Point corner :
                {box.low, box.high, Point {box.low.x, box.high.y}, Point {box.high.x, box.low.y}}) {
                const Point d = corner - a;
                most = std::max(most,
                    chordLength2 != 0.0 ? std::abs(d.x * chord.y - d.y * chord.x) / chordLength : length(d));
            }
            return most;
        };
        bounds_.resize(endBlock - firstBlock);
        std::size_t promising = 0;
        for (std::size_t b = 0; b < bounds_.size(); ++b) {
            bounds_[b] = bound(boxes_[firstBlock + b]);
            if (!(bounds_[b] <= bounds_[promising]))
                promising = b;
        }
        scan((firstBlock + promising) * kBlock, (firstBlock + promising + 1) * kBlock);
        const double reached = best.distance;
        best = {-1.0, first};
        scan(first + 1, firstBlock * kBlock);
        for (std::size_t b = 0; b < bounds_.size(); ++b) {
            if (!(bounds_[b] + margin_ < reached))
                scan((firstBlock + b) * kBlock, (firstBlock + b + 1) * kBlock);
        }
        scan(endBlock * kBlock, last);
        return best;
    }

private:
    static constexpr std::size_t kBlock = 32;
    struct Box
    {
        Point low;
        Point high;
    };
    const std::vector<Point> &points_;
    std::vector<Box> boxes_;
    double margin_ = 0.0;
    mutable std::vector<double> bounds_;
};

// Appends the interior points of (first, last) that survive, in input order.
void rdp(const FarthestPointSearch &search, const std::vector<Point> &points, std::size_t first,
    std::size_t last, double tolerance, std::vector<Point> &out)
{
    while (first + 1 < last) {
        const auto [farthest, farthestIndex] = search.find(first, last);
        if (farthest <= tolerance)
            return;
        rdp(search, points, first, farthestIndex, tolerance, out);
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
    const FarthestPointSearch search(points);
    rdp(search, points, 0, points.size() - 1, tolerance, out);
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
