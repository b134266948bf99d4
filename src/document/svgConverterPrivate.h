#pragma once

// The document controller's own record: its state, the concerns it owns and
// the adapters through which they see it. Included by the controller's source
// files and by the tests that probe its state, by nothing else.

#include <QByteArray>
#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentContext.h"
#include "document/DocumentPages.h"
#include "document/InputSourceStore.h"
#include "document/LiveDocument.h"
#include "document/PageSnapshot.h"
#include "document/SnapshotCache.h"
#include "document/svgConverter.h"
#include "gcode/GCodeGenerator.h"

namespace rv::text {
struct ResolvedTextKey;
}  // namespace rv::text

namespace rv::document {

class ActivePageRender;
class DataMerge;
class FlowBackgroundRender;
class FlowPagination;
class JobSummaries;
class KeyReconciliation;
class OutputNaming;
class PageSwitch;
class RenderedExport;
class SignatureFile;
struct TextDocumentLoadResult;

struct svgConverter::Private
{
    // In svgConverter.cpp, which sees every concern it owns.
    explicit Private(svgConverter &owner);

    // The folder of this session's input sources; empty without a session.
    static QString sessionSourcesPath();
    // The text after the last "/"; all of it without one.
    static QString fileNameOf(const QString &path);
    // Removes the session's input source folder and forgets the stored original.
    void clearInputFileStore();
    void clearFlowDigestAndSeedBase();
    // The resolved-text entry the active page is drawn from.
    rv::text::ResolvedTextKey activeResolvedTextKey() const;

    // Opening one document.
    void configureLoadProgress(const QString &path);
    std::optional<QByteArray> readSourceFor(const QString &docId, const QString &path, bool ignoreEffective);
    TextDocumentLoadResult loadSourceFor(
        const QString &docId, const QString &path, bool ignoreEffective = false);
    // Each stage's begin and the repaint wait after it; nothing while locked.
    void beginLoadStage(int index, const QString &text, std::chrono::steady_clock::time_point start);
    // A page made from the loaded document: content, keys and the placement
    // of the settings; active and changed.
    std::unique_ptr<PageSnapshot> pageFromCurrentDocument();
    // The page as the live document: its geometry, document facts and keys, announced.
    void showPage(PageSnapshot &page);
    // The stored key orders merged into every page's keys and the active models.
    void reapplyGroupingOrder(const std::array<QStringList, 3> &orders);
    // The source text a merge of the current document works on.
    std::optional<std::string> mergeSourceText(QString *error);
    void applyUrlOverrides();
    void endLoadProgress();
    void nameOutputs(const QString &localPath);
    void endWithoutContent();
    void emitModelChanges(const bool changed[3]);
    // Reads a text document into the handler and the template store; false
    // (with loadError) when there is no handler or it does not parse.
    bool importTextDocument(const TextDocumentLoadResult &read, bool adoptFontSize);
    // Applies a render's result; false when the load ends here without content.
    // openOk turns false when the failure fails the open.
    bool acceptEngineRender(const rv::text::TextRenderResult &result, std::string &svg,
        const QString &localPath, bool &openOk, bool resolveFailed);
    // Loads a stored page's source again and puts a record of the result in
    // its place, keeping its identity, row, seed and placement.
    void rerenderPageInPlace(int index);
    void notifyPreflightChanged();

    // Generation.
    // Refuses a run that can't produce a program: the reason goes out with canExportChanged.
    int failGeneration(const QString &reason);
    // Whether the generator's last run was of the page shown now, and its
    // notes of what it left out are this page's.
    bool programShown() const;
    // The active key list's keys in its order, as the numbers the generator
    // compares with its shapes; the overflow row holds none. A run logs the
    // rows that hold no key.
    std::vector<std::int32_t> listedKeys(bool logUnparsed) const;
    // The keys of the shown page the active list leaves out past its limit,
    // under "Other": no program of the page draws them.
    std::optional<rv::gcode::UndrawnNote> unlistedKeysNow() const;
    // Before another document replaces this one: a run still waiting was
    // asked for this one, and would write the next one's output where the
    // next one is. It is refused instead.
    void dropWaitingRun();
    void publishGenerationResults();
    // Redraws the preview in tool colours once new assignments exist, without finishing a load.
    void rerenderToolColors();

    // Output.
    // The page's text rendered again into the last engine output; true
    // without text. A refusal empties that output and emits generationBlocked.
    bool refreshLastRenderedSvgForExport();
    bool refreshFlowPageForExport(const PageSnapshot &page);
    // The last engine output, else the active page's source read again.
    std::string lastRenderedSvgOrSource();
    // Shows page index's results as the last generation's and prints its sheet.
    bool savePerFilePdf(const QString &folder, int index, const QString &suffix);

    // Layout undo.
    // After paper or margins changed: text is drawn again, other documents re-centre their placement.
    void relayoutForPaperOrMargins();
    bool applyPageFieldsToActive(const LayoutState &state, std::uint32_t mask);
    void applyPageFieldsToOther(const LayoutState &state, std::uint32_t mask);
    void applyTextOverflowField(const LayoutState &state);
    void emitPlacementUpdated();
    // After an open, an applied template or a paper change: artwork that lies
    // mostly off the paper is brought onto it, and the user is told.
    void keepArtworkOnPaper();
    void bindLayoutHistoryToSettings(rv::settings::JSettings *settings);

