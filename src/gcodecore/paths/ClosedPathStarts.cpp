/*
 * Moves the start of each closed path to a random place, chosen in proportion to length, while the
 * outline keeps its shape. A path whose point list is itself closed is rotated inside that list. A
 * closed path made of several linked lists is rotated as a run: one member is cut at the seam and
 * the working paths are reordered around it. Points are flat x, y pairs, and the start and end
 * stored in a working path are set again whenever its points change. One random source serves all
 * paths in turn, so their order affects the result.
 */
#include "gcodecore/paths/ClosedPathStarts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace rvsvgcore {

namespace {

struct Pt
{
    float x = 0.0f;
    float y = 0.0f;
};

std::size_t pointCount(const std::vector<float> &points)
{
    return points.size() / 2;
}

Pt pointAt(const std::vector<float> &points, std::size_t i)
{
    return {points[2 * i], points[2 * i + 1]};
}

void append(std::vector<float> &points, const Pt &p)
{
    points.push_back(p.x);
    points.push_back(p.y);
}

// This form returns exactly a at t = 0 and exactly b at t = 1, so a seam on a corner has the
// corner's own coordinates.
Pt mix(const Pt &a, const Pt &b, float t)
{
    return {(1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y};
}

float squaredGap(const Pt &a, const Pt &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Segment length in double from float coordinates, rounded to float.
float segmentLength(const Pt &a, const Pt &b)
{
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float chordLength(const Pt &a, const Pt &b)
{
    return std::sqrt(squaredGap(a, b));
}

// The root is taken in double but the sum is rounded to float at every step. A total built this
// way can differ in its last bits from one summed over segmentLength, so loops that search for a
// target cannot count on reaching it.
float addRounded(float sum, const Pt &a, const Pt &b)
{
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    return static_cast<float>(double(sum) + std::sqrt(dx * dx + dy * dy));
}

float polylineLength(const std::vector<float> &points)
{
    float sum = 0.0f;
    for (std::size_t i = 1; i < pointCount(points); ++i)
        sum = addRounded(sum, pointAt(points, i - 1), pointAt(points, i));
    return sum;
}

// A chain of k cubics has 3k + 1 points, since neighbours share an end: 4 points make one segment,
// 7 make two. Surplus points are ignored.
std::size_t segmentCount(const std::vector<float> &points)
{
    return pointCount(points) < 4 ? 0 : (pointCount(points) - 1) / 3;
}

float chordOfSegment(const std::vector<float> &points, std::size_t s)
{
    return chordLength(pointAt(points, 3 * s), pointAt(points, 3 * s + 3));
}

// Chords stand in for curve lengths here, so a segment that returns to its own start counts as
// zero.
float chordSum(const std::vector<float> &points)
{
    float sum = 0.0f;
    for (std::size_t s = 0; s < segmentCount(points); ++s)
        sum += chordOfSegment(points, s);
    return sum;
}

// The two halves of one cubic split at t, each step (1 − t)·a + t·b.
struct SplitCubic
{
    // The first half is p0, q1, q2, s and the second is s, r1, r2, p3. Splitting x values 0, 0, 8,
    // 8 at 0.5 gives q1 = 0, q2 = 2, s = 4, r1 = 6 and r2 = 8.
    Pt q1, q2, s, r1, r2;
};

SplitCubic splitSegment(const std::vector<float> &points, std::size_t seg, float t)
{
    const Pt p0 = pointAt(points, 3 * seg);
    const Pt c1 = pointAt(points, 3 * seg + 1);
    const Pt c2 = pointAt(points, 3 * seg + 2);
    const Pt p3 = pointAt(points, 3 * seg + 3);
    const Pt a = mix(p0, c1, t);
    const Pt b = mix(c1, c2, t);
    const Pt c = mix(c2, p3, t);
    const Pt ab = mix(a, b, t);
    const Pt bc = mix(b, c, t);
    return {a, ab, mix(ab, bc, t), bc, c};
}

// Copies the points from `from` up to but not including `to`; equal bounds copy nothing. The two
// vectors must be different ones, as inserting may move the storage.
void appendRange(std::vector<float> &out, const std::vector<float> &points, std::size_t from, std::size_t to)
{
    out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(2 * from),
        points.begin() + static_cast<std::ptrdiff_t>(2 * to));
}

// Needs at least one point. Call it after the list has its final points, because the ends are
// copied.
void refresh(WorkingPath &path, const std::vector<float> &points)
{
    const std::size_t n = pointCount(points);
    path.start = {points[0], points[1]};
    path.end = {points[2 * n - 2], points[2 * n - 1]};
    path.startFlag = false;
    path.endFlag = false;
}

// Rebuilds the list so that it starts and ends at the seam. A last point within 0.003 of the first
// (the 9e-6 is squared) is left out of the corner count, so that the closing side is not walked
// twice.
void rotateClosedPolyline(WorkingPath &path, PointList &list, const detail::UnitDraw &draw)
{
    const std::vector<float> &pts = list.points;
    std::size_t n = pointCount(pts);
    if (n < 2)
        return;
    if (n == 2) {
        refresh(path, pts);
        return;
    }
    // A last point on the first is the closing duplicate, not a corner.
    if (squaredGap(pointAt(pts, n - 1), pointAt(pts, 0)) <= 9e-6f)
        --n;
    if (n < 2) {
        refresh(path, pts);
        return;
    }
    float perimeter = 0.0f;
    for (std::size_t i = 1; i < n; ++i)
        perimeter = addRounded(perimeter, pointAt(pts, i - 1), pointAt(pts, i));
    // The side from the last corner back to the first belongs to the outline even when the list
    // does not store it.
    perimeter = addRounded(perimeter, pointAt(pts, n - 1), pointAt(pts, 0));
    if (perimeter < 1e-6f) {
        refresh(path, pts);
        return;
    }
    const float target = perimeter * draw();
    std::optional<std::size_t> chosen;
    float chosenRem = 0.0f;
    float chosenLength = 0.0f;
    float cum = 0.0f;
    // The choice is updated at each usable side, so if the sum never passes the target the last
    // such side stays chosen and the clamp below puts the seam at its end. On a square with sides
    // of 10 and a draw of 0.625 the target is 25: the third side is chosen with 5 left over, so t
    // is 0.5.
    for (std::size_t i = 0; i < n; ++i) {
        const float length = segmentLength(pointAt(pts, i), pointAt(pts, (i + 1) % n));
        if (length < 1e-10f)
            continue;
        chosen = i;
        chosenRem = target - cum;
        chosenLength = length;
        cum = cum + length;
        if (cum > target)
            break;
    }
    if (!chosen) {
        refresh(path, pts);
        return;
    }
    const std::size_t i = *chosen;
    const float t = std::clamp(chosenRem / chosenLength, 0.0f, 1.0f);
    const Pt seam = mix(pointAt(pts, i), pointAt(pts, (i + 1) % n), t);
    std::vector<float> rotated;
    rotated.reserve(2 * (n + 2));
    appendPointIfNew(rotated, seam.x, seam.y);
    // Begins with the corner after the seam and goes once around, ending at the corner before it.
    // appendPointIfNew drops a corner that coincides with the seam.
    for (std::size_t k = 0; k < n; ++k) {
        const Pt corner = pointAt(pts, (i + 1 + k) % n);
        appendPointIfNew(rotated, corner.x, corner.y);
    }
    appendPointIfNew(rotated, seam.x, seam.y);
    // pts refers to list.points, so the new points may replace it only after the last read.
    list.points = std::move(rotated);
    refresh(path, list.points);
}

// Splits one cubic at the seam and puts its second half first and its first half last, so n
// segments become n + 1. Two draws are used: one picks the segment by chord length, the other the
// place within it.
void rotateClosedBezier(WorkingPath &path, PointList &list, const detail::UnitDraw &draw)
{
    const std::vector<float> &pts = list.points;
    if (pointCount(pts) < 2)
        return;
    const std::size_t segments = segmentCount(pts);
    if (segments == 0) {
        refresh(path, pts);
        return;
    }
    const float total = chordSum(pts);
    if (total < 1e-6f) {
        refresh(path, pts);
        return;
    }
    const float target = total * draw();
    std::size_t chosen = 0;
    float running = 0.0f;
    for (std::size_t s = 0; s < segments; ++s) {
        running += chordOfSegment(pts, s);
        if (running >= target) {
            chosen = s;
            break;
        }
    }
    // A curve parameter, not a length: the seam is uniform in t within the segment.
    const float t = 1.0f * draw();
    const SplitCubic split = splitSegment(pts, chosen, t);

    std::vector<float> rotated;
    rotated.reserve(2 * (3 * segments + 4));
    append(rotated, split.s);
    append(rotated, split.r1);
    append(rotated, split.r2);
    append(rotated, pointAt(pts, 3 * chosen + 3));
    // For the last segment both bounds are equal and nothing is copied.
    appendRange(rotated, pts, 3 * chosen + 4, 3 * segments + 1);
    const Pt first = pointAt(pts, 0);
    const Pt last = pointAt(rotated, pointCount(rotated) - 1);
    // When the chain does not end on its first point (more than 0.0001 apart), a straight cubic
    // closes the gap, with its control points on its two ends. This keeps the count at 3k + 1.
    if (squaredGap(last, first) > 1e-8f) {
        append(rotated, last);
        append(rotated, first);
        append(rotated, first);
    }
    // Starts at point 1, because the point just written already stands for point 0. It stops at
    // the start of the chosen segment, whose first half follows.
    appendRange(rotated, pts, 1, 3 * chosen + 1);
    append(rotated, split.q1);
    append(rotated, split.q2);
    append(rotated, split.s);
    list.points = std::move(rotated);
    refresh(path, list.points);
}

// Draw weight of a run member: its length, or its chord sum for Bezier chains.
float memberWeight(const std::vector<float> &points, bool polyline)
{
    if (polyline)
        return pointCount(points) < 2 ? 0.0f : polylineLength(points);
    return chordSum(points);
}

// Both parts contain the seam point, so they still meet after being stored apart.
struct SplitParts
{
    std::vector<float> before;  // from the first stored point to the seam
    std::vector<float> after;  // from the seam to the last stored point
};

// The first piece (segment or cubic) whose running length reaches `distance`,
// and how far into it; the last piece, at its full length, when none does.
template <typename PieceLength>
std::pair<std::size_t, float> pieceAt(std::size_t pieces, float distance, PieceLength lengthOf)
{
    // Needs at least one piece, as the fallback uses pieces - 1. Pieces of almost no length are
    // passed over, so the caller does not divide by one that was found by distance.
    float cum = 0.0f;
    for (std::size_t s = 0; s < pieces; ++s) {
        const float length = lengthOf(s);
        if (length < 1e-10f)
            continue;
        if (cum + length >= distance)
            return {s, distance - cum};
        cum = cum + length;
    }
    return {pieces - 1, lengthOf(pieces - 1)};
}

// Needs at least two points. With points at x = 0, 10 and 20 and a distance of 15, the second
// segment is cut at t = 0.5: before holds 0, 10, 15 and after holds 15, 20.
SplitParts splitPolylineAt(const std::vector<float> &pts, float distance)
{
    const auto lengthOf = [&](std::size_t s) { return segmentLength(pointAt(pts, s), pointAt(pts, s + 1)); };
    const auto [s, r] = pieceAt(pointCount(pts) - 1, distance, lengthOf);
    const float length = lengthOf(s);
    const float t = length > 1e-10f ? r / length : 0.0f;
    const Pt seam = mix(pointAt(pts, s), pointAt(pts, s + 1), t);
    SplitParts parts;
    appendRange(parts.before, pts, 0, s + 1);
    append(parts.before, seam);
    append(parts.after, seam);
    appendRange(parts.after, pts, s + 1, pointCount(pts));
    return parts;
}

SplitParts splitBezierAt(const std::vector<float> &pts, float distance)
{
    const auto lengthOf = [&](std::size_t s) { return chordOfSegment(pts, s); };
    const auto [s, r] = pieceAt(segmentCount(pts), distance, lengthOf);
    const float chord = lengthOf(s);
    // The share of the chord serves directly as the curve parameter, so on an uneven cubic the
    // seam lies only roughly at the requested distance.
    const float t = chord > 1e-10f ? std::clamp(r / chord, 0.0f, 1.0f) : 0.0f;
    const SplitCubic split = splitSegment(pts, s, t);
    SplitParts parts;
    // Includes the start point of the cut cubic; q1, q2 and s then complete its first half, and
    // both parts keep the 3k + 1 layout.
    appendRange(parts.before, pts, 0, 3 * s + 1);
    append(parts.before, split.q1);
    append(parts.before, split.q2);
    append(parts.before, split.s);
    append(parts.after, split.s);
    append(parts.after, split.r1);
    append(parts.after, split.r2);
    append(parts.after, pointAt(pts, 3 * s + 3));
    appendRange(parts.after, pts, 3 * s + 4, pointCount(pts));
    return parts;
}

WorkingPath pathOver(
    uint64_t listIndex, const std::vector<float> &points, bool polyline, int32_t link, bool closed)
{
    WorkingPath path;
    path.pointList = listIndex;
    path.link = link;
    path.closed = closed;
    // One segment is the least a path can have: two points for a polyline, four for a cubic. With
    // fewer, start and end keep their defaults.
    const std::size_t minimum = polyline ? 2 : 4;
    if (pointCount(points) >= minimum) {
        const std::size_t n = pointCount(points);
        path.start = {points[0], points[1]};
        path.end = {points[2 * n - 2], points[2 * n - 1]};
    }
    return path;
}

// Splits the run at a random point by length and rotates it to start there;
// the piece before the seam moves to a new point list at the run's end.
void rotateClosedRun(std::vector<WorkingPath> &paths, std::size_t d, ExtractionResult &result, bool polyline,
    const detail::UnitDraw &draw)
{
    // A run is the path at d and the paths directly after it whose link is 2 or 3. In link, bit 2
    // marks a continuation and bit 1 a member travelled against its stored order.
    std::size_t m = 1;
    while (d + m < paths.size() && (paths[d + m].link == 2 || paths[d + m].link == 3))
        ++m;
    if (m < 2)
        return;
    std::vector<float> weights(m);
    float total = 0.0f;
    for (std::size_t k = 0; k < m; ++k) {
        const uint64_t listIndex = paths[d + k].pointList;
        // A member whose list index is out of range keeps weight zero, so it cannot be chosen and
        // its list is not accessed.
        if (listIndex < result.pointLists.size())
            weights[k] = memberWeight(result.pointLists[listIndex].points, polyline);
        total += weights[k];
    }
    if (total < 1e-6f)
        return;
    const float target = total * draw();
    std::optional<std::size_t> chosen;
    float rem = 0.0f;
    float cum = 0.0f;
    std::optional<std::size_t> lastWeighted;
    for (std::size_t k = 0; k < m; ++k) {
        if (weights[k] < 1e-10f)
            continue;
        lastWeighted = k;
        if (cum + weights[k] > target) {
            chosen = k;
            rem = target - cum;
            break;
        }
        cum = cum + weights[k];
    }
    // A draw of 1, or rounding, can leave the target unreached. The last member with any length is
    // then cut just short of its far end.
    if (!chosen && lastWeighted) {
        chosen = lastWeighted;
        rem = 0.999f * weights[*lastWeighted];
    }
    if (!chosen)
        return;
    const std::size_t k = *chosen;
    const WorkingPath member = paths[d + k];
    // Distance along the run is turned into distance from the first stored point: 3 into a
    // reversed member of length 10 is 7 from its stored start. Travel from the seam then covers
    // the stored part before it, so head and tail swap too.
    const bool reversed = (member.link & 1) != 0;
    if (reversed)
        rem = weights[k] - rem;

    const std::vector<float> &memberPoints = result.pointLists[member.pointList].points;
    SplitParts parts = polyline ? splitPolylineAt(memberPoints, rem) : splitBezierAt(memberPoints, rem);
    std::vector<float> &head = reversed ? parts.before : parts.after;
    std::vector<float> &tail = reversed ? parts.after : parts.before;
    const int32_t direction = reversed ? 1 : 0;

    std::vector<WorkingPath> replacement;
    replacement.reserve(m + 1);
    // The new order is the head, the members after the cut one, those that came before it, and the
    // tail. Cutting member 1 of 0, 1, 2 gives head of 1, 2, 0, tail of 1. Only the head is marked
    // closed here, as it now opens the run.
    replacement.push_back(pathOver(member.pointList, head, polyline, direction, true));
    replacement.insert(replacement.end(), paths.begin() + static_cast<std::ptrdiff_t>(d + k + 1),
        paths.begin() + static_cast<std::ptrdiff_t>(d + m));
    if (k > 0) {
        // The old first member is now in the middle of the run, so it gets the continuation bit
        // and loses its closed mark.
        WorkingPath formerFirst = paths[d];
        formerFirst.link |= 2;
        formerFirst.closed = false;
        replacement.push_back(formerFirst);
        replacement.insert(replacement.end(), paths.begin() + static_cast<std::ptrdiff_t>(d + 1),
            paths.begin() + static_cast<std::ptrdiff_t>(d + k));
    }
    // The index the tail's list will have once it is appended below. pathOver reads the end
    // points, so it must run before the points are moved away.
    const uint64_t tailIndex = result.pointLists.size();
    replacement.push_back(pathOver(tailIndex, tail, polyline, direction | 2, false));

    PointList tailList;
    tailList.points = std::move(tail);
    result.pointLists.push_back(std::move(tailList));
    // Looked up again after push_back, which may have moved the lists and left memberPoints
    // dangling.
    PointList &own = result.pointLists[member.pointList];
    own.points = std::move(head);
    own.closed = false;
    paths.erase(
        paths.begin() + static_cast<std::ptrdiff_t>(d), paths.begin() + static_cast<std::ptrdiff_t>(d + m));
    paths.insert(paths.begin() + static_cast<std::ptrdiff_t>(d), replacement.begin(), replacement.end());
}

}  // namespace

// Compares exactly, without a tolerance, and only with the last point stored.
void appendPointIfNew(std::vector<float> &points, float x, float y)
{
    const std::size_t n = points.size();
    if (n >= 2 && points[n - 2] == x && points[n - 1] == y)
        return;
    points.push_back(x);
    points.push_back(y);
}

namespace detail {

void randomizeClosedPathStarts(
    std::vector<WorkingPath> &paths, ExtractionResult &result, bool polyline, const UnitDraw &draw)
{
    // Works by index and reads the size anew each time, because rotateClosedRun replaces entries
    // and adds one to the vector.
    for (std::size_t d = 0; d < paths.size(); ++d) {
        if (!paths[d].closed || paths[d].pointList >= result.pointLists.size())
            continue;
        PointList &list = result.pointLists[paths[d].pointList];
        if (list.closed) {
            if (polyline)
                rotateClosedPolyline(paths[d], list, draw);
            else
                rotateClosedBezier(paths[d], list, draw);
            continue;
        }
        rotateClosedRun(paths, d, result, polyline, draw);
    }
}

}  // namespace detail

void randomizeClosedPathStarts(
    std::vector<WorkingPath> &paths, ExtractionResult &result, bool polyline, uint64_t seed)
{
    // The standard fixes this engine's output, so the same seed and the same paths give the same
    // draws.
    std::mt19937_64 engine(seed);
    // The 64-bit output is rounded to float before scaling, so u can be exactly 1.
    const detail::UnitDraw draw = [&engine] { return static_cast<float>(engine()) * 0x1p-64f; };
    detail::randomizeClosedPathStarts(paths, result, polyline, draw);
}

}  // namespace rvsvgcore
