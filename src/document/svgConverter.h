#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentKinds.h"
#include "document/LayoutState.h"
#include "settings/PlotterCfgGadget.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::tools {
class ColorMap;
class RvTool;
class RvToolLibrary;
}  // namespace rv::tools

namespace rv::renderer {
class BezierGrouping;
}  // namespace rv::renderer

namespace rv::settings {
class JSettings;
class PlotterConfigManager;
class VersionManager;
}  // namespace rv::settings

namespace rv::gcode {
struct GenerationJob;
struct GenerationSettings;
}  // namespace rv::gcode
namespace rv::text {
struct MergePreflightFacts;
struct TextRenderResult;
}  // namespace rv::text
namespace rvsvgcore {
struct NSVGimage;
}  // namespace rvsvgcore

// Test probes outside the namespace that reach the private state.
struct FlowProbe;
struct MergeProbe;
struct PageStoreProbe;
struct SvgConverterGenerationProbe;
struct SvgConverterOpenProbe;
struct SvgConverterProbe;

namespace rv::document {

class ArtworkPlacement;
class BlockingRules;
class CollectionModelManager;
class ContentResolution;
class DocumentLoader;
class DocumentReload;
class DocumentTemplates;
class FileBatch;
class FlowMatrix;
class FlowTexts;
class FontSelection;
class GenerationGuard;
class GenerationResults;
class GenerationTrigger;
class LayoutHistory;
class LoadTransaction;
class MergeBatch;
class MergeRows;
class PlotterFile;
class PreviewPicture;
class SetupSheet;
class TemplateEditorHost;
class TextDocumentRender;
class ToolSummary;
struct KeptPageState;
struct MergePreflightKey;
struct PageSnapshot;

class LoadProgressHelper;

// The document controller: the open document as a store of pages (one of
// them live in the shared preview geometry), the state the interface shows
// about it, and the generator that turns it into G-code. Created once by the
// application context and reached from QML as "svgConverter". GUI thread only.
class svgConverter : public QObject, public ILayoutState
{
    Q_OBJECT
    Q_PROPERTY(QString inputFile READ inputFile WRITE setInputFile)
    Q_PROPERTY(QString loadedFileString READ loadedFileString NOTIFY loadedFileStringChanged)
    Q_PROPERTY(QString outputFile READ outputFile WRITE setOutputFile NOTIFY outputFileChanged)
    Q_PROPERTY(float loadedFileWidth READ loadedFileWidth NOTIFY loadedFileWidthChanged)
    Q_PROPERTY(float loadedFileHeight READ loadedFileHeight NOTIFY loadedFileHeightChanged)
    Q_PROPERTY(rv::document::CollectionModelManager *camodel READ camodel NOTIFY camodelChanged)
    Q_PROPERTY(rv::document::CollectionModelManager *lamodel READ lamodel NOTIFY lamodelChanged)
    Q_PROPERTY(rv::document::CollectionModelManager *gamodel READ gamodel NOTIFY gamodelChanged)
    Q_PROPERTY(rv::document::CollectionModelManager *activeCollectionModel READ activeCollectionModel NOTIFY
            activeCollectionModelChanged)
    Q_PROPERTY(
        rv::tools::RvToolAssignmentManager::GROUPING group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(int groupingInt READ groupingInt WRITE setGroupingInt NOTIFY groupingIntChanged)
    Q_PROPERTY(int stepSize READ stepSize NOTIFY pageStateChanged)
    Q_PROPERTY(int pageCount READ fileCount NOTIFY fileCountChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY fileCountChanged)
    Q_PROPERTY(
        int activeFileIndex READ activeFileIndex WRITE setActiveFileIndex NOTIFY activeFileIndexChanged)
    Q_PROPERTY(int documentMode READ documentMode NOTIFY documentModeChanged)
    Q_PROPERTY(bool artWasJustCentered READ artWasJustCentered WRITE setArtWasJustCentered NOTIFY
            artWasJustCenteredChanged)
    // Opening one document.
    Q_PROPERTY(bool svgReloadInProgress READ svgReloadInProgress NOTIFY svgReloadInProgressChanged)
    Q_PROPERTY(DocumentText documentText READ documentTextKind NOTIFY documentTextChanged)
    Q_PROPERTY(bool hasLayers READ hasLayers WRITE setHasLayers NOTIFY hasLayersChanged)
    Q_PROPERTY(bool hasPlottableContent READ hasPlottableContent NOTIFY contentStateChanged)
    Q_PROPERTY(
        bool illustratorRescaleOffered READ illustratorRescaleOffered NOTIFY illustratorRescaleOfferedChanged)
    Q_PROPERTY(bool illustratorRescaleAvailable READ illustratorRescaleAvailable NOTIFY
            illustratorRescaleOfferedChanged)
    Q_PROPERTY(
        bool illustratorRescaleApplied READ illustratorRescaleApplied NOTIFY illustratorRescaleOfferedChanged)
    // Generation results, blocking errors and warnings.
    Q_PROPERTY(int lastNumPens READ lastNumPens NOTIFY lastNumPensChanged)
    Q_PROPERTY(QString lastStartTime READ lastStartTime NOTIFY lastStartTimeChanged)
    Q_PROPERTY(QString lastToolDists READ lastToolDists NOTIFY lastToolDistsChanged)
    Q_PROPERTY(QString lastToolDistsHtml READ lastToolDistsHtml NOTIFY lastToolDistsChanged)
    Q_PROPERTY(
        double lastGCodeWriteDistanceMM READ lastGCodeWriteDistanceMM NOTIFY lastGCodeWriteDistanceMMChanged)
    Q_PROPERTY(double lastPenUpDistanceMM READ lastPenUpDistanceMM NOTIFY lastGCodeWriteDistanceMMChanged)
    Q_PROPERTY(
        QString lastGCodeWriteDistance READ lastGCodeWriteDistance NOTIFY lastGCodeWriteDistanceChanged)
    Q_PROPERTY(QVariantList batchSummaries READ batchSummaries NOTIFY gcodeGenerated)
    Q_PROPERTY(bool forExportPending READ forExportPending WRITE setForExportPending)
    Q_PROPERTY(QString blockingErrorMessage READ blockingErrorMessage NOTIFY blockingErrorChanged)
    Q_PROPERTY(QString blockingErrorKind READ blockingErrorKind NOTIFY blockingErrorChanged)
    Q_PROPERTY(bool blockingErrorIsSignature READ blockingErrorIsSignature NOTIFY blockingErrorChanged)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY blockingErrorChanged)
    Q_PROPERTY(QStringList warningMessages READ warningMessages NOTIFY warningsChanged)

public:
    using DocumentMode = DocumentKinds::DocumentMode;
    using enum DocumentKinds::DocumentMode;
    using GROUPING = rv::tools::RvToolAssignmentManager::GROUPING;

