// What the queue panel lets the user do with jobs: cancel, retry, reorder,
// plot now, dismiss, clear, and start uploads of ready jobs.
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QMetaObject>

#include <utility>

#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "queue/RvVantorJobQueuePrivate.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

}  // namespace

// Two routes out of an upload: transport 1 has its own WiFi cancel, anything else ends the active
// operation on the link. Without a link or an active job there is nothing to stop. No job state
// changes here; the caller keeps that in hand.
void RvVantorJobQueue::cancelActiveUpload()
{
    RvVantorJob *job = d->activeJob;
    if (!d->link || !job)
        return;
    if (job->transport == 1) {
        d->link->cancelWifiUpload();
        return;
    }
    // Cancelling can end the session at once, and its end removes the job:
    // the request id is read before.
    const quint64 requestId = job->uploadRequestId;
    d->link->cancelActiveOperation();
    // An id of 0 means no upload request was recorded for the job, so there is none to withdraw.
    if (requestId != 0)
        d->link->cancelUploadRequest(requestId);
}

// Ends a job in the way its state requires. Jobs that only wait are removed on the spot, while
// generation, an upload or a plot is asked to stop and the row goes when that end is reported.
// cancelRequested makes a second press during that time a no-op, and so are unknown ids and jobs
// already done, failed or cancelled.
void RvVantorJobQueue::cancel(const QUuid &id)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state == JobState::Done || job->state == JobState::Failed
        || job->state == JobState::Cancelled || job->cancelRequested)
        return;
    switch (job->state) {
    case JobState::GeneratingGCode:
        job->cancelRequested = true;
        if (d->converter)
            d->converter->cancelGeneration();
        // The converter's own generationCancelled may come too; whichever
        // arrives second finds nothing left to cancel.
        QMetaObject::invokeMethod(this, &RvVantorJobQueue::onGenerationCancelled, Qt::QueuedConnection);
        // Queued rather than called directly, so the job is still in place when this method
        // returns, and it is finished off even when there is no converter to report back.
        return;
    case JobState::WaitingForPlotter:
        d->plotterWaitBannerArmed = false;
        [[fallthrough]];
    case JobState::Queued:
    case JobState::WaitingForModal:
    case JobState::ReadyToUpload:
        job->cancelRequested = true;
        // The state is set before the removal: setJobState saves and announces the end and
        // withdraws an upload the link has parked, all of which need the job.
        setJobState(job, JobState::Cancelled);
        removeJob(job, true);
        return;
    case JobState::Uploading:
        // Removed when the link reports the end of the upload.
        job->cancelRequested = true;
        cancelActiveUpload();
        return;
    case JobState::AwaitingPlot:
        setJobState(job, JobState::Cancelled);
        removeJob(job, true);
        return;
    case JobState::Plotting: {
        job->cancelRequested = true;
        // Taking the attempt id out of the job and leaving 0 means this attempt is settled once.
        // An id of 0 means no start is pending an answer.
        const quint64 attempt = std::exchange(job->plotAttemptId, 0);
        // A plot restored after a restart and never confirmed may not be
        // this job's: the machine is left alone.
        const bool plotLeftAlone = job->restoredWhilePlotting && !job->plotConfirmed;
        if (d->link) {
            if (attempt != 0)
                d->link->settlePendingPlotStart(attempt, tr("The job was cancelled."));
            if (!plotLeftAlone) {
                // The job ends when the cancel has reached the plotter (it may
                // have by the time this returns); see onPlotCancelSent.
                d->link->cancelJob();
                // The job may already be gone here if the cancel went through during the call, so
                // it must not be touched after cancelJob.
                return;
            }
        }
        // Reached when there is no link, or when the restored plot is left alone: no report of a
        // cancel will come, so the job ends here.
        setJobState(job, JobState::Cancelled);
        if (!plotLeftAlone) {
            removeJob(job, true);
            return;
        }
        // Copied out first, because the toast is built after the job has been removed.
        const QString shownName = job->shownName();
        removeJob(job, false);
        emitToast(
            tr("Job '%1' cancelled. The plotter was not told to stop: Vantor was closed during this plot "
               "and could not tell whether the plotter is still drawing it. If it is, stop it at the "
               "plotter.")
                .arg(shownName),
            ToastSeverity::Warning);
        return;
    }
    default:
        return;
    }
}

