/*
 * Grows and shrinks closed polygons given in millimetres, and fills an area with rings by
 * shrinking it again and again until nothing is left. The work is done by the Clipper library on
 * an integer grid. Each round passes its clipper paths straight to the next, while a copy in
 * millimetres goes into the result with its length. The settings and the offsetter built from them
 * live together in Impl and are replaced together. The static helpers for area, length and
 * direction use none of that state.
 */
#include "tracewright/geometry/PolygonOffsetter.h"

#include <algorithm>
#include <cmath>

#include "geometry/ClipperGrid.h"
#include "tracewright/geometry/ClipperAdapter.h"

namespace tracewright::geometry {

namespace {

constexpr std::size_t kDefaultIterationLimit = 1000;

// Coordinates are cut to the grid, so a polygon that goes through the clipper comes back at grid
// precision.
clipper::Path64 to_clipper_path(const Polygon2D &polygon)
{
    clipper::Path64 path;
    path.reserve(polygon.size());
    for (const Point2D &point : polygon)
        path.push_back({truncateToClipperGrid(point.x), truncateToClipperGrid(point.y)});
    return path;
}

Polygon2D from_clipper_path(const clipper::Path64 &path)
{
    Polygon2D polygon;
    polygon.reserve(path.size());
    for (const clipper::Point64 &point : path)
        polygon.push_back({fromClipperGrid(point.x), fromClipperGrid(point.y)});
    return polygon;
}

// Any number other than 1 or 2 gives round joins.
clipper::JoinType toJoinType(int joinType)
{
    switch (joinType) {
    case 1:
        return clipper::JoinType::Miter;
    case 2:
        return clipper::JoinType::Square;
    default:
        return clipper::JoinType::Round;
    }
}

// A limit of 0 means the default, not that no rounds are run.
std::size_t iterationLimit(const OffsetConfig &config)
{
    return config.max_iterations == 0 ? kDefaultIterationLimit : config.max_iterations;
}

// Sets only the message; the other fields keep their defaults.
OffsetResult failure(std::string message)
{
    OffsetResult result;
    result.error_message = std::move(message);
    return result;
}

// The two checks both infills make, in the order they make them.
std::string checkInfillInput(const Polygon2D &boundary, double brushWidth)
{
    // An empty string means that the input passed.
    if (boundary.size() < 3)
        return "Boundary polygon must have at least 3 points";
    // Written this way round so that a NaN width is refused too.
    if (!(brushWidth > 0.0))
        return "Brush width must be positive";
    return {};
}

// Appends rings to the result, reversing them first when asked.
void appendRings(OffsetResult &result, std::vector<Polygon2D> rings, bool reverse)
{
    for (Polygon2D &ring : rings) {
        if (reverse)
            PolygonOffsetter::reverse_polygon(ring);
        // The length has to be read before the ring is moved away on the next line.
        result.total_length += PolygonOffsetter::calculate_perimeter(ring);
        result.rings.push_back(std::move(ring));
    }
}

std::vector<Polygon2D> fromClipperPaths(const clipper::Paths64 &paths)
{
    std::vector<Polygon2D> polygons;
    polygons.reserve(paths.size());
    for (const clipper::Path64 &path : paths)
        polygons.push_back(from_clipper_path(path));
    return polygons;
}

}  // namespace

struct PolygonOffsetter::Impl
{
    // The miter limit is a ratio and needs no scaling, but the arc tolerance is a length and is
    // turned into grid units.
    explicit Impl(const OffsetConfig &settings)
        : config(settings)
        , offsetter(settings.miter_limit, settings.arc_tolerance * kClipperUnitsPerMillimetre)
    { }

    // Offsets the paths as closed polygons and keeps those of at least three
    // points and `min_area`, in the clipper's order.
    clipper::Paths64 perform_offset(const clipper::Paths64 &paths, double distance)
    {
        // The offsetter is reused between calls. Without this, the paths of the previous call
        // would be offset again.
        offsetter.Clear();
        offsetter.AddPaths(paths, toJoinType(config.join_type), clipper::EndType::Polygon);
        clipper::Paths64 solution;
        // A positive distance grows the polygons, a negative one shrinks them.
        offsetter.Execute(distance * kClipperUnitsPerMillimetre, solution);
        clipper::Paths64 kept;
        for (clipper::Path64 &path : solution) {
            if (path.size() < 3)
                continue;
            // The area is compared in square millimetres and without its sign, because holes are
            // wound the other way. A hole below the minimum is dropped as well, so the next round
            // no longer goes around it.
            if (std::fabs(calculate_area(from_clipper_path(path))) < config.min_area)
                continue;
            kept.push_back(std::move(path));
        }
        return kept;
    }

