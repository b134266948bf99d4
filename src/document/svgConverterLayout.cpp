// The controller's side of layout undo: capturing and restoring the layout
// state, and the user's layout commands, each one undo step.

#include <algorithm>
#include <cmath>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/DocumentReload.h"
#include "document/LayoutHistory.h"
#include "document/MergeBatch.h"
#include "document/PageSwitch.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"

namespace rv::document {

namespace {
// Captures placement, paper, margins and text overflow as a LayoutState and writes back the fields
// a mask selects. Document fields go to the shared settings; placement goes to the settings for
// the active page, or to the page's own record for another, matched by context id. User commands
// open a GestureScope before they change a setting, so their changes form one named step. Paper
// changes run in a fixed order: user size, clamping, relayout, history baseline, then recentering.
// Switching to or from the overflow value below clears the history instead.
constexpr int kOverflowMultiplePages = 4;

}  // namespace

// Gives -1 when there is no active page. applyState() tests for a negative id before it restores
// page fields together with document fields.
std::int32_t svgConverter::activeContextId() const
{
    const PageSnapshot *page = d->pages.at(d->pages.activeIndex());
    return page ? page->contextId : -1;
}

bool svgConverter::isLayoutBusy() const
{
    return d->svgReloadInProgress || d->pages.batchLoadInProgress() || d->pages.projectLoadInProgress()
        || d->pages.activationInProgress() || d->pages.renderInProgress() || d->pages.completingAllPages()
        || d->live.flowSettingsApplying();
}

LayoutState svgConverter::captureState() const
{
    LayoutState s;
    s.contextId = activeContextId();
    s.isTextDocument = d->context.textKind() == TextDocument;
    s.artWasJustCentered = d->live.artWasJustCentered();
    // Without settings just the three fields above are filled; the others keep the defaults of
    // LayoutState.
    if (!d->context.settings())
        return s;
    const rv::settings::JSettings &k = *d->context.settings();
    // Flow across pages needs all four conditions, so overflow 4 in a file batch, or in a document
    // that isn't text, doesn't count. It reads isTextDocument, which must be set before.
    s.multipageFlow = k.textRenderingEnabled() && d->pages.mode() != FileBatch && s.isTextDocument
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
    if (!d->context.settings())
        return;
    rv::settings::JSettings &k = *d->context.settings();
    const bool pageBits = (mask & LayoutField::PageFields) != 0;
    // A step with page fields alone is restored for the active page or not at all. No relayout of
    // the paper is needed, and layoutRestored is sent just when the fields were really applied.
    if ((mask & LayoutField::DocumentFields) == 0) {
        if (state.contextId == activeContextId() && d->applyPageFieldsToActive(state, mask))
            emit layoutRestored();
        return;
    }
    if (mask & LayoutField::PaperXuser)
        k.setPaperXuser(state.paperXuser);
    if (mask & LayoutField::PaperYuser)
        k.setPaperYuser(state.paperYuser);
    // The stored size is held to the limits of the present machine, while the user size above is
    // restored as it was: a state with 900 for both, on a machine with a maximum of 800, gives
    // paper of 800 and a user size of 900.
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
    d->relayoutForPaperOrMargins();
    // Comes after the relayout, as in clampPaperToMachine() and userResetMargins(), so the
    // baseline is matched to finished values and not to a half-restored layout.
    if (d->layoutHistory)
        d->layoutHistory->resyncBaseline();
    if (pageBits && state.contextId >= 0) {
        // Asked after the relayout, because rendering a text document can change which page is
        // active. The result of the call isn't needed: the document fields were restored in any
        // case.
        if (state.contextId == activeContextId())
            d->applyPageFieldsToActive(state, mask);
        else
            d->applyPageFieldsToOther(state, mask);
    }
    emit layoutRestored();
}

void svgConverter::Private::applyTextOverflowField(const LayoutState &state)
{
    // An unchanged value returns early and saves a full render.
    if (state.textOverflow == context.settings()->textOverflow())
        return;
    context.settings()->setTextOverflow(state.textOverflow);
    q.onRenderOptionsChanged();
}

// Returns false when the overflow change left another page active; the remaining fields are then
// not written. Overflow goes first for that reason, as a later render could hit pages already
// changed.
bool svgConverter::Private::applyPageFieldsToActive(const LayoutState &state, std::uint32_t mask)
{
    rv::settings::JSettings &k = *context.settings();
    if (mask & LayoutField::TextOverflow) {
        applyTextOverflowField(state);
        // The re-render may have rebuilt the pages: the state belongs to none of them now.
        if (q.activeContextId() != state.contextId)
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
        q.setArtWasJustCentered(state.artWasJustCentered);
    // Needs the new scale, rotation and bounds, so it follows the setters and precedes the signals
    // that report the placement.
    placement->calculateTargetCenter();
    emitPlacementUpdated();
    if (PageSnapshot *page = pages.at(pages.activeIndex())) {
        // Copied from the settings and not from the state, so the record also gets the fields
        // outside the mask and the values as the setters left them.
        page->scale = k.svgScale();
        page->xOffset = k.svgXoffset();
        page->yOffset = k.svgYoffset();
        page->rotation = k.svgRotation();
        page->changed = true;
    }
    return true;
}

// Writes the placement to the page's own record, because the settings hold that of the active
// page. Overflow, bounds and centering choices have no place in the record here and go to the
// shared settings.
void svgConverter::Private::applyPageFieldsToOther(const LayoutState &state, std::uint32_t mask)
{
    rv::settings::JSettings &k = *context.settings();
    if (mask & LayoutField::TextOverflow)
        applyTextOverflowField(state);
    // Searched after the overflow render, which may rebuild the pages and would make an earlier
    // iterator invalid. If the page is gone, its placement is skipped and the shared fields are
    // still set.
    const auto found = std::find_if(
        pages.begin(), pages.end(), [&](const auto &page) { return page->contextId == state.contextId; });
    if (found != pages.end()) {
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
            pageSwitch->evictParked(int(found - pages.begin()));
        else
            page.changed = true;
    }
    if (mask & LayoutField::UseDocumentBounds)
        k.setUseDocumentBounds(state.useDocumentBounds);
    if (mask & LayoutField::CenterToPage)
        k.setCenterToPage(state.centerToPage);
    if (mask & LayoutField::ArtWasJustCentered)
        q.setArtWasJustCentered(state.artWasJustCentered);
}

void svgConverter::Private::emitPlacementUpdated()
{
    // Reports whole percent with halves rounded up: a scale of 0.125 gives 12.5, plus 0.5 is 13,
    // so 13 is sent.
    emit q.scaleUpdated(std::floor(context.settings()->svgScale() * 100.0f + 0.5f));
    placement->emitOffsets();
}

void svgConverter::Private::relayoutForPaperOrMargins()
{
    if (context.textKind() == TextDocument) {
        // A text document is rendered anew for the new paper, with the active page's own seed so
        // that its random variation stays the same. Without an active page the document's seed is
        // used.
        const PageSnapshot *active = pages.at(pages.activeIndex());
        render->render(false, active ? active->randSeed : context.renderSeed());
        pageSwitch->markActiveChanged();
        return;
    }
    placement->calculateTargetCenter();
}

void svgConverter::Private::keepArtworkOnPaper()
{
    // Text is left out because relayoutForPaperOrMargins() already renders it for the new paper.
    if (!live.hasContent() || context.textKind() == TextDocument)
        return;
    const ArtworkPlacement::Rescue rescue = placement->bringOntoPaper();
    if (rescue == ArtworkPlacement::Rescue::None)
        return;
    const QString message = rescue == ArtworkPlacement::Rescue::Centred
        ? svgConverter::tr("The artwork lay off the paper, so it was centered on it.")
        : svgConverter::tr("The artwork lay off the paper, so it was fitted and centered on it.");
    qCInfo(rvsvgcore::logSvg).noquote() << message;
    emit q.requestToast(message);
}

void svgConverter::clampPaperToMachine()
{
    if (!d->context.settings())
        return;
    rv::settings::JSettings &k = *d->context.settings();
    // Takes the size the user asked for and leaves that value alone, so it comes back on a larger
    // machine: a user width of 1000 gives 800 under a maximum of 800, and 1000 again once the
    // maximum is 1200.
    k.setPaperX(std::max(k.paperXmin(), std::min(k.paperXuser(), k.paperXmax())));
    k.setPaperY(std::max(k.paperYmin(), std::min(k.paperYuser(), k.paperYmax())));
    d->relayoutForPaperOrMargins();
    if (d->layoutHistory)
        d->layoutHistory->resyncBaseline();
}

// Artwork still marked as centered is centered again on the changed paper. Artwork the user placed
// elsewhere stays where it is unless it now lies off the paper.
void svgConverter::recenterIfCentered()
{
    if (!d->context.settings())
        return;
    if (!d->live.artWasJustCentered()) {
        d->keepArtworkOnPaper();
        return;
    }
    d->placement->calculateTargetCenter();
    d->placement->centerArtwork(true, d->context.settings()->centerToPage());
}

void svgConverter::onLayoutSettingsReplaced()
{
    // The recorded steps hold values from the settings that were replaced, so undoing them would
    // mix the two.
    if (d->layoutHistory)
        d->layoutHistory->clearAll();
}

// The history, page switch, merge batch and reload objects must all exist by now, as their
// pointers are used without a test.
void svgConverter::connectLayoutHistory()
{
    LayoutHistory *history = d->layoutHistory.get();
    connect(this, &svgConverter::activeFileIndexChanged, history, &LayoutHistory::activeContextChanged);
    connect(this, &svgConverter::pageStateChanged, history, &LayoutHistory::activeContextChanged);
    connect(this, &svgConverter::matrixNavStateChanged, history, &LayoutHistory::activeContextChanged);
    // The concerns made before the history say when its steps no longer hold.
    connect(d->pageSwitch.get(), &PageSwitch::layoutHistoryObsolete, history, &LayoutHistory::clearAll);
    connect(d->mergeBatch.get(), &document::MergeBatch::allPageStepsDropped, history,
        &LayoutHistory::dropAllPageSteps);
    connect(
        d->mergeBatch.get(), &document::MergeBatch::layoutHistoryObsolete, history, &LayoutHistory::clearAll);
    const DocumentReload *reload = d->reload.get();
    connect(reload, &DocumentReload::pageStepsDropped, history, &LayoutHistory::dropPageSteps);
    connect(reload, &DocumentReload::layoutHistoryObsolete, history, &LayoutHistory::clearAll);
    connect(
        reload, &DocumentReload::activeLayoutContextChanged, history, &LayoutHistory::activeContextChanged);
}

void svgConverter::Private::bindLayoutHistoryToSettings(rv::settings::JSettings *settings)
{
    if (!settings || !layoutHistory)
        return;
    // Gives the flag its starting value before the history begins to watch the fields.
    live.setArtWasJustCentered(settings->centerOnMaterial());
    layoutHistory->watchDocumentFields(settings);
}

// ---- User commands ----

void svgConverter::userFitAndCenter()
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Fit and Center"));
    // Scaling comes first, because the centre offsets depend on the size of the scaled artwork.
    d->placement->autoScale();
    d->placement->calculateTargetCenter();
    d->placement->centerArtwork(true, d->context.settings()->centerToPage());
    setArtWasJustCentered(true);
}

void svgConverter::userFitToMargins()
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Fit to Margins"));
    d->placement->autoScale();
    // The flag follows the setting that makes scaling center as well. With it off, the flag keeps
    // its earlier value.
    if (d->context.settings()->autoScaleAlsoCenters())
        setArtWasJustCentered(true);
}

