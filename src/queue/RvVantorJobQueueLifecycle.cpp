// Where the pump hands a job to the job lifecycle: unattended generation
// through the document controller, the upload and the watchdogs. The queue
// isn't wired to the converter and the link's upload sessions yet, so each
// hand-off records that the job reached it and changes nothing.
#include "queue/RvVantorJobQueue.h"

#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv {

void RvVantorJobQueue::startGeneration(RvVantorJob *job)
{
    qCDebug(logVantor).noquote() << "generation hand-off, job=" << job->idString();
}

bool RvVantorJobQueue::enterUploading(RvVantorJob *job)
{
    qCDebug(logVantor).noquote() << "upload hand-off, job=" << job->idString();
    return false;
}

void RvVantorJobQueue::armGenerationWatchdog(RvVantorJob *job)
{
    qCDebug(logVantor).noquote() << "generation watchdog hand-off, job=" << job->idString();
}

void RvVantorJobQueue::armPlotterReadyWatchdog(RvVantorJob *job)
{
    qCDebug(logVantor).noquote() << "plotter-ready watchdog hand-off, job=" << job->idString();
}

}  // namespace rv
