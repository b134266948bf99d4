// Drawing the active page again from its source: text through the engine,
// then parse, shapes and placement. Every change of what a text page looks
// like (text options, seed, paper, tool colours) ends here.
#include "document/ActivePageRender.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>
#include <utility>

#include "document/DocumentContext.h"
#include "document/DocumentKinds.h"
#include "document/DocumentPages.h"
#include "document/MergeFacts.h"
#include "document/MergeTexts.h"
#include "document/PageSnapshot.h"
#include "document/PageSwitch.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/TextRenderSettings.h"
#include "text/TextRender.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

namespace {

constexpr double kScaleTolerance = 0.000001;
// The text overflow setting "Use multiple pages".
constexpr int kOverflowMultiplePages = 4;

}  // namespace

ActivePageRender::ActivePageRender(
    std::unique_ptr<Store> store, DocumentPages &pages, DocumentContext &context, PageSwitch &pageSwitch)
    : m_store(std::move(store))
    , m_pages(pages)
    , m_context(context)
    , m_pageSwitch(pageSwitch)
{ }

ActivePageRender::~ActivePageRender() = default;

void ActivePageRender::render(bool freshLoad, std::int32_t seed, const PreparedRender *prepared)
{
    render(freshLoad, seed, prepared ? &prepared->svg : nullptr,
        prepared && prepared->result ? prepared->result.get() : nullptr);
}

rv::settings::TextRenderSettings ActivePageRender::settingsForActive(std::int32_t seed) const
{
    rv::settings::TextRenderSettings settings = m_store->textRenderSettings();
    settings.randomSeed = seed;
    if (m_store->mergeForGeneration())
        settings.previewMerge = true;
    return settings;
}

double ActivePageRender::textOverflowScale() const
{
    const rv::renderer::BezierGrouping *grouping = m_store->grouping();
    return grouping ? grouping->textOverflowScale : 1.0;
}

bool ActivePageRender::textScalingActive() const
{
    return std::abs(textOverflowScale() - 1.0) > kScaleTolerance;
}

int ActivePageRender::textScalePercent() const
{
    return static_cast<int>(std::floor(textOverflowScale() * 100.0 + 0.5));
}

void ActivePageRender::reportEngineFailure(const QString &error, bool signatureBlocked)
{
    if (!signatureBlocked && !isMergeDataError(error)) {
        m_store->loadError(error);
        return;
    }
    // A problem of the merge data blocks generation rather than the page.
    m_store->storeMergeError(signatureBlocked ? QString() : error);
    m_store->setHasContent(false);
}

void ActivePageRender::onRenderOptionsChanged()
{
    Store &s = *m_store;
    if (!s.flowModeSettingsApply() && m_context.textKind() != DocumentKinds::NoText) {
        const PageSnapshot *active = m_pages.active();
        const std::int32_t seed = active ? active->randSeed : m_context.renderSeed();
        s.inRenderTransaction([&] { render(false, seed, nullptr, nullptr); });
        if (rv::tools::RvToolAssignmentManager *manager = s.assignmentManager())
            manager->notifyAssignmentsRestored();
        m_pageSwitch.markActiveChanged();
    }
    s.templateEditContextChanged();
    s.resyncLayoutBaseline();
}

