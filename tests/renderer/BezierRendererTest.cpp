// The page preview drawn for real (under the test command's X server):
// window grabs show where the curves, margins and grid land.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegularExpression>

#include <cmath>

#include "PreviewScene.h"
#include "renderer/BezierRenderer.h"
#include "rvtest/MessageCapture.h"
#include "settings/JSettings.h"

using rv::test::fillGrouping;
using rv::test::lineCurve;
using rv::test::PreviewScene;

namespace {

// The page settings a test wants, with defaults for a 300 x 200 mm paper and untouched artwork.
// Tests name just the members they change, and designated initializers must follow the declaration
// order.
struct Placement
{
    float paperX = 300.0f;
    float paperY = 200.0f;
    int rotation = 0;
    float scale = 1.0f;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float topMargin = 0.0f;
    bool useDocumentBounds = false;
};

// Writes every member, defaults included, so nothing a previous test stored can leak into this
// one. It has to run before the PreviewScene is made; a setting changed later needs
// updateRenderSettings() on the item.
void storeSettings(const Placement &p)
{
    rv::settings::JSettings settings;
    settings.setPaperX(p.paperX);
    settings.setPaperY(p.paperY);
    settings.setSvgRotation(p.rotation);
    settings.setSvgScale(p.scale);
    settings.setSvgXoffset(p.xOffset);
    settings.setSvgYoffset(p.yOffset);
    settings.setYMargin(p.topMargin);
    settings.setUseDocumentBounds(p.useDocumentBounds);
    // Off for every test, so grid lines cannot disturb the pixel checks; the grid test turns it on
    // itself.
    settings.setShowPreviewGrid(false);
    settings.sync();
}

// Compares channel by channel and ignores alpha. The tolerance absorbs rounding in blending and in
// the window grab.
bool sameColour(QRgb pixel, QRgb expected, int tolerance = 3)
{
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance
        && std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

rv::renderer::CurveVertex wide(rv::renderer::CurveVertex curve, float widthMM)
{
    curve.strokeWidth = widthMM;
    return curve;
}

// One stroke lies inside the 30 mm top margin, one in the middle and one near the bottom. A
// picture drawn upside down would turn the stroke at 190 mm red instead of the one at 10 mm.
TEST(BezierRenderer, PaperTopIsAtTheTopAndTheTopMarginIsRed)
{
    storeSettings({.topMargin = 30.0f});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    // Document and paper coincide: three horizontal strokes 2 mm wide.
    fillGrouping(scene.grouping(),
        {wide(lineCurve(20, 10, 280, 10), 2), wide(lineCurve(20, 100, 280, 100), 2),
            wide(lineCurve(20, 190, 280, 190), 2)},
        300.0f, 200.0f);
    // Starts before the first render so that the upload message is caught.
    rv::test::MessageCapture log;
    ASSERT_TRUE(scene.render());
    const QImage shot = scene.grab();

    EXPECT_TRUE(scene.reddishNearMM(shot, 150, 10)) << "the stroke in the top margin";
    EXPECT_TRUE(scene.darkNearMM(shot, 150, 100));
    EXPECT_TRUE(scene.darkNearMM(shot, 150, 190)) << "no bottom margin";
    EXPECT_FALSE(scene.reddishNearMM(shot, 150, 190));
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 150, 50), qRgb(255, 255, 255)));
    // Red at 0.8 over white.
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 150, 10), qRgb(255, 51, 51), 6))
        << std::hex << scene.pixelAtMM(shot, 150, 10);

    const QStringList uploads = log.lines().filter(
        QRegularExpression(QStringLiteral("^rivvel\\.renderer: preview: uploaded 3 curves in \\d+ ms$")));
    // Exactly one message: the three curves are uploaded together and not again during the same
    // render.
    EXPECT_EQ(uploads.size(), 1) << log.lines().join('\n').toStdString();
}

