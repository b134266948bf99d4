#include "document/svgConverter.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/ActivePageRender.h"
#include "document/ArtworkPlacement.h"
#include "document/BlockingRules.h"
#include "document/CollectionModelManager.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/DocumentLoader.h"
#include "document/DocumentReload.h"
#include "document/DocumentTemplates.h"
#include "document/FileBatch.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/FontSelection.h"
#include "document/GenerationGuard.h"
#include "document/GenerationResults.h"
#include "document/GenerationTrigger.h"
#include "document/JobSummaries.h"
#include "document/KeyReconciliation.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/OutputNaming.h"
#include "document/PageSwitch.h"
#include "document/PlotterFile.h"
#include "document/PreviewPicture.h"
#include "document/RenderedExport.h"
#include "document/SessionCache.h"
#include "document/SetupSheet.h"
#include "document/SignatureFile.h"
#include "document/TemplateEditorHost.h"
#include "document/TextDocumentRender.h"
#include "document/ToolSummary.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/VersionManager.h"
#include "tools/RvToolLibrary.h"

namespace {

constexpr std::chrono::milliseconds kStageLockHold {500};
constexpr int kCoarseWaitFromMs = 2000;

}  // namespace

svgConverter::svgConverter(BezierGrouping *grouping, QObject *parent)
    : QObject(parent)
    , m_guard(std::make_unique<GenerationGuard>(GenerationGuard::Ties {
          [this] { return m_activeFileIndex; },
          [this](int index) -> const PageSnapshot * { return pageAt(index); },
          [this] { return m_matrix->hasTable(); },
          [this](int index) {
              const int doc = m_matrix->docIndexForCell(index);
              return doc >= 0 && m_matrix->documents()[std::size_t(doc)].row >= 0;
          },
          [this](int index) { rerenderPageInPlace(index); },
          [this] {
              return m_settings && m_settings->textDataMergeEnabled() && !m_settings->textPreviewMerge();
          },
          [this] { emit blockingErrorChanged(); },
      }))
    , m_results(std::make_unique<GenerationResults>())
    , m_naming(std::make_unique<OutputNaming>(OutputNaming::Ties {
          [this] {
              switch (m_documentMode) {
              case MergeBatch:
                  return OutputNaming::Layout::MergeBatch;
              case FlowDocument:
                  return OutputNaming::Layout::FlowDocument;
              case FlowMerge:
                  return OutputNaming::Layout::FlowMerge;
              default:
                  return OutputNaming::Layout::Plain;
              }
          },
          [this] { return fileCount(); },
          [this](int page) { return snapshotMergeRowNumber(page); },
          [this](int cell) { return m_matrix->docIndexForCell(cell); },
          [this](int cell) { return m_matrix->docPageForCell(cell); },
          [this](int doc) -> std::optional<int> {
              const std::vector<FlowDocumentEntry> &documents = m_matrix->documents();
              if (doc < 0 || std::size_t(doc) >= documents.size())
                  return std::nullopt;
              return documents[std::size_t(doc)].row;
          },
          [this] { return rowRangeSetsPageCount(); },
      }))
    , m_trigger(std::make_unique<GenerationTrigger>([this] { convertSvg(); }))
    , m_grouping(grouping)
    , m_camodel(std::make_unique<CollectionModelManager>())
    , m_lamodel(std::make_unique<CollectionModelManager>())
    , m_gamodel(std::make_unique<CollectionModelManager>())
    , m_inputSources(sessionSourcesPath())
    , m_merge(std::make_unique<MergeRows>(MergeRows::Ties {
          [this] { return m_documentMode == FileBatch; },
          [this] { return documentSlot(); },
          [this] { return mergePreflightKey(); },
          [this](int slot) { return m_content->templates().revision(slot); },
          [this](const QByteArray &previous) { invalidateMergeCachesOnCsvChange(previous); },
      }))
    , m_signature(std::make_unique<SignatureFile>())
    , m_fonts(std::make_unique<FontSelection>())
    , m_matrix(makeFlowMatrix())
    , m_texts(std::make_unique<FlowTexts>())
    , m_pagination(makeFlowPagination())
    , m_background(makeFlowBackground())
    , m_export(std::make_unique<RenderedExport>(m_generator,
          RenderedExport::Ties {
              [this] { return m_documentText != NoText; },
              [this] { return refreshLastRenderedSvgForExport(); },
              [this] { return m_image.get(); },
              [this] { return lastRenderedSvgOrSource(); },
              [this] { return m_loadedFileString; },
              [this] { return illustratorRescaleApplied(); },
              [this] { return m_documentMode == MergeBatch ? pageAt(m_activeFileIndex) : nullptr; },
          }))
    , m_toolSummary(std::make_unique<ToolSummary>(
          m_generator, ToolSummary::Ties {[this] { return getGenerationErrors(); }}))
    , m_setupSheet(std::make_unique<SetupSheet>(m_generator, *m_toolSummary,
          SetupSheet::Ties {
              [this] { return formatMediaSize(); },
              [](int quarterTurns) { return rotationToString(quarterTurns); },
          }))
    , m_jobSummaries(std::make_unique<JobSummaries>())
    , m_plotterFile(std::make_unique<PlotterFile>())
{
    // First: the merge rows ask it for template revisions.
    m_content = makeContentResolution();
    m_pageSwitch = makePageSwitch();
    m_render = makeActivePageRender();
    const float far = std::numeric_limits<float>::max();
    m_placement = makeArtworkPlacement();
    m_placement->setPlacementCentre(QPointF(far, far), false);

    // After the fonts and merge rows it reads.
    m_blocking = std::make_unique<BlockingRules>(*m_fonts, *m_merge, FlowMatrix::kPageCap,
        BlockingRules::Ties {
            [this] { return m_matrix->anyDocumentCutShort(); },
            [this] {
                return BlockingRules::LatchedError {
                    m_guard->state().mergeErrorStored, m_guard->state().mergeErrorMessage,
                    m_guard->state().mergeErrorIsSignature};
            },
        });
    buildLoader();
    makeDataMerge();
    m_textRender = makeTextRender();
    makeMergeBatch();
    buildReload();
    buildTemplates();

    makeFileBatch();
    resetInputSources();
    m_snapshotCache.initStore();
    emit groupingIntChanged(m_group);

    connectConversionTrigger();
    connect(&m_matrix->backgroundTimer(), &QTimer::timeout, this, &svgConverter::onBackgroundRenderTick);
    connect(this, &svgConverter::activeFileIndexChanged, this, &svgConverter::matrixNavStateChanged);
    connect(m_fonts.get(), &FontSelection::listUpdated, this, &svgConverter::fontListUpdated);
    connect(m_fonts.get(), &FontSelection::unavailableChanged, this, &svgConverter::blockingErrorChanged);
    connect(this, &svgConverter::fontListUpdated, this, [this] { validateFontSelection(Selection); });
    const auto refreshHasTemplate = [this] { m_templates->refreshActiveHasTemplate(); };
    for (const auto signal : {&svgConverter::newSvgOpened, &svgConverter::documentModeChanged})
        connect(this, signal, this, refreshHasTemplate);
    connect(this, &svgConverter::activeFileIndexChanged, this, refreshHasTemplate);
    connect(this, &svgConverter::loadedFileStringChanged, this, refreshHasTemplate);
    m_preview = std::make_unique<PreviewPicture>();
    connect(m_preview.get(), &PreviewPicture::base64Changed, this, &svgConverter::previewImageBase64Changed);
    connect(m_signature.get(), &SignatureFile::dataChanged, this, &svgConverter::templateEditContextChanged);
    connect(m_signature.get(), &SignatureFile::rejected, this, &svgConverter::signatureRejected);
    connect(m_plotterFile.get(), &PlotterFile::settingsChanged, this, &svgConverter::plotterCfgChanged);
    m_textRender->drawRerollToken();

    // Last, so it never sees a half-built controller.
    m_layoutHistory = std::make_unique<LayoutHistory>(this);
    connectLayoutHistory();
}

