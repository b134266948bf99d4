/*
 * Shifts strokes sideways and measures how close two strokes lie or how much they overlap. Most
 * tasks come in two forms: one works directly on the points, the other goes through the Clipper
 * library and its integer grid. The direct forms treat a path as an open line, while the Clipper
 * offset treats its points as a closed outline. Both ways of making an overlapping pair share one
 * helper, which is handed the offset function to use. Clipper's exceptions are caught here and
 * turned into a fallback result, and no state is kept between calls.
 */
#include "tracewright/geometry/PathOffsets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/ClipperGrid.h"
#include "tracewright/geometry/ClipperAdapter.h"
#include "tracewright/geometry/PolygonOffsetter.h"

namespace tracewright {

namespace {

// Serves as the limit both for the length of a segment and for the length of a mean of two
// normals.
constexpr double kDegenerateLength = 1e-6;
// Strokes painting less than this (mm²) count as covering nothing.
constexpr double kSmallestPaintedArea = 0.001;

// The direction turned a quarter, (dx, dy) to (-dy, dx), at unit length: a step of (3, 4) gives
// (-0.8, 0.6). A segment too short to have a direction gives a default Point instead of dividing
// by almost zero.
Point segmentNormal(const Point &from, const Point &to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length < kDegenerateLength)
        return {};
    return {-dy / length, dx / length};
}

Point moved(const Point &point, const Point &direction, double distance)
{
    return {point.x + direction.x * distance, point.y + direction.y * distance};
}

// Mean of the two neighbouring normals, made unit length unless they cancel.
Point vertexNormal(const Point &before, const Point &after)
{
    Point mean {(before.x + after.x) * 0.5, (before.y + after.y) * 0.5};
    const double length = std::hypot(mean.x, mean.y);
    // Normals (0, 1) and (1, 0) average to (0.5, 0.5) and are stretched to (0.71, 0.71). Where the
    // path doubles back on itself they cancel, and the tiny mean is left as it is, so the vertex
    // hardly moves.
    if (length > kDegenerateLength)
        mean = {mean.x / length, mean.y / length};
    return mean;
}

// Half the distance between the centre lines of two strokes that overlap by at
// least `overlap` and by at least a tenth of the width.
double overlapShift(double brushWidth, double overlap)
{
    return std::max(0.0, std::min(0.45 * brushWidth, (brushWidth - overlap) / 2.0));
}

// The path shifted both ways by the overlap shift, both at the brush width.
std::pair<Path, Path> overlappingPair(
    const Path &path, double brushWidth, double overlap, Path (*offset)(const Path &, double))
{
    const double shift = overlapShift(brushWidth, overlap);
    std::pair<Path, Path> pair {offset(path, shift), offset(path, -shift)};
    // Set after the offset, because the offset functions carry over the width of the source path.
    pair.first.stroke_width = brushWidth;
    pair.second.stroke_width = brushWidth;
    return pair;
}

double pointDistance(const Point &a, const Point &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double segmentDistance(const Point &point, const Point &a, const Point &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // Guards the division below; a segment of no length is just its point.
    if (lengthSquared == 0.0)
        return pointDistance(point, a);
    // Position of the nearest point along the segment, held to its ends. For the point (5, 3) and
    // the segment (0, 0) to (4, 0), t is 1.25 and becomes 1, so the distance is taken to (4, 0).
    const double t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return pointDistance(point, {a.x + dx * t, a.y + dy * t});
}

// Starts inside out, so the first point sets all four sides. With no points it stays that way,
// which is why pathsAreNear turns empty paths away first.
struct Bounds
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

Bounds boundsOf(const std::vector<Point> &points)
{
    Bounds bounds;
    for (const Point &point : points) {
        bounds.minX = std::min(bounds.minX, point.x);
        bounds.minY = std::min(bounds.minY, point.y);
        bounds.maxX = std::max(bounds.maxX, point.x);
        bounds.maxY = std::max(bounds.maxY, point.y);
    }
    return bounds;
}

clipper::Path64 toClipperPath(const Path &path)
{
    clipper::Path64 converted;
    converted.reserve(path.points.size());
    for (const Point &point : path.points)
        converted.push_back(
            {geometry::truncateToClipperGrid(point.x), geometry::truncateToClipperGrid(point.y)});
    return converted;
}

// The area a stroke paints: its centre line widened by half the width with
// round joins and caps.
clipper::Paths64 paintedArea(const Path &path, double width)
{
    // The miter limit has no effect on round joins, and a tolerance of 0 leaves the arc precision
    // to the library.
    clipper::ClipperOffset offsetter(2.0, 0.0);
    offsetter.AddPath(toClipperPath(path), clipper::JoinType::Round, clipper::EndType::Round);
    clipper::Paths64 area;
    // Execute works in grid units, hence the scaling from millimetres.
    offsetter.Execute(width / 2.0 * geometry::kClipperUnitsPerMillimetre, area);
    return area;
}

// Net area in mm²: holes, wound against their outline, subtract.
double squareMillimetres(const clipper::Paths64 &paths)
{
    const double unitsPerSquareMillimetre
        = geometry::kClipperUnitsPerMillimetre * geometry::kClipperUnitsPerMillimetre;
    // The sign is dropped from the sum and not from each path; otherwise holes would add to the
    // area.
    return std::fabs(clipper::Area(paths)) / unitsPerSquareMillimetre;
}

}  // namespace

// Moves each vertex along its normal and keeps their number and order. With distance 1, the points
// (0,0), (10,0), (10,10) become (0,1), (9.29,0.71), (9,10). A negative distance goes to the other
// side. Only the colour and stroke width are carried over besides the geometry.
Path offsetPath(const Path &path, double distance)
{
    Path result;
    result.color = path.color;
    result.stroke_width = path.stroke_width;
    const std::vector<Point> &points = path.points;
    if (points.size() == 1)
        result.points = points;
    if (points.size() >= 2) {
        result.points.reserve(points.size());
        Point previousNormal = segmentNormal(points[0], points[1]);
        result.points.push_back(moved(points[0], previousNormal, distance));
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const Point nextNormal = segmentNormal(points[i], points[i + 1]);
            result.points.push_back(moved(points[i], vertexNormal(previousNormal, nextNormal), distance));
            // Hands this normal to the next vertex, and after the loop to the end point, which has
            // only one neighbour.
            previousNormal = nextNormal;
        }
        result.points.push_back(moved(points.back(), previousNormal, distance));
    }
    // A path of fewer than two points has no direction to move its curve by.
    if (points.size() < 2)
        return result;
    for (const BezierSegment &segment : path.segments) {
        // The whole curve moves along the normal of its chord, so the segment keeps its shape.
        const Point normal = segmentNormal(segment.start, segment.end);
        result.segments.push_back(
            {moved(segment.start, normal, distance), moved(segment.control1, normal, distance),
                moved(segment.control2, normal, distance), moved(segment.end, normal, distance)});
    }
    return result;
}

