/*
 * Splits, measures and flattens cubic segments in float, apart from the window test, which is done
 * in double. Flattening keeps pending pieces on an explicit stack: a popped piece is replaced by
 * its end point when it is flat or outside the window, and otherwise halved by splitCubic and
 * pushed back. The flatness and straightness tests share one set of distances but treat coincident
 * end points differently.
 */
#include "gcodecore/paths/CubicSegment.h"

#include <cmath>
#include <limits>

namespace rvsvgcore {

namespace {

CommandPoint lerp(const CommandPoint &a, const CommandPoint &b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, false};
}

float cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

struct ChordDistances
{
    float chordLength = 0.0f;
    // Of C1 and C2 from the line through P0 and P3 (not a number when the chord has no length).
    std::array<float, 2> fromLine {};
    // Of C1 and C2 from P0.
    std::array<float, 2> fromStart {};
};

// The cross product with the chord, divided by the chord's length, is the height above it: for a
// chord from (0, 0) to (10, 0) and C1 at (3, 1) that is 10 / 10 = 1. A chord of length 0 makes
// this 0 / 0, so callers look at chordLength before they rely on fromLine.
ChordDistances chordDistances(const CubicSegment &segment)
{
    const CommandPoint &p0 = segment[0];
    const float chordX = segment[3].x - p0.x;
    const float chordY = segment[3].y - p0.y;
    ChordDistances result;
    result.chordLength = std::sqrt(chordX * chordX + chordY * chordY);
    for (std::size_t i = 0; i < 2; ++i) {
        const float dx = segment[i + 1].x - p0.x;
        const float dy = segment[i + 1].y - p0.y;
        result.fromLine[i] = std::fabs(cross(chordX, chordY, dx, dy)) / result.chordLength;
        result.fromStart[i] = std::sqrt(dx * dx + dy * dy);
    }
    return result;
}

// A piece whose end points coincide is measured from P0, so a closed loop
// is halved and drawn instead of passing for flat.
bool isFlat(const CubicSegment &segment, float tolerance)
{
    const ChordDistances measured = chordDistances(segment);
    const std::array<float, 2> &distances
        = measured.chordLength == 0.0f ? measured.fromStart : measured.fromLine;
    // Negated so that distances that are not numbers count as flat: such a piece ends at once
    // instead of being halved down to the depth limit.
    return !(distances[0] > tolerance || distances[1] > tolerance);
}

// All four control points beyond the same edge of the window.
bool beyondOneEdge(const CubicSegment &segment, const FlattenWindow &window)
{
    // An affine map keeps the curve inside the hull of its mapped control points, so four points
    // beyond one edge put the whole piece beyond it. Points split between two edges, say some left
    // and some above, do not count.
    const float *t = window.transform;
    bool left = true, right = true, below = true, above = true;
    for (const CommandPoint &p : segment) {
        const double x = static_cast<double>(t[0]) * p.x + static_cast<double>(t[2]) * p.y + t[4];
        const double y = static_cast<double>(t[1]) * p.x + static_cast<double>(t[3]) * p.y + t[5];
        left = left && x < window.minX - window.margin;
        right = right && x > window.maxX + window.margin;
        below = below && y < window.minY - window.margin;
        above = above && y > window.maxY + window.margin;
    }
    return left || right || below || above;
}

struct FlattenEntry
{
    CubicSegment segment;
    std::uint32_t depth;
};

// Holds maxDepth + 2 entries for each depth that flattenCubicInto leaves on the fixed stack; its
// test against 63 has to change along with this size.
constexpr std::size_t kFixedStackEntries = 65;

}  // namespace

bool isStraight(const CubicSegment &segment, float tolerance)
{
    const ChordDistances measured = chordDistances(segment);
    return measured.chordLength != 0.0f && measured.fromLine[0] <= tolerance
        && measured.fromLine[1] <= tolerance;
}

