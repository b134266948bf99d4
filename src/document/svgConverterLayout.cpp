// The controller's side of layout undo: capturing and restoring the layout
// state, and the user's layout commands, each one undo step.

#include <algorithm>
#include <cmath>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/LayoutHistory.h"
#include "document/PageSwitch.h"
#include "document/svgConverter.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"

using rv::undo::LayoutState;
namespace LayoutField = rv::undo::LayoutField;

namespace {
constexpr int kOverflowMultiplePages = 4;

}  // namespace

std::int32_t svgConverter::activeContextId() const
{
    const PageSnapshot *page = pageAt(m_activeFileIndex);
    return page ? page->contextId : -1;
}

bool svgConverter::isLayoutBusy() const
{
    return m_svgReloadInProgress || m_batchLoadInProgress || m_projectFileLoadInProgress
        || m_activationInProgress || m_render->inProgress() || m_matrixCompletionActive
        || m_flowModeSettingsApply;
}

LayoutState svgConverter::captureState() const
{
    LayoutState s;
    s.contextId = activeContextId();
    s.isTextDocument = m_documentText == TextDocument;
    s.artWasJustCentered = m_artWasJustCentered;
    if (!m_settings)
        return s;
    const JSettings &k = *m_settings;
    s.multipageFlow = k.textRenderingEnabled() && m_documentMode != FileBatch && s.isTextDocument
        && k.textOverflow() == kOverflowMultiplePages;
    s.scale = k.svgScale();
    s.xOffset = k.svgXoffset();
    s.yOffset = k.svgYoffset();
    s.rotation = k.svgRotation();
    s.useDocumentBounds = k.useDocumentBounds();
    s.centerToPage = k.centerToPage();
    s.textOverflow = k.textOverflow();
    s.paperX = k.paperX();
    s.paperY = k.paperY();
    s.paperXuser = k.paperXuser();
    s.paperYuser = k.paperYuser();
    s.xMargin = k.xMargin();
    s.xMarginRight = k.xMarginRight();
    s.yMargin = k.yMargin();
    s.yMarginBottom = k.yMarginBottom();
    s.linkMargins = k.linkMargins();
    return s;
}

void svgConverter::applyState(const LayoutState &state, std::uint32_t mask)
{
    if (!m_settings)
        return;
    JSettings &k = *m_settings;
    const bool pageBits = (mask & LayoutField::PageFields) != 0;
    if ((mask & LayoutField::DocumentFields) == 0) {
        if (state.contextId == activeContextId() && applyPageFieldsToActive(state, mask))
            emit layoutRestored();
        return;
    }
    if (mask & LayoutField::PaperXuser)
        k.setPaperXuser(state.paperXuser);
    if (mask & LayoutField::PaperYuser)
        k.setPaperYuser(state.paperYuser);
    if (mask & LayoutField::PaperX)
        k.setPaperX(std::max(k.paperXmin(), std::min(k.paperXmax(), state.paperX)));
    if (mask & LayoutField::PaperY)
        k.setPaperY(std::max(k.paperYmin(), std::min(k.paperYmax(), state.paperY)));
    if (mask & LayoutField::XMargin)
        k.setXMargin(state.xMargin);
    if (mask & LayoutField::XMarginRight)
        k.setXMarginRight(state.xMarginRight);
    if (mask & LayoutField::YMargin)
        k.setYMargin(state.yMargin);
    if (mask & LayoutField::YMarginBottom)
        k.setYMarginBottom(state.yMarginBottom);
    if (mask & LayoutField::LinkMargins)
        k.setLinkMargins(state.linkMargins);
    relayoutForPaperOrMargins();
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
    if (pageBits && state.contextId >= 0) {
        if (state.contextId == activeContextId())
            applyPageFieldsToActive(state, mask);
        else
            applyPageFieldsToOther(state, mask);
    }
    emit layoutRestored();
}

void svgConverter::applyTextOverflowField(const LayoutState &state)
{
    if (state.textOverflow == m_settings->textOverflow())
        return;
    m_settings->setTextOverflow(state.textOverflow);
    onRenderOptionsChanged();
}