TEST(BezierRenderer, TurnedArtworkLandsWhereThePlacementSaysAndIsClippedToItsBox)
{
    // With rotation 1 a document point lands at x = 10 + (50 - y) and y = 200 - 20 - (100 - x).
    // The document's middle (50, 25) therefore lands at (35, 130).
    storeSettings({.rotation = 1, .xOffset = 10.0f, .yOffset = 20.0f, .useDocumentBounds = true});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    // The outline of a 100 x 50 mm document and a stroke that overhangs it.
    fillGrouping(scene.grouping(),
        {wide(lineCurve(0, 0, 100, 0), 1), wide(lineCurve(100, 0, 100, 50), 1),
            wide(lineCurve(100, 50, 0, 50), 1), wide(lineCurve(0, 50, 0, 0), 1),
            wide(lineCurve(-50, 25, 150, 25), 1)},
        100.0f, 50.0f);
    ASSERT_TRUE(scene.render());
    const QImage shot = scene.grab();

    // Turned clockwise: 10-60 mm from the left, 80-180 mm from the top.
    EXPECT_TRUE(scene.darkNearMM(shot, 10.2f, 130));
    EXPECT_TRUE(scene.darkNearMM(shot, 59.8f, 130));
    EXPECT_TRUE(scene.darkNearMM(shot, 40, 80.2f));
    EXPECT_TRUE(scene.darkNearMM(shot, 40, 179.8f));
    EXPECT_FALSE(scene.darkNearMM(shot, 20, 100)) << "inside the outline";
    // The document's x = 25 runs along the middle of the turned box.
    EXPECT_TRUE(scene.darkNearMM(shot, 35, 130));
    // The long stroke runs from document x = -50 to 150, which is 30 mm to 230 mm down the page.
    // Without the clip both 70 mm and 190 mm would be dark.
    EXPECT_FALSE(scene.darkNearMM(shot, 35, 70)) << "overhang above the box";
    EXPECT_FALSE(scene.darkNearMM(shot, 35, 190)) << "overhang below the box";
}

TEST(BezierRenderer, GridLiesBehindTheArtworkAndOffTheEdges)
{
    storeSettings({.paperX = 200.0f, .paperY = 100.0f});
    PreviewScene scene(200.0f, 100.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    fillGrouping(scene.grouping(), {wide(lineCurve(0, 55, 200, 55), 2)}, 200.0f, 100.0f);
    scene.item().setGridIntervalMM(10.0f);
    scene.item().setThinLineScale(2.0f);  // lines two pixels wide, whole pixels
    {
        // The scene already exists with the grid off. The block ends this settings object before
        // updateRenderSettings() makes the item read the new value.
        rv::settings::JSettings settings;
        settings.setShowPreviewGrid(true);
    }
    ASSERT_TRUE(scene.render());
    scene.item().updateRenderSettings();
    ASSERT_TRUE(scene.render());
    const QImage shot = scene.grab();

    const QRgb grid = qRgb(0xBB, 0xBB, 0xFF);
    const QRgb white = qRgb(255, 255, 255);
    // 10 mm across is on a vertical line while 25 mm down lies between two horizontal ones, so
    // this probe sees the vertical line alone. The probes at x = 15 do the same for the horizontal
    // lines at 90 and 10 mm.
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 10, 25), grid)) << std::hex << scene.pixelAtMM(shot, 10, 25);
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 15, 90), grid));
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 15, 10), grid));
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 15, 25), white));
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 0, 25), white)) << "no line on the left edge";
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 15, 0), white)) << "no line on the top edge";
    EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 10, 55), qRgb(0, 0, 0))) << "the artwork covers the grid";

    // An interval of 0 removes the grid although the setting is still on.
    scene.item().setGridIntervalMM(0.0f);
    ASSERT_TRUE(scene.render());
    EXPECT_TRUE(sameColour(scene.pixelAtMM(scene.grab(), 10, 25), white));
}

