#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "plotter/SdRefreshWait.h"

namespace rv::plotter {

class SdCardLink;

// Settles a plot start that was not confirmed in time: asks for a status
// report, lists the card again, and from the machine state and the listing
// decides whether the plot ran to completion, never ran, or cannot be told.
class PlotStartReconciler : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Idle = 0, Probing = 1, Refreshing = 2, Finished = 3 };
    Q_ENUM(Phase)
    // On the link manager's plot-start scale, where 0 is a confirmed start.
    enum Outcome { StartedCompleted = 1, NeverRan = 2, Unconfirmed = 3 };

    static constexpr int DefaultProbeDelayMs = 1500;

    explicit PlotStartReconciler(SdCardLink *link, QObject *parent = nullptr);

    // Replaces a reconciliation in progress. sentAtMs is when the run command
    // went out (ms since the epoch; 0 or less: not recorded).
    void start(quint64 attemptId, const QString &filePath, qint64 sentAtMs, int windowMs,
        const QString &firmwareReply = QString());
    // Abandons the reconciliation without reporting.
    void reset();

    Phase phase() const { return m_phase; }
    void setBackstopMs(int ms) { m_refresh.setBackstopMs(ms); }
    void setProbeDelayMs(int ms) { m_probeDelayMs = ms; }
    // Milliseconds since the epoch; the system clock unless replaced.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The user text for the firmware's "error:" number in reply to the run command.
    static QString refusalMessage(int code, const QString &reply, const QString &filePath);

Q_SIGNALS:
    void phaseChanged();
    void finished(qulonglong attemptId, int outcome, const QString &reason, bool neverRan);

private:
    void beginRefresh();
    void reconcile(bool ok);
    void finishUnconfirmed(const QString &reason);
    void finish(int outcome, const QString &reason, bool neverRan);
    void setPhase(Phase phase);

    SdCardLink *m_link;
    quint64 m_attemptId = 0;
    QString m_filePath;
    qint64 m_sentAtMs = 0;
    int m_windowMs = 0;
    bool m_recheckDone = false;
    QString m_firmwareReply;
    Phase m_phase = Phase::Idle;
    quint64 m_refreshId = 0;
    SdRefreshWait m_refresh;
    int m_probeDelayMs = DefaultProbeDelayMs;
    QString m_blockedReasonAtRequest;
    bool m_busyAtRequest = false;
    quint64 m_generation = 0;
    std::function<qint64()> m_clock;
};

}  // namespace rv::plotter
