// The canvas view's fit, zoom, pan and settle, and its conversions between
// view pixels and page millimetres.
#include "templateeditor/TemplateCanvasView.h"

#include "rvtest/QtPrinters.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using rv::templateeditor::TemplateCanvasView;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The sizes arrive one by one, so the view has no usable scale until the last of the four is set.
void setUp(TemplateCanvasView &view, double vw, double vh, double pw, double ph)
{
    view.setViewportWidth(vw);
    view.setViewportHeight(vh);
    view.setPageWidthMm(pw);
    view.setPageHeightMm(ph);
}

TEST(TemplateCanvasView, FitsTheTighterAxisWithItsMarginAndRendersAtOnce)
{
    TemplateCanvasView view;
    EXPECT_EQ(view.pxPerMm(), 0.0);
    EXPECT_EQ(view.zoomPercent(), 0);
    QSignalSpy renders(&view, &TemplateCanvasView::renderPxPerMmChanged);
    setUp(view, 848, 648, 210, 297);
    // Height decides: 648 less a margin of 24 on either side leaves 600 px for 297 mm, about 2.02
    // px per mm, while the width would allow 800 / 210, about 3.81.
    const double fit = 600.0 / 297.0;
    EXPECT_DOUBLE_EQ(view.pxPerMm(), fit);
    EXPECT_EQ(view.viewScale(), 1.0);
    EXPECT_DOUBLE_EQ(view.offsetY(), 24.0);
    EXPECT_DOUBLE_EQ(view.offsetY() + 297 * fit, 648.0 - 24.0);
    EXPECT_DOUBLE_EQ(view.offsetX(), (848.0 - 210 * fit) / 2.0);
    EXPECT_DOUBLE_EQ(view.renderPxPerMm(), fit) << "the first valid moment renders at once";
    // Four setters but one signal, as there is no scale to render at before the last of them.
    EXPECT_EQ(renders.size(), 1);

    TemplateCanvasView narrow;
    // 30 px less both margins would be -18, so the room is held at 1 px, which over 100 mm gives
    // 0.01.
    setUp(narrow, 30, 648, 100, 100);
    EXPECT_DOUBLE_EQ(narrow.pxPerMm(), 1.0 / 100.0) << "one pixel of room, never less";
}

TEST(TemplateCanvasView, ZoomPercentCountsFromNinetySixPixelsPerInch)
{
    TemplateCanvasView view;
    // A page that fits at exactly 100 %, and one at 50 %.
    const double px = TemplateCanvasView::kPxPerMmAt100;
    // Adding 48 for the margins leaves exactly 100 mm at 100 % across. The height, with 952 px for
    // 10 mm, is far from deciding.
    setUp(view, 100 * px + 48, 1000, 100, 10);
    EXPECT_EQ(view.zoomPercent(), 100);
    view.setPageWidthMm(200);
    view.fit();
    EXPECT_EQ(view.zoomPercent(), 50);
}

TEST(TemplateCanvasView, ZoomStepsSettleTheRenderScaleOnceWhileFitsRenderNow)
{
    TemplateCanvasView view;
    setUp(view, 848, 648, 210, 297);
    const double start = view.renderPxPerMm();
    QSignalSpy renders(&view, &TemplateCanvasView::renderPxPerMmChanged);
    QSignalSpy changes(&view, &TemplateCanvasView::viewChanged);
    // Ten steps make 1.25^10, about 9.31, which stays just under the upper limit of 10; one more
    // would be cut off. Events are processed after each step, so a render that did not wait would
    // be caught.
    for (int i = 0; i < 10; ++i) {
        view.zoomIn();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(changes.size(), 10);
    EXPECT_NEAR(view.viewScale(), std::pow(1.25, 10), 1e-9);
    EXPECT_EQ(view.renderPxPerMm(), start);
    ASSERT_TRUE(renders.wait(2000));
    EXPECT_EQ(renders.size(), 1);
    EXPECT_EQ(view.renderPxPerMm(), view.pxPerMm());

    // Starts a new settle, so that the fit has something pending to stop.
    view.zoomOut();
    view.fit();
    EXPECT_EQ(renders.size(), 2) << "a fit renders at once";
    EXPECT_EQ(view.renderPxPerMm(), start);
    EXPECT_FALSE(renders.wait(300)) << "and stops the pending settle";
}

TEST(TemplateCanvasView, ZoomKeepsThePointUnderThePointerAndClamps)
{
    TemplateCanvasView view;
    setUp(view, 848, 648, 210, 297);
    // At 400 % the page is about 3175 px wide and covers the viewport on both axes, so the limits
    // on the offsets do not shift the point during the next step.
    view.setZoomPercent(400);
    const QPointF before = view.viewToMm(300, 200);
    view.zoomAtPoint(1.5, 300, 200);
    const QPointF after = view.viewToMm(300, 200);
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);

    // A page smaller than the viewport stays inside it, whatever the point.
    view.fit();
    view.zoomAtPoint(0.5, 0, 0);
    EXPECT_GE(view.offsetX(), 0.0);
    EXPECT_LE(view.offsetX() + 210 * view.pxPerMm(), 848.0);

    QSignalSpy changes(&view, &TemplateCanvasView::viewChanged);
    // The limit is ten times the fit scale. The first call reaches it; the repeat and the zoom
    // step after it change nothing and so must send no signal.
    view.setZoomPercent(100000);
    EXPECT_DOUBLE_EQ(view.viewScale(), 10.0);
    view.setZoomPercent(100000);
    view.zoomIn();
    EXPECT_EQ(changes.size(), 1) << "already at the limit";
    // Zero, negative and non-finite input is ignored as a whole: in the pan below, the valid 1 for
    // y is not applied either.
    for (double factor : {0.0, -2.0, kNaN, kInf})
        view.zoomAtPoint(factor, 10, 10);
    view.setZoomPercent(0);
    view.panBy(kNaN, 1);
    EXPECT_EQ(changes.size(), 1);
}

