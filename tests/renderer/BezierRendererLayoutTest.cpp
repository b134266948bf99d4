/*
 * Checks the arithmetic behind the page preview with plain numbers and no OpenGL context:
 * framebuffer size, grid lines, artwork placement, cull boxes and capture rectangle. Each test
 * fills an input, calls a layout function and compares the result with values worked out by hand.
 * Inputs are mostly millimetres, with y counted down from the paper's top, while results come back
 * as millimetres, framebuffer pixels or a matrix into normalized device coordinates. The tests
 * share no state, but a test may change its input step by step, so later expectations in it depend
 * on the earlier assignments.
 */
#include <gtest/gtest.h>

#include <array>

#include "renderer/BezierRendererLayout.h"

namespace L = rv::renderer::BezierRendererLayout;

namespace {

TEST(BezierRendererLayout, FramebufferSizeSamplesAndTextureLimit)
{
    struct Case
    {
        int w, h;
        float renderScale;
        int maxTexture;
        int expectW, expectH, samples;
        // Stays 1 while both scaled sides fit the texture limit. 3000 x 1500 at 2 wants 6000 x
        // 3000, so both sides shrink by 4096 / 6000 to 4096 x 2048 and the proportions hold.
        float textureScale;
    } cases[] = {
        {1000, 800, 2.0f, 4096, 2000, 1600, 16, 1.0f}, {1000, 800, 4.0f, 16384, 4000, 3200, 8, 1.0f},
        {100, 80, 7.0f, 4096, 700, 560, 4, 1.0f}, {3000, 1500, 2.0f, 4096, 4096, 2048, 16, 4096.0f / 6000.0f},
        {333, 101, 1.5f, 4096, 499, 151, 16, 1.0f},  // products truncated
    };
    // The sample count falls as the scale rises: 16 at 1.5 and 2, 8 at 4, and 4 at 7. Sizes are
    // cut, not rounded: 333 * 1.5 = 499.5 gives 499.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.renderScale);
        const auto layout = L::framebufferLayout(c.w, c.h, c.renderScale, c.maxTexture);
        EXPECT_EQ(layout.width, c.expectW);
        EXPECT_EQ(layout.height, c.expectH);
        EXPECT_EQ(layout.samples, c.samples);
        EXPECT_FLOAT_EQ(layout.textureScale, c.textureScale);
    }
    EXPECT_NEAR(L::framebufferLayout(3000, 1500, 2.0f, 4096).textureScale, 0.6826667f, 1e-6f);
}

TEST(BezierRendererLayout, GridLinesStayOffThePaperEdges)
{
    L::GridInput in;
    in.paperWidth = 200.0f;
    in.paperHeight = 100.0f;
    in.intervalMM = 10.0f;
    in.framebufferWidth = 400;
    in.framebufferHeight = 200;

    const std::vector<float> vertical = L::verticalGridLinesMM(in);
    ASSERT_EQ(vertical.size(), 19u);
    EXPECT_FLOAT_EQ(vertical.front(), 10.0f);
    EXPECT_FLOAT_EQ(vertical.back(), 190.0f);
    EXPECT_EQ(L::horizontalGridLinesMM(in), (std::vector<float> {90, 80, 70, 60, 50, 40, 30, 20, 10}));
    // 19 vertical and 9 horizontal lines make 28 bands of two triangles, 28 * 6 = 168 vertices of
    // two floats each.
    EXPECT_EQ(L::gridLineVertices(in).size(), 168u * 2u);

    // Lines now count from the middle of the paper at 50 mm: first upwards from 40 to 10, then
    // from 50 itself down to 90. The order is part of the expectation.
    in.centerVertical = true;
    EXPECT_EQ(L::horizontalGridLinesMM(in), (std::vector<float> {40, 30, 20, 10, 50, 60, 70, 80, 90}));

    // A paper height that is no multiple of the interval: lines count from
    // the bottom edge, none on the top edge.
    in.centerVertical = false;
    in.paperHeight = 95.0f;
    EXPECT_EQ(L::horizontalGridLinesMM(in), (std::vector<float> {85, 75, 65, 55, 45, 35, 25, 15, 5}));

    // An interval of zero or less could never step across the paper, so it has to yield no
    // vertices at all.
    for (const float interval : {0.0f, -5.0f}) {
        in.intervalMM = interval;
        EXPECT_TRUE(L::gridLineVertices(in).empty()) << interval;
    }
}

TEST(BezierRendererLayout, GridBandsAreCentredOnTheirLines)
{
    L::GridInput in;
    in.paperWidth = 20.0f;
    in.paperHeight = 20.0f;
    in.intervalMM = 10.0f;
    // 40 px over 20 mm is 2 px per mm across, 80 px is 4 px per mm down. The differing scales
    // expose swapped axes. Half of 0.68 lies on either side of a line: 20 - 0.34 = 19.66 and 20 +
    // 0.34 = 20.34.
    in.framebufferWidth = 40;
    in.framebufferHeight = 80;
    in.lineWidthPX = 0.68f;
    const std::vector<float> v = L::gridLineVertices(in);
    // Fatal on a wrong size, because the loop below indexes all 24 floats.
    ASSERT_EQ(v.size(), 24u);
    // The vertical line at 10 mm = 20 px over the whole height, then the
    // horizontal line 10 mm from the top = 40 px over the whole width.
    const float expected[24] = {19.66f, 0, 20.34f, 0, 20.34f, 80, 19.66f, 0, 20.34f, 80, 19.66f, 80,  //
        0, 39.66f, 40, 39.66f, 40, 40.34f, 0, 39.66f, 40, 40.34f, 0, 40.34f};
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-4f) << i;
}

