// The link's side of machine control: MachineControl sends the commands and
// keeps the confirmation watch, the link lends it the lines and hands it the
// status reports.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStarter.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ReceivePath.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiChannel.h"
#include "settings/JSettings.h"

// Machine control and plot starts hand transports back as the link numbers them.
static_assert(int(rvsvg::Usb) == int(JNetworkManager::USB) && int(rvsvg::Wifi) == int(JNetworkManager::WiFi));

// What machine control asks of the link.
class JNetworkManager::MachineControlLink final : public rvsvg::MachineControl::Link
{
public:
    using ControlTransport = rvsvg::MachineControl::Transport;

    explicit MachineControlLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool usbOpen() const override { return m.m_connection->serialOpen(); }
    bool wifiChannelUp() const override { return m.isWebSocketConnected(); }
    QString plotterAddress() const override { return m.plotterIp(); }
    bool addressSet() const override { return m.m_settings; }
    QString urlPrefix() const override { return m.m_urlPrefix; }
    bool transferInProgress() const override { return m.m_fileTransferInProgress; }
    bool uploadIdle() const override { return m.uploadState() == UploadState::Idle; }
    bool statusPinQ() const override { return m.m_receive->statusPinQ(); }
    rvsvg::MachineState machineState() const override { return m.machineState(); }
    QString machineStat() const override { return m.machineStat(); }
    bool sendUsbCommand(const QString &command, int commandType) override
    {
        return m.sendUsbCommand(command, commandType);
    }
    void queryUsbStatus() override
    {
        if (!m.m_usb->isQueryHeld())
            m.m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
    }
    int writeUsbCancel() override
    {
        const int written = m.m_usbChannel.writeCancel();
        m.m_usbChannel.flush();
        return written;
    }
    void sendWebSocketLine(const QString &text) override { m.sendWebSocketLine(text); }
    void holdWifiKeepAlive() override { m.m_wifiChannel->holdKeepAlive(); }
    void reportConnectionError(int code, const QString &detail, ControlTransport transport) override
    {
        m.reportConnectionError(code, detail, transportText(Transport(transport)));
    }
    void setMachineState(rvsvg::MachineState state) override { m.m_receive->setMachineState(state); }
    void expectReboot() override { m.m_machinePollA.start(m.m_tuning.expectedRebootPollMs); }
    void armUsbBootQuiet(const char *reason) override { m.m_usb->armBootQuiet(reason); }
    void setHomed(bool homed) override { m.m_receive->setHomed(homed); }
    quint64 pendingPlotStart() const override { return m.m_plotStarter->attempt().attemptId; }
    void settlePendingPlotStart(quint64 attemptId, const QString &reason) override
    {
        m.settlePendingPlotStart(attemptId, reason);
    }
    void quarantineUnresponsive() override
    {
        m.m_quarantine->setAside(rvsvg::PortQuarantine::Kind::Unresponsive);
    }
    void executeRestart(int kind) override { m.executeMachineRestart(RestartKind(kind)); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildMachineControl()
{
    m_machineControl = std::make_unique<rvsvg::MachineControl>(
        std::make_unique<MachineControlLink>(*this), m_usbQueue, m_httpQueue);
    m_machineControl->setTuning(m_tuning);
    connect(
        m_machineControl.get(), &rvsvg::MachineControl::resumeRefused, this, &JNetworkManager::resumeRefused);
    connect(m_machineControl.get(), &rvsvg::MachineControl::restartPermissionRequested, this,
        &JNetworkManager::restartPermissionRequested);
    connect(m_machineControl.get(), &rvsvg::MachineControl::restartPromptDismissed, this,
        &JNetworkManager::restartPromptDismissed);
}

void JNetworkManager::sendHome()
{
    m_machineControl->sendHome();
}

void JNetworkManager::filePause()
{
    m_machineControl->filePause();
}

void JNetworkManager::fileResume()
{
    m_machineControl->fileResume();
}

void JNetworkManager::cancelJob()
{
    m_machineControl->cancelJob();
}

void JNetworkManager::clearAlarmState()
{
    m_machineControl->clearAlarmState();
}

void JNetworkManager::checkHomed()
{
    m_machineControl->checkHomed();
}

rvsvg::MachineControl &JNetworkManager::machineControl() const
{
    return *m_machineControl;
}

void JNetworkManager::sendWebSocketLine(const QString &text)
{
    if (m_fileTransferInProgress || !m_webSocket->isValid())
        return;
    m_webSocket->sendTextMessage(text + QLatin1Char('\n'));
}

void JNetworkManager::requestMachineStatQuery()
{
    if (m_connection->serialOpen()) {
        if (!m_usb->isQueryHeld())
            m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
        return;
    }
    if (isWebSocketConnected())
        sendWebSocketLine(QStringLiteral("?"));
}

void JNetworkManager::onFreshStatusReportForVerifier(QString status, JNetworkManager::Transport transport)
{
    m_machineControl->offerStatusToWatch(status, rvsvg::MachineControl::Transport(transport));
}
