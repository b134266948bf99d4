// The link's side of plot starts: PlotStarter follows the attempt, the link
// writes the status queries it asks for, holds the card listing while a run
// is taken up, and starts the plot of a verified upload.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/WifiChannel.h"
#include "settings/JSettings.h"

namespace rv::plotter {

void JNetworkManager::Private::buildPlotStarter()
{
    plotStarter = std::make_unique<PlotStarter>(*connection, settings, *transfer, *receive, sdOperationOwner,
        *sessions, *wifiChannel, usbQueue, httpQueue, clock);
    PlotStarter *starter = plotStarter.get();
    wifiChannel->watch(*starter);
    const ReceivePath *lines = receive.get();
    QObject::connect(lines, &ReceivePath::homingBeforeRun, starter, &PlotStarter::onHomingBeforeRun);
    QObject::connect(lines, &ReceivePath::runningAfterHoming, starter, &PlotStarter::onRunningAfterHoming);
    QObject::connect(
        lines, &ReceivePath::openAfterHomingFailed, starter, &PlotStarter::onCannotOpenAfterHoming);
    QObject::connect(lines, &ReceivePath::alarmLine, starter, &PlotStarter::onHomingAlarm);
    QObject::connect(lines, &ReceivePath::alarmEntered, starter, &PlotStarter::onAlarmState);
    QObject::connect(lines, &ReceivePath::wifiRunRefusal, starter, &PlotStarter::onWifiRunRefusal);
    QObject::connect(lines, &ReceivePath::cardFileRunning, starter, &PlotStarter::onCardFileRunning);
    QObject::connect(starter, &PlotStarter::statusWanted, &q, [this](LinkTransport transport) {
        if (transport == Usb)
            lineGate->write(QStringLiteral("?\n"), UsbLineGate::General);
        else
            sendWebSocketLine(QStringLiteral("?"));
    });
    QObject::connect(starter, &PlotStarter::errorFound, &q,
        [this](int code, const QString &detail, LinkTransport transport) {
            q.reportConnectionError(code, detail, transportText(Transport(transport)));
        });
    QObject::connect(starter, &PlotStarter::runAccepted, &q, [this] { cardFiles->startRunAcceptedHold(); });
    QObject::connect(starter, &PlotStarter::runRefused, &q, [this] {
        if (!cardFiles->isRefreshHeld())
            return;
        cardFiles->dropRefreshHold();
        Q_EMIT q.canRefreshChanged();
    });
}

PlotStartResult JNetworkManager::requestPlotStart(const QString &path, PlotStartOrigin origin)
{
    return d->plotStarter->requestPlotStart(path, origin);
}

void JNetworkManager::sdRun(const QString &fileName)
{
    if (!plotter::isPlottableSdPath(fileName)) {
        d->plotStarter->refusePlotStart(tr("Only G-Code files can be plotted."));
        return;
    }
    requestPlotStart(fileName, PlotStartOrigin::UserRun);
}

void JNetworkManager::settlePendingPlotStart(quint64 attemptId, const QString &reason)
{
    d->plotStarter->settlePendingPlotStart(attemptId, reason);
}

bool JNetworkManager::canStartPlot() const
{
    return d->plotStarter->canStartPlot();
}

void JNetworkManager::Private::checkAutoPlot()
{
    if (!q.autoTriggerPlotRequested())
        return;
    if (q.uploadState() != UploadState::Idle && q.uploadState() != UploadState::Completing)
        return;
    if (connection->transferInProgress() || uploadStatus.cardName().isEmpty() || !uploadStatus.verified())
        return;
    q.setAutoTriggerPlotRequested(false);
    sessions->armAutoPlotKick(uploadStatus.cardName());
}

void JNetworkManager::onAutoPlotKickFire()
{
    const QString name = d->sessions->takeAutoPlotFile();
    if (name.isEmpty())
        return;
    qCInfo(logNetworking).noquote() << "auto-plot: requesting plot start for" << name;
    const PlotStartResult result = requestPlotStart(name, PlotStartOrigin::AutoPlot);
    if (!result.accepted) {
        d->endUploadSession(UploadOutcome::Inconclusive, result.reason);
        return;
    }
    d->sessions->autoPlotAccepted(result.attemptId);
    Q_EMIT autoPlotTriggered(name, result.attemptId);
}

quint64 JNetworkManager::pendingPlotStartAttemptId() const
{
    return d->plotStarter->attempt().attemptId;
}

}  // namespace rv::plotter