    explicit svgConverter(rv::renderer::BezierGrouping *grouping, QObject *parent = nullptr);
    ~svgConverter() override;

    // ---- Wiring, called once by the application context in this order ----
    void setSettings(rv::settings::JSettings *settings);
    void setColorMap(rv::tools::ColorMap *colorMap);
    void setVersionManager(rv::settings::VersionManager *versionManager);
    void setToolLibrary(rv::tools::RvToolLibrary *toolLibrary);
    void setAppVersion(const QString &version);
    void setPlotterConfigManager(rv::settings::PlotterConfigManager *manager);
    void setLoadProgressHelper(LoadProgressHelper *helper);

    // ---- Store and files ----
    void resetInputSources();
    // Runs a local event loop for ms milliseconds: painting, timers and
    // queued calls go on meanwhile.
    static void waitWithEventLoop(int ms);

    // ---- Accessors ----
    QString inputFile() const;
    QString loadedFileString() const;
    QString outputFile() const;
    float loadedFileWidth() const;
    float loadedFileHeight() const;
    CollectionModelManager *camodel() const;
    CollectionModelManager *lamodel() const;
    CollectionModelManager *gamodel() const;
    CollectionModelManager *activeCollectionModel() const;
    GROUPING group() const;
    void setGroup(GROUPING group);
    int groupingInt() const;
    void setGroupingInt(int group);
    int stepSize() const;
    int fileCount() const;
    int activeFileIndex() const;
    int documentMode() const;
    void setDocumentMode(DocumentMode mode);
    bool artWasJustCentered() const;
    void setArtWasJustCentered(bool centered);
    rv::renderer::BezierGrouping *grouping() const;
    const std::vector<std::unique_ptr<PageSnapshot>> &pages() const;
    rv::settings::JSettings *settings() const;
    rv::tools::ColorMap *colorMap() const;
    rv::tools::RvToolLibrary *toolLibrary() const;
    rv::settings::VersionManager *versionManager() const;
    rv::settings::PlotterConfigManager *plotterConfigManager() const;
    LoadProgressHelper *loadProgress() const;
    bool activationInProgress() const;

    // The user's answer to groupingLimitReached.
    Q_INVOKABLE void onGroupingLimitResponse(bool loadAll);

    // Progress queries; all false without a progress helper.
    bool loadProgressActive() const;
    bool loadProgressStagesFree() const;
    // Frees locked stages once half a second has passed since start.
    void releaseStageLockAfter(std::chrono::steady_clock::time_point start);

    // ==== Opening one document ====
    using DocumentTextKind = DocumentKinds::DocumentTextKind;
    using enum DocumentKinds::DocumentTextKind;
    using enum DocumentKinds::DocumentSource;
    // Refusal codes of documentOpenRefusal.
    enum OpenRefusal : int { MayOpen = 0, ProjectRefused = 2, CsvRefused = 3 };
    // The most keys of one kind a page keeps when the user asks for all.
    static constexpr int kHardKeyCap = 512;
    static constexpr int kSoftKeyCap = 100;

    // The records of a reload and of a load have headers of their own.
    using KeptPageState = document::KeptPageState;
    using LoadTransaction = document::LoadTransaction;
    // The record of the open load transaction and what its close does.
    DocumentLoader &documentLoader() const;
    // The stage list of one load: the batch adds "Generate G-Code".
    static QVariantList loadStages(bool batch);

    // Shapes, keys and the grouping cap.
    void processShapes(const std::shared_ptr<rvsvgcore::NSVGimage> &image, bool freshLoad);
    QStringList collectionKeysForPage(int index, int kind) const;
    bool hasLayers() const;

