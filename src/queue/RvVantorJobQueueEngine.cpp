/*
 * Drives the queue forward: pump() takes one step at a time, trying a due card check, then listed
 * uploads, then plots, then the active job. d->activeJob marks the job being worked on, and
 * d->heldJobs the ids whose generation waits for the editor, unsaved work or a running save. State
 * changes go through setJobState, which saves and announces them, or through setJobStateDirectly,
 * which does neither in full. When a modal closes or a setting changes, the handlers release holds
 * and pump again. The banner and the hold texts are derived afresh from this state by
 * updateBanner().
 */
#include "queue/RvVantorJobQueue.h"

#include <QMetaObject>

#include "plotter/JNetworkManager.h"
#include "plotter/PlotStart.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "settings/JSettings.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

constexpr int kLargeQueueJobs = 20;

}  // namespace

void RvVantorJobQueue::setJobState(RvVantorJob *job, JobState state)
{
    // Setting the same state again is a no-op, so nothing is saved or signalled twice.
    if (job->state == state)
        return;
    job->state = state;
    // A plot that starts has used up the demand for a manual press. Both flags are cleared before
    // persistManifest so that the manifest is written with them off.
    if (state == JobState::Plotting) {
        if (job->requiresManualPlot) {
            job->requiresManualPlot = false;
            emit job->metaChanged();
        }
        job->awaitPlotPress = false;
    }
    emit job->stateChanged();
    persistManifest(job);
    emitStateSignals(job);
    // An upload the link parked for a job that has ended would still be sent
    // once the plotter is ready, and could plot behind the job's row.
    if ((state == JobState::Failed || state == JobState::Cancelled) && d->link)
        d->link->withdrawParkedUpload(job->id);
}

// Skips the save, the queue-wide signals and the withdrawal of a parked upload. Callers that need
// any of these do it themselves, as resetDisplacedJob does with the manifest.
void RvVantorJobQueue::setJobStateDirectly(RvVantorJob *job, JobState state)
{
    job->state = state;
    emit job->stateChanged();
}

void RvVantorJobQueue::emitStateSignals(RvVantorJob *job)
{
    emit jobStateChanged(job->id, job->state);
    emit changed();
    emit inFlightChanged();
    emit canAcceptUserUploadChanged();
}

// Takes the question as a pointer to a QueueModalState method. Without a registry the answer is
// that no such modal is shown.
bool RvVantorJobQueue::modalShown(bool (QueueModalState::*kind)() const) const
{
    return d->modalRegistry && (d->modalRegistry->*kind)();
}

bool RvVantorJobQueue::editorSuspended() const
{
    return modalShown(&QueueModalState::hasEditorSession) || modalShown(&QueueModalState::replaySuspended);
}

bool RvVantorJobQueue::unsavedAuthoredWork() const
{
    return d->projectManager && d->projectManager->hasUnsavedAuthoredWork();
}

QString RvVantorJobQueue::machineState() const
{
    return d->link ? d->link->machineStat() : QString();
}

// Returns 0 for no hold, 1 for a suspended editor, 2 for unsaved authored work and 3 for a running
// window save. The first match wins, so an open editor hides the others. Unsaved work does not
// hold a job whose templateData is empty.
int RvVantorJobQueue::generationHoldReason(const RvVantorJob *job) const
{
    if (editorSuspended())
        return 1;
    if (d->windowSaveRunning)
        return 3;
    if (job->templateData.isEmpty())
        return 0;
    return unsavedAuthoredWork() ? 2 : 0;
}

// Returns true if the job was held. It is then listed in heldJobs, which is what
// releaseGenerationHolds goes by, and set to WaitingForModal.
bool RvVantorJobQueue::holdIfNeeded(RvVantorJob *job)
{
    if (generationHoldReason(job) == 0)
        return false;
    d->heldJobs.insert(job->id);
    ++job->generationToken;
    if (job->state != JobState::WaitingForModal)
        setJobState(job, JobState::WaitingForModal);
    updateBanner();
    return true;
}

// True means held, not started.
bool RvVantorJobQueue::startGenerationUnlessHeld(RvVantorJob *job)
{
    if (holdIfNeeded(job))
        return true;
    startGeneration(job);
    return false;
}

