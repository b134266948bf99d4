#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "plotter/LinkTransport.h"
#include "plotter/LinkTuning.h"
#include "plotter/MachineState.h"
#include "plotter/PlotStart.h"

namespace rv::plotter {

class HttpCommandQueue;
class PlotStartReconciler;
class SdCardLink;
class SdOperationOwner;
class UsbCommandQueue;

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

    // What the plot starter asks of the link it starts plots over.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool usbOpen() const = 0;
        virtual bool wifiChannelUp() const = 0;
        virtual bool addressSet() const = 0;
        virtual QString plotterAddress() const = 0;
        virtual bool transferInProgress() const = 0;
        // The controller may still be restarting after an upload.
        virtual bool inPostTransferQuiet() const = 0;
        virtual MachineState machineState() const = 0;
        virtual qint64 nowMs() const = 0;
        virtual UsbCommandQueue *usbQueue() const = 0;
        virtual HttpCommandQueue *httpQueue() const = 0;
        virtual SdOperationOwner &sdOperationOwner() = 0;
        virtual bool sendUsbCommand(const QString &command, int commandType) = 0;
        virtual void sendWebSocketLine(const QString &text) = 0;
        virtual void reportConnectionError(int code, const QString &detail, Transport transport) = 0;
        // The card listing waits while the plotter takes up a run.
        virtual void startRunAcceptedHold() = 0;
        virtual void dropRunAcceptedHold() = 0;
        // The link's own settling, which a stand-in for the link may replace.
        virtual void settlePendingPlotStart(quint64 attemptId, const QString &reason) = 0;
        // An upload session that waited for the attempt ends with it.
        virtual void endUploadSessionOf(quint64 attemptId, int outcome, const QString &reason) = 0;
        // A channel loss that waited for the attempt to settle.
        virtual void replayDeferredChannelLoss() = 0;
    };

    explicit PlotStarter(std::unique_ptr<Link> link, QObject *parent = nullptr);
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
    static bool isWifiRunRefusalLine(const QByteArray &line);
    void settleOnUsbClosed(bool open);

Q_SIGNALS:
    void canStartPlotChanged();
    void plotStartRefused(QString reason);
    void plotStartSettled(qulonglong attemptId, int outcome, QString reason, bool neverRan);

private:
    void dispatchOverUsb(const QString &path);
    void dispatchOverHttp(const QString &path, const QString &ip);
    bool isPending(quint64 attemptId) const { return attemptId != 0 && m_attempt.attemptId == attemptId; }
    void onWindowExpired();
    void expire(const QString &hint);
    void onReconciled(quint64 attemptId, int outcome, const QString &reason, bool neverRan);

    const std::unique_ptr<Link> m_linkOwner;
    Link &m_link;
    LinkTuning m_tuning;
    PlotStartAttempt m_attempt;
    quint64 m_counter = 0;
    PlotStartReconciler *m_reconciler = nullptr;
    QTimer m_expiryTimer;
};

}  // namespace rv::plotter
