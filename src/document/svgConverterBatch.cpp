// File batches: several files opened at once, one page per file. Only the
// first page is loaded; the others are parsed once for their keys and sizes
// so tool assignment covers the whole batch, and released at once.
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <exception>

#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/LocalPathFromUrl.h"
#include "text/TextDocumentHandler.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRenderRequest.h"
#include "text/TextSeeds.h"

namespace {

constexpr int kOverflowScaleDownOnly = 2;
constexpr int kOverflowMultiplePages = 4;
// Pages whose sizes differ by no more than this share one placement.
constexpr float kSameSizeToleranceMm = 1.0f;

bool hasSize(const PageSnapshot &page)
{
    return page.loadedFileWidth > 0.0f && page.loadedFileHeight > 0.0f;
}

void appendOnce(QList<int> *list, int value)
{
    if (list && !list->contains(value))
        list->append(value);
}

// Keys in first-seen order, at most kSoftKeyCap of each kind; no "Other" entry for a page not shown.
struct ExtractedKeys
{
    QStringList colors, layers, groups;
};

ExtractedKeys collectKeys(const NSVGimage &image, int cap)
{
    ExtractedKeys keys;
    QSet<std::uint32_t> colors;
    QSet<std::int32_t> layers, groups;
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next) {
        const std::uint32_t rgb = shape->stroke.color & 0xFFFFFFu;
        if (!colors.contains(rgb)) {
            colors.insert(rgb);
            keys.colors.append(BezierGrouping::colorKeyText(rgb));
        }
        if (!layers.contains(shape->layerId)) {
            layers.insert(shape->layerId);
            keys.layers.append(QString::number(shape->layerId));
        }
        if (!groups.contains(shape->groupNumber)) {
            groups.insert(shape->groupNumber);
            keys.groups.append(QString::number(shape->groupNumber));
        }
    }
    for (QStringList *list : {&keys.colors, &keys.layers, &keys.groups}) {
        if (list->size() > cap)
            *list = list->mid(0, cap);
    }
    return keys;
}

}  // namespace

bool svgConverter::entryHasNoOriginal(int i, const QStringList &docIds, const QHash<QString, QString> *seeds,
    const QSet<QString> *withoutOriginal)
{
    const QString id = docIds.value(i);
    return !id.isEmpty() && seeds && seeds->contains(id) && withoutOriginal && withoutOriginal->contains(id);
}

void svgConverter::loadDocuments(const QStringList &filePaths)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    if (transaction.isOutermost())
        beginFreshOpen();
    loadDocuments(filePaths, {}, {});
    // The inner call commits or fails the load itself.
    transaction.commit();
}

