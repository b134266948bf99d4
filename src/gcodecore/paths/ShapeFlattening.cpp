/*
 * Maps the cubic paths of shapes into machine millimetres, cuts them at a rectangle and stores
 * what remains as chains of 3k+1 points. Unless the rectangle is empty, flattenShapes hands its
 * paths to flattenPath, which drops a path, copies it whole or feeds it segment by segment to a
 * PathClipper. The clipper gets edge crossings from cubicRootsInUnitInterval, splits there and
 * judges pieces by their midpoints. Kept chains go through ChainWriter into the result, while
 * dropped lengths add up in clippedLength. Cuts are computed in double; the stored points are
 * floats, snapped to an edge they barely miss.
 */
#include "gcodecore/paths/ShapeFlattening.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace rvsvgcore {

namespace {

// Roots this close to a segment's ends don't split it...
constexpr double kRootMargin = 0.001;
// ...unless the piece they cut off is at least this long: a very long segment
// may cross an edge within the margin and still have a drawable part.
constexpr float kLongPiece = 0.1f;
// Gaps shorter than this between kept pieces are drawn through.
constexpr float kBridgeDistance = 0.1f;
// Clipped chains whose width + height stays below this are dropped as slivers.
constexpr float kSliverSize = 0.3f;
// Control boxes from 0.3 up to this size, 0.9, don't settle whether a chain is a sliver; isSliver
// then measures the curve itself.
constexpr float kSliverCheckLimit = 3.0f * kSliverSize;
constexpr float kClosedDistance = 0.05f;
// The square of 0.003 mm, so it is compared with squared distances and no root is needed.
constexpr float kClosingSegmentSquared = 9e-6f;

// Coordinates this close outside an edge are taken to lie on it.
float snapTolerance(float a, float b)
{
    // The tolerance follows float spacing at the larger bound. For edges 0 and 300 one step above
    // 300 is about 0.0000305, so the result is about 0.00098 mm; a fixed value would be lost in
    // rounding at much larger coordinates.
    const float m = std::max(std::fabs(a), std::fabs(b));
    const double spacing = static_cast<double>(std::nextafter(m, std::numeric_limits<float>::infinity()))
        - static_cast<double>(m);
    return static_cast<float>(32.0 * spacing);
}

// Starts inverted, with minima at +infinity and maxima at -infinity, so the first point added sets
// all four bounds. Measuring it before any add gives -infinity.
struct Box
{
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();

    void add(const CommandPoint &point)
    {
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
    }
    float widthPlusHeight() const { return (maxX - minX) + (maxY - minY); }
};

// Clipping computes in double: a segment may reach millions of millimetres
// beyond the rectangle, where a float can't place a cut within a millimetre.
struct ExactPoint
{
    double x = 0.0;
    double y = 0.0;
};
using ExactSegment = std::array<ExactPoint, 4>;

// Initialised as an aggregate in the order minX, maxX, minY, maxY, which differs from the order in
// Box. The two tolerances must stay declared after the bounds, because their initialisers read
// them.
struct ClipRectangle
{
    float minX, maxX, minY, maxY;
    float epsX = snapTolerance(minX, maxX);
    float epsY = snapTolerance(minY, maxY);

