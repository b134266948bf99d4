/*
 * Removes the parts of strokes that lie inside a polygon and returns the rest as new paths made of
 * straight segments. The curve segments of a path are sampled into one polyline, which is then
 * walked edge by edge. At each crossing with the polygon the walk switches between outside and
 * inside, and a finished outside run becomes a path after simplification. One path can thus yield
 * several, or none. Only the curve segments are read, so a path that has just points gives no
 * output.
 */
#include "tracewright/geometry/PolygonEraser.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tracewright/geometry/PolylineGeometry.h"

namespace tracewright {

namespace {

constexpr int kSamplesPerSegment = 24;
// Does three jobs below: it spots parallel edges, adds slack to the box test and is added to a
// divisor.
constexpr double kEpsilon = 1e-12;
// Millimetres: a crossing this close to a vertex is at the vertex.
constexpr double kVertexHit = 1e-9;

using Piece = std::vector<Point>;

// A cubic Bezier in Bernstein form. At t = 0 and t = 1 the other weights are exactly 0, so the
// ends are met without rounding.
Point sample(const BezierSegment &s, double t)
{
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
    return {a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
        a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y};
}

std::vector<Point> flatten(const std::vector<BezierSegment> &segments)
{
    std::vector<Point> curve;
    // Two segments give 2 * 24 + 1 = 49 points, as the joint is stored once.
    curve.reserve(segments.size() * kSamplesPerSegment + 1);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // A later segment's first sample is the previous one's end.
        for (int i = s == 0 ? 0 : 1; i <= kSamplesPerSegment; ++i)
            curve.push_back(sample(segments[s], static_cast<double>(i) / kSamplesPerSegment));
    }
    return curve;
}

// Even-odd test: counts the edges crossed by a ray from p towards larger x. The strict comparison
// on both ends gives a vertex level with p to one side only, so it isn't counted twice as the ray
// passes through.
bool inside(const Point &p, const std::vector<Point> &polygon)
{
    if (polygon.size() < 3)
        return false;
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point &a = polygon[i];
        const Point &b = polygon[j];
        if ((p.y < b.y) != (p.y < a.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y + kEpsilon) + a.x)
            in = !in;
    }
    return in;
}

// Enough to show that a point lies between a and b, provided it is already on their line. The
// slack matters for edges parallel to an axis, whose box has no thickness.
bool withinBox(const Point &p, const Point &a, const Point &b)
{
    return p.x >= std::min(a.x, b.x) - kEpsilon && p.x <= std::max(a.x, b.x) + kEpsilon
        && p.y >= std::min(a.y, b.y) - kEpsilon && p.y <= std::max(a.y, b.y) + kEpsilon;
}