void RvVantorJobQueue::pump()
{
    // A pump called from within a step, for instance by a slot on a state signal, is only noted.
    // One further run is queued at the end, however many calls came in.
    if (d->pumpRunning) {
        d->pumpAgain = true;
        return;
    }
    d->pumpRunning = true;

    // An upload whose check is due is checked first, whatever the active job
    // waits for. While the card is asked nothing else goes on the line: an
    // upload's transfer would cut the check short. Its verdict pumps.
    bool stepTaken = d->cardCheckId != 0 || checkPendingUpload();
    // Listed uploads go ahead when no job is active or the active one is itself just ready to
    // upload. Entries whose job has gone or changed state since listing are skipped.
    while (!stepTaken && !d->uploadQueue.isEmpty()
        && (!d->activeJob || d->activeJob->state == JobState::ReadyToUpload)) {
        const QueuedUpload next = d->uploadQueue.takeFirst();
        RvVantorJob *job = d->find(next.jobId);
        if (!job || job->state != JobState::ReadyToUpload)
            continue;
        job->setTransport(next.transport);
        d->activeJob = job;
        // If one upload cannot start, the rest of the list is dropped rather than tried one after
        // another.
        if (!enterUploading(job))
            d->uploadQueue.clear();
        stepTaken = true;
        break;
    }

    if (!stepTaken) {
        if (!d->activeJob)
            d->activeJob = firstJobToWorkOn();
        if (!d->activeJob || d->activeJob->state == JobState::AwaitingPlot) {
            stepTaken = pumpPlots();
            // A job waiting for its plot press (restored so, or next after a
            // failure) does not hold up the jobs behind it.
            RvVantorJob *next = stepTaken || !d->activeJob ? nullptr : firstJobToWorkOn();
            if (next)
                d->activeJob = next;
        }
        if (!stepTaken)
            pumpActiveJob();
    }

    d->pumpRunning = false;
    if (d->pumpAgain) {
        d->pumpAgain = false;
        // Goes through the event loop, so the next step begins after this one has fully unwound.
        QMetaObject::invokeMethod(this, &RvVantorJobQueue::pump, Qt::QueuedConnection);
    }
}

RvVantorJob *RvVantorJobQueue::firstJobToWorkOn() const
{
    for (const auto &job : d->jobs) {
        if (job->state != JobState::AwaitingPlot && job->state != JobState::Failed)
            return job.get();
    }
    return nullptr;
}

// Returns true when plots have used up this pump, even if the start was refused; false lets the
// queue go on with other jobs. Jobs the user pressed come before automatic starts, which skip
// those that require a press.
bool RvVantorJobQueue::pumpPlots()
{
    RvVantorJob *candidate = nullptr;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::AwaitingPlot && job->plotNowRequested) {
            candidate = job.get();
            break;
        }
    }
    if (!candidate && autoStartPlotEnabled()) {
        for (const auto &job : d->jobs) {
            if (job->state == JobState::AwaitingPlot && !job->requiresManualPlot && !job->awaitPlotPress) {
                candidate = job.get();
                break;
            }
        }
    }
    if (!candidate)
        return false;

    const QString running = d->link ? d->link->currentSdFile() : QString();
    // The plotter is already drawing this job's file, so the job is taken over as Plotting and no
    // second start is sent.
    if (!running.isEmpty() && !candidate->uploadedSdFileName.isEmpty()
        && rv::plotter::sameSdPath(running, candidate->uploadedSdFileName)) {
        candidate->plotNowRequested = false;
        d->activeJob = candidate;
        setJobState(candidate, JobState::Plotting);
        return true;
    }
    // Another file is running: the pump ends here and the candidate keeps its request for a later
    // one.
    if (!running.isEmpty())
        return true;
    if (machineState() != QLatin1String("Idle"))
        return false;
    // The link exists at this point: without it machineState() is empty and the Idle test above
    // has failed.
    startQueuedPlot(candidate);
    return true;
}

void RvVantorJobQueue::startQueuedPlot(RvVantorJob *job)
{
    const rv::plotter::PlotStartResult result
        = d->link->requestPlotStart(job->uploadedSdFileName, rv::plotter::PlotStartOrigin::QueueAuto);
    // Cleared before the result is looked at, so a refused start is not repeated by the next pump.
    job->plotNowRequested = false;
    if (!result.accepted) {
        emitToast(result.reason, ToastSeverity::Error);
        return;
    }
    job->plotAttemptId = result.attemptId;
    d->activeJob = job;
    setJobState(job, JobState::Plotting);
}

