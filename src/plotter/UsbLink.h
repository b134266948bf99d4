#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>

#include "plotter/LinkTuning.h"
#include "plotter/PortQuarantine.h"

namespace rv::plotter {

class ConnectionState;
class JMachineWatcher;
class JUSBChannel;
class LinkTrace;
class ProbeFsm;
class ReceivePath;
class UploadStatus;

// The identification of the device on the USB line and what keeps it: the
// probe with its re-probes after a mute or deaf answer and the one reset
// pulse allowed, the boot quiet that holds writes while the controller
// starts, the liveness watch that notices a silent line, and the pause of
// automatic connection after the user disconnects.
class UsbLink : public QObject
{
    Q_OBJECT

public:
    // The port watcher tells how long a port has been there; the machine
    // state, the running card file and the upload tell whether the plotter
    // may stay quiet.
    UsbLink(JUSBChannel &channel, ProbeFsm &probe, ConnectionState &connection, const ReceivePath &receive,
        const UploadStatus &upload, const JMachineWatcher &watcher, const LinkTrace &trace,
        QObject *parent = nullptr);
    ~UsbLink() override;

    void setTuning(const LinkTuning &tuning);

    // The port being identified or in use.
    QString port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }

    // A newly opened port: listen out its boot output, then identify it.
    void startFreshProbe(const QString &port);
    // Forgets the strikes, the spent reset and a pending re-probe of the current port.
    void resetProbeRecovery();
    // Forgets a pending re-probe and the strikes, but not a spent reset.
    void forgetReprobe();
    // The recovery restart: one reset pulse, then a re-probe past the boot.
    void resetAndReprobe();
    bool reprobePending() const { return m_reprobePending; }
    bool resetSpent() const { return m_probeResetAttempts > 0; }
    int lastListenWindowMs() const { return m_lastListenWindowMs; }

    // Writes are held while the device is being identified or boots; status
    // queries only while the probe listens or waits out a boot.
    bool isWriteHeld() const;
    bool isQueryHeld() const;
    // Holds writes until the previous hold is put back; returns that hold.
    bool holdWrites(bool hold) { return std::exchange(m_secondWriteHold, hold); }
    void armBootQuiet(const char *reason);
    void clearBootQuiet(const char *reason);
    bool bootQuiet() const { return m_bootQuiet; }

    // The line was (re)initialized: the liveness watch starts afresh.
    void restartLivenessWatch();
    void noteInbound();
    bool linkSuspect() const { return m_linkSuspect; }

    void suppressAutoConnect();
    // Ends an expired suppression.
    bool autoConnectSuppressed();

    // A bare status query, past the command queue, unless queries are held.
    void queryStatus();
    // Lines straight to the channel, past the queue and the busy gate, unless queries are held.
    void writeLines(const QStringList &lines);
    // The same on the open line, unless a transfer holds it.
    void pollMachine();

    void stopTimers();

Q_SIGNALS:
    // The command queue may have been freed to write.
    void writesMayResume();
    void errorFound(int code, QString detail);
    // The device proved to be a plotter: before the link forgets its strikes, and after.
    void accepted();
    void identified();
    // A mute plotter earns one controller restart, with consent unless the user waived it.
    void recoveryWanted();
    void setAsideWanted(rv::plotter::PortQuarantine::Kind kind);
    // The liveness watch gave up on the line.
    void wentSilent();

private:
    void startProbe(qint32 listenMs, bool bootHold, qint32 bootHoldMs, bool strict);
    void onProbeAccepted();
    void onProbeRejected();
    void reprobeAfterRejection(bool strict);
    void onLivenessTick();

    // A transfer, a verification or a busy machine may keep the line quiet.
    bool mayStayQuiet() const;

    JUSBChannel &m_channel;
    ProbeFsm &m_probe;
    ConnectionState &m_connection;
    const ReceivePath &m_receive;
    const UploadStatus &m_upload;
    const JMachineWatcher &m_watcher;
    const LinkTrace &m_trace;
    LinkTuning m_tuning;
    QString m_port;

    bool m_reprobePending = false;
    int m_probeResetAttempts = 0;
    int m_probeMuteStrikes = 0;
    int m_probeInputDeadStrikes = 0;
    int m_lastListenWindowMs = -1;

    bool m_bootQuiet = false;
    bool m_secondWriteHold = false;
    QTimer m_bootQuietCapTimer;

    bool m_linkSuspect = false;
    bool m_inboundSinceLastPoll = false;
    int m_silentPolls = 0;
    QElapsedTimer m_lastInbound;
    QTimer m_livenessTimer;

    bool m_autoConnectSuppressed = false;
    QDeadlineTimer m_autoConnectDeadline;
};

}  // namespace rv::plotter