    // Moves a value onto an edge when it lies outside by at most eps. Values farther out pass
    // through unchanged, so control points of a kept segment are not forced into the rectangle.
    static float snap(float value, float low, float high, float eps)
    {
        if (value < low && low - value <= eps)
            value = low;
        if (value > high && value - high <= eps)
            value = high;
        return value;
    }
    CommandPoint snapped(const CommandPoint &point) const
    {
        return {snap(point.x, minX, maxX, epsX), snap(point.y, minY, maxY, epsY), false};
    }
    CommandPoint snapped(const ExactPoint &point) const
    {
        return snapped(CommandPoint {static_cast<float>(point.x), static_cast<float>(point.y), false});
    }
    bool inWidened(const ExactPoint &point) const
    {
        return point.x >= minX - epsX && point.x <= maxX + epsX && point.y >= minY - epsY
            && point.y <= maxY + epsY;
    }
    bool boxOutsideWidened(const Box &box) const
    {
        return box.maxX < minX - epsX || box.minX > maxX + epsX || box.maxY < minY - epsY
            || box.minY > maxY + epsY;
    }
    // Tests against the true edges, not the widened ones. A box that pokes out by less than the
    // tolerance fails here and in boxOutsideWidened, and its path then goes through the segment
    // clipper.
    bool boxInside(const Box &box) const
    {
        return minX <= box.minX && box.maxX <= maxX && minY <= box.minY && box.maxY <= maxY;
    }
    // All four points beyond the same widened edge.
    bool segmentBeyondOneEdge(const ExactSegment &segment) const
    {
        // A cubic lies within the hull of its four points, so if all are beyond one edge the whole
        // curve is. Points beyond different edges prove nothing: the curve may still pass through
        // the rectangle.
        const auto all = [&](auto test) { return std::all_of(segment.begin(), segment.end(), test); };
        return all([&](const ExactPoint &p) { return p.x < minX - epsX; })
            || all([&](const ExactPoint &p) { return p.x > maxX + epsX; })
            || all([&](const ExactPoint &p) { return p.y < minY - epsY; })
            || all([&](const ExactPoint &p) { return p.y > maxY + epsY; });
    }
};

ExactPoint lerp(const ExactPoint &a, const ExactPoint &b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// De Casteljau subdivision. Both halves hold the same p0123, so neighbouring pieces meet exactly
// and keep() may leave out the repeated point.
std::array<ExactSegment, 2> splitExact(const ExactSegment &segment, double t)
{
    const ExactPoint p01 = lerp(segment[0], segment[1], t);
    const ExactPoint p12 = lerp(segment[1], segment[2], t);
    const ExactPoint p23 = lerp(segment[2], segment[3], t);
    const ExactPoint p012 = lerp(p01, p12, t);
    const ExactPoint p123 = lerp(p12, p23, t);
    const ExactPoint p0123 = lerp(p012, p123, t);
    return {ExactSegment {segment[0], p01, p012, p0123}, ExactSegment {p0123, p123, p23, segment[3]}};
}

ExactPoint pointAt(const ExactSegment &segment, double t)
{
    // Returning the stored end points avoids rounding, so chords and pieces begin and end exactly
    // on the segment's own ends.
    if (t <= 0.0)
        return segment[0];
    if (t >= 1.0)
        return segment[3];
    return splitExact(segment, t)[0][3];
}

// Chords enough for a length shown to a tenth of a millimetre.
double cubicLength(const ExactSegment &segment)
{
    constexpr int kChords = 16;
    double length = 0.0;
    ExactPoint previous = segment[0];
    for (int i = 1; i <= kChords; ++i) {
        const ExactPoint next = pointAt(segment, static_cast<double>(i) / kChords);
        length += std::hypot(next.x - previous.x, next.y - previous.y);
        previous = next;
    }
    return length;
}

// Length of a chain P0 C1 C2 P1 ... of 3k+1 points.
double chainLength(const std::vector<CommandPoint> &chain)
{
    // Stepping by three lets each segment start at the previous one's end point. Fewer than four
    // points give 0, and points after the last full segment are not counted.
    const auto exact = [](const CommandPoint &p) { return ExactPoint {p.x, p.y}; };
    double length = 0.0;
    for (std::size_t i = 0; i + 3 < chain.size(); i += 3)
        length += cubicLength({exact(chain[i]), exact(chain[i + 1]), exact(chain[i + 2]), exact(chain[i + 3])});
    return length;
}

// Whether the part of the segment between parameters t0 < t1 is worth a piece of its own.
bool pieceBetween(const ExactSegment &segment, double t0, double t1)
{
    // Half a thousandth of an evenly parametrised straight segment is 0.5 mm when it is 1000 mm
    // long, which passes the length test below, but 0.025 mm when it is 50 mm long, which doesn't.
    if (t1 - t0 >= kRootMargin)
        return true;
    const ExactPoint a = pointAt(segment, t0);
    const ExactPoint b = pointAt(segment, t1);
    return std::hypot(b.x - a.x, b.y - a.y) >= kLongPiece;
}

// The closed-form roots lose digits when the segment reaches far beyond the
// rectangle (its coefficients are then huge next to the edge's distance);
// a few Newton steps bring them back to where the curve meets the edge.
double polishedRoot(double a, double b, double c, double d, double t)
{
    for (int step = 0; step < 3; ++step) {
        const double slope = (3.0 * a * t + 2.0 * b) * t + c;
        // A zero slope means the curve is tangent to the edge or stationary there; dividing by it
        // would ruin the root, so the estimate reached so far is kept.
        if (slope == 0.0)
            break;
        // One Newton step with the cubic in Horner form. The clamp keeps a step from a nearly flat
        // spot from leaving the segment.
        t = std::clamp(t - (((a * t + b) * t + c) * t + d) / slope, 0.0, 1.0);
    }
    return t;
}

// Parameters strictly inside the segment where it crosses an edge, ascending.
std::vector<double> edgeCrossings(const ExactSegment &segment, const ClipRectangle &rect)
{
    std::vector<double> crossings;
    const auto solve = [&](double c0, double c1, double c2, double c3, double edge) {
        // Bezier coordinates turned into polynomial coefficients, with the edge subtracted from
        // the constant term. For coordinates -10, 0, 10, 20 and edge 0 this gives a = 0, b = 0, cc
        // = 30 and d = -10, so the crossing is at t = 1/3.
        const double a = -c0 + 3.0 * c1 - 3.0 * c2 + c3;
        const double b = 3.0 * c0 - 6.0 * c1 + 3.0 * c2;
        const double cc = -3.0 * c0 + 3.0 * c1;
        const double d = c0 - edge;
        for (const double root : cubicRootsInUnitInterval(a, b, cc, d)) {
            const double t = polishedRoot(a, b, cc, d, root);
            // Near an end a crossing counts when the pieces on both sides of it are worth having.
            // Both branches exclude 0 and 1, which splitAtCrossings relies on when it divides by 1
            // - previous.
            if ((t > kRootMargin && t < 1.0 - kRootMargin)
                || (t > 0.0 && t < 1.0 && pieceBetween(segment, 0.0, t) && pieceBetween(segment, t, 1.0)))
                crossings.push_back(t);
        }
    };
    const auto &[p0, p1, p2, p3] = segment;
    solve(p0.x, p1.x, p2.x, p3.x, rect.minX);
    solve(p0.x, p1.x, p2.x, p3.x, rect.maxX);
    solve(p0.y, p1.y, p2.y, p3.y, rect.minY);
    solve(p0.y, p1.y, p2.y, p3.y, rect.maxY);
    // The four edges are solved one after another, so the parameters arrive out of order. A curve
    // through a corner can list the same parameter twice; the empty span between the two yields no
    // piece.
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

// The segment cut at the crossings; pieces too short to matter are not made.
std::vector<ExactSegment> splitAtCrossings(const ExactSegment &segment, const std::vector<double> &crossings)
{
    std::vector<ExactSegment> pieces;
    ExactSegment remainder = segment;
    double previous = 0.0;
    for (const double t : crossings) {
        if (pieceBetween(segment, previous, t)) {
            // After a cut the remainder covers t to 1 of the original, so the next parameter must
            // be rescaled to it. With crossings 0.25 and 0.75 the second cut is made at (0.75 -
            // 0.25) / 0.75, about 0.667 of the remainder.
            const auto halves = splitExact(remainder, (t - previous) / (1.0 - previous));
            pieces.push_back(halves[0]);
            remainder = halves[1];
        }
        previous = t;
    }
    if (pieceBetween(segment, previous, 1.0))
        pieces.push_back(remainder);
    return pieces;
}

// Writes finished chains into the result.
class ChainWriter
{
public:
    explicit ChainWriter(ExtractionResult &result)
        : m_result(result)
    { }

    // Takes a path that lies wholly inside the rectangle. It skips the sliver test, so a tiny dot
    // in the drawing survives, while a scrap of the same size left by clipping is dropped.
    void finishWhole(const std::vector<CommandPoint> &chain)
    {
        if (chain.size() >= 4)
            append(chain);
    }

    void finishClipped(const std::vector<CommandPoint> &chain)
    {
        if (chain.size() < 4)
            return;
        // A dropped sliver still counts as cut away, so its length joins the total instead of
        // vanishing from it.
        if (isSliver(chain)) {
            addClipped(chainLength(chain));
            return;
        }
        append(chain);
    }

    void addClipped(double length) { m_result.clippedLength += length; }

private:
    static bool isSliver(const std::vector<CommandPoint> &chain)
    {
        Box controls;
        for (const CommandPoint &point : chain)
            controls.add(point);
        const float size = controls.widthPlusHeight();
        // The curve can't be larger than the box of its control points, so a small control box
        // settles the matter without measuring.
        if (size < kSliverSize)
            return true;
        if (size >= kSliverCheckLimit)
            return false;
        // Control points can reach far beyond a small curve: measure the curve.
        Box curve;
        curve.add(chain.front());
        curve.add(chain.back());
        for (std::size_t i = 0; i + 3 < chain.size(); i += 3) {
            const CommandPoint &p0 = chain[i];
            const CommandPoint &c1 = chain[i + 1];
            const CommandPoint &c2 = chain[i + 2];
            const CommandPoint &p1 = chain[i + 3];
            // The curve's point at t = 0.5. For points (0, 0), (0, 0.25), (0.1, 0.25), (0.1, 0)
            // the control box measures 0.35, but the curve's midpoint is at height 0.1875, so the
            // size is 0.2875 and the chain is a sliver.
            curve.add({(p0.x + 3.0f * c1.x + 3.0f * c2.x + p1.x) / 8.0f,
                (p0.y + 3.0f * c1.y + 3.0f * c2.y + p1.y) / 8.0f, false});
        }
        return curve.widthPlusHeight() < kSliverSize;
    }

    // Compares each axis on its own, so ends 0.04 apart in both x and y still count as meeting.
    // This alone sets the list's closed flag; the path's own flag is not consulted.
    static bool endsMeet(const std::vector<CommandPoint> &chain)
    {
        return std::fabs(chain.front().x - chain.back().x) < kClosedDistance
            && std::fabs(chain.front().y - chain.back().y) < kClosedDistance;
    }

    // A closing segment that goes nowhere would only add a zero-length move.
    static bool endsInDegenerateSegment(const std::vector<CommandPoint> &chain)
    {
        const CommandPoint &first = chain.front();
        // Needs at least four points in the chain. All four points of the last segment must be
        // within 0.003 of the chain's start; a loop that returns there by a wide curve has control
        // points farther out and is kept.
        return std::all_of(chain.end() - 4, chain.end(), [&](const CommandPoint &point) {
            const float dx = point.x - first.x;
            const float dy = point.y - first.y;
            return dx * dx + dy * dy <= kClosingSegmentSquared;
        });
    }

    void append(const std::vector<CommandPoint> &chain)
    {
        PointList list;
        list.closed = endsMeet(chain);
        std::size_t count = chain.size();
        // Removing three points takes off one whole segment and leaves 3k+1 points, for example 7
        // becomes 4. The new last point was the start of the removed segment, so it also lies at
        // the chain's start. A chain of one segment is never trimmed, since nothing drawable would
        // remain.
        if (list.closed && count > 4 && endsInDegenerateSegment(chain))
            count -= 3;
        list.points.reserve(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            list.points.push_back(chain[i].x);
            list.points.push_back(chain[i].y);
        }
        // The path must be made before the list is stored: size() is then the index the list is
        // about to take, and the list has not yet been moved from.
        m_result.paths.push_back(makeWorkingPath(list, m_result.pointLists.size()));
        m_result.pointLists.push_back(std::move(list));
    }

    ExtractionResult &m_result;
};

// Cuts one path segment by segment, bridging short gaps between kept pieces.
class PathClipper
{
public:
    PathClipper(const ClipRectangle &rect, ChainWriter &writer)
        : m_rect(rect)
        , m_writer(writer)
    { }

    void addSegment(const ExactSegment &segment)
    {
        // With all four control points inside the widened rectangle the curve is inside too, so
        // the root finding is skipped.
        if (std::all_of(
                segment.begin(), segment.end(), [&](const ExactPoint &p) { return m_rect.inWidened(p); })) {
            keep(segment);
            return;
        }
        if (m_rect.segmentBeyondOneEdge(segment)) {
            drop(segment);
            return;
        }
        const std::vector<double> crossings = edgeCrossings(segment, m_rect);
        // No usable crossing means the segment stays on one side, for instance when it passes
        // outside a corner, so one sample decides for all of it.
        if (crossings.empty()) {
            keepIfMidpointInside(segment);
            return;
        }
        for (const ExactSegment &piece : splitAtCrossings(segment, crossings))
            keepIfMidpointInside(piece);
    }

    void finish()
    {
        m_writer.finishClipped(m_chain);
        m_chain.clear();
    }

private:
    void keepIfMidpointInside(const ExactSegment &segment)
    {
        // Between neighbouring crossings a piece doesn't change sides, apart from roots ignored
        // near its ends, so its midpoint speaks for the piece. The ends would not do, as they lie
        // on the edge.
        if (m_rect.inWidened(pointAt(segment, 0.5)))
            keep(segment);
        else
            drop(segment);
    }

    void drop(const ExactSegment &segment)
    {
        m_writer.addClipped(cubicLength(segment));
        // Segments dropped before anything was kept leave no gap to bridge, so the flag is raised
        // only for a chain already begun.
        if (!m_chain.empty())
            m_gap = true;
    }

    void keep(const ExactSegment &segment)
    {
        if (m_gap && !m_chain.empty()) {
            const CommandPoint start = m_rect.snapped(segment[0]);
            const CommandPoint last = m_chain.back();
            const float dx = start.x - last.x;
            const float dy = start.y - last.y;
            // A bridge is a straight cubic with its control points on its ends, which keeps the
            // 3k+1 layout. A gap of 0.06 in x and y has the square 0.0072, below 0.01, and is
            // bridged; one of 0.1 in x alone is normally not.
            if (dx * dx + dy * dy < kBridgeDistance * kBridgeDistance)
                m_chain.insert(m_chain.end(), {last, start, start});
            else
                finish();
        }
        m_gap = false;
        // When a chain is open its last point already stands for the segment's start, so copying
        // begins at the first control point. After finish() the chain is empty and all four points
        // are copied.
        for (std::size_t i = m_chain.empty() ? 0 : 1; i < segment.size(); ++i)
            m_chain.push_back(m_rect.snapped(segment[i]));
    }

    const ClipRectangle &m_rect;
    ChainWriter &m_writer;
    std::vector<CommandPoint> m_chain;
    bool m_gap = false;
};

CommandPoint pathPoint(const NSVGpath &path, int index, const MachineTransform &transform)
{
    return transform.apply(path.pts[2 * index], path.pts[2 * index + 1]);
}

// Widens the coordinates to double before mapping them. The matrix is laid out by rows, with m[0],
// m[1] and m[4] making x; this is not the order of the six floats that extractShapes takes.
ExactPoint exactPathPoint(const NSVGpath &path, int index, const MachineTransform &transform)
{
    const double x = path.pts[2 * index];
    const double y = path.pts[2 * index + 1];
    const auto &m = transform.m;
    return {m[0] * x + m[1] * y + m[4], m[2] * x + m[3] * y + m[5]};
}

// Segment k uses points 3k to 3k+3 and shares its end points with its neighbours. The caller must
// keep k below (npts - 1) / 3 or the reads pass the end of pts.
ExactSegment pathSegment(const NSVGpath &path, int k, const MachineTransform &transform)
{
    return {exactPathPoint(path, 3 * k, transform), exactPathPoint(path, 3 * k + 1, transform),
        exactPathPoint(path, 3 * k + 2, transform), exactPathPoint(path, 3 * k + 3, transform)};
}

double pathLength(const NSVGpath &path, const MachineTransform &transform)
{
    if (!path.pts || path.npts < 4)
        return 0.0;
    double length = 0.0;
    for (int k = 0; k < (path.npts - 1) / 3; ++k)
        length += cubicLength(pathSegment(path, k, transform));
    return length;
}

// Maps all four corners because a rotation can make any of them the extreme one. The resulting box
// may be larger than the path, which at worst sends the path to the slower segment clipper.
Box transformedBounds(const NSVGpath &path, const MachineTransform &transform)
{
    const float *b = path.bounds;
    Box box;
    for (const CommandPoint &corner : {transform.apply(b[0], b[1]), transform.apply(b[2], b[1]),
             transform.apply(b[2], b[3]), transform.apply(b[0], b[3])})
        box.add(corner);
    return box;
}

void flattenPath(
    const NSVGpath &path, const MachineTransform &transform, const ClipRectangle &rect, ChainWriter &writer)
{
    if (!path.pts || path.npts < 4)
        return;
    const Box box = transformedBounds(path, transform);
    if (rect.boxOutsideWidened(box)) {
        writer.addClipped(pathLength(path, transform));
        return;
    }
    if (rect.boxInside(box)) {
        std::vector<CommandPoint> chain;
        chain.reserve(static_cast<std::size_t>(path.npts));
        // Points are snapped even here, since mapping a point and mapping the bounds can round
        // differently and leave the point a hair outside.
        for (int i = 0; i < path.npts; ++i)
            chain.push_back(rect.snapped(pathPoint(path, i, transform)));
        writer.finishWhole(chain);
        return;
    }
    PathClipper clipper(rect, writer);
    for (int k = 0; k < (path.npts - 1) / 3; ++k)
        clipper.addSegment(pathSegment(path, k, transform));
    clipper.finish();
}

void addRoot(std::vector<double> &roots, double t)
{
    constexpr double kSlack = 1e-10;
    // A root at an end may come out as -1e-12 through rounding; without the slack that crossing
    // would be lost. NaN fails both comparisons and is dropped.
    if (t >= -kSlack && t <= 1.0 + kSlack)
        roots.push_back(std::clamp(t, 0.0, 1.0));
}

// Solves b·t² + c·t + d, falling back to the linear case when b is negligible. If c is negligible
// too, no root is reported, even for a curve lying along the edge. A double root is added twice.
void addQuadraticRoots(std::vector<double> &roots, double b, double c, double d)
{
    constexpr double kZero = 1e-12;
    if (std::fabs(b) < kZero) {
        if (std::fabs(c) >= kZero)
            addRoot(roots, -d / c);
        return;
    }
    const double discriminant = c * c - 4.0 * b * d;
    if (discriminant < 0.0)
        return;
    const double root = std::sqrt(discriminant);
    addRoot(roots, (root - c) / (2.0 * b));
    addRoot(roots, (-c - root) / (2.0 * b));
}

}  // namespace

std::vector<double> cubicRootsInUnitInterval(double a, double b, double c, double d)
{
    constexpr double kZero = 1e-12;
    std::vector<double> roots;
    if (std::fabs(a) < kZero) {
        addQuadraticRoots(roots, b, c, d);
        std::sort(roots.begin(), roots.end());
        return roots;
    }
    // Substituting t = s + shift removes the squared term and leaves s³ + p·s + q. The sign of the
    // discriminant then tells one real root from three.
    const double p = c / a - b * b / (3.0 * a * a);
    const double q = (2.0 * b * b * b / (a * a * a) - 9.0 * b * c / (a * a) + 27.0 * d / a) / 27.0;
    const double discriminant = q * q / 4.0 + p * p * p / 27.0;
    const double shift = -b / (3.0 * a);
    if (discriminant > 1e-8) {
        const double root = std::sqrt(discriminant);
        addRoot(roots, std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root) + shift);
    } else if (std::fabs(p) < kZero && std::fabs(q) < kZero) {
        // With p and q both zero the cubic is a·(t - r)³, so d = -a·r³ and the triple root is the
        // cube root of -d / a.
        addRoot(roots, std::cbrt(-d / a));
    } else {
        // Slightly positive discriminants (up to the threshold above) count as
        // zero here: their square roots would be NaN and lose a real crossing.
        const double nonPositive = std::min(discriminant, 0.0);
        const double rho = std::cbrt(std::sqrt(q * q / 4.0 - nonPositive));
        const double phi = std::atan2(std::sqrt(-nonPositive), -q / 2.0) / 3.0;
        const double sqrt3 = std::numbers::sqrt3;
        // The trigonometric form for three real roots. For a = 1, b = -1.5, c = 0.6875, d =
        // -0.09375 the shift is 0.5, rho about 0.1443 and phi 30 degrees, giving 0.75, 0.25 and
        // 0.5 in this order, hence the sort below.
        addRoot(roots, 2.0 * rho * std::cos(phi) + shift);
        addRoot(roots, shift - rho * (std::cos(phi) + sqrt3 * std::sin(phi)));
        addRoot(roots, shift - rho * (std::cos(phi) - sqrt3 * std::sin(phi)));
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

void flattenShapes(ExtractionResult &result, const std::vector<const NSVGshape *> &shapes,
    const MachineTransform &transform, float minX, float maxX, float minY, float maxY,
    const CancelFlag *cancel)
{
    result = ExtractionResult {};
    // An infinite bound would turn the snap tolerance into NaN, and every comparison with it would
    // fail. This exit adds nothing to the clipped length, unlike the empty rectangle below.
    const bool finite
        = std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    if (!finite)
        return;
    // An empty rectangle keeps nothing: all of it is cut away.
    const bool empty = maxX < minX || maxY < minY;
    const ClipRectangle rect {minX, maxX, minY, maxY};
    ChainWriter writer(result);
    CancelPoll cancelled(cancel);
    for (const NSVGshape *shape : shapes) {
        if (cancelled())
            return;
        if (!shape)
            continue;
        for (const NSVGpath *path = shape->paths; path; path = path->next) {
            if (empty)
                writer.addClipped(pathLength(*path, transform));
            else
                flattenPath(*path, transform, rect, writer);
        }
    }
}

}  // namespace rvsvgcore
