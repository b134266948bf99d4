/*
 * Sends ten thousand short pseudo-random strokes through culling, angle smoothing with Bézier
 * conversion, and erasing with a star-shaped polygon, where the result of one stage is the input
 * of the next. Red and green of a stroke's colour encode its index, so a path that comes out at
 * the end can be traced back to its width before erasing. The checks are bookkeeping and geometric
 * properties instead of exact coordinates: the cull counters add up, sampled curve points stay
 * outside the star, and width and colour survive.
 */
#include <gtest/gtest.h>

#include "tracewright/geometry/PolygonEraser.h"
#include "tracewright/geometry/PolylineGeometry.h"
#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/geometry/PathCullingEngine.h"

#include <cmath>
#include <map>
#include <random>

using namespace tracewright;

namespace {

constexpr double kGeometryChainPi = 3.14159265358979323846;

// A five-pointed star about (105, 148), scaled about its centre.
std::vector<Point> star(double scale)
{
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        // Even vertices lie on the outer radius and odd ones on the inner. At scale 1, i = 0 gives
        // (105, 68), 80 above the centre, and i = 1 sits 36 degrees further on at radius 32.
        const double radius = (i % 2 == 0 ? 80.0 : 32.0) * scale;
        const double angle = -kGeometryChainPi / 2 + i * kGeometryChainPi / 5;
        points.push_back({105 + radius * std::cos(angle), 148 + radius * std::sin(angle)});
    }
    return points;
}

// Even-odd rule: counts the polygon edges crossed by a ray from p towards larger x; an odd count
// means inside.
bool inside(const Point &p, const std::vector<Point> &polygon)
{
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too. With an
    // empty polygon the initial j wraps around, but the loop body does not run.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point &a = polygon[i];
        const Point &b = polygon[j];
        // The first comparison holds only when the edge's ends lie on different sides of p.y. That
        // makes b.y - a.y nonzero before the division and skips horizontal edges.
        if ((p.y < b.y) != (p.y < a.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// Evaluates the cubic in Bernstein form; t = 0 yields the start point and t = 1 the end point.
Point at(const BezierSegment &s, double t)
{
    const double u = 1 - t;
    return {u * u * u * s.start.x + 3 * u * u * t * s.control1.x + 3 * u * t * t * s.control2.x
            + t * t * t * s.end.x,
        u * u * u * s.start.y + 3 * u * u * t * s.control1.y + 3 * u * t * t * s.control2.y
            + t * t * t * s.end.y};
}

// Strokes of a few points each over an A4 sheet; the colour names the stroke.
std::vector<Path> strokes(int count)
{
    // The fixed seed makes runs repeatable, but the standard leaves the distributions' algorithm
    // open, so coordinates may differ between standard libraries. Assertions should not depend on
    // particular values.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> x(0, 210), y(0, 297), step(-8, 8);
    const double widths[] {0.2, 0.35, 0.5, 0.8, 1.2, 2.0};
    std::vector<Path> paths;
    for (int i = 0; i < count; ++i) {
        Path path;
        Point p {x(random), y(random)};
        // Steps are not clamped to the sheet: three steps of up to 8 can carry a stroke 24 beyond
        // an edge, which gives the culling out-of-range input.
        for (int k = 0; k < 4; ++k) {
            path.points.push_back(p);
            p = {p.x + step(random), p.y + step(random)};
        }
        path.stroke_width = widths[i % 6];
        // The index is split into low and high byte: stroke 9999 becomes red 15, green 39. This
        // stays unique up to 65536 strokes.
        path.color = Color {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 256), 7, 255};
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

TEST(GeometryChain, CullSmoothAndEraseAnA4Drawing)
{
    const std::vector<Path> input = strokes(10000);
    const auto culled = path::PathCullingEngine::cull_for_physical_painting(input, {}, 210, 297);
    // Kept, removed and consolidated must partition the input, with no path lost or counted twice.
    EXPECT_EQ(culled.kept_count + culled.removed_count + culled.consolidated_count, culled.input_count);
    EXPECT_EQ(culled.input_count, 10000);
    EXPECT_GT(culled.kept_count, 0);
    // Both maps have two cells per millimetre: 210 × 297 becomes 420 × 594.
    EXPECT_EQ(culled.coverage_map.size(), cv::Size(420, 594));
    EXPECT_EQ(culled.layer_count_map.size(), cv::Size(420, 594));

    // The smoothing stage: points to single precision and back, width 1 when not positive.
    std::vector<Path> smoothed = culled.paths;
    for (Path &path : smoothed) {
        SmoothPoints points;
        for (const Point &p : path.points)
            points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        // The fallback width goes to the smoothing call only; path.stroke_width keeps its value.
        const double width = path.stroke_width > 0 ? path.stroke_width : 1.0;
        path.points.clear();
        for (const auto &p : smooth_path_angles(points, width, {}))
            path.points.push_back({p.x, p.y});
        // Segments are rebuilt from the smoothed points, since the earlier ones would no longer
        // match them.
        path.segments = catmull_rom_to_beziers(path.points);
    }

    // Filled before erasing, because erasing may split or drop paths and the check below compares
    // widths across that one stage.
    std::map<std::pair<int, int>, double> widthOf;
    for (const Path &path : smoothed)
        widthOf[{path.color.r, path.color.g}] = path.stroke_width;

    const std::vector<Path> erased = erase_paths_with_polygon(smoothed, star(1.0), 0.01);
    ASSERT_FALSE(erased.empty());
    // Every output sample stays outside the star, give or take the crossing points on its edges.
    const std::vector<Point> core = star(0.999);
    // The slightly smaller star leaves a margin at the boundary: its tips reach 79.92 instead of
    // 80, so a crossing point on the true edge does not count as inside.
    for (const Path &path : erased) {
        for (const BezierSegment &segment : path.segments) {
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                ASSERT_FALSE(inside(at(segment, t), core));
        }
        const auto source = widthOf.find({path.color.r, path.color.g});
        ASSERT_NE(source, widthOf.end());
        EXPECT_EQ(path.stroke_width, source->second);
        EXPECT_EQ(path.color.b, 7);
        EXPECT_EQ(path.color.a, 255);
    }
}