double squaredDistance(const Point &a, const Point &b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Cross product whose sign tells on which side of the line p1-p2 the point lies; 0 means on it.
double side(const Point &p1, const Point &p2, const Point &p)
{
    return (p2.x - p1.x) * (p.y - p1.y) - (p2.y - p1.y) * (p.x - p1.x);
}

// Where the edge p1-p2 meets the polygon's edges, nearest to p1 first. A
// crossing exactly at a vertex is found once for each edge that meets there:
// where the curve passes through the vertex (its neighbours lie on either
// side) that is one crossing; where it only touches it, it enters and leaves
// at once.
std::vector<Point> crossings(const Point &p1, const Point &p2, const std::vector<Point> &polygon)
{
    const std::size_t n = polygon.size();
    std::vector<std::optional<Point>> atEdge(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point &p3 = polygon[i];
        const Point &p4 = polygon[(i + 1) % n];
        // Zero for parallel edges, including those lying on the same line, which therefore report
        // no crossing.
        const double det = (p1.x - p2.x) * (p3.y - p4.y) - (p1.y - p2.y) * (p3.x - p4.x);
        if (std::abs(det) < kEpsilon)
            continue;
        const double a = p1.x * p2.y - p1.y * p2.x;
        const double b = p3.x * p4.y - p3.y * p4.x;
        // Intersection of the two infinite lines, so it still has to be checked against both
        // edges. For (0,0)-(4,0) and (2,-1)-(2,1), det is 8 and b is 4, which gives (2, 0).
        const Point x {
            (a * (p3.x - p4.x) - (p1.x - p2.x) * b) / det, (a * (p3.y - p4.y) - (p1.y - p2.y) * b) / det};
        if (withinBox(x, p1, p2) && withinBox(x, p3, p4))
            atEdge[i] = x;
    }
    const auto atVertex = [&](const std::optional<Point> &hit, const Point &vertex) {
        return hit && squaredDistance(*hit, vertex) < kVertexHit * kVertexHit;
    };
    for (std::size_t i = 0; i < n && n >= 3; ++i) {
        std::optional<Point> &before = atEdge[(i + n - 1) % n];
        std::optional<Point> &after = atEdge[i];
        // A negative product means that the neighbours lie on opposite sides. Dropping one of the
        // two hits there leaves a single switch; a mere touch keeps both, and they cancel out.
        if (atVertex(before, polygon[i]) && atVertex(after, polygon[i])
            && side(p1, p2, polygon[(i + n - 1) % n]) * side(p1, p2, polygon[(i + 1) % n]) < 0.0)
            after.reset();
    }
    std::vector<Point> found;
    for (const std::optional<Point> &hit : atEdge) {
        if (hit)
            found.push_back(*hit);
    }
    // The walk switches sides at each hit in turn, so it needs them in travel order.
    std::sort(found.begin(), found.end(),
        [&p1](const Point &l, const Point &r) { return squaredDistance(p1, l) < squaredDistance(p1, r); });
    return found;
}

// The runs of the curve outside the polygon, crossing points at their ends.
std::vector<Piece> outsidePieces(const std::vector<Point> &curve, const std::vector<Point> &polygon)
{
    std::vector<Piece> pieces;
    Piece current;
    const auto finish = [&] {
        pieces.push_back(std::move(current));
        // A moved-from vector has no promised content, so it is cleared before the next run.
        current.clear();
    };
    for (std::size_t k = 1; k < curve.size(); ++k) {
        const Point &from = curve[k - 1];
        const Point &to = curve[k];
        const bool fromInside = inside(from, polygon);
        const bool toInside = inside(to, polygon);
        if (!fromInside && current.empty())
            current.push_back(from);
        const std::vector<Point> hits = crossings(from, to, polygon);
        // Without a crossing, the inside tests alone decide. They can still differ when an end
        // lies on the boundary, and then the run is closed or opened at the sample itself.
        if (hits.empty()) {
            if (!fromInside) {
                current.push_back(to);
                if (toInside)
                    finish();
            } else if (!toInside) {
                current.push_back(to);
            }
            continue;
        }
        // An edge that starts outside and passes right through has two hits: the first ends the
        // current piece, the second only sets `last`, from which the next piece starts.
        bool outside = !fromInside;
        Point last = from;
        for (const Point &hit : hits) {
            if (outside) {
                if (current.empty())
                    current.push_back(last);
                current.push_back(hit);
                finish();
            }
            outside = !outside;
            last = hit;
        }
        // Goes by the direct test of the end point, not by the number of switches.
        if (!toInside) {
            if (current.empty())
                current.push_back(last);
            current.push_back(to);
        }
    }
    // The curve ended outside, so its last run is still open.
    if (!current.empty())
        finish();
    return pieces;
}

// An empty piece gives false, since the comparison with the front is never made.
bool hasLength(const Piece &piece)
{
    return std::any_of(
        piece.begin(), piece.end(), [&piece](const Point &p) { return !(p == piece.front()); });
}

// Needs at least one point, as size() - 1 is unsigned. Colour and width come from the source,
// while the opacity is set to full.
Path straightPath(const std::vector<Point> &points, const Path &source)
{
    Path path;
    path.points = points;
    path.color = source.color;
    path.stroke_width = source.stroke_width;
    path.opacity = 1.0f;
    path.segments.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point &p = points[i];
        const Point &q = points[i + 1];
        // Control points at the thirds keep the Bezier straight and evenly paced: from 0 to 3 they
        // lie at 1 and 2.
        path.segments.push_back({p, {(2.0 * p.x + q.x) / 3.0, (2.0 * p.y + q.y) / 3.0},
            {(p.x + 2.0 * q.x) / 3.0, (p.y + 2.0 * q.y) / 3.0}, q});
    }
    return path;
}

}  // namespace

// A path that the polygon never meets is also sampled and simplified, so it comes back as straight
// segments, not as the original curve.
std::vector<Path> erase_paths_with_polygon(
    const std::vector<Path> &paths, const std::vector<Point> &polygon, double tolerance)
{
    std::vector<Path> out;
    for (const Path &path : paths) {
        const std::vector<Point> curve = flatten(path.segments);
        if (curve.size() < 2)
            continue;
        for (const Piece &piece : outsidePieces(curve, polygon)) {
            // A sample on the boundary is crossed at both of its edges and
            // leaves a piece of one repeated point: it would only draw a dot.
            if (hasLength(piece))
                out.push_back(straightPath(simplify_polyline(piece, tolerance), path));
        }
    }
    return out;
}

}  // namespace tracewright
