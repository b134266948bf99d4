// Scale to fit, centring, the quarter turn and auto scale on the paper.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "document/ArtworkPlacement.h"
#include "document/ControllerConcerns.h"
#include "document/SessionCache.h"
#include "document/svgConverterPrivate.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"

using rv::document::ArtworkPlacement;
using rv::document::ControllerConcerns;
using rv::document::SessionCache;
using rv::document::svgConverter;

// Writes a document's size, artwork bounds and text kind straight into the converter's internals,
// so the placement tests need no file to open.
struct SvgConverterOpenProbe
{
    // Box values run left, bottom, right, top: {10, 5, 30, 25} is 20 wide, 20 high and has its
    // midpoint at (20, 15). The text kind defaults to 0, so a call without it also clears the kind
    // set by an earlier call.
    static void setDocument(
        svgConverter &c, float w, float h, ArtworkPlacement::Box bounds, int documentText = 0)
    {
        c.d->live.setLoadedSize(w, h);
        c.d->placement->setArtworkBounds(bounds);
        c.d->context.setTextKind(documentText);
    }
};

namespace {

using Probe = SvgConverterOpenProbe;

// The numbers expected below rest on this paper: 300 × 200 with margins of 10 leaves a drawable
// area of 280 × 180 centred on (150, 100). A change here shifts nearly all the expected scales and
// offsets.
class PlacementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        converter.setSettings(&settings);
        paper(300, 200, 10);
    }
    // The cache is shut down through a static call, so it is not tied to the converter's lifetime.
    // TearDown runs while the fixture's members still exist.
    void TearDown() override { SessionCache::shutdown(); }

    // The same margin goes on all four sides, so the drawable area and the page share one centre
    // until a test changes a single margin.
    void paper(float w, float h, float margin)
    {
        settings.setPaperX(w);
        settings.setPaperY(h);
        settings.setXMargin(margin);
        settings.setXMarginRight(margin);
        settings.setYMargin(margin);
        settings.setYMarginBottom(margin);
    }

    // The converter is given pointers to both members above it. Members are destroyed in reverse
    // order, so declaring it last makes it go before the objects it points to.
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    svgConverter converter {&live};
};

