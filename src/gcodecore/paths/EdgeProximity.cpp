/*
 * Checks paths against rings by solving for the stretches near an edge rather than sampling
 * points. For each path segment a + t·d, SegmentCover gathers the ranges of t within the distance
 * of some ring edge, sorts them and hands the uncovered stretches to a callback. liesAlongEdges
 * fails on any such stretch, while liesWithinRings accepts one when the winding number at its
 * middle says inside. The geometry is done in double, after a box test in integers.
 */
#include "gcodecore/paths/EdgeProximity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace rvsvgcore {

namespace {

using rv::base::clipper::Path64;
using rv::base::clipper::Paths64;
using rv::base::clipper::Point64;

struct Vec
{
    double x = 0.0;
    double y = 0.0;
};

Vec operator-(const Point64 &a, const Point64 &b)
{
    return {static_cast<double>(a.x) - static_cast<double>(b.x),
        static_cast<double>(a.y) - static_cast<double>(b.y)};
}

double dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y;
}

double cross(const Vec &a, const Vec &b)
{
    return a.x * b.y - a.y * b.x;
}

// A range of the segment parameter t; empty when lo > hi.
struct Span
{
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    bool isEmpty() const { return lo > hi; }
    // Keeps the t where f0 + f1·t >= 0.
    void keepNonNegative(double f0, double f1)
    {
        // A rising function bounds t from below, a falling one from above: f0 = -2, f1 = 4 leaves
        // t >= 0.5. A constant one keeps the span as it is or empties it.
        if (f1 > 0.0)
            lo = std::max(lo, -f0 / f1);
        else if (f1 < 0.0)
            hi = std::min(hi, -f0 / f1);
        else if (f0 < 0.0)
            *this = {1.0, 0.0};
    }
};

constexpr Span kNothing {1.0, 0.0};

// The t of a + t·d within r of the point c.
Span withinOfPoint(const Point64 &a, const Vec &d, const Point64 &c, double r)
{
    // Solves |ac + t·d|² <= r² for t, without clipping to 0..1. With a = (0, 0), d = (10, 0), c =
    // (5, 0) and r = 1, the discriminant is 400 and the range 0.4 to 0.6.
    const Vec ac = a - c;
    const double qa = dot(d, d);
    const double qb = 2.0 * dot(d, ac);
    const double qc = dot(ac, ac) - r * r;
    // A segment of no length has the same distance for every t, so it is wholly in or wholly out.
    if (qa == 0.0)
        return qc <= 0.0 ? Span {} : kNothing;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    if (discriminant < 0.0)
        return kNothing;
    const double root = std::sqrt(discriminant);
    return {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)};
}

// The t of a + t·d within r of the edge p-q: the segment meets the edge's
// capsule, a convex set made of two discs and the band between them, in one range.
Span withinOfEdge(const Point64 &a, const Vec &d, const Point64 &p, const Point64 &q, double r)
{
    Span span = withinOfPoint(a, d, p, r);
    const Span atQ = withinOfPoint(a, d, q, r);
    const Vec e = q - p;
    const double length2 = dot(e, e);
    Span band;
    if (length2 > 0.0) {
        const Vec ap = a - p;
        const double along = dot(ap, e);
        const double alongStep = dot(d, e);
        const double side = cross(e, ap);
        const double sideStep = cross(e, d);
        // side carries the edge's length as a factor, so the limit does too: for an edge from (0,
        // 0) to (10, 0) and r = 2 the limit is 20, which a point at height 2 just reaches.
        const double reach = r * std::sqrt(length2);
        band.keepNonNegative(along, alongStep);
        band.keepNonNegative(length2 - along, -alongStep);
        band.keepNonNegative(reach - side, -sideStep);
        band.keepNonNegative(reach + side, sideStep);
    } else {
        band = kNothing;
    }
    // Taking the outer bounds fills no real gap, because the capsule is convex. Empty parts are
    // skipped, as the bounds 1 and 0 of kNothing could otherwise stretch the result.
    for (const Span &part : {atQ, band}) {
        if (part.isEmpty())
            continue;
        if (span.isEmpty()) {
            span = part;
            continue;
        }
        span.lo = std::min(span.lo, part.lo);
        span.hi = std::max(span.hi, part.hi);
    }
    return span;
}

bool boxesMeet(const Point64 &a, const Point64 &b, const Point64 &p, const Point64 &q, int64_t distance)
{
    // Points within the distance of each other are also within it along each axis, so no pair that
    // matters is turned away.
    return std::max(a.x, b.x) >= std::min(p.x, q.x) - distance
        && std::max(p.x, q.x) >= std::min(a.x, b.x) - distance
        && std::max(a.y, b.y) >= std::min(p.y, q.y) - distance
        && std::max(p.y, q.y) >= std::min(a.y, b.y) - distance;
}

