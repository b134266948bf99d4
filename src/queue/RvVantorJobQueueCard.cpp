// The queue's side of the plotter's card: batches of card files queued for
// plotting after the user confirmed them, and deletes, which must spare the
// files jobs are using and take the waiting jobs whose files went along.
#include "queue/RvVantorJobQueue.h"

#include <QPointer>

#include <utility>

#include "plotter/JNetworkManager.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/SdFilesModel.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "settings/JSettings.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

constexpr int kShownBatchNames = 5;

QString withoutLeadingSlashes(const QString &path)
{
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    return path.mid(start);
}

}  // namespace

QString quotedFileNames(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names.mid(0, kShownBatchNames))
        shown << QStringLiteral("'%1'").arg(name);
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > kShownBatchNames)
        text
            = RvVantorJobQueue::tr("%1 and %n more", nullptr, int(names.size() - kShownBatchNames)).arg(text);
    return text;
}

QUuid RvVantorJobQueue::pendingBatchId() const
{
    return d->pendingBatch ? d->pendingBatch->id : QUuid();
}

int RvVantorJobQueue::pendingBatchCount() const
{
    return d->pendingBatch ? static_cast<int>(d->pendingBatch->names.size()) : 0;
}

QStringList RvVantorJobQueue::pendingBatchNames() const
{
    return d->pendingBatch ? d->pendingBatch->names.mid(0, kShownBatchNames) : QStringList();
}

QUuid RvVantorJobQueue::prepareUnplottedBatch()
{
    d->pendingBatch
        = PendingBatch {QUuid::createUuid(), PendingBatch::Source::Unplotted, d->unplottedCandidates};
    emit pendingBatchChanged();
    return d->pendingBatch->id;
}

QUuid RvVantorJobQueue::prepareSdPlotBatch(const QStringList &paths)
{
    d->pendingBatch = PendingBatch {QUuid::createUuid(), PendingBatch::Source::Selection, paths};
    emit pendingBatchChanged();
    return d->pendingBatch->id;
}

void RvVantorJobQueue::discardPendingBatch(const QUuid &batchId)
{
    if (!d->pendingBatch || d->pendingBatch->id != batchId)
        return;
    d->pendingBatch.reset();
    emit pendingBatchChanged();
}

void RvVantorJobQueue::queueSelectedSdFiles(const QStringList &paths)
{
    confirmPendingBatch(prepareSdPlotBatch(paths));
}

void RvVantorJobQueue::confirmPendingBatch(const QUuid &batchId)
{
    if (!batchId.isNull() && batchId == d->lastConfirmedBatchId)
        return;
    if (!d->pendingBatch || d->pendingBatch->id != batchId) {
        emit batchRefused(tr("The file list changed — please try again."));
        return;
    }
    const PendingBatch batch = *std::exchange(d->pendingBatch, std::nullopt);
    d->lastConfirmedBatchId = batchId;
    emit pendingBatchChanged();

    const rv::plotter::sdFilesModel *model = d->link ? d->link->filemodel() : nullptr;
    int queued = 0;
    int alreadyQueued = 0;
    int goneFromCard = 0;
    int noLongerUnplotted = 0;
    QStringList notSaved;
    for (const QString &name : batch.names) {
        // Each queued name holds its file for the names after it.
        if (inUseSdFileNames().contains(name, Qt::CaseSensitive))
            ++alreadyQueued;
        else if (!model || !model->containsPath(name))
            ++goneFromCard;
        else if (batch.source == PendingBatch::Source::Unplotted
            && !d->unplottedCandidates.contains(name, Qt::CaseSensitive))
            ++noLongerUnplotted;
        else if (enqueueSdPlotExisting(name, 0))
            ++queued;
        else  // held names went above: what's refused here the disk would not take
            notSaved << name;
    }

    QStringList parts {tr("Queued %n file(s).", nullptr, queued)};
    if (queued > 0 && d->settings && !d->settings->vantorQueueAutoStartPlot())
        parts << tr("Press Plot on each to start.");
    if (!notSaved.isEmpty())
        parts << tr("Could not queue %1 — disk error.").arg(quotedFileNames(notSaved));
    if (goneFromCard > 0)
        parts << tr("Skipped %n no longer on the card.", nullptr, goneFromCard);
    if (alreadyQueued > 0)
        parts << tr("Skipped %n already queued.", nullptr, alreadyQueued);
    if (noLongerUnplotted > 0)
        parts << tr("Skipped %n no longer unplotted.", nullptr, noLongerUnplotted);
    emit batchQueued(parts.join(QLatin1Char(' ')));
    if (queued > 0 && d->link)
        d->link->sdList();
}