svgConverter::~svgConverter()
{
    // First, so the teardown below records and signals nothing.
    m_layoutHistory.reset();
    if (!m_pages.empty())
        clearDocumentStore();
    m_image.reset();
    // The process leaves no source or snapshot files behind.
    clearInputFileStore();
    m_snapshotCache.clearStore();
}

void svgConverter::setSettings(JSettings *settings)
{
    if (m_settings) {
        disconnect(m_settings, nullptr, this, nullptr);
        if (m_layoutHistory)
            disconnect(m_settings, nullptr, m_layoutHistory.get(), nullptr);
    }
    m_settings = settings;
    m_merge->setSettings(m_settings);
    m_content->setSettings(m_settings);
    m_naming->setSettings(m_settings);
    m_blocking->setSettings(m_settings);
    m_signature->setSettings(m_settings);
    m_fonts->setSettings(m_settings);
    m_export->setSettings(m_settings);
    m_toolSummary->setSettings(m_settings);
    m_setupSheet->setSettings(m_settings);
    m_templateHost->setSettings(m_settings);
    m_dataMerge->setSettings(m_settings);
    m_textRender->setSettings(m_settings);
    if (!m_settings)
        return;
    connect(m_settings, &JSettings::paperXChanged, this, &svgConverter::templatePaperChanged);
    connect(m_settings, &JSettings::paperYChanged, this, &svgConverter::templatePaperChanged);
    connectMergeSettings();
    bindLayoutHistoryToSettings(m_settings);
}

