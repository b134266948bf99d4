// Artwork placement: scale, offsets and quarter turns of the active page on
// the paper. Values are stored unrounded and rounded only when emitted.

#include "document/ArtworkPlacement.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "document/DocumentContext.h"
#include "document/LiveDocument.h"
#include "gcode/GenerationJob.h"
#include "settings/JSettings.h"

namespace rv::document {

namespace {

// Halves go up: a scale of 0.4567 gives floor(45.67 + 0.5) = 46. The result is for display; the
// settings keep the exact scale.
float percentOf(float scale)
{
    return std::floor(scale * 100.0f + 0.5f);
}

// Adding 0.5 before the floor sends halves upwards for negative values too: -0.125 becomes
// floor(-12.5 + 0.5) / 100 = -0.12.
float hundredths(float value)
{
    return std::floor(value * 100.0f + 0.5f) / 100.0f;
}

// Degrees of a quarter-turn count: 0, 1, 2, 3 give 0, 270, 180, 90.
int rotationDegrees(int quarterTurns)
{
    // The remainder keeps the sign of its left side in C++, so one turn gives -90 and needs the +
    // 360 to become 270. The second remainder brings 360 back to 0 for no turn.
    return ((quarterTurns * -90) % 360 + 360) % 360;
}

}  // namespace

ArtworkPlacement::ArtworkPlacement(const DocumentContext &context, const LiveDocument &live)
    : m_context(context)
    , m_live(live)
{ }

rv::settings::JSettings *ArtworkPlacement::settings() const
{
    return m_context.settings();
}

float ArtworkPlacement::loadedWidth() const
{
    return m_live.loadedWidth();
}

float ArtworkPlacement::loadedHeight() const
{
    return m_live.loadedHeight();
}

bool ArtworkPlacement::textDocument() const
{
    return m_context.textKind() == DocumentKinds::TextDocument;
}

void ArtworkPlacement::setPlacementCentre(QPointF centre, bool flag)
{
    m_placementCentre = centre;
    m_placementCentreFlag = flag;
}

float ArtworkPlacement::availableWidth() const
{
    rv::settings::JSettings *const k = settings();
    if (!k)
        return 0.0f;
    // May be zero or negative when the margins use up the paper; applyFitScale tests for that
    // before it divides.
    return k->paperX() - k->xMargin() - k->xMarginRight();
}

float ArtworkPlacement::availableHeight() const
{
    rv::settings::JSettings *const k = settings();
    if (!k)
        return 0.0f;
    return k->paperY() - k->yMargin() - k->yMarginBottom();
}

bool ArtworkPlacement::measuresDocumentBox() const
{
    // False without settings, so callers then fall back to the artwork bounds. A text page is
    // measured by its artwork bounds even when the setting asks for the document box.
    return settings() && settings()->useDocumentBounds() && !textDocument();
}

void ArtworkPlacement::emitOffsets()
{
    rv::settings::JSettings *const k = settings();
    const float x = k ? k->svgXoffset() : 0.0f;
    const float y = k ? k->svgYoffset() : 0.0f;
    emit xOffsetUpdated(hundredths(x));
    emit yOffsetUpdated(hundredths(y));
}

std::pair<QPointF, bool> ArtworkPlacement::activePlacement() const
{
    return {rv::gcode::unmovedPlacementCentre(settings(), loadedWidth(), loadedHeight()), false};
}

void ArtworkPlacement::calculateTargetCenter()
{
    std::tie(m_placementCentre, m_placementCentreFlag) = activePlacement();
}

QPointF ArtworkPlacement::placedPoint(QPointF p) const
{
    // Scales the point, turns it about the page's own middle and moves that middle to
    // m_placementCentre. The stored centre must therefore match the current scale and rotation:
    // call calculateTargetCenter after changing either. On a 100 x 50 page at scale 1 with one
    // quarter turn (270 degrees), the point (0, 0) is (-50, -25) from the middle and lands at
    // (-25, 50) from the centre.
    rv::settings::JSettings *const k = settings();
    const double s = k ? k->svgScale() : 1.0;
    const int degrees = rotationDegrees(k ? k->svgRotation() : 0);
    const double theta = degrees * M_PI / 180.0;
    const double x = s * p.x() - s * loadedWidth() / 2.0;
    const double y = s * p.y() - s * loadedHeight() / 2.0;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    return QPointF(x * c - y * sn, x * sn + y * c) + m_placementCentre;
}

// The fit box is refreshed and the scale announced on every call, but the scale itself changes
// just when forced or when the settings ask for a fit. The placement centre and the offsets are
// left as they were, so callers follow up with calculateTargetCenter.
void ArtworkPlacement::applyFitScale(bool force)
{
    rv::settings::JSettings *const k = settings();
    if (measuresDocumentBox())
        m_fitBox = {0.0f, 0.0f, loadedWidth(), loadedHeight()};
    else
        m_fitBox = m_artworkBounds;

    const bool scaleToMaterial = k && k->scaleToMaterial();
    if (k && (force || scaleToMaterial)) {
        float x0 = m_fitBox.left, x1 = m_fitBox.right, y0 = m_fitBox.bottom, y1 = m_fitBox.top;
        // An odd number of quarter turns exchanges width and height on the paper, so the box is
        // measured with its axes swapped.
        if (k->svgRotation() % 2 != 0) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        const float contentW = x1 - x0;
        const float contentH = y1 - y0;
        const float availW = availableWidth();
        const float availH = availableHeight();
        const bool textPage = textDocument();
        // Content with no extent in either direction, or a paper without usable area, has no
        // meaningful fit and goes back to scale 1. A line with extent in one direction is still
        // fitted.
        if ((contentW <= 0.001f && contentH <= 0.001f) || availW <= 0.0f || availH <= 0.0f) {
            if (!textPage)
                k->setSvgScale(1.0f);
        } else if (!textPage) {
            // contentH may be 0 for a flat line: the ratio is then infinite and width decides.
            const bool heightBound = contentH > 0.0f && contentW / contentH < availW / availH;
            // The tighter direction sets the scale. Content of 200 x 100 in an area of 180 x 250
            // has ratio 2 against 0.72, so width decides: 180 / 200 = 0.9, and the height becomes
            // 90.
            k->setSvgScale(heightBound ? availH / contentH : availW / contentW);
        }
    }
    emit scaleUpdated(percentOf(k ? k->svgScale() : 1.0f));
}

// Works from the stored placement centre, which must be current. Without force and with centring
// switched off, the offsets stay and are just announced again.
void ArtworkPlacement::centerArtwork(bool force, bool toPage)
{
    if (!settings())
        return;
    rv::settings::JSettings &k = *settings();
    if (!force && !k.centerOnMaterial()) {
        emitOffsets();
        return;
    }
    // With y pointing up, the usable area starts at the bottom margin, so unequal margins move its
    // middle away from the middle of the paper.
    const QPointF target = toPage
        ? QPointF(k.paperX() / 2.0, k.paperY() / 2.0)
        : QPointF(k.xMargin() + availableWidth() / 2.0, k.yMarginBottom() + availableHeight() / 2.0);
    QPointF current;
    if (measuresDocumentBox()) {
        current = m_placementCentre;
    } else {
        const QPointF a = placedPoint({m_artworkBounds.left, m_artworkBounds.bottom});
        const QPointF b = placedPoint({m_artworkBounds.right, m_artworkBounds.top});
        // Opposite corners stay opposite after a quarter turn, so their midpoint is the middle of
        // the bounds at any rotation.
        current = (a + b) / 2.0;
    }
    // Since current leaves the offsets out, this is the whole offset and not an addition to the
    // old one; centring twice gives the same result.
    const QPointF offset = target - current;
    k.setSvgXoffset(float(offset.x()));
    k.setSvgYoffset(float(offset.y()));
    emitOffsets();
}

void ArtworkPlacement::recomputePlacement()
{
    rv::settings::JSettings *const k = settings();
    // The order matters: the centre is worked out from the new scale, and the offsets from the new
    // centre.
    applyFitScale(false);
    calculateTargetCenter();
    centerArtwork(k && k->centerOnMaterial(), k && k->centerToPage());
}

void ArtworkPlacement::autoCenter(bool toPage)
{
    calculateTargetCenter();
    centerArtwork(true, toPage);
}

void ArtworkPlacement::autoRotateToFit()
{
    if (!settings())
        return;
    // A zero size gives infinite or undefined fits, which never compare greater.
    const float availW = availableWidth();
    const float availH = availableHeight();
    // Compares the page unturned and turned, whatever rotation is set now. A 280 x 200 page in an
    // area of 200 x 280 fits at about 0.71 upright and at 1 turned, so it is turned. On a tie the
    // rotation stays, and scale and offsets are left to the caller.
    const float upright = std::min(availW / loadedWidth(), availH / loadedHeight());
    const float turned = std::min(availH / loadedWidth(), availW / loadedHeight());
    if (turned > upright) {
        settings()->setSvgRotation(3);
        calculateTargetCenter();
    }
}

void ArtworkPlacement::autoScale()
{
    if (!settings())
        return;
    rv::settings::JSettings &k = *settings();
    if (textDocument()) {
        // The text itself is scaled by its overflow mode; the page stays at 100 %.
        if (k.textOverflow() != 3)
            k.setTextOverflow(2);
        k.setSvgScale(1.0f);
        k.setSvgXoffset(0.0f);
        k.setSvgYoffset(0.0f);
        emit scaleUpdated(100.0f);
        emit xOffsetUpdated(0.0f);
        emit yOffsetUpdated(0.0f);
        return;
    }
    // Centre and offset are read before the fit, because the new scale can move the centre.
    const QPointF c0 = m_placementCentre;
    const QPointF d0(k.svgXoffset(), k.svgYoffset());
    applyFitScale(true);
    calculateTargetCenter();
    if (k.autoScaleAlsoCenters()) {
        centerArtwork(true, false);
    } else {
        // The point that was at the centre stays where it was on the paper.
        const QPointF kept = c0 + d0 - m_placementCentre;
        k.setSvgXoffset(float(kept.x()));
        k.setSvgYoffset(float(kept.y()));
        emitOffsets();
    }

    // Keeping the centre in place can leave the scaled artwork over a margin, so the placed box is
    // then shifted back into the drawable area.
    const Box keep
        = measuresDocumentBox() ? Box {0.0f, 0.0f, loadedWidth(), loadedHeight()} : m_artworkBounds;
    const QPointF a = placedPoint({keep.left, keep.bottom});
    const QPointF b = placedPoint({keep.right, keep.top});
    const float dx0 = k.svgXoffset();
    const float dy0 = k.svgYoffset();
    // A turn can exchange which corner is lower or further left, hence the min and max. The
    // offsets are added here because placedPoint leaves them out.
    const Box placed {float(std::min(a.x(), b.x())) + dx0, float(std::min(a.y(), b.y())) + dy0,
        float(std::max(a.x(), b.x())) + dx0, float(std::max(a.y(), b.y())) + dy0};
    const Box drawable {
        k.xMargin(), k.yMarginBottom(), k.paperX() - k.xMarginRight(), k.paperY() - k.yMargin()};
    const QPointF d = fitOffsetIntoBox(placed, drawable);
    // Shifts this small are rounding residue and don't rewrite the offsets.
    if (std::abs(d.x()) > 0.0001 || std::abs(d.y()) > 0.0001) {
        k.setSvgXoffset(float(dx0 + d.x()));
        k.setSvgYoffset(float(dy0 + d.y()));
        emitOffsets();
    }
}

double ArtworkPlacement::shareOnPaper() const
{
    // Without settings the artwork counts as fully on the paper, so no rescue is called for.
    rv::settings::JSettings *const k = settings();
    if (!k)
        return 1.0;
    const QPointF a = placedPoint({m_artworkBounds.left, m_artworkBounds.bottom});
    const QPointF b = placedPoint({m_artworkBounds.right, m_artworkBounds.top});
    const QPointF offset(k->svgXoffset(), k->svgYoffset());
    // Along one axis; a flat artwork (a straight line) is on the paper where its one coordinate is.
    const auto along = [](double p0, double p1, double paper) {
        const double low = std::min(p0, p1);
        const double high = std::max(p0, p1);
        if (high - low < 1e-6)
            return low >= 0.0 && low <= paper ? 1.0 : 0.0;
        // Bounds from -25 to 75 on a paper of 100 give 75 / 100 = 0.75. Bounds wholly outside give
        // a negative overlap, which the clamp turns into 0.
        return std::clamp((std::min(high, paper) - std::max(low, 0.0)) / (high - low), 0.0, 1.0);
    };
    // The product is a share of area: half off in both directions leaves 0.25.
    return along(a.x() + offset.x(), b.x() + offset.x(), k->paperX())
        * along(a.y() + offset.y(), b.y() + offset.y(), k->paperY());
}

ArtworkPlacement::Rescue ArtworkPlacement::bringOntoPaper()
{
    rv::settings::JSettings *const k = settings();
    constexpr double kMostly = 0.5;
    // Exactly half on the paper is enough to leave the placement alone.
    if (!k || textDocument() || shareOnPaper() >= kMostly)
        return Rescue::None;
    // Centres even when the settings have centring switched off. Artwork of 300 x 300 centred on a
    // 200 x 200 paper still shows just 0.67 x 0.67 = 0.44 of itself, so it goes on to the fit.
    autoCenter(k->centerToPage());
    if (shareOnPaper() >= kMostly)
        return Rescue::Centred;
    applyFitScale(true);
    autoCenter(k->centerToPage());
    return Rescue::FittedAndCentred;
}

QPointF ArtworkPlacement::fitOffsetIntoBox(const Box &placed, const Box &box)
{
    const auto axis = [](double pMin, double pMax, double bMin, double bMax) {
        // Tested first, because pulling one edge of an oversized box inside would push the other
        // further out. A span of 0 to 120 in 10 to 100 shifts by 55 - 60 = -5 and overhangs by 15
        // on both sides.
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

}  // namespace rv::document
