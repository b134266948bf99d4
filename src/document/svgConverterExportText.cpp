// Text of the active page rendered again for an export, so that a written
// file never holds unresolved merge fields or template text. It stays with
// the controller: it renders through the controller's text engine, resolved
// content and flow documents, and keeps the result as the last engine output.
#include "document/BlockingRules.h"
#include "document/ContentResolution.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/SignatureFile.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

bool svgConverter::refreshLastRenderedSvgForExport()
{
    const TextEngineExecutor::SuspendScope suspend;
    if (m_documentText == NoText)
        return true;
    if (!m_settings)
        return false;
    m_signature->refresh();

    const PageSnapshot *page = pageAt(m_activeFileIndex);
    if (inFlowMode() && page && page->flowStartWord >= 0)
        return refreshFlowPageForExport(*page);

    std::string source = getCurrentSvgSource();
    if (source.empty()) {
        qCWarning(logSvg) << "refreshLastRenderedSvgForExport: no SVG content available";
        return false;
    }
    TextRenderSettings settings = m_textRender->settings();
    settings.randomSeed = m_renderSeed;
    settings.previewMerge = true;
    int row = -1;
    if (page) {
        row = page->mergeRowNumber;
        if (page->randSeed != 0)
            settings.randomSeed = page->randSeed;
    }

    if (m_documentText == TextDocument && m_textRender->document()
        && !hasEffectiveSource(m_activeFileIndex)) {
        const int slot = m_documentMode == FileBatch ? std::max(m_activeFileIndex, 0) : 0;
        const ResolvedContent resolved = m_content->resolve(slot, row, 0);
        if (!resolved.ok) {
            qCWarning(logSvg).noquote() << "Export: resolve failed, refusing to write"
                                        << "unresolved text content:" << resolved.error;
            m_textRender->clearLastEngineOutput();
            const QString refusal = m_blocking->mergeMessage();
            emit generationBlocked(refusal.isEmpty() ? resolved.error : refusal);
            return false;
        }
        if (std::string generated = m_textRender->document()->generateSvgFor(resolved.content);
            !generated.empty())
            source = std::move(generated);
    }

    const TextRenderResult result = m_textRender->render(source, m_textRender->requestForRow(settings, row));
    if (!result.error.empty()) {
        qCWarning(logSvg).noquote() << "refreshLastRenderedSvgForExport: text-engine failed:"
                                    << QString::fromStdString(result.error);
        return false;
    }
    m_textRender->setLastEngineOutput(result.svg);
    return true;
}

bool svgConverter::refreshFlowPageForExport(const PageSnapshot &page)
{
    const bool previousMark = m_matrixCompletionActive;
    m_matrixCompletionActive = true;
    const int doc = m_matrix->docIndexForCell(m_activeFileIndex);
    const int pageInDoc = m_matrix->docPageForCell(m_activeFileIndex);
    m_matrixCompletionActive = previousMark;

    bool digestAvailable = false;
    bool literalTemplate = false;
    const std::string *text = nullptr;
    if (doc >= 0 && doc < documentCount() && (text = m_pagination->documentText(doc))) {
        bool resolved = false;
        bool unmergedPreview = false;
        digestAvailable = true;
        literalTemplate = m_texts->lookup(doc, resolved, unmergedPreview) && !resolved;
    }
    const bool spanned = doc >= 0 && doc < documentCount() && m_matrix->documents()[doc].firstCell >= 0;
    const QString blocked = tr("Text could not be prepared for output.");
    if (digestAvailable && pageInDoc >= 0 && !(spanned && literalTemplate)) {
        const std::int32_t seed = textbridge::rowSeed(m_matrix->documents()[doc].seed, pageInDoc);
        const TextRenderResult result = m_textRender->render(
            *text, textRenderRequestFrom(m_pagination->renderSettings(page.flowStartWord, seed)));
        if (result.error.empty()) {
            m_textRender->setLastEngineOutput(result.svg);
            return true;
        }
        qCWarning(logSvg).noquote() << "refreshLastRenderedSvgForExport: flow page render"
                                    << "failed:" << QString::fromStdString(result.error);
    } else {
        qCWarning(logSvg).noquote() << "Export: refusing flow page" << pageInDoc << "of document" << doc
                                    << (digestAvailable ? "- digest is the literal template"
                                                        : "- no digest available");
    }
    m_textRender->clearLastEngineOutput();
    emit generationBlocked(blocked);
    return false;
}

std::string svgConverter::lastRenderedSvgOrSource()
{
    if (!m_textRender->lastEngineOutput().empty())
        return m_textRender->lastEngineOutput();
    if (const std::optional<QByteArray> read = readSourceFor(m_currentDocId, m_loadedFileString, false))
        return read->toStdString();
    return {};
}
