// Upload and plot of the active job through the plotter link: the request,
// the upload session, the plot start and the check that the plot finished.
// Every slot re-checks the active job and its ids, so late or foreign link
// signals change nothing.
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "plotter/CardFileCheck.h"
#include "plotter/JNetworkManager.h"
#include "plotter/PlotStart.h"
#include "plotter/RvUploadTransportManager.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadRequest.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "settings/JSettings.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

// Only marked for translation here, under the class's context; the text is looked up by tr() where
// the job fails, so it follows the language in use then.
const char *const kUnverifiableCompletion = QT_TRANSLATE_NOOP("rv::queue::RvVantorJobQueue",
    "Could not verify plot completion (SD card not readable). "
    "Retry if the plot did not finish.");

QString unverifiedUploadText(const QString &cardName)
{
    return RvVantorJobQueue::tr("Upload finished but could not be verified — press Plot to start: %1")
        .arg(cardName);
}

}  // namespace

// List order decides, so this is the next job to run. Failed jobs stay in the list until something
// removes them and are passed over.
RvVantorJob *RvVantorJobQueue::firstJobNotFailed() const
{
    for (const auto &job : d->jobs) {
        if (job->state != JobState::Failed)
            return job.get();
    }
    return nullptr;
}

// Returns false when the job didn't get to upload: the transport isn't ready, or the request
// failed at once. A job held for a card check counts as true although it is back in ReadyToUpload.
// The job must be the active one, since requestActiveUpload() reads d->activeJob and not this
// argument.
bool RvVantorJobQueue::enterUploading(RvVantorJob *job)
{
    const bool ready = d->link && d->link->isTransportReadyForUpload(job->transport);
    if (!ready) {
        qCWarning(rv::tools::logVantor).noquote()
            << "enterUploading: transport" << job->transport << "not ready — job" << job->id.toString()
            << "stays in ReadyToUpload";
        setJobState(job, JobState::ReadyToUpload);
        // A job without a transport must not keep the active place, or it would block the others
        // while it waits.
        if (job == d->activeJob)
            d->activeJob = nullptr;
        emit changed();
        return false;
    }
    // Tested before the state changes, so a held job never shows as uploading.
    if (d->cardCheckId != 0) {
        holdUploadForCardCheck(job);
        return true;
    }
    setJobState(job, JobState::Uploading);
    requestActiveUpload();
    // The request can fail the job before it returns, for instance when the G-code file is gone,
    // so the state is read again. Preparing the next job makes sense only while this one really
    // uploads.
    if (job->state != JobState::Uploading)
        return false;
    pregenerateNext();
    return true;
}

// Every road into an upload comes here: a transfer now would take the line
// the card check's answers come on and leave the earlier upload unproven.
void RvVantorJobQueue::holdUploadForCardCheck(RvVantorJob *job)
{
    qCInfo(rv::tools::logVantor).noquote()
        << "the upload of job" << job->idString() << "waits for card check" << d->cardCheckId;
    // One entry per job: a second hold only refreshes the transport, which may have been chosen
    // anew since.
    const auto queued = std::find_if(d->uploadQueue.begin(), d->uploadQueue.end(),
        [job](const QueuedUpload &entry) { return entry.jobId == job->id; });
    if (queued == d->uploadQueue.end())
        d->uploadQueue.append(QueuedUpload {job->id, job->transport});
    else
        queued->transport = job->transport;
    setJobState(job, JobState::ReadyToUpload);
    updateBanner();
}

// Both parts are needed: an entry may outlive the state it was queued in, and a job can be in
// ReadyToUpload for other reasons, such as a transport that isn't ready.
bool RvVantorJobQueue::waitsForCardCheck(const RvVantorJob *job) const
{
    return d->cardCheckId != 0 && job->state == JobState::ReadyToUpload
        && std::any_of(d->uploadQueue.cbegin(), d->uploadQueue.cend(),
            [job](const QueuedUpload &entry) { return entry.jobId == job->id; });
}