bool svgConverter::loadDocuments(const QStringList &filePaths, const QList<bool> &illustratorRescaleRequests,
    const QStringList &docIds, const QHash<QString, QString> *seeds, const QSet<QString> *withoutOriginal,
    const QList<int> *randSeeds, QList<int> *droppedEntries)
{
    LoadTransaction transaction(*this, LoadTransaction::Load);
    TextEngineExecutor::SuspendScope suspendEngineJobs;
    if (filePaths.isEmpty())
        return false;

    QStringList paths;
    QList<bool> noOriginal;
    for (int i = 0; i < filePaths.size(); ++i) {
        paths.append(rv::localPathFromUrlString(filePaths[i]));
        noOriginal.append(entryHasNoOriginal(i, docIds, seeds, withoutOriginal));
    }
    const int refusal = documentOpenRefusal(paths);
    if (refusal != MayOpen) {
        reportOpenRefusal(refusal);
        return false;
    }

    if (paths.size() == 1) {
        const QString docId = docIds.value(0).isEmpty() ? newDocumentId() : docIds.value(0);
        const bool hasComposed = seeds && seeds->contains(docId);
        const QString composed = hasComposed ? seeds->value(docId) : QString();
        const std::int32_t seed = randSeeds ? randSeeds->value(0, 0) : 0;
        const bool ok = loadDocumentSeeded(paths[0], illustratorRescaleRequests.value(0, false), docId,
            hasComposed ? &composed : nullptr, !noOriginal[0], seed);
        if (!ok)
            appendOnce(droppedEntries, 0);
        transaction.commit();
        return ok;
    }

    const std::int32_t previousDocumentText = m_documentText;
    m_documentText = NoText;
    endFlowModeSettingsApply();
    m_batchLoadInProgress = true;
    clearDocumentStore();
    clearFlowDigestAndSeedBase();
    // Documents opened from their composed sources keep their applied templates.
    TemplateModels retained;
    if (seeds) {
        QMap<QString, QString> composed;
        for (auto it = seeds->cbegin(); it != seeds->cend(); ++it)
            composed.insert(it.key(), it.value());
        retained = retainedTemplateModels(composed);
    }
    resetInputSources();
    if (!retained.empty())
        replaceTemplateModels(std::move(retained));
    for (int i = 0; i < paths.size(); ++i) {
        if (noOriginal[i])
            m_docIdsWithoutOriginal.insert(docIds.value(i));
    }
    m_snapshotCache.initStore();
    setArtWasJustCentered(m_settings && m_settings->centerOnMaterial());

    struct MissingOriginal
    {
        int pageIndex;
        QString path;
    };
    std::vector<MissingOriginal> missingOriginals;
    QList<int> inputIndexOfPage;
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        if (m_loadProgress)
            m_loadProgress->setHeading(
                tr("Scanning file %1 of %2: \"%3\"").arg(i + 1).arg(paths.size()).arg(fileNameOf(path)));
        rv::TextDocumentLoadResult read;
        if (noOriginal[i])
            read.error = tr("The document has no original file.").toStdString();
        else
            read = rv::loadTextDocumentFile(path);

        const QString givenId = docIds.value(i);
        bool fromTemplate = false;
        if (seeds && !givenId.isEmpty() && seeds->contains(givenId)) {
            fromTemplate = m_inputSources.setEffective(givenId, seeds->value(givenId).toUtf8());
            if (!fromTemplate)
                qCWarning(logSvg).noquote()
                    << "loadDocumentsSeeded: could not store the template for" << givenId;
        }
        if (!read.ok && !fromTemplate) {
            qCWarning(logSvg).noquote()
                << "Skipping invalid file:" << path << QString::fromStdString(read.error);
            appendOnce(droppedEntries, i);
            continue;
        }

        auto page = std::make_unique<PageSnapshot>();
        page->docId = givenId.isEmpty() ? newDocumentId() : givenId;
        page->inputFile = path;
        page->loadedFileString = path;
        if (read.ok) {
            m_storedOriginalPath
                = m_inputSources.storeOriginal(page->docId, path, QByteArray::fromStdString(read.text));
            page->originalPath = m_storedOriginalPath;
        } else {
            qCWarning(logSvg).noquote()
                << "Original missing; loading" << page->docId << "from its template:" << path;
            missingOriginals.push_back({int(m_pages.size()), path});
        }
        page->scale = 1.0f;
        page->mergeRowNumber = -1;
        page->state = PageSnapshot::Empty;
        const std::int32_t seed = randSeeds ? randSeeds->value(i, 0) : 0;
        page->randSeed = seed != 0 ? seed : textbridge::newRandomSeed();
        page->seedValidationToken = m_rerollToken;
        page->illustratorRescaleRequested = illustratorRescaleRequests.value(i, false);
        page->documentKind = fromTemplate ? 2 : 0;
        m_pages.push_back(std::move(page));
        inputIndexOfPage.append(i);
    }

    if (m_pages.empty()) {
        m_batchLoadInProgress = false;
        if (m_loadProgress)
            m_loadProgress->finish();
        if (m_documentText != previousDocumentText)
            emit documentTextChanged(m_documentText);
        emit loadError(tr("None of the selected files could be opened."));
        if (m_layoutHistory)
            m_layoutHistory->clearAll();
        return false;
    }

    if (!m_projectFileLoadInProgress)
        leaveMultiplePagesForTextBatch();
    emit fileCountChanged(fileCount());

    PageSnapshot &first = *m_pages.front();
    if (m_loadProgress)
        m_loadProgress->setHeading(tr("Rendering \"%1\"...").arg(fileNameOf(first.inputFile)));
    m_currentDocId = first.docId;
    const bool firstLoaded = loadDocumentInternal(
        first.inputFile, -1, first.randSeed, true, first.illustratorRescaleRequested, false);
    if (!firstLoaded)
        appendOnce(droppedEntries, inputIndexOfPage[0]);
    std::unique_ptr<PageSnapshot> live = pageFromCurrentDocument();
    live->contextId = first.contextId;
    live->seedValidationToken = first.seedValidationToken;
    live->state = PageSnapshot::Active;
    live->changed = true;
    m_pages.front() = std::move(live);

    int rescaledUnasked = 0;
    if (m_pages.front()->illustratorScaling == rv::svg::kRootSizeRewritten
        && !m_pages.front()->illustratorRescaleRequested)
        ++rescaledUnasked;
    m_batchLoadInProgress = false;
    if (m_loadProgress) {
        m_loadProgress->finish();
        waitWithEventLoop(16);
    }
    for (const MissingOriginal &missing : missingOriginals)
        emit originalSourceMissing(missing.pageIndex, missing.path);

    for (int j = 1; j < fileCount(); ++j) {
        bool ok = false;
        const int result = extractKeysForSnapshot(j, &ok);
        if (!ok)
            appendOnce(droppedEntries, inputIndexOfPage[j]);
        if (result == rv::svg::kRootSizeRewritten && !m_pages[std::size_t(j)]->illustratorRescaleRequested)
            ++rescaledUnasked;
    }
    if (rescaledUnasked == 1)
        emit requestToast(
            tr("1 document rescaled from 72 DPI. This can be turned off in Settings under Program Options."));
    else if (rescaledUnasked > 1)
        emit requestToast(
            tr("%1 documents rescaled from 72 DPI. This can be turned off in Settings under Program Options.")
                .arg(rescaledUnasked));

    if (!m_projectFileLoadInProgress)
        placeBatchPages();

    m_activeFileIndex = 0;
    restoreFromSnapshot(0);
    emit activeFileIndexChanged(0);
    setDocumentMode(FileBatch);
    if (m_documentText != previousDocumentText)
        emit documentTextChanged(m_documentText);
    emit newSvgOpened();
    if (m_layoutHistory)
        m_layoutHistory->clearAll();
    if (!m_replacingDocuments)
        m_loadTransaction.documentOpened = true;
    transaction.commit();
    return true;
}

