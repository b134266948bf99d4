// The road from a file path to the one shown page: refusals, the fresh
// store, reading, parsing, keys, placement and the page snapshot. Also the
// loader's ties, the skip masks and the progress stages of a load.
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <pugixml.hpp>

#include <cmath>
#include <exception>

#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DocumentTemplates.h"
#include "document/GenerationGuard.h"
#include "document/KeyReconciliation.h"
#include "document/LayoutHistory.h"
#include "document/CollectionModelManager.h"
#include "document/DataMerge.h"
#include "document/DocumentLoader.h"
#include "document/LoadProgressHelper.h"
#include "document/MergeRows.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "base/LocalPathFromUrl.h"
#include "settings/PlotterConfig.h"
#include "settings/PlotterConfigManager.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"
#include "text/TextSeeds.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"

namespace {

// Files up to this size load with the stages locked, so a small document
// doesn't flash through the progress stages.
constexpr qint64 kSmallFileBytes = 0x9FFFFF;
constexpr qint64 kTextSniffBytes = 4096;

const QString kFileScheme = QStringLiteral("file://");

struct StageSpec
{
    const char *name;
    int weight;
};

constexpr StageSpec kStages[] = {
    {"Read file", 1},
    {"Text engine", 2},
    {"Parse SVG", 5},
    {"Process shapes", 85},
    {"Sort groupings", 1},
    {"Prepare display", 1},
};
constexpr StageSpec kBatchGenerationStage {"Generate G-Code", 5};

QVariantMap stageMap(const StageSpec &stage)
{
    return {
        {QStringLiteral("name"), QString::fromLatin1(stage.name)}, {QStringLiteral("weight"), stage.weight}};
}

}  // namespace

bool svgConverter::isWellFormedXml(const std::string &text)
{
    pugi::xml_document document;
    return document.load_buffer(text.data(), text.size(), pugi::parse_minimal);
}

// ---- Entry points ----

void svgConverter::setInputFile(const QString &path)
{
    // Each load gets its own event-loop turn, so two calls in one turn open both, in order.
    QTimer::singleShot(0, this, [this, path] { loadDocument(path, false); });
}

bool svgConverter::loadDocument(const QString &filePath, bool requestIllustratorRescale)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    if (transaction.isOutermost())
        m_loader->beginFreshOpen();
    const bool ok = loadDocumentSeeded(filePath, requestIllustratorRescale, QString(), nullptr, true, 0);
    // A failure was recorded by the nested transaction of the seeded open.
    transaction.commit();
    return ok;
}

int svgConverter::documentOpenRefusal(const QStringList &paths)
{
    for (const QString &path : paths) {
        const rv::OpenableType type = rv::openableTypeForPath(path);
        if (type == rv::OpenableType::Csv)
            return CsvRefused;
        if (type == rv::OpenableType::Project)
            return ProjectRefused;
    }
    return MayOpen;
}

void svgConverter::reportOpenRefusal(int code)
{
    if (code == CsvRefused)
        emit loadError(
            tr("CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge."));
    else if (code == ProjectRefused)
        emit loadError(tr("Project files are opened with File > Open Project, not as documents."));
}

bool svgConverter::isTextDocumentFile(const QString &path)
{
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(kTextSniffBytes);
    return rv::isTextDocumentType(rv::sniffTextDocumentType(path, head.toStdString()));
}

QString svgConverter::originalMissingMessage(const QString &path)
{
    return tr("The original file for \"%1\" was not found, so it cannot be reloaded from disk.")
        .arg(QFileInfo(path).fileName());
}

QString svgConverter::withoutExtension(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The file name's first character never starts an extension (".profile" stays whole).
    const qsizetype dot = path.indexOf(QLatin1Char('.'), slash + 2);
    return dot < 0 ? path : path.left(dot);
}

void svgConverter::setOutputFile(const QString &outputFile)
{
    m_outputFile = outputFile.startsWith(kFileScheme) ? outputFile.mid(kFileScheme.size()) : outputFile;
    emit outputFileChanged(m_outputFile);
    m_outputDir = QDir(m_outputFile);
}

void svgConverter::setUrlPaperOverride(float widthMm, float heightMm)
{
    m_urlPaperOverride = {true, widthMm, heightMm};
}

void svgConverter::setUrlMarginOverride(float leftMm, float topMm, float rightMm, float bottomMm)
{
    m_urlMarginOverride = {true, leftMm, topMm, rightMm, bottomMm};
}

