/*
 * Takes new work into the queue, and files, places or removes the jobs it turns into. An enqueue
 * call builds a job that it alone owns, makes its checks, saves the manifest and any payload in
 * the job's own folder, and only then gives the job to addJob, so a refused job never shows in the
 * list. The banner update and pump() come after that, once the list holds the job.
 * storeFurtherFiles and placeAfter split the same work in two for the extra files of one
 * generation. d->jobs owns the jobs, while d->activeJob is a plain pointer to one of them.
 */
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "queue/QueueFiles.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

// Only the messages use this number; the checks compare against kPayloadLimitBytes, so the two
// must change together.
constexpr int kPayloadLimitMb = 50;

// The name the job's G-code is stored and uploaded under; the job folder's
// own manifest can't be shadowed.
QString payloadFileNameFor(const QString &sourcePath)
{
    // fileName() drops the directories, so the result stays inside the job folder when joined to
    // it. A path ending in a slash has no file name and gets the fallback.
    const QString name = QFileInfo(sourcePath).fileName();
    if (name.isEmpty() || name == QLatin1String(kManifestFile))
        return QStringLiteral("payload.gcode");
    return name;
}

}  // namespace

void RvVantorJobQueue::enqueueCsvOnly(const QString &csvPath, bool autoProcess, const QString &requestedFont,
    const QString &jobName, int origin)
{
    // Paper 0 x 0 and margins of -1 stand for "not given": generation sets the paper only when
    // both sides are above 0, and the margins only when the top one is at least 0. The settings in
    // force then stay as they are.
    enqueueMergePackage(
        csvPath, QString(), 0, 0, -1, -1, -1, -1, autoProcess, requestedFont, jobName, origin);
}

void RvVantorJobQueue::enqueueMergePackage(const QString &csvPath, const QString &templatePath, double paperW,
    double paperH, double mTop, double mRight, double mBottom, double mLeft, bool autoProcess,
    const QString &requestedFont, const QString &jobName, int origin)
{
    auto job = newJob(JobState::Queued, origin);
    job->jobName = jobName;

    // The limit holds for both files together, so two files that would each pass alone can be
    // refused as a pair. A missing file counts as 0 bytes here and is caught by the read below.
    const qint64 payloadSize
        = QFileInfo(csvPath).size() + (templatePath.isEmpty() ? 0 : QFileInfo(templatePath).size());
    if (payloadSize > kPayloadLimitBytes) {
        emitToast(
            tr("Job payload too large — must be under %1 MB").arg(kPayloadLimitMb), ToastSeverity::Error);
        return;
    }

    // A path that was given but can't be read is refused: queued as empty,
    // the generation would plot whatever merge data is loaded instead.
    for (const auto &[path, target] :
        {std::pair {csvPath, &job->csvData}, {templatePath, &job->templateData}}) {
        if (path.isEmpty())
            continue;
        const std::optional<QByteArray> bytes = readWholeFile(path);
        if (!bytes) {
            emitToast(tr("Couldn't queue job: '%1' is not readable").arg(path), ToastSeverity::Error);
            return;
        }
        *target = *bytes;
    }

    job->paperWmm = paperW;
    job->paperHmm = paperH;
    job->marginTopMm = mTop;
    job->marginRightMm = mRight;
    job->marginBottomMm = mBottom;
    job->marginLeftMm = mLeft;
    job->requestedFont = requestedFont;
    job->autoProcess = autoProcess;

    // Checked on the bytes really read, before anything is written, so a refusal here has no
    // folder to clean up.
    if (!passesDiskBudget(job->csvData.size() + job->templateData.size() + kMergeAllowanceBytes))
        return;

    const QString folder = jobFolderPath(job->id);
    if (!QDir().mkpath(folder)) {
        emitToast(tr("Could not save job — out of disk space?"), ToastSeverity::Error);
        return;
    }
    const QString saveFailed = tr("Could not save job — out of disk space?");
    // The chain stops at the first failed write. payload.csv is written even when no CSV was
    // given, template.svg only when a template was.
    if (!writeJsonAtomically(pathIn(folder, kManifestFile), job->toManifestJson())
        || !writeBytesAtomically(pathIn(folder, "payload.csv"), job->csvData)
        || (!templatePath.isEmpty()
            && !writeBytesAtomically(pathIn(folder, "template.svg"), job->templateData))) {
        abandonJobFolder(folder, saveFailed);
        return;
    }

    // Taken now because the move on the next line leaves job empty.
    const QString shownName = job->shownName();
    addJob(std::move(job));
    emitToast(tr("Job '%1' queued").arg(shownName), ToastSeverity::Info);
    updateBanner();
    pump();
    // While the active job uploads or plots, the converter can already make the next job's G-code.
    // This comes after pump(), which may have changed the active job's state.
    if (d->activeJob
        && (d->activeJob->state == JobState::Uploading || d->activeJob->state == JobState::Plotting))
        pregenerateNext();
}

