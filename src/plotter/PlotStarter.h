#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"
#include "plotter/PlotStart.h"

namespace rv::plotter {

class ConnectionState;
class HttpCommandQueue;
class LinkClock;
class LinkSettings;
class PlotStartReconciler;
class ReceivePath;
class SdCardLink;
class SdOperationOwner;
class UploadSessions;
class UsbCommandQueue;
class WifiChannel;
class XModemTransfer;

// The queue label of the run command, by which a cancel finds it unsent.
inline const QString kRunFileCommandLabel = QStringLiteral("RunFile");

// Starts a card file with the run command, over USB while it is open and
// else over HTTP, and follows the one attempt until the plotter shows the
// file running, refuses it, or the reconciler decides after the window ran
// out. A home the firmware does first gets a longer window, and an alarm
// while it homes settles or reconciles the attempt at once.
class PlotStarter : public QObject
{
    Q_OBJECT

public:
    using Transport = LinkTransport;

    // The open line, the address, the status channel, the transfer's quiet,
    // the machine state and the card's owner decide whether a plot may
    // start; a settled attempt ends the upload session that waited for it
    // and lets a channel loss that waited for it through. clock gives the
    // attempt's start time.
    PlotStarter(const ConnectionState &connection, const LinkSettings &settings,
        const XModemTransfer &transfer, const ReceivePath &receive, SdOperationOwner &sdOwner,
        UploadSessions &sessions, WifiChannel &wifiChannel, UsbCommandQueue *usbQueue,
        HttpCommandQueue *httpQueue, const LinkClock &clock, QObject *parent = nullptr);
    ~PlotStarter() override;

    // The reconciler is the link's child, built in its turn among the link's objects.
    void buildReconciler(SdCardLink *card, QObject *parent);
    // Takes the reconciler down before the link's other objects go.
    void shutdown();
    PlotStartReconciler *reconciler() const { return m_reconciler; }
    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

    PlotStartResult requestPlotStart(const QString &path, PlotStartOrigin origin);
    PlotStartResult refusePlotStart(const QString &reason);
    void settlePendingPlotStart(quint64 attemptId, const QString &reason);
    // The one exit of an attempt.
    void settlePlotStart(int outcome, const QString &reason, bool neverRan);
    bool canStartPlot() const;
    const PlotStartAttempt &attempt() const { return m_attempt; }
    bool isWindowRunning() const { return m_expiryTimer.isActive(); }
    int windowRemainingMs() const { return m_expiryTimer.remainingTime(); }

    // What the plotter said that bears on the attempt.
    void onAlarmState();
    void onHomingBeforeRun(const QString &path);
    void onRunningAfterHoming(const QString &path);
    void onCannotOpenAfterHoming(const QString &path);
    void onHomingAlarm(int code);
    void onWifiRunRefusal(const QByteArray &line);
    // The plotter shows the file running, or finished it: its attempt started.
    void onCardFileRunning(const QString &path);
    static bool isWifiRunRefusalLine(const QByteArray &line);
    void settleOnUsbClosed(bool open);

Q_SIGNALS:
    void canStartPlotChanged();
    void plotStartRefused(QString reason);
    void plotStartSettled(qulonglong attemptId, int outcome, QString reason, bool neverRan);
    // The run command is out: a status report is wanted over its transport.
    void statusWanted(rv::plotter::LinkTransport transport);
    void errorFound(int code, QString detail, rv::plotter::LinkTransport transport);
    // The controller took up the run: the card listing waits while the plotter starts it.
    void runAccepted();
    // The plotter refused the run over Wi-Fi: the listing need not wait.
    void runRefused();

private:
    void dispatchOverUsb(const QString &path);
    void dispatchOverHttp(const QString &path, const QString &ip);
    bool isPending(quint64 attemptId) const { return attemptId != 0 && m_attempt.attemptId == attemptId; }
    void onWindowExpired();
    void expire(const QString &hint);
    void onReconciled(quint64 attemptId, int outcome, const QString &reason, bool neverRan);

    const ConnectionState &m_connection;
    const LinkSettings &m_settings;
    const XModemTransfer &m_transfer;
    const ReceivePath &m_receive;
    SdOperationOwner &m_sdOwner;
    UploadSessions &m_sessions;
    WifiChannel &m_wifiChannel;
    UsbCommandQueue *m_usbQueue;
    HttpCommandQueue *m_httpQueue;
    const LinkClock &m_clock;
    LinkTuning m_tuning;
    PlotStartAttempt m_attempt;
    quint64 m_counter = 0;
    PlotStartReconciler *m_reconciler = nullptr;
    QTimer m_expiryTimer;
};

}  // namespace rv::plotter
