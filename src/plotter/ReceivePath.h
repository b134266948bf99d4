#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"

namespace rv::plotter {

class PlotStarter;

// What comes in from the plotter, over the USB line and the Wi-Fi status
// channel: lines framed and told apart, status frames read into the machine
// state, the running card file and its progress with the hold of a fresh
// percentage, and the idle check that ends a card job the frames stopped
// naming.
class ReceivePath : public QObject
{
    Q_OBJECT

public:
    // What the receive path asks of the link it reads.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual qint64 nowMs() const = 0;
        virtual QString redact(const QString &text) const = 0;
        virtual void trace(const QString &category, const QString &event, const QVariantMap &fields) = 0;
        virtual MachineState parseMachineState(const QString &text) const = 0;
        virtual QString machineStateWord(MachineState state) const = 0;

        // The USB line.
        virtual void noteUsbInbound() = 0;
        virtual bool usbOpen() const = 0;
        virtual bool usbQueryHeld() const = 0;
        virtual bool usbBootQuiet() const = 0;
        virtual void armUsbBootQuiet(const char *reason) = 0;
        virtual void clearUsbBootQuiet(const char *reason) = 0;
        // A bare status query, past the command queue.
        virtual void writeUsbStatusQuery() = 0;
        // Lines written straight to the channel while the busy gate lets everything through.
        virtual void writeUsbPastBusyGate(const QStringList &lines) = 0;
        // A command through the one USB writer, past the busy gate.
        virtual void sendUsbPastBusyGate(const QString &command, int commandType) = 0;
        // The queued USB command a reply line answers.
        virtual void usbReplyLine(const QByteArray &reply) = 0;

        // A restart the link asked for is being waited for.
        virtual bool expectingReboot() const = 0;
        virtual void startRebootPoll() = 0;

        virtual void firmwareVersionSeen(const QString &version, LinkTransport transport) = 0;
        virtual void reportConnectionError(int code, const QString &detail) = 0;
        virtual void clearConnectionErrorsOf(LinkTransport transport) = 0;
        virtual void firmwareUploadEnded() = 0;
        virtual void firmwareUploadRefused(bool noSpace, const QString &value) = 0;
        virtual bool verifyAwaitsFirstReply() const = 0;
        virtual void startDeferredVerify() = 0;
        virtual void offerLineToHomingWatch(const QByteArray &line, LinkTransport transport) = 0;

        virtual PlotStarter &plotStarter() = 0;
        // The pending attempt's file shows running.
        virtual void settlePlotStarted() = 0;
        // The controller stopped the card job.
        virtual void cardJobStopped() = 0;
        // The running card file is gone.
        virtual void cardJobEnded() = 0;
        // The plotter reports a busy state: the listing's hold-off is over.
        virtual void busyStateReported() = 0;
        // The new state is known and not Idle.
        virtual void machineLeftIdle() = 0;
        // The plotter became Idle.
        virtual void machineBecameIdle() = 0;
        // Idle again, as before.
        virtual void machineStillIdle() = 0;
    };

    ReceivePath(std::unique_ptr<Link> link, const LinkTuning &tuning, QObject *parent = nullptr);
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

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    LinkTuning m_tuning;
    QTimer m_progressHoldTimer;
    QTimer m_progressRefreshTimer;
    QTimer m_idleCardCheckTimer;

    QByteArray m_usbRxAssembly;
    MachineState m_machineState = MachineState::Unknown;
    QString m_currentSdFile;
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