bool RvVantorJobQueue::enqueueGCodeUpload(const QString &gcodePath, bool autoStartPlot,
    const QString &jobName, int transport, int origin, int uploadOrigin)
{
    if (!checkUploadLimits(gcodePath))
        return false;
    const qint64 size = QFileInfo(gcodePath).size();
    // Used for the conflict check, the stored file and the refusals alike; displayName is only
    // what the user sees.
    const QString cardName = payloadFileNameFor(gcodePath);
    const QString displayName = jobName.isEmpty() ? QFileInfo(gcodePath).fileName() : jobName;
    // Values outside 0 to 2 become 2, so both -1 and 7 are stored as 2.
    if (uploadOrigin < 0 || uploadOrigin > 2)
        uploadOrigin = 2;
    // True means no new job is to be made here, and the caller gets false just as for a refusal.
    if (resolveQueuedNameConflict(
            gcodePath, cardName, size, displayName, autoStartPlot, transport, uploadOrigin))
        return false;

    auto job = newJob(JobState::Queued, origin);
    job->kind = RvVantorJob::Kind::GCodeUpload;
    job->jobName = displayName;
    // A bare file name inside the job's folder, not the source path, so the job no longer depends
    // on the source file once it is stored.
    job->gcodePath = cardName;
    job->autoStartPlot = autoStartPlot;
    job->transport = transport;
    job->uploadOrigin = uploadOrigin;
    job->payloadReady = true;

    const QString folder = jobFolderPath(job->id);
    // Returns false so that each failure below can clean up, report and leave in one statement. It
    // goes through refuseUpload rather than abandonJobFolder, because an upload may belong to a
    // batch that collects its refusals.
    const auto abandon = [&](const QString &message, const QString &batchReason) {
        QDir(folder).removeRecursively();
        refuseUpload(cardName, message, batchReason);
        return false;
    };
    const QString saveFailed = tr("Could not save job — out of disk space?");
    if (!QDir().mkpath(folder) || !writeJsonAtomically(pathIn(folder, kManifestFile), job->toManifestJson()))
        return abandon(saveFailed, tr("disk error"));
    const std::optional<QByteArray> bytes = readWholeFile(gcodePath);
    if (!bytes) {
        return abandon(tr("Couldn't queue upload: source file '%1' became unavailable").arg(gcodePath),
            tr("not readable"));
    }
    // The limit and the budget were checked against the earlier size, so a source that grew or
    // shrank since then is refused.
    if (bytes->size() != size || !writeBytesAtomically(pathIn(folder, cardName), *bytes))
        return abandon(saveFailed, tr("disk error"));

    addJob(std::move(job));
    emitToast(tr("Upload '%1' queued").arg(displayName), ToastSeverity::Info);
    updateBanner();
    pump();
    return true;
}

bool RvVantorJobQueue::enqueueSdPlotExisting(const QString &sdFileName, int origin)
{
    if (sdFileName.isEmpty())
        return false;
    // A second plot of the same card file is turned down without a message while another job is
    // uploading it, waiting to plot it or plotting it.
    for (const auto &job : d->jobs) {
        const bool holding = job->state == JobState::Uploading || job->state == JobState::AwaitingPlot
            || job->state == JobState::Plotting;
        if (holding && job->uploadedSdFileName == sdFileName)
            return false;
    }

    // The file is on the card already, so the job starts at AwaitingPlot, skips generation and
    // upload, and stores nothing but its manifest.
    auto job = newJob(JobState::AwaitingPlot, origin);
    job->kind = RvVantorJob::Kind::SdPlotExisting;
    job->jobName = sdFileName;
    job->uploadedSdFileName = sdFileName;
    job->payloadReady = true;

    const QString folder = jobFolderPath(job->id);
    if (!QDir().mkpath(folder)) {
        emitToast(tr("Could not queue '%1' — disk error").arg(sdFileName), ToastSeverity::Error);
        return false;
    }
    if (!writeJsonAtomically(pathIn(folder, kManifestFile), job->toManifestJson())) {
        abandonJobFolder(folder, tr("Could not queue '%1' — disk write failed").arg(sdFileName));
        return false;
    }
    addJob(std::move(job));
    updateBanner();
    pump();
    return true;
}