// Uploads at once when the plotter is idle; otherwise the job waits, and onMachineStatChanged()
// starts the upload when Idle is reported. The job should be the active one, because that slot
// looks at no other.
void RvVantorJobQueue::uploadWhenPlotterIdle(RvVantorJob *job, bool bannerAfterDelay)
{
    if (machineState() == QLatin1String("Idle")) {
        enterUploading(job);
        return;
    }
    d->plotterWaitBannerArmed = false;
    setJobState(job, JobState::WaitingForPlotter);
    emitToast(tr("Connect your plotter to plot"), ToastSeverity::Info);
    // The state change and the toast run listeners, and the plotter may have become idle
    // meanwhile. Without this second look the job could wait for an Idle report that has already
    // passed.
    if (machineState() == QLatin1String("Idle")) {
        d->plotterWaitBannerArmed = false;
        updateBanner();
        enterUploading(job);
        return;
    }
    // Asks for a fresh status instead of waiting for the next change; the answer can reach the
    // waiting job through onMachineStatChanged().
    if (d->link)
        d->link->requestMachineStatQuery();
    if (bannerAfterDelay)
        armPlotterWaitBanner(job);
    armPlotterReadyWatchdog(job);
}

QString RvVantorJobQueue::uploadSourcePath(const RvVantorJob *job) const
{
    // The job's own G-code: the stored upload, or what its generation wrote.
    return job->kind == RvVantorJob::Kind::GCodeUpload ? QDir(jobFolderPath(job->id)).filePath(job->gcodePath)
                                                       : job->generatedGCodePath;
}

// Sends the active job's G-code to the link and keeps the request id, by which the later session
// signals are told apart from other uploads.
void RvVantorJobQueue::requestActiveUpload()
{
    RvVantorJob *job = d->activeJob;
    if (!d->link || !job)
        return;
    const QString path = uploadSourcePath(job);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // Sending nothing would leave the job uploading for ever.
        failJob(job, tr("Upload failed"));
        return;
    }
    // While this is set, uploadBlockReason() answers AutoUpload, so a user upload can't start in
    // between.
    d->link->setAutoUploadRequested(true);

    rv::plotter::UploadRequest request;
    request.sourcePath = path;
    // The global setting, the job's own flag and the absence of a required Plot press must all
    // agree. onUploadStateChanged() tests the same three when the upload completes, so the two
    // places have to change together.
    request.autoPlot = autoStartPlotEnabled() && job->autoProcess && !job->awaitPlotPress;
    request.jobId = job->id;
    // 1 means Wi-Fi; any other value goes over USB.
    request.transport
        = job->transport == 1 ? rv::plotter::RequestedTransport::Wifi : rv::plotter::RequestedTransport::Usb;
    request.origin = static_cast<rv::plotter::UploadOrigin>(job->uploadOrigin);
    request.overwrite = job->replaceConsented ? rv::plotter::OverwritePolicy::ReplaceConfirmed
                                              : rv::plotter::OverwritePolicy::ReplaceAndRecord;
    request.kind = rv::plotter::UploadKind::GCode;
    // The link may announce the session before requestUpload() returns. The flag tells
    // onUploadSessionStarted() that a session announced now belongs to this job; outside this
    // window it is somebody else's.
    d->uploadRequestInFlight = true;
    const quint64 requestId = d->link->requestUpload(request);
    d->uploadRequestInFlight = false;
    job->uploadRequestId = requestId;
    // Consent to replace a file holds for one request. A retry goes out as ReplaceAndRecord unless
    // consent is given again.
    job->replaceConsented = false;
}

// Returns false and leaves the job unchanged when the resolver says to wait. Otherwise the choice
// is stored in the job, and its number is the same 0 for USB or 1 for Wi-Fi used elsewhere.
// Without settings USB is preferred.
bool RvVantorJobQueue::chooseTransport(RvVantorJob *job)
{
    const bool usb = d->link && d->link->isTransportReadyForUpload(0);
    const bool wifi = d->link && d->link->isTransportReadyForUpload(1);
    const int preferred = d->settings ? d->settings->preferredUploadTransport() : 0;
    const auto choice = rv::plotter::RvUploadTransportManager::resolve(usb, wifi, preferred);
    if (choice == rv::plotter::RvUploadTransportManager::Resolution::Wait)
        return false;
    const int transport = static_cast<int>(choice);
    job->setTransport(transport);
    if (transport != preferred) {
        // One flag per direction, so a run of jobs on the fallback shows its message once. With
        // USB preferred and Wi-Fi chosen, the first job sets wifiFallbackToastShown and the next
        // ones stay quiet.
        bool &shown = transport == 1 ? d->wifiFallbackToastShown : d->usbFallbackToastShown;
        if (!shown) {
            shown = true;
            emitToast(transport == 1 ? rv::plotter::RvUploadTransportManager::wifiFallbackMessage()
                                     : rv::plotter::RvUploadTransportManager::usbFallbackMessage(),
                ToastSeverity::Info);
        }
    }
    return true;
}