std::pair<Path, Path> generateOverlappingPaths(const Path &path, double brushWidth, double overlap)
{
    return overlappingPair(path, brushWidth, overlap, offsetPath);
}

double distanceToPath(const Point &point, const Path &path)
{
    const std::vector<Point> &points = path.points;
    // A path without points gives this largest value, which compares as far away from everything.
    double nearest = std::numeric_limits<double>::max();
    // The segments already include their ends, but a path of one point has no segment, so the
    // vertices are tried as well.
    for (const Point &vertex : points)
        nearest = std::min(nearest, pointDistance(point, vertex));
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        nearest = std::min(nearest, segmentDistance(point, points[i], points[i + 1]));
    return nearest;
}

bool pathsAreNear(const Path &a, const Path &b, double distance)
{
    if (a.points.empty() || b.points.empty())
        return false;
    const Bounds boundsA = boundsOf(a.points);
    const Bounds boundsB = boundsOf(b.points);
    // A cheap test first: boxes further apart than the distance on either axis rule out the
    // point-by-point search.
    if (boundsB.minX > boundsA.maxX + distance || boundsB.maxX < boundsA.minX - distance
        || boundsB.minY > boundsA.maxY + distance || boundsB.maxY < boundsA.minY - distance)
        return false;
    const std::size_t count = a.points.size();
    // Tries at most 19 points of `a` against the whole of `b`: 25 points give a step of 2 and 13
    // tries. The answer can therefore depend on which path comes first.
    const std::size_t step = count < 10 ? 1 : count / 10;
    for (std::size_t i = 0; i < count; i += step) {
        if (distanceToPath(a.points[i], b) <= distance)
            return true;
    }
    return false;
}

