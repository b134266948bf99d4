/*
 * Restores the job queue from its storage folder and keeps that folder's index in step with the
 * job list. Each job has a folder named by its id, holding a manifest and the payload files its
 * kind needs, and the index holds the run order. rehydrate() drives the rest: it drops expired
 * folders, settles the order, completes half-done replaces, loads each job or puts its folder in
 * quarantine, and turns states that can't survive a restart into ones the queue can go on from. It
 * fills the job list and the active job that the upload code and the QML-facing getters read.
 */
#include "queue/RvVantorJobQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "queue/QueueFiles.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

bool isJobFolderName(const QString &name)
{
    // QUuid::fromString gives a null id for text that isn't a UUID, so stray folders are left out
    // and are neither pruned nor quarantined.
    return name != QLatin1String(kBrokenFolder) && !QUuid::fromString(name).isNull();
}

QStringList jobFolderNames(const QString &root, QDir::SortFlags sort)
{
    QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, sort);
    names.removeIf([](const QString &name) { return !isJobFolderName(name); });
    return names;
}

std::filesystem::path fileSystemPath(const QString &path)
{
    // encodeName turns the QString into the bytes Qt itself uses for file names, so both libraries
    // address the same folder.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A rename keeps the folder's own time: the quarantine stamps it, so that its
// age counts from when the job was put aside.
void stampFolderTime(const QString &folder, const QDateTime &when)
{
    // file_clock may count from another epoch than the system clock, so the Unix milliseconds go
    // through from_sys and aren't used as they are.
    const auto sinceEpoch = std::chrono::milliseconds(when.toMSecsSinceEpoch());
    std::error_code error;
    std::filesystem::last_write_time(fileSystemPath(folder),
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(sinceEpoch)),
        error);
}

}  // namespace

void RvVantorJobQueue::setClock(std::function<QDateTime()> now)
{
    d->now = std::move(now);
}

QDateTime RvVantorJobQueue::currentTimeUtc() const
{
    // A clock set through setClock replaces the system time. Both are brought to UTC so that age
    // checks and plot durations don't shift with the local zone.
    return d->now ? d->now().toUTC() : QDateTime::currentDateTimeUtc();
}

void RvVantorJobQueue::rehydrate()
{
    const QString &root = d->storageRoot;
    if (!QDir(root).exists())
        return;

    // Jobs past their week go whatever their state; a manifest that can't
    // tell its age is left for the loader to quarantine.
    const QDateTime cutoff = currentTimeUtc().addDays(-7);
    int pruned = 0;
    for (const QString &name : jobFolderNames(root, QDir::NoSort)) {
        const QString folder = pathIn(root, name);
        bool ok = false;
        const QJsonObject manifest = readJsonObject(pathIn(folder, kManifestFile), &ok);
        // Age is judged on createdAt alone, not on file times. A folder whose removal fails isn't
        // counted and is still listed below, so it goes through the loader like the others.
        if (!ok)
            continue;
        const QDateTime created
            = QDateTime::fromString(manifest.value("createdAt").toString(), Qt::ISODateWithMs);
        if (created.isValid() && created < cutoff && QDir(folder).removeRecursively())
            ++pruned;
    }
    if (pruned > 0)
        qInfo() << "RvVantorJobQueue: pruned" << pruned << "expired job dirs (> 7 days old)";

    QStringList savedOrder;
    bool indexOk = false;
    const QJsonObject index = readJsonObject(pathIn(root, kIndexFile), &indexOk);
    // toString() is empty for an entry that isn't a string, so damaged entries drop out here along
    // with empty ones.
    for (const QJsonValue &entry : index.value("order").toArray()) {
        if (!entry.toString().isEmpty())
            savedOrder.append(entry.toString());
    }

    // Listed again because the pruning has removed folders. Sorting by name gives jobs the index
    // doesn't know a repeatable order.
    const QStringList listed = jobFolderNames(root, QDir::Name);
    QStringList order;
    // The saved order comes first, without ids that have no folder and without repeats, then the
    // unlisted folders. With saved B, X, A, B and folders A, B, C the result is B, A, C.
    for (const QString &name : savedOrder) {
        if (listed.contains(name) && !order.contains(name))
            order.append(name);
    }
    for (const QString &name : listed) {
        if (!order.contains(name))
            order.append(name);
    }

    RvVantorJob *adopted = nullptr;
    for (const QString &name : order) {
        const QString folder = pathIn(root, name);
        // Must run before the load, which reads the manifest that this step may still put in
        // place.
        finishInterruptedReplace(folder);
        std::unique_ptr<RvVantorJob> job = loadJobFromFolder(folder);
        if (!job) {
            quarantineJobFolder(folder);
            ++d->restoreFailureCount;
            continue;
        }

        switch (job->state) {
        case JobState::Done:
        case JobState::Cancelled:
            // The process ended between the final state and the removal:
            // finish the removal, or the queue would stall on this job.
            qCInfo(rv::tools::logVantor).noquote()
                << "rehydrate: removing finished job left behind, job=" << job->idString();
            QDir(folder).removeRecursively();
            continue;
        case JobState::Uploading:
        case JobState::GeneratingGCode:
            // The transfer or generation died with the process. What it generated is deleted so
            // that a partial result can't be taken for a whole one, and the job starts over. The
            // state is set directly on the field, so the manifest is written by hand.
            job->state = JobState::Queued;
            QFile::remove(pathIn(folder, "generated.nc"));
            QDir(pathIn(folder, QLatin1String(kOutputFolder))).removeRecursively();
            persistManifest(job.get());
            break;
        case JobState::Plotting:
            // The plotter may still be drawing this job. Its card file name is what later plot
            // signals are matched by, so a job without one can't be followed. Just one plot can be
            // running, so the first such job in the order is adopted and any other fails.
            if (!adopted && !job->uploadedSdFileName.isEmpty()) {
                job->restoredWhilePlotting = true;
                adopted = job.get();
                qCInfo(rv::tools::logVantor).noquote()
                    << "rehydrate: recovered job was Plotting when Vantor"
                    << "closed; waiting for the plotter to say whether it"
                    << "finished, job=" << job->idString() << "file=" << job->uploadedSdFileName;
            } else {
                job->state = JobState::Failed;
                job->failureReason
                    = tr("Vantor was closed while this job was plotting. Check the sheet before retrying.");
                persistManifest(job.get());
                qCWarning(rv::tools::logVantor).noquote() << "rehydrate: Plotting job cannot be correlated"
                                                          << "(no SD file name, or a second Plotting job)"
                                                          << "→ Failed, job=" << job->idString();
            }
            break;
        case JobState::WaitingForPlotter:
        case JobState::WaitingForModal:
            // The waits belonged to the old process and nothing would end them now, so the job
            // queues again.
            job->state = JobState::Queued;
            persistManifest(job.get());
            break;
        default:
            break;
        }

        // Moving the unique_ptr into the list doesn't move the job itself, so this pointer and
        // adopted stay valid.
        RvVantorJob *restored = job.get();
        d->jobs.push_back(std::move(job));
        if (!d->activeJob && restored->state != JobState::Failed)
            d->activeJob = restored;
    }
    // Overrides the first unfailed job chosen in the loop: with A queued and B adopted, B becomes
    // active although A comes first, because the plot signals are checked against the active job
    // alone.
    if (adopted)
        d->activeJob = adopted;

    pruneQuarantine();
    // Written after the loop so that ids of pruned, removed and quarantined folders leave the
    // saved order.
    writeIndex();
    updateBanner();
}

