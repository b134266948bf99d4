/*
 * Builds the document controller out of its concern objects, connects them to the settings, tools
 * and plotter configuration, and empties the page store when a document goes. The constructor's
 * order matters: several concerns take references to earlier ones, while the lambdas handed to
 * them look up their targets only when called. Most of the remaining methods pass a question on to
 * the page store, the document context or the live view state. The geometry of the active page
 * sits in the shared grouping rather than in its page, so teardown has to put it back first.
 * Methods that change state store the new value before they signal it, so a handler that reads a
 * property sees the new one.
 */
#include "document/svgConverter.h"

#include <QEventLoop>
#include <QFileInfo>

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
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/VersionManager.h"
#include "tools/RvToolLibrary.h"

namespace rv::document {

namespace {

// Counted from the start time passed to releaseStageLockAfter(), not from the moment the stages
// were locked.
constexpr std::chrono::milliseconds kStageLockHold {500};
// Qt's coarse timers may be off by about 5 percent, so a 2000 ms wait can end some 100 ms early or
// late; shorter waits take the precise timer.
constexpr int kCoarseWaitFromMs = 2000;

}  // namespace

// The owner is still under construction here, so only the reference is kept; the concerns are made
// in the owner's constructor, once d is set.
svgConverter::Private::Private(svgConverter &owner)
    : q(owner)
{ }

svgConverter::svgConverter(rv::renderer::BezierGrouping *grouping, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>(*this))
{
    // The guard is made before the matrix its lambdas use. That works because they read d->matrix
    // at call time, so none of them may be called until the matrix exists.
    d->guard = std::make_unique<GenerationGuard>(d->pages, GenerationGuard::Ties {
        [this] { return d->matrix->hasTable(); },
        [this](int index) {
            // True only for a cell that belongs to a document with a row of 0 or more. The sign
            // test must come first: a negative index cast to std::size_t would reach far outside
            // the list.
            const int doc = d->matrix->docIndexForCell(index);
            return doc >= 0 && d->matrix->documents()[std::size_t(doc)].row >= 0;
        },
        [this](int index) { d->rerenderPageInPlace(index); },
        [this] {
            // True while merging is on but the preview shows unmerged text; false when no settings
            // are set.
            return d->context.settings() && d->context.settings()->textDataMergeEnabled()
                && !d->context.settings()->textPreviewMerge();
        },
        [this] { emit blockingErrorChanged(); },
    });
    d->results = std::make_unique<GenerationResults>();
    d->trigger = std::make_unique<GenerationTrigger>([this] { convertSvg(); });
    // Not owned. It must stay alive until the destructor has emptied the page store, which swaps
    // or clears its contents.
    d->grouping = grouping;
    d->camodel = std::make_unique<CollectionModelManager>();
    d->lamodel = std::make_unique<CollectionModelManager>();
    d->gamodel = std::make_unique<CollectionModelManager>();
    d->merge = std::make_unique<MergeRows>(d->pages, MergeRows::Ties {
        [this] { return mergePreflightKey(); },
        [this](int slot) { return d->content->templates().revision(slot); },
        [this](const QByteArray &previous) { invalidateMergeCachesOnCsvChange(previous); },
    });
    d->signature = std::make_unique<SignatureFile>();
    d->fonts = std::make_unique<FontSelection>();
    d->matrix = makeFlowMatrix();
    d->naming = std::make_unique<OutputNaming>(d->pages, *d->matrix);
    // The switch runs its render transactions on the loader.
    buildLoader();
    // Flowed pages are switched by the page switch: it comes first.
    d->pageSwitch = d->makePageSwitch();
    d->texts = std::make_unique<FlowTexts>();
    d->renderedExport = std::make_unique<RenderedExport>(d->generator, d->pages, d->context, d->live,
        RenderedExport::Ties {
            [this] { return d->refreshLastRenderedSvgForExport(); },
            [this] { return d->lastRenderedSvgOrSource(); },
            [this] { return illustratorRescaleApplied(); },
        });
    // The setup sheet takes this summary by reference, so the summary is made first.
    d->toolSummary = std::make_unique<ToolSummary>(d->generator);
    d->setupSheet = std::make_unique<SetupSheet>(d->generator, *d->toolSummary,
        SetupSheet::Ties {
            [this] { return formatMediaSize(); },
            [](int quarterTurns) { return rotationToString(quarterTurns); },
        });
    d->jobSummaries = std::make_unique<JobSummaries>();
    d->plotterFile = std::make_unique<PlotterFile>();

    // First: the merge rows ask it for template revisions.
    d->content = makeContentResolution();
    const float far = std::numeric_limits<float>::max();
    d->placement = makeArtworkPlacement();
    d->placement->setPlacementCentre(QPointF(far, far), false);

    // After the fonts, the merge rows, the guard and the matrix it reads.
    d->blocking
        = std::make_unique<BlockingRules>(*d->fonts, *d->merge, *d->guard, *d->matrix, FlowMatrix::kPageCap);
    makeDataMerge();
    d->textRender = makeTextRender();
    // Before the merge batch and the reload, which keep and drop templates.
    buildTemplates();
    d->makeMergeBatch();
    // After the concerns they draw through.
    d->pagination = d->makeFlowPagination();
    d->background = d->makeFlowBackground();
    d->render = d->makeActivePageRender();
    // Made before the concerns that take it: it meets those it draws pages with now.
    d->pageSwitch->attach(
        *d->dataMerge, *d->placement, *d->pagination, *d->background, *d->render, *d->textRender);
    d->mergeBatch->attach(*d->background);
    buildReload();

    d->makeFileBatch();
    // Clears the templates too, so it can run only after buildTemplates().
    resetInputSources();
    d->snapshotCache.initStore();
    emit groupingIntChanged(d->group);

    connectConversionTrigger();
    connect(&d->matrix->backgroundTimer(), &QTimer::timeout, this, &svgConverter::onBackgroundRenderTick);
    // Starting a running QTimer begins its interval anew, so starts less than 30 ms apart lead to
    // one remeasure after the last of them.
    d->marginRemeasure.setSingleShot(true);
    d->marginRemeasure.setInterval(30);
    connect(&d->marginRemeasure, &QTimer::timeout, this, &svgConverter::remeasureMarginCut);
    // The navigation properties depend on the active page, so a change of page announces them as
    // well.
    connect(this, &svgConverter::activeFileIndexChanged, this, &svgConverter::matrixNavStateChanged);
    connect(d->fonts.get(), &FontSelection::listUpdated, this, &svgConverter::fontListUpdated);
    // An unavailable font is one of the blocking errors, so the interface must read the error and
    // canGenerate again.
    connect(d->fonts.get(), &FontSelection::unavailableChanged, this, &svgConverter::blockingErrorChanged);
    // A new list may lack the chosen font, so the selection is checked again after each update.
    connect(this, &svgConverter::fontListUpdated, this, [this] { validateFontSelection(Selection); });
    const auto refreshHasTemplate = [this] { d->templates->refreshActiveHasTemplate(); };
    // These two signals take no arguments and so share one member pointer type, which lets a
    // single loop connect them. The index and string signals have other types and are connected
    // separately.
    for (const auto signal : {&svgConverter::newSvgOpened, &svgConverter::documentModeChanged})
        connect(this, signal, this, refreshHasTemplate);
    connect(this, &svgConverter::activeFileIndexChanged, this, refreshHasTemplate);
    connect(this, &svgConverter::loadedFileStringChanged, this, refreshHasTemplate);
    d->preview = std::make_unique<PreviewPicture>();
    connect(d->preview.get(), &PreviewPicture::base64Changed, this, &svgConverter::previewImageBase64Changed);
    connect(d->signature.get(), &SignatureFile::dataChanged, this, &svgConverter::templateEditContextChanged);
    connect(d->signature.get(), &SignatureFile::rejected, this, &svgConverter::signatureRejected);
    connect(d->plotterFile.get(), &PlotterFile::settingsChanged, this, &svgConverter::plotterCfgChanged);
    d->context.drawRerollToken();

    // Last, so it never sees a half-built controller.
    d->layoutHistory = std::make_unique<LayoutHistory>(this);
    connectLayoutHistory();
}

svgConverter::~svgConverter()
{
    // First, so the teardown below records and signals nothing.
    d->layoutHistory.reset();
    // clearDocumentStore() sends some of its signals even when there are no pages, so an empty
    // store is skipped.
    if (!d->pages.empty())
        clearDocumentStore();
    // clearDocumentStore() releases the image only if a page was active. This call covers the
    // other cases, so it may be the second release in a row.
    d->live.releaseImage();
    // The process leaves no source or snapshot files behind.
    d->clearInputFileStore();
    d->snapshotCache.clearStore();
}

// Handles a first object, a replacement and null. The old object's connections are cut before the
// new ones are made, so passing the same object twice does not double them.
void svgConverter::setSettings(rv::settings::JSettings *settings)
{
    if (d->context.settings()) {
        disconnect(d->context.settings(), nullptr, this, nullptr);
        // The layout history is a receiver of its own, which the disconnect for the controller
        // does not reach.
        if (d->layoutHistory)
            disconnect(d->context.settings(), nullptr, d->layoutHistory.get(), nullptr);
    }
    d->context.setSettings(settings);
    d->merge->setSettings(settings);
    d->content->setSettings(settings);
    d->naming->setSettings(settings);
    d->blocking->setSettings(settings);
    d->signature->setSettings(settings);
    d->fonts->setSettings(settings);
    d->renderedExport->setSettings(settings);
    d->toolSummary->setSettings(settings);
    d->setupSheet->setSettings(settings);
    d->templateHost->setSettings(settings);
    d->dataMerge->setSettings(settings);
    d->textRender->setSettings(settings);
    // The concerns have already received the null by now, so none of them keeps the previous
    // settings; only the connections are left out.
    if (!d->context.settings())
        return;
    connect(d->context.settings(), &rv::settings::JSettings::paperXChanged, this,
        &svgConverter::templatePaperChanged);
    connect(d->context.settings(), &rv::settings::JSettings::paperYChanged, this,
        &svgConverter::templatePaperChanged);
    connectMergeSettings();
    connectPlacementSettings();
    d->bindLayoutHistoryToSettings(d->context.settings());
}

void svgConverter::setColorMap(rv::tools::ColorMap *colorMap)
{
    // The map is held in three places. Changing it anywhere but here would leave the generator or
    // the tool summary with the previous one.
    d->colorMap = colorMap;
    d->generator.colorMap = colorMap;
    d->toolSummary->setColorMap(colorMap);
}

void svgConverter::setToolLibrary(rv::tools::RvToolLibrary *toolLibrary)
{
    // Only this one connection is cut. If it stayed, changes of group would go on steering the
    // library that was replaced.
    if (rv::tools::RvToolLibrary *previous = d->context.toolLibrary())
        disconnect(
            this, &svgConverter::groupChanged, previous, &rv::tools::RvToolLibrary::setGroupingStrategy);
    d->context.setToolLibrary(toolLibrary);
    d->generator.toolLibrary = toolLibrary;
    d->toolSummary->setToolLibrary(toolLibrary);
    d->setupSheet->setToolLibrary(toolLibrary);
    // Connecting sends nothing by itself: the library learns the group from the next groupChanged.
    if (toolLibrary)
        connect(
            this, &svgConverter::groupChanged, toolLibrary, &rv::tools::RvToolLibrary::setGroupingStrategy);
}

void svgConverter::setAppVersion(const QString &version)
{
    d->generator.versionText = version.toStdString();
}

void svgConverter::setPlotterConfigManager(rv::settings::PlotterConfigManager *manager)
{
    if (d->plotterConfigManager)
        disconnect(d->plotterConfigManager, nullptr, this, nullptr);
    d->plotterConfigManager = manager;
    d->setupSheet->setPlotterConfigManager(manager);
    if (!manager)
        return;
    // Kept as the machine type minus one, so type 3 is held as 2. Any code that reads or writes
    // the field must apply the same shift.
    d->knownMachineType = static_cast<std::int32_t>(manager->machineType()) - 1;
    connect(manager, &rv::settings::PlotterConfigManager::machineTypeChanged, this, [this] {
        if (!d->plotterConfigManager)
            return;
        const std::int32_t type = static_cast<std::int32_t>(d->plotterConfigManager->machineType());
        // With 2 held, a signal for type 3 leaves the field alone, while type 5 differs from 2 + 1
        // and is held as 4. The test covers only this field; the history is cleared on each
        // signal.
        if (type != d->knownMachineType + 1)
            d->knownMachineType = type - 1;
        // Another machine's limits make every recorded paper and margin meaningless.
        if (d->layoutHistory)
            d->layoutHistory->clearAll();
    });
}

// Takes the store back to no pages, no document and single-file mode, then tells the interface.
// The applied templates and input sources are not touched here; resetInputSources() drops those.
void svgConverter::clearDocumentStore()
{
    // A page switch is working on the pages, so nothing may be destroyed under it. The teardown
    // count stays as it was, which lets a caller see that nothing was cleared.
    if (d->pages.activationInProgress())
        return;
    ++d->documentTeardownCount;

    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    if (d->pages.activeIndex() >= 0 && static_cast<std::size_t>(d->pages.activeIndex()) < d->pages.size()) {
        PageSnapshot *active = d->pages[static_cast<std::size_t>(d->pages.activeIndex())].get();
        // The live geometry goes back into its page before the page goes.
        if (active && active->grouping)
            d->grouping->swapContents(*active->grouping);
        else
            d->grouping->clearContents();
        d->live.releaseImage();
    }
    while (!d->pages.empty())
        d->pages.pop_back();
    // Set before the first signal below, so no handler finds an index into pages that no longer
    // exist.
    d->pages.setActiveIndex(-1);

    d->context.setDocId({});
    d->context.setSourceKind(SvgFile);
    // The summaries belong to the pages just destroyed: a batch sheet of the
    // next document must not list them.
    d->jobSummaries->clear();
    emit matrixNavStateChanged();
    d->matrix->documents().clear();
    d->texts->seedOverrides().clear();
    d->matrix->renderErrorCells().clear();
    d->texts->cache().clear();

    // A NaN size counts as one that must be reset.
    if (d->live.loadedWidth() != 0.0f || d->live.loadedHeight() != 0.0f) {
        // Both sizes are zero before either signal goes out, so a handler for the width does not
        // read the old height.
        d->live.setLoadedSize(0.0f, 0.0f);
        emit loadedFileWidthChanged(0.0f);
        emit loadedFileHeightChanged(0.0f);
    }
    if (d->pages.mode() != SingleFile) {
        d->pages.setMode(SingleFile);
        emit documentModeChanged();
    }
    // Sent even if the count and index were already 0 and -1; listeners must accept a repeated
    // value.
    emit fileCountChanged(0);
    emit activeFileIndexChanged(-1);
    // Recorded page steps refer to pages that are gone.
    if (d->layoutHistory)
        d->layoutHistory->dropAllPageSteps();
}

void svgConverter::Private::clearInputFileStore()
{
    const QString root = inputSources.root();
    const QFileInfo info(root);
    // exists() follows links and is false for a broken one, so isSymLink() is asked as well to
    // have such a link removed. An empty root means there is nothing to delete. A failed removal
    // is only logged, and the stored path is forgotten either way.
    if (!root.isEmpty() && (info.exists() || info.isSymLink()) && !removeTree(root))
        qCWarning(rvsvgcore::logSvg) << "clearInputFileStore: failed to remove" << root;
    storedOriginalPath.clear();
}

void svgConverter::resetInputSources()
{
    // Raised on each reset, so a caller that noted the earlier number can tell that its sources
    // have been dropped.
    ++d->documentStoreGeneration;
    d->inputSources.clearAll();
    d->templates->clear();
    // Must follow the clearing, because the active document may just have lost its template.
    d->templates->refreshActiveHasTemplate();
    d->pages.forgetNoOriginals();
    d->storedOriginalPath.clear();
}

QString svgConverter::Private::sessionSourcesPath()
{
    const QString session = SessionCache::currentPath();
    // Without a session the result stays empty; appending anyway would give "/sources", a folder
    // at the root of the file system.
    return session.isEmpty() ? QString() : session + QStringLiteral("/sources");
}

// Blocks the caller but not the application. Handlers that run meanwhile may change or clear the
// document, so callers must not rely on page pointers or indexes taken before the wait.
void svgConverter::waitWithEventLoop(int ms)
{
    QEventLoop loop;
    // The loop is the receiver, so a timer that outlives it, for example when the application
    // quits early, calls nothing.
    QTimer::singleShot(
        ms, ms >= kCoarseWaitFromMs ? Qt::CoarseTimer : Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

CollectionModelManager *svgConverter::activeCollectionModel() const
{
    switch (d->group) {
    case rv::tools::RvToolAssignmentManager::Groups:
        return d->gamodel.get();
    case rv::tools::RvToolAssignmentManager::Layers:
        return d->lamodel.get();
    // Takes in any value other than Groups and Layers, including an unknown number that
    // setGroupingInt() cast.
    default:
        return d->camodel.get();
    }
}

// Signals even when the group is unchanged. Unlike setGroupingInt(), it leaves the renderer's
// group alone and does not announce groupingInt or the active model.
void svgConverter::setGroup(GROUPING group)
{
    d->group = group;
    emit groupChanged(group);
}

void svgConverter::setGroupingInt(int group)
{
    if (group == d->group)
        return;
    d->group = static_cast<GROUPING>(group);
    // The tool library is connected to this signal, so on a direct connection it has switched its
    // strategy before the renderer and the interface follow.
    emit groupChanged(d->group);
    if (d->grouping)
        d->grouping->setRenderGroup(static_cast<unsigned>(group));
    emit groupingIntChanged(group);
    emit activeCollectionModelChanged();
    // Another list leaves other keys out.
    emit warningsChanged();
}

void svgConverter::setDocumentMode(DocumentMode mode)
{
    if (d->pages.setMode(mode))
        emit documentModeChanged();
}

void svgConverter::setArtWasJustCentered(bool centered)
{
    if (centered == d->live.artWasJustCentered())
        return;
    d->live.setArtWasJustCentered(centered);
    emit artWasJustCenteredChanged();
}

void svgConverter::onGroupingLimitResponse(bool loadAll)
{
    // The separate flag tells an answer of false from no answer yet.
    d->limitLoadAll = loadAll;
    d->limitAnswered = true;
}

void svgConverter::Private::clearFlowDigestAndSeedBase()
{
    texts->setDigestPath(QString());
    merge->setSeedBase(0);
}

bool svgConverter::loadProgressActive() const
{
    return d->context.loadProgress() && d->context.loadProgress()->active();
}

bool svgConverter::loadProgressStagesFree() const
{
    // Not simply the opposite of locked: without a progress helper this is false too.
    return d->context.loadProgress() && !d->context.loadProgress()->stagesLocked();
}

// Sets no timer. A call 499 ms after start changes nothing and one at 500 ms unlocks, so the
// caller has to ask again until the hold has passed. The steady clock keeps changes of the system
// time out of the measurement.
void svgConverter::releaseStageLockAfter(std::chrono::steady_clock::time_point start)
{
    if (d->context.loadProgress() && d->context.loadProgress()->stagesLocked()
        && std::chrono::steady_clock::now() - start >= kStageLockHold)
        d->context.loadProgress()->unlockStages();
}

// ---- State the interface and the other areas read ----

void svgConverter::setVersionManager(rv::settings::VersionManager *versionManager)
{
    d->versionManager = versionManager;
}

void svgConverter::setLoadProgressHelper(LoadProgressHelper *helper)
{
    d->context.setLoadProgress(helper);
}

QString svgConverter::inputFile() const
{
    return d->context.inputFile();
}

QString svgConverter::loadedFileString() const
{
    return d->live.loadedFileString();
}

QString svgConverter::outputFile() const
{
    return d->outputFile;
}

float svgConverter::loadedFileWidth() const
{
    return d->live.loadedWidth();
}

float svgConverter::loadedFileHeight() const
{
    return d->live.loadedHeight();
}

CollectionModelManager *svgConverter::camodel() const
{
    return d->camodel.get();
}

CollectionModelManager *svgConverter::lamodel() const
{
    return d->lamodel.get();
}

CollectionModelManager *svgConverter::gamodel() const
{
    return d->gamodel.get();
}

svgConverter::GROUPING svgConverter::group() const
{
    return d->group;
}

int svgConverter::groupingInt() const
{
    return d->group;
}

int svgConverter::stepSize() const
{
    return d->live.stepSize();
}

int svgConverter::fileCount() const
{
    return static_cast<int>(d->pages.size());
}

int svgConverter::activeFileIndex() const
{
    return d->pages.activeIndex();
}

int svgConverter::documentMode() const
{
    return d->pages.mode();
}

bool svgConverter::artWasJustCentered() const
{
    return d->live.artWasJustCentered();
}

rv::renderer::BezierGrouping *svgConverter::grouping() const
{
    return d->grouping;
}

const std::vector<std::unique_ptr<PageSnapshot>> &svgConverter::pages() const
{
    // The live list, not a copy: loading or clearing documents invalidates iterators and page
    // pointers taken from it.
    return d->pages.list();
}

rv::settings::JSettings *svgConverter::settings() const
{
    return d->context.settings();
}

rv::tools::ColorMap *svgConverter::colorMap() const
{
    return d->colorMap;
}

rv::tools::RvToolLibrary *svgConverter::toolLibrary() const
{
    return d->context.toolLibrary();
}

rv::settings::VersionManager *svgConverter::versionManager() const
{
    return d->versionManager;
}

rv::settings::PlotterConfigManager *svgConverter::plotterConfigManager() const
{
    return d->plotterConfigManager;
}

LoadProgressHelper *svgConverter::loadProgress() const
{
    return d->context.loadProgress();
}

bool svgConverter::activationInProgress() const
{
    return d->pages.activationInProgress();
}

bool svgConverter::hasLayers() const
{
    return d->hasLayers;
}

std::int32_t svgConverter::renderSeed() const
{
    return d->context.renderSeed();
}

bool svgConverter::svgReloadInProgress() const
{
    return d->svgReloadInProgress;
}

int svgConverter::documentText() const
{
    return d->context.textKind();
}

bool svgConverter::requestIllustratorRescale() const
{
    return d->live.illustratorRescaleRequested();
}

int svgConverter::illustratorRescaleState() const
{
    return d->live.illustratorRescaleState();
}

bool svgConverter::illustratorRescaleOffered() const
{
    // Offered and available differ: state 2 is offered but not available, states 0 and 3 are both,
    // and states 1 and 4 are neither.
    return d->live.illustratorRescaleState() != 4 && d->live.illustratorRescaleState() != 1;
}

bool svgConverter::illustratorRescaleAvailable() const
{
    return d->live.illustratorRescaleState() == 0 || d->live.illustratorRescaleState() == 3;
}

bool svgConverter::illustratorRescaleApplied() const
{
    return d->live.illustratorRescaleState() == 4;
}

void svgConverter::setBatchLoadInProgress(bool inProgress)
{
    d->pages.setBatchLoadInProgress(inProgress);
}

QString svgConverter::currentDocId() const
{
    return d->context.docId();
}

quint64 svgConverter::documentStoreGeneration() const
{
    // Counts calls of resetInputSources(), whereas documentTeardownCount() counts the page store
    // clearings that really ran. The two move independently.
    return d->documentStoreGeneration;
}

quint64 svgConverter::documentTeardownCount() const
{
    return d->documentTeardownCount;
}

void svgConverter::setProjectFileLoadInProgress(bool inProgress)
{
    d->pages.setProjectLoadInProgress(inProgress);
}

svgConverter::DocumentText svgConverter::documentTextKind() const
{
    // The cast holds because the enumerators of DocumentText take their values from DocumentKinds;
    // a kind added there needs its counterpart here.
    return static_cast<DocumentText>(d->context.textKind());
}

bool svgConverter::isTextDocument() const
{
    return d->context.textKind() == TextDocument;
}

bool svgConverter::hasRenderableText() const
{
    // True for an SVG that contains text as well as for a text document, while isTextDocument()
    // accepts only the latter.
    return d->context.textKind() != NoText;
}

int svgConverter::currentPage() const
{
    // Counted from 1. With no active page the index is -1, so the result is 0.
    return d->pages.activeIndex() + 1;
}

void svgConverter::setHasLayers(bool hasLayers)
{
    d->hasLayers = hasLayers;
}

const QSet<QString> &svgConverter::docIdsWithoutOriginalSet() const
{
    return d->pages.idsWithoutOriginal();
}

QString svgConverter::inputFileName() const
{
    return Private::fileNameOf(d->context.inputFile());
}

QString svgConverter::outputFileName() const
{
    return Private::fileNameOf(d->outputFile);
}

void svgConverter::beginFlowModeSettingsApply()
{
    // Stays set until something clears it. While it is set, the recolouring after a project load
    // is held back, so each begin needs a matching end.
    d->live.setFlowSettingsApplying(true);
}

void svgConverter::clearFlowModeSettingsLatch()
{
    d->live.setFlowSettingsApplying(false);
}

LayoutHistory *svgConverter::layoutHistory() const
{
    // Null until the constructor's last steps and again from the start of the destructor, which is
    // why the methods here test it before use.
    return d->layoutHistory.get();
}

}  // namespace rv::document