void RvVantorJobQueue::retryReadyToUploadShopifyJobs()
{
    // Comes before the early returns, so the banner is brought up to date even when no upload may
    // start.
    updateBanner();
    // Without a settings object this check is passed.
    if (d->settings && !(d->settings->vantorQueueAutoProcess() && d->settings->showControl()))
        return;
    if (machineState() != QLatin1String("Idle"))
        return;
    const RvVantorJob *active = d->activeJob;
    // An active job in another state, for instance one awaiting its plot, doesn't stop the retry
    // and gives up the active place below.
    if (active
        && (active->state == JobState::GeneratingGCode || active->state == JobState::Uploading
            || active->state == JobState::Plotting))
        return;
    for (const auto &job : d->jobs) {
        if (job->state != JobState::ReadyToUpload || job->origin != RvVantorJob::Origin::Shopify)
            continue;
        if (!chooseTransport(job.get()))
            continue;
        // Set before enterUploading(), which works on the active job. One job is tried per call,
        // since the link carries one queue upload at a time; jobs without a usable transport are
        // passed over.
        d->activeJob = job.get();
        enterUploading(job.get());
        updateBanner();
        return;
    }
}

// Only the job's own request makes its session: an upload the user or the
// link starts while the job uploads is not the job's.
void RvVantorJobQueue::onUploadSessionStarted(qulonglong sessionId)
{
    RvVantorJob *job = d->activeJob;
    if (d->uploadRequestInFlight && job && job->state == JobState::Uploading)
        job->uploadRequestId = sessionId;
}

// The link carries the job's upload on under a new request.
void RvVantorJobQueue::onUploadRequestResent(qulonglong previousId, qulonglong requestId)
{
    RvVantorJob *job = d->activeJob;
    // An id of 0 stands for no request. Without that test a resend reported with 0 would match a
    // job that has no request yet.
    if (job && job->state == JobState::Uploading && previousId != 0 && job->uploadRequestId == previousId)
        job->uploadRequestId = requestId;
}

// The user answers the replace question in the window; nothing else would
// end a job whose question is never answered, so its watchdog runs from here.
void RvVantorJobQueue::onUploadOverwriteConfirmationRequired(qulonglong sessionId)
{
    RvVantorJob *job = d->activeJob;
    if (job && job->state == JobState::Uploading && job->uploadRequestId == sessionId)
        armOverwriteAnswerWatchdog(job);
}

void RvVantorJobQueue::onUploadRequestRefused(qulonglong requestId, const QString &reason)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Uploading || job->uploadRequestId != requestId)
        return;
    // Cleared before the job fails, so a late signal for this request no longer finds an owner.
    job->uploadRequestId = 0;
    failJob(job, reason);
}

// Ends the job for outcomes that close the session without a usable upload; successful ones are
// left to onUploadStateChanged(). The id comparison keeps sessions of other uploads from touching
// the job.
void RvVantorJobQueue::onUploadSessionFinished(qulonglong sessionId, int outcome, const QString &reason)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Uploading || job->uploadRequestId != sessionId)
        return;
    if (job->cancelRequested) {
        // Once a cancel is asked for, only these two outcomes end the job here; with any other it
        // stays until the upload state changes, where onUploadStateChanged() removes it.
        if (outcome != 5 && outcome != 3)
            return;
        job->uploadRequestId = 0;
        setJobState(job, JobState::Cancelled);
        removeJob(job, outcome == 3);
        return;
    }
    if (outcome == 0 || outcome == 1)
        return;  // the upload state's Completing takes it on
    // The data went out but could not be verified. That isn't a failure here: the Completing state
    // puts the job in AwaitingPlot with a warning.
    if (outcome == 4 && d->link && d->link->uploadUnverified())
        return;
    job->uploadRequestId = 0;
    if (outcome == 5) {
        setJobState(job, JobState::Cancelled);
        removeJob(job, false);
        return;
    }
    failJob(job, reason);
}