// Touches neither disk nor list: until addJob or placeAfter takes the job, dropping the pointer is
// enough to undo it. The origin is cast without a range check, so callers must pass a valid one.
std::unique_ptr<RvVantorJob> RvVantorJobQueue::newJob(JobState state, int origin) const
{
    auto job = std::make_unique<RvVantorJob>();
    job->id = QUuid::createUuid();
    job->createdAt = currentTimeUtc();
    job->state = state;
    job->origin = static_cast<RvVantorJob::Origin>(origin);
    return job;
}

// More than a test: a refusal also reports itself, sets diskFull and refreshes the banner. An
// exact fit passes: with a budget of 100 and 90 used, 10 more is accepted and 11 is not. An upload
// name sends the refusal through refuseUpload; without one it is a toast.
bool RvVantorJobQueue::passesDiskBudget(qint64 bytes, const QString &uploadName)
{
    if (storageBytesUsed() + bytes <= d->diskBudget)
        return true;
    const QString message = tr("Vantor queue disk full — clear old jobs first");
    if (uploadName.isEmpty())
        emitToast(message, ToastSeverity::Error);
    else
        refuseUpload(uploadName, message, tr("the Vantor queue is full"));
    d->diskFull = true;
    updateBanner();
    return false;
}

bool RvVantorJobQueue::checkUploadLimits(const QString &sourcePath)
{
    const QFileInfo info(sourcePath);
    // Opening the file proves that it can be read, which its existence alone doesn't. The probe
    // closes when the method returns.
    QFile probe(sourcePath);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        // A batch's file deleted or moved since it was saved is told as gone.
        refuseUpload(info.fileName(), tr("Couldn't queue upload: '%1' is not readable").arg(sourcePath),
            info.exists() ? tr("not readable") : tr("no longer in the folder"));
        return false;
    }
    if (info.size() > kPayloadLimitBytes) {
        refuseUpload(info.fileName(),
            tr("Couldn't queue upload: '%1' exceeds the %2 MB limit")
                .arg(info.fileName())
                .arg(kPayloadLimitMb),
            tr("over the %1 MB limit").arg(kPayloadLimitMb));
        return false;
    }
    return passesDiskBudget(info.size(), info.fileName());
}

// While a batch collects refusals, only the file name and short reason are kept and the full
// message is dropped, so a batch doesn't raise one toast per file.
void RvVantorJobQueue::refuseUpload(
    const QString &fileName, const QString &message, const QString &batchReason)
{
    if (d->batchRefusals)
        d->batchRefusals->append({fileName, batchReason});
    else
        emitToast(message, ToastSeverity::Error);
}

void RvVantorJobQueue::addJob(std::unique_ptr<RvVantorJob> job)
{
    // The index names the new job before the list holds it, so a restart
    // after this point finds it in order; a failed write is repaired by the
    // next one.
    writeIndexWith(job->id);
    // The plain pointer stays valid after the move, since the list takes over the object without
    // relocating it.
    RvVantorJob *added = job.get();
    d->jobs.push_back(std::move(job));
    // A plot of a file already on the card never becomes the active job here; other kinds do when
    // there is none.
    if (added->kind != RvVantorJob::Kind::SdPlotExisting && !d->activeJob)
        d->activeJob = added;
    emit jobAdded(added->id);
    emit changed();
}