// Places the job directly after the active one: with A active in A, B, C, D, moving D gives A, D,
// B, C. Without an active job it goes to the front and becomes the active job itself. The caller
// writes the index, as the new order is not saved here.
void RvVantorJobQueue::moveBehindActiveJob(RvVantorJob *job)
{
    auto from = std::find_if(
        d->jobs.begin(), d->jobs.end(), [job](const auto &entry) { return entry.get() == job; });
    if (from == d->jobs.end())
        return;
    // Ownership is taken out before the erase, which would otherwise destroy the job. The object
    // stays at its address, so raw pointers to it such as d->activeJob remain valid.
    std::unique_ptr<RvVantorJob> owned = std::move(*from);
    d->jobs.erase(from);
    auto to = d->jobs.begin();
    if (d->activeJob) {
        // Looked up after the erase, since erasing invalidates earlier iterators into the list.
        to = std::find_if(d->jobs.begin(), d->jobs.end(),
            [this](const auto &entry) { return entry.get() == d->activeJob; });
        if (to != d->jobs.end())
            ++to;
    }
    d->jobs.insert(to, std::move(owned));
    if (!d->activeJob)
        d->activeJob = job;
}

// Puts a failed job back to Queued with the leftovers of the last attempt cleared, so an old
// cancel, plot confirmation or attempt id cannot act on the new one. The retry count goes up and
// survives.
void RvVantorJobQueue::retry(const QUuid &id)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state != JobState::Failed)
        return;
    job->failureReason.clear();
    ++job->retryCount;
    job->cancelRequested = false;
    job->plotConfirmed = false;
    job->restoredWhilePlotting = false;
    job->readyWatchdogExtended = false;
    job->plotAttemptId = 0;
    // pumpActiveJob uses up payloadReady when it hands a job on to upload. An upload job has to
    // get it back, or the retry would send it to generation.
    if (job->kind == RvVantorJob::Kind::GCodeUpload)
        job->payloadReady = true;
    job->state = JobState::Queued;
    moveBehindActiveJob(job);
    // Saved after the fields and the order are final, and before the signals, so listeners find a
    // state that is already on disk.
    persistManifest(job);
    writeIndex();
    emit job->stateChanged();
    emit job->metaChanged();
    emit jobStateChanged(job->id, JobState::Queued);
    emit changed();
    pump();
}

// Takes back the head start of a job that has lost its place as next. With A uploading, B
// generating and C queued, plotNow(C) returns B to Queued, which lets pregenerateNext start C, as
// it refuses while any job is generating.
void RvVantorJobQueue::resetDisplacedJob(RvVantorJob *job)
{
    // Only a merge job's head start is G-code made for it; an upload or a
    // card file keeps its payload, or it would be sent to generation.
    const bool generated = job->kind == RvVantorJob::Kind::Merge;
    if (job->state == JobState::GeneratingGCode) {
        if (d->converter)
            d->converter->cancelGeneration();
        // The direct setter does not save, so the manifest is written below once the payload
        // fields are reset too.
        setJobStateDirectly(job, JobState::Queued);
        if (generated) {
            job->payloadReady = false;
            job->generatedGCodePath.clear();
        }
        persistManifest(job);
    } else if (job->payloadReady && generated) {
        job->payloadReady = false;
        job->generatedGCodePath.clear();
        persistManifest(job);
    }
}

