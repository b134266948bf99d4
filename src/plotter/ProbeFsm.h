#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "plotter/IUsbTransport.h"
#include "plotter/ProbeDurations.h"

namespace rv::plotter {

// Decides whether a plotter controller that is ready for commands sits behind
// a freshly opened USB port: listens, holds its writes while the controller
// boots, then asks "$I" and "?" in rounds until an answer proves a plotter or
// the time is up.
class ProbeFsm : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Probing = 1, Accepted = 2, Rejected = 3 };
    Q_ENUM(State)
    enum class Phase { None = 0, Listening = 1, BootHold = 2, Querying = 3 };
    Q_ENUM(Phase)
    enum class RejectReason { None = 0, Mute = 1, NoSignature = 2, InputUnresponsive = 3 };
    Q_ENUM(RejectReason)

    struct Options
    {
        qint32 listenMs = 0;
        bool bootOutputSeen = false;
        qint32 bootHoldMs = -1;
        bool strict = false;
    };

    using Durations = ProbeDurations;

    explicit ProbeFsm(QObject *parent = nullptr, Durations durations = {});

    void start(IUsbTransport *transport, const Options &options);
    void reset();

    State state() const { return m_state; }
    Phase phase() const { return m_phase; }
    RejectReason rejectReason() const { return m_rejectReason; }
    qint32 bytesSeen() const { return m_bytesSeen; }
    const Durations &durations() const { return m_durations; }
    // Takes effect at the next start.
    void setDurations(const Durations &durations) { m_durations = durations; }

Q_SIGNALS:
    void accepted();
    void rejected();
    void stateChanged(ProbeFsm::State newState);

public Q_SLOTS:
    void onTransportLine(QByteArray line);

private Q_SLOTS:
    void onBudgetTimeout();
    void onRetryTick();
    void onPhaseTimeout();
    void onFloorTick();
    void onQuietTimeout();
    void onNoEvidenceTimeout();
    void onRoundCeiling();

private:
    // Where a search for one pattern resumes: no match can start before it.
    struct Resume
    {
        qsizetype from = 0;
    };

    void clearProbe();
    void stopTimers();
    void sendQuery(bool countsStatus);
    void enterQuerying(bool countsStatus);
    void enterBootHold();
    void finish(State outcome);
    void evaluateQuerying(bool statusArrived, qint64 q, bool f, qint64 p, qint64 now);
    void evaluateBootHold(bool statusArrived, qint64 q, bool f, qint64 p, qint64 now);
    void evaluateListening();
    bool hasSignature();
    bool signatureAnywhere();
    bool appOutputAnywhere();
    bool buildInfoAfterRom();
    bool appOutputAfterRom();
    bool bannerAfterRom();
    bool downloadModeAfterRom();
    qsizetype romBase() const { return qMax<qsizetype>(m_romEnd, 0); }

    Durations m_durations;
    QTimer m_budgetTimer;
    QTimer m_retryTimer;
    QTimer m_phaseTimer;
    QTimer m_floorTimer;
    QTimer m_quietTimer;
    QTimer m_noEvidenceTimer;
    QTimer m_roundCeilingTimer;

    QPointer<IUsbTransport> m_transport;
    Options m_options;
    QByteArray m_buffer;
    QString m_text;  // m_buffer as Latin-1, decoded chunk by chunk
    State m_state = Idle;
    Phase m_phase = Phase::None;
    bool m_romSeen = false;
    qint32 m_romEnd = -1;
    qint32 m_bootLogEnd = 0;
    bool m_appSeen = false;
    bool m_floorReached = false;
    qint32 m_rounds = 0;
    qint64 m_lastQueryAt = -1;
    bool m_queryCountsStatus = false;
    qint64 m_lastStatusAt = -1;
    QElapsedTimer m_clock;

    // Searches that only ever grow: a match once found stays found.
    bool m_signatureFound = false;
    bool m_appOutputFound = false;
    Resume m_signatureResume;
    Resume m_appOutputResume;
    Resume m_romResume;
    Resume m_buildInfoResume;
    Resume m_appAfterRomResume;
    Resume m_bannerResume;
    Resume m_downloadResume;

    qint32 m_bytesSeen = 0;
    RejectReason m_rejectReason = RejectReason::None;
};

}  // namespace rv::plotter
