// Drawing the active page again from its source: text through the engine,
// then parse, shapes and placement. Every change of what a text page looks
// like (text options, seed, paper, tool colours) ends here.
#include <cmath>
#include <exception>
#include <utility>

#include "document/LayoutHistory.h"
#include "document/MergeTexts.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"
#include "tools/RvToolAssignmentManager.h"

namespace {

constexpr double kScaleTolerance = 0.000001;
// The text overflow setting "Use multiple pages".
constexpr int kOverflowMultiplePages = 4;

}  // namespace

TextRenderSettings svgConverter::renderSettingsForActive(std::int32_t seed) const
{
    TextRenderSettings settings = textRenderSettings();
    settings.randomSeed = seed;
    if (m_guard.mergeForGeneration)
        settings.previewMerge = true;
    return settings;
}

double svgConverter::textOverflowScale() const
{
    return m_grouping ? m_grouping->textOverflowScale : 1.0;
}

bool svgConverter::textScalingActive() const
{
    return std::abs(textOverflowScale() - 1.0) > kScaleTolerance;
}

int svgConverter::textScalePercent() const
{
    return static_cast<int>(std::floor(textOverflowScale() * 100.0 + 0.5));
}

void svgConverter::storeMergeError(const QString &message)
{
    m_guard.mergeErrorStored = true;
    m_guard.mergeErrorIsSignature = false;
    m_guard.mergeErrorMessage = message;
    emit blockingErrorChanged();
}

void svgConverter::reportEngineFailure(const QString &error, bool signatureBlocked)
{
    if (!signatureBlocked && !rv::isMergeDataError(error)) {
        emit loadError(error);
        return;
    }
    // A problem of the merge data blocks generation rather than the page.
    storeMergeError(signatureBlocked ? QString() : error);
    m_hasContent = false;
    emit contentStateChanged();
}

void svgConverter::onRenderOptionsChanged()
{
    if (!m_flowModeSettingsApply && m_documentText != NoText) {
        const PageSnapshot *active = pageAt(m_activeFileIndex);
        const std::int32_t seed = active ? active->randSeed : m_renderSeed;
        LoadTransaction transaction(*this, LoadTransaction::Render);
        renderFromSvg(false, seed);
        transaction.commit();
        if (RvToolAssignmentManager *manager = assignmentManager())
            manager->notifyAssignmentsRestored();
        markActiveSnapshotChanged();
    }
    emit templateEditContextChanged();
    if (m_layoutHistory)
        m_layoutHistory->resyncBaseline();
}

