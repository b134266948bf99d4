/*
 * Follows an image through the vectorizer and back: pixels are labelled by region, each region's
 * label changes become short straight curves, a tolerance thins these out, and paths are painted
 * onto a raster again. The stages are tested one by one on images of a few pixels, with labels and
 * curves written out in full. Labels must match the image they came from, because tracing takes
 * both and looks them up together.
 */
#include <gtest/gtest.h>

#include "tracewright/svg/SimpleVectorizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tracewright;

namespace {

const Color kSimpleVectorizerRed {255, 0, 0, 255};
const Color kSimpleVectorizerBlue {0, 0, 255, 255};
const Color kSimpleVectorizerWhite {255, 255, 255, 255};

// A straight line as a cubic curve has its control points at one and two thirds of the way: from
// (0, 0) to (1, 0) they sit at x = 1/3 and 2/3. Tests compare whole segments, so these inner
// points count too.
BezierSegment straight(Point a, Point b)
{
    return {a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3}, {(2 * b.x + a.x) / 3, (2 * b.y + a.y) / 3}, b};
}

// Fills segments and leaves points empty, since the renderer draws segments alone.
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
    // Labels count up in row-major order of each region's first pixel. Equal colours share a label
    // only when they connect through a side, so the second red in "red blue red" gets 2. With a
    // negative width no pixel is visited and each one keeps -1.
    const Case cases[] = {
        {"one colour",
            {2, 2, {kSimpleVectorizerRed, kSimpleVectorizerRed, kSimpleVectorizerRed, kSimpleVectorizerRed}},
            {0, 0, 0, 0}},
        {"alpha differs",
            {2, 2, {kSimpleVectorizerRed, {255, 0, 0, 254}, kSimpleVectorizerRed, kSimpleVectorizerRed}},
            {0, 1, 0, 0}},
        {"red blue red", {3, 1, {kSimpleVectorizerRed, kSimpleVectorizerBlue, kSimpleVectorizerRed}},
            {0, 1, 2}},
        {"diagonal is not connected",
            {2, 2,
                {kSimpleVectorizerRed, kSimpleVectorizerBlue, kSimpleVectorizerBlue, kSimpleVectorizerRed}},
            {0, 1, 2, 3}},
        {"ring around a hole",
            {3, 3,
                {kSimpleVectorizerRed, kSimpleVectorizerRed, kSimpleVectorizerRed, kSimpleVectorizerRed,
                    kSimpleVectorizerBlue, kSimpleVectorizerRed, kSimpleVectorizerRed, kSimpleVectorizerRed,
                    kSimpleVectorizerRed}},
            {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"empty", {0, 5, {}}, {}},
        {"negative width", {-1, 2, {kSimpleVectorizerRed, kSimpleVectorizerRed}}, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(segment_regions(c.image), c.labels);
    }
}

TEST(SimpleVectorizer, TracesRightAndBottomSides)
{
    const Image dot {1, 1, {kSimpleVectorizerBlue}};
    const std::vector<Path> traced = trace_contours(dot, segment_regions(dot));
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].color, kSimpleVectorizerBlue);
    EXPECT_EQ(traced[0].stroke_width, 0.3);
    ASSERT_EQ(traced[0].segments.size(), 2u);
    // The image edge counts as a label change, so a lone pixel yields both segments. Each starts
    // at the pixel's own coordinates, one towards the right neighbour and one towards the lower
    // neighbour.
    EXPECT_EQ(traced[0].segments[0], straight({0, 0}, {1, 0}));
    EXPECT_EQ(traced[0].segments[1], straight({0, 0}, {0, 1}));
    EXPECT_TRUE(traced[0].points.empty());

    // Red, blue, red: the label changes at every right side and below every pixel.
    const Image row {3, 1, {kSimpleVectorizerRed, kSimpleVectorizerBlue, kSimpleVectorizerRed}};
    const std::vector<Path> three = trace_contours(row, segment_regions(row));
    // Paths follow the labels, not the colours: the two red pixels are separate regions and give a
    // path each.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].color, kSimpleVectorizerBlue);
    EXPECT_EQ(
        three[1].segments, (std::vector<BezierSegment> {straight({1, 0}, {2, 0}), straight({1, 0}, {1, 1})}));

    EXPECT_TRUE(trace_contours(row, {0, 1}).empty()) << "a short label list is refused";
    EXPECT_TRUE(trace_contours(Image {0, 0, {}}, {}).empty());
}

