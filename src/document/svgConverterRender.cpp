// The controller's side of the active page's render: the live document and
// the transaction the render works in, and what it announces.
#include <utility>

#include "document/ActivePageRender.h"
#include "document/LayoutHistory.h"
#include "document/LoadTransaction.h"
#include "document/TextDocumentRender.h"
#include "document/svgConverterPrivate.h"
#include "tools/RvToolAssignmentManager.h"

namespace rv::document {

// Makes the render of the active page and connects it to the controller. The render is given the
// pages, the context, the live document and the concerns it works with, and calls back through two
// ties for the source text and the processing of shapes. Its signals come out as the controller's,
// some after a step on the controller's own state. The concerns are dereferenced while it is made,
// so they have to exist first; the readers at the end need the result stored in d->render.
std::unique_ptr<ActivePageRender> svgConverter::Private::makeActivePageRender()
{
    auto made = std::make_unique<ActivePageRender>(pages, context, live,
        ActivePageRender::Concerns {*pageSwitch, *textRender, *content, *guard, *merge, *mergeBatch,
            *background, *matrix, *placement, *fonts, inputSources, *loader},
        grouping,
        ActivePageRender::Ties {
            [this] { return q.getCurrentSvgSource(); },
            [this](bool freshLoad) { q.processShapes(live.image(), freshLoad); },
        });
    // The connections belong to the object, not to the unique_ptr, so they hold after made is
    // returned to the caller.
    ActivePageRender *render = made.get();
    // The render's signal carries no number; the count is read when the signal arrives.
    QObject::connect(
        render, &ActivePageRender::fileCountChanged, &q, [this] { emit q.fileCountChanged(q.fileCount()); });
    QObject::connect(render, &ActivePageRender::loadError, &q, &svgConverter::loadError);
    QObject::connect(
        render, &ActivePageRender::templateEditContextChanged, &q, &svgConverter::templateEditContextChanged);
    QObject::connect(render, &ActivePageRender::warningsChanged, &q, &svgConverter::warningsChanged);
    QObject::connect(render, &ActivePageRender::warningsCleared, &q, [this] {
        // Emptied before the signal goes out, so a listener that reads the warnings finds none.
        documentWarnings.clear();
        emit q.warningsChanged();
    });
    QObject::connect(render, &ActivePageRender::contentStateChanged, &q, &svgConverter::contentStateChanged);
    QObject::connect(render, &ActivePageRender::illustratorRescaleOfferedChanged, &q,
        &svgConverter::illustratorRescaleOfferedChanged);
    QObject::connect(render, &ActivePageRender::assignmentsRestored, &q, [this] {
        // Without an assignment manager there is nobody to tell, and the signal is dropped.
        if (rv::tools::RvToolAssignmentManager *manager = context.assignmentManager())
            manager->notifyAssignmentsRestored();
    });
    QObject::connect(render, &ActivePageRender::optionsApplied, &q, [this] {
        // The layout history is the last thing the constructor makes, so options applied before
        // that find none and need no new baseline.
        if (layoutHistory)
            layoutHistory->resyncBaseline();
    });
    return made;
}

// ---- What the interface reads of the render ----

void svgConverter::onRenderOptionsChanged()
{
    d->render->onRenderOptionsChanged();
}

double svgConverter::textOverflowScale() const
{
    return d->render->textOverflowScale();
}

bool svgConverter::textScalingActive() const
{
    return d->render->textScalingActive();
}

int svgConverter::textScalePercent() const
{
    return d->render->textScalePercent();
}

}  // namespace rv::document
