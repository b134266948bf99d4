/*
 * Feeds hand-built NSVG shapes to flattenShapes and checks the point lists and working paths it
 * leaves in an ExtractionResult, then checks cubicRootsInUnitInterval on its own. Test points
 * travel through pathThrough or straightChain into makeShape, which links them into a shape. The
 * flatten helper clips that shape to a page of 0 to 100 on both axes, and pointsOf and
 * expectPoints turn the flat float list back into pairs for comparison. Tests that need another
 * rectangle, a null shape or a pre-filled result call flattenShapes directly.
 */
#include <gtest/gtest.h>

#include "gcodecore/paths/ShapeFlattening.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace rvsvgcore;

namespace {

struct P
{
    float x, y;
};

struct ShapeDelete
{
    void operator()(NSVGshape *shape) const { nsvgFreeShape(shape); }
};
using ShapePtr = std::unique_ptr<NSVGshape, ShapeDelete>;

// A path's bounds are the tight box of its curve; control points may reach beyond.
struct PathSpec
{
    // One start point followed by three points per cubic, so a chain of n cubics holds 3n + 1
    // points.
    std::vector<P> points;
    // In the order minX, minY, maxX, maxY, as boxOf fills them and makeShape copies them.
    std::array<float, 4> bounds;
};

// Reads points[0] before the loop, so the list must not be empty.
std::array<float, 4> boxOf(const std::vector<P> &points)
{
    std::array<float, 4> box {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const P &p : points) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    return box;
}

// Takes the box of the control points, which surrounds the curve but can be larger than its tight
// box. Tests in which that difference matters fill a PathSpec by hand.
PathSpec pathThrough(std::vector<P> points)
{
    // Has to be computed before the points are moved into the result.
    const auto bounds = boxOf(points);
    return {std::move(points), bounds};
}

// Builds a shape holding the paths in the order given. The returned pointer owns the shape and
// must outlive the flattenShapes call that reads it.
ShapePtr makeShape(const std::vector<PathSpec> &paths)
{
    ShapePtr shape(nsvgAllocShape());
    // Points at the link to fill next: first the shape's head pointer, then the next field of the
    // latest path. The first path therefore needs no special case.
    NSVGpath **tail = &shape->paths;
    for (const PathSpec &spec : paths) {
        NSVGpath *path = nsvgAllocPath(int32_t(spec.points.size()));
        for (std::size_t i = 0; i < spec.points.size(); ++i) {
            path->pts[2 * i] = spec.points[i].x;
            path->pts[2 * i + 1] = spec.points[i].y;
        }
        // The bounds are copied and not derived from the points, so a test can declare a box that
        // disagrees with its curve and so choose between the whole and the clipped route.
        std::copy(spec.bounds.begin(), spec.bounds.end(), path->bounds);
        *tail = path;
        tail = &path->next;
    }
    return shape;
}

// A straight segment as a cubic whose control points sit on its ends.
std::vector<P> straightChain(const std::vector<P> &corners)
{
    // Needs at least one corner. Two corners give four points and five give thirteen, because each
    // later corner adds three.
    std::vector<P> chain {corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i)
        chain.insert(chain.end(), {corners[i - 1], corners[i], corners[i]});
    return chain;
}

std::vector<P> pointsOf(const PointList &list)
{
    std::vector<P> points;
    for (std::size_t i = 0; i + 1 < list.points.size(); i += 2)
        points.push_back({list.points[i], list.points[i + 1]});
    return points;
}

// With the default tolerance of zero the coordinates must match exactly. A size mismatch ends only
// this helper, and the calling test carries on.
void expectPoints(const PointList &list, const std::vector<P> &expected, float tolerance = 0.0f)
{
    const std::vector<P> actual = pointsOf(list);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

ExtractionResult flatten(const std::vector<PathSpec> &paths, const MachineTransform &transform = {})
{
    // The shape is freed when this function returns, so the tests can look only at what was
    // written to the result.
    const ShapePtr shape = makeShape(paths);
    ExtractionResult result;
    flattenShapes(result, {shape.get()}, transform, 0.0f, 100.0f, 0.0f, 100.0f);
    return result;
}

// Circle of radius r about (cx, cy) in four quarter cubics, starting at angle 0.
std::vector<P> circle(float cx, float cy, float r)
{
    // The usual handle length for a quarter circle, about 0.5523 r; for r = 20 it is about 11.05.
    const float k = 4.0f / 3.0f * std::tan(std::numbers::pi_v<float> / 8.0f) * r;
    return {{cx + r, cy}, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}, {cx - k, cy + r},
        {cx - r, cy + k}, {cx - r, cy}, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}, {cx + k, cy - r},
        {cx + r, cy - k}, {cx + r, cy}};
}

}  // namespace

