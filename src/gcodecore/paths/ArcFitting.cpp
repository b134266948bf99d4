/*
 * Replaces cubic pieces by arc and line commands appended to a list in path order. fitArcs sorts
 * out sharp turns and straight pieces first, then asks fitArcCandidate for a circle and keeps it
 * if sampled points of the curve stay close to it. Otherwise fitHalves splits the piece and calls
 * fitArcs on both halves, one level deeper, until something fits or the depth limit stops it.
 * Geometry is computed in double from single-precision points.
 */
#include "gcodecore/paths/ArcFitting.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace rvsvgcore {

namespace {

// Arc fitting gives up on halving at this depth; one level above, pieces
// without a circle are flattened instead.
constexpr int kArcDepthLimit = 19;
constexpr int kLastHalvingDepth = 18;
// The single-precision 0.1: smaller fitted radii are written as lines.
constexpr double kMinArcRadius = 0.10000000149011612;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMaxTurnDegrees = 90.0;
constexpr double kParallelDeterminant = 1e-12;
constexpr std::array<float, 11> kSampleParameters
    = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

struct Vector
{
    float x = 0.0f;
    float y = 0.0f;
};

struct DoublePoint
{
    double x = 0.0;
    double y = 0.0;
};

Vector difference(const CommandPoint &to, const CommandPoint &from)
{
    return {to.x - from.x, to.y - from.y};
}

// A zero vector comes back unchanged instead of being divided by zero, so callers can still
// recognise a missing tangent.
Vector normalised(Vector v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length};
}

// The curve's derivative at t, with oneMinusT given separately as the tangent fallbacks use it.
Vector derivative(const CubicSegment &segment, float t, float oneMinusT)
{
    const Vector d0 = difference(segment[1], segment[0]);
    const Vector d1 = difference(segment[2], segment[1]);
    const Vector d2 = difference(segment[3], segment[2]);
    const float w0 = 3.0f * oneMinusT * oneMinusT;
    const float w1 = 6.0f * oneMinusT * t;
    const float w2 = 3.0f * t * t;
    return {w0 * d0.x + w1 * d1.x + w2 * d2.x, w0 * d0.y + w1 * d1.y + w2 * d2.y};
}

