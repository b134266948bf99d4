/*
 * Settles what happens when a new upload carries the name of a file that a queued job already has:
 * it is refused, or the user is asked and the job then gets the new file. Card names are looked up
 * in a reservation list rebuilt from the jobs on each call. A job awaiting its plot is asked about
 * through pendingReplace, which carries the new bytes; jobs that haven't sent their file yet go
 * through pendingDuplicates, whose sources are read on confirmation. An answer counts only with
 * the token of the open question, and the jobs' states are checked again then, because the queue
 * moves on meanwhile.
 */
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

#include "queue/QueueFiles.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;
using rv::plotter::SdReservation;

// The list follows the job order with the open question's entry last, so a job holding the name is
// found before the question about it.
const SdReservation *firstNamed(const QList<SdReservation> &reservations, const QString &name)
{
    for (const SdReservation &entry : reservations) {
        if (entry.fileName == name)
            return &entry;
    }
    return nullptr;
}

// Passes over entries that are merely reserved. If one job awaits its plot with a.nc and a later
// one is uploading a.nc, firstNamed() finds the former and this finds the latter.
const SdReservation *inUseNamed(const QList<SdReservation> &reservations, const QString &name)
{
    for (const SdReservation &entry : reservations) {
        if (entry.fileName == name && entry.hold == SdReservation::Hold::InUse)
            return &entry;
    }
    return nullptr;
}

}  // namespace

// Computed from the jobs' current states and stored nowhere, so a result is only right until a job
// changes state. A null excludeJobId leaves no job out.
QList<SdReservation> RvVantorJobQueue::sdReservations(const QUuid &excludeJobId) const
{
    QList<SdReservation> reservations;
    for (const auto &job : d->jobs) {
        if (!excludeJobId.isNull() && job->id == excludeJobId)
            continue;
        QString name = job->uploadedSdFileName;
        // A G-code job may be uploading before its card name is recorded; its own file name stands
        // in, so the name counts as taken from the start of the transfer.
        if (name.isEmpty() && job->kind == RvVantorJob::Kind::GCodeUpload
            && job->state == JobState::Uploading)
            name = job->gcodePath;
        if (name.isEmpty())
            continue;
        switch (job->state) {
        case JobState::Uploading:
        case JobState::Plotting:
            reservations.append(
                {name, job->id, SdReservation::Hold::InUse, job->state == JobState::Plotting});
            break;
        case JobState::AwaitingPlot:
            reservations.append({name, job->id, SdReservation::Hold::Reserved, false});
            break;
        case JobState::Queued:
        case JobState::WaitingForModal:
        case JobState::ReadyToUpload:
        case JobState::WaitingForPlotter:
            // After a confirmed replacement the job is back in Queued but keeps its old
            // uploadedSdFileName. This flag keeps that name reserved until the new file is sent;
            // without it, the job in these states would hold no name.
            if (job->replaceConsented)
                reservations.append({name, job->id, SdReservation::Hold::Reserved, false});
            break;
        default:
            break;
        }
    }
    // An open question reserves its name too, whatever has become of the job. While that job still
    // awaits its plot, the same name appears in the list twice.
    if (d->pendingReplace && d->pendingReplace->jobId != excludeJobId) {
        reservations.append(
            {d->pendingReplace->fileName, d->pendingReplace->jobId, SdReservation::Hold::Reserved, false});
    }
    return reservations;
}

// Despite the name, this includes reserved files as well as those being uploaded or plotted, and a
// name can occur more than once.
QStringList RvVantorJobQueue::inUseSdFileNames(const QUuid &excludeJobId) const
{
    QStringList names;
    for (const SdReservation &entry : sdReservations(excludeJobId))
        names.append(entry.fileName);
    return names;
}

void RvVantorJobQueue::refuseHeldName(const QString &cardName, bool plotting)
{
    const QString message = plotting ? tr("\"%1\" is plotting now and can't be replaced.")
                                     : tr("\"%1\" is being uploaded now and can't be replaced.");
    refuseUpload(cardName, message.arg(cardName), plotting ? tr("plotting now") : tr("being uploaded now"));
}

void RvVantorJobQueue::refuseAsWaiting(const QString &cardName)
{
    refuseUpload(cardName,
        tr("\"%1\" is waiting in the queue. Remove it from the queue or rename the file.").arg(cardName),
        tr("waiting in the queue"));
}

