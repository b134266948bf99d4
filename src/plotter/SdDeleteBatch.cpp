/*
 * Drives one delete batch from request to result. A batch that passes the checks takes the card
 * token, sends its paths one by one, asks for a new listing and counts what is gone. The token is
 * held from the first delete until the listing has been judged. Callbacks carry the generation of
 * the batch that made them, so one that arrives after a later batch has begun is ignored.
 */
#include "plotter/SdDeleteBatch.h"

#include "plotter/PlotStart.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdFilesModel.h"

namespace rv::plotter {

SdDeleteBatch::SdDeleteBatch(SdCardLink *link, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_refresh(QStringLiteral("SdDeleteBatch: refresh backstop fired; reporting unverified"))
{ }

void SdDeleteBatch::start(const QStringList &relPaths)
{
    begin(relPaths, false, tr("Select at least one file to delete."));
}

void SdDeleteBatch::startFolder(const QString &relPath)
{
    // An empty path becomes an empty list, so begin refuses it with the folder text instead of
    // sending a nameless delete.
    begin(relPath.isEmpty() ? QStringList() : QStringList {relPath}, true, tr("No folder was specified."));
}

void SdDeleteBatch::begin(const QStringList &relPaths, bool isDir, const QString &emptyText)
{
    if (busy()) {
        emit refused(tr("A delete is already running. Wait for it to finish."));
        return;
    }
    if (relPaths.isEmpty()) {
        emit refused(emptyText);
        return;
    }
    if (!m_link) {
        emit refused(tr("No plotter connection."));
        return;
    }
    // A name the controller's line can't carry is refused before anything is
    // sent, with its reason: the user sees why, not only that it failed.
    for (const QString &path : relPaths) {
        if (const QString why = unusableSdCommandPath(path); !why.isEmpty()) {
            emit refused(why);
            return;
        }
    }
    if (deleteGuard) {
        const QString why = deleteGuard(relPaths, isDir);
        if (!why.isEmpty()) {
            emit refused(why);
            return;
        }
    }
    QString whyNot;
    // Taken after the other checks, so a refusal above never holds the card or disturbs the last
    // batch's state.
    SdOpToken token = m_link->sdOperationOwner().tryAcquire(SdOpKind::Delete, &whyNot);
    if (!token) {
        emit refused(whyNot);
        return;
    }
    ++m_generation;
    m_token = std::make_shared<SdOpToken>(std::move(token));
    m_relPaths = relPaths;
    m_isDir = isDir;
    m_next = 0;
    m_replies.clear();
    setPhase(Phase::Deleting);
    deleteNext();
}

void SdDeleteBatch::deleteNext()
{
    if (m_next >= m_relPaths.size()) {
        beginRefresh();
        return;
    }
    const quint64 generation = m_generation;
    m_link->deleteSdPath(
        m_relPaths.at(m_next), m_isDir, [this, guard = QPointer(this), generation](bool ok, const QString &) {
            // The reply may outlive this object, so guard is tested before any member is read.
            if (!guard || generation != m_generation)
                return;
            m_replies.append(ok ? 1 : 0);
            ++m_next;
            // The next delete starts from the event loop, not inside this reply, so a long batch
            // does not nest calls. A failed path does not stop the rest.
            QTimer::singleShot(0, this, [this, generation] {
                if (generation == m_generation)
                    deleteNext();
            });
        });
}

void SdDeleteBatch::beginRefresh()
{
    setPhase(Phase::Refreshing);
    // Listening starts once the identifier is known: a refresh that ends while
    // it is being asked for goes unseen and the backstop decides.
    const quint64 generation = m_generation;
    m_refresh.start(m_link, SdRefreshWait::Listen::AfterAsking, [this, generation](bool ok) {
        if (generation == m_generation)
            finish(ok);
    });
}

void SdDeleteBatch::finish(bool ok)
{
    m_refresh.cancel();
    const sdFilesModel *model = m_link ? m_link->filemodel() : nullptr;
    // A partial listing proves nothing about a path it lacks, so only a complete one overrides the
    // replies.
    const bool verified = ok && model && model->listingComplete();
    int okCount = 0;
    int failedCount = 0;
    QStringList failedNames;
    QStringList deleted;
    // With replies 1, 0, 1 and a complete listing that still shows only the first path, two count
    // as deleted and the first as failed. Unverified, the second is the failed one.
    for (int i = 0; i < m_relPaths.size(); ++i) {
        const QString &path = m_relPaths.at(i);
        bool gone = false;
        if (i >= m_replies.size())
            gone = false;
        else if (verified)
            gone = !model->containsPath(path);
        else
            gone = m_replies.at(i) == 1;
        if (gone) {
            ++okCount;
            if (verified)
                deleted.append(path);
        } else {
            ++failedCount;
            failedNames.append(path);
        }
    }
    setPhase(Phase::Finished);
    // Released, and the phase set to Idle, before the result signals, so a handler may start
    // another batch at once.
    m_token.reset();
    setPhase(Phase::Idle);
    if (!deleted.isEmpty())
        emit pathsDeleted(deleted, m_isDir);
    emit finished(okCount, failedCount, failedNames, verified);
}

void SdDeleteBatch::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    const bool wasBusy = busy();
    m_phase = phase;
    emit phaseChanged();
    if (busy() != wasBusy)
        emit busyChanged();
}

}  // namespace rv::plotter