void svgConverter::placeBatchPages()
{
    const PageSnapshot *reference = nullptr;
    bool mixed = false;
    for (const auto &page : m_pages) {
        if (!hasSize(*page))
            continue;
        if (!reference) {
            reference = page.get();
            continue;
        }
        if (std::fabs(page->loadedFileWidth - reference->loadedFileWidth) > kSameSizeToleranceMm
            || std::fabs(page->loadedFileHeight - reference->loadedFileHeight) > kSameSizeToleranceMm)
            mixed = true;
    }
    if (mixed && m_pages.size() >= 2) {
        for (int j = 0; j < fileCount(); ++j)
            fitPageToPaper(j);
        emit mixedFileSizesDetected();
        return;
    }
    if (!m_settings)
        return;
    for (const auto &page : m_pages) {
        page->scale = m_settings->svgScale();
        page->xOffset = m_settings->svgXoffset();
        page->yOffset = m_settings->svgYoffset();
        page->rotation = m_settings->svgRotation();
    }
}

void svgConverter::fitPageToPaper(int index)
{
    PageSnapshot *page = pageAt(index);
    if (!page || !hasSize(*page) || !m_settings)
        return;
    JSettings &k = *m_settings;
    const float keptWidth = m_loadedFileWidth;
    const float keptHeight = m_loadedFileHeight;
    const QPointF keptCentre = m_placementCentre;
    const bool keptCentreFlag = m_placementCentreFlag;
    const Box keptBounds = m_artworkBounds;
    const Box keptFitBox = m_fitBox;
    const float keptScale = k.svgScale();
    const float keptX = k.svgXoffset();
    const float keptY = k.svgYoffset();
    const int keptRotation = k.svgRotation();
    const bool keptAlsoCenters = k.autoScaleAlsoCenters();
    // Fitting a text page resets the overflow mode: that too is put back.
    const int keptOverflow = k.textOverflow();

    m_loadedFileWidth = page->loadedFileWidth;
    m_loadedFileHeight = page->loadedFileHeight;
    const auto &b = page->artworkBounds;
    m_artworkBounds = {b[0], b[1], b[2], b[3]};
    {
        // Nobody may see the passing values: they describe a page that isn't shown.
        const QSignalBlocker settingsQuiet(&k);
        const QSignalBlocker controllerQuiet(this);
        k.setAutoScaleAlsoCenters(true);
        k.setSvgRotation(0);
        calculateTargetCenter();
        m_placementCentreFlag = false;
        svgAutoRotateToFit();
        svgAutoScale();
        calculateTargetCenter();
        centerArtwork(true, k.centerToPage());
    }
    page->scale = k.svgScale();
    page->xOffset = k.svgXoffset();
    page->yOffset = k.svgYoffset();
    page->rotation = k.svgRotation();

    m_loadedFileWidth = keptWidth;
    m_loadedFileHeight = keptHeight;
    m_placementCentre = keptCentre;
    m_placementCentreFlag = keptCentreFlag;
    m_artworkBounds = keptBounds;
    m_fitBox = keptFitBox;
    const QSignalBlocker settingsQuiet(&k);
    k.setSvgScale(keptScale);
    k.setSvgXoffset(keptX);
    k.setSvgYoffset(keptY);
    k.setSvgRotation(keptRotation);
    k.setAutoScaleAlsoCenters(keptAlsoCenters);
    k.setTextOverflow(keptOverflow);
}

