/*
 * Checks how sharp vertices of a polyline are replaced by Bezier curves or arcs, first through
 * whole paths and then through the functions that shape a single corner. A corner curve starts on
 * the incoming arm and ends on the outgoing one, at a distance bounded by the brush-dependent
 * radius and by 0.4 of the shorter arm. Most checks rely on point counts and fixed indices, so a
 * change in the number of points per curve shifts the expected positions too.
 */
#include <gtest/gtest.h>

#include "tracewright/geometry/CornerSmoothing.h"

#include <cmath>

using namespace tracewright;

namespace {

using P = cv::Point_<float>;

double distance(const P &a, const P &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

void expectNear(const P &actual, const P &expected, const char *what)
{
    // Coordinates near 10 have a float spacing of about 1e-6, so 1e-5 leaves room for a few
    // rounding steps.
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
}

PathSmoothingConfig arcs(int segments = 5)
{
    PathSmoothingConfig config;
    // Beziers are what a default config produces, so arcs have to be asked for.
    config.use_bezier = false;
    config.arc_segments = segments;
    return config;
}

}  // namespace

// The angle is the change of direction at the middle point, not the angle between the arms: going
// straight on gives 0 and turning back gives 180. It has no sign, so left and right turns both
// give 90.
TEST(CornerSmoothing, DeflectionAndTolerance)
{
    EXPECT_NEAR(calculate_angle({0, 0}, {1, 0}, {2, 0}), 0.0, 1e-9);
    EXPECT_NEAR(calculate_angle({0, 0}, {1, 0}, {0, 0}), 180.0, 1e-9);
    EXPECT_NEAR(calculate_angle({0, 0}, {1, 0}, {1, 5}), 90.0, 1e-9);
    EXPECT_NEAR(calculate_angle({0, 0}, {1, 0}, {1, -5}), 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(calculate_adaptive_tolerance(4, 0.5), 1.0);
}

TEST(CornerSmoothing, ShortPathsComeBackUnchanged)
{
    const PathSmoothingConfig config;
    EXPECT_TRUE(smooth_path_angles({}, 1.0, config).empty());
    const SmoothPoints two {{0, 0}, {3, 4}};
    EXPECT_EQ(smooth_path_angles(two, 1.0, config), two);
}

TEST(CornerSmoothing, RadiusFollowsTheBrushWidth)
{
    // The curve of a right angle with long arms ends at distance R up the outgoing arm.
    const SmoothPoints corner {{0, 0}, {10, 0}, {10, 10}};
    // The three pairs lie on R = 0.03 + 0.12 × width: width 1 gives 0.15, width 3 gives 0.39 and
    // width 0.2 gives 0.054.
    for (auto [width, radius] : {std::pair {1.0, 0.15}, std::pair {3.0, 0.39}, std::pair {0.2, 0.054}}) {
        const SmoothPoints out = smooth_path_angles(corner, width, PathSmoothingConfig {});
        // The start point, ten curve points and the end point make 12, so index 10 is the curve's
        // last point.
        ASSERT_EQ(out.size(), 12u) << width;
        EXPECT_NEAR(out[10].y, radius, 1e-6) << width;
        EXPECT_FLOAT_EQ(out[10].x, 10.0f) << width;
        EXPECT_EQ(out.front(), corner.front());
        EXPECT_EQ(out.back(), corner.back());
    }
}

TEST(CornerSmoothing, ThresholdAndMethodDecideWhatAVertexBecomes)
{
    const SmoothPoints rightAngle {{0, 0}, {10, 0}, {10, 10}};
    // Deflection 170: the outgoing arm nearly doubles back.
    const P hairpinEnd {10.0f - 10.0f * std::cos(0.174533f), 10.0f * std::sin(0.174533f)};
    const SmoothPoints hairpin {{0, 0}, {10, 0}, hairpinEnd};
    const SmoothPoints straight {{0, 0}, {5, 0}, {10, 0}};
    PathSmoothingConfig fills;
    // Equals the deflection of the right angle, so it shows that a vertex must lie below the
    // threshold to be rounded.
    fills.angle_threshold = 90.0;

    struct Case
    {
        const char *name;
        SmoothPoints input;
        PathSmoothingConfig config;
        std::size_t size;
    };
    const std::vector<Case> cases {
        {"right angle, Bezier", rightAngle, {}, 12},
        {"right angle, arc of five", rightAngle, arcs(), 7},
        {"right angle stays sharp at threshold 90", rightAngle, fills, 3},
        {"hairpin stays sharp at 150", hairpin, {}, 3},
        {"straight vertex vanishes under arcs", straight, arcs(), 2},
        {"straight vertex becomes ten points under Beziers", straight, {}, 12},
        {"negative arc count drops the vertex", rightAngle, arcs(-1), 2},
        {"arc count 0 is taken as one segment", rightAngle, arcs(0), 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(smooth_path_angles(c.input, 1.0, c.config).size(), c.size) << c.name;

    for (const P &p : smooth_path_angles(straight, 1.0, {}))
        EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(CornerSmoothing, ZeroLengthArmDropsTheVertex)
{
    // The middle points are 1e-7 apart. That gap is an arm of both vertices, so both go and only
    // the path's ends remain.
    const SmoothPoints input {{0, 0}, {5, 0}, {5, 1e-7f}, {5, 5}};
    for (const PathSmoothingConfig &config : {PathSmoothingConfig {}, arcs()})
        EXPECT_EQ(smooth_path_angles(input, 1.0, config), (SmoothPoints {{0, 0}, {5, 5}}));
}

TEST(CornerSmoothing, CornerCurvesStopAtTheShorterArmsFraction)
{
    // Shorter arm 0.5: d = min(0.4 × 0.5, 0.39) = 0.2.
    const SmoothPoints bezier = apply_bezier_corner_smoothing({0, 0}, {10, 0}, {10, 0.5f}, 0.39, 10);
    ASSERT_EQ(bezier.size(), 11u);
    expectNear(bezier.front(), {9.8f, 0}, "Bezier start");
    expectNear(bezier.back(), {10, 0.2f}, "Bezier end");
    // With the corner as control point, the middle is a quarter of each end plus half the corner:
    // x = 0.25 × 9.8 + 0.5 × 10 + 0.25 × 10 = 9.95 and y = 0.25 × 0.2 = 0.05.
    expectNear(bezier[5], {9.95f, 0.05f}, "Bezier middle");

    const SmoothPoints arc = apply_arc_corner_smoothing({0, 0}, {10, 0}, {10, 0.5f}, 0.39, 4);
    ASSERT_EQ(arc.size(), 5u);
    expectNear(arc.front(), {9.8f, 0}, "arc start");
    expectNear(arc.back(), {10, 0.2f}, "arc end");
    // A right angle: a true quarter circle about (9.8, 0.2).
    for (const P &p : arc)
        EXPECT_NEAR(distance(p, {9.8f, 0.2f}), 0.2, 1e-5);

    // A negative segment count yields no points, while an arm of length zero yields just the
    // corner itself.
    EXPECT_EQ(apply_bezier_corner_smoothing({0, 0}, {10, 0}, {10, 5}, 0.39, -1), SmoothPoints {});
    EXPECT_EQ(apply_bezier_corner_smoothing({10, 0}, {10, 0}, {10, 5}, 0.39, 10), SmoothPoints {P(10, 0)});
}

TEST(CornerSmoothing, GentleArcBendsGetASmallerRadius)
{
    // Deflection 22.5°: the radius 0.4 is halved, and the arc lies on a circle of radius 0.2.
    const double a = 22.5 * 3.14159265358979 / 180.0;
    const P next(static_cast<float>(10 + 10 * std::cos(a)), static_cast<float>(10 * std::sin(a)));
    const SmoothPoints arc = apply_arc_corner_smoothing({0, 0}, {10, 0}, next, 0.4, 4);
    ASSERT_EQ(arc.size(), 5u);
    const double ab = distance(arc[0], arc[2]), bc = distance(arc[2], arc[4]), ca = distance(arc[4], arc[0]);
    const double twiceArea = std::abs(
        (arc[2].x - arc[0].x) * (arc[4].y - arc[0].y) - (arc[2].y - arc[0].y) * (arc[4].x - arc[0].x));
    // The circle through three points has radius abc / (4 × area). With twice the area at hand,
    // the divisor becomes 2 × twiceArea.
    EXPECT_NEAR(ab * bc * ca / (2.0 * twiceArea), 0.2, 2e-3);
}

TEST(CornerSmoothing, NeighboursAreTheInputPoints)
{
    // Two corners 0.3 apart: each uses the original points around it.
    const SmoothPoints input {{0, 0}, {10, 0}, {10, 0.3f}, {20, 0.3f}};
    const SmoothPoints out = smooth_path_angles(input, 1.0, {});
    // Each of the two corners adds ten points between the path's ends: 1 + 10 + 10 + 1 = 22. The
    // corner curves therefore end at indices 10 and 20.
    ASSERT_EQ(out.size(), 22u);
    // Second corner: d = min(0.4 × 0.3, 0.15) = 0.12 along each arm.
    expectNear(out[10], {10, 0.12f}, "first corner end");
    expectNear(out[20], {10.12f, 0.3f}, "second corner end");
}

TEST(CornerSmoothing, ClosedSquareStaysClosedAtTheStartCornersCurve)
{
    const SmoothPoints square {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const SmoothPoints out = smooth_path_angles(square, 1.0, {});
    // The start corner is rounded too and keeps its first curve point, so it fills indices 0 to
    // 10. The other three corners add ten points each and the closing copy of the first point
    // makes 11 + 30 + 1 = 42. With arcs of five segments the same sum is 6 + 15 + 1 = 22.
    ASSERT_EQ(out.size(), 42u);
    expectNear(out.front(), {0, 0.15f}, "start");
    EXPECT_EQ(out.front(), out.back());
    expectNear(out[10], {0.15f, 0}, "end of the start corner");

    const SmoothPoints arcSquare = smooth_path_angles(square, 1.0, arcs());
    ASSERT_EQ(arcSquare.size(), 22u);
    EXPECT_EQ(arcSquare.front(), arcSquare.back());
}

TEST(CornerSmoothing, CollectionKeepsCountAndOrder)
{
    // The empty path in the middle must keep its slot, so that results can be matched to inputs by
    // index.
    const std::vector<SmoothPoints> paths {{{0, 0}, {10, 0}, {10, 10}}, {}, {{1, 1}, {2, 2}}};
    const auto out = smooth_path_collection(paths, 1.0, {});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], smooth_path_angles(paths[0], 1.0, {}));
    EXPECT_TRUE(out[1].empty());
    EXPECT_EQ(out[2], paths[2]);
}