bool svgConverter::applyPageFieldsToActive(const LayoutState &state, std::uint32_t mask)
{
    JSettings &k = *m_settings;
    if (mask & LayoutField::TextOverflow) {
        applyTextOverflowField(state);
        // The re-render may have rebuilt the pages: the state belongs to none of them now.
        if (activeContextId() != state.contextId)
            return false;
    }
    if (mask & LayoutField::UseDocumentBounds)
        k.setUseDocumentBounds(state.useDocumentBounds);
    if (mask & LayoutField::CenterToPage)
        k.setCenterToPage(state.centerToPage);
    if (mask & LayoutField::Rotation)
        k.setSvgRotation(state.rotation);
    if (mask & LayoutField::Scale)
        k.setSvgScale(state.scale);
    if (mask & LayoutField::XOffset)
        k.setSvgXoffset(state.xOffset);
    if (mask & LayoutField::YOffset)
        k.setSvgYoffset(state.yOffset);
    if (mask & LayoutField::ArtWasJustCentered)
        setArtWasJustCentered(state.artWasJustCentered);
    m_placement->calculateTargetCenter();
    emitPlacementUpdated();
    if (PageSnapshot *page = pageAt(m_activeFileIndex)) {
        page->scale = k.svgScale();
        page->xOffset = k.svgXoffset();
        page->yOffset = k.svgYoffset();
        page->rotation = k.svgRotation();
        page->changed = true;
    }
    return true;
}

void svgConverter::applyPageFieldsToOther(const LayoutState &state, std::uint32_t mask)
{
    JSettings &k = *m_settings;
    if (mask & LayoutField::TextOverflow)
        applyTextOverflowField(state);
    const auto found = std::find_if(
        m_pages.begin(), m_pages.end(), [&](const auto &page) { return page->contextId == state.contextId; });
    if (found != m_pages.end()) {
        PageSnapshot &page = **found;
        if (mask & LayoutField::Scale)
            page.scale = state.scale;
        if (mask & LayoutField::XOffset)
            page.xOffset = state.xOffset;
        if (mask & LayoutField::YOffset)
            page.yOffset = state.yOffset;
        if (mask & LayoutField::Rotation)
            page.rotation = state.rotation;
        // A parked page's cache file holds the old placement: it is drawn again when shown.
        if (page.state == PageSnapshot::Parked)
            m_pageSwitch->evictParked(int(found - m_pages.begin()));
        else
            page.changed = true;
    }
    if (mask & LayoutField::UseDocumentBounds)
        k.setUseDocumentBounds(state.useDocumentBounds);
    if (mask & LayoutField::CenterToPage)
        k.setCenterToPage(state.centerToPage);
    if (mask & LayoutField::ArtWasJustCentered)
        setArtWasJustCentered(state.artWasJustCentered);
}

void svgConverter::emitPlacementUpdated()
{
    emit scaleUpdated(std::floor(m_settings->svgScale() * 100.0f + 0.5f));
    m_placement->emitOffsets();
}

void svgConverter::relayoutForPaperOrMargins()
{
    if (m_documentText == TextDocument) {
        const PageSnapshot *active = pageAt(m_activeFileIndex);
        m_render->render(false, active ? active->randSeed : m_renderSeed);
        m_pageSwitch->markActiveChanged();
        return;
    }
    m_placement->calculateTargetCenter();
}

void svgConverter::clampPaperToMachine()
{
    if (!m_settings)
        return;
    JSettings &k = *m_settings;
    k.setPaperX(std::max(k.paperXmin(), std::min(k.paperXuser(), k.paperXmax())));
    k.setPaperY(std::max(k.paperYmin(), std::min(k.paperYuser(), k.paperYmax())));
    relayoutForPaperOrMargins();
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
}

void svgConverter::recenterIfCentered()
{
    if (!m_settings || !m_artWasJustCentered)
        return;
    m_placement->calculateTargetCenter();
    m_placement->centerArtwork(true, m_settings->centerToPage());
}

void svgConverter::onLayoutSettingsReplaced()
{
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
}

QSet<int> svgConverter::snapshotIdsInRange(int first, int count) const
{
    QSet<int> ids;
    const int end = int(std::min<qint64>(qint64(first) + count, qint64(m_pages.size())));
    for (int i = std::max(first, 0); i < end; ++i)
        ids.insert(m_pages[std::size_t(i)]->contextId);
    return ids;
}

