// Text in documents: text documents read into styled text, and the open's
// take of the text engine's render. The render itself is the text render's.
#include "document/ActivePageRender.h"
#include "document/ContentResolution.h"
#include "document/FlowPagination.h"
#include "document/GenerationGuard.h"
#include "document/MergeTexts.h"
#include "document/OpenableType.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRenderRequest.h"

namespace rv::document {

// Takes what an open has read or rendered and decides how the document goes on. importTextDocument
// parses a text document and stores its content as the template for its slot, while
// acceptEngineRender sorts a finished engine render into a good page, a page opened with a
// problem, or a failed open. Both return false after ending the load progress themselves, so the
// caller must not carry on with the render.
float svgConverter::documentFontSizeValue() const
{
    return static_cast<float>(d->textRender->documentFontSize());
}

// The dereferenced parts must exist before this is called. The lambdas look up d->render only when
// they run, but they hold this, so the result must not outlive the converter.
std::unique_ptr<TextDocumentRender> svgConverter::makeTextRender()
{
    return std::make_unique<TextDocumentRender>(d->pages, d->context, d->inputSources, *d->guard,
        *d->signature, *d->fonts, *d->merge, *d->dataMerge,
        TextDocumentRender::Ties {
            [this](std::int32_t seed) { return d->render->settingsForActive(seed); },
            [this](const rv::text::TextRenderResult &result, bool fromTextContent) {
                setStepSizeFromRender(result, fromTextContent);
            },
            [this](const rv::text::TextRenderResult &result) { updateTextOverflowScale(result); },
        });
}

bool svgConverter::Private::importTextDocument(const TextDocumentLoadResult &read, bool adoptFontSize)
{
    rv::text::TextDocumentHandler *document = textRender->document();
    if (!document) {
        endLoadProgress();
        emit q.loadError(tr("Text import not initialized. Please restart the application."));
        return false;
    }
    if (!document->load(QByteArray::fromStdString(read.text), ContentResolution::documentKindFor(read.type),
            adoptFontSize)) {
        endLoadProgress();
        emit q.loadError(
            tr("Failed to parse text document: ") + QString::fromStdString(document->lastError()));
        return false;
    }
    // Set only after a successful parse, so a document that fails to load leaves the text kind
    // unchanged.
    context.setTextKind(TextDocument);
    emit q.documentFontSizeChanged(static_cast<float>(document->fontSize()));
    pagination->writeDigest();
    content->templates().set(pages.documentSlot(), document->content());
    return true;
}

// svg is written only on success and openOk only on failure. False with openOk true means the
// document opens, but without a fresh drawing.
bool svgConverter::Private::acceptEngineRender(const rv::text::TextRenderResult &result, std::string &svg,
    const QString &localPath, bool &openOk, bool resolveFailed)
{
    const bool signatureBlocked = textRender->signatureBlockedBy(result);
    if (context.textKind() == TextDocument && result.serviceCount > 0)
        qCWarning(rvsvgcore::logSvg) << "Scriptalizer invoked during render:" << result.serviceCount
                                     << "call(s)";
    // Comes before the font check, which passes over documents of kind NoText. A text document
    // keeps its own kind.
    if (context.textKind() != TextDocument && (signatureBlocked || result.glyphsPlaced))
        context.setTextKind(SvgWithText);

    // Runs for failed renders too, so the merge state is current before the outcome is decided.
    textRender->applyMergeFacts(result);

    // Text set in a font that can't be rendered: the page opens empty and the
    // Font blocking error says why.
    const bool fontProblem = context.textKind() != NoText && q.fontSelectionUnavailable();
    if (result.ok && !fontProblem) {
        textRender->takeGoodRender(QStringLiteral("loadDocumentInternal"), result, resolveFailed);
        emit q.warningsChanged();
        svg = result.svg;
        return true;
    }
    const QString error = QString::fromStdString(result.error);
    if (!result.ok)
        qCWarning(rvsvgcore::logSvg).noquote() << "loadDocumentInternal: Text-engine failed:" << error;
    // A merge-data problem opens the page with generation blocked; any other
    // failure is a failed open.
    openOk = fontProblem || signatureBlocked || isMergeDataError(error);
    // A font problem has its own error, so it is not reported a second time as an engine failure.
    if (!fontProblem)
        render->reportEngineFailure(error, signatureBlocked);
    // A signature or merge-data problem alone does not clear the content flag here; a failed open
    // or a font problem does.
    if (!openOk || fontProblem) {
        live.setHasContent(false);
        emit q.contentStateChanged();
    }
    nameOutputs(localPath);
    if (grouping)
        grouping->clearContents();
    endLoadProgress();
    return false;
}

}  // namespace rv::document