// Moves a queued job to the place right after the active one; the active job is not interrupted.
void RvVantorJobQueue::plotNow(const QUuid &id)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state != JobState::Queued || job == d->activeJob)
        return;
    // Found before the move, since afterwards the moved job would itself be next. If it already
    // was next, nothing is displaced.
    RvVantorJob *next = nullptr;
    for (const auto &entry : d->jobs) {
        if (entry.get() != d->activeJob && entry->state != JobState::Failed) {
            next = entry.get();
            break;
        }
    }
    moveBehindActiveJob(job);
    writeIndex();
    if (next && next != job)
        resetDisplacedJob(next);
    emit changed();
    const RvVantorJob *active = d->activeJob;
    if (active && (active->state == JobState::Uploading || active->state == JobState::Plotting))
        pregenerateNext();
}

// Starts the plot at once if no job is active and the machine is idle. Otherwise the press is
// remembered in plotNowRequested, which pumpPlots serves ahead of automatic starts.
void RvVantorJobQueue::plotAwaitingNow(const QUuid &id)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state != JobState::AwaitingPlot)
        return;
    if (job->uploadCheckPending) {
        emitToast(tr("\"%1\" is checked on the plotter's card first; it can be plotted once the plotter is "
                     "back and the check is done.")
                      .arg(job->uploadedSdFileName),
            ToastSeverity::Warning);
        return;
    }
    if (!d->activeJob && machineState() == QLatin1String("Idle")) {
        const rv::plotter::PlotStartResult result
            = requestJobPlotStart(job, rv::plotter::PlotStartOrigin::QueueImmediate);
        // A refusal leaves the job in AwaitingPlot and the active place free, so the user can
        // press again.
        if (!result.accepted) {
            emitToast(result.reason, ToastSeverity::Error);
            return;
        }
        d->activeJob = job;
        setJobState(job, JobState::Plotting);
        return;
    }
    job->plotNowRequested = true;
    // The search cannot come up empty, because this job is itself in AwaitingPlot. The two jobs
    // trade places and those between stay: A awaiting, B queued, C awaiting becomes C, B, A.
    auto first = std::find_if(d->jobs.begin(), d->jobs.end(),
        [](const auto &entry) { return entry->state == JobState::AwaitingPlot; });
    if (first->get() != job) {
        auto self = std::find_if(
            d->jobs.begin(), d->jobs.end(), [job](const auto &entry) { return entry.get() == job; });
        std::iter_swap(first, self);
        writeIndex();
        emit changed();
    }
    pump();
}

void RvVantorJobQueue::dismissFailed(const QUuid &id)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state != JobState::Failed)
        return;
    discardJob(job);
    emit changed();
    updateBanner();
}

void RvVantorJobQueue::clearAllFailed()
{
    // Ids are gathered first so that no job is discarded while the list is being walked.
    QList<QUuid> failed;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::Failed)
            failed.append(job->id);
    }
    if (failed.isEmpty())
        return;
    for (const QUuid &id : failed)
        discardJob(d->find(id));
    emit changed();
    updateBanner();
}

// Empties the queue and what refers to its jobs. Running work is stopped first, while the active
// job still exists, and the folders are deleted while the ids are still at hand.
void RvVantorJobQueue::clearAllJobs()
{
    RvVantorJob *active = d->activeJob;
    if (active && active->state == JobState::Uploading)
        cancelActiveUpload();
    else if (active && active->state == JobState::GeneratingGCode && d->converter)
        d->converter->cancelGeneration();
    // A running plot is left to finish on the machine.

    for (const auto &job : d->jobs) {
        QDir(jobFolderPath(job->id)).removeRecursively();
        if (d->marginDecision.open && d->marginDecision.jobId == job->id)
            closeMarginDecisionFor(job->id);
    }
    // Cleared before the list, which owns the jobs; the pointer would otherwise dangle.
    d->activeJob = nullptr;
    d->jobs.clear();
    d->generationFolders.clear();
    d->uploadQueue.clear();
    d->heldJobs.clear();
    d->completionJobId = QUuid();
    d->completionListingId = 0;
    withdrawReplaceQuestion();
    d->plotterWaitBannerArmed = false;
    d->diskFull = false;
    writeIndex();
    emit changed();
    updateBanner();
}