    // The single open.
    bool loadDocumentSeeded(const QString &filePath, bool requestIllustratorRescale, const QString &docId,
        const QString *composedSvg, bool hasOriginal, std::int32_t seed);
    bool loadDocumentInternal(const QString &path, std::int32_t row, std::int32_t seed, bool adoptFontSize,
        bool requestIllustratorRescale, bool useOriginalOnly);
    void snapshotCurrentDocument();
    static int documentOpenRefusal(const QStringList &paths);
    // What the user is told of a refusal; empty for MayOpen.
    static QString openRefusalMessage(int code);
    void reportOpenRefusal(int code);
    static QString originalMissingMessage(const QString &path);
    // The path without its extension; a leading dot of the file name is no extension.
    static QString withoutExtension(const QString &path);
    // The G-code file a document is given when it opens: its own name, beside it.
    Q_INVOKABLE QString documentOutputFile() const;
    std::int32_t renderSeed() const;
    bool svgReloadInProgress() const;
    int documentText() const;
    // A fatal row range shows nothing plottable while the view shows merged text.
    bool hasPlottableContent() const;
    // The 72 DPI rescale asked for the current document.
    bool requestIllustratorRescale() const;
    int illustratorRescaleState() const;
    bool illustratorRescaleOffered() const;
    bool illustratorRescaleAvailable() const;
    bool illustratorRescaleApplied() const;
    void setBatchLoadInProgress(bool inProgress);

public slots:
    void setInputFile(const QString &path);
    bool loadDocument(const QString &filePath, bool requestIllustratorRescale = false);
    void setOutputFile(const QString &outputFile);
    void setUrlPaperOverride(float widthMm, float heightMm);
    void setUrlMarginOverride(float leftMm, float topMm, float rightMm, float bottomMm);
    void applySkipMasks();
    void endFlowModeSettingsApply();
    void calculateTargetCenter();
    void svgAutoCenter(bool toPage = false);
    void svgAutoRotateToFit();
    void svgAutoScale();
    // ==== end of opening one document ====

public slots:
    // Empties the page store (nothing while a page switch runs).
    void clearDocumentStore();
    QString currentDocId() const;
    quint64 documentStoreGeneration() const;
    quint64 documentTeardownCount() const;

signals:
    void loadedFileStringChanged(const QString &arg);
    void outputFileChanged(const QString &arg);
    void loadedFileWidthChanged(float arg);
    void loadedFileHeightChanged(float arg);
    void camodelChanged();
    void lamodelChanged();
    void gamodelChanged();
    void groupChanged(rv::tools::RvToolAssignmentManager::GROUPING arg);
    void groupingIntChanged(int arg);
    void activeCollectionModelChanged();
    void templatePaperChanged();
    void artWasJustCenteredChanged();
    void pageStateChanged();
    void fileCountChanged(int count);
    void activeFileIndexChanged(int index);
    void documentModeChanged();
    void matrixNavStateChanged();
    // Opening one document.
    void loadError(const QString &message);
    void requestToast(const QString &message);
    void svgReloadInProgressChanged(bool inProgress);
    void warningsChanged();
    void contentStateChanged();
    void illustratorRescaleOfferedChanged();
    void documentTextChanged(int documentText);
    void newSvgOpened();
    void hasLayersChanged(bool hasLayers);
    void colorsChanged();
    void groupingLimitReached(int count, const QString &typeName);
    void groupingHardLimitReached(int count, const QString &typeName);
    void scaleUpdated(float percent);
    void xOffsetUpdated(float offset);
    void yOffsetUpdated(float offset);
    void keyExtractionComplete();
    void assignmentsReady(bool ready);
    void documentOpened();
    void originalSourceMissing(int fileIndex, const QString &path);
    void preflightResultChanged();
    void blockingErrorChanged();
    void templateEditContextChanged();

    // ==== Text documents and content resolution ====
public:
    // The template and resolved-text stores and the resolve of a row's content.
    ContentResolution &contentResolution() const;
    // Eight lower-case hex digits that change with the paper, the margins,
    // the default font size, the text settings and the effective source.
    QByteArray contentDigestFor(const QString &docId);
    // The SVG the active page is drawn from; empty when there is none.
    std::string getCurrentSvgSource();

    using MergePreflightKey = document::MergePreflightKey;
    MergePreflightKey mergePreflightKey();

signals:
    void documentFontSizeChanged(float size);
    void textOverflowScaleChanged();

private:
    std::unique_ptr<ContentResolution> makeContentResolution();
    std::unique_ptr<TextDocumentRender> makeTextRender();
    // ==== end of text documents and content resolution ====

    // ==== G-code generation entry, blocking errors and output naming ====
public:
    enum BlockingKind : int {
        None = DocumentKinds::None,
        PageLimit = DocumentKinds::PageLimit,
        MergeData = DocumentKinds::MergeData,
        Signature = DocumentKinds::Signature,
        Font = DocumentKinds::Font,
    };
    Q_ENUM(BlockingKind)
    // The latch of merge and preparation failures that refuses a generation,
    // kept by the generation guard.
    GenerationGuard &generationGuard() const;

