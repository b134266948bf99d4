// The link's side of plot starts: PlotStarter follows the attempt, the link
// lends it the lines and the card listing, ends an upload session that waited
// for it, and starts the plot of a verified upload.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/WifiChannel.h"
#include "settings/JSettings.h"

namespace rv::plotter {

// What the plot starter asks of the link.
class JNetworkManager::Private::PlotStarterLink final : public PlotStarter::Link
{
public:
    explicit PlotStarterLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool usbOpen() const override { return m.d->connection->serialOpen(); }
    bool wifiChannelUp() const override { return m.d->isWebSocketConnected(); }
    bool addressSet() const override { return m.d->settings.given(); }
    QString plotterAddress() const override { return m.d->settings.wifiAddress(); }
    bool transferInProgress() const override { return m.d->connection->transferInProgress(); }
    bool inPostTransferQuiet() const override { return m.d->inPostTransferQuiet(); }
    MachineState machineState() const override { return m.machineState(); }
    qint64 nowMs() const override { return m.nowMs(); }
    UsbCommandQueue *usbQueue() const override { return m.d->usbQueue; }
    HttpCommandQueue *httpQueue() const override { return m.d->httpQueue; }
    SdOperationOwner &sdOperationOwner() override { return m.d->sdOperationOwner; }
    bool sendUsbCommand(const QString &command, int commandType) override
    {
        return m.sendUsbCommand(command, commandType);
    }
    void sendWebSocketLine(const QString &text) override { m.d->sendWebSocketLine(text); }
    void reportConnectionError(int code, const QString &detail, PlotStarter::Transport transport) override
    {
        m.reportConnectionError(code, detail, transportText(Transport(transport)));
    }
    void startRunAcceptedHold() override { m.d->cardFiles->startRunAcceptedHold(); }
    void dropRunAcceptedHold() override
    {
        if (!m.d->cardFiles->isRefreshHeld())
            return;
        m.d->cardFiles->dropRefreshHold();
        Q_EMIT m.canRefreshChanged();
    }
    void settlePendingPlotStart(quint64 attemptId, const QString &reason) override
    {
        m.settlePendingPlotStart(attemptId, reason);
    }
    void endUploadSessionOf(quint64 attemptId, int outcome, const QString &reason) override
    {
        m.d->sessions->endForPlotAttempt(attemptId, outcome == int(PlotStartOutcome::Started), reason);
    }
    void replayDeferredChannelLoss() override { m.d->wifiChannel->replayDeferredLoss(); }

private:
    JNetworkManager &m;
};

std::unique_ptr<PlotStarter> JNetworkManager::Private::makePlotStarter()
{
    return std::make_unique<PlotStarter>(std::make_unique<Private::PlotStarterLink>(q));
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

PlotStarter &JNetworkManager::plotStarter() const
{
    return *d->plotStarter;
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
