/*
 * Keeps a page placed in a viewport by two values, a zoom relative to the fitted page and the
 * page's top-left offset in view pixels, and derives the pixel and millimetre mappings from them.
 * Apart from the centred fit, changes of size, zoom or pan pass a wanted offset to placeOffset,
 * which clamps it at the current scale, so m_viewScale must be set first. Fits update the separate
 * render scale at once, other scale changes through a timer. Until all four sizes are positive the
 * scale is 0, and zooming and panning do nothing.
 */
#include "templateeditor/TemplateCanvasView.h"

#include "templateeditor/TemplateEditSession.h"

#include <algorithm>
#include <cmath>

namespace rv::templateeditor {

namespace {

// Limits on the zoom relative to the fitted page, not on the percentage shown.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 10.0;
// The two factors are reciprocal, so a step in and a step out cancel, up to rounding and the range
// limits.
constexpr double kZoomInFactor = 1.25;
constexpr double kZoomOutFactor = 0.8;
// Room around the fitted page on each side of the tighter axis, and above a
// page fitted to its width.
constexpr double kFitMarginPx = 24.0;
constexpr double kClickSlopPx = 3.0;
constexpr double kNudgeMm = 0.5;
constexpr double kShiftNudgeMm = 5.0;
constexpr int kRenderSettleMs = 200;

double roomFor(double viewport)
{
    // At least 1 px, so that a viewport smaller than its two margins still gives a positive scale.
    return std::max(1.0, viewport - 2.0 * kFitMarginPx);
}

// A page larger than the viewport always covers it; a smaller one stays inside.
double clampAxis(double wanted, double viewport, double content)
{
    // In an 800 px viewport a 1000 px page may sit from -200 to 0, a 600 px page from 0 to 200.
    const double lower = viewport <= content ? viewport - content : 0.0;
    const double upper = viewport <= content ? 0.0 : viewport - content;
    return std::max(lower, std::min(upper, wanted));
}

}  // namespace

TemplateCanvasView::TemplateCanvasView(QObject *parent)
    : QObject(parent)
{
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(kRenderSettleMs);
    // Takes the scale at the timeout, not the one that started the timer, so a burst of zooms
    // gives one render at the last scale.
    connect(&m_renderTimer, &QTimer::timeout, this, [this] {
        m_renderTimer.stop();
        setRenderPxPerMm(pxPerMm());
    });
}

bool TemplateCanvasView::isValid() const
{
    return m_viewportWidth > 0.0 && m_viewportHeight > 0.0 && m_pageWidthMm > 0.0 && m_pageHeightMm > 0.0;
}

// Callers check isValid first, as the page sizes are divisors. The tighter axis wins: an 848 x 648
// px viewport leaves 800 x 600 px, so a 200 x 300 mm page gets min(4, 2) = 2 px/mm.
double TemplateCanvasView::fitPxPerMm() const
{
    return std::min(roomFor(m_viewportWidth) / m_pageWidthMm, roomFor(m_viewportHeight) / m_pageHeightMm);
}

double TemplateCanvasView::pxPerMm() const
{
    return isValid() ? fitPxPerMm() * m_viewScale : 0.0;
}

int TemplateCanvasView::zoomPercent() const
{
    return static_cast<int>(std::lround(pxPerMm() / kPxPerMmAt100 * 100.0));
}

// With m_viewScale at 25 the range is 0.1 to 25: a step in is held at 25, and a step out gives 20
// instead of dropping to 10.
double TemplateCanvasView::clampedScale(double scale) const
{
    // 100 % of a very large page lies beyond the range: zooming from there
    // must not jump back into it in the wrong direction.
    return std::clamp(scale, std::min(kMinScale, m_viewScale), std::max(kMaxScale, m_viewScale));
}

void TemplateCanvasView::setViewportWidth(double px)
{
    setSize(m_viewportWidth, px);
}

void TemplateCanvasView::setViewportHeight(double px)
{
    setSize(m_viewportHeight, px);
}

void TemplateCanvasView::setPageWidthMm(double mm)
{
    setSize(m_pageWidthMm, mm);
}

void TemplateCanvasView::setPageHeightMm(double mm)
{
    setSize(m_pageHeightMm, mm);
}

// The zoom relative to the fit survives a resize, so the pixel scale follows the new fit while the
// page point at the viewport's centre is held as far as the clamp allows.
void TemplateCanvasView::setSize(double &field, double value)
{
    const double size = std::isfinite(value) && value > 0.0 ? value : 0.0;
    if (size == field)
        return;
    const bool wasValid = isValid();
    // Must be computed before the field changes, since viewToMm works with the old size.
    const QPointF centre = viewToMm(m_viewportWidth / 2.0, m_viewportHeight / 2.0);
    field = size;
    if (isValid()) {
        if (wasValid) {
            const double scale = pxPerMm();
            placeOffset(
                m_viewportWidth / 2.0 - centre.x() * scale, m_viewportHeight / 2.0 - centre.y() * scale);
            settleRender();
        } else {
            applyFit();
        }
    } else if (wasValid) {
        // Resetting the offsets as well makes mmToView return (0, 0) while the view is invalid.
        m_viewScale = 1.0;
        m_offsetX = 0.0;
        m_offsetY = 0.0;
        m_renderTimer.stop();
        setRenderPxPerMm(0.0);
    }
    // Also sent between two invalid states, as the size properties notify through this signal.
    emit viewChanged();
}

void TemplateCanvasView::placeOffset(double wantedX, double wantedY)
{
    const double scale = pxPerMm();
    m_offsetX = clampAxis(wantedX, m_viewportWidth, m_pageWidthMm * scale);
    m_offsetY = clampAxis(wantedY, m_viewportHeight, m_pageHeightMm * scale);
}

void TemplateCanvasView::applyFit()
{
    m_viewScale = 1.0;
    const double scale = fitPxPerMm();
    m_offsetX = (m_viewportWidth - m_pageWidthMm * scale) / 2.0;
    m_offsetY = (m_viewportHeight - m_pageHeightMm * scale) / 2.0;
    renderNow();
}

void TemplateCanvasView::settleRender()
{
    // Starting a running timer begins the wait anew. A zoom that returns to the rendered scale
    // cancels the pending render.
    if (pxPerMm() != m_renderPxPerMm)
        m_renderTimer.start();
    else
        m_renderTimer.stop();
}

void TemplateCanvasView::renderNow()
{
    m_renderTimer.stop();
    setRenderPxPerMm(pxPerMm());
}

void TemplateCanvasView::setRenderPxPerMm(double value)
{
    if (value == m_renderPxPerMm)
        return;
    m_renderPxPerMm = value;
    emit renderPxPerMmChanged();
}

void TemplateCanvasView::fit()
{
    if (!isValid())
        return;
    applyFit();
    emit viewChanged();
}

void TemplateCanvasView::fitWidth()
{
    if (!isValid())
        return;
    // The width fit relative to the whole-page fit, never below 1: 4 px/mm against 2 px/mm gives
    // 2. The upper limit takes effect on very tall pages.
    m_viewScale = std::clamp((roomFor(m_viewportWidth) / m_pageWidthMm) / fitPxPerMm(), kMinScale, kMaxScale);
    placeOffset((m_viewportWidth - m_pageWidthMm * pxPerMm()) / 2.0, kFitMarginPx);
    renderNow();
    emit viewChanged();
}

void TemplateCanvasView::setZoomPercent(int percent)
{
    if (!isValid() || percent <= 0)
        return;
    // From percent to px/mm to a zoom relative to the fit: 200 % is about 7.56 px/mm, or 3.78 when
    // the fit is 2 px/mm.
    const double scale = clampedScale((percent / 100.0 * kPxPerMmAt100) / fitPxPerMm());
    if (scale == m_viewScale)
        return;
    const QPointF centre = viewToMm(m_viewportWidth / 2.0, m_viewportHeight / 2.0);
    m_viewScale = scale;
    const double px = pxPerMm();
    placeOffset(m_viewportWidth / 2.0 - centre.x() * px, m_viewportHeight / 2.0 - centre.y() * px);
    settleRender();
    emit viewChanged();
}

void TemplateCanvasView::zoomAtPoint(double factor, double x, double y)
{
    if (!isValid() || !std::isfinite(factor) || factor <= 0.0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    const double scale = clampedScale(m_viewScale * factor);
    if (scale == m_viewScale)
        return;
    // Taken before the scale changes. With offset 100 and 2 px/mm, x = 300 lies at 100 mm; at 2.5
    // px/mm the offset becomes 300 - 250 = 50 and the point stays put.
    const QPointF point = viewToMm(x, y);
    m_viewScale = scale;
    const double px = pxPerMm();
    placeOffset(x - point.x() * px, y - point.y() * px);
    settleRender();
    emit viewChanged();
}

void TemplateCanvasView::zoomIn()
{
    zoomAtPoint(kZoomInFactor, m_viewportWidth / 2.0, m_viewportHeight / 2.0);
}

void TemplateCanvasView::zoomOut()
{
    zoomAtPoint(kZoomOutFactor, m_viewportWidth / 2.0, m_viewportHeight / 2.0);
}

void TemplateCanvasView::actualSize()
{
    if (!isValid())
        return;
    // Set without clampedScale, whose range then widens to include this value for later zooms.
    m_viewScale = kPxPerMmAt100 / fitPxPerMm();
    const double px = pxPerMm();
    placeOffset((m_viewportWidth - m_pageWidthMm * px) / 2.0, (m_viewportHeight - m_pageHeightMm * px) / 2.0);
    settleRender();
    emit viewChanged();
}

void TemplateCanvasView::panBy(double dx, double dy)
{
    if (!isValid() || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    const double oldX = m_offsetX, oldY = m_offsetY;
    placeOffset(m_offsetX + dx, m_offsetY + dy);
    // At an edge the clamp can undo the whole move, and then no signal goes out. The scale is
    // untouched, so no render is due.
    if (m_offsetX != oldX || m_offsetY != oldY)
        emit viewChanged();
}

QPointF TemplateCanvasView::viewToMm(double x, double y) const
{
    // An invalid view has scale 0, which would be the divisor below.
    if (!isValid())
        return {};
    const double px = pxPerMm();
    return {(x - m_offsetX) / px, (y - m_offsetY) / px};
}

QPointF TemplateCanvasView::mmToView(double xMm, double yMm) const
{
    const double px = pxPerMm();
    return {xMm * px + m_offsetX, yMm * px + m_offsetY};
}

QRectF TemplateCanvasView::mmRectToView(const QRectF &rectMm) const
{
    const double px = pxPerMm();
    return {
        rectMm.x() * px + m_offsetX, rectMm.y() * px + m_offsetY, rectMm.width() * px, rectMm.height() * px};
}

QRectF TemplateCanvasView::dragRectMm(const QPointF &a, const QPointF &b) const
{
    return QRectF(viewToMm(a.x(), a.y()), viewToMm(b.x(), b.y())).normalized();
}

bool TemplateCanvasView::isClick(const QPointF &a, const QPointF &b) const
{
    // Measured in view pixels, so the tolerance is the same at every zoom: a move of (2, 2) is 2.8
    // px and a click, (3, 1) is 3.2 px and a drag.
    return std::hypot(b.x() - a.x(), b.y() - a.y()) <= kClickSlopPx;
}

QRectF TemplateCanvasView::resizedRect(const QRectF &startMm, int handle, double dxMm, double dyMm) const
{
    double x = startMm.x(), y = startMm.y(), w = startMm.width(), h = startMm.height();
    // A corner handle sets one horizontal and one vertical flag, an edge handle a single flag; an
    // unknown handle sets none and gets the start rectangle back.
    const bool movesLeft = handle == HandleTopLeft || handle == HandleBottomLeft || handle == HandleLeft;
    const bool movesRight = handle == HandleTopRight || handle == HandleRight || handle == HandleBottomRight;
    const bool movesTop = handle == HandleTopLeft || handle == HandleTop || handle == HandleTopRight;
    const bool movesBottom
        = handle == HandleBottomRight || handle == HandleBottom || handle == HandleBottomLeft;
    if (movesLeft) {
        // Position and width change by opposite amounts to hold the right edge: x 10, w 50 moved
        // by 5 gives 15 and 45, still ending at 60. Moved by 60, the width becomes -10.
        x += dxMm;
        w -= dxMm;
    }
    if (movesRight)
        w += dxMm;
    if (movesTop) {
        y += dyMm;
        h -= dyMm;
    }
    if (movesBottom)
        h += dyMm;
    return {x, y, w, h};
}

int TemplateCanvasView::anchorForHandle(int handle) const
{
    // A corner keeps the opposite corner; an edge the first corner of the opposite edge.
    switch (handle) {
    case HandleTopLeft:
        return TemplateEditSession::AnchorBottomRight;
    case HandleTop:
    case HandleTopRight:
        return TemplateEditSession::AnchorBottomLeft;
    case HandleBottomLeft:
    case HandleLeft:
        return TemplateEditSession::AnchorTopRight;
    // The right, bottom and bottom-right handles leave the top-left corner in place; an unknown
    // handle also ends here.
    default:
        return TemplateEditSession::AnchorTopLeft;
    }
}

double TemplateCanvasView::nudgeStepMm(bool shift) const
{
    return shift ? kShiftNudgeMm : kNudgeMm;
}

}  // namespace rv::templateeditor