// Returns true once the upload has been dealt with, whether refused, failed or turned into a
// question, and the caller must then drop it. False means that no job stands in the way. The order
// of the tests matters: a file in use can't be replaced at all, so that is ruled out before any
// question is considered.
bool RvVantorJobQueue::resolveQueuedNameConflict(const QString &sourcePath, const QString &cardName,
    qint64 size, const QString &displayName, bool autoStartPlot, int transport, int uploadOrigin)
{
    const QList<SdReservation> reservations = sdReservations(QUuid());
    if (const SdReservation *inUse = inUseNamed(reservations, cardName)) {
        refuseHeldName(cardName, inUse->plotting);
        return true;
    }
    // Has to come before the holder lookup: the open question is itself in the reservations, and
    // the user would get the general "waiting in the queue" text instead.
    if (d->pendingReplace && d->pendingReplace->fileName == cardName) {
        refuseUpload(cardName, tr("\"%1\" is waiting for your answer about replacing it.").arg(cardName),
            tr("waiting for your answer about replacing it"));
        return true;
    }
    const SdReservation *holder = firstNamed(reservations, cardName);
    if (!holder) {
        // A job that has not sent its file yet holds no card name, but the
        // same file queued again would be uploaded twice.
        if (const RvVantorJob *waiting = waitingUploadNamed(cardName))
            return noteQueuedDuplicate(waiting, sourcePath, cardName, displayName, uploadOrigin);
        return false;
    }

    const RvVantorJob *waiting = d->find(holder->jobId);
    // A question is asked only for a job awaiting its plot, only for upload origin 0, and only
    // while no other question is open. A job back in Queued after an earlier replacement still
    // holds its name, for example, and leads to a refusal here.
    if (!waiting || waiting->state != JobState::AwaitingPlot || uploadOrigin != 0 || d->pendingReplace) {
        refuseAsWaiting(cardName);
        return true;
    }

    // The content is read now and kept in the question, so a later confirmation installs what the
    // user chose even if the source has changed or gone by then.
    QFile source(sourcePath);
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    // Comparing with the size the caller measured catches a file that changed or was read only in
    // part: 900 bytes read where 1000 were expected ends in the error.
    if (!source.isOpen() || bytes.size() != size) {
        emitToast(tr("Couldn't queue upload: source file '%1' became unavailable").arg(sourcePath),
            ToastSeverity::Error);
        return true;
    }

    PendingReplace question;
    question.token = QUuid::createUuid();
    question.jobId = waiting->id;
    question.fileName = cardName;
    question.displayName = displayName;
    question.bytes = bytes;
    question.autoStartPlot = autoStartPlot;
    question.transport = transport;
    question.uploadOrigin = uploadOrigin;
    // Set before the signal, so a slot that answers at once finds the question and its token.
    d->pendingReplace = question;
    qCInfo(rv::tools::logVantor).noquote()
        << "replace: asking before replacing queued job" << waiting->idString() << "file=" << cardName;
    emit replaceQueuedFileConfirmationRequired(cardName, question.token);
    return true;
}

// False lets the upload from the controls go ahead. Only names in the reservations stop it; a
// queued job that hasn't sent its file yet holds none, so it doesn't get in the way here.
bool RvVantorJobQueue::checkControlsUploadConflict(const QString &sourcePath)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    if (fileName.isEmpty() || fileName == QLatin1String(kManifestFile))
        return false;
    const QList<SdReservation> reservations = sdReservations(QUuid());
    const SdReservation *holder = firstNamed(reservations, fileName);
    if (!holder)
        return false;
    const RvVantorJob *holdingJob = d->find(holder->jobId);
    const int transport = holdingJob ? holdingJob->transport : 0;
    if (!checkUploadLimits(sourcePath))
        return true;
    return resolveQueuedNameConflict(
        sourcePath, fileName, QFileInfo(sourcePath).size(), fileName, false, transport, 0);
}

void RvVantorJobQueue::declineReplaceQueued(const QUuid &token)
{
    if (d->pendingReplace && !token.isNull() && token == d->pendingReplace->token)
        d->pendingReplace.reset();
}

// Unlike declineReplaceQueued(), this ends the question from the queue's side, so it announces the
// token for whoever is showing it. The token is copied first because reset() destroys it.
void RvVantorJobQueue::withdrawReplaceQuestion()
{
    if (!d->pendingReplace)
        return;
    const QUuid token = d->pendingReplace->token;
    d->pendingReplace.reset();
    emit replaceQueuedQuestionWithdrawn(token);
}