    // The last generation's results, kept by the results.
    int lastNumPens() const;
    QString lastStartTime() const;
    QString lastToolDists() const;
    QString lastToolDistsHtml() const;
    double lastGCodeWriteDistanceMM() const;
    double lastPenUpDistanceMM() const;
    QString lastGCodeWriteDistance() const;
    // The job summaries the batch pass of the generation collected.
    QVariantList batchSummaries() const;
    bool forExportPending() const;
    void setForExportPending(bool pending);

    // The blocking rules decide; the controller shows their kind to QML.
    BlockingRules &blockingRules() const;
    QString blockingErrorMessage() const;
    QString blockingErrorKind() const;
    bool blockingErrorIsSignature() const;
    bool canGenerate() const;
    QStringList warningMessages() const;
    // ---- Output naming, kept by the output naming ----
    // Outside text made safe for a file name: kept characters, no leading dot
    // or dash, bounded length; may be empty.
    Q_INVOKABLE static QString fileNameTag(const QString &text);

    Q_INVOKABLE int emptyPageCount() const;
    Q_INVOKABLE bool pageHasContent(int index) const;
    // Whether the last refused generation was refused because it would draw nothing.
    Q_INVOKABLE bool lastRunDrewNothing() const;
    Q_INVOKABLE int snapshotMergeRowNumber(int index) const;
    Q_INVOKABLE QString csvFirstColumnValue(int rowNumber) const;
    Q_INVOKABLE QString batchPageSuffix(int index) const;
    Q_INVOKABLE static QString exportFileSuffix(const QString &format);
    Q_INVOKABLE static bool fileExists(const QString &path);
    Q_INVOKABLE static QString extractResourceToFile(const QString &qrcPath);
    Q_INVOKABLE static bool copyResourceToFile(const QString &qrcPath, const QString &destUrl);

public slots:
    int convertSvg();
    void refreshActiveViewAfterGeneration();
    void updateGenerationSettings();
    QStringList getGenerationErrors() const;
    QString formatMediaSize() const;

    QStringList knownKeysForFill() const;
    bool pageKeysKnown(int index) const;
    void syncAssignmentStrategy(rv::tools::RvToolAssignmentManager *tam);
    int fillUnassignedKeys(bool force);
    void setKeySkipped(const QString &key, bool skipped);
    QString collectionDisplayName(const QString &key) const;
    void reinitRender();

signals:
    void generationBlocked(const QString &reason);
    void lastNumPensChanged();
    void lastStartTimeChanged();
    void lastToolDistsChanged();
    void lastGCodeWriteDistanceMMChanged();
    void lastGCodeWriteDistanceChanged();
    void renderedForExport();
    void generationCancelled();
    void gcodeGenerated();
    void canExportChanged();
    void toolColorsRerendered();

public:
    // After a project load: recolours a tool-coloured preview of a loaded
    // document, unless flow-mode settings are being applied.
    void rerenderToolColorsAfterProjectLoad();

private:
    friend struct ::SvgConverterGenerationProbe;
    // ==== end of the generation entry ====

    // ==== Generation trigger and job summary ====
    Q_PROPERTY(bool canExport READ canExport NOTIFY canExportChanged)
public:
    // No blocking error and no run waiting on the conversion timer.
    bool canExport() const;
    // The G-code run waiting on the conversion timer won't come, and nothing
    // is said of it: its caller takes it back. False when none waits (an
    // export render waiting stays).
    bool withdrawWaitingRun();

public slots:
    // Each call moves the one pending run to a second after the latest call;
    // the slot called last decides whether that run is an export render.
    void convertSvgOnTimer();
    void convertSvgForExportOnTimer();
    // Heard only by a run in progress: every run clears the request when it starts.
    void cancelGeneration();

private:
    void connectConversionTrigger();
    // ==== end of the generation trigger ====

    // ---- Preview picture: the page preview captured as a PNG, kept as base64
    // text for the setup sheets. GUI thread only. ----
public:
    PreviewPicture &previewPicture() const;
    // Forgets the stored picture; emits nothing.
    Q_INVOKABLE void clearPreviewImage();
    // Registers the preview item; anything that is not a Qt Quick item clears it.
    Q_INVOKABLE void setPreviewRenderer(QObject *renderer);
public slots:
    // Stores the picture as PNG, at most 480 pixels high.
    void encodePreviewImage(QImage image);
    // Encodes a picture file given as a path or URL text.
    void loadAndEncodePreviewImage(QString imagePath);
signals:
    void previewImageBase64Changed(QString base64Data);
    // ---- end of the preview picture ----

