// The controller's side of the page switch: the live document the switch
// parks and shows, the page a record shows, and the slots the interface
// reaches the switch by.
#include <QElapsedTimer>

#include <cmath>

#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/MergeRows.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"

namespace rv::document {

// Loads a page record into the live controller state and builds the object that drives switching.
// showPage moves the record's geometry in first, then copies its fields, key orders and shape
// list, and holds back the block of property signals until the models and the generator carry the
// new page. makePageSwitch gives the switch callbacks into this object and passes its signals on
// to the public one. The slots further down forward to d->pageSwitch without a check, so it has to
// be set before one of them runs.
void svgConverter::Private::showPage(PageSnapshot &page)
{
    QElapsedTimer clock;
    clock.start();

    // Contents are swapped, not copied: afterwards the record holds whatever the live grouping
    // held before. A record without grouping empties the live one, so the previous page's geometry
    // doesn't stay on show.
    if (page.grouping) {
        grouping->swapContents(*page.grouping);
        q.applySkipMasks();
    } else {
        grouping->clearContents();
    }
    // The image goes live early because the warning flags further down are read back from the live
    // document, not from the record.
    live.setImage(page.image);

    context.setInputFile(page.inputFile);
    live.setLoadedFileString(page.loadedFileString);
    outputFile = page.outputFile;
    live.setLoadedSize(page.loadedFileWidth, page.loadedFileHeight);
    const auto &b = page.artworkBounds;
    placement->setArtworkBounds({b[0], b[1], b[2], b[3]});
    hasLayers = page.hasLayers;
    // Grouping by layers makes no sense on a page without layers, so the group falls back to
    // Colors. Nothing here turns it back to Layers when a later page has some.
    if (group == rv::tools::RvToolAssignmentManager::Layers && !hasLayers) {
        group = rv::tools::RvToolAssignmentManager::Colors;
        emit q.groupChanged(group);
    }
    context.setTextKind(page.documentText);
    storedOriginalPath = page.originalPath;
    context.setDocId(page.docId);
    context.setSourceKind(page.documentKind);
    // The comparison has to come before the two setters, which overwrite the live values it reads.
    // The signal waits until the rest of the page is in place.
    const bool rescaleChanged = live.illustratorRescaleState() != page.illustratorScaling
        || live.illustratorRescaleRequested() != page.illustratorRescaleRequested;
    live.setIllustratorRescaleState(page.illustratorScaling);
    live.setIllustratorRescaleRequested(page.illustratorRescaleRequested);

    // Stored text is restored only for a text document with a body. In the other cases the text
    // document is cleared, or the text of the page before would linger. The font size is announced
    // either way.
    if (textRender->document()) {
        if (page.documentText == TextDocument && !page.textBodyString.isEmpty())
            textRender->document()->restoreSvg(page.textBodyString.toStdString(), page.textDocumentFontSize);
        else
            textRender->document()->clear();
        emit q.documentFontSizeChanged(static_cast<float>(textRender->document()->fontSize()));
    }
    emit q.textOverflowScaleChanged();

    // Warnings are rebuilt from nothing for each page shown: 0 is entered for an image flagged as
    // having text, 1 for one with embedded images, so an image with both flags gives 0 and 1.
    documentWarnings.clear();
    textRender->setMissingGlyphs(page.missingGlyphs);
    textRender->setSkippedText(page.skippedText);
    const rvsvgcore::NSVGimage *image = live.image().get();
    if (image && (image->flags & rvsvgcore::NSVG_FLAG_HAS_TEXT))
        documentWarnings.insert(0);
    if (image && (image->flags & rvsvgcore::NSVG_FLAG_HAS_IMAGE))
        documentWarnings.insert(1);
    // Splits the time for the log: with 12 ms gone here and 20 ms at the log line, it reports 12
    // for the members and 8 for models and signals.
    const qint64 membersMs = clock.elapsed();

    // The models and the assignment manager get the same three lists, so the order on show and the
    // order used for the tools agree.
    camodel->replaceIfDifferent(page.colorOrder);
    lamodel->replaceIfDifferent(page.layerOrder);
    gamodel->replaceIfDifferent(page.groupOrder);
    if (rv::tools::RvToolAssignmentManager *manager = context.assignmentManager()) {
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Colors, page.colorOrder);
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Layers, page.layerOrder);
        manager->setGroupingOrder(rv::tools::RvToolAssignmentManager::Groups, page.groupOrder);
    }

    generator.setDocument(page.image);
    // A record without a shape list gets one by walking the image's linked list, in the order of
    // the list. The entries point into the image and don't own anything. The result is kept in the
    // record, so showing the same record again skips the walk.
    if (page.shapes.empty() && page.image) {
        for (rvsvgcore::NSVGshape *shape = page.image->shapes; shape; shape = shape->next)
            page.shapes.push_back(shape);
    }
    generator.shapes = page.shapes;
    // Once the keys and the shapes are the page's: the status line tells what its list leaves out.
    emit q.warningsChanged();
    outputDir = QDir(withoutExtension(page.inputFile));

    // Has to follow the fallback from Layers to Colors above, so that the grouping renders by the
    // group finally chosen.
    grouping->setRenderGroup(static_cast<unsigned>(group));
    emit q.loadedFileStringChanged(live.loadedFileString());
    emit q.outputFileChanged(outputFile);
    emit q.loadedFileWidthChanged(live.loadedWidth());
    emit q.loadedFileHeightChanged(live.loadedHeight());
    emit q.hasLayersChanged(hasLayers);
    emit q.documentTextChanged(context.textKind());
    emit q.groupingIntChanged(group);
    emit q.camodelChanged();
    emit q.lamodelChanged();
    emit q.gamodelChanged();
    emit q.activeCollectionModelChanged();
    if (rescaleChanged)
        emit q.illustratorRescaleOfferedChanged();
    qCInfo(rvsvgcore::logSvg) << "restore detail: members" << membersMs << "ms, models+signals"
                              << clock.elapsed() - membersMs << "ms";

    if (live.decideContentFromImage())
        emit q.contentStateChanged();
}