// Changes only the job it is given and neither saves nor signals, which lets replacementManifest()
// run it on a scratch copy. The id and uploadedSdFileName are left alone, so the job keeps its
// folder and its claim on the card name.
void RvVantorJobQueue::applyReplacement(RvVantorJob *job, const PendingReplace &question) const
{
    job->jobName = question.displayName;
    job->kind = RvVantorJob::Kind::GCodeUpload;
    job->gcodePath = question.fileName;
    job->transport = question.transport;
    job->uploadOrigin = question.uploadOrigin;
    job->autoStartPlot = question.autoStartPlot;
    job->autoProcess = true;
    job->csvData.clear();
    job->templateData.clear();
    job->generatedGCodePath.clear();
    job->failureReason.clear();
    job->requiresManualPlot = false;
    job->awaitPlotPress = true;
    job->cancelRequested = false;
    job->payloadReady = true;
    job->replaceConsented = true;
    job->plotAttemptId = 0;
    job->plotNowRequested = false;
    job->plotConfirmed = false;
    job->restoredWhilePlotting = false;
    job->state = JobState::Queued;
}

// Works on a copy made through the manifest's own JSON, so the live job stays as it was until the
// new files are in place. An empty result makes the staging step fail.
QByteArray RvVantorJobQueue::replacementManifest(const RvVantorJob *job, const PendingReplace &question) const
{
    const std::unique_ptr<RvVantorJob> scratch = RvVantorJob::fromManifestJson(job->toManifestJson());
    if (!scratch)
        return {};
    applyReplacement(scratch.get(), question);
    return QJsonDocument(scratch->toManifestJson()).toJson(QJsonDocument::Indented);
}

void RvVantorJobQueue::confirmReplaceQueued(const QUuid &token)
{
    if (!d->pendingReplace || token.isNull() || token != d->pendingReplace->token)
        return;
    // Copied out and cleared before anything else happens, so a second confirmation with the same
    // token does nothing.
    const PendingReplace question = *d->pendingReplace;
    d->pendingReplace.reset();

    RvVantorJob *job = d->find(question.jobId);
    if (const SdReservation *inUse = inUseNamed(sdReservations(question.jobId), question.fileName)) {
        refuseHeldName(question.fileName, inUse->plotting);
        return;
    }
    // A job that has left the queue is treated as Done, which sends it to the "no longer waiting"
    // message below.
    const JobState state = job ? job->state : JobState::Done;
    if (state == JobState::Uploading || state == JobState::Plotting) {
        refuseHeldName(question.fileName, state == JobState::Plotting);
        return;
    }
    if (!job
        || (state != JobState::Queued && state != JobState::WaitingForModal
            && state != JobState::AwaitingPlot)) {
        emitToast(
            tr("\"%1\" is no longer waiting in the queue, so it wasn't replaced.").arg(question.fileName),
            ToastSeverity::Error);
        return;
    }
    installReplacement(job, question);
}