    // ==== Page switch and text rendering of the active page ====
public:
    double textOverflowScale() const;
    bool textScalingActive() const;
    int textScalePercent() const;

public slots:
    void onRenderOptionsChanged();
    void setActiveFileIndex(int index);
    void noteUserInteraction();
    QByteArray csvHashForSnapshot() const;
    void syncActivePositioningToSnapshot();
    void syncActiveGroupingOrderToSnapshot();
    void applyCurrentPageAssignmentsToAllPages();
    void applyCurrentPageDimensionsToAllPages();
    void setSnapshotDimensions(int index, float scale, float xOffset, float yOffset, int rotation);
    bool snapshotIsPlaceholder(int index) const;
    void setSnapshotPlaceholder(int index, bool isPlaceholder);
    void insertPlaceholderSnapshot(int index, const QString &docId = QString());
    void setSnapshotExtendedState(int snapshotIndex, int mergeRowNumber, int randSeed,
        int seedValidationToken, const QString &textBodyString, double textDocumentFontSize,
        int flowStartWord = -1);
    void setProjectFileLoadInProgress(bool inProgress);

private:
    friend struct ::PageStoreProbe;
    // ==== end of the page switch and text rendering ====

private:
    // Tests reach the store's fields through it.
    friend struct ::SvgConverterProbe;
    friend struct ::SvgConverterOpenProbe;
    // Hands tests and benchmarks the concern classes.
    friend struct ControllerConcerns;

    // ==== Opening one document ====
    void buildLoader();
    std::unique_ptr<ArtworkPlacement> makeArtworkPlacement();

    // ==== QML interface: the members the controller answers itself ====
public:
    Q_PROPERTY(bool isTextDocument READ isTextDocument NOTIFY documentTextChanged)
    Q_PROPERTY(bool hasRenderableText READ hasRenderableText NOTIFY documentTextChanged)
    Q_PROPERTY(float documentFontSize READ documentFontSizeValue NOTIFY documentFontSizeChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY activeFileIndexChanged)
    Q_PROPERTY(int displayRow READ displayRow NOTIFY pageStateChanged)
    Q_PROPERTY(double textOverflowScale READ textOverflowScale NOTIFY textOverflowScaleChanged)
    Q_PROPERTY(bool textScalingActive READ textScalingActive NOTIFY textOverflowScaleChanged)
    Q_PROPERTY(int textScalePercent READ textScalePercent NOTIFY textOverflowScaleChanged)

public:
    // The kinds QML names, spelled from the document kinds.
    enum class DocumentText : std::int32_t {
        None = DocumentKinds::NoText,
        SVGWithText = DocumentKinds::SvgWithText,
        TextDocument = DocumentKinds::TextDocument,
    };
    Q_ENUM(DocumentText)
    enum class CellRenderState : std::int32_t {
        NeverRendered = std::int32_t(DocumentKinds::CellRenderState::NeverRendered),
        Rendering = std::int32_t(DocumentKinds::CellRenderState::Rendering),
        Fresh = std::int32_t(DocumentKinds::CellRenderState::Fresh),
        Stale = std::int32_t(DocumentKinds::CellRenderState::Stale),
        RenderError = std::int32_t(DocumentKinds::CellRenderState::RenderError),
    };
    Q_ENUM(CellRenderState)

    DocumentText documentTextKind() const;
    bool isTextDocument() const;
    bool hasRenderableText() const;
    float documentFontSizeValue() const;
    int currentPage() const;
    // The CSV row of the active page; 1 without one.
    int displayRow() const;
    // Stored without a signal: QML writes back what it was told.
    void setHasLayers(bool hasLayers);
    // The documents opened without an original file on disk (project save).
    const QSet<QString> &docIdsWithoutOriginalSet() const;

    Q_INVOKABLE static QString groupingIntToString(int group);
    Q_INVOKABLE static QString rotationToString(int rot);

public slots:
    QString inputFileName() const;
    QString outputFileName() const;
    void beginBatchSummaryPass();
    bool hasNoOriginal(const QString &docId) const;
    int documentModeSingleFile() const { return SingleFile; }
    int documentModeFileBatch() const { return FileBatch; }
    int documentModeMergeBatch() const { return MergeBatch; }
    int documentModeFlowDocument() const { return FlowDocument; }
    int documentModeFlowMerge() const { return FlowMerge; }
    void emitCamodelChanged() { emit camodelChanged(); }
    void emitLamodelChanged() { emit lamodelChanged(); }
    void emitGamodelChanged() { emit gamodelChanged(); }
    void beginFlowModeSettingsApply();
    void clearFlowModeSettingsLatch();
    // Kept for the interface's callers; they do nothing. The set and the
    // map are read through plain C++ accessors.
    void printSelectedModelInfo() const { }
    void templateModels() const { }
    void docIdsWithoutOriginal() const { }

signals:
    // Declared for QML; never emitted.
    void svgParsed();
    void layersChanged(const QSet<QString> &layers);
    // ==== end of the QML interface ====

