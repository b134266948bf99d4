/*
 * Checks the polyline and Bézier helpers on inputs small enough to work out by hand: spline
 * fitting, simplification, curvature, and the detection of corners and inflections. Several
 * thresholds sit just either side of a limit, which fixes how the comparison treats a value on the
 * limit. Simplification is also compared with a plain recursive reference defined here, which
 * measures each interior point of a span, so a faster search has to select the same points on long
 * inputs.
 */
#include <gtest/gtest.h>

#include "tracewright/geometry/PolylineGeometry.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace tracewright;

namespace {

using Points = std::vector<Point>;

}  // namespace

TEST(CatmullRom, FewerThanTwoPointsGiveNoSegments)
{
    EXPECT_TRUE(catmull_rom_to_beziers({}).empty());
    EXPECT_TRUE(catmull_rom_to_beziers({{3, 4}}).empty());
}

TEST(CatmullRom, TwoPointsUseAQuarterTangent)
{
    // With no outer neighbours the chord (8, 4) serves as the tangent at both ends. A quarter of
    // it is (2, 1), so the controls are (0, 0) + (2, 1) and (8, 4) − (2, 1) = (6, 3).
    const auto segments = catmull_rom_to_beziers({{0, 0}, {8, 4}});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0], (BezierSegment {{0, 0}, {2, 1}, {6, 3}, {8, 4}}));
}

TEST(CatmullRom, PassesThroughEveryPointWithOneSegmentPerGap)
{
    const Points points {{0, 0}, {10, 5}, {20, -3}, {25, 7}, {40, 0}};
    const auto segments = catmull_rom_to_beziers(points);
    ASSERT_EQ(segments.size(), points.size() - 1);
    for (std::size_t k = 0; k < segments.size(); ++k) {
        EXPECT_EQ(segments[k].start, points[k]);
        EXPECT_EQ(segments[k].end, points[k + 1]);
        if (k > 0) {
            EXPECT_EQ(segments[k].start, segments[k - 1].end);
        }
    }
    // Inner tangent: control1 of the middle segment is P1 + (P2 − P0) / 4.
    EXPECT_DOUBLE_EQ(segments[1].control1.x, 10 + 20.0 / 4);
    EXPECT_DOUBLE_EQ(segments[1].control1.y, 5 - 3.0 / 4);
    // The far control mirrors this as P2 − (P3 − P1) / 4: (25, 7) − (10, 5) = (15, 2), which puts
    // it at (16.25, −3.5).
    EXPECT_DOUBLE_EQ(segments[1].control2.x, 20 - 15.0 / 4);
    EXPECT_DOUBLE_EQ(segments[1].control2.y, -3 - 2.0 / 4);
}

TEST(SimplifyPolyline, ShortListsComeBackUnchanged)
{
    // The last list holds the same point twice: equal ends are kept, not merged.
    for (const Points &points : {Points {}, Points {{1, 2}}, Points {{1, 2}, {1, 2}}})
        EXPECT_EQ(simplify_polyline(points, 0.5), points);
}