void svgConverter::renderFromSvg(bool freshLoad, std::int32_t seed, const PreparedRender *prepared)
{
    if (m_matrixCompletionActive)
        return;
    // However the render ends, the flag is put back and the page count announced.
    struct RenderScope
    {
        svgConverter &c;
        bool previous;
        ~RenderScope()
        {
            c.m_renderInProgress = previous;
            emit c.fileCountChanged(c.fileCount());
        }
    } scope {*this, m_renderInProgress};
    m_renderInProgress = true;
    m_guard.resolvedForGeneration = false;
    m_guard.mergedForOutput = false;

    std::string svg = prepared ? prepared->svg : getCurrentSvgSource();
    if (svg.empty()) {
        qCWarning(logSvg) << "renderFromSvg: No SVG content available";
        return;
    }
    m_documentWarnings.clear();
    emit warningsChanged();

    if (m_documentText != NoText) {
        if (fontSelectionUnavailable()) {
            m_grouping->clearContents();
            m_hasContent = false;
            emit contentStateChanged();
            return;
        }
        TextRenderResult result;
        bool resolveFailed = false;
        if (prepared && prepared->result) {
            result = *prepared->result;
        } else {
            const PageSnapshot *active = pageAt(m_activeFileIndex);
            const std::int32_t row = active ? active->mergeRowNumber : -1;
            if (m_documentText == TextDocument && !m_inputSources.hasEffective(m_currentDocId))
                svg = textDocumentSvgForRender(mergeSlot(), row, svg, &resolveFailed);
            result = renderThroughEngine(svg, renderRequestFor(seed, row));
        }
        m_renderSeed = seed;
        m_scriptalizerCallCount = result.serviceCount;
        const bool signatureBlocked = signatureBlockedBy(result);
        if (m_documentText == TextDocument && result.serviceCount > 0)
            qCWarning(logSvg) << "Scriptalizer invoked during render:" << result.serviceCount << "call(s)";
        applyRenderMergeFacts(result);

        if (!result.ok) {
            const QString error = QString::fromStdString(result.error);
            qCWarning(logSvg).noquote() << "renderFromSvg: Text-engine failed:" << error;
            reportEngineFailure(error, signatureBlocked);
            return;
        }
        takeGoodEngineRender(QStringLiteral("renderFromSvg"), result, resolveFailed);
        svg = result.svg;
    }

    // The page's shapes point into the image about to go.
    if (PageSnapshot *active = pageAt(m_activeFileIndex); active && active->image == m_image) {
        active->shapes.clear();
        active->image.reset();
    }
    m_image.reset();

    rv::svg::DocumentTextOptions options;
    options.illustratorDpiMode = m_settings ? m_settings->illustratorDpiMode() : 0;
    options.rescaleRequested = m_requestIllustratorRescale;
    rv::svg::ParsedDocumentText parsed;
    try {
        parsed = rv::svg::parseDocumentText(svg, options);
    } catch (const std::exception &error) {
        qCWarning(logSvg) << "flattenNestedSvgs threw; falling back to raw SVG:" << error.what();
        parsed.image.reset(rv::svg::parseDocument(svg));
    }
    m_illustratorRescaleState = parsed.rootSizeClass;
    emit illustratorRescaleOfferedChanged();
    if (!parsed.image || (!parsed.image->shapes && !isWellFormedXml(svg))) {
        qCWarning(logSvg) << "renderFromSvg: Failed to parse SVG";
        emit loadError(tr("Failed to parse SVG content"));
        // The image is gone: the preview and the content flag say so.
        m_grouping->clearContents();
        m_hasContent = false;
        emit contentStateChanged();
        return;
    }
    m_image = std::shared_ptr<NSVGimage>(parsed.image.release(), rv::svg::NSVGimageDelete {});
    m_hasContent = m_image->shapes != nullptr;
    emit contentStateChanged();
    if (!m_hasContent) {
        // The preview never shows what the document no longer holds.
        m_grouping->clearContents();
        const bool textOff = !m_settings || !m_settings->textRenderingEnabled();
        if (textOff
            && (m_documentMode == MergeBatch || m_documentMode == FlowDocument
                || m_documentMode == FlowMerge))
            collapseToSinglePage();
        return;
    }
    processShapes(m_image, freshLoad);
    recomputePlacement();
    decidePaging();

    if (PageSnapshot *active = pageAt(m_activeFileIndex)) {
        active->image = m_image;
        active->groupNames = toLayerNameHash(m_grouping);
        active->shapes.clear();
        for (NSVGshape *shape = m_image->shapes; shape; shape = shape->next)
            active->shapes.push_back(shape);
        if (m_documentText == TextDocument && !hasFlowDocumentTable())
            active->resolved = m_guard.lastTextContentResolved;
    }
}

void svgConverter::decidePaging()
{
    const bool rebuildRequested = std::exchange(m_guard.matrixRebuildRequested, false);
    if (!m_settings)
        return;
    const bool textOn = m_settings->textRenderingEnabled();
    // Flowed pages are laid out by the flow builders, never expanded by rows.
    const bool flow = textOn && m_documentMode != FileBatch && m_documentText == TextDocument
        && m_settings->textOverflow() == kOverflowMultiplePages;
    if (flow) {
        const bool mergeMany = m_settings->textDataMergeEnabled() && mergePreflight().hasRun
            && (!mergePreflight().fieldNames.isEmpty() || mergeDocumentCount() > 1);
        decideFlowPaging(mergeMany, rebuildRequested);
        return;
    }
    const bool mergeOn = m_settings->textDataMergeEnabled();
    const bool rowsChanged = m_documentMode == MergeBatch && mergeOn && !rowRangeRebuildActive()
        && mergeDocumentCount() != fileCount();
    if (m_documentMode == FlowDocument || m_documentMode == FlowMerge || rowsChanged)
        collapseToSinglePage();
    expandToMergeBatch();
}
