// The link's side of machine control: MachineControl sends the commands and
// keeps the confirmation watch, the link lends it the lines and hands it the
// status reports.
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

// What machine control asks of the link.
class JNetworkManager::Private::MachineControlLink final : public MachineControl::Link
{
public:
    using ControlTransport = MachineControl::Transport;

    explicit MachineControlLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool usbOpen() const override { return m.d->connection->serialOpen(); }
    bool wifiChannelUp() const override { return m.d->isWebSocketConnected(); }
    QString plotterAddress() const override { return m.d->settings.wifiAddress(); }
    bool addressSet() const override { return m.d->settings.given(); }
    bool transferInProgress() const override { return m.d->connection->transferInProgress(); }
    bool uploadIdle() const override { return m.uploadState() == UploadState::Idle; }
    bool statusPinQ() const override { return m.d->receive->statusPinQ(); }
    MachineState machineState() const override { return m.machineState(); }
    QString machineStat() const override { return m.machineStat(); }
    bool sendUsbCommand(const QString &command, int commandType) override
    {
        return m.sendUsbCommand(command, commandType);
    }
    void queryUsbStatus() override
    {
        if (!m.d->usb->isQueryHeld())
            m.d->usbChannel.writeBinary(QByteArrayLiteral("?\n"));
    }
    int writeUsbCancel() override
    {
        const int written = m.d->usbChannel.writeCancel();
        m.d->usbChannel.flush();
        return written;
    }
    void sendWebSocketLine(const QString &text) override { m.d->sendWebSocketLine(text); }
    void holdWifiKeepAlive() override { m.d->wifiChannel->holdKeepAlive(); }
    void reportConnectionError(int code, const QString &detail, ControlTransport transport) override
    {
        m.reportConnectionError(code, detail, transportText(Transport(transport)));
    }
    void setMachineState(MachineState state) override { m.d->receive->setMachineState(state); }
    void expectReboot() override { m.d->machinePollA.start(m.d->tuning.expectedRebootPollMs); }
    void armUsbBootQuiet(const char *reason) override { m.d->usb->armBootQuiet(reason); }
    void setHomed(bool homed) override { m.d->receive->setHomed(homed); }
    quint64 pendingPlotStart() const override { return m.d->plotStarter->attempt().attemptId; }
    void settlePendingPlotStart(quint64 attemptId, const QString &reason) override
    {
        m.settlePendingPlotStart(attemptId, reason);
    }
    void quarantineUnresponsive() override { m.d->quarantine->setAside(PortQuarantine::Kind::Unresponsive); }
    void executeRestart(int kind) override { m.executeMachineRestart(RestartKind(kind)); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildMachineControl()
{
    d->machineControl = std::make_unique<MachineControl>(
        std::make_unique<Private::MachineControlLink>(*this), d->usbQueue, d->httpQueue);
    d->machineControl->setTuning(d->tuning);
    connect(d->machineControl.get(), &MachineControl::resumeRefused, this, &JNetworkManager::resumeRefused);
    connect(d->machineControl.get(), &MachineControl::restartPermissionRequested, this,
        &JNetworkManager::restartPermissionRequested);
    connect(d->machineControl.get(), &MachineControl::restartPromptDismissed, this,
        &JNetworkManager::restartPromptDismissed);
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

MachineControl &JNetworkManager::machineControl() const
{
    return *d->machineControl;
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
        if (!d->usb->isQueryHeld())
            d->usbChannel.writeBinary(QByteArrayLiteral("?\n"));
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