TEST(FlattenShapes, PathInsideComesOutWholeAndTransformed)
{
    const std::vector<P> points {{10, 20}, {15, 30}, {25, 30}, {30, 20}, {35, 10}, {45, 10}, {50, 20}};
    MachineTransform mirror;
    // Maps (x, y) to (x + 5, 100 - y), so the path's start (10, 20) lands on (15, 80) and its end
    // (50, 20) on (55, 80).
    mirror.m = {1.0, 0.0, 0.0, -1.0, 5.0, 100.0};
    const ShapePtr shape = makeShape({pathThrough(points)});
    ExtractionResult result;
    // The result starts with a polyline flag and a point list already in it; both must be gone
    // afterwards, so flattenShapes replaces old content and does not append to it.
    result.polyline = true;
    result.pointLists.push_back({{1.0f, 2.0f}, false});
    // The null entry ahead of the real shape must be passed over without producing a path.
    flattenShapes(result, {nullptr, shape.get()}, mirror, 0.0f, 100.0f, 0.0f, 100.0f);
    EXPECT_FALSE(result.polyline);
    ASSERT_EQ(result.pointLists.size(), 1u);
    std::vector<P> expected;
    for (const P &p : points)
        expected.push_back({p.x + 5.0f, 100.0f - p.y});
    expectPoints(result.pointLists[0], expected);
    EXPECT_FALSE(result.pointLists[0].closed);
    ASSERT_EQ(result.paths.size(), 1u);
    const WorkingPath &path = result.paths[0];
    EXPECT_EQ(path.pointList, 0u);
    EXPECT_EQ(path.start, (std::array<float, 2> {15.0f, 80.0f}));
    EXPECT_EQ(path.end, (std::array<float, 2> {55.0f, 80.0f}));
    EXPECT_EQ(path.link, 0);
    EXPECT_FALSE(path.closed);
}

TEST(FlattenShapes, OnlyControlPointsWithinEpsOfAnEdgeAreSnapped)
{
    // eps at 100 is 32 float spacings, about 0.00024.
    const float justOutside = 100.0001f;
    const float wellOutside = 100.5f;
    // The declared box ends at y 99, so the path counts as inside and is not cut, although two of
    // its control points lie beyond 100.
    PathSpec arch {{{20, 50}, {40, justOutside}, {60, wellOutside}, {80, 50}}, {20, 50, 80, 99}};
    const ExtractionResult result = flatten({arch});
    ASSERT_EQ(result.pointLists.size(), 1u);
    expectPoints(result.pointLists[0], {{20, 50}, {40, 100}, {60, wellOutside}, {80, 50}});
}

TEST(FlattenShapes, CircleCrossingAnEdgeIsCutAtTheCrossings)
{
    // The circle spans x 70 to 110 and its chain starts at (110, 50), off the page. The kept part
    // is thus one open run from the upper crossing round the left side to the lower one.
    const ExtractionResult result = flatten({pathThrough(circle(90, 50, 20))});
    ASSERT_EQ(result.pointLists.size(), 1u);
    const std::vector<P> points = pointsOf(result.pointLists[0]);
    ASSERT_EQ(points.size() % 3, 1u);
    // The edge is 10 from the centre, giving sqrt(400 - 100), about 17.32, so the cuts lie near y
    // 67.32 and 32.68.
    const float halfChord = std::sqrt(20.0f * 20.0f - 10.0f * 10.0f);
    EXPECT_EQ(points.front().x, 100.0f);
    EXPECT_NEAR(points.front().y, 50.0f + halfChord, 0.02f);
    EXPECT_EQ(points.back().x, 100.0f);
    EXPECT_NEAR(points.back().y, 50.0f - halfChord, 0.02f);
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](const P &p) { return p.x <= 100.0f; }));
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const P &p) { return p.x == 70.0f; }));
    EXPECT_FALSE(result.pointLists[0].closed);
}