double distance(DoublePoint a, DoublePoint b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

DoublePoint widen(const CommandPoint &p)
{
    return {p.x, p.y};
}

// Where P0 + s·t0 meets P3 + u·t1; (DBL_MAX, DBL_MAX) for parallel tangents.
DoublePoint tangentIntersection(DoublePoint p0, Vector t0, DoublePoint p3, Vector t1)
{
    // For the unit tangents passed in, this is the sine of the angle between them, so the
    // threshold judges direction alone and not the size of the piece.
    const double determinant = static_cast<double>(t0.x) * t1.y - static_cast<double>(t0.y) * t1.x;
    if (std::fabs(determinant) < kParallelDeterminant)
        return {DBL_MAX, DBL_MAX};
    const double s = ((p3.x - p0.x) * t1.y - (p3.y - p0.y) * t1.x) / determinant;
    return {p0.x + s * t0.x, p0.y + s * t0.y};
}

// Centre of the circle through a, b and c; (DBL_MAX, DBL_MAX) when they are collinear.
DoublePoint circleCentre(DoublePoint a, DoublePoint b, DoublePoint c)
{
    const double ax = b.x - a.x;
    const double ay = b.y - a.y;
    const double bx = c.x - b.x;
    const double by = c.y - b.y;
    // The cross product of the two chords, zero when the three points lie on one line.
    const double determinant = ax * by - ay * bx;
    if (std::fabs(determinant) < kParallelDeterminant)
        return {DBL_MAX, DBL_MAX};
    // Each right-hand side belongs to the perpendicular bisector of one chord, and the two
    // equations are solved by Cramer's rule. For (0,0), (1,1) and (2,0) the determinant is -2 and
    // both sides are 1, which gives the centre (1,0).
    const double rhsA = ax * (a.x + b.x) / 2.0 + ay * (a.y + b.y) / 2.0;
    const double rhsB = bx * (b.x + c.x) / 2.0 + by * (b.y + c.y) / 2.0;
    return {(rhsA * by - ay * rhsB) / determinant, (ax * rhsB - rhsA * bx) / determinant};
}

double angleAbout(DoublePoint centre, const CommandPoint &p)
{
    // atan2 returns -pi to pi; negative angles are moved up a full turn so that two angles can be
    // subtracted and compared with pi.
    const double angle = std::atan2(p.y - centre.y, p.x - centre.x);
    return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
}

// Compares only the directions at the two ends. An end whose handle has no length gives no
// direction, and the piece then counts as not turning.
bool turnsMoreThanQuarter(const CubicSegment &piece)
{
    const Vector startDelta = difference(piece[1], piece[0]);
    const Vector endDelta = difference(piece[3], piece[2]);
    const Vector start = normalised({3.0f * startDelta.x, 3.0f * startDelta.y});
    const Vector end = normalised({3.0f * endDelta.x, 3.0f * endDelta.y});
    const bool zeroTangent = (start.x == 0.0f && start.y == 0.0f) || (end.x == 0.0f && end.y == 0.0f);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN; the clamp prevents that.
    const float angle
        = zeroTangent ? 0.0f : std::acos(std::clamp(start.x * end.x + start.y * end.y, -1.0f, 1.0f));
    return static_cast<double>(angle) * kDegreesPerRadian > kMaxTurnDegrees;
}

// The fit is judged at the sample parameters only, both ends included, by how far each point's
// distance from the centre differs from the radius.
bool arcFollowsCubic(const CubicSegment &piece, const ArcCandidate &candidate, float tolerance)
{
    const DoublePoint centre {candidate.centreX, candidate.centreY};
    for (const float s : kSampleParameters) {
        const double gap = distance(widen(pointOnCubic(piece, s)), centre) - candidate.radius;
        if (std::fabs(gap) > tolerance)
            return false;
    }
    return true;
}

// Compares squared lengths to avoid roots. A cubic stays within the hull of its control points, so
// when these lie within the tolerance of the start, so does the whole curve.
bool collapsesToStart(const CubicSegment &piece, float tolerance)
{
    const float limit = tolerance * tolerance;
    for (int i = 1; i <= 3; ++i) {
        const Vector d = difference(piece[i], piece[0]);
        if (d.x * d.x + d.y * d.y > limit)
            return false;
    }
    return true;
}

// The first half must be fitted first, because the output list follows the path.
void fitHalves(const CubicSegment &piece, int depth, int maxDepth, CommandList &out, float tolerance,
    float flatTolerance)
{
    const auto halves = splitCubic(piece, 0.5f);
    fitArcs(halves[0], depth + 1, maxDepth, out, tolerance, flatTolerance);
    fitArcs(halves[1], depth + 1, maxDepth, out, tolerance, flatTolerance);
}

}  // namespace

