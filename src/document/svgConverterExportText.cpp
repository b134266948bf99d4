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
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace rv::document {

// Renders the active page's text again through the text engine and stores the result as the last
// engine output. A flowed page goes to refreshFlowPageForExport, which renders its document's text
// from the page's start word; other text has its content resolved for the page's merge row and
// turned into SVG first. False means that no new output was stored. lastRenderedSvgOrSource then
// hands out the stored output if it belongs to the current document id, and otherwise the source.
bool svgConverter::Private::refreshLastRenderedSvgForExport()
{
    const rv::text::TextEngineExecutor::SuspendScope suspend;
    if (context.textKind() == NoText)
        return true;
    if (!context.settings())
        return false;
    signature->refresh();

    const PageSnapshot *page = pages.at(pages.activeIndex());
    // Start word 0 is a valid flowed page, hence >= 0; a negative start word sends the page down
    // the ordinary path.
    if (pages.inFlowMode() && page && page->flowStartWord >= 0)
        return refreshFlowPageForExport(*page);

    std::string source = q.getCurrentSvgSource();
    if (source.empty()) {
        qCWarning(rvsvgcore::logSvg) << "refreshLastRenderedSvgForExport: no SVG content available";
        return false;
    }
    rv::settings::TextRenderSettings settings = textRender->settings();
    settings.randomSeed = context.renderSeed();
    // Set on a local copy, so this render merges even when the preview setting is off.
    settings.previewMerge = true;
    int row = -1;
    if (page) {
        row = page->mergeRowNumber;
        // A page seed of 0 counts as unset and leaves the context's seed in force.
        if (page->randSeed != 0)
            settings.randomSeed = page->randSeed;
    }

    if (context.textKind() == TextDocument && textRender->document()
        && !q.hasEffectiveSource(pages.activeIndex())) {
        // In a file batch, active index 3 resolves slot 3 and index -1 falls back to slot 0; the
        // other modes use slot 0.
        const int slot = pages.mode() == FileBatch ? std::max(pages.activeIndex(), 0) : 0;
        const ResolvedContent resolved = content->resolve(slot, row, 0);
        if (!resolved.ok) {
            qCWarning(rvsvgcore::logSvg).noquote() << "Export: resolve failed, refusing to write"
                                                   << "unresolved text content:" << resolved.error;
            // An earlier render must not remain available as the output of a page whose content
            // was refused.
            textRender->clearLastEngineOutput();
            const QString refusal = blocking->mergeMessage();
            emit q.generationBlocked(refusal.isEmpty() ? resolved.error : refusal);
            return false;
        }
        // An empty result keeps the source fetched above.
        if (std::string generated = textRender->document()->generateSvgFor(resolved.content);
            !generated.empty())
            source = std::move(generated);
    }

    const rv::text::TextRenderResult result
        = textRender->render(source, textRender->requestForRow(settings, row));
    if (!result.error.empty()) {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "refreshLastRenderedSvgForExport: text-engine failed:" << QString::fromStdString(result.error);
        return false;
    }
    textRender->setLastEngineOutput(result.svg);
    return true;
}

bool svgConverter::Private::refreshFlowPageForExport(const PageSnapshot &page)
{
    const bool previousMark = pages.completingAllPages();
    // The mark covers just the two lookups below. The previous value is put back rather than
    // false, so a completion already under way keeps its mark.
    pages.setCompletingAllPages(true);
    const int doc = matrix->docIndexForCell(pages.activeIndex());
    const int pageInDoc = matrix->docPageForCell(pages.activeIndex());
    pages.setCompletingAllPages(previousMark);

    bool digestAvailable = false;
    bool literalTemplate = false;
    const std::string *text = nullptr;
    if (doc >= 0 && doc < q.documentCount() && (text = pagination->documentText(doc))) {
        bool resolved = false;
        bool unmergedPreview = false;
        digestAvailable = true;
        // A text that was found but not resolved still holds its merge fields, so it counts as the
        // literal template.
        literalTemplate = texts->lookup(doc, resolved, unmergedPreview) && !resolved;
    }
    const bool spanned = doc >= 0 && doc < q.documentCount() && matrix->documents()[doc].firstCell >= 0;
    const QString blocked = tr("Text could not be prepared for output.");
    // The literal template is refused for a document that has cells in the matrix; a document
    // without cells may still be rendered from it.
    if (digestAvailable && pageInDoc >= 0 && !(spanned && literalTemplate)) {
        const std::int32_t seed = rv::text::rowSeed(matrix->documents()[doc].seed, pageInDoc);
        const rv::text::TextRenderResult result = textRender->render(
            *text, rv::text::textRenderRequestFrom(pagination->renderSettings(page.flowStartWord, seed)));
        if (result.error.empty()) {
            textRender->setLastEngineOutput(result.svg);
            return true;
        }
        qCWarning(rvsvgcore::logSvg).noquote() << "refreshLastRenderedSvgForExport: flow page render"
                                               << "failed:" << QString::fromStdString(result.error);
    } else {
        qCWarning(rvsvgcore::logSvg).noquote()
            << "Export: refusing flow page" << pageInDoc << "of document" << doc
            << (digestAvailable ? "- digest is the literal template" : "- no digest available");
    }
    // Both the refused page and the failed render end here.
    textRender->clearLastEngineOutput();
    emit q.generationBlocked(blocked);
    return false;
}

std::string svgConverter::Private::lastRenderedSvgOrSource()
{
    // Another page's output would be written under this page's name.
    if (!textRender->lastEngineOutput().empty() && textRender->lastEngineDocId() == context.docId())
        return textRender->lastEngineOutput();
    // Reached when there is no stored output or it carries another document id; a failed read
    // gives an empty string.
    if (const std::optional<QByteArray> read = readSourceFor(context.docId(), live.loadedFileString(), false))
        return read->toStdString();
    return {};
}

}  // namespace rv::document