void svgConverter::setColorMap(ColorMap *colorMap)
{
    m_colorMap = colorMap;
    m_generator.colorMap = colorMap;
    m_toolSummary->setColorMap(colorMap);
}

void svgConverter::setToolLibrary(RvToolLibrary *toolLibrary)
{
    if (m_toolLibrary)
        disconnect(this, &svgConverter::groupChanged, m_toolLibrary, &RvToolLibrary::setGroupingStrategy);
    m_toolLibrary = toolLibrary;
    m_generator.toolLibrary = toolLibrary;
    m_toolSummary->setToolLibrary(toolLibrary);
    m_setupSheet->setToolLibrary(toolLibrary);
    if (m_toolLibrary)
        connect(this, &svgConverter::groupChanged, m_toolLibrary, &RvToolLibrary::setGroupingStrategy);
}

void svgConverter::setAppVersion(const QString &version)
{
    m_generator.versionText = version.toStdString();
}

void svgConverter::setPlotterConfigManager(PlotterConfigManager *manager)
{
    if (m_plotterConfigManager)
        disconnect(m_plotterConfigManager, nullptr, this, nullptr);
    m_plotterConfigManager = manager;
    m_setupSheet->setPlotterConfigManager(manager);
    if (!manager)
        return;
    m_knownMachineType = static_cast<std::int32_t>(manager->machineType()) - 1;
    connect(manager, &PlotterConfigManager::machineTypeChanged, this, [this] {
        if (!m_plotterConfigManager)
            return;
        const std::int32_t type = static_cast<std::int32_t>(m_plotterConfigManager->machineType());
        if (type != m_knownMachineType + 1)
            m_knownMachineType = type - 1;
        // Another machine's limits make every recorded paper and margin meaningless.
        if (m_layoutHistory)
            m_layoutHistory->clearAll();
    });
}