void svgConverter::userCenter(bool toPage)
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Center"));
    d->placement->calculateTargetCenter();
    d->placement->centerArtwork(true, toPage);
    // The target is stored so that recenterIfCentered() later centers on the same one, page or
    // otherwise.
    d->context.settings()->setCenterToPage(toPage);
    setArtWasJustCentered(true);
}

void svgConverter::userRotate(int direction)
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Rotate"));
    // Rotation counts quarter turns from 0 to 3. A step back is three forward, which avoids a
    // negative remainder: from 0 it gives (0 + 3) % 4 = 3. A direction of 0 counts as forward.
    const int turns = direction >= 0 ? 1 : 3;
    d->context.settings()->setSvgRotation((d->context.settings()->svgRotation() + turns) % 4);
}

void svgConverter::userSetTextOverflow(int value, bool rerender)
{
    if (!d->context.settings() || value == d->context.settings()->textOverflow())
        return;
    // Multi-page flow on or off makes other pages: no recorded state stays meaningful.
    if (value == kOverflowMultiplePages || d->context.settings()->textOverflow() == kOverflowMultiplePages) {
        d->context.settings()->setTextOverflow(value);
        if (rerender)
            onRenderOptionsChanged();
        // Cleared after the new pages are made, and no gesture is opened on this path, so the
        // switch itself can't be undone.
        if (d->layoutHistory)
            d->layoutHistory->clearAll();
        return;
    }
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Text overflow"));
    d->context.settings()->setTextOverflow(value);
    if (rerender)
        onRenderOptionsChanged();
}