    // ==== CSV data merge ====
public:
    Q_PROPERTY(QStringList preflightFieldNames READ preflightFieldNames NOTIFY preflightResultChanged)
    Q_PROPERTY(QStringList preflightCsvColumns READ preflightCsvColumns NOTIFY preflightResultChanged)
    Q_PROPERTY(QStringList preflightMissingFields READ preflightMissingFields NOTIFY preflightResultChanged)
    Q_PROPERTY(int preflightCsvRowCount READ preflightCsvRowCount NOTIFY preflightResultChanged)
    Q_PROPERTY(int preflightMaxFutureOffset READ preflightMaxFutureOffset NOTIFY preflightResultChanged)
    Q_PROPERTY(bool preflightCsvValid READ preflightCsvValid NOTIFY preflightResultChanged)
    Q_PROPERTY(QString preflightCsvErrorMessage READ preflightCsvErrorMessage NOTIFY preflightResultChanged)
    Q_PROPERTY(QString preflightCsvErrorSummary READ preflightCsvErrorSummary NOTIFY preflightResultChanged)
    // What reading a valid CSV changed (short or long rows, a quote never
    // closed, repeated column names); empty when it read cleanly.
    Q_PROPERTY(QString preflightCsvNote READ preflightCsvNote NOTIFY preflightResultChanged)
    Q_PROPERTY(bool preflightHasRun READ preflightHasRun NOTIFY preflightResultChanged)
    Q_PROPERTY(bool preflightSignatureBlocked READ preflightSignatureBlocked NOTIFY preflightResultChanged)
    Q_PROPERTY(QString preflightSignatureMessage READ preflightSignatureMessage NOTIFY preflightResultChanged)
    Q_PROPERTY(QString preflightMissingFieldsMessage READ preflightMissingFieldsMessage NOTIFY
            preflightResultChanged)
    Q_PROPERTY(QStringList csvPreviewColumns READ csvPreviewColumns NOTIFY csvPreviewDataChanged)
    Q_PROPERTY(QVariantList csvPreviewRows READ csvPreviewRows NOTIFY csvPreviewDataChanged)
    Q_PROPERTY(int csvPreviewTotalRows READ csvPreviewTotalRows NOTIFY csvPreviewDataChanged)
    Q_PROPERTY(int csvPreviewFirstRowIndex READ csvPreviewFirstRowIndex NOTIFY csvPreviewDataChanged)

public:
    QStringList preflightFieldNames() const;
    QStringList preflightCsvColumns() const;
    QStringList preflightMissingFields() const;
    int preflightCsvRowCount() const;
    int preflightMaxFutureOffset() const;
    bool preflightCsvValid() const;
    QString preflightCsvErrorMessage() const;
    QString preflightCsvErrorSummary() const;
    QString preflightCsvNote() const;
    bool preflightHasRun() const;
    bool preflightSignatureBlocked() const;
    QString preflightSignatureMessage() const;
    QString preflightMissingFieldsMessage() const;
    QStringList csvPreviewColumns() const;
    QVariantList csvPreviewRows() const;
    int csvPreviewTotalRows() const;
    int csvPreviewFirstRowIndex() const;

    MergeRows &mergeRows() const;

    // Reactions to a render's result that the controller keeps itself.
    void setStepSizeFromRender(const rv::text::TextRenderResult &result, bool fromTextContent);
    void updateTextOverflowScale(const rv::text::TextRenderResult &result);
    Q_INVOKABLE void updatePageStateFromRowRange(int startRow, int endRow);

public slots:
    QVariantMap preflightMerge();
    void clearCsv();
    // Builds a merge batch from the open document: page 0 rendered, the
    // others empty until shown or generated. Refusals go out as loadError.
    void loadDocumentsFromMerge();
    void rerollCurrentSeed();
    void rerollAllSeeds();
    void onMarginsOrPaperChanged();
    void onMergeEnabledChanged(bool enabled);
    void onTextPreviewMergeChanged(bool enabled);
    void onTextCsvFilePathChanged(const QString &path);
    void onTextRenderingChanged(bool enabled);
    // Parked merge pages made from another CSV become empty pages again.
    void invalidateMergeCachesOnCsvChange(const QByteArray &previousCsvHash);

signals:
    void csvPreviewDataChanged();
    void templateCsvPathChanged();
    void templateMergeEnabledChanged();

private:
    friend struct ::MergeProbe;
    void connectMergeSettings();
    // The status line's margin cut follows the artwork and the margins once a program drew it.
    void connectPlacementSettings();
    void remeasureMarginCut();
    rv::gcode::GenerationSettings currentGenerationSettings() const;
    // The generation the window's state asks for now.
    rv::gcode::GenerationJob generationJob() const;
    // Builds the data merge; once, after the merge rows it runs on.
    void makeDataMerge();
    // ==== end of the CSV data merge ====

    // ==== Merge rows, page counts and seeds ====
public:
    Q_PROPERTY(bool hasFatalMergeError READ hasFatalMergeError NOTIFY preflightResultChanged)
    Q_PROPERTY(int maxMergeDocuments READ maxMergeDocuments CONSTANT)
    Q_PROPERTY(int maxMergeRangeRows READ maxMergeRangeRows NOTIFY preflightResultChanged)
    Q_PROPERTY(int mergeDocumentCount READ mergeDocumentCount NOTIFY preflightResultChanged)
    Q_PROPERTY(bool mergeDocumentCountCapped READ mergeDocumentCountCapped NOTIFY preflightResultChanged)
    Q_PROPERTY(
        bool mergeDocumentCountLimitedByCsv READ mergeDocumentCountLimitedByCsv NOTIFY preflightResultChanged)
    Q_PROPERTY(int mergeUnusedRowFirst READ mergeUnusedRowFirst NOTIFY preflightResultChanged)
    Q_PROPERTY(int mergeUnusedRowLast READ mergeUnusedRowLast NOTIFY preflightResultChanged)

public:
    int maxMergeDocuments() const;
    int maxMergeRangeRows() const;
    bool hasFatalMergeError() const;
    // Merge on, preflight run and no merge fields: the range alone counts.
    int mergeDocumentCount() const;
    bool mergeDocumentCountCapped() const;
    bool mergeDocumentCountLimitedByCsv() const;
    // First and last row no document consumes; 0 when none.
    int mergeUnusedRowFirst() const;
    int mergeUnusedRowLast() const;
    bool projectNeedsTextRerender() const;
    bool activeContentDigestStale();

