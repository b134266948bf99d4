#include "SvgTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

using namespace svgtest;

namespace {

constexpr float kEps = 1e-4f;
// A point the case doesn't check.
constexpr Point kSkip {NAN, NAN};

struct PathCase
{
    const char *data;
    int npts;  // of the only path; 0 for no shape at all
    std::vector<Point> points;  // expected points from the start of the path
    Point last;
};

void expectPoints(const rvsvgcore::NSVGpath &path, const std::vector<Point> &expected)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i].x))
            continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(pointOf(path, static_cast<int>(i)).x, expected[i].x, kEps);
        EXPECT_NEAR(pointOf(path, static_cast<int>(i)).y, expected[i].y, kEps);
    }
}

const rvsvgcore::NSVGshape &onlyShape(const rvsvgcore::NSVGimage &image)
{
    EXPECT_EQ(shapesOf(image).size(), 1u);
    return *image.shapes;
}

}  // namespace

TEST(SvgPathData, CommandsBuildCubicChains)
{
    const PathCase cases[] = {
        {"M10 10 L20 10", 4, {{10, 10}, {13.333333f, 10}, {16.666667f, 10}, {20, 10}}, {20, 10}},
        {"M0 0 L10 0 L10 10 Z", 10, {{0, 0}, kSkip, kSkip, {10, 0}, kSkip, kSkip, {10, 10}}, {0, 0}},
        {"M0 0 10 0 10 10", 7, {{0, 0}, kSkip, kSkip, {10, 0}}, {10, 10}},
        {"L10 10 M0 0 L5 5", 4, {{0, 0}}, {5, 5}},
        {"m10 10 l5 0 h5 v5 z", 13,
            {{10, 10}, kSkip, kSkip, {15, 10}, kSkip, kSkip, {20, 10}, kSkip, kSkip, {20, 15}}, {10, 10}},
        {"M10 10 H20 V30", 7, {{10, 10}, kSkip, kSkip, {20, 10}}, {20, 30}},
        {"M.5.5L-5-5", 4, {{0.5f, 0.5f}}, {-5, -5}}, {"M1e1,0 l1e1-1e1", 4, {{10, 0}}, {20, -10}},
        // Quadratics become cubics with control points 2/3 of the way to Q.
        {"M0 0 Q3 3 6 0 T12 0", 7, {{0, 0}, {2, 2}, {4, 2}, {6, 0}, {8, -2}, {10, -2}}, {12, 0}},
        {"M0 0 q3 3 6 0 t6 0", 7, {{0, 0}, {2, 2}, {4, 2}, {6, 0}, {8, -2}, {10, -2}}, {12, 0}},
        {"M0 0 C1 1 2 1 3 0 S5 -1 6 0", 7, {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}}, {6, 0}},
        {"M0 0 c1 1 2 1 3 0 s2 -1 3 0", 7, {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}}, {6, 0}},
        // S after Q reflects the quadratic control point, T after C the cubic's second one.
        {"M0 0 Q3 3 6 0 S11 -1 12 0", 7, {{0, 0}, {2, 2}, {4, 2}, {6, 0}, {9, -3}, {11, -1}}, {12, 0}},
        {"M0 0 C1 1 2 1 3 0 T6 0", 7,
            {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {3.6666667f, -0.6666667f}, {4.6666667f, -0.6666667f}}, {6, 0}},
        // S after L has no stored control point but the current point.
        {"M0 0 L3 0 S5 1 6 0", 7, {{0, 0}, kSkip, kSkip, {3, 0}, {3, 0}, {5, 1}}, {6, 0}},
        {"M0 0 L3 0 Z L0 5", 11, {{0, 0}, kSkip, kSkip, {3, 0}},
            {0, 5}},  // continues from the start, a second path
        {"M0 0 Z", 0, {}, {}}, {"M0 0", 0, {}, {}}, {"L1 1 C1 1 2 2 3 3", 0, {}, {}},
        {"M0 0 X5 5 L1 0", 4, {{0, 0}}, {1, 0}},  // numbers after an unknown letter are dropped
        {"M0 0 L1 0 2", 4, {{0, 0}}, {1, 0}},  // an incomplete pair is dropped
        {"M0 0 Z 5 5 L1 0", 4, {{0, 0}}, {1, 0}},  // numbers after Z are dropped
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.data);
        const auto image = parseBody(std::string(R"(<path d=")") + c.data + R"("/>)");
        ASSERT_TRUE(image);
        if (c.npts == 0) {
            EXPECT_EQ(image->shapes, nullptr);
            continue;
        }
        const rvsvgcore::NSVGshape &shape = onlyShape(*image);
        const rvsvgcore::NSVGpath &path = *shape.paths;
        if (path.next) {
            EXPECT_EQ(path.npts + path.next->npts, c.npts);
            EXPECT_NEAR(lastPointOf(*path.next).x, c.last.x, kEps);
            EXPECT_NEAR(lastPointOf(*path.next).y, c.last.y, kEps);
            EXPECT_EQ(shape.lastPath, path.next);
        } else {
            EXPECT_EQ(path.npts, c.npts);
            EXPECT_EQ(shape.lastPath, &path);
            EXPECT_NEAR(lastPointOf(path).x, c.last.x, kEps);
            EXPECT_NEAR(lastPointOf(path).y, c.last.y, kEps);
            EXPECT_EQ(path.end[0], lastPointOf(path).x);
            EXPECT_EQ(path.end[1], lastPointOf(path).y);
        }
        expectPoints(path, c.points);
    }
}