void svgConverter::applyUrlOverrides()
{
    if (!m_settings)
        return;
    const std::shared_ptr<const PlotterConfig> machine
        = m_plotterConfigManager ? m_plotterConfigManager->currentConfig() : nullptr;

    // A request from outside the program: sizes that make no sense are
    // dropped, the rest kept within what the machine can do.
    if (m_urlPaperOverride.pending) {
        m_urlPaperOverride.pending = false;
        const float w = m_urlPaperOverride.width;
        const float h = m_urlPaperOverride.height;
        if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0f || h <= 0.0f) {
            qCWarning(logSvg) << "applyUrlOverrides: paper size ignored:" << w << "x" << h;
        } else {
            const float minW = machine ? machine->paperXmin : m_settings->paperXmin();
            const float minH = machine ? machine->paperYmin : m_settings->paperYmin();
            m_settings->setPaperXuser(w);
            m_settings->setPaperYuser(h);
            m_settings->setPaperX(std::max(minW, std::min(m_settings->paperXmax(), w)));
            m_settings->setPaperY(std::max(minH, std::min(m_settings->paperYmax(), h)));
        }
    }
    if (m_urlMarginOverride.pending) {
        m_urlMarginOverride.pending = false;
        const MarginOverride &m = m_urlMarginOverride;
        const bool finite = std::isfinite(m.left) && std::isfinite(m.top) && std::isfinite(m.right)
            && std::isfinite(m.bottom);
        if (!finite || m.left < 0.0f || m.top < 0.0f || m.right < 0.0f || m.bottom < 0.0f) {
            qCWarning(logSvg) << "applyUrlOverrides: margins ignored:" << m.left << m.top << m.right
                              << m.bottom;
            return;
        }
        const float paperW = m_settings->paperX();
        const float paperH = m_settings->paperY();
        // Raised to the machine's minimum, and never so wide that less than
        // 5 % of the paper remains between two opposite margins.
        const auto fit = [](float value, float minimum, float paper, float opposite) {
            return std::max(0.0f, std::min(std::max(value, minimum), paper - opposite - 0.05f * paper));
        };
        const float left = std::max(m.left, machine ? machine->leftMarginMin : 0.0f);
        const float top = std::max(m.top, machine ? machine->topMarginMin : 0.0f);
        m_settings->setLinkMargins(false);
        m_settings->setXMargin(fit(left, 0.0f, paperW, m.right));
        m_settings->setYMargin(fit(top, 0.0f, paperH, m.bottom));
        m_settings->setXMarginRight(
            fit(m.right, machine ? machine->rightMarginMin : 0.0f, paperW, m_settings->xMargin()));
        m_settings->setYMarginBottom(
            fit(m.bottom, machine ? machine->bottomMarginMin : 0.0f, paperH, m_settings->yMargin()));
    }
}

// ---- Sources ----

std::optional<QByteArray> svgConverter::readSourceFor(
    const QString &docId, const QString &path, bool ignoreEffective)
{
    if (!ignoreEffective) {
        if (std::optional<QByteArray> effective = m_inputSources.readEffective(docId))
            return effective;
    }
    if (m_docIdsWithoutOriginal.contains(docId))
        return std::nullopt;
    QString readPath = path;
    if (!docId.isEmpty() && !path.isEmpty()) {
        const QString stored = m_inputSources.originalPath(docId, path);
        if (!stored.isEmpty() && QFileInfo(stored).isFile())
            readPath = stored;
    }
    if (readPath.isEmpty())
        return std::nullopt;
    const rv::TextDocumentLoadResult read = rv::loadTextDocumentFile(readPath);
    if (!read.ok) {
        qCWarning(logSvg) << "readSourceFor: Failed to load" << readPath << ":"
                          << QString::fromStdString(read.error);
        return std::nullopt;
    }
    return QByteArray::fromStdString(read.text);
}

rv::TextDocumentLoadResult svgConverter::loadSourceFor(
    const QString &docId, const QString &path, bool ignoreEffective)
{
    if (!ignoreEffective && m_inputSources.hasEffective(docId)) {
        if (std::optional<QByteArray> text = readSourceFor(docId, path, false)) {
            rv::TextDocumentLoadResult result;
            result.ok = true;
            result.text = text->toStdString();
            result.type = rv::OpenableType::Svg;
            return result;
        }
        qCWarning(logSvg) << "loadSourceFor: effective source unreadable for" << docId
                          << "- using the original";
    }
    if (!docId.isEmpty() && m_docIdsWithoutOriginal.contains(docId)) {
        rv::TextDocumentLoadResult result;
        result.error = tr("The document has no original file.").toStdString();
        return result;
    }
    return rv::loadTextDocumentFile(path);
}