void RvVantorJobQueue::installReplacement(RvVantorJob *job, const PendingReplace &question)
{
    const QString folder = jobFolderPath(job->id);
    const QString staging = pathIn(folder, kStagingFolder);
    const QString stagedPayload = pathIn(staging, "payload");
    const QString stagedManifest = pathIn(staging, kManifestFile);
    const QString notSaved
        = tr("Couldn't replace \"%1\": the new file could not be saved. The queued file was not changed.")
              .arg(question.fileName);

    // Both new files are staged before either moves, so a restart finds
    // either the old job or everything it needs to finish the new one.
    QDir(staging).removeRecursively();
    const QByteArray manifest = replacementManifest(job, question);
    // The chain stops at the first failure, and up to here only the staging folder has been
    // written. Giving up therefore leaves the queued job's own files as they were.
    const bool staged = !manifest.isEmpty() && QDir().mkpath(staging)
        && writeBytesAtomically(stagedPayload, question.bytes)
        && writeBytesAtomically(stagedManifest, manifest);
    if (!staged || !replaceFile(stagedPayload, pathIn(folder, question.fileName))) {
        QDir(staging).removeRecursively();
        emitToast(notSaved, ToastSeverity::Error);
        return;
    }
    const bool manifestInstalled = replaceFile(stagedManifest, pathIn(folder, kManifestFile));
    QDir(staging).removeRecursively();
    d->heldJobs.remove(job->id);
    job->setHoldReason(QString());

    // Remembered because applyReplacement() overwrites both, and the cleanup further down needs to
    // know what the job used to be.
    const RvVantorJob::Kind oldKind = job->kind;
    const QString oldGCodePath = job->gcodePath;
    applyReplacement(job, question);
    // Must follow applyReplacement(), so that the job saved here already carries the new values.
    if (!manifestInstalled) {
        qCWarning(rv::tools::logVantor).noquote()
            << "replace: manifest install failed; re-persisting" << job->idString();
        persistManifest(job);
    }

    if (oldKind == RvVantorJob::Kind::Merge) {
        for (const char *name : {"payload.csv", "template.svg", "generated.nc"})
            QFile::remove(pathIn(folder, QLatin1String(name)));
        QDir(pathIn(folder, QLatin1String(kOutputFolder))).removeRecursively();
    } else if (!oldGCodePath.isEmpty() && oldGCodePath != question.fileName) {
        // The old file goes only if its name differs. When a.gcode is replaced by b.gcode, a.gcode
        // is removed; when the names match, that path already holds the new content.
        QFile::remove(pathIn(folder, oldGCodePath));
    }

    // Right behind the job in progress; a job that only waited on the card
    // gives way.
    if (d->activeJob && d->activeJob != job && d->activeJob->state == JobState::AwaitingPlot)
        d->activeJob = nullptr;
    // With A uploading, the order A, B, C, job becomes A, job, B, C. With no active job it becomes
    // job, A, B, C, and the job is made the active one.
    if (d->activeJob != job) {
        const auto from = std::find_if(
            d->jobs.begin(), d->jobs.end(), [job](const auto &entry) { return entry.get() == job; });
        // Ownership is taken out before the erase, which would otherwise destroy the job while the
        // plain pointer to it is still in use. The target position is looked up afterwards,
        // because erasing invalidates iterators from that point on.
        std::unique_ptr<RvVantorJob> moved = std::move(*from);
        d->jobs.erase(from);
        auto to = d->jobs.begin();
        if (d->activeJob) {
            to = std::find_if(d->jobs.begin(), d->jobs.end(), [this](const auto &entry) {
                return entry.get() == d->activeJob;
            }) + 1;
        }
        d->jobs.insert(to, std::move(moved));
        if (!d->activeJob)
            d->activeJob = job;
    }
    writeIndex();

    qCInfo(rv::tools::logVantor).noquote() << "replace: installed new file for queued job" << job->idString()
                                           << "file=" << question.fileName << "— re-dispatching";
    // Signals go out only after the fields, the order and the active job are settled, so slots see
    // the finished state. The pump comes last and works from the same state.
    emit job->metaChanged();
    emit job->stateChanged();
    emitStateSignals(job);
    pump();
}

// Finds the jobs that sdReservations() leaves out: G-code uploads with no card name yet, in a
// state before the transfer. The first match in queue order wins.
RvVantorJob *RvVantorJobQueue::waitingUploadNamed(const QString &cardName) const
{
    for (const auto &job : d->jobs) {
        if (job->kind != RvVantorJob::Kind::GCodeUpload || job->gcodePath != cardName
            || !job->uploadedSdFileName.isEmpty())
            continue;
        switch (job->state) {
        case JobState::Queued:
        case JobState::WaitingForModal:
        case JobState::ReadyToUpload:
        case JobState::WaitingForPlotter:
            return job.get();
        default:
            break;
        }
    }
    return nullptr;
}

bool RvVantorJobQueue::noteQueuedDuplicate(const RvVantorJob *waiting, const QString &sourcePath,
    const QString &cardName, const QString &displayName, int uploadOrigin)
{
    // Only the user's own uploads ask; one question at a time.
    if (uploadOrigin > 1 || d->pendingDuplicates) {
        refuseAsWaiting(cardName);
        return true;
    }
    // One entry per card name: if a batch brings two files called a.gcode from different folders,
    // the first stays in the question and the second isn't added.
    const bool known = std::any_of(d->collectedDuplicates.cbegin(), d->collectedDuplicates.cend(),
        [&](const QueuedDuplicate &duplicate) { return duplicate.cardName == cardName; });
    if (!known)
        d->collectedDuplicates.append({waiting->id, sourcePath, cardName, displayName});
    // Outside a batch the question is put at once. During one, the entries stay collected until
    // askAboutQueuedDuplicates() is called for them together.
    if (!d->collectingDuplicates)
        askAboutQueuedDuplicates(waiting->transport, false);
    return true;
}