TEST(SvgPathData, SubpathsBecomePathsInTheOrderTheyWereFinished)
{
    const auto image = parseBody(R"(<path d="M0 0 L1 0 M5 5 L6 5 Z M9 9 L9 8"/>)");
    ASSERT_TRUE(image);
    const auto paths = pathsOf(onlyShape(*image));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(pointOf(*paths[0], 0).x, 0.0f);
    EXPECT_EQ(pointOf(*paths[1], 0).x, 5.0f);
    EXPECT_EQ(paths[1]->npts, 7);
    EXPECT_EQ(pointOf(*paths[2], 0).x, 9.0f);
}

TEST(SvgPathData, BoxesAreTightAroundTheCurve)
{
    // The third and fourth: a later curve with its control points inside the
    // box so far (its own dip stays inside too), then one whose dip reaches
    // past it. The last bulges in x only.
    const auto image = parseBody(R"(<path d="M0 0 C0 10 10 10 10 0"/><path d="M0 0 C3 -1 7 -1 10 0 L 20 5"/>)"
                                 R"(<path d="M0 0 L10 10 L10 5 C10 0 0 0 0 5"/>)"
                                 R"(<path d="M0 0 L10 10 L10 5 C10 -10 0 -10 0 5"/>)"
                                 R"(<path d="M0 0 C10 0 10 10 0 10"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 5u);
    // The curve peaks at t = 0.5: 0.375 x 10 + 0.375 x 10 = 7.5, below the control points.
    const float expected[4] = {0, 0, 10, 7.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(shapes[0]->paths->bounds[i], expected[i], kEps);
        EXPECT_NEAR(shapes[0]->bounds[i], expected[i], kEps);
    }
    EXPECT_NEAR(shapes[1]->bounds[1], -0.75f, kEps);
    EXPECT_NEAR(shapes[1]->bounds[3], 5.0f, kEps);
    const float inside[4] = {0, 0, 10, 10};
    const float past[4] = {0, -6.25f, 10, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(shapes[2]->paths->bounds[i], inside[i], kEps);
        EXPECT_NEAR(shapes[3]->paths->bounds[i], past[i], kEps);
    }
    const float bulge[4] = {0, 0, 7.5f, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shapes[4]->paths->bounds[i], bulge[i], kEps);
}

// Solving one axis alone must give the bits that solving both side by side
// gives, or boxes would change with which axes a segment needs solved.
TEST(SvgPathData, OneAxisSolveMatchesTheSolveOfBoth)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
    for (int round = 0; round < 2000; ++round) {
        float segment[8];
        for (float &value : segment)
            value = coordinate(random);
        // Every few rounds a quadratic (whole numbers, so that it stays one)
        // or a straight axis.
        if (round % 5 == 1) {
            for (float &value : segment)
                value = std::round(value);
            segment[6] = segment[0] + 3.0f * (segment[4] - segment[2]);
        }
        if (round % 7 == 2)
            segment[3] = segment[5] = segment[7] = segment[1];
        float both[4] = {segment[0], segment[1], segment[0], segment[1]};
        rvsvgcore::nsvgWidenByCubic(both, segment);
        for (int axis = 0; axis < 2; ++axis) {
            float alone[4] = {segment[0], segment[1], segment[0], segment[1]};
            rvsvgcore::nsvgWidenAxisByCubic(alone, segment, axis);
            EXPECT_EQ(std::bit_cast<uint32_t>(alone[axis]), std::bit_cast<uint32_t>(both[axis])) << round;
            EXPECT_EQ(std::bit_cast<uint32_t>(alone[axis + 2]), std::bit_cast<uint32_t>(both[axis + 2])) << round;
            // The other axis is left as it was.
            EXPECT_EQ(alone[1 - axis], segment[1 - axis]);
            EXPECT_EQ(alone[3 - axis], segment[1 - axis]);
        }
    }
}