TEST(SimplifyPolyline, Cases)
{
    struct Case
    {
        const char *name;
        Points input;
        double tolerance;
        Points expected;
    };
    // A point stays only if it is strictly farther than the tolerance, which the pair of cases
    // around 1.0 pins down. In the closed list (1, 4) lies √17 ≈ 4.12 from the shared point and
    // (3, 0) only 3, so the split is at (1, 4); (3, 0) is then 12 / √17 ≈ 2.91 from the new chord
    // and goes at 3.5.
    const std::vector<Case> cases {
        {"collinear points reduce to the ends", {{0, 0}, {1, 0}, {2, 0}, {5, 0}}, 0.01, {{0, 0}, {5, 0}}},
        {"exactly at the tolerance is dropped", {{0, 0}, {1, 1}, {2, 0}}, 1.0, {{0, 0}, {2, 0}}},
        {"just above the tolerance stays", {{0, 0}, {1, 1}, {2, 0}}, 1.0 - 1e-9, {{0, 0}, {1, 1}, {2, 0}}},
        // Distance to the infinite line: 0.2, though 2 from the chord's end.
        {"beyond the chord's end near its extension", {{0, 0}, {12, 0.2}, {10, 0}}, 0.5, {{0, 0}, {10, 0}}},
        // Both interior points lie 1 from the chord: the first one is split on.
        {"ties keep the lowest index", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, {{0, 0}, {1, 1}, {3, 0}}},
        // The chord has no length: the split measures to the shared point.
        {"closed list splits at the farthest point", {{0, 0}, {3, 0}, {1, 4}, {0, 0}}, 3.5,
            {{0, 0}, {1, 4}, {0, 0}}},
        {"both halves are searched", {{0, 0}, {1, 2}, {2, 0}, {3, -2}, {4, 0}}, 0.5,
            {{0, 0}, {1, 2}, {3, -2}, {4, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(simplify_polyline(c.input, c.tolerance), c.expected) << c.name;
}

namespace {

// Every interior point measured on every split: what the block search must match.
void measureEveryPoint(
    const std::vector<Point> &p, size_t first, size_t last, double tolerance, std::vector<Point> &out)
{
    // Nothing lies strictly between the two ends, which ends the recursion.
    if (first + 1 >= last)
        return;
    const double cx = p[last].x - p[first].x, cy = p[last].y - p[first].y;
    const double c2 = cx * cx + cy * cy;
    // Starting below zero lets the first interior point win even at distance 0, so index always
    // names an interior point after the loop.
    double farthest = -1.0;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
        // The parameter is not clamped to 0..1, so the distance is to the infinite line: (12, 0.2)
        // against the chord (0, 0) to (10, 0) gives t = 1.2 and a distance of 0.2. A chord without
        // length uses t = 0, which measures to its first point and avoids dividing by zero.
        const double t = c2 != 0.0 ? ((p[i].x - p[first].x) * cx + (p[i].y - p[first].y) * cy) / c2 : 0.0;
        const double dx = p[i].x - (p[first].x + cx * t), dy = p[i].y - (p[first].y + cy * t);
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the lowest index when distances tie.
        if (d > farthest) {
            farthest = d;
            index = i;
        }
    }
    if (farthest <= tolerance)
        return;
    // Left half, split point, right half: this order emits the kept points in input order, without
    // the two ends.
    measureEveryPoint(p, first, index, tolerance, out);
    out.push_back(p[index]);
    measureEveryPoint(p, index, last, tolerance, out);
}

// Adds the ends that the recursion leaves out. Needs at least two points: an empty list has no
// front(), and a single point would come out twice.
std::vector<Point> simplifiedByMeasuringEveryPoint(const std::vector<Point> &points, double tolerance)
{
    std::vector<Point> out {points.front()};
    measureEveryPoint(points, 0, points.size() - 1, tolerance, out);
    out.push_back(points.back());
    return out;
}

}  // namespace

// Long polylines, where whole blocks of points are passed over: raster rows
// scanned back and forth, a rough walk, and mirror-image spikes whose
// distances tie exactly; the same points as measuring every one.
TEST(SimplifyPolyline, LongPolylinesKeepWhatMeasuringEveryPointKeeps)
{
    std::vector<Point> rows, walk, spikes;
    // Each row has 27 points (x = 0, 3, … 78), and odd rows run backwards from 80 to 2.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; x += 3)
            rows.push_back({double(y % 2 ? 80 - x : x), y + 0.25 * (x % 2)});
    }
    double x = 0, y = 0;
    for (int i = 0; i < 5000; ++i) {
        x += std::sin(i * 0.37) * 2.0 + std::cos(i * 0.011);
        y += std::cos(i * 0.53) * 1.5;
        walk.push_back({x, y});
    }
    // Both ends are 3 high, so the first chord is level at 3 and the two peaks of 40 each lie 37
    // from it; the earlier one, at 500, has to be split on first.
    for (int i = 0; i <= 2000; ++i)
        spikes.push_back({double(i), i == 500 || i == 1500 ? 40.0 : (i % 250 == 0 ? 3.0 : 0.0)});
    for (const auto &[name, points] : {std::pair {"rows", rows}, {"walk", walk}, {"spikes", spikes}}) {
        for (const double tolerance : {0.5, 1.0, 4.0})
            EXPECT_EQ(
                simplify_polyline(points, tolerance), simplifiedByMeasuringEveryPoint(points, tolerance))
                << name << " at " << tolerance;
    }
}

TEST(CubicCurvature, StraightAndDegenerateSegmentsAreFlat)
{
    EXPECT_EQ(cubic_curvature({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0.3), 0.0);
    // All four points coincide, so there is no tangent to divide by; the result must be 0, not
    // NaN.
    EXPECT_EQ(cubic_curvature({{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 0.5), 0.0);
}

TEST(CubicCurvature, QuarterCircleIsCloseToTheInverseRadius)
{
    const double r = 10.0;
    // Handles of about 0.55 of the radius make the cubic follow the circle closely but not
    // exactly, hence the allowance of 0.003 around a curvature of 0.1.
    const double k = 0.5522847498 * r;
    const BezierSegment arc {{r, 0}, {r, k}, {k, r}, {0, r}};
    for (double t : {0.0, 0.25, 0.5, 1.0})
        EXPECT_NEAR(cubic_curvature(arc, t), 1.0 / r, 0.03 / r) << t;
    // Clockwise and counter-clockwise read the same: the value is unsigned.
    const BezierSegment reversed {arc.end, arc.control2, arc.control1, arc.start};
    EXPECT_NEAR(cubic_curvature(reversed, 0.5), cubic_curvature(arc, 0.5), 1e-12);
}

TEST(DetectCorners, FindsTurnsAboveTheThreshold)
{
    const Points square {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // Only interior indices are reported: the list closes on (0, 0), yet neither 0 nor 4 appears.
    EXPECT_EQ(detect_corners(square, std::numbers::pi / 2 - 0.01), (std::vector<std::size_t> {1, 2, 3}));
    EXPECT_TRUE(detect_corners(square, std::numbers::pi / 2 + 0.01).empty());
    EXPECT_TRUE(detect_corners({{0, 0}, {1, 0}}, 0.0).empty());
    // A slight bend only counts at a lower threshold.
    const Points bend {{0, 0}, {1, 0}, {2, 0.1}};
    // The bend turns by atan(0.1) ≈ 0.0997 radians, between the two thresholds.
    EXPECT_TRUE(detect_corners(bend, 0.2).empty());
    EXPECT_EQ(detect_corners(bend, 0.05), (std::vector<std::size_t> {1}));
}

TEST(DetectCorners, SkipsPointsNextToAZeroLengthArm)
{
    // Indices 1 and 2 are the same point, so each has one arm without a direction and the right
    // angle there goes unreported. In the longer list index 3 has two proper arms.
    EXPECT_TRUE(detect_corners({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, 0.1).empty());
    EXPECT_EQ(detect_corners({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {2, 1}}, 0.1), (std::vector<std::size_t> {3}));
}

TEST(DetectInflections, NoSamplesGiveNothing)
{
    const BezierSegment s {{0, 0}, {1, 1}, {2, -1}, {3, 0}};
    EXPECT_TRUE(detect_inflections(s, 0).empty());
    EXPECT_TRUE(detect_inflections(s, -4).empty());
}

TEST(DetectInflections, SShapeReportsOneSampleWhereTheSignChanges)
{
    const BezierSegment s {{0, 0}, {1, 1}, {2, -1}, {3, 0}};
    const auto found = detect_inflections(s, 10);
    ASSERT_EQ(found.size(), 1u);
    // The result is a sample parameter, a multiple of 1/10, not an interpolated crossing. The true
    // crossing is at t = 0.5, where rounding decides whether that sample or the next shows the
    // change.
    EXPECT_NEAR(found[0] * 10, std::round(found[0] * 10), 1e-12);
    EXPECT_GE(found[0], 0.5);
    EXPECT_LE(found[0], 0.6);
    // A curve that bends one way throughout has none.
    EXPECT_TRUE(detect_inflections({{0, 0}, {0, 5}, {5, 10}, {10, 10}}, 10).empty());
}

TEST(DetectInflections, LeavingAZeroCurvatureCountsAtOnce)
{
    // Curvature is 0 at t = 0 (no acceleration across the start tangent).
    const BezierSegment s {{0, 0}, {1, 0}, {2, 0}, {3, 1}};
    // Here x = 3t and y = t³, so the bend grows from zero and keeps one sign: the first sample
    // after the start, 0.1, is the only one reported.
    const auto found = detect_inflections(s, 10);
    ASSERT_FALSE(found.empty());
    EXPECT_DOUBLE_EQ(found[0], 0.1);
    EXPECT_EQ(found.size(), 1u);
}