void RvVantorJobQueue::finishInterruptedReplace(const QString &jobFolder)
{
    const QString staging = pathIn(jobFolder, kStagingFolder);
    if (!QDir(staging).exists())
        return;
    // With "payload" still staged the new G-code never reached its place:
    // the job stays as it was. Without it only the manifest is missing.
    if (!QFile::exists(pathIn(staging, "payload")) && QFile::exists(pathIn(staging, kManifestFile))) {
        if (replaceFile(pathIn(staging, kManifestFile), pathIn(jobFolder, kManifestFile)))
            qCInfo(rv::tools::logVantor).noquote()
                << "rehydrate: finished an interrupted replace in" << jobFolder;
        else
            qCWarning(rv::tools::logVantor).noquote()
                << "rehydrate: could not finish an interrupted replace in" << jobFolder;
    }
    // Runs in each case that found a staging folder, also when the manifest could not be moved, so
    // the next start doesn't meet the same leftovers.
    QDir(staging).removeRecursively();
}

bool RvVantorJobQueue::replaceFile(const QString &source, const QString &target)
{
    // QFile::rename refuses an existing target; a file-system rename
    // replaces it in one step.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
        std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    if (!error)
        return true;
    qCWarning(rv::tools::logVantor).noquote() << "replace: rename" << source << "->" << target
                                              << "failed:" << QString::fromStdString(error.message());
    return false;
}