// Visibility is one bit per colour index. The three strokes use indices 0, 1 and 20000, so each
// can be checked by its own height on the page.
TEST(BezierRenderer, ClearedBitHidesOnlyItsCurvesAndHighIndicesAlwaysShow)
{
    storeSettings({});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    fillGrouping(scene.grouping(),
        {wide(lineCurve(20, 50, 280, 50, 0, 0), 2), wide(lineCurve(20, 100, 280, 100, 0, 1), 2),
            wide(lineCurve(20, 150, 280, 150, 0, 20000), 2)},
        300.0f, 200.0f, 2);
    // Clears bit 1 of the first word and leaves bit 0 set, so just the middle stroke goes.
    scene.grouping().colorEnabled[0] &= ~(1u << 1);
    // Index 20000 has no word at all; it is drawn anyway.
    ASSERT_TRUE(scene.render());
    QImage shot = scene.grab();
    EXPECT_TRUE(scene.darkNearMM(shot, 150, 50));
    EXPECT_FALSE(scene.darkNearMM(shot, 150, 100));
    EXPECT_TRUE(scene.darkNearMM(shot, 150, 150));

    // Hides whatever has a bit. The stroke with index 20000 has none, so it must outlast this too.
    scene.grouping().setAllEnable(0);
    ASSERT_TRUE(scene.render());
    shot = scene.grab();
    EXPECT_FALSE(scene.darkNearMM(shot, 150, 50));
    EXPECT_TRUE(scene.darkNearMM(shot, 150, 150));
}

// Dark pixels across row y around column x.
int strokeWidthPX(const QImage &image, int x, int y)
{
    // Looks at up to 160 columns, 80 to each side and clipped to the image. That holds a stroke
    // clamped to 100 px, while an unclamped one of 160 px would fill the whole span. The strokes
    // measured below are 280 px apart, so no neighbour is counted.
    int width = 0;
    for (int column = std::max(0, x - 80); column < std::min(image.width(), x + 80); ++column)
        width += qRed(image.pixel(column, y)) < 128 ? 1 : 0;
    return width;
}

TEST(BezierRenderer, StrokeWidthsScaleWithThePageAndClamp)
{
    storeSettings({.paperX = 200.0f, .paperY = 100.0f});
    // At 4 px per mm the strokes at 30, 100 and 170 mm stand at columns 120, 400 and 680, and row
    // 200 crosses them halfway down.
    PreviewScene scene(200.0f, 100.0f, 4);
    // Vertical strokes of 5 mm, 40 mm (160 px: clamped to 100) and 0 (thin).
    fillGrouping(scene.grouping(),
        {wide(lineCurve(30, 10, 30, 90), 5), wide(lineCurve(100, 10, 100, 90), 40),
            wide(lineCurve(170, 10, 170, 90), 0)},
        200.0f, 100.0f);
    scene.grouping().setRenderStrokeWidth(true);
    ASSERT_TRUE(scene.render());
    QImage shot = scene.grab();
    // 5 mm * 4 = 20 px. The tolerance of 2 allows for blended edge pixels.
    EXPECT_NEAR(strokeWidthPX(shot, 120, 200), 20, 2);
    EXPECT_NEAR(strokeWidthPX(shot, 400, 200), 100, 2);
    EXPECT_LE(strokeWidthPX(shot, 680, 200), 2);

    // Thin lines everywhere once stroke widths are off.
    scene.grouping().setRenderStrokeWidth(false);
    ASSERT_TRUE(scene.render());
    shot = scene.grab();
    EXPECT_LE(strokeWidthPX(shot, 120, 200), 2);
    EXPECT_LE(strokeWidthPX(shot, 400, 200), 2);
}

