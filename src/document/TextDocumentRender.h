#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rv::settings {
class JSettings;
struct TextRenderSettings;
}  // namespace rv::settings

namespace rv::text {
struct TextRenderRequest;
struct TextRenderResult;
}  // namespace rv::text
namespace rv::text {
class TextDocumentHandler;
}  // namespace rv::text

// Test probes outside the namespace that reach the private state.
struct SvgConverterGenerationProbe;

namespace rv::document {

class DataMerge;
class DocumentContext;
class DocumentPages;
class FontSelection;
class GenerationGuard;
class InputSourceStore;
class MergeRows;
class SignatureFile;

// The open document's text as the text engine sets it: the handler a text
// document is read into, the settings and requests every render of the
// controller starts from, the engine call, what a render's result tells the
// merge state, and the last output an export writes. The rest of the
// controller is reached through Ties. GUI thread only.
class TextDocumentRender
{
public:
    // What a render asks of the document controller.
    struct Ties
    {
        // The settings of the active page's render for this seed.
        std::function<rv::settings::TextRenderSettings(std::int32_t seed)> activeSettings;
        std::function<void(const rv::text::TextRenderResult &result, bool fromTextContent)> takeStepSize;
        std::function<void(const rv::text::TextRenderResult &result)> takeOverflowScale;
    };

    // A good render may lift the latched generation errors; the guard decides.
    // The digest reads the paper and text settings of context and the
    // effective sources of sources.
    TextDocumentRender(const DocumentPages &pages, const DocumentContext &context, InputSourceStore &sources,
        GenerationGuard &guard, SignatureFile &signature, FontSelection &fonts, MergeRows &merge,
        DataMerge &dataMerge, Ties ties);
    ~TextDocumentRender();

    // Makes the handler for these settings; none without settings.
    void setSettings(rv::settings::JSettings *settings);
    rv::text::TextDocumentHandler *document() const { return m_document.get(); }
    // The handler's font size; 0 without a handler.
    double documentFontSize() const;

    const std::string &lastEngineOutput() const { return m_lastEngineOutput; }
    // The document shown when the last engine output was made. A page shown
    // again from its parked copy is not rendered, so the output may be
    // another page's.
    const QString &lastEngineDocId() const { return m_lastEngineDocId; }
    void setLastEngineOutput(std::string svg);
    void clearLastEngineOutput();

    // What the live page's last good render drew with a font's missing
    // glyph, one text per font; a page carries its own when it is parked.
    const QStringList &missingGlyphs() const { return m_missingGlyphs; }
    void setMissingGlyphs(QStringList texts) { m_missingGlyphs = std::move(texts); }
    // The last good render's words for text it left out (on a path, say);
    // a page carries its own when it is parked.
    const QStringList &skippedText() const { return m_skippedText; }
    void setSkippedText(QStringList texts) { m_skippedText = std::move(texts); }

    // The settings snapshot every text render of the controller starts from.
    rv::settings::TextRenderSettings settings() const;
    // The request of one render of document text: the snapshot plus the seed
    // and merge row of this call.
    rv::text::TextRenderRequest requestFor(std::int32_t seed, std::int32_t row);
    // The request for these settings with the cached merge facts, pinned to
    // one merge row when row is 0 or more.
    rv::text::TextRenderRequest requestForRow(
        rv::settings::TextRenderSettings settings, std::int32_t row) const;
    // Eight lower-case hex digits that change with the paper, the margins,
    // the default font size, the text settings and the effective source.
    QByteArray contentDigestFor(const QString &docId) const;
    // The bridge's render, any exception counted as a failed render.
    rv::text::TextRenderResult render(
        const std::string &svg, const rv::text::TextRenderRequest &request) const;

    // The result's own signature fact when it ran a merge preflight, else the stored one.
    bool signatureBlockedBy(const rv::text::TextRenderResult &result) const;
    // What every engine render tells the merge state: fields, step size, CSV preview.
    void applyMergeFacts(const rv::text::TextRenderResult &result);
    // A good engine render: warnings, text scale, truncation notice, output;
    // a stored merge error goes unless the resolve failed or a preparation
    // failure of resolved content is latched.
    void takeGoodRender(const QString &label, const rv::text::TextRenderResult &result, bool resolveFailed);

private:
    friend struct ::SvgConverterGenerationProbe;

    const DocumentPages &m_pages;
    const DocumentContext &m_context;
    InputSourceStore &m_sources;
    GenerationGuard &m_guard;
    SignatureFile &m_signature;
    FontSelection &m_fonts;
    MergeRows &m_merge;
    DataMerge &m_dataMerge;
    const Ties m_ties;
    rv::settings::JSettings *m_settings = nullptr;
    std::unique_ptr<rv::text::TextDocumentHandler> m_document;
    std::string m_lastEngineOutput;
    QString m_lastEngineDocId;
    QStringList m_missingGlyphs;
    QStringList m_skippedText;
};

}  // namespace rv::document