void RvVantorJobQueue::onUploadStateChanged()
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Uploading || !d->link)
        return;
    // The cancel wins over whatever the new state is, so an upload that completes after the user
    // gave up neither plots nor shows an error.
    if (job->cancelRequested) {
        setJobState(job, JobState::Cancelled);
        removeJob(job, true);
        return;
    }
    const rv::plotter::JNetworkManager::UploadState state = d->link->uploadState();
    if (state == rv::plotter::JNetworkManager::UploadState::Error) {
        const QString error = d->link->lastUploadError();
        failJob(job, error.isEmpty() ? tr("Upload failed") : error);
        return;
    }
    if (state != rv::plotter::JNetworkManager::UploadState::Completing)
        return;
    const bool unverified = d->link->uploadUnverified();
    // Worked out afresh, because the setting or the job may have changed since the request. An
    // unverified upload never plots by itself.
    const bool autoPlot = !unverified && !job->awaitPlotPress && autoStartPlotEnabled() && job->autoProcess;
    if (autoPlot) {
        // The job stays in Uploading until onAutoPlotTriggered() moves it to Plotting. The
        // watchdog covers the case that this signal never comes.
        armPostUploadWatchdog(job);
        return;
    }
    const QString cardName = d->link->lastCompletedUploadName();
    // From here on the card name identifies the job: plot signals, the card check and
    // unverifiedCardNames() all go by it.
    job->uploadedSdFileName = cardName;
    job->requiresManualPlot = unverified;
    // Three results are told apart: verified gives false and false, unverified gives a manual
    // plot, and unverified because the link dropped also asks for a check on the card later.
    job->uploadCheckPending = unverified && d->link->uploadVerifyInterrupted();
    if (job->uploadCheckPending) {
        emit job->metaChanged();
        setJobState(job, JobState::AwaitingPlot);
        emitToast(tr("The link to the plotter was lost before the upload could be checked: %1. It is checked "
                     "on the plotter's card once the plotter is back.")
                      .arg(cardName),
            ToastSeverity::Warning);
    } else if (unverified) {
        emit job->metaChanged();
        setJobState(job, JobState::AwaitingPlot);
        emitToast(unverifiedUploadText(cardName), ToastSeverity::Warning);
    } else {
        setJobState(job, JobState::AwaitingPlot);
        if (job->origin == RvVantorJob::Origin::Interactive)
            emitToast(tr("Upload complete: %1").arg(cardName), ToastSeverity::Info);
    }
    // A job waiting for its plot doesn't hold the active place, so the pump can start the next
    // one. onPlotStarted() makes it active again when its file is plotted.
    d->activeJob = nullptr;
    emit changed();
    pump();
}

RvVantorJob *RvVantorJobQueue::firstJobAwaitingCardCheck() const
{
    for (const auto &job : d->jobs) {
        if (job->awaitsCardCheck())
            return job.get();
    }
    return nullptr;
}

// Starts at most one check, for the first job that needs it, and tells whether one was started.
// While cardCheckId is set, enterUploading() holds all uploads until onCardFileChecked() clears
// it.
bool RvVantorJobQueue::checkPendingUpload()
{
    // The card is asked only while no upload or plot of the queue holds the link.
    const RvVantorJob *active = d->activeJob;
    if (!d->link || machineState() != QLatin1String("Idle") || d->link->uploadActive()
        || (active && (active->state == JobState::Uploading || active->state == JobState::Plotting)))
        return false;
    RvVantorJob *job = firstJobAwaitingCardCheck();
    if (!job)
        return false;
    const quint64 check = d->link->checkCardFile(uploadSourcePath(job), job->uploadedSdFileName);
    // The link took no check. Nothing has been recorded yet, so uploads aren't held and the job
    // can be tried again.
    if (check == 0)
        return false;
    qCInfo(rv::tools::logVantor).noquote()
        << "checking the upload of job" << job->idString() << "on the card, check" << check;
    d->cardCheckId = check;
    d->cardCheckJobId = job->id;
    return true;
}