// Gives null for anything the job could not run with: an unreadable manifest, an id that differs
// from the folder name, or a missing payload for its kind. The caller then quarantines the folder.
// Payload paths in the manifest are relative to the job folder.
std::unique_ptr<RvVantorJob> RvVantorJobQueue::loadJobFromFolder(const QString &jobFolder)
{
    bool ok = false;
    const QJsonObject manifest = readJsonObject(pathIn(jobFolder, kManifestFile), &ok);
    if (!ok)
        return nullptr;
    std::unique_ptr<RvVantorJob> job = RvVantorJob::fromManifestJson(manifest);
    // A manifest that names another job would have its later rewrites land
    // in a folder that doesn't exist.
    if (!job || job->id != QUuid::fromString(QDir(jobFolder).dirName()))
        return nullptr;

    switch (job->kind) {
    case RvVantorJob::Kind::SdPlotExisting:
        if (job->uploadedSdFileName.isEmpty())
            return nullptr;
        job->payloadReady = true;
        break;
    case RvVantorJob::Kind::GCodeUpload:
        if (job->gcodePath.isEmpty() || !QFile::exists(pathIn(jobFolder, job->gcodePath)))
            return nullptr;
        job->payloadReady = true;
        break;
    case RvVantorJob::Kind::Merge: {
        const std::optional<QByteArray> csv = readWholeFile(pathIn(jobFolder, "payload.csv"));
        if (!csv)
            return nullptr;
        job->csvData = *csv;
        // The template is optional, but once the manifest promises one its absence makes the job
        // unusable; plotting without it would give a different sheet.
        if (manifest.value("hasTemplate").toBool(false)) {
            const std::optional<QByteArray> svg = readWholeFile(pathIn(jobFolder, "template.svg"));
            if (!svg)
                return nullptr;
            job->templateData = *svg;
        }
        break;
    }
    }
    return job;
}

void RvVantorJobQueue::quarantineJobFolder(const QString &jobFolder)
{
    const QString broken = pathIn(d->storageRoot, kBrokenFolder);
    QDir().mkpath(broken);
    const QString name = QDir(jobFolder).dirName();
    QString target = pathIn(broken, name);
    // QDir::rename fails on an existing target, so a second quarantine of the same id gets the
    // current milliseconds as a suffix.
    if (QFileInfo::exists(target))
        target += QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (QDir().rename(jobFolder, target)) {
        // Uses the queue's own clock, the one pruneQuarantine() takes its cutoff from.
        stampFolderTime(target, currentTimeUtc());
        return;
    }
    qWarning().noquote() << "RvVantorJobQueue: failed to quarantine broken job dir" << jobFolder
                         << "→ removing instead";
    // Left in place, the folder would be listed and fail to load again at each start.
    QDir(jobFolder).removeRecursively();
}

void RvVantorJobQueue::pruneQuarantine()
{
    // Quarantined jobs can never run again; they stay only for the user to
    // look at, so the oldest go first once they are old or too many.
    const QString broken = pathIn(d->storageRoot, kBrokenFolder);
    // QDir::Time sorts the newest first, so the size budget goes to the most recent folders.
    QFileInfoList folders
        = QDir(broken).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Time);
    if (folders.isEmpty())
        return;
    const QDateTime cutoff = currentTimeUtc().addDays(-kQuarantineKeptDays);
    int kept = 0;
    int removed = 0;
    qint64 keptBytes = 0;
    for (const QFileInfo &folder : folders) {
        const qint64 bytes = folderBytesUsed(folder.absoluteFilePath());
        // A folder that doesn't fit is dropped without ending the loop, so a smaller, older one
        // may still stay. If the limit were 100, sizes 60, 50 and 30 would keep 60, drop 50 (110
        // in all) and keep 30 (90 in all).
        const bool keep
            = folder.lastModified().toUTC() >= cutoff && keptBytes + bytes <= kQuarantineKeptBytes;
        if (keep) {
            ++kept;
            keptBytes += bytes;
        } else if (QDir(folder.absoluteFilePath()).removeRecursively()) {
            ++removed;
        }
    }
    if (removed > 0)
        qCInfo(rv::tools::logVantor).noquote() << QStringLiteral(
            "RvVantorJobQueue: removed %1 broken job folders (older than %2 days or beyond %3 MB)")
                                                      .arg(removed)
                                                      .arg(kQuarantineKeptDays)
                                                      .arg(kQuarantineKeptBytes / 1048576);
    if (kept > 0)
        qCInfo(rv::tools::logVantor).noquote()
            << QStringLiteral("RvVantorJobQueue: keeping %1 broken job folders (%2 "
                              "bytes, not counted in the queue's disk budget) in %3")
                   .arg(kept)
                   .arg(keptBytes)
                   .arg(QDir::toNativeSeparators(broken));
}

void RvVantorJobQueue::writeIndex()
{
    // A lost index costs only the saved order (start-up appends unlisted
    // folders), so the queue goes on; the log says why the order is gone.
    if (!writeIndexWith(QUuid()))
        qCWarning(rv::tools::logVantor).noquote()
            << "writeIndex: could not write" << pathIn(d->storageRoot, kIndexFile);
}

// Writes the ids in list order, which is the order rehydrate() restores. A non-null extraId goes
// last, which lets an id be indexed that isn't in the list. It is written without braces because
// rehydrate() compares entries with folder names as plain text.
bool RvVantorJobQueue::writeIndexWith(const QUuid &extraId)
{
    QJsonArray order;
    for (const auto &job : d->jobs)
        order.append(job->idString());
    if (!extraId.isNull())
        order.append(extraId.toString(QUuid::WithoutBraces));
    const QJsonObject index {{"schemaVersion", 1}, {"order", order}};
    return writeJsonAtomically(pathIn(d->storageRoot, kIndexFile), index);
}

}  // namespace rv::queue
