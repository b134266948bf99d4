#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"

class QUrl;

namespace rv::plotter {

class HttpCommandQueue;
class UsbCommandQueue;

// The machine control commands: home, pause, resume, cancel, clearing an
// alarm, the homed query and the controller restart, over USB while it is
// open and else as "/command" GETs. Each command that changes the machine's
// state arms the confirmation watch, which the next status reports answer; a
// home the plotter refuses with "error:120" is told apart from a home that
// never finished. A restart that aborts work waits for the user's consent,
// which an unresponsive plotter's recovery gives up on after a while.
class MachineControl : public QObject
{
    Q_OBJECT

public:
    using Transport = LinkTransport;

    // What machine control asks of the link it commands.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool usbOpen() const = 0;
        virtual bool wifiChannelUp() const = 0;
        virtual QString plotterAddress() const = 0;
        virtual bool addressSet() const = 0;
        virtual bool transferInProgress() const = 0;
        virtual bool uploadIdle() const = 0;
        virtual bool statusPinQ() const = 0;
        virtual MachineState machineState() const = 0;
        virtual QString machineStat() const = 0;
        // The busy gate's writer of USB lines; false when it dropped the line.
        virtual bool sendUsbCommand(const QString &command, int commandType) = 0;
        // A "?" on USB unless queries are held.
        virtual void queryUsbStatus() = 0;
        // The cancel byte past the queue and the gate, flushed; the bytes written.
        virtual int writeUsbCancel() = 0;
        virtual void sendWebSocketLine(const QString &text) = 0;
        // Frames may pause for a keep-alive window while the plotter holds a job.
        virtual void holdWifiKeepAlive() = 0;
        virtual void reportConnectionError(int code, const QString &detail, Transport transport) = 0;
        virtual void setMachineState(MachineState state) = 0;
        // The controller restarts and prints its banner again.
        virtual void expectReboot() = 0;
        virtual void armUsbBootQuiet(const char *reason) = 0;
        virtual void setHomed(bool homed) = 0;
        // The pending plot start, 0 when none.
        virtual quint64 pendingPlotStart() const = 0;
        virtual void settlePendingPlotStart(quint64 attemptId, const QString &reason) = 0;
        // Sets the unresponsive port aside.
        virtual void quarantineUnresponsive() = 0;
        virtual void executeRestart(int kind) = 0;
    };

    // The restart kinds as the link numbers them.
    enum RestartKind { UserReboot = 0, UploadRetry = 1, UnresponsiveRecovery = 2, HwTest = 3 };

    MachineControl(std::unique_ptr<Link> link, UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue,
        QObject *parent = nullptr);
    ~MachineControl() override;

    void setTuning(const LinkTuning &tuning);

    void sendHome();
    void filePause();
    void fileResume();
    void cancelJob();
    void clearAlarmState();
    void checkHomed();
    void restartMachine();
    // A line from the plotter: "error:120" may refuse a home still waiting for its answer.
    void offerLineToHomingWatch(const QByteArray &line, Transport transport);

    // Expects a state from the next status reports; the newest arming
    // silences every older one.
    void armConfirmationWatch(Transport transport, int windowMs, int pollMs,
        std::function<bool(const QString &status)> predicate, int errorCode, std::function<void()> onFailure,
        bool watchFromStart, bool dropDuringTransfer, bool failFast);
    bool isWatchArmed() const { return m_watch.armed && m_watch.serial == m_watchSerial; }
    // A fresh status report, which may answer the watch.
    void offerStatusToWatch(const QString &status, Transport transport);
    // The line of the transport is gone: a watch on it is disarmed.
    void dropWatch(Transport transport);

    // Restarting the controller, with the user's consent where it aborts work.
    void requestRestartConsent(int kind);
    void confirmPendingRestart();
    void declinePendingRestart();
    void withdrawRestartConsent();
    int pendingRestartKind() const { return m_pendingRestartKind; }
    void stopTimers() { m_recoveryConsentTimer.stop(); }

Q_SIGNALS:
    void resumeRefused();
    void restartPermissionRequested(QString title, QString message);
    void restartPromptDismissed();

private:
    QUrl commandUrl(const QString &ip, const QString &commandText) const;
    bool httpCommandsPossible() const;
    // Queues a "/command" GET with the dispatch validator; true when queued.
    bool enqueueHttpControl(const QString &commandText, const QString &label, bool front,
        std::function<void(const QByteArray &)> onSuccess, const char *failureLog,
        std::function<void()> onFailure = {});
    void applyHomedReply(const QByteArray &body);
    void onRecoveryConsentTimeout();
    // Disarms the newest watch and lets none of its polls report.
    void silenceWatch();

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    LinkTuning m_tuning;

    struct ConfirmationWatch
    {
        bool armed = false;
        int serial = 0;
        Transport transport = Usb;
        std::function<bool(const QString &)> predicate;
        int errorCode = 0;
        std::function<void()> onFailure;
        bool failFast = true;
        QString lastMismatch;
    };
    ConfirmationWatch m_watch;
    int m_watchSerial = 0;

    // Home commands that the plotter may still refuse with "error:120".
    struct PendingHome
    {
        quint64 id = 0;
        Transport transport = Usb;
        int watchSerial = 0;
        QElapsedTimer sinceArmed;
    };
    QList<PendingHome> m_pendingHomes;
    quint64 m_homeCounter = 0;
    quint64 m_refusedHomeId = 0;

    int m_pendingRestartKind = -1;
    QTimer m_recoveryConsentTimer;
};

}  // namespace rv::plotter