void ActivePageRender::render(bool freshLoad, std::int32_t seed, const std::string *preparedSvg,
    const rv::text::TextRenderResult *preparedResult)
{
    Store &s = *m_store;
    if (m_pages.completingAllPages())
        return;
    // However the render ends, the flag is put back and the page count announced.
    struct RenderScope
    {
        ActivePageRender &r;
        bool previous;
        ~RenderScope()
        {
            r.m_inProgress = previous;
            r.m_store->fileCountChanged();
        }
    } scope {*this, m_inProgress};
    m_inProgress = true;
    s.clearGenerationMarks();

    std::string svg = preparedSvg ? *preparedSvg : s.currentSvgSource();
    if (svg.empty()) {
        qCWarning(rvsvgcore::logSvg) << "renderFromSvg: No SVG content available";
        return;
    }
    s.clearWarnings();

    const int documentText = m_context.textKind();
    if (documentText != DocumentKinds::NoText) {
        if (s.fontSelectionUnavailable()) {
            s.grouping()->clearContents();
            s.setHasContent(false);
            return;
        }
        rv::text::TextRenderResult result;
        bool resolveFailed = false;
        if (preparedResult) {
            result = *preparedResult;
        } else {
            const PageSnapshot *active = m_pages.active();
            const std::int32_t row = active ? active->mergeRowNumber : -1;
            if (documentText == DocumentKinds::TextDocument && !s.hasEffectiveSource())
                svg = s.textDocumentSvgForRender(row, svg, &resolveFailed);
            result = s.renderThroughEngine(svg, seed, row);
        }
        m_context.setRenderSeed(seed);
        const bool signatureBlocked = s.signatureBlockedBy(result);
        if (documentText == DocumentKinds::TextDocument && result.serviceCount > 0)
            qCWarning(rvsvgcore::logSvg)
                << "Scriptalizer invoked during render:" << result.serviceCount << "call(s)";
        s.applyRenderMergeFacts(result);

        if (!result.ok) {
            const QString error = QString::fromStdString(result.error);
            qCWarning(rvsvgcore::logSvg).noquote() << "renderFromSvg: Text-engine failed:" << error;
            reportEngineFailure(error, signatureBlocked);
            return;
        }
        s.takeGoodEngineRender(result, resolveFailed);
        svg = result.svg;
    }

    std::shared_ptr<rvsvgcore::NSVGimage> &image = s.liveImage();
    // The page's shapes point into the image about to go.
    if (PageSnapshot *active = m_pages.active(); active && active->image == image) {
        active->shapes.clear();
        active->image.reset();
    }
    image.reset();

    rv::settings::JSettings *settings = m_context.settings();
    rvsvgcore::DocumentTextOptions options;
    options.illustratorDpiMode = settings ? settings->illustratorDpiMode() : 0;
    options.rescaleRequested = s.requestIllustratorRescale();
    rvsvgcore::ParsedDocumentText parsed;
    try {
        parsed = rvsvgcore::parseDocumentText(svg, options);
    } catch (const std::exception &error) {
        qCWarning(rvsvgcore::logSvg) << "flattenNestedSvgs threw; falling back to raw SVG:" << error.what();
        parsed.image.reset(rvsvgcore::parseDocument(svg));
    }
    s.setIllustratorRescaleState(parsed.rootSizeClass);
    if (!parsed.image || (!parsed.image->shapes && !s.isWellFormedXml(svg))) {
        qCWarning(rvsvgcore::logSvg) << "renderFromSvg: Failed to parse SVG";
        s.loadError(QCoreApplication::translate("svgConverter", "Failed to parse SVG content"));
        // The image is gone: the preview and the content flag say so.
        s.grouping()->clearContents();
        s.setHasContent(false);
        return;
    }
    image = std::shared_ptr<rvsvgcore::NSVGimage>(parsed.image.release(), rvsvgcore::NSVGimageDelete {});
    const bool hasContent = image->shapes != nullptr;
    s.setHasContent(hasContent);
    if (!hasContent) {
        // The preview never shows what the document no longer holds.
        s.grouping()->clearContents();
        const bool textOff = !settings || !settings->textRenderingEnabled();
        const int mode = m_pages.mode();
        if (textOff
            && (mode == DocumentKinds::MergeBatch || mode == DocumentKinds::FlowDocument
                || mode == DocumentKinds::FlowMerge))
            s.collapseToSinglePage();
        return;
    }
    s.processShapes(freshLoad);
    s.recomputePlacement();
    decidePaging();

    if (PageSnapshot *active = m_pages.active()) {
        const std::shared_ptr<rvsvgcore::NSVGimage> &shown = s.liveImage();
        active->image = shown;
        active->groupNames = s.layerNameHash();
        active->shapes.clear();
        for (rvsvgcore::NSVGshape *shape = shown->shapes; shape; shape = shape->next)
            active->shapes.push_back(shape);
        if (m_context.textKind() == DocumentKinds::TextDocument && !s.hasFlowDocumentTable())
            active->resolved = s.lastTextContentResolved();
    }
}

void ActivePageRender::decidePaging()
{
    Store &s = *m_store;
    const bool rebuildRequested = s.takeMatrixRebuildRequest();
    rv::settings::JSettings *settings = m_context.settings();
    if (!settings)
        return;
    const int mode = m_pages.mode();
    const bool textOn = settings->textRenderingEnabled();
    // Flowed pages are laid out by the flow builders, never expanded by rows.
    const bool flow = textOn && mode != DocumentKinds::FileBatch
        && m_context.textKind() == DocumentKinds::TextDocument
        && settings->textOverflow() == kOverflowMultiplePages;
    if (flow) {
        const bool mergeMany = settings->textDataMergeEnabled() && s.mergePreflight().hasRun
            && (!s.mergePreflight().fieldNames.isEmpty() || s.mergeDocumentCount() > 1);
        s.decideFlowPaging(mergeMany, rebuildRequested);
        return;
    }
    const bool mergeOn = settings->textDataMergeEnabled();
    const bool rowsChanged = m_pages.mode() == DocumentKinds::MergeBatch && mergeOn
        && !s.rowRangeRebuildActive() && s.mergeDocumentCount() != m_pages.count();
    if (m_pages.mode() == DocumentKinds::FlowDocument || m_pages.mode() == DocumentKinds::FlowMerge
        || rowsChanged)
        s.collapseToSinglePage();
    s.expandToMergeBatch();
}

}  // namespace rv::document
