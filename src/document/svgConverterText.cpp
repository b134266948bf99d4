// Text in documents: text documents read into styled text, and every
// document's text set in single-stroke glyphs by the text engine before it
// is parsed.
#include <exception>

#include "document/ActivePageRender.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowPagination.h"
#include "document/FontSelection.h"
#include "document/GenerationGuard.h"
#include "document/MergeRows.h"
#include "document/MergeTexts.h"
#include "document/SignatureFile.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"

TextRenderSettings svgConverter::textRenderSettings() const
{
    TextRenderSettings snapshot = m_settings ? m_settings->textRenderSettings() : TextRenderSettings {};
    snapshot.signatureScale = m_settings ? m_settings->signatureScale() : 1.5;
    snapshot.signatureData = m_signature->data().toStdString();
    snapshot.signatureAspect = m_signature->measure();
    return snapshot;
}

double svgConverter::documentFontSize() const
{
    return m_textDocument ? m_textDocument->fontSize() : 0.0;
}

TextRenderRequest svgConverter::renderRequestFor(std::int32_t seed, std::int32_t row)
{
    // Every text render starts from the signature file as it is now.
    m_signature->refresh();
    m_fonts->takeStaleList();
    TextRenderRequest request = renderRequestForRow(m_render->settingsForActive(seed), row);
    request.previewPage = std::max(m_activeFileIndex + 1, 1);
    return request;
}

TextRenderRequest svgConverter::renderRequestForRow(TextRenderSettings settings, std::int32_t row)
{
    if (const std::optional<CachedMergeFacts> facts = m_merge->cachedFacts())
        settings.cachedMergeFacts = std::pair {facts->needsMerge, facts->rowsPerDocument};
    TextRenderRequest request = textRenderRequestFrom(settings);
    if (row >= 0) {
        request.rowStart = row;
        request.rowEnd = row;
    }
    return request;
}

bool svgConverter::importTextDocument(const rv::TextDocumentLoadResult &read, bool adoptFontSize)
{
    if (!m_textDocument) {
        endLoadProgress();
        emit loadError(tr("Text import not initialized. Please restart the application."));
        return false;
    }
    if (!m_textDocument->load(QByteArray::fromStdString(read.text),
            ContentResolution::documentKindFor(read.type), adoptFontSize)) {
        endLoadProgress();
        emit loadError(
            tr("Failed to parse text document: ") + QString::fromStdString(m_textDocument->lastError()));
        return false;
    }
    m_documentText = TextDocument;
    emit documentFontSizeChanged(static_cast<float>(m_textDocument->fontSize()));
    m_pagination->writeDigest();
    m_content->templates().set(documentSlot(), m_textDocument->content());
    return true;
}

TextRenderResult svgConverter::renderThroughEngine(const std::string &svg, const TextRenderRequest &request)
{
    try {
        return textbridge::renderText(svg, request, false);
    } catch (const std::exception &error) {
        TextRenderResult failed;
        failed.svg = svg;
        failed.error = error.what();
        return failed;
    }
}

bool svgConverter::signatureBlockedBy(const TextRenderResult &result) const
{
    return result.mergePreflightRan ? result.hasSoftWarnings : m_merge->facts().signatureBlocked;
}

void svgConverter::applyRenderMergeFacts(const TextRenderResult &result)
{
    const TextRenderSettings settings = textRenderSettings();
    const bool fromTextContent = m_guard->state().lastTextContentSource != 0;
    m_dataMerge->takeRenderFacts(result, QString::fromStdString(settings.csvFilePath), fromTextContent);
    setStepSizeFromRender(result, fromTextContent);
    m_dataMerge->takeCsvPreview(result, settings.dataMergeEnabled);
}

void svgConverter::takeGoodEngineRender(
    const QString &label, const TextRenderResult &result, bool resolveFailed)
{
    DataMerge::logFatalWarnings(label, result);
    updateTextOverflowScale(result);
    m_dataMerge->noteTruncation(result);
    m_lastEngineOutput = result.svg;
    m_guard->releaseAfterGoodRender(resolveFailed);
}

bool svgConverter::acceptEngineRender(const TextRenderResult &result, std::string &svg,
    const QString &localPath, bool &openOk, bool resolveFailed)
{
    m_scriptalizerCallCount = result.serviceCount;
    const bool signatureBlocked = signatureBlockedBy(result);
    if (m_documentText == TextDocument && result.serviceCount > 0)
        qCWarning(logSvg) << "Scriptalizer invoked during render:" << result.serviceCount << "call(s)";
    if (m_documentText != TextDocument && (signatureBlocked || result.glyphsPlaced))
        m_documentText = SvgWithText;

    applyRenderMergeFacts(result);

    // Text set in a font that can't be rendered: the page opens empty and the
    // Font blocking error says why.
    const bool fontProblem = m_documentText != NoText && fontSelectionUnavailable();
    if (result.ok && !fontProblem) {
        takeGoodEngineRender(QStringLiteral("loadDocumentInternal"), result, resolveFailed);
        svg = result.svg;
        return true;
    }
    const QString error = QString::fromStdString(result.error);
    if (!result.ok)
        qCWarning(logSvg).noquote() << "loadDocumentInternal: Text-engine failed:" << error;
    // A merge-data problem opens the page with generation blocked; any other
    // failure is a failed open.
    openOk = fontProblem || signatureBlocked || rv::isMergeDataError(error);
    if (!fontProblem)
        m_render->reportEngineFailure(error, signatureBlocked);
    if (!openOk || fontProblem) {
        m_hasContent = false;
        emit contentStateChanged();
    }
    nameOutputs(localPath);
    if (m_grouping)
        m_grouping->clearContents();
    endLoadProgress();
    return false;
}