    Q_INVOKABLE void applyPayloadRowRange(const QString &csvPath);
    // ==== end of merge rows ====
    // ==== Signature files ====
public slots:
    // The path may arrive percent-encoded; it is decoded here, once.
    void ingestSignatureFile(const QString &path);
    void clearSignature();

signals:
    void signatureRejected(const QString &reason);
    // ==== end of signature files ====

    // ==== Font selection: kept by the font selection ====
public:
    // As QML and projects pass them.
    enum FontSelectionOrigin : int {
        Selection = DocumentKinds::Selection,
        Project = DocumentKinds::Project,
        Request = DocumentKinds::Request,
    };
    Q_ENUM(FontSelectionOrigin)
    FontSelection &fonts();

public slots:
    QStringList getAvailableFontNames(const QString &fontFace = QString());
    QString getDefaultFontFace() const;
    QString resolveDisplayName(const QString &name) const;
    bool isAdditionalFont(const QString &displayName) const;
    void refreshFontList(const QString &additionalFontsPath);
    QString clearAdditionalFonts();
    void markFontListStale();
    void applyRequestedFont(const QString &name);
    void validateFontSelection(int origin);
    bool fontSelectionUnavailable() const;

signals:
    void fontListUpdated();
    // ==== end of font selection ====
    // ==== Reload from disk ====
public:
    DocumentReload &documentReload() const;

public slots:
    void reloadCurrentFile(bool requestIllustratorRescale = false);
    void reloadAllFiles();
    bool canReloadFromDisk(int fileIndex) const;
    bool canReloadAllFromDisk() const;
    void reportReloadRefusal(bool allFiles);
    // Corrects a document drawn at 72 DPI: single documents and batches are read again.
    void applyIllustratorRescale();

private:
    void buildReload();
    // ==== end of reload from disk ====
    // ==== Templates and effective sources ====
    Q_PROPERTY(
        bool activeDocumentHasTemplate READ activeDocumentHasTemplate NOTIFY activeDocumentHasTemplateChanged)
public:
    // The applied templates by document and the effective sources.
    DocumentTemplates &documentTemplates() const;
    bool activeDocumentHasTemplate() const;
    // Stores svg as the document's effective source and draws the active page from it.
    bool applyEffectiveSource(int fileIndex, const QString &svg, QString *error = nullptr);

public slots:
    bool hasEffectiveSource(int fileIndex) const;
    bool hasAppliedTemplate(int fileIndex) const;
    bool activeHasAppliedTemplate() const;
    bool anyHasAppliedTemplate() const;
    int pruneOrphanTemplateModels();

signals:
    void effectiveSourceApplied(int fileIndex, const QString &docId);
    void activeDocumentHasTemplateChanged();

private:
    // Builds the templates and the editor host; before anything clears the sources.
    void buildTemplates();
    // ==== end of templates and effective sources ====

    // ==== Template editor host ====
public:
    // What the template editor asks of the open document.
    TemplateEditorHost &templateEditorHost() const;

public slots:
    bool saveTemplateAsSvg(int fileIndex, const QString &pathOrUrl);
    QString templateSvgFileName() const;
    bool loadBlankTemplate();

signals:
    void templateApplied(int fileIndex, const QString &docId);
    // ==== end of the template editor host ====

    // ==== Flowed text: flow documents, page matrix and background rendering ====
public:
    Q_PROPERTY(int documentCount READ documentCount NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int currentDocNumber READ currentDocNumber NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int currentDocPage READ currentDocPage NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int currentDocPageCount READ currentDocPageCount NOTIFY matrixNavStateChanged)
    Q_PROPERTY(bool currentDocPageCountExact READ currentDocPageCountExact NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int estimatedDocPageCount READ estimatedDocPageCount NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int overallPagePosition READ overallPagePosition NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int estimatedTotalPages READ estimatedTotalPages NOTIFY matrixNavStateChanged)
    Q_PROPERTY(bool totalPagesExact READ totalPagesExact NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int renderedPageCount READ renderedPageCount NOTIFY matrixNavStateChanged)
    Q_PROPERTY(bool backgroundWorkPending READ backgroundWorkPending NOTIFY matrixNavStateChanged)
    Q_PROPERTY(bool navFillPending READ navFillPending NOTIFY matrixNavStateChanged)
    Q_PROPERTY(int displayedFileCount READ displayedFileCount NOTIFY fileCountChanged)

public:
    // The documents by pages over the page list, navigation and idle rendering.
    FlowMatrix &flowMatrix() const;
    // The seeds, the texts flowed from and the flow digest.
    FlowTexts &flowTexts() const;

    Q_INVOKABLE void setDocumentSeedOverride(int row, int seed);
    Q_INVOKABLE void clearDocumentSeedOverrides();
    Q_INVOKABLE QVariantList seedOverridesAsVariant() const;