bool RvVantorJobQueue::sdPathMatches(const QStringList &relPaths, bool isDir, const QString &cardName)
{
    const QString name = withoutLeadingSlashes(cardName);
    for (const QString &rawPath : relPaths) {
        QString path = withoutLeadingSlashes(rawPath);
        // "jobs/" deletes the folder "jobs" just the same.
        while (isDir && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (path.isEmpty())
            continue;
        if (isDir ? name.startsWith(path + QLatin1Char('/')) : name == path)
            return true;
    }
    return false;
}

QStringList RvVantorJobQueue::queuedNamesForSdPaths(const QStringList &relPaths, bool isDir) const
{
    QStringList names;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::AwaitingPlot && !job->uploadedSdFileName.isEmpty()
            && sdPathMatches(relPaths, isDir, job->uploadedSdFileName))
            names.append(job->jobName.isEmpty() ? job->uploadedSdFileName : job->jobName);
    }
    return names;
}

QString RvVantorJobQueue::sdDeleteRefusal(const QStringList &relPaths, bool isDir) const
{
    for (const auto &job : d->jobs) {
        if (job->state != JobState::Uploading && job->state != JobState::Plotting)
            continue;
        if (job->uploadedSdFileName.isEmpty() || !sdPathMatches(relPaths, isDir, job->uploadedSdFileName))
            continue;
        const QString text = job->state == JobState::Plotting
            ? tr("\"%1\" is plotting now and can't be deleted.")
            : tr("\"%1\" is being uploaded now and can't be deleted.");
        return text.arg(job->uploadedSdFileName);
    }
    return {};
}

void RvVantorJobQueue::onSdPathsDeleted(const QStringList &relPaths, bool isDir)
{
    QList<QUuid> matching;
    for (const auto &job : d->jobs) {
        if (job->state == JobState::AwaitingPlot && !job->uploadedSdFileName.isEmpty()
            && sdPathMatches(relPaths, isDir, job->uploadedSdFileName))
            matching.append(job->id);
    }

    // The jobs go one by one; the pump looks at the queue once they all went.
    const bool wasHeld = d->pumpRunning;
    d->pumpRunning = true;
    QList<QUuid> cancelled;
    for (const QUuid &id : matching) {
        RvVantorJob *job = d->find(id);
        if (!job || job->state != JobState::AwaitingPlot)
            continue;
        job->cancelRequested = true;
        job->state = JobState::Cancelled;
        emit job->stateChanged();
        persistManifest(job);
        emitStateSignals(job);
        cancelled.append(id);
    }
    for (const QUuid &id : cancelled) {
        if (RvVantorJob *job = d->find(id))
            removeJob(job, false);
    }
    if (!wasHeld) {
        d->pumpRunning = false;
        const bool asked = std::exchange(d->pumpAgain, false);
        if (asked && d->activeJob)
            pump();
    }
    d->lastDeleteRemovedCount = static_cast<int>(cancelled.size());
    if (!cancelled.isEmpty())
        qCInfo(rv::tools::logVantor).noquote()
            << "card delete removed" << cancelled.size() << "waiting job(s)";
}

QString RvVantorJobQueue::sdDeleteOutcomeMessage(
    int ok, int failed, const QStringList &failedNames, bool verified) const
{
    const int removed = d->lastDeleteRemovedCount;
    const QString names = failedNames.join(QStringLiteral(", "));
    if (!verified)
        return tr("Delete finished, but the plotter's file list could not be confirmed. Refresh to check.");
    if (ok == 0)
        return tr("Could not delete %1.").arg(names);
    if (failed != 0) {
        QString text = tr("Deleted %1 of %2 — %3 could not be deleted.").arg(ok).arg(ok + failed).arg(names);
        if (removed > 0)
            text += QLatin1Char(' ') + tr("Removed %1 from the queue.").arg(removed);
        return text;
    }
    if (removed <= 0)
        return ok == 1 ? tr("Deleted 1 file.") : tr("Deleted %1 files.").arg(ok);
    if (ok == 1) {
        return removed == 1 ? tr("Deleted 1 file and removed it from the queue.")
                            : tr("Deleted 1 file and removed %1 from the queue.").arg(removed);
    }
    if (removed < ok)
        return tr("Deleted %1 files and removed %2 from the queue.").arg(ok).arg(removed);
    return tr("Deleted %1 files and removed them from the queue.").arg(ok);
}

void RvVantorJobQueue::rewireSdDeleteBatch(
    rv::plotter::JNetworkManager *previous, rv::plotter::JNetworkManager *next)
{
    if (rv::plotter::SdDeleteBatch *old = previous ? previous->sdDeleteBatch() : nullptr) {
        old->deleteGuard = nullptr;
        disconnect(old, nullptr, this, nullptr);
    }
    rv::plotter::SdDeleteBatch *batch = next ? next->sdDeleteBatch() : nullptr;
    if (!batch)
        return;
    connect(batch, &rv::plotter::SdDeleteBatch::pathsDeleted, this, &RvVantorJobQueue::onSdPathsDeleted);
    // The batch may outlive the queue; the guard then lets every delete go.
    batch->deleteGuard = [queue = QPointer<RvVantorJobQueue>(this)](const QStringList &paths, bool isDir) {
        return queue ? queue->sdDeleteRefusal(paths, isDir) : QString();
    };
}

}  // namespace rv::queue
