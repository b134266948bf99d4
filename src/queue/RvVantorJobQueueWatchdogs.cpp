// Single-shot watchdogs over the states that wait on a peer. None is ever
// stopped: each holds a weak reference to the queue and, when it fires,
// checks again that its job is still the one and in the state it guards.
#include "queue/RvVantorJobQueue.h"

#include <QPointer>
#include <QTimer>

#include "plotter/JNetworkManager.h"
#include "plotter/UploadSessions.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

template <typename Handler> void armFor(RvVantorJobQueue *queue, int periodMs, Handler handler)
{
    const QPointer<RvVantorJobQueue> self(queue);
    QTimer::singleShot(periodMs, queue, [self, handler] {
        if (self)
            handler(self.data());
    });
}

}  // namespace

void RvVantorJobQueue::setTimings(const Timings &timings)
{
    d->timings = timings;
}

const RvVantorJobQueue::Timings &RvVantorJobQueue::timings() const
{
    return d->timings;
}

void RvVantorJobQueue::armGenerationWatchdog(RvVantorJob *job)
{
    const quint64 token = ++job->generationToken;
    const QUuid id = job->id;
    armFor(this, d->timings.generationTimeoutMs,
        [id, token](RvVantorJobQueue *queue) { queue->onGenerationTimeout(id, token); });
}

void RvVantorJobQueue::onGenerationTimeout(const QUuid &jobId, quint64 token)
{
    RvVantorJob *job = d->find(jobId);
    if (!job || job->generationToken != token || job->state != JobState::GeneratingGCode
        || job->cancelRequested)
        return;
    // A job waiting for the user's margin answer waits without limit.
    if (d->marginDecision.open && d->marginDecision.jobId == jobId)
        return;
    failJob(job, tr("Generation timed out"));
}

void RvVantorJobQueue::armPlotterReadyWatchdog(RvVantorJob *job)
{
    const QUuid id = job->id;
    armFor(this, d->timings.plotterReadyTimeoutMs,
        [id](RvVantorJobQueue *queue) { queue->onPlotterReadyTimeout(id); });
}

void RvVantorJobQueue::onPlotterReadyTimeout(const QUuid &jobId)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::WaitingForPlotter)
        return;
    if (machineState() == QLatin1String("Idle")) {
        d->plotterWaitBannerArmed = false;
        updateBanner();
        enterUploading(job);
        return;
    }
    // No plotter is linked: the job goes on waiting for one. Failing it with
    // the reset text would blame a plotter that never answered.
    if (!plotterLinked()) {
        qCInfo(rv::tools::logVantor).noquote()
            << "plotter-ready: no plotter linked; job keeps waiting" << job->idString();
        armPlotterReadyWatchdog(job);
        return;
    }
    failJob(job, tr("Plotter did not become ready (it may have reset). Reconnect and retry."));
}

void RvVantorJobQueue::armPostUploadWatchdog(RvVantorJob *job)
{
    const QUuid id = job->id;
    armFor(this, d->timings.postUploadReadyTimeoutMs,
        [id](RvVantorJobQueue *queue) { queue->onPostUploadTimeout(id); });
}

void RvVantorJobQueue::onPostUploadTimeout(const QUuid &jobId)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::Uploading)
        return;
    if (machineState() == QLatin1String("Idle") || !job->readyWatchdogExtended) {
        job->readyWatchdogExtended = true;
        if (d->link)
            d->link->requestMachineStatQuery();
        armPostUploadWatchdog(job);
        return;
    }
    failJob(job, tr("Plotter did not become ready after upload. Reconnect and retry."));
}

void RvVantorJobQueue::armOverwriteAnswerWatchdog(RvVantorJob *job)
{
    const QUuid id = job->id;
    const quint64 sessionId = job->uploadRequestId;
    armFor(this, d->timings.overwriteAnswerTimeoutMs,
        [id, sessionId](RvVantorJobQueue *queue) { queue->onOverwriteAnswerTimeout(id, sessionId); });
}

// The question is declined before the job fails, and the job lets go of its
// session first, so the link is free when the failure moves the queue on.
void RvVantorJobQueue::onOverwriteAnswerTimeout(const QUuid &jobId, quint64 sessionId)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::Uploading || job->uploadRequestId != sessionId
        || !d->link || d->link->uploadSessionId() != sessionId
        || d->link->uploadSessions().phase() != rv::plotter::UploadSessions::Phase::AwaitingConsent)
        return;
    qCWarning(rv::tools::logVantor).noquote()
        << "replace question of upload session" << sessionId << "went unanswered → Failed" << job->idString();
    job->uploadRequestId = 0;
    d->link->cancelUploadRequest(sessionId);
    failJob(job,
        tr("Nobody answered whether to replace the file on the plotter, so it was not uploaded. Retry to "
           "upload it again."));
}

void RvVantorJobQueue::armPlotterWaitBanner(RvVantorJob *job)
{
    const QUuid id = job->id;
    armFor(this, d->timings.plotterWaitBannerMs,
        [id](RvVantorJobQueue *queue) { queue->onPlotterWaitBannerDue(id); });
}

void RvVantorJobQueue::onPlotterWaitBannerDue(const QUuid &jobId)
{
    const RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::WaitingForPlotter)
        return;
    d->plotterWaitBannerArmed = true;
    updateBanner();
}

void RvVantorJobQueue::armLinkLossGrace(RvVantorJob *job)
{
    const QUuid id = job->id;
    armFor(this, d->timings.plotLinkLossGraceMs,
        [id](RvVantorJobQueue *queue) { queue->onLinkLossGraceExpired(id); });
}

void RvVantorJobQueue::onLinkLossGraceExpired(const QUuid &jobId)
{
    const RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::Plotting
        || machineState() != QLatin1String("Unknown"))
        return;
    // The plot goes on at the machine; its end is learned when the link is back.
    qInfo().noquote() << "RvVantorJobQueue: connection lost during plot — plot continues"
                      << "on the machine; job kept Plotting, auto-recovering the link."
                      << "job=" + job->idString();
}

}  // namespace rv::queue
