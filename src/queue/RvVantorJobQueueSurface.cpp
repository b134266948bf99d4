// What QML reads of the queue: counts and lists computed from the job list on
// every read, the upload gate, and the user-upload intent by which a
// generation started from the interface ends up as a queued upload.
#include "queue/RvVantorJobQueue.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

bool isInFlight(JobState state)
{
    return state == JobState::GeneratingGCode || state == JobState::WaitingForPlotter
        || state == JobState::Uploading || state == JobState::Plotting;
}

}  // namespace

int RvVantorJobQueue::pendingCount() const
{
    return static_cast<int>(pendingJobs().size());
}

int RvVantorJobQueue::failedCount() const
{
    return static_cast<int>(failedJobs().size());
}

int RvVantorJobQueue::readyToUploadCount() const
{
    return static_cast<int>(std::count_if(d->jobs.cbegin(), d->jobs.cend(),
        [](const auto &job) { return job->state == JobState::ReadyToUpload; }));
}

QList<RvVantorJob *> RvVantorJobQueue::pendingJobs() const
{
    QList<RvVantorJob *> list;
    for (const auto &job : d->jobs) {
        if (job.get() != d->activeJob && job->state != JobState::Failed)
            list.append(job.get());
    }
    return list;
}

QList<RvVantorJob *> RvVantorJobQueue::failedJobs() const
{
    QList<RvVantorJob *> list;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::Failed)
            list.append(job.get());
    }
    return list;
}

bool RvVantorJobQueue::hasInFlightJob() const
{
    return std::any_of(
        d->jobs.cbegin(), d->jobs.cend(), [](const auto &job) { return isInFlight(job->state); });
}

RvVantorJobQueue::PendingIntent RvVantorJobQueue::pendingIntent() const
{
    return d->pendingIntent;
}

bool RvVantorJobQueue::canAcceptUserUpload() const
{
    return uploadBlockReason() == UploadBlockReason::None;
}

RvVantorJobQueue::UploadBlockReason RvVantorJobQueue::uploadBlockReason() const
{
    if (d->pendingIntent != PendingIntent::None)
        return UploadBlockReason::PendingIntent;
    if (d->link && d->link->autoUploadRequested())
        return UploadBlockReason::AutoUpload;
    if (hasInFlightJob()) {
        return d->link && d->link->machineState() == rv::plotter::MachineState::Hold
            ? UploadBlockReason::Paused
            : UploadBlockReason::Busy;
    }
    return UploadBlockReason::None;
}

bool RvVantorJobQueue::beginUserUpload(PendingIntent kind, int transport, int origin)
{
    if ((kind != PendingIntent::SingleFile && kind != PendingIntent::Batch) || !canAcceptUserUpload())
        return false;
    d->pendingIntent = kind;
    d->pendingTransport = transport;
    d->pendingOrigin = origin;
    d->pendingUploadOrigin = kind == PendingIntent::Batch ? 1 : 0;
    d->collectingDuplicates = kind == PendingIntent::Batch;
    if (kind == PendingIntent::Batch)
        d->batchRefusals.emplace();
    emit pendingIntentChanged(kind);
    emit canAcceptUserUploadChanged();
    return true;
}

void RvVantorJobQueue::clearPendingIntent()
{
    // The batch has ended: its files that were queued already are asked about once.
    if (d->collectingDuplicates) {
        d->collectingDuplicates = false;
        askAboutQueuedDuplicates(d->pendingTransport, false);
    }
    if (d->batchRefusals)
        tellBatchRefusals(*std::exchange(d->batchRefusals, std::nullopt));
    d->pendingIntent = PendingIntent::None;
    d->pendingTransport = 0;
    d->pendingOrigin = 0;
    d->pendingUploadOrigin = 2;
    emit pendingIntentChanged(PendingIntent::None);
    emit canAcceptUserUploadChanged();
}

void RvVantorJobQueue::setWindowSaveRunning(bool running)
{
    if (d->windowSaveRunning == running)
        return;
    d->windowSaveRunning = running;
    // A job's single run still waiting on the trigger (the active job's or
    // one made ahead) would be made under the user's save dialog, or be taken
    // for the user's own run: the job waits for the save and is made again
    // after it. A page batch goes on.
    const auto generating = std::find_if(d->jobs.cbegin(), d->jobs.cend(),
        [](const auto &job) { return job->state == JobState::GeneratingGCode && !job->cancelRequested; });
    if (running && generating != d->jobs.cend() && d->converter && d->converter->fileCount() < 2
        && d->converter->withdrawWaitingRun()) {
        RvVantorJob *job = generating->get();
        qCInfo(rv::tools::logVantor).noquote()
            << "Job" << job->idString() << "waits for the window's save; its run was put off";
        holdIfNeeded(job);
    }
    // Released after the listeners of the save's end have run.
    if (!running && !d->heldJobs.isEmpty())
        QMetaObject::invokeMethod(this, &RvVantorJobQueue::releaseGenerationHolds, Qt::QueuedConnection);
}

void RvVantorJobQueue::cancelPendingUpload()
{
    if (d->pendingIntent != PendingIntent::None)
        clearPendingIntent();
}

bool RvVantorJobQueue::completeUserUpload(const QString &gcodePath, bool autoStartPlot)
{
    const PendingIntent intent = d->pendingIntent;
    if (intent == PendingIntent::None)
        return false;
    // A refusal has shown its own toast.
    const bool queued = enqueueGCodeUpload(gcodePath, autoStartPlot, QFileInfo(gcodePath).fileName(),
        d->pendingTransport, d->pendingOrigin, d->pendingUploadOrigin);
    // Every file of a batch is queued under the one intent.
    if (intent == PendingIntent::SingleFile && d->pendingIntent == PendingIntent::SingleFile)
        clearPendingIntent();
    return queued;
}

void RvVantorJobQueue::completeBatchUpload()
{
    switch (d->pendingIntent) {
    case PendingIntent::Batch:
        clearPendingIntent();
        break;
    case PendingIntent::SingleFile:
        qCWarning(rv::tools::logVantor).noquote()
            << "completeBatchUpload called with SingleFile intent — likely a QML dispatch bug";
        break;
    case PendingIntent::None:
        break;
    }
}

}  // namespace rv::queue