// Out to x 105 and back, ending `rise` higher: the part beyond x 100 is
// dropped and the kept pieces are rejoined across a gap of rise / 2.
TEST(FlattenShapes, ShortGapsAreBridgedLongOnesSplit)
{
    // With the controls on the ends, x 100 is reached at t = 0.5 on both the way out and the way
    // back. Halving the cubic from 95 to 105 gives 95, 95, 97.5, 100, which is where the 97.5
    // control points come from.
    const auto path = [](float rise) {
        return pathThrough(straightChain({{90, 50}, {95, 50}, {105, 50}, {95, 50 + rise}}));
    };
    // The return crosses the edge at y 50.05, and the gap of 0.05 is filled by a straight cubic,
    // so four cubics make thirteen points.
    const ExtractionResult bridged = flatten({path(0.1f)});
    ASSERT_EQ(bridged.pointLists.size(), 1u);
    expectPoints(bridged.pointLists[0],
        {{90, 50}, {90, 50}, {95, 50}, {95, 50}, {95, 50}, {97.5f, 50}, {100, 50}, {100, 50}, {100, 50.05f},
            {100, 50.05f}, {97.5f, 50.075f}, {95, 50.1f}, {95, 50.1f}},
        1e-4f);

    // Here the gap is 0.2, too long to bridge, so each side becomes a list and a path of its own.
    const ExtractionResult split = flatten({path(0.4f)});
    ASSERT_EQ(split.pointLists.size(), 2u);
    ASSERT_EQ(split.paths.size(), 2u);
    expectPoints(split.pointLists[0],
        {{90, 50}, {90, 50}, {95, 50}, {95, 50}, {95, 50}, {97.5f, 50}, {100, 50}}, 1e-4f);
    expectPoints(split.pointLists[1], {{100, 50.2f}, {97.5f, 50.3f}, {95, 50.4f}, {95, 50.4f}}, 1e-4f);
    EXPECT_EQ(split.paths[1].pointList, 1u);
}

TEST(FlattenShapes, ClippedSliversAreDroppedWholePathsKept)
{
    // Inside the rectangle only from x 99.9 on: 0.1 wide.
    EXPECT_TRUE(flatten({pathThrough(straightChain({{99.9f, 50}, {110, 50}}))}).pointLists.empty());
    // The same 0.1 length survives when the path lies wholly inside, since the size limit applies
    // to clipped pieces only.
    EXPECT_EQ(flatten({pathThrough(straightChain({{50, 50}, {50.1f, 50}}))}).pointLists.size(), 1u);
}

// A bump 0.1 wide whose control points rise 0.25 or 0.3 (0.35 or 0.4 in
// width + height, so the curve decides): its midpoint rises three quarters of
// that, 0.1875 (under 0.3 with the width) or 0.225. The path's bounds reaching
// past the edge send it down the clipped road.
TEST(FlattenShapes, MidSizedClippedChainsAreMeasuredByTheirCurve)
{
    struct Case
    {
        float controlRise;
        bool kept;
    };
    // The sums fall on either side of 0.3: 0.1 + 0.1875 = 0.2875 is dropped and 0.1 + 0.225 =
    // 0.325 is kept.
    for (const Case &c : {Case {0.25f, false}, Case {0.3f, true}}) {
        SCOPED_TRACE(c.controlRise);
        const PathSpec bump {{{50, 50}, {50, 50 + c.controlRise}, {50.1f, 50 + c.controlRise}, {50.1f, 50}},
            {50, 50, 150, 51}};
        EXPECT_EQ(flatten({bump}).pointLists.size(), c.kept ? 1u : 0u);
    }
}

TEST(FlattenShapes, ZeroLengthClosingSegmentIsDropped)
{
    const std::vector<P> corners {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
    std::vector<P> withDegenerate = straightChain(corners);
    withDegenerate.insert(withDegenerate.end(), {{10, 10}, {10, 10}, {10, 10}});
    // Both chains start and end at (10, 10). The second has one more cubic with all its points
    // there, and must still come out as the same thirteen points.
    for (const auto &points : {straightChain(corners), withDegenerate}) {
        const ExtractionResult result = flatten({pathThrough(points)});
        ASSERT_EQ(result.pointLists.size(), 1u);
        EXPECT_TRUE(result.pointLists[0].closed);
        EXPECT_TRUE(result.paths[0].closed);
        expectPoints(result.pointLists[0], straightChain(corners));
    }
}

TEST(FlattenShapes, InvalidRectangleGivesNothing)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Ordered comparisons with NaN are false, so a check that only asks whether a maximum is below
    // its minimum would let this case through.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const ShapePtr shape = makeShape({pathThrough(straightChain({{10, 10}, {20, 20}}))});
    struct Case
    {
        const char *name;
        float minX, maxX, minY, maxY;
    };
    for (const Case &c : {Case {"maxX below minX", 100, 0, 0, 100}, Case {"maxY below minY", 0, 100, 100, 0},
             Case {"infinite", 0, inf, 0, 100}, Case {"not a number", nan, 100, 0, 100}}) {
        SCOPED_TRACE(c.name);
        ExtractionResult result;
        flattenShapes(result, {shape.get()}, {}, c.minX, c.maxX, c.minY, c.maxY);
        EXPECT_TRUE(result.pointLists.empty());
        EXPECT_TRUE(result.paths.empty());
    }
}