ArcCandidate fitArcCandidate(const CubicSegment &piece)
{
    // A tangent that vanishes at an end is taken from the curve just inside it.
    Vector startTangent = difference(piece[1], piece[0]);
    // With P1 on P0 the derivative at 0.01 weighs P2 - P1 by 0.0594 and P3 - P2 by 0.0003, so the
    // tangent points almost exactly towards P2.
    if (startTangent.x == 0.0f && startTangent.y == 0.0f)
        startTangent = derivative(piece, 0.01f, 0.99f);
    Vector endTangent = difference(piece[3], piece[2]);
    if (endTangent.x == 0.0f && endTangent.y == 0.0f)
        endTangent = derivative(piece, 0.99f, 0.00999999f);
    startTangent = normalised(startTangent);
    endTangent = normalised(endTangent);

    const DoublePoint p0 = widen(piece[0]);
    const DoublePoint p3 = widen(piece[3]);
    // Parallel tangents give an apex at DBL_MAX. Its distances overflow to infinity, the incentre
    // becomes NaN, and the radius ends up not finite.
    const DoublePoint apex = tangentIntersection(p0, startTangent, p3, endTangent);
    const double chord = distance(p0, p3);
    const double apexToEnd = distance(p3, apex);
    const double apexToStart = distance(p0, apex);
    const double perimeter = chord + apexToEnd + apexToStart;
    // The incentre is the mean of the corners, each weighted by the length of the side opposite
    // it: the apex by the chord, each end point by the other end's distance to the apex.
    const DoublePoint incentre {(chord * apex.x + apexToEnd * p0.x + apexToStart * p3.x) / perimeter,
        (chord * apex.y + apexToEnd * p0.y + apexToStart * p3.y) / perimeter};
    const DoublePoint centre = circleCentre(p0, incentre, p3);

    ArcCandidate candidate;
    candidate.startPoint = piece[0];
    candidate.endPoint = piece[3];
    candidate.centreX = centre.x;
    candidate.centreY = centre.y;
    candidate.radius = distance(centre, p0);
    // This one test covers every failed case above: parallel tangents, collinear points and
    // coinciding end points all leave an infinite or NaN radius.
    candidate.found = std::isfinite(candidate.radius);
    const double startAngle = angleAbout(centre, piece[0]);
    const double endAngle = angleAbout(centre, piece[3]);
    // Picks the shorter way round. From 10 to 350 degrees the difference is 340, more than half a
    // turn, so the arc runs clockwise through 0.
    candidate.clockwise = endAngle > startAngle ? endAngle - startAngle > std::numbers::pi
                                                : startAngle - endAngle < std::numbers::pi;
    return candidate;
}

std::shared_ptr<ArcCommand> arcFromCandidate(const ArcCandidate &candidate)
{
    return std::make_shared<ArcCommand>(candidate.startPoint, candidate.endPoint, candidate.centreX,
        candidate.centreY, candidate.radius, candidate.clockwise);
}

std::shared_ptr<LineCommand> lineFromSegment(const CubicSegment &segment)
{
    return std::make_shared<LineCommand>(segment[0], segment[3]);
}

void flattenSegmentToLines(const CubicSegment &segment, int maxDepth, CommandList &out, float tolerance)
{
    const std::vector<CommandPoint> points = flattenCubic(segment, maxDepth, tolerance);
    // Starts at the second point, so fewer than two points add no line.
    for (std::size_t i = 1; i < points.size(); ++i)
        out.push_back(std::make_shared<LineCommand>(points[i - 1], points[i]));
}

void fitArcs(const CubicSegment &piece, int depth, int maxDepth, CommandList &out, float tolerance,
    float flatTolerance)
{
    // Recursion ends here: a circle found at this depth is taken without the tolerance test.
    if (depth >= kArcDepthLimit) {
        const ArcCandidate candidate = fitArcCandidate(piece);
        if (candidate.found)
            out.push_back(arcFromCandidate(candidate));
        return;
    }
    // Comes before the fit because fitArcCandidate assumes the shorter way round, which suits
    // pieces of a quarter turn or less.
    if (turnsMoreThanQuarter(piece)) {
        fitHalves(piece, depth, maxDepth, out, tolerance, flatTolerance);
        return;
    }
    if (isStraight(piece, tolerance)) {
        out.push_back(lineFromSegment(piece));
        return;
    }
    const ArcCandidate candidate = fitArcCandidate(piece);
    if (candidate.found) {
        // Checked before the tolerance, so a tiny circle becomes a line even where the arc would
        // fit.
        if (candidate.radius < kMinArcRadius) {
            out.push_back(lineFromSegment(piece));
            return;
        }
        if (arcFollowsCubic(piece, candidate, tolerance)) {
            out.push_back(arcFromCandidate(candidate));
            return;
        }
    } else if (depth == kLastHalvingDepth || collapsesToStart(piece, tolerance)) {
        // Without a circle, halving goes on until the last level or until the piece is smaller
        // than the tolerance; then lines replace it.
        flattenSegmentToLines(piece, maxDepth, out, flatTolerance);
        return;
    }
    // Reached when the circle strays from the curve, or when there is none and the piece can still
    // be halved.
    fitHalves(piece, depth, maxDepth, out, tolerance, flatTolerance);
}

}  // namespace rvsvgcore