    int documentCount() const;
    int currentDocNumber() const;
    int currentDocPage() const;
    int currentDocPageCount() const;
    bool currentDocPageCountExact() const;
    int estimatedDocPageCount() const;
    int overallPagePosition() const;
    int estimatedTotalPages() const;
    bool totalPagesExact() const;
    int renderedPageCount();
    bool backgroundWorkPending() const;
    bool navFillPending() const;
    int displayedFileCount();

public slots:
    int cellRenderState(int flatIndex);
    void navGoToDocument(int docNumber);
    void navGoToDocPage(int pageNumber);
    void navDocFirst();
    void navDocPrev();
    void navDocNext();
    void navDocLast();
    void navPageFirst();
    void navPagePrev();
    void navPageNext();
    void navPageLast();
    void scheduleBackgroundRender();
    void onBackgroundRenderTick();
    bool completeMatrixForGenerate();

signals:
    void cellRenderStateChanged(int flatIndex);

private:
    std::unique_ptr<FlowMatrix> makeFlowMatrix();
    friend struct ::FlowProbe;
    // ==== end of flowed text ====

    // ==== Layout undo: the layout state, the undoable layout commands ====
public:
    LayoutHistory *layoutHistory() const;

    LayoutState captureState() const override;
    void applyState(const LayoutState &state, std::uint32_t mask) override;
    bool isLayoutBusy() const override;
    std::int32_t activeContextId() const override;

    // The effective paper inside the machine's limits, then the document laid out again.
    void clampPaperToMachine();
    // A paper change keeps artwork centred that was just centred.
    void recenterIfCentered();

    Q_INVOKABLE void userFitAndCenter();
    Q_INVOKABLE void userFitToMargins();
    Q_INVOKABLE void userCenter(bool toPage);
    Q_INVOKABLE void userRotate(int direction);
    Q_INVOKABLE void userSetTextOverflow(int value, bool rerender);
    Q_INVOKABLE void userSetTextOverflow(int value) { userSetTextOverflow(value, true); }
    Q_INVOKABLE void userSetStandardPaperSize(float width, float height);
    Q_INVOKABLE void userSwapPaperOrientation();
    Q_INVOKABLE void userUseDocumentSize();
    Q_INVOKABLE void userResetMargins();

public slots:
    // The layout settings were replaced wholesale (a profile, a queued job's settings).
    void onLayoutSettingsReplaced();

signals:
    void layoutRestored();

private:
    void connectLayoutHistory();
    // ==== end of layout undo ====

    // ==== File batches ====
public:
    // One page per file; with one path the single open. QML's form.
    Q_INVOKABLE void loadDocuments(const QStringList &filePaths);
    // Project load, reload and seeded opens: ids, composed sources and seeds
    // per entry; droppedEntries receives the input index of every entry that
    // could not be opened or loaded, pageEntries page by page the entry each
    // page was opened from. True when the batch (or single open) opened.
    bool loadDocuments(const QStringList &filePaths, const QList<bool> &illustratorRescaleRequests,
        const QStringList &docIds, const QHash<QString, QString> *seeds = nullptr,
        const QSet<QString> *withoutOriginal = nullptr, const QList<int> *randSeeds = nullptr,
        QList<int> *droppedEntries = nullptr, QList<int> *pageEntries = nullptr);

public slots:
    // A file batch can't flow text over pages: overflow 4 becomes 2 when the batch holds text.
    void leaveMultiplePagesForTextBatch();

signals:
    void mixedFileSizesDetected();
    // ==== end of file batches ====
    // ==== Output: exports, tool summaries, setup sheets, plotter file ====
public:
    // The sheet of one job, from the last generation's results, and of a batch,
    // as HTML for the PDF printer.
    QString setupSheetHtml();
    QString batchSetupSheetHtml();

public slots:
    bool writeRenderedTo(const QString &path, const QString &format);
    // Why the last writeRenderedTo failed, in words for the user.
    QString renderedExportError() const;
    int toolInstallationCount() const;
    QVariantList getDetailedToolList() const;
    int getUsedToolCount() const;
    QVariantList getSortedToolOperations() const;
    QVariantList getBatchSummaryData() const;
    // The batch's warnings, each with the row or file it concerns.
    QStringList getBatchWarnings() const;
    QVariantList getBatchToolSummary();
    QVariantList getBatchOutputFilesForUpload() const;
    // False when the PDF was not written; an existing file then stays as it was.
    bool saveSetupPDF(const QString &outUrl);
    bool saveBatchSummaryPDF(const QString &outUrl);
    bool savePerFilePDFs(const QString &folderUrl);
    // The file names of the sheets the last savePerFilePDFs wrote, in page order.
    QStringList perFileSheetsWritten() const;
    bool writeFile(const QUrl &url, const QString &content);
    // The axis settings as the init files read so far set them.
    rv::settings::plotterCfg plotterSettings() const;
    bool readPlotterFile(const QUrl &url);
    void revealFile(const QString &path);

signals:
    void plotterCfgChanged(rv::settings::plotterCfg *settings);

    // ==== end of output ====

private:
    // The state, the concerns and the adapters through which they see the
    // controller; in svgConverterPrivate.h, for the controller's sources only.
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace rv::document