std::array<CubicSegment, 2> splitCubic(const CubicSegment &segment, float t)
{
    const CommandPoint p01 = lerp(segment[0], segment[1], t);
    const CommandPoint p12 = lerp(segment[1], segment[2], t);
    const CommandPoint p23 = lerp(segment[2], segment[3], t);
    const CommandPoint p012 = lerp(p01, p12, t);
    const CommandPoint p123 = lerp(p12, p23, t);
    const CommandPoint p0123 = lerp(p012, p123, t);
    return {CubicSegment {segment[0], p01, p012, p0123}, CubicSegment {p0123, p123, p23, segment[3]}};
}

std::vector<float> inflectionParameters(const CubicSegment &segment)
{
    const auto &[p0, c1, c2, p3] = segment;
    const float qx = -p0.x + 3.0f * c1.x - 3.0f * c2.x + p3.x;
    const float qy = -p0.y + 3.0f * c1.y - 3.0f * c2.y + p3.y;
    const float rx = p0.x - 2.0f * c1.x + c2.x;
    const float ry = p0.y - 2.0f * c1.y + c2.y;
    const float dx = c1.x - p0.x;
    const float dy = c1.y - p0.y;
    // The cross product of the first and second derivatives is, up to a constant factor, a·t² +
    // b·t + c; its cubic term cancels.
    const float a = rx * qy - ry * qx;
    const float b = qy * dx - qx * dy;
    const float c = ry * dx - rx * dy;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return {};
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Giving the square root b's own sign avoids subtracting nearly equal numbers; the other
    // solution then comes from c / q. An infinite r1 or r2 stands for a missing solution and fails
    // the range test below.
    const float q = -0.5f * (b + (b >= 0.0f ? 1.0f : -1.0f) * std::sqrt(discriminant));
    const float r1 = a == 0.0f ? kInfinity : q / a;
    const float r2 = q == 0.0f ? kInfinity : c / q;
    std::vector<float> parameters;
    // The solution with the positive square root comes first however it was computed, so the list
    // is not sorted: a = 1, b = -1, c = 0.1875 gives 0.75, then 0.25.
    for (const float candidate : b >= 0.0f ? std::array {r2, r1} : std::array {r1, r2}) {
        if (candidate > 0.0f && candidate < 1.0f)
            parameters.push_back(candidate);
    }
    return parameters;
}

CommandPoint pointOnCubic(const CubicSegment &segment, float s)
{
    const float m = 1.0f - s;
    const float w0 = m * m * m;
    const float w1 = 3.0f * m * m * s;
    const float w2 = 3.0f * m * s * s;
    const float w3 = s * s * s;
    const auto &[p0, c1, c2, p3] = segment;
    return {
        w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y, false};
}

std::vector<CommandPoint> flattenCubic(
    const CubicSegment &segment, int maxDepth, float tolerance, const FlattenWindow *window)
{
    std::vector<CommandPoint> points {segment[0]};
    flattenCubicInto(segment, maxDepth, points, tolerance, window);
    return points;
}

void flattenCubicInto(const CubicSegment &segment, int maxDepth, std::vector<CommandPoint> &out,
    float tolerance, const FlattenWindow *window)
{
    // Each halving replaces one entry by two one level deeper, so at most maxDepth + 2 are ever held.
    FlattenEntry fixedStack[kFixedStackEntries];
    std::vector<FlattenEntry> heapStack;
    FlattenEntry *stack = fixedStack;
    if (maxDepth >= 63) {
        heapStack.assign(static_cast<std::size_t>(maxDepth) + 2, FlattenEntry {});
        stack = heapStack.data();
    }
    std::size_t size = 0;
    stack[size++] = {segment, 0};
    while (size > 0) {
        const FlattenEntry entry = stack[--size];
        // A limit below 0 drops even the whole segment; at 0 a curved segment adds nothing, since
        // both its halves are already too deep.
        if (static_cast<std::int64_t>(entry.depth) > maxDepth)
            continue;
        if (isFlat(entry.segment, tolerance) || (window && beyondOneEdge(entry.segment, *window))) {
            out.push_back({entry.segment[3].x, entry.segment[3].y, false});
            continue;
        }
        const auto halves = splitCubic(entry.segment, 0.5f);
        // The second half goes in first, so the first half is popped next and the points come out
        // in order along the curve.
        stack[size++] = {halves[1], entry.depth + 1};
        stack[size++] = {halves[0], entry.depth + 1};
    }
}

}  // namespace rvsvgcore