TEST(BezierRenderer, ResizedItemDrawsAtItsNewSize)
{
    storeSettings({.topMargin = 30.0f});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    fillGrouping(scene.grouping(),
        {wide(lineCurve(20, 10, 280, 10), 2), wide(lineCurve(20, 100, 280, 100), 2)}, 300.0f, 200.0f);
    ASSERT_TRUE(scene.render());

    // Half the size: the same paper at one pixel per millimetre.
    scene.item().setSize(QSizeF(300, 200));
    ASSERT_TRUE(scene.render());
    const QImage shot = scene.grab();
    // Read as raw pixels because one pixel is now one millimetre inside the item, no longer the
    // two the scene was made with.
    const auto at = [&shot](int x, int y) { return shot.pixel(x, y); };
    EXPECT_GT(qRed(at(150, 10)), 200);
    // Solid red would give 51; the limit is loose because the stroke is now just 2 px high and its
    // edges may blend.
    EXPECT_LT(qGreen(at(150, 10)), 110) << "the top margin's red";
    EXPECT_LT(qRed(at(150, 100)), 128) << "the stroke at 100 mm";
    EXPECT_TRUE(sameColour(at(150, 50), qRgb(255, 255, 255)));
    // Column 450 lies beyond the item's 300 px and must show the window's own colour, not a
    // leftover of the larger picture.
    EXPECT_TRUE(sameColour(at(450, 100), qRgb(0xA0, 0xA0, 0xA4))) << "the window beside the item";
}

TEST(BezierRenderer, WithoutAGroupingOnlyTheBackgroundShows)
{
    storeSettings({});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.item().setBezierGrouping(nullptr);
    ASSERT_TRUE(scene.render());
    scene.item().setBackgroundColor(QStringLiteral("#336699"));
    ASSERT_TRUE(scene.render());
    QImage shot = scene.grab();
    // The conversion collects the colours in use into a palette, so one entry means the whole
    // window has a single colour.
    EXPECT_EQ(shot.convertToFormat(QImage::Format_Indexed8).colorCount(), 1)
        << "the placeholder curves stay invisible";
    EXPECT_TRUE(sameColour(shot.pixel(300, 200), qRgb(0x33, 0x66, 0x99)));

    // A name that is no colour falls back to white; it neither keeps the previous blue nor turns
    // black.
    scene.item().setBackgroundColor(QStringLiteral("not a colour"));
    ASSERT_TRUE(scene.render());
    shot = scene.grab();
    EXPECT_TRUE(sameColour(shot.pixel(300, 200), qRgb(255, 255, 255)));
}

TEST(BezierRenderer, RenderScaleOversamplesTheSamePicture)
{
    storeSettings({.topMargin = 30.0f});
    PreviewScene scene(300.0f, 200.0f, 2);
    scene.grouping().setRenderStrokeWidth(true);
    fillGrouping(scene.grouping(),
        {wide(lineCurve(20, 10, 280, 10), 2), wide(lineCurve(20, 100, 280, 100), 2)}, 300.0f, 200.0f);
    // The scale changes after the first picture, as a zoom's settle does:
    // the new framebuffer is drawn, never shown empty or stale.
    ASSERT_TRUE(scene.render());
    // The probes stay in millimetres and the page keeps its place, so the same three checks must
    // hold at each scale.
    for (const float renderScale : {2.0f, 3.0f}) {
        scene.item().setRenderScale(renderScale);
        scene.settle();
        const QImage shot = scene.grab();
        EXPECT_TRUE(scene.reddishNearMM(shot, 150, 10)) << renderScale;
        EXPECT_TRUE(scene.darkNearMM(shot, 150, 100)) << renderScale;
        EXPECT_TRUE(sameColour(scene.pixelAtMM(shot, 150, 50), qRgb(255, 255, 255))) << renderScale;
    }
    // A scale that would size no framebuffer draws at 1.
    for (const float bad : {std::nanf(""), 0.0f, -2.0f, INFINITY}) {
        scene.item().setRenderScale(bad);
        EXPECT_EQ(scene.item().renderScale(), 1.0f) << bad;
    }
    // The last value set was infinity, so this picture proves that the fallback scale really
    // draws.
    scene.settle();
    EXPECT_TRUE(scene.darkNearMM(scene.grab(), 150, 100));
}

}  // namespace