TEST(FlattenShapes, ShortAndOutsidePathsAreSkipped)
{
    const ExtractionResult result = flatten(
        {pathThrough({{10, 10}, {20, 20}, {30, 30}}), pathThrough(straightChain({{200, 10}, {300, 20}})),
            pathThrough(straightChain({{10, 10}, {20, 20}}))});
    ASSERT_EQ(result.pointLists.size(), 1u);
    // The index counts the lists that were kept: the third input path gets list 0, as the
    // three-point path and the one off the page leave no entry.
    EXPECT_EQ(result.paths[0].pointList, 0u);
}

TEST(FlattenShapes, SegmentMostlyOffThePageKeepsItsPartOnThePage)
{
    // Lines become cubics with their controls at the thirds: here the edge is
    // crossed within the first thousandth of the segment, yet 90 mm of it lie on the page.
    const auto line = [](P from, P to) {
        return std::vector<P> {from, {from.x + (to.x - from.x) / 3.0f, from.y + (to.y - from.y) / 3.0f},
            {from.x + 2.0f * (to.x - from.x) / 3.0f, from.y + 2.0f * (to.y - from.y) / 3.0f}, to};
    };
    const std::vector<P> outward = line({10, 50}, {91000, 50});
    // The mirrored case: y 0 is crossed only in the last thousandth, and the end is what remains.
    const std::vector<P> inward = line({50, -91000}, {50, 90});
    for (const std::vector<P> &points : {outward, inward}) {
        const ExtractionResult result = flatten({pathThrough(points)});
        ASSERT_EQ(result.pointLists.size(), 1u);
        const std::vector<P> kept = pointsOf(result.pointLists[0]);
        const P start = kept.front();
        const P end = kept.back();
        // Floats near 91000 are about 0.008 apart, so the cut cannot be expected to be exact.
        EXPECT_NEAR(std::hypot(end.x - start.x, end.y - start.y), 90.0f, 0.05f);
        for (const P &p : kept) {
            EXPECT_GE(p.x, -0.05f);
            EXPECT_LE(p.x, 100.05f);
            EXPECT_GE(p.y, -0.05f);
            EXPECT_LE(p.y, 100.05f);
        }
    }
}

TEST(CubicRoots, RealRootsInTheUnitInterval)
{
    struct Case
    {
        const char *name;
        // Coefficients from the cube down to the constant: a t^3 + b t^2 + c t + d.
        double a, b, c, d;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {"three roots", 1, -1.5, 0.6875, -0.09375, {0.25, 0.5, 0.75}},
        {"one real root", 1, 0, 1, -0.5, {0.4238537991}},
        {"triple root", 1, -1.5, 0.75, -0.125, {0.5}},
        {"quadratic", 0, 1, -0.8, 0.12, {0.2, 0.6}},
        {"linear", 0, 0, 2, -1, {0.5}},
        {"constant", 0, 0, 0, 1, {}},
        {"outside", 0, 0, 1, -2, {}},
        {"just below zero, clamped", 0, 0, 1, 5e-11, {0.0}},
        // A double root nudged apart: the discriminant is a tiny positive number.
        {"near double root", 1, -1.3, 0.51, -0.063 - 1e-6, {0.3, 0.3, 0.7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> roots = cubicRootsInUnitInterval(c.a, c.b, c.c, c.d);
        // The count matters as well as the values: the triple root is expected once, but the near
        // double root twice, although after the nudge only the root near 0.7 is strictly real.
        ASSERT_EQ(roots.size(), c.roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-4);
    }
}