void svgConverter::userSetStandardPaperSize(float width, float height)
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Paper Size"));
    // On a machine of 300 by 430, a sheet of 420 by 297 is too wide but fits turned, so it becomes
    // 297 by 420. A sheet that fits neither way keeps its orientation and is cut down by
    // clampPaperToMachine().
    const float maxX = d->context.settings()->paperXmax();
    const float maxY = d->context.settings()->paperYmax();
    // A size that fits the machine only turned is turned.
    if ((width > maxX || height > maxY) && height <= maxX && width <= maxY)
        std::swap(width, height);
    d->context.settings()->setPaperXuser(width);
    d->context.settings()->setPaperYuser(height);
    clampPaperToMachine();
    recenterIfCentered();
}

void svgConverter::userSwapPaperOrientation()
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Orientation"));
    // Swaps the user's sizes and not the clamped ones, so a second swap restores the size even if
    // the machine cut it in between: 1000 by 500 under a limit of 800 still comes back as 1000 by
    // 500.
    const float width = d->context.settings()->paperXuser();
    d->context.settings()->setPaperXuser(d->context.settings()->paperYuser());
    d->context.settings()->setPaperYuser(width);
    clampPaperToMachine();
    recenterIfCentered();
}

void svgConverter::userUseDocumentSize()
{
    // Written as a negated test so that a size that isn't a number is refused along with zero and
    // negative ones.
    if (!d->context.settings() || !(d->live.loadedWidth() > 0.0f && d->live.loadedHeight() > 0.0f))
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Use Document Size"));
    d->context.settings()->setPaperXuser(d->live.loadedWidth());
    d->context.settings()->setPaperYuser(d->live.loadedHeight());
    clampPaperToMachine();
    // A document larger than the machine still gets scale 1, though its paper has been clamped.
    // The signals below repeat these fixed values, with the scale as 100 percent.
    d->context.settings()->setSvgScale(1.0f);
    d->context.settings()->setSvgXoffset(0.0f);
    d->context.settings()->setSvgYoffset(0.0f);
    d->placement->calculateTargetCenter();
    emit scaleUpdated(100.0f);
    emit xOffsetUpdated(0.0f);
    emit yOffsetUpdated(0.0f);
}

void svgConverter::userResetMargins()
{
    if (!d->context.settings())
        return;
    LayoutHistory::GestureScope gesture(d->layoutHistory.get(), tr("Margins"));
    // Without a configuration manager the margins stay as they are, but the layout and the
    // baseline are still renewed.
    if (d->plotterConfigManager)
        d->plotterConfigManager->resetMarginsToMachineDefaults();
    d->relayoutForPaperOrMargins();
    if (d->layoutHistory)
        d->layoutHistory->resyncBaseline();
}

}  // namespace rv::document
