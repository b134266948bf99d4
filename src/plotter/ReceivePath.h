#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"

namespace rv::plotter {

class ConnectionState;
class DetectedFirmware;
class LinkClock;
class LinkTrace;
class UploadVerifier;

// What comes in from the plotter, over the USB line and the Wi-Fi status
// channel: lines framed and told apart, status frames read into the machine
// state, the running card file and its progress with the hold of a fresh
// percentage, and the idle check that ends a card job the frames stopped
// naming. It also keeps the expectation of a restart the link asked for.
class ReceivePath : public QObject
{
    Q_OBJECT

public:
    // The firmware version goes to its home; clock gives plot times.
    ReceivePath(const ConnectionState &connection, DetectedFirmware &firmware, const LinkTrace &trace,
        const LinkClock &clock, const LinkTuning &tuning, QObject *parent = nullptr);
    // A verification waiting for the controller's first word after a
    // transfer takes it; the verifier is built after the receive path.
    void watch(const UploadVerifier &verifier) { m_verifier = &verifier; }
    ~ReceivePath() override;

    void setTuning(const LinkTuning &tuning);
    void stopTimers();

    // Bytes of the USB line, framed into lines across chunks.
    void takeUsbData(const QByteArray &data);
    // Bytes of a transport: USB data is framed, a Wi-Fi frame is split as it is.
    void take(const QByteArray &data, LinkTransport transport);
    // Drops a partial USB line, as the line is reset.
    void dropPartialUsbLine() { m_usbRxAssembly.clear(); }

    void setMachineState(MachineState state);
    void setCurrentSdFile(const QString &rawName);
    void setDrawProgress(float progress);
    void setHomed(bool homed);
    // Report interval 250 ms, and a status query.
    void sendReportIntervalAndQuery();

    // A restart the link asked for: its banner is expected, and the machine
    // is polled once the wait runs out.
    void expectReboot() { m_rebootTimer.start(m_tuning.expectedRebootPollMs); }
    bool expectingReboot() const { return m_rebootTimer.isActive(); }
    void dropRebootExpectation() { m_rebootTimer.stop(); }

    MachineState machineState() const { return m_machineState; }
    QString currentSdFile() const { return m_currentSdFile; }
    float drawProgress() const { return m_drawProgress; }
    QString plotProgressText() const;
    bool drawProgressIndeterminate() const;
    QString pauseInstruction() const { return m_pauseInstruction; }
    bool homed() const { return m_homed; }
    bool sdJobActive() const { return m_sdJobActive; }
    bool statusPinQ() const { return m_statusPinQ; }
    QString lastStatusSdField() const { return m_lastStatusSdField; }

    // The kind of a card file for traces: a known G-code or text suffix, else "other".
    static QString sdFileTypeTag(const QString &path);

Q_SIGNALS:
    void machineStateChanged(MachineState state);
    void freshStatusReport(MachineState state, int transport);
    void mPosUpdated();
    void currentSdFileChanged(QString fileName);
    void plotProgressDisplayChanged();
    void drawProgressChanged(float progress);
    void plotStarted(QString fileName);
    void plotEnded(QString fileName);
    void plotSucceeded(QString fileName);
    void pauseInstructionChanged(QString text);
    void homedChanged(bool homed);

    // What the USB line hears of: data came in, the controller's application
    // spoke (its boot is over), a ROM or reboot line (it boots).
    void usbInbound();
    void usbAppOutputSeen();
    void usbBootLineSeen();
    // A bare status query, and lines past the queue and the busy gate, for
    // the open line unless queries are held.
    void usbStatusQueryWanted();
    void usbLinesWanted(QStringList lines);
    // A reply line, which may refuse a home still waiting for its answer,
    // and one of the USB line, which may answer the queued command.
    void replyLine(QByteArray line, rv::plotter::LinkTransport transport);
    void usbReplyLine(QByteArray reply);
    void firmwareErrorFound(int code, QString detail);
    // A status frame came in: the error its link left is cleared.
    void transportAlive(rv::plotter::LinkTransport transport);
    void firmwareUploadEnded();
    void firmwareUploadRefused(bool noSpace, QString value);
    // The controller's first word after a transfer: the card file is closed.
    void transferredFileClosed();

    // What bears on a plot start.
    void homingBeforeRun(QString path);
    void runningAfterHoming(QString path);
    void openAfterHomingFailed(QString path);
    void alarmLine(int code);
    void alarmEntered();
    void wifiRunRefusal(QByteArray line);
    // The plotter shows the card file running, or finished it.
    void cardFileRunning(QString path);

    // The controller stopped the card job.
    void cardJobStopped();
    // The running card file is gone.
    void cardJobEnded();
    // The controller restarted by itself while it ran this card file, at this
    // share of it: nothing here asked for the restart, so the plot stopped
    // part way.
    void cardJobCutByRestart(QString fileName, int percent);
    // The link went while this card file ran, at this share of it, and once
    // it was back the file no longer ran: nobody saw how the plot ended.
    void cardJobEndedUnseen(QString fileName, int percent);
    // The plotter reports a busy state: the listing's hold-off is over.
    void busyStateReported();
    // The new state is known and not Idle.
    void machineLeftIdle();
    // The plotter became Idle.
    void machineBecameIdle();
    // Idle again, as before.
    void machineStillIdle();
    // The restart expected did not show its banner in time.
    void rebootPollDue();

private:
    void dispatchLine(const QByteArray &line, LinkTransport transport);
    void handleStatusFrame(const QByteArray &line, LinkTransport transport);
    void handleSdField(const QByteArray &line);
    void handleReplyLine(const QByteArray &line, LinkTransport transport);
    void handleBootBanner(const QByteArray &line, LinkTransport transport);
    void requestStatusReport(LinkTransport transport);
    void writeReportInterval(bool busy);
    void clearPauseInstruction();
    void onIdleCardCheck();

    const ConnectionState &m_connection;
    DetectedFirmware &m_firmware;
    const UploadVerifier *m_verifier = nullptr;
    const LinkTrace &m_trace;
    const LinkClock &m_clock;
    LinkTuning m_tuning;
    QTimer m_rebootTimer;
    QTimer m_progressHoldTimer;
    QTimer m_progressRefreshTimer;
    QTimer m_idleCardCheckTimer;

    QByteArray m_usbRxAssembly;
    MachineState m_machineState = MachineState::Unknown;
    QString m_currentSdFile;
    // The card file that ran, and how far, when the link went; until the
    // file is seen running again or its end is heard.
    std::optional<std::pair<QString, int>> m_runningWhenLost;
    qint64 m_plotStartMs = 0;
    float m_drawProgress = -1.0f;
    bool m_progressHold = false;
    int m_idleWithoutSdCount = 0;
    bool m_sdJobActive = false;
    bool m_statusPinQ = false;
    QString m_lastStatusSdField;
    QString m_pauseInstruction;
    bool m_homed = false;
};

}  // namespace rv::plotter
