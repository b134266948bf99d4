#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rv::settings {
class JSettings;
struct TextRenderSettings;
}  // namespace rv::settings

namespace rv::text {
struct TextRenderResult;
}  // namespace rv::text

namespace rv::document {

class ContentResolution;
class DocumentContext;
class DocumentPages;
class FlowTexts;
class MergeRows;
class PageSwitch;
struct MergePreflightKey;

// The CSV data merge of the open document as the controller runs it: the
// preflights of the document's merge fields against the CSV, the reactions
// to every text render, the CSV file and its row range. What they find is
// kept by the merge rows. GUI thread only.
class DataMerge : public QObject
{
    Q_OBJECT

public:
    // What the data merge asks of the document controller that holds it.
    struct Ties
    {
        // The text settings a render would use now.
        std::function<rv::settings::TextRenderSettings()> renderSettings;
        // The key of the merge inputs now and the revision of a slot's text template.
        std::function<MergePreflightKey()> inputsKey;
        // The SVG the active document renders from.
        std::function<std::string()> currentSvg;
        // The SVG of the slot's text template; empty when it has none.
        std::function<std::string(int slot)> templateSvg;
        // The source text a merge of the document works on, or why there is none.
        std::function<std::optional<std::string>(QString *error)> sourceText;
    };
    // The merge facts belong to the page list's document slot; the context
    // says whether the document has text to merge at all; content keeps the
    // text templates' revisions. A new CSV drops the merge pages parked by
    // pageSwitch and the flowed texts kept by texts.
    DataMerge(const DocumentPages &pages, const DocumentContext &context, MergeRows &rows,
        const ContentResolution &content, FlowTexts &texts, PageSwitch &pageSwitch, Ties ties);

    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }

    // ---- Preflights ----
    // Forgets every merge fact, then tells the interface.
    void resetPreflight();
    // Runs the preflight of the active document unless its facts are current.
    void ensurePreflight();
    // Works out whether the slot's template has signature fields unless known.
    void ensureSignatureTokensFact();
    // One preflight of the document's source for the interface: the facts or one error.
    QVariantMap preflightAnswer();

    // ---- Reactions to a render's result ----
    void takeRenderFacts(
        const rv::text::TextRenderResult &result, const QString &csvPath, bool keepFieldFacts);
    void takeCsvPreview(const rv::text::TextRenderResult &result, bool wanted);
    // The interface hears of truncated text once per run of renders that truncate.
    void noteTruncation(const rv::text::TextRenderResult &result);
    static void logFatalWarnings(const QString &label, const rv::text::TextRenderResult &result);

    // ---- The CSV file ----
    // Parked merge pages made from another CSV become empty pages again.
    void csvHashReplaced(const QByteArray &previousCsvHash);
    void clearCsv();
    // The row range becomes every row of the payload CSV.
    void applyPayloadRowRange(const QString &csvPath);

signals:
    void preflightChanged();
    void csvPreviewChanged();
    void toast(const QString &message);

private:
    const DocumentPages &m_pages;
    const DocumentContext &m_context;
    MergeRows &m_rows;
    const ContentResolution &m_content;
    FlowTexts &m_texts;
    PageSwitch &m_pageSwitch;
    const Ties m_ties;
    rv::settings::JSettings *m_settings = nullptr;
    bool m_truncationNoticeShown = false;
};

}  // namespace rv::document
