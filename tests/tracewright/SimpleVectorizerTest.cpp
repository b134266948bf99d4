#include <gtest/gtest.h>

#include "tracewright/svg/SimpleVectorizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tracewright;

namespace {

const Color kRed {255, 0, 0, 255};
const Color kBlue {0, 0, 255, 255};
const Color kWhite {255, 255, 255, 255};

BezierSegment straight(Point a, Point b)
{
    return {a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3}, {(2 * b.x + a.x) / 3, (2 * b.y + a.y) / 3}, b};
}

Path segmentPath(const Color &color, double width, Point a, Point b)
{
    Path path;
    path.color = color;
    path.stroke_width = width;
    path.segments = {straight(a, b)};
    return path;
}

}  // namespace

TEST(SimpleVectorizer, RegionsAreFourConnectedExactColours)
{
    struct Case
    {
        const char *what;
        Image image;
        std::vector<int32_t> labels;
    };
    const Case cases[] = {
        {"one colour", {2, 2, {kRed, kRed, kRed, kRed}}, {0, 0, 0, 0}},
        {"alpha differs", {2, 2, {kRed, {255, 0, 0, 254}, kRed, kRed}}, {0, 1, 0, 0}},
        {"red blue red", {3, 1, {kRed, kBlue, kRed}}, {0, 1, 2}},
        {"diagonal is not connected", {2, 2, {kRed, kBlue, kBlue, kRed}}, {0, 1, 2, 3}},
        {"ring around a hole", {3, 3, {kRed, kRed, kRed, kRed, kBlue, kRed, kRed, kRed, kRed}},
            {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"empty", {0, 5, {}}, {}},
        {"negative width", {-1, 2, {kRed, kRed}}, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(segment_regions(c.image), c.labels);
    }
}

TEST(SimpleVectorizer, TracesRightAndBottomSides)
{
    const Image dot {1, 1, {kBlue}};
    const std::vector<Path> traced = trace_contours(dot, segment_regions(dot));
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].color, kBlue);
    EXPECT_EQ(traced[0].stroke_width, 0.3);
    ASSERT_EQ(traced[0].segments.size(), 2u);
    EXPECT_EQ(traced[0].segments[0], straight({0, 0}, {1, 0}));
    EXPECT_EQ(traced[0].segments[1], straight({0, 0}, {0, 1}));
    EXPECT_TRUE(traced[0].points.empty());

    // Red, blue, red: the label changes at every right side and below every pixel.
    const Image row {3, 1, {kRed, kBlue, kRed}};
    const std::vector<Path> three = trace_contours(row, segment_regions(row));
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].color, kBlue);
    EXPECT_EQ(
        three[1].segments, (std::vector<BezierSegment> {straight({1, 0}, {2, 0}), straight({1, 0}, {1, 1})}));

    EXPECT_TRUE(trace_contours(row, {0, 1}).empty()) << "a short label list is refused";
    EXPECT_TRUE(trace_contours(Image {0, 0, {}}, {}).empty());
}

TEST(SimpleVectorizer, ToleranceDecidesTheCurve)
{
    const Image dot {1, 1, {kRed}};
    const std::vector<Path> fine = vectorize_image(dot, 0.5);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine[0].segments.size(), 2u);
    EXPECT_EQ(fine[0].segments.front().start, (Point {0, 0}));
    EXPECT_EQ(fine[0].segments.back().end, (Point {0, 1}));
    EXPECT_EQ(fine[0].color, kRed);
    EXPECT_EQ(fine[0].stroke_width, 0.3);

    const std::vector<Path> coarse = vectorize_image(dot, 1.0);
    ASSERT_EQ(coarse.size(), 1u);
    ASSERT_EQ(coarse[0].segments.size(), 1u);
    EXPECT_EQ(coarse[0].segments[0].start, (Point {0, 0}));
    EXPECT_EQ(coarse[0].segments[0].end, (Point {0, 1}));
}

TEST(SimpleVectorizer, RendersChordsOverTheBackground)
{
    const RasterConfig white {1.0, kWhite};
    const Image blank = render_paths_to_image({}, 4, 3, white);
    EXPECT_EQ(blank.pixels, std::vector<Color>(12, kWhite));

    const Image line = render_paths_to_image({segmentPath(kRed, 1, {0, 0}, {10, 0})}, 20, 5, white);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(line.pixels[y * 20 + x], y == 0 && x <= 10 ? kRed : kWhite) << x << "," << y;
    }

    // Half-transparent black over white; the alpha byte of the image stays.
    const Image half = render_paths_to_image(
        {segmentPath({0, 0, 0, 128}, 1, {1, 1}, {1, 1})}, 3, 3, {1.0, {255, 255, 255, 9}});
    EXPECT_EQ(half.pixels[4], (Color {127, 127, 127, 9}));

    // Points alone are not drawn; a zero scale paints only the origin.
    Path points;
    points.color = kRed;
    points.points = {{1, 1}, {2, 2}};
    EXPECT_EQ(render_paths_to_image({points}, 3, 3, white).pixels, std::vector<Color>(9, kWhite));
    const Image origin = render_paths_to_image({segmentPath(kRed, 1, {1, 1}, {2, 2})}, 3, 3, {0.0, kWhite});
    EXPECT_EQ(origin.pixels[0], kRed);
    EXPECT_EQ(std::count(origin.pixels.begin(), origin.pixels.end(), kRed), 1);

    // Far-off and undefined coordinates paint nothing and read nothing outside.
    const Image far = render_paths_to_image({segmentPath(kRed, 1, {1e300, -1e300}, {std::nan(""), 5}),
                                                segmentPath(kRed, std::nan(""), {-50, -50}, {-40, -40})},
        3, 3, white);
    EXPECT_EQ(far.pixels, std::vector<Color>(9, kWhite));
}