void svgConverter::clearDocumentStore()
{
    if (m_activationInProgress)
        return;
    ++m_documentTeardownCount;

    if (m_activeFileIndex >= 0 && static_cast<std::size_t>(m_activeFileIndex) < m_pages.size()) {
        PageSnapshot *active = m_pages[static_cast<std::size_t>(m_activeFileIndex)].get();
        // The live geometry goes back into its page before the page goes.
        if (active && active->grouping)
            m_grouping->swapContents(*active->grouping);
        else
            m_grouping->clearContents();
        m_image.reset();
    }
    while (!m_pages.empty())
        m_pages.pop_back();
    m_activeFileIndex = -1;

    m_currentDocId.clear();
    m_currentDocumentKind = 0;
    // The summaries belong to the pages just destroyed: a batch sheet of the
    // next document must not list them.
    m_jobSummaries->clear();
    emit matrixNavStateChanged();
    m_matrix->documents().clear();
    m_texts->seedOverrides().clear();
    m_matrix->renderErrorCells().clear();
    m_texts->cache().clear();

    // A NaN size counts as one that must be reset.
    if (m_loadedFileWidth != 0.0f || m_loadedFileHeight != 0.0f) {
        m_loadedFileWidth = 0.0f;
        m_loadedFileHeight = 0.0f;
        emit loadedFileWidthChanged(0.0f);
        emit loadedFileHeightChanged(0.0f);
    }
    if (m_documentMode != SingleFile) {
        m_documentMode = SingleFile;
        emit documentModeChanged();
    }
    emit fileCountChanged(0);
    emit activeFileIndexChanged(-1);
    if (m_layoutHistory)
        m_layoutHistory->dropAllPageSteps();
}

void svgConverter::clearInputFileStore()
{
    const QString root = m_inputSources.root();
    const QFileInfo info(root);
    if (!root.isEmpty() && (info.exists() || info.isSymLink()) && !removeTree(root))
        qCWarning(logSvg) << "clearInputFileStore: failed to remove" << root;
    m_storedOriginalPath.clear();
}

void svgConverter::resetInputSources()
{
    ++m_documentStoreGeneration;
    m_inputSources.clearAll();
    m_templates->clear();
    m_templates->refreshActiveHasTemplate();
    m_docIdsWithoutOriginal.clear();
    m_storedOriginalPath.clear();
}

QString svgConverter::sessionSourcesPath()
{
    const QString session = SessionCache::currentPath();
    return session.isEmpty() ? QString() : session + QStringLiteral("/sources");
}

QString svgConverter::newDocumentId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void svgConverter::waitWithEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(
        ms, ms >= kCoarseWaitFromMs ? Qt::CoarseTimer : Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

CollectionModelManager *svgConverter::activeCollectionModel() const
{
    switch (m_group) {
    case RvToolAssignmentManager::Groups:
        return m_gamodel.get();
    case RvToolAssignmentManager::Layers:
        return m_lamodel.get();
    default:
        return m_camodel.get();
    }
}

void svgConverter::setGroup(GROUPING group)
{
    m_group = group;
    emit groupChanged(group);
}

void svgConverter::setGroupingInt(int group)
{
    if (group == m_group)
        return;
    m_group = static_cast<GROUPING>(group);
    emit groupChanged(m_group);
    if (m_grouping)
        m_grouping->setRenderGroup(static_cast<unsigned>(group));
    emit groupingIntChanged(group);
    emit activeCollectionModelChanged();
}

void svgConverter::setDocumentMode(DocumentMode mode)
{
    if (mode == m_documentMode)
        return;
    m_documentMode = mode;
    emit documentModeChanged();
}

bool svgConverter::isMergeOrFlowMode() const
{
    return m_documentMode == MergeBatch || m_documentMode == FlowDocument || m_documentMode == FlowMerge;
}

void svgConverter::setArtWasJustCentered(bool centered)
{
    if (centered == m_artWasJustCentered)
        return;
    m_artWasJustCentered = centered;
    emit artWasJustCenteredChanged();
}

void svgConverter::onGroupingLimitResponse(bool loadAll)
{
    m_limitLoadAll = loadAll;
    m_limitAnswered = true;
}

void svgConverter::clearFlowDigestAndSeedBase()
{
    m_texts->setDigestPath(QString());
    m_merge->setSeedBase(0);
}

bool svgConverter::loadProgressActive() const
{
    return m_loadProgress && m_loadProgress->active();
}

bool svgConverter::loadProgressStagesFree() const
{
    return m_loadProgress && !m_loadProgress->stagesLocked();
}

void svgConverter::releaseStageLockAfter(std::chrono::steady_clock::time_point start)
{
    if (m_loadProgress && m_loadProgress->stagesLocked()
        && std::chrono::steady_clock::now() - start >= kStageLockHold)
        m_loadProgress->unlockStages();
}
