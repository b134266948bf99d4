// The link's side of machine control: MachineControl sends the commands and
// keeps the confirmation watch, the link writes the status queries it asks
// for over Wi-Fi, restarts the controller on its word and hands it the status
// reports.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStarter.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ReceivePath.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"
#include "settings/JSettings.h"

namespace rv::plotter {

// Machine control and plot starts hand transports back as the link numbers them.
static_assert(int(Usb) == int(JNetworkManager::USB) && int(Wifi) == int(JNetworkManager::WiFi));

void JNetworkManager::buildMachineControl()
{
    d->machineControl = std::make_unique<MachineControl>(
        *d->connection, d->settings, d->uploadStatus, *d->receive, *d->usb, d->usbChannel, *d->wifiChannel,
        *d->plotStarter, *d->lineGate, d->usbQueue, d->httpQueue);
    d->machineControl->setTuning(d->tuning);
    const MachineControl *control = d->machineControl.get();
    connect(control, &MachineControl::resumeRefused, this, &JNetworkManager::resumeRefused);
    connect(control, &MachineControl::cancelSent, this, &JNetworkManager::plotCancelSent);
    connect(control, &MachineControl::restartPermissionRequested, this,
        &JNetworkManager::restartPermissionRequested);
    connect(control, &MachineControl::restartPromptDismissed, this, &JNetworkManager::restartPromptDismissed);
    connect(control, &MachineControl::wifiStatusWanted, this,
        [this] { d->sendWebSocketLine(QStringLiteral("?")); });
    connect(control, &MachineControl::errorFound, this,
        [this](int code, const QString &detail, LinkTransport transport) {
            reportConnectionError(code, detail, transportText(Transport(transport)));
        });
    connect(d->receive.get(), &ReceivePath::replyLine, control, &MachineControl::offerLineToHomingWatch);
    // A line the gate could not write whole gets no answer to watch for.
    connect(d->lineGate.get(), &UsbLineGate::writeFailed, d->machineControl.get(),
        [control = d->machineControl.get()] { control->dropWatch(Usb); });
    connect(control, &MachineControl::restartConfirmed, this,
        [this](int kind) { executeMachineRestart(RestartKind(kind)); });
    connect(control, &MachineControl::recoveryDeclined, this,
        [this] { d->quarantine->setAside(PortQuarantine::Kind::Unresponsive); });
}

void JNetworkManager::sendHome()
{
    d->machineControl->sendHome();
}

void JNetworkManager::filePause()
{
    d->machineControl->filePause();
}

void JNetworkManager::fileResume()
{
    d->machineControl->fileResume();
}

void JNetworkManager::cancelJob()
{
    // Said first: the pending plot start the cancel settles is then known as the user's.
    const QString running = currentSdFile();
    Q_EMIT plotCancelRequested(running.isEmpty() ? d->plotStarter->attempt().path : running);
    d->machineControl->cancelJob();
}

void JNetworkManager::clearAlarmState()
{
    d->machineControl->clearAlarmState();
}

void JNetworkManager::checkHomed()
{
    d->machineControl->checkHomed();
}

void JNetworkManager::Private::sendWebSocketLine(const QString &text)
{
    if (connection->transferInProgress() || !webSocket->isValid())
        return;
    webSocket->sendTextMessage(text + QLatin1Char('\n'));
}

void JNetworkManager::requestMachineStatQuery()
{
    if (d->connection->serialOpen()) {
        d->usb->queryStatus();
        return;
    }
    if (d->isWebSocketConnected())
        d->sendWebSocketLine(QStringLiteral("?"));
}

void JNetworkManager::onFreshStatusReportForVerifier(QString status, JNetworkManager::Transport transport)
{
    d->machineControl->offerStatusToWatch(status, MachineControl::Transport(transport));
}

}  // namespace rv::plotter