// ---- The single open ----

void svgConverter::endFlowModeSettingsApply()
{
    m_dataMerge->resetPreflight();
}

bool svgConverter::loadDocumentSeeded(const QString &filePath, bool requestIllustratorRescale,
    const QString &docId, const QString *composedSvg, bool hasOriginal, std::int32_t seed)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    const bool noOriginal = composedSvg && !hasOriginal && !docId.isEmpty();

    const int refusal = documentOpenRefusal({filePath});
    if (refusal != MayOpen) {
        reportOpenRefusal(refusal);
        return false;
    }

    const std::int32_t prevDocText = m_documentText;
    m_documentText = NoText;
    endFlowModeSettingsApply();
    clearDocumentStore();
    m_snapshotCache.clearStore();
    clearFlowDigestAndSeedBase();
    setArtWasJustCentered(m_settings && m_settings->centerOnMaterial());

    // A document opened with its composed source keeps its applied template.
    DocumentTemplates::Models retained;
    if (composedSvg && !docId.isEmpty())
        retained = m_templates->retained({{docId, *composedSvg}});
    resetInputSources();
    m_currentDocId = docId.isEmpty() ? newDocumentId() : docId;
    if (!retained.empty())
        m_templates->replace(std::move(retained));
    if (composedSvg) {
        if (noOriginal)
            m_docIdsWithoutOriginal.insert(m_currentDocId);
        if (!m_inputSources.setEffective(m_currentDocId, composedSvg->toUtf8()))
            qCWarning(logSvg).noquote()
                << "loadDocumentSeeded: could not store the template for" << m_currentDocId
                << (noOriginal ? "- it has no original, so the load fails" : "- loading the original");
    }

    const std::int32_t renderSeed = seed != 0 ? seed : textbridge::newRandomSeed();
    const bool ok = loadDocumentInternal(filePath, -1, renderSeed, true, requestIllustratorRescale, false);

    if (m_illustratorRescaleState == rv::svg::kRootSizeRewritten && !requestIllustratorRescale)
        emit requestToast(
            tr("Document rescaled from 72 DPI. This can be turned off in Settings under Program Options."));

    if (!m_loadedFileString.isEmpty() && m_pages.empty()) {
        snapshotCurrentDocument();
        m_activeFileIndex = 0;
        PageSnapshot &page = *m_pages.front();
        m_image = page.image;
        m_grouping->swapContents(*page.grouping);
        applySkipMasks();
        emit fileCountChanged(1);
        emit activeFileIndexChanged(0);
    }
    if (m_originalMissing && !m_loadedFileString.isEmpty())
        emit originalSourceMissing(0, m_loadedFileString);
    if (m_documentText != prevDocText)
        emit documentTextChanged(m_documentText);

    // Merged or multi-page text is drawn again once the page exists.
    if (m_documentText != NoText && !m_flowModeSettingsApply && m_settings) {
        const bool mergeReady
            = m_settings->textDataMergeEnabled() && m_merge->facts().hasRun && m_merge->facts().csvValid;
        const bool multiPage = m_documentText == TextDocument && m_settings->textOverflow() == 4;
        if (mergeReady || multiPage)
            onRenderOptionsChanged();
    }

    // A newly opened document starts a new history.
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
    if (ok) {
        if (!m_replacingDocuments && !m_loadedFileString.isEmpty())
            m_loader->noteDocumentOpened();
        transaction.commit();
    }
    return ok;
}

void svgConverter::nameOutputs(const QString &localPath)
{
    // The extension of the file name only: a dot in a folder name is no extension.
    m_outputFile = withoutExtension(localPath) + QStringLiteral(".gcode");
    emit outputFileChanged(m_outputFile);
    m_loadedFileString = localPath;
    emit loadedFileStringChanged(m_loadedFileString);
}

void svgConverter::endWithoutContent()
{
    m_hasContent = false;
    emit contentStateChanged();
    if (m_grouping)
        m_grouping->clearContents();
    endLoadProgress();
}

