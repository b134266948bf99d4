// The debounced trigger of the document controller's output runs, kept by
// the generation trigger.
#include "document/BlockingRules.h"
#include "document/GenerationTrigger.h"
#include "document/svgConverterPrivate.h"

namespace rv::document {

void svgConverter::connectConversionTrigger()
{
    // canExport() depends on the blocking error and on a waiting run. This covers the first; the
    // methods below signal the second themselves.
    connect(this, &svgConverter::blockingErrorChanged, this, &svgConverter::canExportChanged);
}

bool svgConverter::canExport() const
{
    return d->blocking->current().kind == DocumentKinds::None && !d->trigger->isWaiting();
}

bool svgConverter::withdrawWaitingRun()
{
    // A run waiting for an export is kept, and false tells the caller that nothing was withdrawn.
    if (!d->trigger->isWaiting() || d->trigger->forExportPending())
        return false;
    d->trigger->drop();
    emit canExportChanged();
    return true;
}

void svgConverter::convertSvgOnTimer()
{
    d->trigger->start(false);
    emit canExportChanged();
}

void svgConverter::convertSvgForExportOnTimer()
{
    d->trigger->start(true);
    emit canExportChanged();
}

void svgConverter::cancelGeneration()
{
    // Only raises a flag: the run stops when it next polls it, not before this returns.
    d->generator.cancelRequested = true;
}

bool svgConverter::forExportPending() const
{
    return d->trigger->forExportPending();
}

void svgConverter::setForExportPending(bool pending)
{
    d->trigger->setForExportPending(pending);
}

}  // namespace rv::document