bool RvVantorJobQueue::uploadJob(const QUuid &id, int transport)
{
    RvVantorJob *job = d->find(id);
    if (!job || job->state != JobState::ReadyToUpload)
        return false;
    // Taking over the active place from a job on its way would orphan it.
    for (const auto &other : d->jobs) {
        // Generation counts as busy only for the active job. One generated ahead of its turn does
        // not block an upload.
        const bool busy = other->state == JobState::WaitingForPlotter || other->state == JobState::Uploading
            || other->state == JobState::Plotting
            || (other.get() == d->activeJob && other->state == JobState::GeneratingGCode);
        if (other.get() != job && busy) {
            emitToast(tr("An upload is already in progress."), ToastSeverity::Error);
            return false;
        }
    }
    job->setTransport(transport);
    d->activeJob = job;
    return enterUploading(job);
}

// Rebuilds the upload list from scratch, so calling it twice does not list a job twice.
int RvVantorJobQueue::uploadAllReady(int transport)
{
    d->uploadQueue.clear();
    for (const auto &job : d->jobs) {
        if (job->state == JobState::ReadyToUpload)
            d->uploadQueue.append(QueuedUpload {job->id, transport});
    }
    if (d->uploadQueue.isEmpty())
        return 0;
    // Read before pump, which takes entries off the list. Three ready jobs give 3, although one
    // pump starts at most one of them.
    const int listed = static_cast<int>(d->uploadQueue.size());
    pump();
    return listed;
}

// Files that jobs already wait to upload are not queued twice: they are
// asked about together, and count as handed over.
int RvVantorJobQueue::enqueueBatchUploadList(const QVariantList &items, int transport)
{
    // A call made while duplicates are already being collected leaves the question to the outer
    // one, so the user is asked once.
    const bool outermost = !d->collectingDuplicates;
    d->collectingDuplicates = true;
    // Told when the list is queued, also under a batch's upload intent.
    std::optional<QList<BatchRefusal>> outer = std::exchange(d->batchRefusals, QList<BatchRefusal>());
    int added = 0;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        const QString path = map.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            continue;
        if (enqueueGCodeUpload(path, false, map.value(QStringLiteral("jobName")).toString(), transport, 0, 1))
            ++added;
    }
    // Counted before the user is asked, so the answer cannot change the number returned. Five
    // items with one empty path, three added and one duplicate return 4.
    const int duplicates = static_cast<int>(d->collectedDuplicates.size());
    if (outermost) {
        d->collectingDuplicates = false;
        askAboutQueuedDuplicates(transport, true);
    }
    if (added > 0)
        uploadAllReady(transport);
    // Puts the outer collection back and reports the refusals gathered by this call alone.
    tellBatchRefusals(*std::exchange(d->batchRefusals, std::move(outer)));
    return added + duplicates;
}

// One sentence per reason, its files in batch order.
void RvVantorJobQueue::tellBatchRefusals(const QList<BatchRefusal> &refusals)
{
    QStringList reasons;
    QList<QStringList> names;
    for (const BatchRefusal &refusal : refusals) {
        qsizetype at = reasons.indexOf(refusal.reason);
        if (at < 0) {
            at = reasons.size();
            reasons.append(refusal.reason);
            names.append(QStringList());
        }
        if (!names[at].contains(refusal.fileName))
            names[at].append(refusal.fileName);
    }
    QStringList sentences;
    for (qsizetype at = 0; at < reasons.size(); ++at)
        sentences << tr("Could not queue %1 — %2.").arg(quotedFileNames(names.at(at)), reasons.at(at));
    // Stored even when empty, so batchRefusals() speaks of the latest list and a batch without
    // refusals wipes the earlier text.
    d->lastBatchRefusals = sentences.join(QLatin1Char(' '));
    if (!d->lastBatchRefusals.isEmpty())
        emitToast(d->lastBatchRefusals, ToastSeverity::Error);
}

QString RvVantorJobQueue::batchRefusals() const
{
    return d->lastBatchRefusals;
}

}  // namespace rv::queue