    // The concerns that see the controller through one of the adapters above.
    std::unique_ptr<PageSwitch> makePageSwitch();
    std::unique_ptr<ActivePageRender> makeActivePageRender();
    std::unique_ptr<FlowPagination> makeFlowPagination();
    std::unique_ptr<FlowBackgroundRender> makeFlowBackground();
    // What pagination and background rendering both announce, passed on by the controller.
    template <class FlowConcern> void connectFlowAnnouncements(FlowConcern *concern);
    // Builds the merge batch; once, after the merge rows it runs on.
    void makeMergeBatch();
    // Forgets every document but the open one, which keeps its id (drawn now
    // when it has none) and kind.
    void keepOnlyCurrentDocument();
    void makeFileBatch();
    // What a file batch borrows: emptying the stores for a batch (returning the
    // text kind the document had) and fitting a page not shown to the paper.
    std::int32_t beginFileBatch(const QHash<QString, QString> *seeds, const QSet<QString> &noOriginalIds);
    void fitBatchPageToPaper(PageSnapshot &page);

    // The controller, for its signals and the members the concerns and QML call.
    svgConverter &q;

    // Text documents and content resolution.
    std::unique_ptr<TextDocumentRender> textRender;
    std::unique_ptr<ContentResolution> content;

    // The generation entry, its results, the output naming and the blocking rules.
    std::unique_ptr<GenerationGuard> guard;
    std::unique_ptr<GenerationResults> results;
    std::unique_ptr<OutputNaming> naming;
    std::unique_ptr<BlockingRules> blocking;
    std::unique_ptr<GenerationTrigger> trigger;
    std::unique_ptr<PreviewPicture> preview;

    // Park, activate and restore, and the edits of pages not shown.
    std::unique_ptr<PageSwitch> pageSwitch;

    // The render of the active page's source and its reports.
    std::unique_ptr<ActivePageRender> render;

    // Not owned; set once during start-up.
    rv::renderer::BezierGrouping *grouping = nullptr;
    rv::tools::ColorMap *colorMap = nullptr;
    rv::settings::VersionManager *versionManager = nullptr;
    rv::settings::PlotterConfigManager *plotterConfigManager = nullptr;
    // The manager's machine type minus 1; -1 until one was seen.
    std::int32_t knownMachineType = -1;

    // Owned; destroyed in reverse order of declaration.
    rv::gcode::GCodeGenerator generator;
    // The document and page the generator's last run was of. The generator
    // takes every image shown, so its notes tell of the shown page only while
    // this is it.
    std::pair<QString, int> programmedPage {QString(), -1};
    // What the margins cut of the last program's drawing where the artwork lies
    // now; unset until the artwork or the margins move after that program.
    std::optional<double> marginCutNow;
    // A drag moves the artwork many times a second: the cut is measured once it rests.
    QTimer marginRemeasure;
    std::unique_ptr<CollectionModelManager> camodel;
    std::unique_ptr<CollectionModelManager> lamodel;
    std::unique_ptr<CollectionModelManager> gamodel;
    InputSourceStore inputSources {sessionSourcesPath()};
    SnapshotCache snapshotCache;
    QDir outputDir;

    // The pages, the shown one and the load under way; the settings, identity and
    // text kind of the live document, its geometry and what is shown about it;
    // then the rest of the current document.
    DocumentPages pages;
    DocumentContext context;
    LiveDocument live;
    QString storedOriginalPath;
    quint64 documentStoreGeneration = 0;
    quint64 documentTeardownCount = 0;
    QStringList perFileSheetsWritten;

    // Shown state.
    QString outputFile = QStringLiteral("Unassigned");
    GROUPING group = rv::tools::RvToolAssignmentManager::Colors;
    bool hasLayers = false;
    bool svgReloadInProgress = false;

    // Load and activity flags beyond the page store's.
    bool originalMissing = false;
    bool limitAnswered = false;
    bool limitLoadAll = false;
    bool capApplied = false;
    std::int32_t appliedCap = 0;

    // Opening one document.
    std::unique_ptr<DocumentLoader> loader;
    QSet<int> documentWarnings;
    std::unique_ptr<ArtworkPlacement> placement;
    int limitWaitSlices = 1875;
    struct PaperOverride
    {
        bool pending = false;
        float width = 0, height = 0;
    } urlPaperOverride;
    struct MarginOverride
    {
        bool pending = false;
        float left = 0, top = 0, right = 0, bottom = 0;
    } urlMarginOverride;

    // The merge facts, the CSV preview, the row counts and the seed base.
    std::unique_ptr<MergeRows> merge;
    // The preflights, the reactions to renders and the CSV file.
    std::unique_ptr<DataMerge> dataMerge;
    // The rows as pages.
    std::unique_ptr<document::MergeBatch> mergeBatch;

    std::unique_ptr<SignatureFile> signature;
    std::unique_ptr<FontSelection> fonts;
    std::unique_ptr<KeyReconciliation> keys;
    std::unique_ptr<DocumentReload> reload;
    std::unique_ptr<DocumentTemplates> templates;
    std::unique_ptr<TemplateEditorHost> templateHost;

    // Flowed text.
    std::unique_ptr<FlowMatrix> matrix;
    std::unique_ptr<FlowTexts> texts;
    std::unique_ptr<FlowPagination> pagination;
    std::unique_ptr<FlowBackgroundRender> background;

    // Owned; made last by the constructor and destroyed first.
    std::unique_ptr<LayoutHistory> layoutHistory;

    // The class shares its name with the document mode: named from the global scope.
    std::unique_ptr<document::FileBatch> fileBatch;

    // Output: exports, tool summaries, setup sheets, plotter file.
    std::unique_ptr<RenderedExport> renderedExport;
    std::unique_ptr<ToolSummary> toolSummary;
    std::unique_ptr<SetupSheet> setupSheet;
    std::unique_ptr<JobSummaries> jobSummaries;
    std::unique_ptr<PlotterFile> plotterFile;
};

}  // namespace rv::document