// The fit is the smaller of the two ratios: 100 × 50 gives min(280 / 100, 180 / 50) = min(2.8,
// 3.6) = 2.8. Artwork with no size, or next to none, gets 1 instead of a division by almost zero.
TEST_F(PlacementTest, FitScaleFollowsTheBindingSide)
{
    struct Case
    {
        float w, h;
        int rotation;
        float scale;
    };
    const Case cases[] = {
        {100, 50, 0, 2.8f},  // width-bound: 280 / 100
        {50, 100, 0, 1.8f},  // height-bound: 180 / 100
        {50, 100, 1, 2.8f},  // a quarter turn measures the box turned
        {0, 0, 0, 1.0f},
        {0.0005f, 0.0005f, 0, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r" << c.rotation);
        // Starts from a scale that no case expects, so the 1.0 of the empty cases must have been
        // written by the call and not left over.
        settings.setSvgScale(0.5f);
        settings.setSvgRotation(c.rotation);
        Probe::setDocument(converter, c.w, c.h, {0, 0, c.w, c.h});
        QSignalSpy percent(&converter, &svgConverter::scaleUpdated);
        ControllerConcerns::artworkPlacement(converter).applyFitScale(true);
        EXPECT_FLOAT_EQ(settings.svgScale(), c.scale);
        ASSERT_EQ(percent.size(), 1);
        // The signal carries a whole percentage, rounded half up, while the setting keeps the
        // fraction: 2.8 is reported as 280.
        EXPECT_FLOAT_EQ(percent[0][0].toFloat(), std::floor(c.scale * 100.0f + 0.5f));
    }
}

TEST_F(PlacementTest, TextDocumentsKeepTheirScaleAndUnforcedFitOnlyReports)
{
    settings.setSvgScale(0.7f);
    // Even a forced fit must leave a text document's scale alone; the same 100 × 50 box would
    // otherwise go to 2.8.
    Probe::setDocument(converter, 100, 50, {0, 0, 100, 50}, svgConverter::TextDocument);
    ControllerConcerns::artworkPlacement(converter).applyFitScale(true);
    EXPECT_FLOAT_EQ(settings.svgScale(), 0.7f);

    Probe::setDocument(converter, 100, 50, {0, 0, 100, 50});
    QSignalSpy percent(&converter, &svgConverter::scaleUpdated);
    ControllerConcerns::artworkPlacement(converter).applyFitScale(false);  // scaleToMaterial is off
    EXPECT_FLOAT_EQ(settings.svgScale(), 0.7f);
    // An unforced call with the option off still emits once, so a listener learns the current
    // scale, 0.7 as 70, although nothing was changed.
    ASSERT_EQ(percent.size(), 1);
    EXPECT_FLOAT_EQ(percent[0][0].toFloat(), 70.0f);
}

TEST_F(PlacementTest, CentringPutsTheArtworkMidpointOnTheTarget)
{
    settings.setSvgScale(2.0f);
    Probe::setDocument(converter, 100, 50, {10, 5, 30, 25});
    // The centre is half the page at the current scale: (100 · 2 / 2, 50 · 2 / 2) = (100, 50). It
    // depends on scale and page size, so it is worked out after both are set and before centring
    // uses it.
    converter.calculateTargetCenter();
    EXPECT_EQ(ControllerConcerns::artworkPlacement(converter).placementCentre(), QPointF(100, 50));

    ControllerConcerns::artworkPlacement(converter).centerArtwork(true, false);
    // The artwork's midpoint (20, 15) lands at 2·(20,15) − (100,50) + (100,50) = (40, 30).
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 150.0f - 40.0f);
    EXPECT_FLOAT_EQ(settings.svgYoffset(), 100.0f - 30.0f);

    // Only the bottom margin grows, which moves the drawable area's centre up from 100 to (30 +
    // 190) / 2 = 110. Centring on the page must ignore that, so the offset stays 70 and does not
    // become 80.
    settings.setYMarginBottom(30);
    ControllerConcerns::artworkPlacement(converter).centerArtwork(
        true, true);  // on the page, margins don't count
    EXPECT_FLOAT_EQ(settings.svgYoffset(), 100.0f - 30.0f);
}

TEST_F(PlacementTest, DocumentBoundsFitAndCentreTheWholePageExceptOnTextPages)
{
    // The 20 × 20 artwork alone would fit at 9; the 100 × 50 page fits at 2.8.
    settings.setUseDocumentBounds(true);
    settings.setSvgScale(1.0f);
    Probe::setDocument(converter, 100, 50, {10, 5, 30, 25});
    ControllerConcerns::artworkPlacement(converter).applyFitScale(true);
    EXPECT_FLOAT_EQ(settings.svgScale(), 2.8f);

    converter.calculateTargetCenter();
    ControllerConcerns::artworkPlacement(converter).centerArtwork(true, false);
    // The page's centre (140, 70) goes to the drawable area's (150, 100).
    EXPECT_NEAR(settings.svgXoffset(), 10.0f, 1e-3);
    // 2.8 has no exact float value, so the offsets derived from it are compared within a
    // tolerance.
    EXPECT_NEAR(settings.svgYoffset(), 30.0f, 1e-3);

    // A text page keeps its scale, and its centring follows the artwork again.
    settings.setSvgScale(1.0f);
    Probe::setDocument(converter, 100, 50, {10, 5, 30, 25}, svgConverter::TextDocument);
    ControllerConcerns::artworkPlacement(converter).applyFitScale(true);
    EXPECT_FLOAT_EQ(settings.svgScale(), 1.0f);
    converter.calculateTargetCenter();
    ControllerConcerns::artworkPlacement(converter).centerArtwork(true, false);
    // At scale 1 the artwork's midpoint is (20, 15), giving 130 and 85. Centring the page's own
    // midpoint (50, 25) would give 100 and 75, so the two rules can be told apart.
    EXPECT_NEAR(settings.svgXoffset(), 150.0f - 20.0f, 1e-3);
    EXPECT_NEAR(settings.svgYoffset(), 100.0f - 15.0f, 1e-3);
}

