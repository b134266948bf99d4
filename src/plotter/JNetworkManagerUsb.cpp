#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbLink.h"
#include "plotter/UsbSetupReadiness.h"
#include "plotter/XModemTransfer.h"
#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"

using rvsvg::DetectedFirmware;
using rvsvg::MachineState;
using rvsvg::PortQuarantine;
using rvsvg::ProbeFsm;
using rvsvg::UsbLink;
using rvsvg::UsbSetupReadiness;

namespace {

// The link manager always opens the port under this serial identifier; the
// channel only stores it.
const QString kUsbSerialId = QStringLiteral("FakeSerialID");

// The machine behind a USB product number; 0 when the number names none.
int machineIdFor(JPlotterType type)
{
    switch (type) {
    case Canvero1824:
        return 1;
    case Canvero2436:
        return 2;
    case ScrivenoPlotter:
        return 8;
    default:
        return 0;
    }
}

}  // namespace

class JNetworkManager::UsbLineLink final : public UsbLink::Link
{
public:
    explicit UsbLineLink(JNetworkManager &manager)
        : m(manager)
    { }

    qint64 msSincePortAdded(const QString &port) const override
    {
        return m.m_machineWatcher.msSincePortAdded(port);
    }
    bool serialOpen() const override { return m.m_connection->serialOpen(); }
    void setSerialOpen(bool open) override { m.m_connection->setSerialOpen(open); }
    void resumeQueueLater() override { m.resumeUsbQueueLater(); }
    void trace(const QString &event, const QVariantMap &fields) override
    {
        m.trace(QStringLiteral("Transport"), event, fields);
    }
    void reportError(int code, const QString &detail) override
    {
        m.reportConnectionError(code, detail, transportText(USB));
    }
    void accepted() override
    {
        m.m_quarantine->noteAccepted(m.m_usb->port());
        if (m.pendingRestartKind() == int(RestartKind::UnresponsiveRecovery))
            m.m_machineControl->withdrawRestartConsent();
    }
    void identified() override { m.onUsbLinkIdentified(); }
    QString runningCardFile() const override { return m.currentSdFile(); }
    void recoverUnresponsive() override
    {
        if (m.m_settings && m.m_settings->autoRecoverUnresponsiveMachine())
            m.executeMachineRestart(RestartKind::UnresponsiveRecovery);
        else
            m.m_machineControl->requestRestartConsent(int(RestartKind::UnresponsiveRecovery));
    }
    void setAsideUnresponsive() override { m.m_quarantine->setAside(PortQuarantine::Kind::Unresponsive); }
    void setAsideInputDead() override { m.m_quarantine->setAside(PortQuarantine::Kind::InputDead); }
    bool mayStayQuiet() const override
    {
        return m.m_fileTransferInProgress || m.uploadState() == UploadState::Verifying
            || rvsvg::isMachineBusy(m.machineState());
    }
    void pollMachine() override { m.pollMachine(); }
    void wentSilent() override
    {
        m.m_receive->setMachineState(MachineState::Unknown);
        m.m_receive->setHomed(false);
        m.failUploadOnLinkLoss(JNetworkManager::tr("USB link went silent"));
        m.reportConnectionError(int(rvsvg::ConnectionError::Code::UsbLivenessSilent),
            QStringLiteral("no USB frames within the liveness window"), transportText(USB));
    }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildUsbLink()
{
    m_usb = std::make_unique<UsbLink>(std::make_unique<UsbLineLink>(*this), m_usbChannel, *m_probe);
    m_usb->setTuning(m_tuning);
}

class JNetworkManager::SetupReadinessLink final : public UsbSetupReadiness::Link
{
public:
    explicit SetupReadinessLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool serialOpen() const override { return m.m_connection->serialOpen(); }
    bool connecting() const override { return m.m_connection->connecting(); }
    QString usbFirmwareVersion() const override
    {
        return m.m_firmware->transport() == DetectedFirmware::OverUsb ? m.m_firmware->version() : QString();
    }
    QString detectedFirmwareVersion() const override { return m.m_firmware->version(); }
    void releasePort() override
    {
        m.m_quarantine->stopTimer();
        if (m.m_connection->serialOpen())
            m.onUsbPortRemoved(QString());
    }
    void connect() override { m.initSerialConnection(); }
    void changed() override { Q_EMIT m.usbSetupReadinessChanged(); }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildSetupReadiness()
{
    m_setupReadiness = std::make_unique<UsbSetupReadiness>(std::make_unique<SetupReadinessLink>(*this));
    m_setupReadiness->setTuning(m_tuning);
}

class JNetworkManager::PortQuarantineLink final : public PortQuarantine::Link
{
public:
    explicit PortQuarantineLink(JNetworkManager &manager)
        : m(manager)
    { }