void RvVantorJobQueue::onCardFileChecked(qulonglong checkId, int verdict, const QString &reason)
{
    // cardCheckId is 0 when no check runs, so a reported 0 would otherwise match.
    if (checkId == 0 || checkId != d->cardCheckId)
        return;
    // Must be cleared before pump() below, or the uploads it starts would be held for a check that
    // is over.
    d->cardCheckId = 0;
    // The uploads held for the check no longer say they wait for it.
    updateBanner();
    // The job is looked up by id, since it may have been removed while the check ran.
    RvVantorJob *job = d->find(std::exchange(d->cardCheckJobId, QUuid()));
    using Verdict = rv::plotter::CardFileCheck::Verdict;
    const auto said = static_cast<Verdict>(verdict);
    // An interrupted check says nothing about the file: the job keeps its pending flag and is
    // checked again when the plotter is next idle.
    if (job && job->awaitsCardCheck() && said != Verdict::Interrupted) {
        qCInfo(rv::tools::logVantor).noquote()
            << "upload check of job" << job->idString() << "verdict=" << verdict << "reason=" << reason;
        job->uploadCheckPending = false;
        // Only a verified file drops the need for a manual start; a failed or undecided check
        // keeps it. The fields are set directly, so the manifest is written below to carry the
        // verdict over a restart.
        job->requiresManualPlot = said != Verdict::Verified;
        emit job->metaChanged();
        persistManifest(job);
        emit changed();
        const QString cardName = job->uploadedSdFileName;
        if (said == Verdict::Failed) {
            failJob(job,
                tr("The upload did not reach the plotter's card as it was sent. Retry to upload it "
                   "again."));
        } else if (said == Verdict::Verified) {
            emitToast(tr("Upload checked on the plotter: %1").arg(cardName), ToastSeverity::Info);
        } else {
            emitToast(unverifiedUploadText(cardName), ToastSeverity::Warning);
        }
    }
    pump();
}

void RvVantorJobQueue::onPlotCancelRequested(const QString &fileName)
{
    RvVantorJob *job = d->activeJob;
    // Compared through sameSdPath because the cancel may spell the card path differently from the
    // stored name.
    if (!job || job->state != JobState::Plotting || job->cancelRequested || fileName.isEmpty()
        || !rv::plotter::sameSdPath(fileName, job->uploadedSdFileName))
        return;
    qCInfo(rv::tools::logVantor).noquote()
        << "the plot of job" << job->idString() << "was cancelled by the user";
    // The link settles its pending plot start itself, as the user's cancel;
    // the job ends once the cancel has reached the plotter.
    job->cancelRequested = true;
    // With the id gone, the settling of the cancelled start no longer matches in
    // onPlotStartSettled(), which would otherwise report the user's cancel as a failed job.
    job->plotAttemptId = 0;
}

void RvVantorJobQueue::onPlotCancelSent(bool reached)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Plotting || !job->cancelRequested)
        return;
    if (reached) {
        setJobState(job, JobState::Cancelled);
        removeJob(job, true);
        return;
    }
    // The plotter may still be drawing: the job stays as it is, to be cancelled again.
    job->cancelRequested = false;
    emitToast(tr("The cancel did not reach the plotter: job '%1' may still be plotting. Press Cancel again, "
                 "or stop the plot at the plotter.")
                  .arg(job->shownName()),
        ToastSeverity::Error);
}

QStringList RvVantorJobQueue::unverifiedCardNames() const
{
    QStringList names;
    for (const auto &job : d->jobs) {
        // These are the files on the card whose content no check has confirmed and which wait for
        // the user to start them.
        if (job->state == JobState::AwaitingPlot && job->requiresManualPlot
            && !job->uploadedSdFileName.isEmpty())
            names.append(job->uploadedSdFileName);
    }
    return names;
}

void RvVantorJobQueue::onAutoPlotTriggered(const QString &fileName, qulonglong attemptId)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Uploading)
        return;
    // Name and attempt id are stored before the state changes, so listeners, and a plot start that
    // settles right away, find them in place.
    job->uploadedSdFileName = fileName;
    job->plotAttemptId = attemptId;
    setJobState(job, JobState::Plotting);
}

void RvVantorJobQueue::onPlotStartSettled(qulonglong attemptId, int outcome, const QString &reason, bool)
{
    RvVantorJob *job = d->activeJob;
    // plotConfirmed keeps a late answer from failing a plot already seen running; the attempt id
    // keeps out answers to an earlier start.
    if (!job || job->state != JobState::Plotting || job->plotConfirmed || job->plotAttemptId != attemptId)
        return;
    // 0 confirms the start and sets the time the duration counts from. 1 ends the job as done at
    // once. 2 fails it, and so does any other value unless the machine state is Unknown, when the
    // link may still come back.
    switch (outcome) {
    case 0:
        job->plotConfirmed = true;
        job->plotStartedAt = currentTimeUtc();
        return;
    case 1:
        job->plotConfirmed = true;
        // Any listing still on its way, or its timeout, then finds no check to finish and can't
        // judge a job that is gone.
        d->completionJobId = QUuid();
        d->completionListingId = 0;
        completeJob(job);
        return;
    case 2:
        break;
    default:
        if (machineState() == QLatin1String("Unknown"))
            return;  // the link is lost; the grace timer and its return decide
        break;
    }
    failJob(job,
        reason.isEmpty()
            ? tr("Could not confirm whether this plot ran. Check the plotter and the card before retrying.")
            : reason);
}