// Where the placement matrix sends a document point, in millimetres from the
// paper's top left.
std::array<float, 2> placeOnPaper(const L::Placement &placed, const L::PlacementInput &in, float x, float y)
{
    // The matrix is column-major, so m[12] and m[13] hold the translation. Y is not flipped on the
    // way back: -1 is the paper's top and +1 its bottom.
    const auto &m = placed.transform;
    const float ndcX = m[0] * x + m[4] * y + m[12];
    const float ndcY = m[1] * x + m[5] * y + m[13];
    return {(ndcX + 1.0f) * in.paperWidth / 2.0f, (ndcY + 1.0f) * in.paperHeight / 2.0f};
}

TEST(BezierRendererLayout, PlacementTurnsScalesAndOffsetsTheArtwork)
{
    L::PlacementInput in;
    in.paperWidth = 300.0f;
    in.paperHeight = 200.0f;
    in.documentWidth = 100.0f;
    in.documentHeight = 50.0f;
    in.svgScale = 1.5f;
    in.xOffset = 10.0f;
    in.yOffset = 20.0f;
    in.framebufferWidth = 600;
    in.framebufferHeight = 400;

    const float s = in.svgScale, xo = in.xOffset, yo = in.yOffset, ph = in.paperHeight;
    const float dw = in.documentWidth, dh = in.documentHeight;
    // Two corners and a point off the middle, so a mirrored or wrongly turned placement cannot
    // match all three.
    const std::array<std::array<float, 2>, 3> points = {{{0, 0}, {100, 0}, {30, 50}}};
    for (int r = 0; r < 4; ++r) {
        in.rotation = r;
        const auto placed = L::placement(in);
        EXPECT_FALSE(placed.unexpectedRotation);
        for (const auto &[x, y] : points) {
            SCOPED_TRACE(testing::Message() << "rotation " << r << " point " << x << "," << y);
            // The offsets run from the paper's left and bottom edges to the turned artwork.
            // Unturned, (0, 0) lands at x = 10 and y = 200 - 20 - 1.5 * 50 = 105.
            const std::array<float, 2> expected[4] = {
                {xo + s * x, ph - yo - s * (dh - y)},
                {xo + s * (dh - y), ph - yo - s * (dw - x)},
                {xo + s * (dw - x), ph - yo - s * y},
                {xo + s * y, ph - yo - s * x},
            };
            const auto got = placeOnPaper(placed, in, x, y);
            EXPECT_NEAR(got[0], expected[r][0], 1e-3f);
            EXPECT_NEAR(got[1], expected[r][1], 1e-3f);
        }
    }
}

TEST(BezierRendererLayout, CullBoxesFollowTheTurnedArtworkAndTheMargins)
{
    L::PlacementInput in;
    in.paperWidth = 300.0f;
    in.paperHeight = 200.0f;
    in.documentWidth = 100.0f;
    in.documentHeight = 50.0f;
    in.svgScale = 1.0f;
    in.xOffset = 10.0f;
    in.yOffset = 20.0f;
    in.rotation = 1;
    in.leftMargin = 5.0f;
    in.rightMargin = 6.0f;
    in.topMargin = 7.0f;
    in.bottomMargin = 8.0f;
    in.framebufferWidth = 600;
    in.framebufferHeight = 400;

    auto placed = L::placement(in);
    // 10-60 mm from the left, 80-180 mm from the top, with half a pixel slack.
    EXPECT_EQ(placed.drawingCullBox, (L::CullBox {19.5f, 120.5f, 159.5f, 360.5f}));
    // At 2 px per mm the order is left, right, top, bottom: 5 * 2 = 10, 600 - 6 * 2 = 588, 7 * 2 =
    // 14 and 400 - 8 * 2 = 384. This box gets no slack.
    EXPECT_EQ(placed.marginCullBox, (L::CullBox {10.0f, 588.0f, 14.0f, 384.0f}));
    EXPECT_FLOAT_EQ(placed.pixelsPerDocumentMM, 2.0f);

    in.useDocumentBounds = false;
    in.skipMarginColoring = true;
    placed = L::placement(in);
    // A switched-off box reaches one pixel past the framebuffer on each side, so it cuts nothing.
    EXPECT_EQ(placed.drawingCullBox, (L::CullBox {-1.0f, 601.0f, -1.0f, 401.0f}));
    EXPECT_EQ(placed.marginCullBox, (L::CullBox {-1.0f, 601.0f, -1.0f, 401.0f}));
}

TEST(BezierRendererLayout, NegativeRotationIsUnexpected)
{
    L::PlacementInput in;
    in.paperWidth = 300.0f;
    in.paperHeight = 200.0f;
    in.documentWidth = 100.0f;
    in.documentHeight = 50.0f;
    in.svgScale = 1.0f;
    in.rotation = -1;
    const auto placed = L::placement(in);
    EXPECT_TRUE(placed.unexpectedRotation);
    // The document's origin goes to the paper's top left corner. That differs from rotation 0,
    // which would put it at 200 - 50 = 150 mm, or 0.5 in y.
    EXPECT_FLOAT_EQ(placed.transform[12], -1.0f);
    EXPECT_FLOAT_EQ(placed.transform[13], -1.0f);
}

TEST(BezierRendererLayout, CaptureRectTruncatesCornerAndSize)
{
    // Corner and size are cut separately: 10.4 * 2 = 20.8 gives 20 and 250.7 * 2 = 501.4 gives
    // 501. Cutting the right edge at 522.2 instead would make the width 502.
    const auto rect = L::captureRect(10.4, 20.0, 250.7, 100.0, 2.0);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.width, 501);  // to column 520
    EXPECT_EQ(rect.height, 200);  // to row 239
}

}  // namespace
