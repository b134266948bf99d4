// Artwork placement: scale, offsets and quarter turns of the active page on
// the paper. Values are stored unrounded and rounded only when emitted.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "document/svgConverter.h"
#include "settings/JSettings.h"

namespace {

float percentOf(float scale)
{
    return std::floor(scale * 100.0f + 0.5f);
}

float hundredths(float value)
{
    return std::floor(value * 100.0f + 0.5f) / 100.0f;
}

// Degrees of a quarter-turn count: 0, 1, 2, 3 give 0, 270, 180, 90.
int rotationDegrees(int quarterTurns)
{
    return ((quarterTurns * -90) % 360 + 360) % 360;
}

}  // namespace

float svgConverter::availableWidth() const
{
    if (!m_settings)
        return 0.0f;
    return m_settings->paperX() - m_settings->xMargin() - m_settings->xMarginRight();
}

float svgConverter::availableHeight() const
{
    if (!m_settings)
        return 0.0f;
    return m_settings->paperY() - m_settings->yMargin() - m_settings->yMarginBottom();
}

bool svgConverter::measuresDocumentBox() const
{
    return m_settings && m_settings->useDocumentBounds() && m_documentText != TextDocument;
}

void svgConverter::emitOffsets()
{
    const float x = m_settings ? m_settings->svgXoffset() : 0.0f;
    const float y = m_settings ? m_settings->svgYoffset() : 0.0f;
    emit xOffsetUpdated(hundredths(x));
    emit yOffsetUpdated(hundredths(y));
}

std::pair<QPointF, bool> svgConverter::activePlacement() const
{
    const float s = m_settings ? m_settings->svgScale() : 1.0f;
    const bool odd = m_settings && (m_settings->svgRotation() % 2) != 0;
    const double halfW = s * m_loadedFileWidth / 2.0;
    const double halfH = s * m_loadedFileHeight / 2.0;
    return {odd ? QPointF(halfH, halfW) : QPointF(halfW, halfH), false};
}

void svgConverter::calculateTargetCenter()
{
    std::tie(m_placementCentre, m_placementCentreFlag) = activePlacement();
}

QPointF svgConverter::placedPoint(QPointF p) const
{
    const double s = m_settings ? m_settings->svgScale() : 1.0;
    const int degrees = rotationDegrees(m_settings ? m_settings->svgRotation() : 0);
    const double theta = degrees * M_PI / 180.0;
    const double x = s * p.x() - s * m_loadedFileWidth / 2.0;
    const double y = s * p.y() - s * m_loadedFileHeight / 2.0;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    return QPointF(x * c - y * sn, x * sn + y * c) + m_placementCentre;
}

void svgConverter::applyFitScale(bool force)
{
    if (measuresDocumentBox())
        m_fitBox = {0.0f, 0.0f, m_loadedFileWidth, m_loadedFileHeight};
    else
        m_fitBox = m_artworkBounds;

    const bool scaleToMaterial = m_settings && m_settings->scaleToMaterial();
    if (m_settings && (force || scaleToMaterial)) {
        float x0 = m_fitBox.left, x1 = m_fitBox.right, y0 = m_fitBox.bottom, y1 = m_fitBox.top;
        if (m_settings->svgRotation() % 2 != 0) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        const float contentW = x1 - x0;
        const float contentH = y1 - y0;
        const float availW = availableWidth();
        const float availH = availableHeight();
        const bool textDocument = m_documentText == TextDocument;
        if ((contentW <= 0.001f && contentH <= 0.001f) || availW <= 0.0f || availH <= 0.0f) {
            if (!textDocument)
                m_settings->setSvgScale(1.0f);
        } else if (!textDocument) {
            // contentH may be 0 for a flat line: the ratio is then infinite and width decides.
            const bool heightBound = contentH > 0.0f && contentW / contentH < availW / availH;
            m_settings->setSvgScale(heightBound ? availH / contentH : availW / contentW);
        }
    }
    emit scaleUpdated(percentOf(m_settings ? m_settings->svgScale() : 1.0f));
}