    OffsetConfig config;
    clipper::ClipperOffset offsetter;
};

PolygonOffsetter::PolygonOffsetter(const OffsetConfig &config)
    : m_impl(std::make_unique<Impl>(config))
{ }

// Defined here because unique_ptr needs the complete Impl to destroy it.
PolygonOffsetter::~PolygonOffsetter() = default;

// Can return several polygons, as shrinking a narrow-waisted shape may split it. Clipper
// exceptions pass on to the caller.
std::vector<Polygon2D> PolygonOffsetter::offset_polygon(const Polygon2D &polygon, double distance)
{
    if (polygon.size() < 3)
        return {};
    return fromClipperPaths(m_impl->perform_offset({to_clipper_path(polygon)}, distance));
}

OffsetResult PolygonOffsetter::generate_concentric_infill(const Polygon2D &boundary, double brush_width)
{
    if (std::string error = checkInfillInput(boundary, brush_width); !error.empty())
        return failure(std::move(error));
    const OffsetConfig &config = m_impl->config;
    // With a brush of 2, a factor of 0.9 and an offset of 0.1, the rings lie 1.9 apart.
    const double step = brush_width * config.spacing_factor + config.spacing_offset;

    OffsetResult result;
    // The boundary itself is the first ring, kept exactly as given and never reversed.
    appendRings(result, {boundary}, false);
    clipper::Paths64 current {to_clipper_path(boundary)};
    const std::size_t limit = iterationLimit(config);
    // Starts at 1 because the boundary counts as a round: a limit of 1000 allows 999 offsets. The
    // limit also ends the loop if the step doesn't shrink the rings.
    for (std::size_t round = 1; round < limit; ++round) {
        clipper::Paths64 rings = m_impl->perform_offset(current, -step);
        if (rings.empty())
            break;
        appendRings(result, fromClipperPaths(rings), config.reverse_inner_rings);
        current = std::move(rings);
    }
    // Counts rings, not rounds; a round that splits the area adds more than one.
    result.ring_count = result.rings.size();
    result.success = true;
    return result;
}

OffsetResult PolygonOffsetter::generate_concentric_infill_with_holes(
    const Polygon2D &boundary, const std::vector<Polygon2D> &holes, double brush_width)
{
    if (std::string error = checkInfillInput(boundary, brush_width); !error.empty())
        return failure(std::move(error));
    const OffsetConfig &config = m_impl->config;
    const double step = brush_width * config.spacing_factor + config.spacing_offset;

    clipper::Paths64 clips;
    for (const Polygon2D &hole : holes) {
        // Holes of fewer than three points enclose nothing and are skipped.
        if (hole.size() >= 3)
            clips.push_back(to_clipper_path(hole));
    }
    clipper::Clipper64 difference;
    difference.AddSubject({to_clipper_path(boundary)});
    difference.AddClip(clips);
    clipper::Paths64 current;
    // Also fails when the holes cover the whole boundary, as no area is left to fill.
    if (!difference.Execute(clipper::ClipType::Difference, clipper::FillRule::NonZero, current)
        || current.empty())
        return failure("Failed to create region with holes");

    OffsetResult result;
    const std::size_t limit = iterationLimit(config);
    for (std::size_t round = 0; round < limit && !current.empty(); ++round) {
        // Unlike the version without holes, the boundary isn't a ring here: the first rings lie
        // one step inside the area, with the outline moving in and the holes growing.
        clipper::Paths64 rings = m_impl->perform_offset(current, -step);
        // If the first offset already leaves nothing, the result is still a success, with no
        // rings.
        if (rings.empty())
            break;
        // The rings of the first round keep their direction, as the boundary does in the version
        // without holes.
        appendRings(result, fromClipperPaths(rings), config.reverse_inner_rings && round > 0);
        current = std::move(rings);
    }
    result.ring_count = result.rings.size();
    result.success = true;
    return result;
}

void PolygonOffsetter::set_config(const OffsetConfig &config)
{
    // The offsetter takes its limits when it is built, so a change of settings needs a new Impl.
    // References from get_config obtained earlier end with the old one.
    m_impl = std::make_unique<Impl>(config);
}

const OffsetConfig &PolygonOffsetter::get_config() const
{
    return m_impl->config;
}

// Shoelace formula with a sign: positive for counterclockwise points when y points up. The
// rectangle (0,0), (2,0), (2,1), (0,1) sums to 4 and gives 2.
double PolygonOffsetter::calculate_area(const Polygon2D &polygon)
{
    if (polygon.size() < 3)
        return 0.0;
    double twiceArea = 0.0;
    for (std::size_t i = 0, previous = polygon.size() - 1; i < polygon.size(); previous = i++)
        twiceArea += polygon[previous].x * polygon[i].y - polygon[i].x * polygon[previous].y;
    return twiceArea * 0.5;
}

// Clockwise as seen with y pointing up. Polygons without area give false.
bool PolygonOffsetter::is_clockwise(const Polygon2D &polygon)
{
    return polygon.size() >= 3 && calculate_area(polygon) < 0.0;
}

// Includes the edge from the last point back to the first, so two points give twice their
// distance.
double PolygonOffsetter::calculate_perimeter(const Polygon2D &polygon)
{
    if (polygon.size() < 2)
        return 0.0;
    double length = 0.0;
    for (std::size_t i = 0, previous = polygon.size() - 1; i < polygon.size(); previous = i++)
        length += std::hypot(polygon[i].x - polygon[previous].x, polygon[i].y - polygon[previous].y);
    return length;
}

void PolygonOffsetter::reverse_polygon(Polygon2D &polygon)
{
    std::reverse(polygon.begin(), polygon.end());
}

Polygon2D PolygonOffsetter::simplify_polygon(const Polygon2D &polygon, double tolerance)
{
    // A triangle can't lose a corner and stay a polygon, so it is returned untouched, without the
    // trip through the grid.
    if (polygon.size() < 4)
        return polygon;
    return from_clipper_path(
        clipper::SimplifyPath(to_clipper_path(polygon), tolerance * kClipperUnitsPerMillimetre));
}

}  // namespace tracewright::geometry