void svgConverter::connectLayoutHistory()
{
    LayoutHistory *history = m_layoutHistory.get();
    connect(this, &svgConverter::activeFileIndexChanged, history, &LayoutHistory::activeContextChanged);
    connect(this, &svgConverter::pageStateChanged, history, &LayoutHistory::activeContextChanged);
    connect(this, &svgConverter::matrixNavStateChanged, history, &LayoutHistory::activeContextChanged);
}

void svgConverter::bindLayoutHistoryToSettings(JSettings *settings)
{
    if (!settings || !m_layoutHistory)
        return;
    m_artWasJustCentered = settings->centerOnMaterial();
    m_layoutHistory->watchDocumentFields(settings);
}

// ---- User commands ----

void svgConverter::userFitAndCenter()
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Fit and Center"));
    m_placement->autoScale();
    m_placement->calculateTargetCenter();
    m_placement->centerArtwork(true, m_settings->centerToPage());
    setArtWasJustCentered(true);
}

void svgConverter::userFitToMargins()
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Fit to Margins"));
    m_placement->autoScale();
    if (m_settings->autoScaleAlsoCenters())
        setArtWasJustCentered(true);
}

void svgConverter::userCenter(bool toPage)
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Center"));
    m_placement->calculateTargetCenter();
    m_placement->centerArtwork(true, toPage);
    m_settings->setCenterToPage(toPage);
    setArtWasJustCentered(true);
}

void svgConverter::userRotate(int direction)
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Rotate"));
    const int turns = direction >= 0 ? 1 : 3;
    m_settings->setSvgRotation((m_settings->svgRotation() + turns) % 4);
}

void svgConverter::userSetTextOverflow(int value, bool rerender)
{
    if (!m_settings || value == m_settings->textOverflow())
        return;
    // Multi-page flow on or off makes other pages: no recorded state stays meaningful.
    if (value == kOverflowMultiplePages || m_settings->textOverflow() == kOverflowMultiplePages) {
        m_settings->setTextOverflow(value);
        if (rerender)
            onRenderOptionsChanged();
        if (m_layoutHistory)
            m_layoutHistory->clearAll();
        return;
    }
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Text overflow"));
    m_settings->setTextOverflow(value);
    if (rerender)
        onRenderOptionsChanged();
}

void svgConverter::userSetStandardPaperSize(float width, float height)
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Paper Size"));
    const float maxX = m_settings->paperXmax();
    const float maxY = m_settings->paperYmax();
    // A size that fits the machine only turned is turned.
    if ((width > maxX || height > maxY) && height <= maxX && width <= maxY)
        std::swap(width, height);
    m_settings->setPaperXuser(width);
    m_settings->setPaperYuser(height);
    clampPaperToMachine();
    recenterIfCentered();
}

void svgConverter::userSwapPaperOrientation()
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Orientation"));
    const float width = m_settings->paperXuser();
    m_settings->setPaperXuser(m_settings->paperYuser());
    m_settings->setPaperYuser(width);
    clampPaperToMachine();
    recenterIfCentered();
}

void svgConverter::userUseDocumentSize()
{
    if (!m_settings || !(m_loadedFileWidth > 0.0f && m_loadedFileHeight > 0.0f))
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Use Document Size"));
    m_settings->setPaperXuser(m_loadedFileWidth);
    m_settings->setPaperYuser(m_loadedFileHeight);
    clampPaperToMachine();
    m_settings->setSvgScale(1.0f);
    m_settings->setSvgXoffset(0.0f);
    m_settings->setSvgYoffset(0.0f);
    m_placement->calculateTargetCenter();
    emit scaleUpdated(100.0f);
    emit xOffsetUpdated(0.0f);
    emit yOffsetUpdated(0.0f);
}

void svgConverter::userResetMargins()
{
    if (!m_settings)
        return;
    LayoutHistory::GestureScope gesture(m_layoutHistory.get(), tr("Margins"));
    if (m_plotterConfigManager)
        m_plotterConfigManager->resetMarginsToMachineDefaults();
    relayoutForPaperOrMargins();
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
}