TEST(TemplateCanvasView, ZoomFromBeyondTheRangeNeverTurnsAround)
{
    // 100 % of a 3 m page lies above the range: zooming in keeps it, never shrinks it.
    TemplateCanvasView view;
    // The fit scale is 600 / 3000 = 0.2 px per mm, so 100 % is about 18.9 times the fit. Clamping
    // a zoom in to 10 would shrink the page.
    setUp(view, 848, 648, 3000, 3000);
    view.actualSize();
    const double scale = view.viewScale();
    ASSERT_GT(scale, 10.0);
    EXPECT_EQ(view.zoomPercent(), 100);
    QSignalSpy changes(&view, &TemplateCanvasView::viewChanged);
    view.zoomIn();
    view.setZoomPercent(400);
    EXPECT_EQ(view.viewScale(), scale);
    EXPECT_EQ(changes.size(), 0);
    view.zoomOut();
    // One ordinary step down, to about 15.1, and not a jump to the limit of 10.
    EXPECT_NEAR(view.viewScale(), scale * 0.8, 1e-9);

    // A tiny page at 100 % lies below it: zooming out keeps it, never enlarges it.
    TemplateCanvasView tiny;
    // The fit scale is 1952 / 5 = 390.4 px per mm, which puts 100 % at about 0.0097 of the fit,
    // below the lower limit of 0.1.
    setUp(tiny, 2000, 2000, 5, 5);
    tiny.actualSize();
    const double small = tiny.viewScale();
    ASSERT_LT(small, 0.1);
    tiny.zoomOut();
    EXPECT_EQ(tiny.viewScale(), small);
    tiny.zoomIn();
    EXPECT_NEAR(tiny.viewScale(), small * 1.25, 1e-12);
}

TEST(TemplateCanvasView, BadSizesResetTheView)
{
    for (double bad : {-5.0, kNaN, kInf, 0.0}) {
        SCOPED_TRACE(bad);
        TemplateCanvasView view;
        setUp(view, 848, 648, 210, 297);
        // Zoom and pan first, so the reset has a scale, offsets and a pending settle to clear.
        view.zoomIn();
        view.panBy(-30, -30);
        QSignalSpy renders(&view, &TemplateCanvasView::renderPxPerMmChanged);
        view.setPageWidthMm(bad);
        EXPECT_EQ(view.pageWidthMm(), 0.0);
        EXPECT_EQ(view.viewScale(), 1.0);
        EXPECT_EQ(view.offsetX(), 0.0);
        EXPECT_EQ(view.offsetY(), 0.0);
        EXPECT_EQ(view.renderPxPerMm(), 0.0);
        EXPECT_EQ(renders.size(), 1);
        // Without a page there is no scale to divide by, so both conversions answer with the
        // origin.
        EXPECT_EQ(view.viewToMm(100, 100), QPointF(0, 0));
        EXPECT_EQ(view.mmToView(10, 10), QPointF(0, 0));
        EXPECT_FALSE(renders.wait(300)) << "no settle left behind";
    }
}

TEST(TemplateCanvasView, ResizingTheViewportKeepsTheCentreAndTheZoom)
{
    TemplateCanvasView view;
    setUp(view, 848, 648, 210, 297);
    // At 300 % the page is larger than the viewport before and after the resize, so centring or
    // edge limits do not interfere with the kept centre.
    view.setZoomPercent(300);
    view.panBy(-40, -60);
    const QPointF centre = view.viewToMm(424, 324);
    const double scale = view.viewScale();
    view.setViewportWidth(1000);
    view.setViewportHeight(700);
    EXPECT_EQ(view.viewScale(), scale);
    // The middle of the new 1000 by 700 viewport, as (424, 324) was of the old one.
    const QPointF moved = view.viewToMm(500, 350);
    EXPECT_NEAR(moved.x(), centre.x(), 1e-9);
    EXPECT_NEAR(moved.y(), centre.y(), 1e-9);
}