TEST(SimpleVectorizer, ToleranceDecidesTheCurve)
{
    const Image dot {1, 1, {kSimpleVectorizerRed}};
    // The traced corner (1, 0) lies 1 away from the line between (0, 0) and (0, 1). A tolerance of
    // 0.5 leaves two segments; 1.0 leaves one, with the outer end points unchanged.
    const std::vector<Path> fine = vectorize_image(dot, 0.5);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_EQ(fine[0].segments.size(), 2u);
    EXPECT_EQ(fine[0].segments.front().start, (Point {0, 0}));
    EXPECT_EQ(fine[0].segments.back().end, (Point {0, 1}));
    EXPECT_EQ(fine[0].color, kSimpleVectorizerRed);
    EXPECT_EQ(fine[0].stroke_width, 0.3);

    const std::vector<Path> coarse = vectorize_image(dot, 1.0);
    ASSERT_EQ(coarse.size(), 1u);
    // ASSERT rather than EXPECT, because segments[0] is read next.
    ASSERT_EQ(coarse[0].segments.size(), 1u);
    EXPECT_EQ(coarse[0].segments[0].start, (Point {0, 0}));
    EXPECT_EQ(coarse[0].segments[0].end, (Point {0, 1}));
}

TEST(SimpleVectorizer, RendersChordsOverTheBackground)
{
    const RasterConfig white {1.0, kSimpleVectorizerWhite};
    const Image blank = render_paths_to_image({}, 4, 3, white);
    EXPECT_EQ(blank.pixels, std::vector<Color>(12, kSimpleVectorizerWhite));

    const Image line
        = render_paths_to_image({segmentPath(kSimpleVectorizerRed, 1, {0, 0}, {10, 0})}, 20, 5, white);
    // Both ends of the chord are painted, so x = 0 … 10 makes 11 red pixels, and a width of 1
    // stays within row 0.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(
                line.pixels[y * 20 + x], y == 0 && x <= 10 ? kSimpleVectorizerRed : kSimpleVectorizerWhite)
                << x << "," << y;
    }

    // Half-transparent black over white; the alpha byte of the image stays.
    const Image half = render_paths_to_image(
        {segmentPath({0, 0, 0, 128}, 1, {1, 1}, {1, 1})}, 3, 3, {1.0, {255, 255, 255, 9}});
    // Index 4 is pixel (1, 1) of the 3 × 3 image, painted although the segment has no length.
    // White keeps 1 - 128 / 255 of its 255, which is 127.
    EXPECT_EQ(half.pixels[4], (Color {127, 127, 127, 9}));

    // Points alone are not drawn; a zero scale paints only the origin.
    Path points;
    points.color = kSimpleVectorizerRed;
    points.points = {{1, 1}, {2, 2}};
    EXPECT_EQ(
        render_paths_to_image({points}, 3, 3, white).pixels, std::vector<Color>(9, kSimpleVectorizerWhite));
    const Image origin = render_paths_to_image(
        {segmentPath(kSimpleVectorizerRed, 1, {1, 1}, {2, 2})}, 3, 3, {0.0, kSimpleVectorizerWhite});
    // At scale 0 both ends fall on (0, 0), and the stroke still covers one pixel there.
    EXPECT_EQ(origin.pixels[0], kSimpleVectorizerRed);
    EXPECT_EQ(std::count(origin.pixels.begin(), origin.pixels.end(), kSimpleVectorizerRed), 1);

    // Far-off and undefined coordinates paint nothing and read nothing outside.
    const Image far
        = render_paths_to_image({segmentPath(kSimpleVectorizerRed, 1, {1e300, -1e300}, {std::nan(""), 5}),
                                    segmentPath(kSimpleVectorizerRed, std::nan(""), {-50, -50}, {-40, -40})},
            3, 3, white);
    // The first path has huge and NaN coordinates; the second pairs a NaN width with a line that
    // lies wholly off the image.
    EXPECT_EQ(far.pixels, std::vector<Color>(9, kSimpleVectorizerWhite));
}