void svgConverter::centerArtwork(bool force, bool toPage)
{
    if (!m_settings)
        return;
    if (!force && !m_settings->centerOnMaterial()) {
        emitOffsets();
        return;
    }
    const QPointF target = toPage ? QPointF(m_settings->paperX() / 2.0, m_settings->paperY() / 2.0)
                                  : QPointF(m_settings->xMargin() + availableWidth() / 2.0,
                                      m_settings->yMarginBottom() + availableHeight() / 2.0);
    QPointF current;
    if (measuresDocumentBox()) {
        current = m_placementCentre;
    } else {
        const QPointF a = placedPoint({m_artworkBounds.left, m_artworkBounds.bottom});
        const QPointF b = placedPoint({m_artworkBounds.right, m_artworkBounds.top});
        current = (a + b) / 2.0;
    }
    const QPointF offset = target - current;
    m_settings->setSvgXoffset(float(offset.x()));
    m_settings->setSvgYoffset(float(offset.y()));
    emitOffsets();
}

void svgConverter::recomputePlacement()
{
    applyFitScale(false);
    calculateTargetCenter();
    centerArtwork(m_settings && m_settings->centerOnMaterial(), m_settings && m_settings->centerToPage());
}

void svgConverter::svgAutoCenter(bool toPage)
{
    calculateTargetCenter();
    centerArtwork(true, toPage);
}

void svgConverter::svgAutoRotateToFit()
{
    if (!m_settings)
        return;
    // A zero size gives infinite or undefined fits, which never compare greater.
    const float availW = availableWidth();
    const float availH = availableHeight();
    const float upright = std::min(availW / m_loadedFileWidth, availH / m_loadedFileHeight);
    const float turned = std::min(availH / m_loadedFileWidth, availW / m_loadedFileHeight);
    if (turned > upright) {
        m_settings->setSvgRotation(3);
        calculateTargetCenter();
    }
}

void svgConverter::svgAutoScale()
{
    if (!m_settings)
        return;
    if (m_documentText == TextDocument) {
        // The text itself is scaled by its overflow mode; the page stays at 100 %.
        if (m_settings->textOverflow() != 3)
            m_settings->setTextOverflow(2);
        m_settings->setSvgScale(1.0f);
        m_settings->setSvgXoffset(0.0f);
        m_settings->setSvgYoffset(0.0f);
        emit scaleUpdated(100.0f);
        emit xOffsetUpdated(0.0f);
        emit yOffsetUpdated(0.0f);
        return;
    }
    const QPointF c0 = m_placementCentre;
    const QPointF d0(m_settings->svgXoffset(), m_settings->svgYoffset());
    applyFitScale(true);
    calculateTargetCenter();
    if (m_settings->autoScaleAlsoCenters()) {
        centerArtwork(true, false);
    } else {
        // The point that was at the centre stays where it was on the paper.
        const QPointF kept = c0 + d0 - m_placementCentre;
        m_settings->setSvgXoffset(float(kept.x()));
        m_settings->setSvgYoffset(float(kept.y()));
        emitOffsets();
    }

    const Box keep
        = measuresDocumentBox() ? Box {0.0f, 0.0f, m_loadedFileWidth, m_loadedFileHeight} : m_artworkBounds;
    const QPointF a = placedPoint({keep.left, keep.bottom});
    const QPointF b = placedPoint({keep.right, keep.top});
    const float dx0 = m_settings->svgXoffset();
    const float dy0 = m_settings->svgYoffset();
    const Box placed {float(std::min(a.x(), b.x())) + dx0, float(std::min(a.y(), b.y())) + dy0,
        float(std::max(a.x(), b.x())) + dx0, float(std::max(a.y(), b.y())) + dy0};
    const Box drawable {m_settings->xMargin(), m_settings->yMarginBottom(),
        m_settings->paperX() - m_settings->xMarginRight(), m_settings->paperY() - m_settings->yMargin()};
    const QPointF d = fitOffsetIntoBox(placed, drawable);
    if (std::abs(d.x()) > 0.0001 || std::abs(d.y()) > 0.0001) {
        m_settings->setSvgXoffset(float(dx0 + d.x()));
        m_settings->setSvgYoffset(float(dy0 + d.y()));
        emitOffsets();
    }
}

QPointF svgConverter::fitOffsetIntoBox(const Box &placed, const Box &box)
{
    const auto axis = [](double pMin, double pMax, double bMin, double bMax) {
        if (pMax - pMin > bMax - bMin)
            return (bMin + bMax) / 2.0 - (pMin + pMax) / 2.0;
        if (pMin < bMin)
            return bMin - pMin;
        if (pMax > bMax)
            return bMax - pMax;
        return 0.0;
    };
    return {axis(placed.left, placed.right, box.left, box.right),
        axis(placed.bottom, placed.top, box.bottom, box.top)};
}