void RvVantorJobQueue::pumpActiveJob()
{
    RvVantorJob *job = d->activeJob;
    if (!job)
        return;
    const bool systemBusy = modalShown(&QueueModalState::hasSystemBusyModal);
    // The wait is over once both causes are gone, the busy modal and the generation hold. The job
    // then runs through the Queued steps below in the same call.
    if (job->state == JobState::WaitingForModal && !systemBusy && generationHoldReason(job) == 0) {
        d->heldJobs.remove(job->id);
        setJobStateDirectly(job, JobState::Queued);
    }
    if (job->state != JobState::Queued)
        return;

    // A job that is not processed automatically gives up the active place and stays queued.
    if (!job->autoProcess) {
        d->activeJob = nullptr;
        return;
    }
    if (systemBusy) {
        setJobState(job, JobState::WaitingForModal);
        return;
    }
    if (job->payloadReady) {
        // The G-code is there, so generation is skipped. The flag is used up here; retry sets it
        // again for upload jobs.
        job->payloadReady = false;
        if (modalShown(&QueueModalState::hasUserReviewModal))
            emit dismissUserReviewModalsRequested();
        uploadWhenPlotterIdle(job, false);
        return;
    }
    if (holdIfNeeded(job))
        return;
    setJobState(job, JobState::GeneratingGCode);
    armGenerationWatchdog(job);
    // Holds are tested a second time, because the signals sent by setJobState can run code that
    // brings one about.
    startGenerationUnlessHeld(job);
}

// Makes G-code for the next job while the active one uploads or plots. It looks one job deep: past
// the active and failed jobs, the first one found decides. With A active, B failed, C and D
// queued, C is generated; if C already has its payload, D is not tried.
void RvVantorJobQueue::pregenerateNext()
{
    if (!pregenerateEnabled() || modalShown(&QueueModalState::hasSystemBusyModal))
        return;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::GeneratingGCode)
            return;
    }
    for (const auto &job : d->jobs) {
        if (job.get() == d->activeJob || job->state == JobState::Failed)
            continue;
        if (job->state == JobState::Queued && !job->payloadReady && generationHoldReason(job.get()) == 0) {
            setJobState(job.get(), JobState::GeneratingGCode);
            armGenerationWatchdog(job.get());
            startGenerationUnlessHeld(job.get());
        }
        return;
    }
}

void RvVantorJobQueue::releaseGenerationHolds()
{
    const bool systemBusy = modalShown(&QueueModalState::hasSystemBusyModal);
    bool released = false;
    for (const auto &job : d->jobs) {
        if (!d->heldJobs.contains(job->id))
            continue;
        // The job has moved on by another way, so its entry is stale and only the entry is
        // dropped.
        if (job->state != JobState::WaitingForModal) {
            d->heldJobs.remove(job->id);
            continue;
        }
        if (generationHoldReason(job.get()) != 0)
            continue;
        d->heldJobs.remove(job->id);
        released = true;
        // The active job stays in WaitingForModal while a busy modal is up. No longer in heldJobs,
        // it is picked up by onModalRegistryChanged when that modal closes.
        if (!(job.get() == d->activeJob && systemBusy))
            setJobStateDirectly(job.get(), JobState::Queued);
    }
    // Drops the ids of jobs that have left the queue.
    d->heldJobs.removeIf([this](const QUuid &id) { return !d->find(id); });

    if (!released && (editorSuspended() || unsavedAuthoredWork())) {
        updateBanner();
        return;
    }
    updateBanner();
    emit changed();
    RvVantorJob *active = d->activeJob;
    if (active && (active->state == JobState::Uploading || active->state == JobState::Plotting))
        pregenerateNext();
    else if (!active || active->state == JobState::Queued)
        pump();
}

void RvVantorJobQueue::onModalRegistryChanged()
{
    const bool suspended = editorSuspended();
    // Runs when the editor has just stopped being suspended, or when any job is held. Queued, so
    // the release does not happen inside the registry's own notification.
    if ((d->lastEditorSuspension && !suspended) || !d->heldJobs.isEmpty())
        QMetaObject::invokeMethod(this, &RvVantorJobQueue::releaseGenerationHolds, Qt::QueuedConnection);
    d->lastEditorSuspension = suspended;

    RvVantorJob *active = d->activeJob;
    // Held jobs are left to releaseGenerationHolds; what follows is for an active job that waited
    // for a busy modal alone.
    if (!active || d->heldJobs.contains(active->id))
        return;
    if (active->state == JobState::WaitingForModal && !modalShown(&QueueModalState::hasSystemBusyModal)) {
        setJobStateDirectly(active, JobState::Queued);
        pump();
    }
}

