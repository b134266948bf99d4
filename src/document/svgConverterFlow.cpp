// The controller's side of flowed text: the live document and the text
// source that pagination and background rendering work through, where their
// announcements go, the accessors of the flow classes, the seed overrides and
// background rendering as QML reaches them.
#include <exception>

#include "document/ArtworkPlacement.h"
#include "document/ContentResolution.h"
#include "document/DataMerge.h"
#include "document/FlowBackgroundRender.h"
#include "document/FlowMatrix.h"
#include "document/FlowPagination.h"
#include "document/FlowTexts.h"
#include "document/GenerationGuard.h"
#include "document/LayoutHistory.h"
#include "document/LoadProgressHelper.h"
#include "document/LoadTransaction.h"
#include "document/MergeBatch.h"
#include "document/MergeRows.h"
#include "document/OpenableType.h"
#include "document/PageSwitch.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "gcodecore/svg/DocumentParse.h"
#include "gcodecore/svg/SvgLog.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "text/TextDocumentHandler.h"

namespace rv::document {

// Builds the pagination and background rendering objects and ties them to the controller. Both
// work on the same page list, context and live document, passed in by the controller, and reach
// back through callbacks or signals, which are passed on as the controller's own. The signals
// common to both are connected by this template, the remaining ones where the background object is
// made. The public methods at the end forward to the text, matrix and background objects, so those
// must exist before they are called.
template <class FlowConcern> void svgConverter::Private::connectFlowAnnouncements(FlowConcern *concern)
{
    // The count is read from the controller when the signal arrives, so listeners get the value of
    // that moment.
    QObject::connect(
        concern, &FlowConcern::fileCountChanged, &q, [this] { emit q.fileCountChanged(q.fileCount()); });
    QObject::connect(concern, &FlowConcern::activeFileIndexChanged, &q,
        [this] { emit q.activeFileIndexChanged(pages.activeIndex()); });
    QObject::connect(concern, &FlowConcern::pageStateChanged, &q, &svgConverter::pageStateChanged);
    QObject::connect(concern, &FlowConcern::blockingErrorChanged, &q, &svgConverter::blockingErrorChanged);
    QObject::connect(concern, &FlowConcern::toast, &q, &svgConverter::requestToast);
    QObject::connect(concern, &FlowConcern::documentModeChanged, &q, &svgConverter::documentModeChanged);
    QObject::connect(concern, &FlowConcern::allPageStepsDropped, &q, [this] {
        // The history may be absent, so it is tested on each signal, not once when connecting.
        if (layoutHistory)
            layoutHistory->dropAllPageSteps();
    });
}

std::unique_ptr<FlowPagination> svgConverter::Private::makeFlowPagination()
{
    // The concerns are dereferenced here, so page switch, matrix, texts, text render, content,
    // guard and both merge objects must be built before this call.
    auto made = std::make_unique<FlowPagination>(pages, context, live,
        FlowPagination::Concerns {snapshotCache, *pageSwitch, *matrix, *texts, *textRender, *content, *guard,
            *merge, *dataMerge, inputSources},
        grouping,
        FlowPagination::Ties {
            [this] {
                // Reloads the text document from its source file. The load is skipped when the
                // read fails, so the result is true if both steps succeed.
                const TextDocumentLoadResult read = loadSourceFor(context.docId(), context.inputFile());
                return read.ok
                    && textRender->document()->load(QByteArray::fromStdString(read.text),
                        ContentResolution::documentKindFor(read.type), false);
            },
            [this](const std::string &svg) -> std::unique_ptr<PageSnapshot> {
                // Turns one rendered SVG page into a snapshot by making it the live document
                // first.
                rvsvgcore::DocumentTextOptions options;
                options.illustratorDpiMode
                    = context.settings() ? context.settings()->illustratorDpiMode() : 0;
                options.rescaleRequested = live.illustratorRescaleRequested();
                rvsvgcore::ParsedDocumentText parsed;
                try {
                    parsed = rvsvgcore::parseDocumentText(svg, options);
                } catch (const std::exception &) {
                    qCWarning(rvsvgcore::logSvg) << "Flow: flattenNestedSvgs threw; using raw SVG";
                    // The throw left parsed unassigned, so it takes the image of the plain parser,
                    // which gets the same SVG.
                    parsed.image.reset(rvsvgcore::parseDocument(svg));
                }
                if (!parsed.image) {
                    qCWarning(rvsvgcore::logSvg) << "Flow: failed to parse rendered page";
                    return nullptr;
                }
                // Ownership passes from the parser's pointer to a shared one, which needs the
                // matching deleter.
                live.setImage(std::shared_ptr<rvsvgcore::NSVGimage>(
                    parsed.image.release(), rvsvgcore::NSVGimageDelete {}));
                live.setHasContent(live.image()->shapes != nullptr);
                q.processShapes(live.image(), true);
                placement->recomputePlacement();
                // The snapshot is taken from the live state, so image, shapes and placement must
                // be in place by now.
                return pageFromCurrentDocument();
            },
            [this] {
                // Falls back to an empty single-file state. The state is changed before the
                // signals go out, so listeners already see it.
                pages.setActiveIndex(-1);
                q.setDocumentMode(SingleFile);
                live.setHasContent(false);
                emit q.contentStateChanged();
                emit q.fileCountChanged(0);
                emit q.activeFileIndexChanged(-1);
            },
            [this](int cell, std::unique_ptr<PageSnapshot> page) {
                // Makes a finished page the live one and files it under its cell. The swap leaves
                // the previous live grouping contents in the page.
                grouping->swapContents(*page->grouping);
                q.applySkipMasks();
                grouping->setRenderGroup(static_cast<unsigned>(group));
                live.setImage(page->image);
                generator.setDocument(page->image);
                generator.shapes = page->shapes;
                // The move comes after the last read through page, which is null from here on.
                pages[std::size_t(cell)] = std::move(page);
                placement->recomputePlacement();
                live.decideContentFromImage();
            },
        });
    connectFlowAnnouncements(made.get());
    return made;
}

FlowTexts &svgConverter::flowTexts() const
{
    return *d->texts;
}

std::unique_ptr<FlowBackgroundRender> svgConverter::Private::makeFlowBackground()
{
    // Pagination is among the dereferenced concerns, so makeFlowPagination has to run first.
    auto made = std::make_unique<FlowBackgroundRender>(pages, context, live,
        FlowBackgroundRender::Concerns {
            snapshotCache, *pageSwitch, *matrix, *texts, *pagination, *guard, *merge, *mergeBatch, *loader},
        grouping);
    // A plain pointer for the connections; ownership stays with the unique_ptr that is returned.
    FlowBackgroundRender *background = made.get();
    connectFlowAnnouncements(background);
    QObject::connect(
        background, &FlowBackgroundRender::cellRenderStateChanged, &q, &svgConverter::cellRenderStateChanged);
    QObject::connect(
        background, &FlowBackgroundRender::matrixNavStateChanged, &q, &svgConverter::matrixNavStateChanged);
    QObject::connect(background, &FlowBackgroundRender::newSvgOpened, &q, &svgConverter::newSvgOpened);
    QObject::connect(
        background, &FlowBackgroundRender::contentStateChanged, &q, &svgConverter::contentStateChanged);
    QObject::connect(
        background, &FlowBackgroundRender::activePageReattached, &q, &svgConverter::applySkipMasks);
    // Drops the layout steps of the named pages, unlike allPageStepsDropped, which clears those of
    // all pages.
    QObject::connect(
        background, &FlowBackgroundRender::pageStepsDropped, &q, [this](const QSet<int> &contextIds) {
            if (layoutHistory)
                layoutHistory->dropPageSteps(contextIds);
        });
    QObject::connect(background, &FlowBackgroundRender::activeContextChanged, &q, [this] {
        if (layoutHistory)
            layoutHistory->activeContextChanged();
    });
    return made;
}

// ---- The QML surface ----

void svgConverter::setDocumentSeedOverride(int row, int seed)
{
    // Keyed by merge row, so a second call for the same row replaces the first. Nothing is
    // rendered here.
    d->texts->seedOverrides()[row] = seed;
}

void svgConverter::clearDocumentSeedOverrides()
{
    d->texts->seedOverrides().clear();
}

QVariantList svgConverter::seedOverridesAsVariant() const
{
    // Read from the document table, not from the override map that setDocumentSeedOverride writes.
    return FlowTexts::overridesOf(d->matrix->documents());
}

void svgConverter::onBackgroundRenderTick()
{
    d->background->tick();
}

bool svgConverter::completeMatrixForGenerate()
{
    return d->background->completeForGenerate();
}

}  // namespace rv::document
