#pragma once

#include <QDir>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/InputSourceStore.h"
#include "document/PageSnapshot.h"
#include "document/SnapshotCache.h"
#include "gcode/GCodeGenerator.h"
#include "settings/PlotterCfgGadget.h"
#include "tools/RvToolAssignmentManager.h"

class BezierGrouping;
class CollectionModelManager;
class ColorMap;
class JSettings;
class PlotterConfigManager;
class QQuickItem;
class RvToolLibrary;
class VersionManager;
struct NSVGimage;

namespace rv {
class LoadProgressHelper;
}

// The document controller: the open document as a store of pages (one of
// them live in the shared preview geometry), the state the interface shows
// about it, and the generator that turns it into G-code. Created once by the
// application context and reached from QML as "svgConverter". GUI thread only.
class svgConverter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString inputFile READ inputFile)
    Q_PROPERTY(QString loadedFileString READ loadedFileString NOTIFY loadedFileStringChanged)
    Q_PROPERTY(QString outputFile READ outputFile NOTIFY outputFileChanged)
    Q_PROPERTY(float loadedFileWidth READ loadedFileWidth NOTIFY loadedFileWidthChanged)
    Q_PROPERTY(float loadedFileHeight READ loadedFileHeight NOTIFY loadedFileHeightChanged)
    Q_PROPERTY(CollectionModelManager *camodel READ camodel NOTIFY camodelChanged)
    Q_PROPERTY(CollectionModelManager *lamodel READ lamodel NOTIFY lamodelChanged)
    Q_PROPERTY(CollectionModelManager *gamodel READ gamodel NOTIFY gamodelChanged)
    Q_PROPERTY(CollectionModelManager *activeCollectionModel READ activeCollectionModel NOTIFY
            activeCollectionModelChanged)
    Q_PROPERTY(RvToolAssignmentManager::GROUPING group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(int groupingInt READ groupingInt WRITE setGroupingInt NOTIFY groupingIntChanged)
    Q_PROPERTY(int stepSize READ stepSize NOTIFY pageStateChanged)
    Q_PROPERTY(int pageCount READ fileCount NOTIFY fileCountChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY fileCountChanged)
    Q_PROPERTY(int activeFileIndex READ activeFileIndex NOTIFY activeFileIndexChanged)
    Q_PROPERTY(int documentMode READ documentMode NOTIFY documentModeChanged)
    Q_PROPERTY(bool artWasJustCentered READ artWasJustCentered NOTIFY artWasJustCenteredChanged)

public:
    enum DocumentMode : std::int32_t {
        SingleFile = 0,
        FileBatch = 1,
        MergeBatch = 2,
        FlowDocument = 3,
        FlowMerge = 4,
    };
    using GROUPING = RvToolAssignmentManager::GROUPING;

    explicit svgConverter(BezierGrouping *grouping, QObject *parent = nullptr);
    ~svgConverter() override;

    // ---- Wiring, called once by the application context in this order ----
    void setSettings(JSettings *settings);
    void setColorMap(ColorMap *colorMap);
    void setVersionManager(VersionManager *versionManager) { m_versionManager = versionManager; }
    void setToolLibrary(RvToolLibrary *toolLibrary);
    void setAppVersion(const QString &version);
    void setPlotterConfigManager(PlotterConfigManager *manager);
    void setLoadProgressHelper(rv::LoadProgressHelper *helper) { m_loadProgress = helper; }

    // ---- Store and files ----
    void clearInputFileStore();
    void resetInputSources();
    void resetSnapshotStore() { m_snapshotCache.initStore(); }
    void clearSnapshotFiles() { m_snapshotCache.clearStore(); }
    static QString sessionSourcesPath();
    static QString newDocumentId();
    // Runs a local event loop for ms milliseconds: painting, timers and
    // queued calls go on meanwhile.
    static void waitWithEventLoop(int ms);

    // ---- Accessors ----
    QString inputFile() const { return m_inputFile; }
    QString loadedFileString() const { return m_loadedFileString; }
    QString outputFile() const { return m_outputFile; }
    float loadedFileWidth() const { return m_loadedFileWidth; }
    float loadedFileHeight() const { return m_loadedFileHeight; }
    CollectionModelManager *camodel() const { return m_camodel.get(); }
    CollectionModelManager *lamodel() const { return m_lamodel.get(); }
    CollectionModelManager *gamodel() const { return m_gamodel.get(); }
    CollectionModelManager *activeCollectionModel() const;
    GROUPING group() const { return m_group; }
    void setGroup(GROUPING group);
    int groupingInt() const { return m_group; }
    void setGroupingInt(int group);
    int stepSize() const { return m_stepSize; }
    int fileCount() const { return static_cast<int>(m_pages.size()); }
    int activeFileIndex() const { return m_activeFileIndex; }
    int documentMode() const { return m_documentMode; }
    void setDocumentMode(DocumentMode mode);
    bool isMergeOrFlowMode() const;
    bool artWasJustCentered() const { return m_artWasJustCentered; }
    void setArtWasJustCentered(bool centered);
    std::int32_t currentDocumentKind() const { return m_currentDocumentKind; }
    BezierGrouping *grouping() const { return m_grouping; }
    GCodeGenerator &generator() { return m_generator; }
    InputSourceStore &inputSources() { return m_inputSources; }
    SnapshotCache &snapshotCache() { return m_snapshotCache; }
    const std::vector<std::unique_ptr<PageSnapshot>> &pages() const { return m_pages; }
    JSettings *settings() const { return m_settings; }
    ColorMap *colorMap() const { return m_colorMap; }
    RvToolLibrary *toolLibrary() const { return m_toolLibrary; }
    VersionManager *versionManager() const { return m_versionManager; }
    PlotterConfigManager *plotterConfigManager() const { return m_plotterConfigManager; }
    rv::LoadProgressHelper *loadProgress() const { return m_loadProgress; }
    std::int32_t knownMachineType() const { return m_knownMachineType; }
    bool activationInProgress() const { return m_activationInProgress; }

    void onGroupingLimitResponse(bool loadAll);
    void clearFlowDigestAndSeedBase();

    // Progress queries; all false without a progress helper.
    bool loadProgressActive() const;
    bool loadProgressStagesFree() const;
    // Frees locked stages once half a second has passed since start.
    void releaseStageLockAfter(std::chrono::steady_clock::time_point start);

public slots:
    // Empties the page store (nothing while a page switch runs).
    void clearDocumentStore();
    plotterCfg plotterSettings() const { return *m_plotterSettings; }
    QString currentDocId() const { return m_currentDocId; }
    quint64 documentStoreGeneration() const { return m_documentStoreGeneration; }
    quint64 documentTeardownCount() const { return m_documentTeardownCount; }

signals:
    void loadedFileStringChanged(const QString &arg);
    void outputFileChanged(const QString &arg);
    void loadedFileWidthChanged(float arg);
    void loadedFileHeightChanged(float arg);
    void camodelChanged();
    void lamodelChanged();
    void gamodelChanged();
    void groupChanged(RvToolAssignmentManager::GROUPING arg);
    void groupingIntChanged(int arg);
    void activeCollectionModelChanged();
    void templatePaperChanged();
    void artWasJustCenteredChanged();
    void pageStateChanged();
    void fileCountChanged(int count);
    void activeFileIndexChanged(int index);
    void documentModeChanged();
    void matrixNavStateChanged();

    // ---- Preview picture: the page preview captured as a PNG, kept as base64
    // text for the setup sheets. GUI thread only. ----
public:
    QString previewImageBase64() const { return m_previewImageBase64; }
    bool hasPreviewImage() const { return m_hasPreviewImage; }
    QQuickItem *previewRenderer() const;
    // The application's own temporary folder: a loaded picture file is
    // deleted only when it lies inside it. Empty: nothing is deleted.
    void setPreviewTempFolder(const QString &folder) { m_previewTempFolder = folder; }
    // Grabs the registered preview item and waits at most timeoutMs for the
    // picture; true when one was stored. Empties the stored picture first.
    bool capturePreviewForActiveFile(int timeoutMs);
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

private:
    QString m_previewImageBase64;
    bool m_hasPreviewImage = false;
    QPointer<QQuickItem> m_previewRenderer;
    QString m_previewTempFolder;
    // ---- end of the preview picture ----

private:
    // Tests reach the store's fields through it.
    friend struct SvgConverterProbe;

    // Not owned; set once during start-up.
    BezierGrouping *m_grouping = nullptr;
    JSettings *m_settings = nullptr;
    ColorMap *m_colorMap = nullptr;
    RvToolLibrary *m_toolLibrary = nullptr;
    VersionManager *m_versionManager = nullptr;
    PlotterConfigManager *m_plotterConfigManager = nullptr;
    // The manager's machine type minus 1; -1 until one was seen.
    std::int32_t m_knownMachineType = -1;
    rv::LoadProgressHelper *m_loadProgress = nullptr;

    // Owned; destroyed in reverse order of declaration.
    std::unique_ptr<plotterCfg> m_plotterSettings;
    GCodeGenerator m_generator;
    std::unique_ptr<CollectionModelManager> m_camodel;
    std::unique_ptr<CollectionModelManager> m_lamodel;
    std::unique_ptr<CollectionModelManager> m_gamodel;
    InputSourceStore m_inputSources;
    SnapshotCache m_snapshotCache;
    QDir m_outputDir;
    QTimer m_conversionTimer;
    QTimer m_backgroundRenderTimer;

    // The page store and the current document.
    std::vector<std::unique_ptr<PageSnapshot>> m_pages;
    std::shared_ptr<NSVGimage> m_image;
    std::int32_t m_activeFileIndex = -1;
    std::int32_t m_documentMode = SingleFile;
    QString m_currentDocId;
    std::int32_t m_currentDocumentKind = 0;
    QSet<QString> m_docIdsWithoutOriginal;
    QString m_storedOriginalPath;
    QString m_flowDigestPath;
    std::int32_t m_rowSeedBase = 0;
    std::int32_t m_renderSeed = 0;
    quint64 m_documentStoreGeneration = 0;
    quint64 m_documentTeardownCount = 0;

    // Shown state.
    QString m_inputFile = QStringLiteral("Unassigned");
    QString m_loadedFileString;
    QString m_outputFile = QStringLiteral("Unassigned");
    float m_loadedFileWidth = 0.0f;
    float m_loadedFileHeight = 0.0f;
    GROUPING m_group = RvToolAssignmentManager::Colors;
    bool m_hasLayers = false;
    std::int32_t m_documentText = 0;
    bool m_svgReloadInProgress = false;
    bool m_artWasJustCentered = false;
    std::int32_t m_stepSize = 1;
    std::int32_t m_illustratorRescaleState = 0;

    // Load and activity flags.
    bool m_batchLoadInProgress = false;
    bool m_pageRerenderInProgress = false;
    bool m_activationInProgress = false;
    bool m_replacingDocuments = false;
    bool m_projectFileLoadInProgress = false;
    bool m_flowModeSettingsApply = false;
    bool m_requestIllustratorRescale = false;
    bool m_originalMissing = false;
    bool m_limitAnswered = false;
    bool m_limitLoadAll = false;
    bool m_capApplied = false;
    std::int32_t m_appliedCap = 0;

    // Placement, until a document is placed.
    QPointF m_placementCentre;
    bool m_placementCentreFlag = false;
};