void RvVantorJobQueue::onPlotStarted(const QString &fileName)
{
    RvVantorJob *job = d->activeJob;
    if (job) {
        const bool follows = job->state == JobState::Uploading || job->state == JobState::AwaitingPlot
            || job->state == JobState::Plotting;
        // While a job is active a plot of another file is ignored here, even if a waiting job has
        // that file.
        if (!follows || job->uploadedSdFileName != fileName)
            return;
        job->plotConfirmed = true;
        // A restored job was started before this process, so the time of this signal isn't its
        // start and would give too short a duration.
        if (!job->restoredWhilePlotting)
            job->plotStartedAt = currentTimeUtc();
        setJobState(job, JobState::Plotting);
        return;
    }
    // A plot started at the machine or from the card view is adopted by the
    // job that waits with that file.
    for (const auto &waiting : d->jobs) {
        // Reached only without an active job. If several jobs wait with the same name, the first
        // in the list takes the plot.
        if (waiting->state != JobState::AwaitingPlot || waiting->uploadedSdFileName != fileName)
            continue;
        d->activeJob = waiting.get();
        waiting->plotConfirmed = true;
        waiting->plotStartedAt = currentTimeUtc();
        setJobState(waiting.get(), JobState::Plotting);
        emit changed();
        return;
    }
}

void RvVantorJobQueue::onPlotEnded(const QString &fileName)
{
    RvVantorJob *job = d->activeJob;
    // The end of a plot doesn't say whether it finished or broke off, so the card's listing has to
    // decide.
    if (job && job->state == JobState::Plotting && job->uploadedSdFileName == fileName)
        beginCompletionCheck(job);
}

void RvVantorJobQueue::onPlotSucceeded(const QString &fileName)
{
    RvVantorJob *job = d->activeJob;
    if (!job || job->state != JobState::Plotting || job->uploadedSdFileName != fileName)
        return;
    // The link vouches for the success, so a completion check under way is dropped.
    d->completionJobId = QUuid();
    d->completionListingId = 0;
    completeJob(job);
}

void RvVantorJobQueue::completeJob(RvVantorJob *job)
{
    // The report reads the job's name and start time, so it comes before the drop, which destroys
    // the job. Callers must not touch the pointer afterwards.
    reportPlotComplete(job);
    setJobState(job, JobState::Done);
    dropCompletedJob(job);
}

// Asks for a fresh card listing and judges the plot by it in finishCompletionCheck().
// completionJobId and completionListingId mark the one check under way, and clearing them calls it
// off.
void RvVantorJobQueue::beginCompletionCheck(RvVantorJob *job)
{
    // The end signal and an Idle status can both lead here for one plot; the second must not
    // replace the listing already asked for.
    if (d->completionJobId == job->id && d->completionListingId != 0)
        return;
    d->completionJobId = job->id;
    d->completionListingId = 0;
    if (d->link) {
        // The link may answer before the request returns: keep that answer.
        d->completionRequestInFlight = true;
        d->earlyCompletionListing.reset();
        d->completionListingId = d->link->requestFileListRefresh();
        d->completionRequestInFlight = false;
    }
    const QPointer<RvVantorJobQueue> self(this);
    // The timer keeps the id and not the pointer, since the job may be destroyed before it fires.
    // It also covers a missing link or a listing that is never answered, either of which would
    // leave the job plotting.
    const QUuid jobId = job->id;
    QTimer::singleShot(d->timings.completionVerifyTimeoutMs, this, [self, jobId] {
        if (self)
            self->onCompletionCheckTimeout(jobId);
    });
    // The early answer is handled only now because its id couldn't be compared before: if listing
    // 7 is answered during the request, completionListingId becomes 7 only on return, and then the
    // two match.
    if (const auto early = std::exchange(d->earlyCompletionListing, std::nullopt))
        finishCompletionCheck(early->first, early->second);
}

void RvVantorJobQueue::onCompletionListReadyFor(qulonglong listingId, bool ok)
{
    if (d->completionRequestInFlight) {
        d->earlyCompletionListing = std::pair {quint64(listingId), ok};
        return;
    }
    finishCompletionCheck(listingId, ok);
}