// The callbacks capture this as a bare pointer, so they mustn't run after this object is gone.
// merge, matrix, loader and the three models are dereferenced here and must exist before the call.
// The caller owns the result.
std::unique_ptr<PageSwitch> svgConverter::Private::makePageSwitch()
{
    auto made = std::make_unique<PageSwitch>(
        PageSwitch::Ties {
            [this] { return pageFromCurrentDocument(); },
            [this](PageSnapshot &page) { showPage(page); },
            [this](int index) { rerenderPageInPlace(index); },
        },
        live, pages, context, snapshotCache, *merge, *matrix, *loader, grouping, *camodel, *lamodel,
        *gamodel);
    QObject::connect(
        made.get(), &PageSwitch::activeFileIndexChanged, &q, &svgConverter::activeFileIndexChanged);
    QObject::connect(made.get(), &PageSwitch::pageStateChanged, &q, &svgConverter::pageStateChanged);
    // Delivered at once: the switch goes on with the page opened.
    QObject::connect(made.get(), &PageSwitch::pageSourceOpenRequested, &q,
        [this](const QString &path, std::int32_t row, std::int32_t seed, bool requestIllustratorRescale) {
            q.loadDocumentInternal(path, row, seed, false, requestIllustratorRescale, false);
        },
        Qt::DirectConnection);
    // The target center is worked out before the signals go out. The scale is sent as a rounded
    // percentage: a factor of 0.254 goes out as 25.
    QObject::connect(made.get(), &PageSwitch::placementRestored, &q, [this] {
        placement->calculateTargetCenter();
        emit q.scaleUpdated(std::round(context.settings()->svgScale() * 100.0f));
        placement->emitOffsets();
    });
    return made;
}

// ---- The page list ----

QByteArray svgConverter::csvHashForSnapshot() const
{
    // A merge without fields only sets the page count: the CSV doesn't shape the page.
    return d->merge->expectedCsvHash();
}

// ---- The slots of the page switch ----

void svgConverter::noteUserInteraction()
{
    d->pageSwitch->noteUserInteraction();
}

// The index is passed on as given; this slot does no range check of its own.
void svgConverter::setActiveFileIndex(int index)
{
    d->pageSwitch->setActiveIndex(index);
}

void svgConverter::syncActivePositioningToSnapshot()
{
    d->pageSwitch->syncActivePositioning();
}

void svgConverter::syncActiveGroupingOrderToSnapshot()
{
    d->pageSwitch->syncActiveGroupingOrder();
}

void svgConverter::applyCurrentPageAssignmentsToAllPages()
{
    d->pageSwitch->applyAssignmentsToAllPages();
}

void svgConverter::applyCurrentPageDimensionsToAllPages()
{
    d->pageSwitch->applyDimensionsToAllPages();
}

void svgConverter::setSnapshotDimensions(int index, float scale, float xOffset, float yOffset, int rotation)
{
    d->pageSwitch->setDimensions(index, scale, xOffset, yOffset, rotation);
}

bool svgConverter::snapshotIsPlaceholder(int index) const
{
    return d->pageSwitch->isPlaceholder(index);
}

void svgConverter::setSnapshotPlaceholder(int index, bool isPlaceholder)
{
    d->pageSwitch->setPlaceholder(index, isPlaceholder);
}

void svgConverter::insertPlaceholderSnapshot(int index, const QString &docId)
{
    d->pageSwitch->insertPlaceholder(index, docId);
}

// Several neighbouring parameters are plain ints, so swapping two of them still compiles. The
// order here has to stay that of PageSwitch::setExtendedState.
void svgConverter::setSnapshotExtendedState(int snapshotIndex, int mergeRowNumber, int randSeed,
    int seedValidationToken, const QString &textBodyString, double textDocumentFontSize, int flowStartWord)
{
    d->pageSwitch->setExtendedState(snapshotIndex, mergeRowNumber, randSeed, seedValidationToken,
        textBodyString, textDocumentFontSize, flowStartWord);
}

}  // namespace rv::document