double calculatePathOverlap(const Path &a, const Path &b, double widthA, double widthB)
{
    if (a.points.empty() || b.points.empty())
        return 0.0;
    const std::size_t count = a.points.size();
    // At least 20 samples, so the division by samples - 1 below never meets zero.
    const std::size_t samples = count >= 11 ? 2 * count : 20;
    // Half of both widths together: the distance at which the two strokes just touch.
    const double threshold = (widthA + widthB) / 2.0;
    std::size_t near = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        // Samples are spread evenly over the point indices, not over the length. With 3 points and
        // 20 samples, i = 10 gives 1.05, a point 5 percent of the way from the second to the
        // third.
        const double position
            = static_cast<double>(i) / static_cast<double>(samples - 1) * static_cast<double>(count - 1);
        const std::size_t index = std::min(static_cast<std::size_t>(position), count - 1);
        Point sample = a.points[index];
        const double fraction = position - static_cast<double>(index);
        if (index < count - 1 && fraction > 0.01) {
            const Point &next = a.points[index + 1];
            sample = {sample.x + (next.x - sample.x) * fraction, sample.y + (next.y - sample.y) * fraction};
        }
        if (distanceToPath(sample, b) <= threshold)
            ++near;
    }
    return static_cast<double>(near) / static_cast<double>(samples) * 100.0;
}

Path offsetPathClipper2(const Path &path, double distance)
{
    std::vector<geometry::Point2D> polygon;
    polygon.reserve(path.points.size());
    for (const Point &point : path.points)
        polygon.push_back({point.x, point.y});
    std::vector<geometry::Polygon2D> outlines;
    try {
        geometry::PolygonOffsetter offsetter;
        outlines = offsetter.offset_polygon(polygon, distance);
    } catch (const clipper::Clipper2Exception &) {
        // Coordinates the clipper can't take: the offset can't be made.
    }
    // Fewer than three points, an inward offset that leaves nothing and a clipper exception all
    // end here with the path unchanged, so a caller can't tell them apart from the result.
    if (outlines.empty())
        return path;
    Path result;
    result.color = path.color;
    result.stroke_width = path.stroke_width;
    result.opacity = path.opacity;
    result.metadata = path.metadata;
    // Only the first outline is used, and the result has points but no curve segments.
    result.points.reserve(outlines.front().size());
    for (const geometry::Point2D &point : outlines.front())
        result.points.push_back({point.x, point.y});
    return result;
}

// The share of a's painted area that b also paints, in percent, so swapping the paths can change
// the answer. A stroke of 20 mm² sharing 5 mm² gives 25.
double calculatePathOverlapClipper2(const Path &a, const Path &b, double widthA, double widthB)
{
    if (a.points.empty() || b.points.empty())
        return 0.0;
    try {
        const clipper::Paths64 areaA = paintedArea(a, widthA);
        const clipper::Paths64 areaB = paintedArea(b, widthB);
        if (areaA.empty() || areaB.empty())
            return 0.0;
        clipper::Clipper64 intersection;
        intersection.AddSubject(areaA);
        intersection.AddClip(areaB);
        clipper::Paths64 shared;
        // With the non-zero rule, area that a stroke covers twice still counts once.
        if (!intersection.Execute(clipper::ClipType::Intersection, clipper::FillRule::NonZero, shared)
            || shared.empty())
            return 0.0;
        const double paintedA = squareMillimetres(areaA);
        // Keeps the division below away from an area close to zero.
        if (paintedA < kSmallestPaintedArea)
            return 0.0;
        return squareMillimetres(shared) / paintedA * 100.0;
    } catch (const clipper::Clipper2Exception &) {
        return 0.0;
    }
}

// One path is the outline grown and the other the outline shrunk. If nothing is left after
// shrinking, the second is the source path at the brush width.
std::pair<Path, Path> generateOverlappingPathsClipper2(const Path &path, double brushWidth, double overlap)
{
    return overlappingPair(path, brushWidth, overlap, offsetPathClipper2);
}

}  // namespace tracewright