// Signals carry two decimals, 12.344 as 12.34 and 12.346 as 12.35, but the setting keeps its full
// value. Writing the rounded number back would lose precision just by reporting.
TEST_F(PlacementTest, OffsetsAreEmittedRoundedAndStoredWhole)
{
    settings.setSvgXoffset(12.344f);
    settings.setSvgYoffset(12.346f);
    QSignalSpy x(&converter, &svgConverter::xOffsetUpdated);
    QSignalSpy y(&converter, &svgConverter::yOffsetUpdated);
    ControllerConcerns::artworkPlacement(converter).centerArtwork(
        false, false);  // centerOnMaterial is off: only reports
    ASSERT_EQ(x.size(), 1);
    EXPECT_FLOAT_EQ(x[0][0].toFloat(), 12.34f);
    EXPECT_FLOAT_EQ(y[0][0].toFloat(), 12.35f);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 12.344f);
}

TEST_F(PlacementTest, RotateToFitTurnsATallDrawingAndNeverTurnsBack)
{
    // Without margins the 50 × 200 drawing fits upright at 1 and on its side at min(300 / 200, 200
    // / 50) = 1.5, so the turn gains room.
    paper(300, 200, 0);
    Probe::setDocument(converter, 50, 200, {0, 0, 50, 200});
    converter.svgAutoRotateToFit();
    EXPECT_EQ(settings.svgRotation(), 3);

    // The rotation is still 3 from the step above, and a wide drawing does not reset it.
    Probe::setDocument(converter, 200, 50, {0, 0, 200, 50});
    converter.svgAutoRotateToFit();
    EXPECT_EQ(settings.svgRotation(), 3);

    // Back to 0 first, so that a document without size can be seen not to cause a turn.
    settings.setSvgRotation(0);
    Probe::setDocument(converter, 0, 0, {0, 0, 0, 0});
    converter.svgAutoRotateToFit();
    EXPECT_EQ(settings.svgRotation(), 0);
}

// The result is the shift to add to the placed box, worked out for each axis on its own. {100, 40,
// 130, 70} passes the right edge by 130 − 110 = 20 and the top by 70 − 60 = 10, hence (-20, -10).
// The 200 wide box cannot fit in 100, so x aligns the centres, 60 − 100 = -40, while y is still
// pushed in by 10.
TEST_F(PlacementTest, FitOffsetIntoBoxPushesInsideOrCentres)
{
    struct Case
    {
        ArtworkPlacement::Box placed;
        QPointF expected;
    };
    const ArtworkPlacement::Box box {10, 10, 110, 60};
    const Case cases[] = {
        {{20, 20, 50, 50}, {0, 0}}, {{0, 5, 30, 35}, {10, 5}}, {{100, 40, 130, 70}, {-20, -10}},
        {{0, 0, 200, 30}, {-40, 10}},  // wider than the box: centred on it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.placed.left << "," << c.placed.bottom);
        EXPECT_EQ(ArtworkPlacement::fitOffsetIntoBox(c.placed, box), c.expected);
    }
}