void svgConverter::leaveMultiplePagesForTextBatch()
{
    if (!m_settings || m_settings->textOverflow() != kOverflowMultiplePages)
        return;
    for (const auto &page : m_pages) {
        if (m_docIdsWithoutOriginal.contains(page->docId) || !isTextDocumentFile(page->inputFile))
            continue;
        m_settings->setTextOverflow(kOverflowScaleDownOnly);
        emit requestToast(tr("Opened file batch. Text overflow is set to: Scale text down only."));
        return;
    }
}

int svgConverter::extractKeysForSnapshot(int index, bool *ok)
{
    constexpr int kNothingApplied = 1;
    if (ok)
        *ok = false;
    PageSnapshot *page = pageAt(index);
    if (!page || page->state != PageSnapshot::Empty)
        return kNothingApplied;
    const QString where = QStringLiteral("extractKeysForSnapshot(%1):").arg(index);
    const bool hasEffective = m_inputSources.hasEffective(page->docId);
    if (page->originalPath.isEmpty() && !hasEffective) {
        qCWarning(logSvg).noquote() << where << "empty tempFile, cannot parse";
        return kNothingApplied;
    }
    const rv::TextDocumentLoadResult read = loadSourceFor(page->docId, page->originalPath);
    if (!read.ok) {
        const QString what = hasEffective ? QStringLiteral("effective source of document ") + page->docId
                                          : QStringLiteral("stored source ") + page->originalPath;
        qCWarning(logSvg).noquote() << where << "could not read the" << what + ":"
                                    << QString::fromStdString(read.error);
        return kNothingApplied;
    }
    page->documentKind = read.isTextDocument ? 1 : (hasEffective ? 2 : 0);

    std::string svg;
    if (!read.isTextDocument) {
        const TextRenderResult rendered
            = renderThroughEngine(read.text, textRenderRequestFrom(textRenderSettings()));
        if (!rendered.ok) {
            qCWarning(logSvg).noquote() << where << "text-engine failed, skipping key extraction";
            return kNothingApplied;
        }
        svg = rendered.svg;
    } else {
        if (!m_textDocument) {
            qCWarning(logSvg).noquote() << where << "no text handler available";
            return kNothingApplied;
        }
        rv::TextDocumentHandler scratch(m_settings);
        if (!scratch.load(QByteArray::fromStdString(read.text), textDocumentKindFor(read.type), false)) {
            qCWarning(logSvg).noquote() << where << "scratch text import failed";
            return kNothingApplied;
        }
        m_textTemplates.set(index, scratch.content());
        svg = scratch.generateSvg();
    }

    rv::svg::DocumentTextOptions options;
    options.illustratorDpiMode = m_settings ? m_settings->illustratorDpiMode() : 0;
    options.rescaleRequested = page->illustratorRescaleRequested;
    rv::svg::ParsedDocumentText parsed;
    try {
        parsed = rv::svg::parseDocumentText(svg, options);
    } catch (const std::exception &) {
        qCWarning(logSvg).noquote() << where << "flattenNestedSvgs threw; falling back to raw SVG";
        parsed.image.reset(rv::svg::parseDocument(svg));
    }
    const int result = parsed.rootSizeClass;
    if (!parsed.image) {
        qCWarning(logSvg).noquote() << where << "nsvgParse failed for" << page->originalPath;
        return result;
    }
    const NSVGimage &image = *parsed.image;
    page->illustratorScaling = result;
    page->loadedFileWidth = image.width;
    page->loadedFileHeight = image.height;
    page->artworkBounds
        = {image.bounds[0], image.height - image.bounds[3], image.bounds[2], image.height - image.bounds[1]};
    ExtractedKeys keys = collectKeys(image, kSoftKeyCap);
    page->colorOrder = std::move(keys.colors);
    page->layerOrder = std::move(keys.layers);
    page->groupOrder = std::move(keys.groups);
    page->groupNames.clear();
    for (const auto &[id, name] : image.groupNames)
        page->groupNames.insert(id, QString::fromStdString(name));
    if (ok)
        *ok = true;
    return result;
}