void RvVantorJobQueue::finishCompletionCheck(quint64 listingId, bool ok)
{
    if (d->completionJobId.isNull() || d->completionListingId == 0 || listingId != d->completionListingId)
        return;
    RvVantorJob *job = d->activeJob;
    const bool checked = job && job->id == d->completionJobId && job->state == JobState::Plotting;
    // Cleared before the verdict, because failing or dropping the job pumps the queue and a new
    // check must find these free. The timer still running then has nothing to do.
    d->completionJobId = QUuid();
    d->completionListingId = 0;
    if (!checked)
        return;

    rv::plotter::sdFilesModel *model = d->link ? d->link->filemodel() : nullptr;
    // A file missing from a partial or depth-limited listing proves nothing, so such a listing
    // can't decide between finished and interrupted.
    const bool trustworthy = ok && model && model->listingComplete() && !model->treeDepthLimited();
    if (!trustworthy) {
        qCWarning(rv::tools::logVantor).noquote()
            << "onCompletionListReadyFor: listing not trustworthy"
            << "(ok=" << (ok ? "true" : "false") << ") → Failed" << job->idString();
        failJob(job, tr(kUnverifiableCompletion));
        return;
    }
    if (model->isCompleted(job->uploadedSdFileName)) {
        setJobState(job, JobState::Done);
        dropCompletedJob(job);
        return;
    }
    // No plot signal has come for this job since the restart, so the text speaks of a missing
    // record and doesn't claim an interruption.
    if (job->restoredWhilePlotting && !job->plotConfirmed) {
        failJob(job,
            tr("Vantor was closed while this job was plotting and the plotter has no record that it "
               "finished. Check the sheet before retrying."));
    } else {
        failJob(job,
            tr("Plot did not finish — it was interrupted (e.g. a power loss or reset). Retry to plot it "
               "again."));
    }
}

void RvVantorJobQueue::onCompletionCheckTimeout(const QUuid &jobId)
{
    // The timer isn't stopped when a listing answers; it finds the id cleared, or set to another
    // job, and does nothing.
    if (d->completionJobId != jobId)
        return;
    d->completionJobId = QUuid();
    d->completionListingId = 0;
    RvVantorJob *job = d->activeJob;
    if (!job || job->id != jobId || job->state != JobState::Plotting)
        return;
    qCWarning(rv::tools::logVantor).noquote()
        << "completion-verify timed out (SD not readable) → Failed" << job->idString();
    failJob(job, tr(kUnverifiableCompletion));
}

rv::plotter::PlotStartResult RvVantorJobQueue::requestJobPlotStart(
    RvVantorJob *job, rv::plotter::PlotStartOrigin origin)
{
    if (!d->link)
        return {false, 0, tr("No plotter connection.")};
    rv::plotter::PlotStartResult result = d->link->requestPlotStart(job->uploadedSdFileName, origin);
    // Kept so that onPlotStartSettled() can match the answer. A refused start leaves the former id
    // as it was.
    if (result.accepted)
        job->plotAttemptId = result.attemptId;
    return result;
}

// Puts the job in Failed with its reason and moves the queue on; the job stays in the list and
// shows up in failedJobs(). Since this can pump the queue, callers should expect the active job to
// have changed on return.
void RvVantorJobQueue::failJob(RvVantorJob *job, const QString &reason)
{
    job->failureReason = reason;
    emit job->metaChanged();
    closeMarginDecisionFor(job->id);
    // A job that has failed already just gets the new reason.
    if (job->state != JobState::Failed)
        setJobState(job, JobState::Failed);
    const bool wasActive = job == d->activeJob;
    // The job must be in Failed by now, or firstJobNotFailed() could hand the same job back.
    if (wasActive)
        d->activeJob = firstJobNotFailed();
    emitToast(tr("Job '%1' failed — %2").arg(job->shownName(), reason), ToastSeverity::Error);
    emit changed();
    updateBanner();
    if (wasActive && d->activeJob) {
        pump();
    } else if (!wasActive && d->activeJob
        && (d->activeJob->state == JobState::Uploading || d->activeJob->state == JobState::Plotting)) {
        // The failed job may have been the one prepared ahead; while the active one uploads or
        // plots there is time to prepare another.
        pregenerateNext();
    }
}