TEST_F(PlacementTest, AutoScaleKeepsTheCentreAndStaysInsideTheMargins)
{
    Probe::setDocument(converter, 100, 50, {0, 0, 100, 50});
    settings.setSvgScale(1.0f);
    converter.calculateTargetCenter();
    settings.setSvgXoffset(0.0f);
    settings.setSvgYoffset(0.0f);
    // Keeping the centre (50, 25) for the 280 × 140 result would put its left edge at 50 − 140 =
    // -90 and its bottom at 25 − 70 = -45. Both are then pushed to the margin at 10.
    converter.svgAutoScale();
    // Scale 2.8 fills the width; the old centre (50, 25) would leave the
    // artwork hanging off the paper's left and bottom, so it is pushed in.
    EXPECT_FLOAT_EQ(settings.svgScale(), 2.8f);
    EXPECT_NEAR(settings.svgXoffset(), 10.0f, 1e-3);
    EXPECT_NEAR(settings.svgYoffset(), 10.0f, 1e-3);

    // For a text document the same call moves the overflow setting from 1 to 2 and puts scale and
    // x offset back to 1 and 0. The 2.8 and 10 left from above make both resets visible.
    Probe::setDocument(converter, 100, 50, {0, 0, 100, 50}, svgConverter::TextDocument);
    settings.setTextOverflow(1);
    converter.svgAutoScale();
    EXPECT_EQ(settings.textOverflow(), 2);
    EXPECT_FLOAT_EQ(settings.svgScale(), 1.0f);
    EXPECT_FLOAT_EQ(settings.svgXoffset(), 0.0f);
}

}  // namespace

namespace {

// Artwork mostly off the paper is centred on it, and fitted as well when
// centring leaves most of it off; artwork mostly on it, or a text page, stays.
TEST_F(PlacementTest, ArtworkMostlyOffThePaperIsBroughtOntoIt)
{
    using Rescue = ArtworkPlacement::Rescue;
    struct Case
    {
        const char *name;
        float scale, x, y;
        int documentText;
        Rescue rescue;
    };
    // With 100 × 50 artwork, x = 240 leaves 60 of 100 on the 300 wide paper, so it stays; y = -40
    // leaves 10 of 50, so it is centred. At scale 8 it measures 800 × 400, and even centred only
    // 60000 / 320000, about 19 %, is on the paper, so it is fitted too.
    const Case cases[] = {
        {"on the paper", 1, 20, 20, 0, Rescue::None},
        {"more than half on it", 1, 240, 20, 0, Rescue::None},
        {"wholly to the right", 1, 400, 20, 0, Rescue::Centred},
        {"mostly below", 1, 20, -40, 0, Rescue::Centred},
        {"larger than the paper", 8, 400, 0, 0, Rescue::FittedAndCentred},
        {"a text page stays", 1, 400, 20, 2, Rescue::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Probe::setDocument(converter, 100, 50, {0, 0, 100, 50}, c.documentText);
        // Rotation, scale and offsets are set anew for each case because a rescue in the case
        // before may have changed them.
        settings.setSvgRotation(0);
        settings.setSvgScale(c.scale);
        settings.setSvgXoffset(c.x);
        settings.setSvgYoffset(c.y);
        ArtworkPlacement &placement = ControllerConcerns::artworkPlacement(converter);
        placement.calculateTargetCenter();
        EXPECT_EQ(placement.bringOntoPaper(), c.rescue);
        if (c.rescue != Rescue::None)
            EXPECT_DOUBLE_EQ(placement.shareOnPaper(), 1.0);
    }
    // A flat line is on the paper where its one coordinate is.
    Probe::setDocument(converter, 100, 50, {0, 20, 100, 20});
    settings.setSvgScale(1);
    settings.setSvgXoffset(0);
    settings.setSvgYoffset(0);
    ControllerConcerns::artworkPlacement(converter).calculateTargetCenter();
    EXPECT_DOUBLE_EQ(ControllerConcerns::artworkPlacement(converter).shareOnPaper(), 1.0);
    // The line has no height, so a share of its area would be 0 / 0. Its y decides instead: 20 −
    // 30 = -10 is below the paper and the share drops from 1 to 0.
    settings.setSvgYoffset(-30);
    EXPECT_DOUBLE_EQ(ControllerConcerns::artworkPlacement(converter).shareOnPaper(), 0.0);
}

}  // namespace
