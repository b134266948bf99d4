/*
 * Builds the requests for the text engine, runs the engine, and passes what a result says on to
 * the merge state, the generation guard and the callbacks in Ties. A request starts from a
 * settings snapshot that includes the signature, then gets the cached merge facts and, if asked, a
 * single merge row. After a good render the output, the id of its document and the lists of
 * missing glyphs and skipped text are kept here until the next one replaces them.
 */
#include "document/TextDocumentRender.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "document/DataMerge.h"
#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/FontSelection.h"
#include "document/GenerationGuard.h"
#include "document/InputSourceStore.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/SignatureFile.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"
#include "text/TextRender.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"
#include "text/TextSvgWriter.h"
#include "text_engine/RenderWarning.h"

namespace rv::document {

TextDocumentRender::TextDocumentRender(const DocumentPages &pages, const DocumentContext &context,
    InputSourceStore &sources, GenerationGuard &guard, SignatureFile &signature, FontSelection &fonts,
    MergeRows &merge, DataMerge &dataMerge, Ties ties)
    : m_pages(pages)
    , m_context(context)
    , m_sources(sources)
    , m_guard(guard)
    , m_signature(signature)
    , m_fonts(fonts)
    , m_merge(merge)
    , m_dataMerge(dataMerge)
    , m_ties(std::move(ties))
{ }

TextDocumentRender::~TextDocumentRender() = default;

void TextDocumentRender::setSettings(rv::settings::JSettings *settings)
{
    m_settings = settings;
    // Replacing the handler destroys the previous one, so a pointer taken earlier from document()
    // must not be used after this call.
    m_document = m_settings ? std::make_unique<rv::text::TextDocumentHandler>(m_settings) : nullptr;
}

double TextDocumentRender::documentFontSize() const
{
    return m_document ? m_document->fontSize() : 0.0;
}

rv::settings::TextRenderSettings TextDocumentRender::settings() const
{
    rv::settings::TextRenderSettings snapshot
        = m_settings ? m_settings->textRenderSettings() : rv::settings::TextRenderSettings {};
    // The signature fields are filled in here whether or not there are settings; the text settings
    // then keep their defaults and the scale is 1.5. Nothing is refreshed in this const method:
    // the data are those m_signature holds at the moment.
    snapshot.signatureScale = m_settings ? m_settings->signatureScale() : 1.5;
    snapshot.signatureData = m_signature.data().toStdString();
    snapshot.signatureAspect = m_signature.measure();
    return snapshot;
}

QByteArray TextDocumentRender::contentDigestFor(const QString &docId) const
{
    std::string text;
    if (const rv::settings::JSettings *s = m_context.settings())
        text = rv::text::svgDocument(s->paperX(), s->paperY(), s->xMargin(), s->yMargin(), s->xMarginRight(),
            s->yMarginBottom(), s->textDefaultFontSize());
    const QByteArray effective = m_sources.effectiveHash(docId);
    // The source's hash is appended as a trailing XML comment, so a changed source changes the
    // fingerprint even when paper and settings stay the same. With no hash the text is left as it
    // is.
    if (!effective.isEmpty())
        text += "\n<!-- effective:" + effective.toHex().toStdString() + " -->";
    const rv::text::TextRenderRequest request = rv::text::textRenderRequestFrom(settings());
    return QByteArray::fromStdString(rv::text::renderSettingsFingerprintWith(request, text));
}

rv::text::TextRenderRequest TextDocumentRender::requestFor(std::int32_t seed, std::int32_t row)
{
    // Every text render starts from the signature file as it is now.
    m_signature.refresh();
    m_fonts.takeStaleList();
    // The signature and font refreshes come first, so that settings collected from here on can
    // already see their results.
    rv::text::TextRenderRequest request = requestForRow(m_ties.activeSettings(seed), row);
    // The page index counts from 0 and the preview page from 1: index 2 asks for page 3, and an
    // index of -1 is raised to page 1.
    request.previewPage = std::max(m_pages.activeIndex() + 1, 1);
    return request;
}

rv::text::TextRenderRequest TextDocumentRender::requestForRow(
    rv::settings::TextRenderSettings settings, std::int32_t row) const
{
    // Only facts that are already cached are passed along. Without them the field keeps what the
    // caller's settings held.
    if (const std::optional<CachedMergeFacts> facts = m_merge.cachedFacts())
        settings.cachedMergeFacts = std::pair {facts->needsMerge, facts->rowsPerDocument};
    rv::text::TextRenderRequest request = rv::text::textRenderRequestFrom(settings);
    // Row 4 sets both ends of the range to 4, which selects that one row. A negative row leaves
    // the range as the settings gave it.
    if (row >= 0) {
        request.rowStart = row;
        request.rowEnd = row;
    }
    return request;
}

rv::text::TextRenderResult TextDocumentRender::render(
    const std::string &svg, const rv::text::TextRenderRequest &request) const
{
    try {
        return rv::text::renderText(svg, request, false);
    } catch (const std::exception &error) {
        rv::text::TextRenderResult failed;
        // A failed result carries the input SVG unchanged next to the message, so callers get a
        // result in the same form either way.
        failed.svg = svg;
        failed.error = error.what();
        return failed;
    }
}

bool TextDocumentRender::signatureBlockedBy(const rv::text::TextRenderResult &result) const
{
    return result.mergePreflightRan ? result.hasSoftWarnings : m_merge.facts().signatureBlocked;
}

void TextDocumentRender::applyMergeFacts(const rv::text::TextRenderResult &result)
{
    // One snapshot serves the whole method, so the CSV path and the merge switch handed on below
    // belong to the same state.
    const rv::settings::TextRenderSettings snapshot = settings();
    // 0: the document's own text; else resolved content or the template unmerged.
    const bool fromTextContent = m_guard.state().lastTextContentSource != 0;
    m_dataMerge.takeRenderFacts(result, QString::fromStdString(snapshot.csvFilePath), fromTextContent);
    m_ties.takeStepSize(result, fromTextContent);
    m_dataMerge.takeCsvPreview(result, snapshot.dataMergeEnabled);
}

void TextDocumentRender::setLastEngineOutput(std::string svg)
{
    m_lastEngineOutput = std::move(svg);
    // The id is read from the context now, not taken from the render, so this must be called while
    // the rendered document is still the current one.
    m_lastEngineDocId = m_context.docId();
}

void TextDocumentRender::clearLastEngineOutput()
{
    // Output and id are cleared together, so an id is never left behind without its output.
    m_lastEngineOutput.clear();
    m_lastEngineDocId.clear();
}

void TextDocumentRender::takeGoodRender(
    const QString &label, const rv::text::TextRenderResult &result, bool resolveFailed)
{
    DataMerge::logFatalWarnings(label, result);
    m_ties.takeOverflowScale(result);
    m_dataMerge.noteTruncation(result);
    setLastEngineOutput(result.svg);
    // Both lists are rebuilt from nothing, so a render without such text also removes what an
    // earlier one reported.
    m_missingGlyphs.clear();
    for (const std::string &text : result.missingGlyphs)
        m_missingGlyphs << QString::fromStdString(text);
    m_skippedText.clear();
    for (const rv::text::TextRenderWarning &warning : result.warnings) {
        if (text_engine::leavesTextOut(warning.code))
            m_skippedText << QString::fromStdString(warning.message);
    }
    m_guard.releaseAfterGoodRender(resolveFailed);
}

}  // namespace rv::document
