#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "plotter/SdOperationOwner.h"
#include "plotter/SdRefreshWait.h"

namespace rv::plotter {

class SdCardLink;

// Deletes card paths one after another while holding the card, then lists
// the card again to learn which deletes really took effect.
class SdDeleteBatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum class Phase { Idle = 0, Deleting = 1, Refreshing = 2, Finished = 3 };
    Q_ENUM(Phase)
    // The fate of one path: gone from a trusted listing; still listed, or failed
    // without a trusted listing; reported deleted but unconfirmed; never sent.
    enum class Outcome { Deleted = 0, Failed = 1, Unverified = 2, Unattempted = 3 };
    Q_ENUM(Outcome)

    explicit SdDeleteBatch(SdCardLink *link, QObject *parent = nullptr);

    Q_INVOKABLE void start(const QStringList &relPaths);
    Q_INVOKABLE void startFolder(const QString &relPath);

    Phase phase() const { return m_phase; }
    bool busy() const { return m_phase == Phase::Deleting || m_phase == Phase::Refreshing; }
    void setBackstopMs(int ms) { m_refresh.setBackstopMs(ms); }

    // Asked before a batch starts; a non-empty text refuses it (a queued job
    // is using one of the paths).
    std::function<QString(const QStringList &relPaths, bool isDir)> deleteGuard;

Q_SIGNALS:
    void busyChanged();
    void phaseChanged();
    void finished(int ok, int failed, const QStringList &failedNames, bool verified);
    void pathsDeleted(const QStringList &relPaths, bool isDir);
    void refused(const QString &reason);

private:
    void begin(const QStringList &relPaths, bool isDir, const QString &emptyText);
    void deleteNext();
    void beginRefresh();
    void finish(bool ok);
    void setPhase(Phase phase);

    SdCardLink *m_link;
    std::shared_ptr<SdOpToken> m_token;
    QStringList m_relPaths;
    bool m_isDir = false;
    int m_next = 0;
    QByteArray m_replies;  // one per answered path: 1 reported success, 0 not
    Phase m_phase = Phase::Idle;
    SdRefreshWait m_refresh;
    quint64 m_generation = 0;
};

}  // namespace rv::plotter