// Jobs that wait for nothing get an empty text, which clears an earlier reason.
void RvVantorJobQueue::refreshHoldReasons()
{
    for (const auto &job : d->jobs) {
        QString text;
        if (d->heldJobs.contains(job->id) && job->state == JobState::WaitingForModal) {
            const int reason = generationHoldReason(job.get());
            if (reason == 1)
                text = tr("Waiting — Template Editor is open");
            else if (reason == 2)
                text = tr("Waiting — save or discard Template Editor changes");
            else if (reason == 3)
                text = tr("Waiting — the G-code you are saving is made first");
        } else if (waitsForCardCheck(job.get())) {
            text = tr("Waiting — an earlier upload is being checked on the plotter's card");
        }
        job->setHoldReason(text);
    }
}

// The first matching case wins, from failed restores down to ready jobs without a reachable
// plotter. An empty text means no banner.
QString RvVantorJobQueue::bannerText()
{
    if (d->restoreFailureCount > 0)
        return d->restoreFailureCount == 1
            ? tr("1 saved job could not be restored — [Dismiss]")
            : tr("%1 saved jobs could not be restored — [Dismiss]").arg(d->restoreFailureCount);
    if (d->diskFull) {
        if (storageBytesUsed() > d->diskBudget)
            return tr("Vantor queue is full — cancel old jobs to free space");
        // Usage is back within the budget, so the flag is dropped here; asking for the text can
        // therefore change state.
        d->diskFull = false;
    }
    // Reached at exactly 20 jobs; 19 show nothing.
    if (count() >= kLargeQueueJobs)
        return tr("Vantor queue is large (%1 jobs) — pause Vantor?").arg(count());
    for (const auto &job : d->jobs) {
        if (!d->heldJobs.contains(job->id) || job->state != JobState::WaitingForModal)
            continue;
        const int reason = generationHoldReason(job.get());
        if (reason == 2)
            return tr("Waiting for you to save or discard your Template Editor changes.");
        if (reason == 1)
            return tr("Waiting for the Template Editor to close.");
    }
    if (d->plotterWaitBannerArmed && d->activeJob && d->activeJob->state == JobState::WaitingForPlotter)
        return count() == 1 ? tr("Connect your plotter — 1 job waiting")
                            : tr("Connect your plotter — %1 jobs waiting").arg(count());
    const bool reachable
        = d->link && (d->link->isTransportReadyForUpload(0) || d->link->isTransportReadyForUpload(1));
    if (!reachable) {
        int waiting = 0;
        for (const auto &job : d->jobs) {
            if (job->state == JobState::ReadyToUpload && job->origin == RvVantorJob::Origin::Shopify)
                ++waiting;
        }
        if (waiting > 0)
            return tr("%n job(s) waiting for a reachable plotter — connect USB or WiFi", nullptr, waiting);
    }
    return {};
}

void RvVantorJobQueue::updateBanner()
{
    // Done before the early return, since a job's hold text can change while the banner stays the
    // same.
    refreshHoldReasons();
    const QString text = bannerText();
    const bool active = !text.isEmpty();
    if (active == d->bannerActive && text == d->bannerReason)
        return;
    d->bannerActive = active;
    d->bannerReason = text;
    emit bannerChanged();
}

void RvVantorJobQueue::onAutoProcessChanged()
{
    emit autoProcessEnabledChanged();
    pump();
}

void RvVantorJobQueue::onAutoStartPlotChanged(bool enabled)
{
    emit autoStartPlotEnabledChanged();
    RvVantorJob *active = d->activeJob;
    // An upload already under way is told of the new setting, so it applies to that job too,
    // unless the job waits for a press or is not processed automatically.
    if (d->link && active && active->state == JobState::Uploading && active->autoProcess
        && !active->awaitPlotPress)
        d->link->setAutoTriggerPlotRequested(enabled);
    pump();
}

}  // namespace rv::queue