// Makes jobs for the second file onwards; the first file stays with the first job. An empty result
// means failure, with the reason in error, so call it with at least two files. The jobs are on
// disk but not yet in the list or index: placeAfter does that.
std::vector<std::unique_ptr<RvVantorJob>> RvVantorJobQueue::storeFurtherFiles(
    const RvVantorJob &first, const QStringList &files, QString *error) const
{
    std::vector<std::unique_ptr<RvVantorJob>> stored;
    const qsizetype total = files.size();
    for (qsizetype index = 1; index < total; ++index) {
        auto job = newJob(JobState::Queued, static_cast<int>(first.origin));
        job->kind = RvVantorJob::Kind::GCodeUpload;
        // index counts from 0 and the label from 1: of three files, index 1 becomes "(2 of 3)".
        job->jobName = tr("%1 (%2 of %3)").arg(first.shownName()).arg(index + 1).arg(total);
        job->gcodePath = payloadFileNameFor(files.at(index));
        job->autoProcess = first.autoProcess;
        job->autoStartPlot = first.autoStartPlot;
        job->uploadOrigin = first.uploadOrigin;
        job->payloadReady = true;
        // Moved, not copied: the file outlives the first job's folder and
        // takes no more room than it did.
        const QString folder = jobFolderPath(job->id);
        const bool saved = QDir().mkpath(folder)
            && QFile::rename(files.at(index), pathIn(folder, job->gcodePath))
            && writeJsonAtomically(pathIn(folder, kManifestFile), job->toManifestJson());
        if (!saved) {
            QDir(folder).removeRecursively();
            // All or nothing: the jobs already stored go too, along with the files moved into
            // them, so no folder is left without a job.
            for (const auto &made : stored)
                QDir(jobFolderPath(made->id)).removeRecursively();
            *error = tr("file %1 of %2 could not be queued — out of disk space?").arg(index + 1).arg(total);
            return {};
        }
        stored.push_back(std::move(job));
    }
    return stored;
}

void RvVantorJobQueue::placeAfter(const RvVantorJob *first, std::vector<std::unique_ptr<RvVantorJob>> further)
{
    const bool ready = first->state == JobState::ReadyToUpload;
    // If first is no longer in the list, the search ends at its end and the new jobs are appended.
    auto at = std::find_if(
        d->jobs.begin(), d->jobs.end(), [first](const auto &entry) { return entry.get() == first; });
    if (at != d->jobs.end())
        ++at;
    QList<QUuid> added;
    for (auto &job : further) {
        // Transport and state are copied only now, because they are settled when the first job
        // takes its G-code, after storeFurtherFiles wrote the manifests. That is why each manifest
        // is written again.
        job->transport = first->transport;
        job->state = ready ? JobState::ReadyToUpload : JobState::Queued;
        persistManifest(job.get());
        added.append(job->id);
        // insert can invalidate iterators, so the next position comes from its result. This also
        // keeps the order: F2 and F3 placed after A in [A, B] give [A, F2, F3, B].
        at = std::next(d->jobs.insert(at, std::move(job)));
    }
    writeIndex();
    // Announced only once all jobs are in the list and the index is written, so a listener never
    // sees half the set.
    for (const QUuid &id : added)
        emit jobAdded(id);
    emit changed();
    refreshTransportAvailability();
    updateBanner();
    pump();
}

void RvVantorJobQueue::abandonJobFolder(const QString &folder, const QString &message)
{
    QDir(folder).removeRecursively();
    emitToast(message, ToastSeverity::Error);
}

void RvVantorJobQueue::removeJob(RvVantorJob *job, bool announce)
{
    // Withdraws an open margin question first, so nobody can answer it for a job that is gone. The
    // active check and the name are also taken before discardJob, after which job must not be
    // used.
    closeMarginDecisionFor(job->id);
    const bool wasActive = job == d->activeJob;
    const QString shownName = job->shownName();
    discardJob(job);

    if (wasActive) {
        // The first job in list order that hasn't failed takes over: in [Failed, Queued] that is
        // the second.
        for (const auto &entry : d->jobs) {
            if (entry->state != JobState::Failed) {
                d->activeJob = entry.get();
                break;
            }
        }
    }
    if (announce)
        emitToast(tr("Job '%1' cancelled").arg(shownName), ToastSeverity::Info);
    emit changed();
    updateBanner();
    // Removing a job that wasn't active leaves the running work alone, so there is nothing to
    // start.
    if (wasActive && d->activeJob)
        pump();
}

}  // namespace rv::queue