bool svgConverter::loadDocumentInternal(const QString &path, std::int32_t row, std::int32_t seed,
    bool adoptFontSize, bool requestIllustratorRescale, bool useOriginalOnly)
{
    // Engine jobs queued meanwhile wait: the load runs local event loops.
    TextEngineExecutor::SuspendScope suspendEngineJobs;
    // The one-shot URL overrides never outlive the load, whatever its end.
    struct ClearOverrides
    {
        svgConverter &c;
        ~ClearOverrides()
        {
            c.m_urlPaperOverride.pending = false;
            c.m_urlMarginOverride.pending = false;
        }
    } clearOverrides {*this};

    m_requestIllustratorRescale = requestIllustratorRescale;
    m_illustratorRescaleState = 0;
    const auto start = std::chrono::steady_clock::now();
    m_svgReloadInProgress = true;
    emit svgReloadInProgressChanged(true);

    const QString localPath = rv::base::localPathFromUrlString(path);
    const bool noOriginal = !m_currentDocId.isEmpty() && m_docIdsWithoutOriginal.contains(m_currentDocId);
    if (m_loadProgress && !noOriginal && !m_batchLoadInProgress
        && QFileInfo(localPath).size() <= kSmallFileBytes)
        m_loadProgress->lockStages();
    configureLoadProgress(path);

    const std::int32_t prevDocText = m_documentText;
    m_documentText = NoText;
    m_textRender->clearLastEngineOutput();
    if (m_textRender->document()) {
        m_textRender->document()->clear();
        emit documentFontSizeChanged(static_cast<float>(m_textRender->document()->fontSize()));
    }
    if (!m_documentWarnings.isEmpty()) {
        m_documentWarnings.clear();
        emit warningsChanged();
    }

    beginLoadStage(0, tr("Reading file..."), start);
    rv::TextDocumentLoadResult read;
    if (noOriginal)
        read.error = tr("The document has no original file.").toStdString();
    else
        read = rv::loadTextDocumentFile(localPath);

    m_originalMissing = false;
    if (!read.ok && !useOriginalOnly && m_inputSources.hasEffective(m_currentDocId)) {
        rv::TextDocumentLoadResult fallback = loadSourceFor(m_currentDocId, localPath);
        if (fallback.ok) {
            qCWarning(logSvg).noquote() << "loadDocumentInternal: original unreadable ("
                    + QString::fromStdString(read.error) + "); drawing the template of"
                                        << m_currentDocId;
            read = std::move(fallback);
            m_originalMissing = true;
        }
    }
    if (!read.ok) {
        endLoadProgress();
        emit loadError(QString::fromStdString(read.error));
        return false;
    }

    QByteArray originalBytes = QByteArray::fromStdString(read.text);
    bool fromEffective = m_originalMissing;
    if (!fromEffective && !useOriginalOnly && m_inputSources.hasEffective(m_currentDocId)) {
        rv::TextDocumentLoadResult effective = loadSourceFor(m_currentDocId, localPath);
        if (effective.ok) {
            read = std::move(effective);
            fromEffective = true;
        }
    }

    std::string svg;
    bool resolveFailed = false;
    if (read.isTextDocument) {
        m_currentDocumentKind = fromEffective ? 2 : 1;
        if (m_settings)
            m_settings->setTextRenderingEnabled(true);
        if (!importTextDocument(read, adoptFontSize))
            return false;
        svg = m_content->svgForRender(
            documentSlot(), row, m_textRender->document()->generateSvg(), &resolveFailed);
    } else {
        m_currentDocumentKind = fromEffective ? 2 : 0;
        svg = std::move(read.text);
        m_guard->forgetTextContent();
    }

    m_inputFile = localPath;
    if (m_settings)
        m_settings->setSvgRotation(0);
    if (m_colorMap)
        m_colorMap->clearNameCaches();
    m_outputDir = QDir(localPath);

    // A text document is kept as its styled text, not as a stored original.
    if (m_documentText != TextDocument && m_currentDocId.isEmpty())
        m_currentDocId = newDocumentId();
    if (m_documentText != TextDocument && !m_originalMissing)
        m_storedOriginalPath = m_inputSources.storeOriginal(m_currentDocId, m_inputFile, originalBytes);
    else
        m_storedOriginalPath.clear();

    beginLoadStage(1, tr("Processing text..."), start);
    m_renderSeed = seed;
    // Text the engine can't read as XML is left to the SVG parser to judge.
    bool openOk = true;
    if (isWellFormedXml(svg)
        && !acceptEngineRender(m_textRender->render(svg, m_textRender->requestFor(seed, row)), svg, localPath,
            openOk, resolveFailed))
        return openOk;

    beginLoadStage(2, tr("Parsing SVG..."), start);

    m_image.reset();
    if (m_activeFileIndex >= 0 && std::size_t(m_activeFileIndex) < m_pages.size()
        && m_pages[std::size_t(m_activeFileIndex)])
        m_pages[std::size_t(m_activeFileIndex)]->image.reset();

    rv::svg::DocumentTextOptions options;
    options.illustratorDpiMode = m_settings ? m_settings->illustratorDpiMode() : 0;
    options.rescaleRequested = requestIllustratorRescale;
    rv::svg::ParsedDocumentText parsed;
    try {
        parsed = rv::svg::parseDocumentText(svg, options);
    } catch (const std::exception &error) {
        qCWarning(logSvg) << "loadDocumentInternal: the document text could not be prepared:" << error.what();
    }
    m_illustratorRescaleState = parsed.rootSizeClass;
    emit illustratorRescaleOfferedChanged();

    const bool hasShapes = parsed.image && parsed.image->shapes;
    if (!parsed.image || (!hasShapes && !isWellFormedXml(svg))) {
        nameOutputs(localPath);
        endWithoutContent();
        emit loadError(tr("Failed to parse SVG file"));
        return false;
    }
    m_image = std::shared_ptr<NSVGimage>(parsed.image.release(), rv::svg::NSVGimageDelete {});
    if (m_documentText == NoText && (m_image->flags & NSVG_FLAG_HAS_TEXT))
        m_documentText = SvgWithText;
    if (!hasShapes) {
        nameOutputs(localPath);
        endWithoutContent();
        return true;
    }
    m_hasContent = true;
    emit contentStateChanged();
    nameOutputs(localPath);

    beginLoadStage(3, tr("Processing shapes..."), start);
    processShapes(m_image, true);
    beginLoadStage(5, tr("Preparing display..."), start);

    if (!m_batchLoadInProgress) {
        if (RvToolAssignmentManager *manager = assignmentManager())
            manager->setGroupingStrategy(m_group);
    }
    applyUrlOverrides();

    m_placement->recomputePlacement();
    if (m_documentText == TextDocument && m_settings) {
        // A text page is laid out on the paper itself: nothing to fit or move.
        m_settings->setSvgScale(1.0f);
        m_settings->setSvgXoffset(0.0f);
        m_settings->setSvgYoffset(0.0f);
        emit scaleUpdated(std::floor(m_settings->svgScale() * 100.0f + 0.5f));
        m_placement->emitOffsets();
    }

    m_svgReloadInProgress = false;
    emit svgReloadInProgressChanged(false);
    if (m_documentText != prevDocText)
        emit documentTextChanged(m_documentText);
    if (m_loadProgress && !m_batchLoadInProgress && !m_pageRerenderInProgress) {
        const bool locked = m_loadProgress->stagesLocked();
        m_loadProgress->finish();
        if (!locked)
            waitWithEventLoop(16);
    }
    if (!m_batchLoadInProgress)
        emit newSvgOpened();
    return true;
}

