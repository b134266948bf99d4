/*
 * Merges runs of linked working paths into single strokes and can turn cubic lists into polylines.
 * forEachSubpath finds a run, reverses the lists that are drawn backwards, joins them with
 * joinPiece and closes the stroke if runClosed says so, then passes it to the callback. The
 * result's polyline flag decides throughout whether points are read as plain vertices or as cubic
 * chains of 3k+1 points. flattenToPolylines rewrites the lists and sets that flag, so it must run
 * before the walk if polylines are wanted.
 */
#include "gcodecore/paths/SubpathWalk.h"

#include "gcodecore/paths/CubicSegment.h"
#include "gcodecore/paths/PathOrder.h"

#include <cmath>

namespace rvsvgcore {

namespace {

constexpr int kFlattenDepth = 32;
constexpr float kClosingGap2 = 0.000009f;  // a gap above 0.003 gets closing geometry

struct Pt
{
    float x = 0.0f;
    float y = 0.0f;
};

Pt pointAt(const std::vector<float> &points, std::size_t i)
{
    return {points[2 * i], points[2 * i + 1]};
}

// The list must hold at least one point: for an empty one the unsigned index would wrap around to
// a huge value.
Pt lastPoint(const std::vector<float> &points)
{
    return pointAt(points, points.size() / 2 - 1);
}

void append(std::vector<float> &points, const Pt &p)
{
    points.push_back(p.x);
    points.push_back(p.y);
}

float squaredGap(const Pt &a, const Pt &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Gives null for an index past the stored lists, so callers test the pointer instead of the index.
const PointList *listOf(const ExtractionResult &result, const WorkingPath &path)
{
    return path.pointList < result.pointLists.size() ? &result.pointLists[path.pointList] : nullptr;
}

// The least that can be drawn is two vertices for a polyline and one full cubic, four points, for
// a chain.
bool usable(const PointList *list, bool polyline)
{
    return list != nullptr && list->points.size() / 2 >= (polyline ? 2U : 4U);
}

// Distance from F to the segment L–S, by the clamped projection.
float distanceToSegment(const Pt &f, const Pt &l, const Pt &s)
{
    if (s.x == l.x && s.y == l.y)
        return std::sqrt(squaredGap(f, l));
    const float sx = s.x - l.x;
    const float sy = s.y - l.y;
    const float fx = f.x - l.x;
    const float fy = f.y - l.y;
    double t = (double(fx) * double(sx) + double(fy) * double(sy))
        / (double(sx) * double(sx) + double(sy) * double(sy));
    // Written as a negation so that a NaN also ends up as 1 instead of passing through both tests.
    if (!(t <= 1.0))
        t = 1.0;
    if (t < 0.0)
        t = 0.0;
    const double dx = double(f.x) - (double(l.x) + t * double(sx));
    const double dy = double(f.y) - (double(l.y) + t * double(sy));
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Appends `piece` to a non-empty stroke, dropping its first point when it
// lies within `tolerance` of the stroke and bridging the gap otherwise.
void joinPiece(std::vector<float> &stroke, const std::vector<float> &piece, bool polyline, float tolerance)
{
    const Pt l = lastPoint(stroke);
    const Pt f = pointAt(piece, 0);
    if (polyline) {
        // F may go if the straight line from the stroke's end to the piece's second point passes
        // close enough to it. From (0, 0) to (10, 0) with F at (4, 0.03), t is 0.4 and the
        // distance 0.03, so F is dropped at tolerance 0.05 and kept at 0.02.
        const bool dropFirst = distanceToSegment(f, l, pointAt(piece, 1)) < tolerance;
        stroke.insert(stroke.end(), piece.begin() + (dropFirst ? 2 : 0), piece.end());
        return;
    }
    if (!(squaredGap(f, l) < tolerance * tolerance)) {
        // A straight cubic from the stroke's end to the piece's start, with control points on its
        // ends. It adds three points, so the stroke keeps its 3k+1 layout.
        append(stroke, l);
        append(stroke, f);
        append(stroke, f);
    }
    // The piece's first point is left out in both cases: either the bridge has just added it, or
    // the stroke's last point takes its place.
    stroke.insert(stroke.end(), piece.begin() + 2, piece.end());
}

// Runs of more than one path are loops when joining closed them: a path
// marked closed over an open point list.
bool runClosed(const ExtractionResult &result, std::size_t first, std::size_t end)
{
    // A path on its own follows its list's flag. In a longer run a closed list doesn't close the
    // stroke, because it was a loop before it was joined to others.
    if (end - first == 1) {
        const PointList *list = listOf(result, result.paths[first]);
        return list != nullptr && list->closed;
    }
    for (std::size_t i = first; i < end; ++i) {
        const PointList *list = listOf(result, result.paths[i]);
        if (result.paths[i].closed && list != nullptr && !list->closed)
            return true;
    }
    return false;
}

void closeStroke(std::vector<float> &stroke, bool polyline)
{
    const Pt first = pointAt(stroke, 0);
    const Pt last = lastPoint(stroke);
    // A gap of 0.002 in both x and y has the square 0.000008 and is left as it is. A larger one
    // gets one vertex in a polyline, or a straight cubic of three points in a chain.
    if (!(squaredGap(first, last) > kClosingGap2))
        return;
    if (!polyline)
        append(stroke, last);
    append(stroke, first);
    if (!polyline)
        append(stroke, first);
}

// The two vectors must be different objects, since the output is cleared before the input is read;
// the same holds for the Bezier form below.
void reversePolylineInto(const std::vector<float> &points, std::vector<float> &reversed)
{
    const std::size_t n = points.size() / 2;
    reversed.clear();
    if (n < 2) {
        reversed = points;
        return;
    }
    reversed.reserve(2 * n);
    for (std::size_t i = n; i-- > 0;)
        append(reversed, pointAt(points, i));
}

// P_n, then per cubic from the last: C2, C1, start.
void reverseBezierInto(const std::vector<float> &points, std::vector<float> &reversed)
{
    const std::size_t n = points.size() / 2;
    reversed.clear();
    if (n < 4) {
        reversed = points;
        return;
    }
    // Starting from the last full segment leaves out stray points: 8 points hold 2 segments, so 7
    // points come back. A single cubic P0 C1 C2 P1 becomes P1 C2 C1 P0.
    const std::size_t segments = (n - 1) / 3;
    reversed.reserve(2 * (3 * segments + 1));
    append(reversed, pointAt(points, 3 * segments));
    for (std::size_t s = segments; s-- > 0;) {
        append(reversed, pointAt(points, 3 * s + 2));
        append(reversed, pointAt(points, 3 * s + 1));
        append(reversed, pointAt(points, 3 * s));
    }
}

void reverseInto(const std::vector<float> &points, bool polyline, std::vector<float> &reversed)
{
    if (polyline)
        reversePolylineInto(points, reversed);
    else
        reverseBezierInto(points, reversed);
}

}  // namespace

void forEachSubpath(const ExtractionResult &result, const SubpathCallback &callback, float tolerance)
{
    const std::vector<WorkingPath> &paths = result.paths;
    const bool polyline = result.polyline;
    // Reused from stroke to stroke: a drawing of many short strokes would
    // otherwise allocate for each of them.
    WorkingSubpath subpath;
    std::vector<float> reversed;
    std::size_t first = 0;
    while (first < paths.size()) {
        std::size_t end = first + 1;
        // A link of 2 or 3 ties a path to the one before it. The first path of a run is taken
        // whatever its link, so the walk always advances.
        while (end < paths.size() && (paths[end].link == 2 || paths[end].link == 3))
            ++end;
        // The callback may have moved the points out, which leaves the vector in an unspecified
        // state; clearing it makes it usable again.
        subpath.points.clear();
        subpath.closed = false;
        for (std::size_t i = first; i < end; ++i) {
            const PointList *list = listOf(result, paths[i]);
            // An unusable list is skipped without ending the run, so its neighbours are joined
            // directly. A run with no usable list never reaches the callback.
            if (!usable(list, polyline))
                continue;
            const std::vector<float> *piece = &list->points;
            if (!isForward(paths[i].link)) {
                reverseInto(list->points, polyline, reversed);
                piece = &reversed;
            }
            if (subpath.points.empty())
                subpath.points.assign(piece->begin(), piece->end());
            else
                joinPiece(subpath.points, *piece, polyline, tolerance);
        }
        if (!subpath.points.empty()) {
            subpath.closed = runClosed(result, first, end);
            // Closing has to wait until all members are joined, because it compares the first and
            // last points of the whole stroke.
            if (subpath.closed)
                closeStroke(subpath.points, polyline);
            if (!callback(std::move(subpath)))
                return;
        }
        first = end;
    }
}

std::vector<float> reversePolylinePoints(const std::vector<float> &points)
{
    std::vector<float> reversed;
    reverseInto(points, true, reversed);
    return reversed;
}

std::vector<float> reverseBezierPoints(const std::vector<float> &points)
{
    std::vector<float> reversed;
    reverseInto(points, false, reversed);
    return reversed;
}

void flattenToPolylines(ExtractionResult &result, float tolerance)
{
    if (result.polyline)
        return;
    std::vector<CommandPoint> flat;
    for (PointList &list : result.pointLists) {
        const std::vector<float> &pts = list.points;
        const std::size_t n = pts.size() / 2;
        // Too short for one cubic, so the list keeps its points as they are, although the result
        // is marked as a polyline afterwards.
        if (n < 4)
            continue;
        std::vector<float> line {pts[0], pts[1]};
        for (std::size_t s = 0; 3 * s + 3 < n; ++s) {
            CubicSegment segment;
            for (std::size_t k = 0; k < 4; ++k)
                segment[k] = {pts[2 * (3 * s + k)], pts[2 * (3 * s + k) + 1], false};
            flat.clear();
            flattenCubicInto(segment, kFlattenDepth, flat, tolerance);
            for (const CommandPoint &p : flat)
                append(line, {p.x, p.y});
        }
        // Replaced after the loop has finished, since pts refers to this same vector and is read
        // for each segment.
        list.points = std::move(line);
    }
    // The paths hold their own copies of the end points, so they are refreshed from the rewritten
    // lists. Paths without a list, or with an empty one, keep their old values.
    for (WorkingPath &path : result.paths) {
        const PointList *list = listOf(result, path);
        if (list == nullptr || list->points.size() < 2)
            continue;
        path.start = {list->points[0], list->points[1]};
        const Pt last = lastPoint(list->points);
        path.end = {last.x, last.y};
        path.startFlag = false;
        path.endFlag = false;
    }
    // Set once all lists are converted; a second call then returns at the top instead of reading
    // vertices as control points.
    result.polyline = true;
}

}  // namespace rvsvgcore