TEST(TemplateCanvasView, FitWidthOfATallPageStartsAtItsTop)
{
    TemplateCanvasView view;
    setUp(view, 848, 648, 210, 1000);
    view.fitWidth();
    // Width alone decides: 848 less 48 for 210 mm. The page is then about 3810 px tall in a
    // viewport of 648.
    EXPECT_DOUBLE_EQ(view.pxPerMm(), 800.0 / 210.0);
    EXPECT_EQ(view.offsetY(), 0.0) << "the page covers the viewport, so not 24";
    EXPECT_DOUBLE_EQ(view.offsetX(), 24.0);
    EXPECT_EQ(view.renderPxPerMm(), view.pxPerMm());

    // Pans stop where the page would uncover the viewport.
    QSignalSpy changes(&view, &TemplateCanvasView::viewChanged);
    // The top edge is already at 0, so moving down would open a gap above the page. Nothing
    // changes and no signal is sent.
    view.panBy(0, 50);
    EXPECT_EQ(changes.size(), 0);
    view.panBy(0, -1e9);
    // The far pan up stops with the page's bottom edge on the viewport's, at about -3162.
    EXPECT_DOUBLE_EQ(view.offsetY(), 648.0 - 1000 * view.pxPerMm());
}

TEST(TemplateCanvasView, MapsBetweenPixelsAndMillimetres)
{
    TemplateCanvasView view;
    setUp(view, 848, 648, 210, 297);
    const double s = view.pxPerMm();
    const QPointF origin(view.offsetX(), view.offsetY());
    EXPECT_EQ(view.mmToView(10, 20), origin + QPointF(10 * s, 20 * s));
    const QPointF back = view.viewToMm(origin.x() + 10 * s, origin.y() + 20 * s);
    EXPECT_NEAR(back.x(), 10, 1e-9);
    EXPECT_NEAR(back.y(), 20, 1e-9);
    // A negative width is carried over with its sign, whereas dragRectMm() below turns a drag up
    // and to the left into a rectangle of positive size.
    EXPECT_EQ(view.mmRectToView(QRectF(10, 20, -5, 8)),
        QRectF(origin.x() + 10 * s, origin.y() + 20 * s, -5 * s, 8 * s));

    const QRectF drag = view.dragRectMm(view.mmToView(50, 60), view.mmToView(30, 10));
    EXPECT_NEAR(drag.x(), 30, 1e-9);
    EXPECT_NEAR(drag.y(), 10, 1e-9);
    EXPECT_NEAR(drag.width(), 20, 1e-9);
    EXPECT_NEAR(drag.height(), 50, 1e-9);

    // Three pixels of movement still count as a click; anything beyond is a drag.
    EXPECT_TRUE(view.isClick({10, 10}, {13, 10}));
    EXPECT_FALSE(view.isClick({10, 10}, {13.01, 10}));
    EXPECT_EQ(view.nudgeStepMm(false), 0.5);
    EXPECT_EQ(view.nudgeStepMm(true), 5.0);
}

TEST(TemplateCanvasView, HandlesMoveTheirEdgesAndAnchorTheOppositeCorner)
{
    struct Case
    {
        // A plain int, so the table can also hold 8 and -1, which name no handle and must leave
        // the rectangle as it is.
        int handle;
        QRectF expected;
        // The corner that stays put, numbered 0 top left, 1 top right, 2 bottom left, 3 bottom
        // right. An edge handle gets a corner on the edge opposite.
        int anchor;
    };
    // From (10, 20, 30, 40), moved by (2, 3).
    const Case cases[] = {
        {TemplateCanvasView::HandleTopLeft, {12, 23, 28, 37}, 3},
        {TemplateCanvasView::HandleTop, {10, 23, 30, 37}, 2},
        {TemplateCanvasView::HandleTopRight, {10, 23, 32, 37}, 2},
        {TemplateCanvasView::HandleRight, {10, 20, 32, 40}, 0},
        {TemplateCanvasView::HandleBottomRight, {10, 20, 32, 43}, 0},
        {TemplateCanvasView::HandleBottom, {10, 20, 30, 43}, 0},
        {TemplateCanvasView::HandleBottomLeft, {12, 20, 28, 43}, 1},
        {TemplateCanvasView::HandleLeft, {12, 20, 28, 40}, 1},
        {8, {10, 20, 30, 40}, 0},
        {-1, {10, 20, 30, 40}, 0},
    };
    TemplateCanvasView view;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handle);
        // Moving a left or top edge changes position and size together: for the top left handle x
        // goes from 10 to 12 and the width from 30 to 28.
        EXPECT_EQ(view.resizedRect({10, 20, 30, 40}, c.handle, 2, 3), c.expected);
        EXPECT_EQ(view.anchorForHandle(c.handle), c.anchor);
    }
    // 30 - 33 = -3: the sign shows that the edge has crossed over.
    EXPECT_EQ(view.resizedRect({10, 20, 30, 40}, TemplateCanvasView::HandleRight, -33, 0).width(), -3.0)
        << "dragged past the opposite edge, not normalised";
}

}  // namespace