void RvVantorJobQueue::askAboutQueuedDuplicates(int transport, bool uploadAll)
{
    if (d->collectedDuplicates.isEmpty())
        return;
    PendingDuplicates question;
    question.token = QUuid::createUuid();
    // Taking the entries also empties the collection, so the next batch starts without leftovers
    // from this one.
    question.items = std::exchange(d->collectedDuplicates, {});
    question.transport = transport;
    question.uploadAll = uploadAll;
    QStringList names;
    for (const QueuedDuplicate &duplicate : std::as_const(question.items))
        names.append(duplicate.cardName);
    d->pendingDuplicates = question;
    qCInfo(rv::tools::logVantor).noquote() << "replace: asking before replacing the files of" << names.size()
                                           << "waiting jobs:" << names.join(QStringLiteral(", "));
    emit queuedDuplicatesConfirmationRequired(names, question.token);
}

void RvVantorJobQueue::confirmQueuedDuplicates(const QUuid &token)
{
    if (!d->pendingDuplicates || token.isNull() || token != d->pendingDuplicates->token)
        return;
    // Clears the open question before the loop, so repeating the answer can't replace the files
    // twice.
    const PendingDuplicates question = *std::exchange(d->pendingDuplicates, std::nullopt);
    int replaced = 0;
    for (const QueuedDuplicate &duplicate : question.items) {
        RvVantorJob *job = d->find(duplicate.jobId);
        // The job may have moved on since the question was put. It must still be the first one
        // waiting under that name; otherwise this file is reported and skipped, and the rest are
        // still handled.
        if (!job || waitingUploadNamed(duplicate.cardName) != job) {
            if (job && (job->state == JobState::Uploading || job->state == JobState::Plotting))
                refuseHeldName(duplicate.cardName, job->state == JobState::Plotting);
            else
                emitToast(tr("\"%1\" is no longer waiting in the queue, so it wasn't replaced.")
                              .arg(duplicate.cardName),
                    ToastSeverity::Error);
            continue;
        }
        if (replaceQueuedPayload(job, duplicate))
            ++replaced;
    }
    if (replaced > 0)
        emitToast(tr("Replaced %n queued file(s).", nullptr, replaced), ToastSeverity::Info);
    emit changed();
    // Runs after the loop so that the waiting jobs go out with their new files, and also when some
    // or all of the replacements failed.
    if (question.uploadAll)
        uploadAllReady(question.transport);
}

// Drops the whole question, including a requested upload of all waiting jobs; nothing is started
// from here.
void RvVantorJobQueue::declineQueuedDuplicates(const QUuid &token)
{
    if (d->pendingDuplicates && !token.isNull() && token == d->pendingDuplicates->token)
        d->pendingDuplicates.reset();
}

// The waiting job keeps its place and state; only its file (and the name
// the new upload gives it) change.
bool RvVantorJobQueue::replaceQueuedPayload(RvVantorJob *job, const QueuedDuplicate &duplicate)
{
    // Checked at confirmation because only the path was kept in the question, and the file behind
    // it may have changed since.
    if (!checkUploadLimits(duplicate.sourcePath))
        return false;
    const std::optional<QByteArray> bytes = readWholeFile(duplicate.sourcePath);
    if (!bytes) {
        emitToast(tr("Couldn't queue upload: source file '%1' became unavailable").arg(duplicate.sourcePath),
            ToastSeverity::Error);
        return false;
    }
    // The caller has just matched cardName to the job's gcodePath, so this overwrites the job's
    // own file and the path in its manifest stays right.
    if (!writeBytesAtomically(pathIn(jobFolderPath(job->id), duplicate.cardName), *bytes)) {
        emitToast(tr("Couldn't replace \"%1\": the new file could not be saved. The queued file was not "
                     "changed.")
                      .arg(duplicate.cardName),
            ToastSeverity::Error);
        return false;
    }
    // The manifest is saved again only for a new display name; new content under the same name
    // changes none of the job's fields.
    if (job->jobName != duplicate.displayName) {
        job->setJobName(duplicate.displayName);
        persistManifest(job);
    }
    qCInfo(rv::tools::logVantor).noquote()
        << "replace: new file for waiting job" << job->idString() << "file=" << duplicate.cardName;
    return true;
}

}  // namespace rv::queue