void svgConverter::snapshotCurrentDocument()
{
    m_pages.push_back(pageFromCurrentDocument());
}

std::unique_ptr<PageSnapshot> svgConverter::pageFromCurrentDocument()
{
    auto page = std::make_unique<PageSnapshot>();
    page->inputFile = m_inputFile;
    page->loadedFileString = m_loadedFileString;
    page->outputFile = m_outputFile;
    page->image = std::move(m_image);
    if (page->image) {
        for (const auto &[id, name] : page->image->groupNames)
            page->groupNames.insert(id, QString::fromStdString(name));
        for (NSVGshape *shape = page->image->shapes; shape; shape = shape->next)
            page->shapes.push_back(shape);
    }
    page->loadedFileWidth = m_loadedFileWidth;
    page->loadedFileHeight = m_loadedFileHeight;
    const ArtworkPlacement::Box &bounds = m_placement->artworkBounds();
    page->artworkBounds = {bounds.left, bounds.bottom, bounds.right, bounds.top};
    if (m_settings) {
        page->scale = m_settings->svgScale();
        page->xOffset = m_settings->svgXoffset();
        page->yOffset = m_settings->svgYoffset();
        page->rotation = m_settings->svgRotation();
    }
    page->illustratorRescaleRequested = m_requestIllustratorRescale;
    page->illustratorScaling = m_illustratorRescaleState;
    page->group = m_group;
    page->hasLayers = m_hasLayers;
    page->documentText = m_documentText;
    page->originalPath = m_storedOriginalPath;
    page->docId = m_currentDocId;
    page->documentKind = m_currentDocumentKind;
    if (m_documentText == TextDocument && m_textRender->document()
        && !m_textRender->document()->svgBody().empty()) {
        page->textBodyString = QByteArray::fromStdString(m_textRender->document()->svgBody());
        page->textDocumentFontSize = m_textRender->document()->fontSize();
    }
    if (m_documentText != NoText) {
        page->contentDigest = contentDigestFor(m_currentDocId);
        page->csvHash = csvHashForSnapshot();
        page->resolved = m_guard->state().lastTextContentResolved;
    }
    page->randSeed = m_renderSeed;
    page->seedValidationToken = m_textRender->rerollToken();
    page->colorOrder = m_camodel->keys();
    page->layerOrder = m_lamodel->keys();
    page->groupOrder = m_gamodel->keys();

    page->grouping = std::make_unique<BezierGrouping>();
    page->grouping->swapContents(*m_grouping);
    page->state = PageSnapshot::Active;
    page->changed = true;
    return page;
}