    QString currentPort() const override { return m.m_usb->port(); }
    ProbeFsm &probe() const override { return *m.m_probe; }
    bool resetSpent() const override { return m.m_usb->resetSpent(); }
    bool autoConnectAllowed() const override
    {
        return !m.m_settings || (m.m_settings->autoConnectUsb() && m.m_settings->showControl());
    }
    bool heldForFirmwareUpdate() const override { return m.m_setupReadiness->held(); }
    void withdrawRestartConsent() override { m.m_machineControl->withdrawRestartConsent(); }
    void trace(const QString &event, const QVariantMap &fields) override
    {
        m.trace(QStringLiteral("Transport"), event, fields);
    }
    void reportError(int code, const QString &detail) override
    {
        m.reportConnectionError(code, detail, transportText(USB));
    }
    void closeSetAsidePort() override
    {
        m.m_usbChannel.close();
        m.m_connection->noteSerialClosed();
        m.m_firmware->resetUsbRead();
        m.m_usb->resetProbeRecovery();
        m.m_usb->clearBootQuiet("port quarantined");
        m.m_connection->announceSerialClosed();
    }
    void reprobe(const QString &port) override { m.onUsbPortDiscovered(port, GenericEspUsb); }
    void resumeWatching() override
    {
        if (m.m_usbWatchingWanted)
            m.m_machineWatcher.setUpNotifications();
    }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildPortQuarantine()
{
    m_quarantine = std::make_unique<PortQuarantine>(std::make_unique<PortQuarantineLink>(*this));
    m_quarantine->setTuning(m_tuning);
}

rvsvg::UsbLink &JNetworkManager::usbLink() const
{
    return *m_usb;
}

PortQuarantine &JNetworkManager::portQuarantine() const
{
    return *m_quarantine;
}

void JNetworkManager::retryQuarantinedPorts()
{
    m_quarantine->retryAll();
}

void JNetworkManager::startUsbWatching()
{
    m_usbWatchingWanted = true;
    m_machineWatcher.setUpNotifications();
}

void JNetworkManager::stopUsbWatching()
{
    m_usbWatchingWanted = false;
    m_machineWatcher.stopNotifications();
}

void JNetworkManager::resumeUsbQueueLater()
{
    QMetaObject::invokeMethod(
        this, [this] { m_usbQueue->resume(); }, Qt::QueuedConnection);
}

void JNetworkManager::onUsbPortDiscovered(const QString &port, JPlotterType type)
{
    if (m_setupReadiness->held())
        return;
    if (m_usb->autoConnectSuppressed())
        return;
    if (m_settings && (!m_settings->autoConnectUsb() || !m_settings->showControl()))
        return;
    if (m_quarantine->isSetAside(port) || m_probe->state() != ProbeFsm::Idle)
        return;

    if (!m_usbChannel.open(kUsbSerialId, port)) {
        qCWarning(logNetworking) << "..port open failed!";
        const auto code = rvsvg::ConnectionError::fromSerialPortError(m_usbChannel.port().error(), true);
        reportConnectionError(int(code), port, transportText(USB));
        return;
    }
    qCInfo(logNetworking) << "....port opened successfully!";
    m_usb->startFreshProbe(port);

    const int id = machineIdFor(type);
    if (id == 0) {
        m_detectedPlotterVersion = 0;
        return;
    }
    if (savedPlotterVersion() != id)
        Q_EMIT newHardwareDetected(plotterVersionDisplayName(id));
    m_detectedPlotterVersion = id;
}

void JNetworkManager::onUsbLinkIdentified()
{
    m_firmware->resetUsbRead();
    reinitializeUsbPort();

    if (m_connection->serialOpen()) {
        // Automatic status reports from now on, and the build information.
        const bool bypass = std::exchange(m_sendGateBypass, true);
        m_usbChannel.writeBinary(QByteArrayLiteral("\x1b\x5b\x43"));
        m_usbChannel.write(QStringLiteral("$Report/Interval=250\n"));
        m_usbChannel.write(QStringLiteral("?\n"));
        m_usbChannel.write(QStringLiteral("$I\n"));
        m_sendGateBypass = bypass;
    }
    if (m_quarantine->sweepActive())
        m_quarantine->sweepNext();
}

void JNetworkManager::reinitializeUsbPort()
{
    m_connection->bumpGeneration();
    if (!m_connection->serialOpen())
        return;
    dropUsbLinkWiring();
    wireUsbTransfer();

    m_usbChannel.purge();
    m_receive->dropPartialUsbLine();
    m_usbQueue->cancelAll(QStringLiteral("USB port re-initialized"));
    m_connection->endConnectAttempt();

    m_usb->restartLivenessWatch();

    if (uploadState() == UploadState::Connecting) {
        if (!m_usbStatusPollTimer.isActive())
            m_usbStatusPollTimer.start(m_tuning.usbStatusPollMs);
        return;
    }
    if (!m_firmware->usbReportSeen())
        QTimer::singleShot(
            m_tuning.firmwareQueryDelayMs, this, &JNetworkManager::queryFirmwareOfReopenedLink);
    QTimer::singleShot(m_tuning.statusQueryDelayMs, this, [this] {
        if (m_connection->serialOpen())
            sendUsbCommand(QStringLiteral("?\n"), 0);
    });
}

// A link reopened soon after a transfer asks once the controller has closed
// the received file: a dropped query would leave the version unknown.
void JNetworkManager::queryFirmwareOfReopenedLink()
{
    if (!m_connection->serialOpen() || !uploadLeavesLineFree())
        return;
    if (inPostTransferQuiet()) {
        const qint64 left = m_transfer->endedAtMs() + m_tuning.postTransferQuietMs - nowMs();
        QTimer::singleShot(
            int(std::max<qint64>(1, left + 1)), this, &JNetworkManager::queryFirmwareOfReopenedLink);
        return;
    }
    sendUsbCommand(QStringLiteral("$I\n"), 0);
}

bool JNetworkManager::uploadWaitsForLink() const
{
    return m_sessions->waitsForLink() || uploadState() == UploadState::Resetting;
}

bool JNetworkManager::uploadLeavesLineFree() const
{
    return uploadState() == UploadState::Idle || uploadState() == UploadState::Completing
        || uploadState() == UploadState::Error;
}

void JNetworkManager::usbChannelOpened()
{
    m_usb->setPort(m_usbChannel.portName());
    // Listeners of serialStatusChanged must not write before the port is wired.
    const bool hold = m_usb->holdWrites(true);
    m_connection->setSerialOpen(true);
    m_usb->holdWrites(hold);
    reinitializeUsbPort();
}

void JNetworkManager::initSerialConnection()
{
    if (m_usb->reprobePending())
        return;
    // The file of a finished upload stays named; only an upload that still
    // waits makes this an upload's connection.
    const bool forUpload = !m_uploadFile.isEmpty() && uploadWaitsForLink();
    if (forUpload && !autoTriggerPlotRequested() && uploadState() != UploadState::Completing)
        setUploadState(UploadState::Connecting);
    m_uploadStatus->setSucceeded(false);
    m_uploadStatus->announceLastError(QString());
    if (m_connection->serialOpen() && m_usbChannel.isOpen() && forUpload) {
        m_connection->announceSerialOpen();
        QTimer::singleShot(m_tuning.retriggerDelayMs, this, &JNetworkManager::retriggerUpload);
        return;
    }
    m_receive->setMachineState(MachineState::Unknown);
    if (m_connection->serialOpen() && m_usbChannel.isOpen()) {
        m_connection->announceSerialOpen();
        QTimer::singleShot(100, this, [this] {
            if (m_connection->serialOpen())
                sendUsbCommand(QStringLiteral("?\n"), 0);
        });
        return;
    }
    if (m_machineWatcher.count() >= 1) {
        const QString port = m_machineWatcher.get(0).toString();
        if (m_usbChannel.open(kUsbSerialId, port)) {
            qCInfo(logNetworking) << "initSerialConnection: Port opened successfully!";
            usbChannelOpened();
            return;
        }
    }
    m_machineWatcher.setUpNotifications();
}

void JNetworkManager::resetUsbMcu()
{
    if (!m_connection->serialOpen()) {
        qCWarning(logNetworking) << "resetUsbMcu: USB not open — ignoring";
        return;
    }
    qCInfo(logNetworking) << "resetUsbMcu: pulsing DTR/RTS to hard-reset ESP32";
    m_usb->armBootQuiet("resetUsbMcu");
    m_usbChannel.pulseReset({});
    m_receive->setMachineState(MachineState::Reboot);
}

void JNetworkManager::pollMachine()
{
    if (m_fileTransferInProgress || !m_connection->serialOpen() || m_usb->isQueryHeld())
        return;
    m_usbChannel.writeBinary(QByteArrayLiteral("?\n"));
}

void JNetworkManager::onUsbPortRemoved(const QString &port)
{
    const QString linkPort = m_usb->port();
    if (!linkPort.isEmpty() && !port.isEmpty() && port != linkPort) {
        m_quarantine->forget(port);
        return;
    }
    m_connection->bumpGeneration();
    if (!port.isEmpty())
        reportConnectionError(int(rvsvg::ConnectionError::Code::UsbUnplugged), port, transportText(USB));
    else
        qCInfo(logNetworking) << "USB disconnected by user";

    m_quarantine->forget(port);
    m_machineControl->withdrawRestartConsent();
    m_usb->resetProbeRecovery();
    m_usb->clearBootQuiet("USB removed");
    m_machinePollA.stop();
    m_machinePollB.stop();
    abortTransferOnPortLoss();

    dropUsbLinkWiring();
    m_usbQueue->cancelAll(QStringLiteral("USB disconnected"));
    m_receive->dropPartialUsbLine();
    m_probe->reset();
    if (m_quarantine->sweepActive())
        m_quarantine->sweepNext();

    m_firmware->resetUsbRead();

    closeUsbPort();
}

void JNetworkManager::cleanUsbDisconnect()
{
    m_machinePollA.stop();
    m_machinePollB.stop();
    m_usbQueue->cancelAll(QStringLiteral("USB clean disconnect"));
    m_receive->dropPartialUsbLine();
    dropUsbLinkWiring();
    m_usb->clearBootQuiet("clean disconnect");
    m_usb->forgetReprobe();
    closeUsbPort();
}

void JNetworkManager::closeUsbPort()
{
    m_usbChannel.close();
    if (m_usbChannel.isOpen()) {
        qCWarning(logNetworking) << "Failed to close USB connection";
    } else {
        m_connection->noteSerialClosed();
        m_receive->setMachineState(MachineState::Unknown);
    }
    m_connection->announceSerialOpen();
}

void JNetworkManager::suppressAutoConnect()
{
    m_usb->suppressAutoConnect();
}

void JNetworkManager::disconnectByUser()
{
    suppressAutoConnect();
    disconnectWebsocket();
}

void JNetworkManager::retryLastConnectionError()
{
    using Code = rvsvg::ConnectionError::Code;
    const int lastCode = lastConnectionErrorCode();
    if (lastCode == int(Code::WifiReconnectExhausted))
        reconnectFromOffline();
    else if (lastCode >= int(Code::ProbeNonPlotter) && lastCode <= int(Code::ProbeInputUnresponsive))
        retryQuarantinedPorts();
}

void JNetworkManager::holdUsbForFirmwareUpdate()
{
    m_setupReadiness->hold();
}

void JNetworkManager::releaseUsbHold(bool reconnect)
{
    m_setupReadiness->release(reconnect);
}

void JNetworkManager::requestUsbConnectionForSetup()
{
    m_setupReadiness->requestConnection();
}

QString JNetworkManager::usbSetupReadiness() const
{
    return m_setupReadiness->readiness();
}

QString JNetworkManager::usbHoldFirmwareVersion() const
{
    return m_setupReadiness->holdFirmwareVersion();
}