void RvVantorJobQueue::reportPlotComplete(RvVantorJob *job)
{
    QString duration;
    if (job->plotStartedAt.isValid()) {
        // The wall clock can be set back during a plot; the floor of 0 avoids a negative duration.
        const qint64 seconds = std::max<qint64>(0, job->plotStartedAt.secsTo(currentTimeUtc()));
        // Minutes aren't split into hours, and seconds are padded to two digits: 125 seconds read
        // 2:05 and 3725 read 62:05.
        duration = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    const QString cardName = job->uploadedSdFileName;
    qCInfo(rv::tools::logVantor).noquote()
        << "Plot complete:" << cardName
        << (duration.isEmpty() ? QString() : QStringLiteral("(%1)").arg(duration))
        << "job=" + job->idString();
    // Completion is logged for all origins, but only jobs started from the interface get a toast.
    if (job->origin != RvVantorJob::Origin::Interactive)
        return;
    emitToast(
        duration.isEmpty() ? tr("Plotted: %1").arg(cardName) : tr("Plotted: %1 (%2)").arg(cardName, duration),
        ToastSeverity::Info);
}

// Removes the job from disk, list and index without choosing a new active job; that is left to the
// caller. The pointer is dead afterwards.
void RvVantorJobQueue::discardJob(RvVantorJob *job)
{
    // Copied because erasing the list entry destroys the job while its id is still being compared.
    const QUuid id = job->id;
    QDir(jobFolderPath(id)).removeRecursively();
    forgetGenerationFolder(id);
    if (d->activeJob == job)
        d->activeJob = nullptr;
    std::erase_if(d->jobs, [&id](const auto &entry) { return entry->id == id; });
    writeIndex();
}

void RvVantorJobQueue::dropCompletedJob(RvVantorJob *job)
{
    discardJob(job);
    // The active place is empty or points at another job now; the first unfailed one in the list
    // takes it, and the pump runs only if there is one.
    d->activeJob = firstJobNotFailed();
    emit changed();
    updateBanner();
    if (d->activeJob)
        pump();
}

// Reads the machine status for the active job: for a plotting job it may mean a lost link, an
// alarm or the end, for a waiting one the chance to upload. Otherwise an idle plotter lets the
// queue take its next step.
void RvVantorJobQueue::onMachineStatChanged(const QString &status)
{
    RvVantorJob *job = d->activeJob;
    if (job && job->state == JobState::Plotting) {
        if (status == QLatin1String("Unknown")) {
            // A lost link doesn't stop the plotter, so the job isn't failed yet; the grace timer
            // limits the wait.
            armLinkLossGrace(job);
            return;
        }
        // True while the link is still settling this job's own start. An id of 0 means no attempt
        // and must not match a link that reports 0 as well.
        const bool ownAttempt = d->link && job->plotAttemptId != 0
            && d->link->pendingPlotStartAttemptId() == job->plotAttemptId;
        if (status == QLatin1String("Alarm")) {
            if (job->restoredWhilePlotting && !job->plotConfirmed) {
                failJob(job,
                    tr("Vantor was closed while this job was plotting and the machine is now in alarm. Check "
                       "the sheet before retrying."));
                return;
            }
            // An alarm while homing before the run: the link settles its attempt.
            if (ownAttempt && d->link->isPlotStartAwaitingHoming())
                return;
            // Copied first, because failing the job pumps the queue. The job fails before the
            // attempt is settled, so the settling finds it no longer plotting and the alarm stays
            // the reason shown.
            const quint64 attempt = job->plotAttemptId;
            failJob(job, tr("Plot stopped: machine alarm"));
            if (ownAttempt)
                d->link->settlePendingPlotStart(
                    attempt, tr("The machine alarmed before the plot start was confirmed."));
            return;
        }
        // Idle while a card file is still open isn't taken as the end of the plot.
        if (status == QLatin1String("Idle") && d->link && d->link->currentSdFile().isEmpty()) {
            // Idle with the job's own start unconfirmed may simply come before the plotter begins,
            // so onPlotStartSettled() decides. A confirmed plot, or one with no pending attempt
            // such as a restored job, is checked on the card.
            if (job->plotConfirmed || !ownAttempt)
                beginCompletionCheck(job);
        }
        return;
    }
    if (job && job->state == JobState::WaitingForPlotter && status == QLatin1String("Idle")) {
        // Disarmed before the upload starts, so the delayed notice about a missing plotter doesn't
        // appear over a running transfer.
        d->plotterWaitBannerArmed = false;
        updateBanner();
        enterUploading(job);
        return;
    }
    // A job awaiting its plot holds nothing: the idle plotter may take the
    // next step, as with no job at all. An upload still to be checked is
    // checked now, whatever the active job waits for.
    if ((!job || job->state == JobState::AwaitingPlot || firstJobAwaitingCardCheck())
        && status == QLatin1String("Idle"))
        pump();
}

}  // namespace rv::queue