// Winding number of the rings about a point that lies on none of their edges.
int windingAt(const Paths64 &rings, double x, double y)
{
    int winding = 0;
    for (const Path64 &ring : rings) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point64 &p = ring[k];
            const Point64 &q = ring[k + 1 < ring.size() ? k + 1 : 0];
            const double py = static_cast<double>(p.y);
            const double qy = static_cast<double>(q.y);
            // An edge owns its lower end but not its upper one, so a ring passing through height y
            // at a vertex is not counted twice, and level edges drop out.
            if ((py <= y) == (qy <= y))
                continue;
            const double px = static_cast<double>(p.x);
            const double side = (static_cast<double>(q.x) - px) * (y - py) - (x - px) * (qy - py);
            if (py <= y && side > 0.0)
                ++winding;
            else if (py > y && side < 0.0)
                --winding;
        }
    }
    return winding;
}

// Keeps a reference to the rings, which must outlive it. eachGap walks m_spans while calling back,
// so a callback must not start another eachGap on the same object.
class SegmentCover
{
public:
    SegmentCover(const Paths64 &rings, int64_t distance)
        : m_rings(rings)
        , m_distance(distance)
    { }

    // Calls gap(lo, hi) for each range of a-b farther than the distance from
    // every edge, in order, until it returns false; false then.
    template <typename Gap> bool eachGap(const Point64 &a, const Point64 &b, Gap gap)
    {
        collectSpans(a, b);
        // The end of the part covered so far. Spans -0.2 to 0.3 and 0.5 to 1.1 give the single gap
        // 0.3 to 0.5; no spans at all give 0 to 1.
        double reached = 0.0;
        for (const Span &span : m_spans) {
            if (span.lo > reached && !gap(reached, span.lo))
                return false;
            reached = std::max(reached, span.hi);
            if (reached >= 1.0)
                return true;
        }
        return gap(reached, 1.0);
    }

private:
    void collectSpans(const Point64 &a, const Point64 &b)
    {
        const Vec d = b - a;
        const double r = static_cast<double>(m_distance);
        m_spans.clear();
        for (const Path64 &ring : m_rings) {
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const Point64 &p = ring[k];
                const Point64 &q = ring[k + 1 < ring.size() ? k + 1 : 0];
                if (!boxesMeet(a, b, p, q, m_distance))
                    continue;
                const Span span = withinOfEdge(a, d, p, q, r);
                // The spans belong to the endless line through a and b; one starting beyond 1
                // would make eachGap report a gap running past b.
                if (!span.isEmpty() && span.hi >= 0.0 && span.lo <= 1.0)
                    m_spans.push_back(span);
            }
        }
        std::sort(m_spans.begin(), m_spans.end(), [](const Span &x, const Span &y) { return x.lo < y.lo; });
    }

    const Paths64 &m_rings;
    int64_t m_distance;
    std::vector<Span> m_spans;
};

// Whether every segment of the path (and the closing one) passes.
template <typename Segment> bool everySegment(const Path64 &path, bool closed, Segment segment)
{
    // A lone point is tested as a segment of no length; an empty path passes.
    if (path.size() == 1)
        return segment(path.front(), path.front());
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        if (!segment(path[k], path[k + 1]))
            return false;
    }
    return !closed || path.empty() || segment(path.back(), path.front());
}

}  // namespace

bool liesAlongEdges(const Path64 &path, bool closed, const Paths64 &rings, int64_t distance)
{
    SegmentCover cover(rings, distance);
    return everySegment(path, closed, [&](const Point64 &a, const Point64 &b) {
        return cover.eachGap(a, b, [](double, double) { return false; });
    });
}

bool liesWithinRings(const Path64 &path, const Paths64 &rings, bool evenOdd, int64_t distance)
{
    SegmentCover cover(rings, distance);
    return everySegment(path, false, [&](const Point64 &a, const Point64 &b) {
        // A stretch away from every edge is inside or outside as a whole.
        return cover.eachGap(a, b, [&](double lo, double hi) {
            const double t = (lo + hi) / 2.0;
            const double x
                = static_cast<double>(a.x) + t * (static_cast<double>(b.x) - static_cast<double>(a.x));
            const double y
                = static_cast<double>(a.y) + t * (static_cast<double>(b.y) - static_cast<double>(a.y));
            const int winding = windingAt(rings, x, y);
            // The remainder of an odd negative winding is -1, not 1, hence the comparison with 0.
            return evenOdd ? winding % 2 != 0 : winding != 0;
        });
    });
}

}  // namespace rvsvgcore
