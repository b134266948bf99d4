// Drawing the active page again from its source: text through the engine,
// then parse, shapes and placement. Every change of what a text page looks
// like (text options, seed, paper, tool colours) ends here.
#include "document/ActivePageRender.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>
#include <utility>

#include "document/MergeFacts.h"
#include "document/MergeTexts.h"
#include "document/PageSnapshot.h"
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

ActivePageRender::ActivePageRender(std::unique_ptr<Store> store)
    : m_store(std::move(store))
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
    if (!s.flowModeSettingsApply() && s.documentText() != kNoText) {
        const PageSnapshot *active = s.activePage();
        const std::int32_t seed = active ? active->randSeed : s.renderSeed();
        s.inRenderTransaction([&] { render(false, seed, nullptr, nullptr); });
        if (rv::tools::RvToolAssignmentManager *manager = s.assignmentManager())
            manager->notifyAssignmentsRestored();
        s.markActiveSnapshotChanged();
    }
    s.templateEditContextChanged();
    s.resyncLayoutBaseline();
}

void ActivePageRender::render(bool freshLoad, std::int32_t seed, const std::string *preparedSvg,
    const rv::text::TextRenderResult *preparedResult)
{
    Store &s = *m_store;
    if (s.matrixCompletionActive())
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

    const int documentText = s.documentText();
    if (documentText != kNoText) {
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
            const PageSnapshot *active = s.activePage();
            const std::int32_t row = active ? active->mergeRowNumber : -1;
            if (documentText == kTextDocument && !s.hasEffectiveSource())
                svg = s.textDocumentSvgForRender(row, svg, &resolveFailed);
            result = s.renderThroughEngine(svg, seed, row);
        }
        s.setRenderSeed(seed);
        const bool signatureBlocked = s.signatureBlockedBy(result);
        if (documentText == kTextDocument && result.serviceCount > 0)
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
    if (PageSnapshot *active = s.activePage(); active && active->image == image) {
        active->shapes.clear();
        active->image.reset();
    }
    image.reset();

    rv::settings::JSettings *settings = s.settings();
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
        const int mode = s.documentMode();
        if (textOff && (mode == kMergeBatchMode || mode == kFlowDocumentMode || mode == kFlowMergeMode))
            s.collapseToSinglePage();
        return;
    }
    s.processShapes(freshLoad);
    s.recomputePlacement();
    decidePaging();

    if (PageSnapshot *active = s.activePage()) {
        const std::shared_ptr<rvsvgcore::NSVGimage> &shown = s.liveImage();
        active->image = shown;
        active->groupNames = s.layerNameHash();
        active->shapes.clear();
        for (rvsvgcore::NSVGshape *shape = shown->shapes; shape; shape = shape->next)
            active->shapes.push_back(shape);
        if (s.documentText() == kTextDocument && !s.hasFlowDocumentTable())
            active->resolved = s.lastTextContentResolved();
    }
}

void ActivePageRender::decidePaging()
{
    Store &s = *m_store;
    const bool rebuildRequested = s.takeMatrixRebuildRequest();
    rv::settings::JSettings *settings = s.settings();
    if (!settings)
        return;
    const int mode = s.documentMode();
    const bool textOn = settings->textRenderingEnabled();
    // Flowed pages are laid out by the flow builders, never expanded by rows.
    const bool flow = textOn && mode != kFileBatchMode && s.documentText() == kTextDocument
        && settings->textOverflow() == kOverflowMultiplePages;
    if (flow) {
        const bool mergeMany = settings->textDataMergeEnabled() && s.mergePreflight().hasRun
            && (!s.mergePreflight().fieldNames.isEmpty() || s.mergeDocumentCount() > 1);
        s.decideFlowPaging(mergeMany, rebuildRequested);
        return;
    }
    const bool mergeOn = settings->textDataMergeEnabled();
    const bool rowsChanged = s.documentMode() == kMergeBatchMode && mergeOn && !s.rowRangeRebuildActive()
        && s.mergeDocumentCount() != s.fileCount();
    if (s.documentMode() == kFlowDocumentMode || s.documentMode() == kFlowMergeMode || rowsChanged)
        s.collapseToSinglePage();
    s.expandToMergeBatch();
}

}  // namespace rv::document