TEST(SvgArcs, HalfCircleTakesFourSegmentsEndingExactly)
{
    const auto image = parseBody(R"(<path d="M0 0 A10 10 0 0 1 20 0"/>)");
    ASSERT_TRUE(image);
    const rvsvgcore::NSVGpath &path = *onlyShape(*image).paths;
    ASSERT_EQ(path.npts, 13);
    // Sweep 1 turns through the top (y negative with y pointing down).
    expectPoints(path,
        {{0, 0}, kSkip, kSkip, {2.9289322f, -7.0710678f}, kSkip, kSkip, {10, -10}, kSkip, kSkip,
            {17.071068f, -7.0710678f}});
    EXPECT_EQ(lastPointOf(path).x, 20.0f);
    EXPECT_EQ(lastPointOf(path).y, 0.0f);
    // First control point: along the tangent at the start, 4/3 tan(pi/16) x r.
    EXPECT_NEAR(pointOf(path, 1).x, 0.0f, kEps);
    EXPECT_NEAR(pointOf(path, 1).y, -2.652165f, kEps);
}

TEST(SvgArcs, SegmentCountFlagsAndDegenerateArcs)
{
    struct Case
    {
        const char *data;
        int npts;
        Point mid;  // point 3
        Point last;
    };
    const Case cases[] = {
        {"M10 0 A10 10 0 0 1 0 10", 7, {7.0710678f, 7.0710678f},
            {0, 10}},  // quarter turn: exactly 2 segments
        {"M10 0 A10 10 0 1 0 0 10", 19, {7.0710678f, -7.0710678f}, {0, 10}},  // large arc the other way: 6
        {"M0 0 A0 10 0 0 1 20 0", 4, {20, 0}, {20, 0}},  // rx 0: a line
        {"M0 0 A10 10 0 0 1 0 0", 4, kSkip, {0, 0}},  // zero chord: a zero-length line
        {"M0 0 A1 1 0 0 1 20 0", 13, {2.9289322f, -7.0710678f}, {20, 0}},  // radii grow to fit
        {"M0 0 a10 10 0 0 1 20 0", 13, {2.9289322f, -7.0710678f}, {20, 0}},
        {"M0 0 A10 10 90 0 1 20 0", 13, {2.9289322f, -7.0710678f}, {20, 0}},
        {"M0 0 A10 10 0 0,0 20,0", 13, {2.9289322f, 7.0710678f}, {20, 0}},
        {"M0 0 a25,25 0 1,0 50,0", 13, {7.3223305f, 17.677670f}, {50, 0}},
        {"M0 0 a25,25 0 1050,0", 13, {7.3223305f, 17.677670f}, {50, 0}},  // flags without separators
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        const auto image = parseBody(std::string(R"(<path d=")") + c.data + R"("/>)");
        ASSERT_TRUE(image);
        const rvsvgcore::NSVGpath &path = *onlyShape(*image).paths;
        EXPECT_EQ(path.npts, c.npts);
        if (c.npts > 4)
            expectPoints(path, {kSkip, kSkip, kSkip, c.mid});
        EXPECT_EQ(lastPointOf(path).x, c.last.x);
        EXPECT_EQ(lastPointOf(path).y, c.last.y);
    }
}

TEST(SvgArcs, NearlyClosedLargeArcKeepsItsTurn)
{
    // Ends 0.001 apart on a radius of 10: the large arc is almost the whole circle.
    for (const char *data : {"M 50 80 A 10 10 0 1 0 49.999 80", "M 50 80 A 10 10 0 1 1 50.001 80",
             "M 50 80 A 10 20 30 1 0 49.999 80.0005"}) {
        SCOPED_TRACE(data);
        const auto image = parseBody(std::string(R"(<path d=")") + data + R"("/>)");
        ASSERT_TRUE(image);
        const rvsvgcore::NSVGpath &path = *onlyShape(*image).paths;
        EXPECT_GE(path.npts, 25);
        const float width = path.bounds[2] - path.bounds[0];
        const float height = path.bounds[3] - path.bounds[1];
        EXPECT_GT(std::max(width, height), 19.95f);
    }
    const auto image = parseBody(R"(<path d="M 50 80 A 10 10 0 1 0 49.999 80"/>)");
    const rvsvgcore::NSVGpath &circle = *onlyShape(*image).paths;
    EXPECT_NEAR(circle.bounds[2] - circle.bounds[0], 20.0f, 0.05f);
    EXPECT_NEAR(circle.bounds[3] - circle.bounds[1], 20.0f, 0.05f);
    EXPECT_EQ(lastPointOf(circle).x, 49.999f);
    // Sweep 0 turns through the top first: every point lies on the circle about (50, 70).
    for (int i = 0; i < circle.npts; i += 3) {
        SCOPED_TRACE(i);
        const Point p = pointOf(circle, i);
        EXPECT_NEAR(std::hypot(p.x - 50.0f, p.y - 70.0f), 10.0f, 0.05f);
    }
}

TEST(SvgBasicShapes, CircleIsEightSegmentsAndAClosingOne)
{
    const auto image = parseBody(R"(<circle r="10"/><circle cx="5" cy="5" r="-2"/><circle r="0"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    const rvsvgcore::NSVGpath &path = *shapes[0]->paths;
    ASSERT_EQ(path.npts, 28);
    expectPoints(path,
        {{10, 0}, {10, 2.652165f}, {8.9464313f, 5.1957043f}, {7.0710678f, 7.0710678f}, kSkip, kSkip,
            {0, 10}});
    EXPECT_EQ(pointOf(path, 24).x, 10.0f);
    EXPECT_EQ(pointOf(path, 24).y, 0.0f);
    EXPECT_EQ(lastPointOf(path).x, 10.0f);
    const float box[4] = {-10, -10, 10, 10};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shapes[0]->bounds[i], box[i], kEps);
    // A negative radius counts by its size.
    EXPECT_NEAR(shapes[1]->bounds[0], 3.0f, kEps);
}

TEST(SvgBasicShapes, Rects)
{
    struct Case
    {
        const char *attributes;
        int npts;  // 0: nothing drawn
        Point start, afterCorner;  // point 0 and point 9
    };
    const Case cases[] = {
        {R"(width="10" height="5")", 13, {0, 0}, {10, 0}},
        {R"(x="1" y="2" width="10" height="5" rx="2")", 40, {3, 2}, {11, 4}},  // ry taken from rx
        {R"(width="10" height="5" ry="2")", 40, {2, 0}, {10, 2}},
        {R"(width="10" height="5" rx="20")", 40, {5, 0}, {10, 2.5f}},  // clamped to 5 and 2.5
        {R"(width="10" height="5" rx="-2" ry="1")", 40, {2, 0}, {10, 1}},  // absolute values
        {R"(width="10" height="5" rx="0.000005" ry="1")", 13, {0, 0}, {10, 0}},
        {R"(width="10" height="5" rx="0.00002" ry="0.00005")", 13, {0, 0}, {10, 0}},
        {R"(width="-10" height="5")", 13, {0, 0}, {-10, 0}},  // negative sizes are drawn
        {R"(width="0" height="5")", 0, {}, {}},
        {R"(height="5")", 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto image = parseBody(std::string("<rect ") + c.attributes + "/>");
        ASSERT_TRUE(image);
        if (c.npts == 0) {
            EXPECT_EQ(image->shapes, nullptr);
            continue;
        }
        const rvsvgcore::NSVGpath &path = *onlyShape(*image).paths;
        EXPECT_EQ(path.npts, c.npts);
        expectPoints(path, {c.start});
        EXPECT_EQ(lastPointOf(path).x, c.start.x);
        EXPECT_EQ(lastPointOf(path).y, c.start.y);
        if (c.npts == 13)
            expectPoints(path, {kSkip, kSkip, kSkip, c.afterCorner});
        else
            expectPoints(
                path, {kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, c.afterCorner});
    }
}

TEST(SvgBasicShapes, RoundedCornerIsAQuarterEllipse)
{
    const auto image = parseBody(R"(<rect width="10" height="6" rx="4" ry="2"/>)");
    ASSERT_TRUE(image);
    const rvsvgcore::NSVGpath &path = *onlyShape(*image).paths;
    // Top-right corner centred on (6, 2): from (6, 0) through 45 degrees to (10, 2).
    expectPoints(path,
        {{4, 0}, kSkip, kSkip, {6, 0}, {6 + 0.2652165f * 4, 0}, kSkip,
            {6 + 4 * 0.70710678f, 2 - 2 * 0.70710678f}, kSkip, {10, 2 - 0.2652165f * 2}, {10, 2}});
}

TEST(SvgBasicShapes, EllipsesLinesAndPolys)
{
    const auto image = parseBody(R"(<ellipse cx="1" cy="2" rx="4" ry="3"/><ellipse rx="0" ry="3"/>)"
                                 R"(<line x1="1" y1="1" x2="1" y2="1" stroke="red"/>)"
                                 R"(<polygon points="0,0 10,0 10,10 5"/>)"
                                 R"(<polyline points="0 0,10 0 x 20 0"/>)"
                                 R"(<polyline points="3,3"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0]->paths->npts, 28);
    const float box[4] = {-3, -1, 5, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shapes[0]->bounds[i], box[i], kEps);
    // A zero-length line is still drawn.
    EXPECT_EQ(shapes[1]->paths->npts, 4);
    // The polygon drops the odd 5 and closes the triangle.
    EXPECT_EQ(shapes[2]->paths->npts, 10);
    expectPoints(
        *shapes[2]->paths, {{0, 0}, kSkip, kSkip, {10, 0}, kSkip, kSkip, {10, 10}, kSkip, kSkip, {0, 0}});
    // The polyline stops at the first character that isn't a number or separator.
    EXPECT_EQ(shapes[3]->paths->npts, 4);
    EXPECT_EQ(lastPointOf(*shapes[3]->paths).x, 10.0f);
}
