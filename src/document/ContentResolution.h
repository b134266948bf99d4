#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/TextRenderSettings.h"
#include "text/ResolvedTextStore.h"
#include "text/TextTemplateStore.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::text {
class TextDocumentHandler;
enum class TextDocumentKind;
}  // namespace rv::text

namespace rv::document {

class DocumentPages;
class GenerationGuard;
class MergeRows;
struct MergePreflightFacts;
enum class OpenableType : int;
struct TextDocumentLoadResult;

// A text document's content for one row: merged, handwriting resolved,
// and taken from or put into the resolved-text store when it can be kept.
struct ResolvedContent
{
    bool ok = false;
    // From or into the resolved-text store; later renders reuse it.
    bool frozen = false;
    // Made for this render only: the handwriting service was not available.
    bool ephemeral = false;
    rv::text::TextContent content;
    QString error;
    QString serviceMessage;
    // The merge failed in a way that blocks generation.
    bool fatal = false;
};

// What the text of text documents is drawn from: the template content of
// each document slot as it was read, and the content resolved from it per
// CSV row, kept while nothing it was made from changes so a page keeps its
// handwriting. The document controller reads the documents and builds the
// pages; this class keeps their texts and resolves them. GUI thread only.
class ContentResolution : public QObject
{
    Q_OBJECT

public:
    // Flags: bit 8 says bit 0 decides whether the merge applies; without it
    // the merge setting does.
    static constexpr int kMergeFlagGiven = 0x100;
    static constexpr int kMergeFlagOn = 0x1;

    // Where the open pages' texts come from, for pruning the stores.
    struct Pages
    {
        // Flowed text: one row per flow document (-1 when unmerged).
        bool flowed = false;
        // A file batch: every page is its own document slot.
        bool fileBatch = false;
        // The merge row of each page or flow document.
        std::vector<int> rows;
        // The document kind of each page (file batches only).
        std::vector<int> kinds;
        // The document kind of the open document.
        int currentKind = 0;
    };

    // What the resolution asks of the document controller that holds it.
    struct Ties
    {
        std::function<rv::settings::TextRenderSettings()> renderSettings;
        std::function<rv::text::TextDocumentHandler *()> textDocument;
        std::function<void()> ensureMergePreflight;
        // The slot's source read again; nullopt when the slot has none.
        std::function<std::optional<TextDocumentLoadResult>(int slot)> slotSource;
        std::function<Pages()> pages;
    };
    // A page re-rendered in place is drawn resolved whatever the preview
    // says; the guard latches a resolve's fatal merge failure and keeps
    // where the last text render's content came from.
    ContentResolution(const DocumentPages &pages, GenerationGuard &guard, const MergeRows &merge, Ties ties);

    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }

    rv::text::TextTemplateStore &templates() { return m_templates; }
    const rv::text::TextTemplateStore &templates() const { return m_templates; }
    rv::text::ResolvedTextStore &resolvedTexts() { return m_resolved; }

    rv::text::ResolvedTextKey effectiveRowSeed(int slot, int row, int flags) const;
    ResolvedContent resolve(int slot, int row, int flags);
    // The SVG a text document is rendered from: its resolved content, its
    // unmerged template text, or the fallback. Sets *resolveFailed when the
    // resolve hit a fatal merge.
    std::string svgForRender(int slot, int row, const std::string &fallback, bool *resolveFailed);

    // Reads the slot's template again from its source.
    bool regenerateTemplate(int slot);
    bool restoreTemplate(int slot, const QByteArray &payload);
    bool restoreResolved(int slot, int row, const QByteArray &blob);
    // Drops what no open page is drawn from; the number of entries dropped.
    int pruneResolvedTexts();
    int pruneTemplates();

    static rv::text::TextDocumentKind documentKindFor(OpenableType type);
    // Engine names for every font family of the content; runs without one
    // get the selected font's.
    static void resolveFontNames(
        rv::text::TextContent &content, const rv::settings::TextRenderSettings &settings);

signals:
    // The handwriting service failed; the text was drawn typed this once.
    void serviceFailed(const QString &error);
    // Content resolved while a signature block stood: the signature was there.
    void signatureFound();

private:
    const DocumentPages &m_pages;
    GenerationGuard &m_guard;
    const MergeRows &m_merge;
    const Ties m_ties;
    rv::settings::JSettings *m_settings = nullptr;
    rv::text::TextTemplateStore m_templates;
    rv::text::ResolvedTextStore m_resolved;
};

}  // namespace rv::document
