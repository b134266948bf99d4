#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"

class QUrl;

namespace rv::plotter {

class ConnectionState;
class HttpCommandQueue;
class JUSBChannel;
class LinkSettings;
class PlotStarter;
class ReceivePath;
class UploadStatus;
class UsbCommandQueue;
class UsbLineGate;
class UsbLink;
class WifiChannel;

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

    // The restart kinds as the link numbers them.
    enum RestartKind { UserReboot = 0, UploadRetry = 1, UnresponsiveRecovery = 2, HwTest = 3 };

    // Commands go over USB while the line is open, else over HTTP while the
    // status channel is up; the machine state they change and the homed
    // flag are the receive path's; a cancel settles the pending plot start.
    MachineControl(const ConnectionState &connection, const LinkSettings &settings,
        const UploadStatus &upload, ReceivePath &receive, UsbLink &usb, JUSBChannel &channel,
        WifiChannel &wifiChannel, PlotStarter &plotStarter, UsbLineGate &lineGate,
        UsbCommandQueue *usbQueue, HttpCommandQueue *httpQueue, QObject *parent = nullptr);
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
    // Once per cancel: the cancel reached the controller (the USB byte was
    // written, the HTTP command was taken), or it could not be sent.
    void cancelSent(bool reached);
    void restartPermissionRequested(QString title, QString message);
    void restartPromptDismissed();
    // A status report is wanted over the Wi-Fi status channel.
    void wifiStatusWanted();
    void errorFound(int code, QString detail, rv::plotter::LinkTransport transport);
    // The user agreed to the restart of this kind.
    void restartConfirmed(int kind);
    // The unresponsive plotter's recovery was declined or not answered: the port is set aside.
    void recoveryDeclined();

private:
    QUrl commandUrl(const QString &ip, const QString &commandText) const;
    bool httpCommandsPossible() const;
    // Queues a "/command" GET with the dispatch validator; true when queued.
    bool enqueueHttpControl(const QString &commandText, const QString &label, bool front,
        std::function<void(const QByteArray &)> onSuccess, const char *failureLog,
        std::function<void()> onFailure = {});
    // A pause, resume or cancel whose HTTP command failed did not take effect.
    void reportNotDelivered(int code);
    void applyHomedReply(const QByteArray &body);
    void onRecoveryConsentTimeout();
    // Disarms the newest watch and lets none of its polls report.
    void silenceWatch();

    const ConnectionState &m_connection;
    const LinkSettings &m_settings;
    const UploadStatus &m_upload;
    ReceivePath &m_receive;
    UsbLink &m_usb;
    JUSBChannel &m_channel;
    WifiChannel &m_wifiChannel;
    PlotStarter &m_plotStarter;
    UsbLineGate &m_lineGate;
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