// ---- The load transaction, the skip masks and the progress stages ----

void svgConverter::buildLoader()
{
    m_loader = std::make_unique<DocumentLoader>(DocumentLoader::Ties {
        [this] { return assignmentManager(); },
        [this] {
            std::vector<BezierGrouping *> groupings;
            if (m_grouping)
                groupings.push_back(m_grouping);
            for (const auto &page : m_pages)
                if (page && page->grouping)
                    groupings.push_back(page->grouping.get());
            return groupings;
        },
        [this] { return !m_pages.empty(); },
        [this] { return fillUnassignedKeys(false); },
        [this] { return m_grouping && m_grouping->useToolColors() && !m_flowModeSettingsApply; },
        [this] { rerenderToolColors(); },
        [this](const QList<KeptPageState> &kept) { m_keys->reconcile(kept); },
        [this](const std::array<QStringList, 3> &orders) { reapplyGroupingOrder(orders); },
        [this] { applySkipMasks(); },
        [this] { emit keyExtractionComplete(); },
        [this](bool restored) { emit assignmentsReady(restored); },
        [this] { emit documentOpened(); },
    });
}

DocumentLoader &svgConverter::documentLoader() const
{
    return *m_loader;
}

RvToolAssignmentManager *svgConverter::assignmentManager() const
{
    return m_toolLibrary ? m_toolLibrary->toolAssignmentManager() : nullptr;
}

void svgConverter::applySkipMasks()
{
    RvToolAssignmentManager *manager = assignmentManager();
    if (!manager || !m_grouping)
        return;
    for (int s = 0; s < 3; ++s) {
        for (const QString &key : manager->skippedKeys(s))
            m_grouping->setRenderEnablement(s, key, 0);
    }
}

QVariantList svgConverter::loadStages(bool batch)
{
    QVariantList stages;
    for (const StageSpec &stage : kStages)
        stages.append(stageMap(stage));
    if (batch)
        stages.append(stageMap(kBatchGenerationStage));
    return stages;
}

void svgConverter::configureLoadProgress(const QString &path)
{
    if (!m_loadProgress)
        return;
    m_loadProgress->setStages(loadStages(m_loadProgress->batchCount() > 0));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    m_loadProgress->setHeading(tr("Loading file \"%1\"").arg(slash < 0 ? path : path.mid(slash + 1)));
}

void svgConverter::beginLoadStage(int index, const QString &text, std::chrono::steady_clock::time_point start)
{
    releaseStageLockAfter(start);
    if (!loadProgressStagesFree())
        return;
    m_loadProgress->beginStage(index, text);
    // The first stage waits longer so the dialog has time to appear.
    waitWithEventLoop(index == 0 ? 100 : 16);
}

void svgConverter::endLoadProgress()
{
    if (m_loadProgress && !m_batchLoadInProgress && !m_pageRerenderInProgress) {
        const bool locked = m_loadProgress->stagesLocked();
        m_loadProgress->finish();
        if (!locked)
            waitWithEventLoop(16);
    }
    m_svgReloadInProgress = false;
    emit svgReloadInProgressChanged(false);
}
