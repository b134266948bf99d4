#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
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
#include "settings/PlotterConfig.h"
#include "settings/PlotterVersion.h"

namespace rv::plotter {

namespace {

// The link manager always opens the port under this serial identifier; the
// channel only stores it.
const QString kUsbSerialId = QStringLiteral("FakeSerialID");

}  // namespace

void JNetworkManager::Private::buildUsbLink()
{
    usb = std::make_unique<UsbLink>(
        usbChannel, *probe, *connection, *receive, uploadStatus, machineWatcher, diagnostics);
    usb->setTuning(tuning);
    UsbLink *link = usb.get();
    QObject::connect(link, &UsbLink::writesMayResume, &q, &JNetworkManager::resumeUsbQueueLater);
    const ReceivePath *lines = receive.get();
    QObject::connect(lines, &ReceivePath::usbInbound, link, &UsbLink::noteInbound);
    QObject::connect(
        lines, &ReceivePath::usbAppOutputSeen, link, [link] { link->clearBootQuiet("app output"); });
    QObject::connect(
        lines, &ReceivePath::usbBootLineSeen, link, [link] { link->armBootQuiet("ROM / reboot line"); });
    QObject::connect(lines, &ReceivePath::usbStatusQueryWanted, link, &UsbLink::queryStatus);
    QObject::connect(lines, &ReceivePath::usbLinesWanted, link, &UsbLink::writeLines);
    QObject::connect(link, &UsbLink::errorFound, &q, [this](int code, const QString &detail) {
        q.reportConnectionError(code, detail, transportText(USB));
    });
    QObject::connect(link, &UsbLink::accepted, &q, [this] {
        quarantine->noteAccepted(usb->port());
        if (machineControl->pendingRestartKind() == int(RestartKind::UnresponsiveRecovery))
            machineControl->withdrawRestartConsent();
    });
    QObject::connect(link, &UsbLink::identified, &q, [this] { onUsbLinkIdentified(); });
    QObject::connect(link, &UsbLink::recoveryWanted, &q, [this] {
        if (settings.given() && settings.get()->autoRecoverUnresponsiveMachine())
            q.executeMachineRestart(RestartKind::UnresponsiveRecovery);
        else
            machineControl->requestRestartConsent(int(RestartKind::UnresponsiveRecovery));
    });
    QObject::connect(link, &UsbLink::setAsideWanted, &q,
        [this](PortQuarantine::Kind kind) { quarantine->setAside(kind); });
    QObject::connect(link, &UsbLink::wentSilent, &q, [this] {
        receive->setMachineState(MachineState::Unknown);
        receive->setHomed(false);
        failUploadOnLinkLoss(JNetworkManager::tr("USB link went silent"));
        q.reportConnectionError(int(ConnectionError::Code::UsbLivenessSilent),
            QStringLiteral("no USB frames within the liveness window"), transportText(USB));
    });
}

void JNetworkManager::Private::buildSetupReadiness()
{
    setupReadiness = std::make_unique<UsbSetupReadiness>(*connection, *firmware);
    QObject::connect(
        setupReadiness.get(), &UsbSetupReadiness::changed, &q, &JNetworkManager::usbSetupReadinessChanged);
    QObject::connect(setupReadiness.get(), &UsbSetupReadiness::portReleaseWanted, &q, [this] {
        quarantine->stopTimer();
        if (connection->serialOpen())
            q.onUsbPortRemoved(QString());
    });
    QObject::connect(setupReadiness.get(), &UsbSetupReadiness::connectionWanted, &q,
        &JNetworkManager::initSerialConnection);
    setupReadiness->setTuning(tuning);
}

void JNetworkManager::Private::buildPortQuarantine()
{
    quarantine = std::make_unique<PortQuarantine>(
        *usb, *probe, settings, *setupReadiness, *machineControl, diagnostics);
    quarantine->setTuning(tuning);
    QObject::connect(
        quarantine.get(), &PortQuarantine::errorFound, &q, [this](int code, const QString &detail) {
            q.reportConnectionError(code, detail, transportText(USB));
        });
    QObject::connect(quarantine.get(), &PortQuarantine::portSetAside, &q, [this] {
        usbChannel.close();
        connection->noteSerialClosed();
        firmware->resetUsbRead();
        usb->resetProbeRecovery();
        usb->clearBootQuiet("port quarantined");
        connection->announceSerialClosed();
    });
    QObject::connect(quarantine.get(), &PortQuarantine::reprobeWanted, &q,
        [this](const QString &port) { q.onUsbPortDiscovered(port, 0); });
    QObject::connect(quarantine.get(), &PortQuarantine::watchingWanted, &q, [this] {
        if (usbWatchingWanted)
            machineWatcher.setUpNotifications();
    });
}

void JNetworkManager::retryQuarantinedPorts()
{
    d->quarantine->retryAll();
}

void JNetworkManager::startUsbWatching()
{
    d->usbWatchingWanted = true;
    d->machineWatcher.setUpNotifications();
}

void JNetworkManager::stopUsbWatching()
{
    d->usbWatchingWanted = false;
    d->machineWatcher.stopNotifications();
}

void JNetworkManager::resumeUsbQueueLater()
{
    QMetaObject::invokeMethod(
        this, [this] { d->usbQueue->resume(); }, Qt::QueuedConnection);
}

void JNetworkManager::onUsbPortDiscovered(const QString &port, int machineId)
{
    if (d->setupReadiness->held())
        return;
    if (d->usb->autoConnectSuppressed())
        return;
    if (!d->settings.usbAutoConnect())
        return;
    if (d->quarantine->isSetAside(port) || d->probe->state() != ProbeFsm::Idle)
        return;

    if (!d->usbChannel.open(kUsbSerialId, port)) {
        qCWarning(logNetworking) << "..port open failed!";
        const auto code = ConnectionError::fromSerialPortError(d->usbChannel.port().error(), true);
        reportConnectionError(int(code), port, transportText(USB));
        return;
    }
    qCInfo(logNetworking) << "....port opened successfully!";
    d->usb->startFreshProbe(port);

    if (machineId == 0) {
        d->detectedPlotterVersion = 0;
        return;
    }
    if (rv::settings::savedPlotterVersion() != machineId)
        Q_EMIT newHardwareDetected(rv::settings::plotterVersionDisplayName(machineId));
    d->detectedPlotterVersion = machineId;
}

void JNetworkManager::Private::onUsbLinkIdentified()
{
    firmware->resetUsbRead();
    reinitializeUsbPort();

    if (connection->serialOpen()) {
        // Automatic status reports from now on, and the build information.
        usbChannel.writeBinary(QByteArrayLiteral("\x1b\x5b\x43"));
        usbChannel.write(QStringLiteral("$Report/Interval=250\n"));
        usbChannel.write(QStringLiteral("?\n"));
        usbChannel.write(QStringLiteral("$I\n"));
    }
    if (quarantine->sweepActive())
        quarantine->sweepNext();
}

void JNetworkManager::Private::reinitializeUsbPort()
{
    connection->bumpGeneration();
    if (!connection->serialOpen())
        return;
    dropUsbLinkWiring();
    q.wireUsbTransfer();

    usbChannel.purge();
    receive->dropPartialUsbLine();
    usbQueue->cancelAll(QStringLiteral("USB port re-initialized"));
    connection->endConnectAttempt();

    usb->restartLivenessWatch();

    if (q.uploadState() == UploadState::Connecting) {
        if (!usbStatusPollTimer.isActive())
            usbStatusPollTimer.start(tuning.usbStatusPollMs);
        return;
    }
    if (!firmware->usbReportSeen())
        QTimer::singleShot(tuning.firmwareQueryDelayMs, &q, &JNetworkManager::queryFirmwareOfReopenedLink);
    QTimer::singleShot(tuning.statusQueryDelayMs, &q, [this] {
        if (connection->serialOpen())
            lineGate->write(QStringLiteral("?\n"), UsbLineGate::General);
    });
}

// A link reopened soon after a transfer asks once the controller has closed
// the received file: a dropped query would leave the version unknown.
void JNetworkManager::queryFirmwareOfReopenedLink()
{
    if (!d->connection->serialOpen() || !d->uploadLeavesLineFree())
        return;
    if (d->inPostTransferQuiet()) {
        const qint64 left = d->transfer->endedAtMs() + d->tuning.postTransferQuietMs - nowMs();
        QTimer::singleShot(
            int(std::max<qint64>(1, left + 1)), this, &JNetworkManager::queryFirmwareOfReopenedLink);
        return;
    }
    d->lineGate->write(QStringLiteral("$I\n"), UsbLineGate::General);
}

bool JNetworkManager::Private::uploadWaitsForLink() const
{
    return sessions->waitsForLink(sessionOutlivedItsUpload()) || q.uploadState() == UploadState::Resetting;
}

bool JNetworkManager::Private::uploadLeavesLineFree() const
{
    return q.uploadState() == UploadState::Idle || q.uploadState() == UploadState::Completing
        || q.uploadState() == UploadState::Error;
}

void JNetworkManager::usbChannelOpened()
{
    d->usb->setPort(d->usbChannel.portName());
    // Listeners of serialStatusChanged must not write before the port is wired.
    const bool hold = d->usb->holdWrites(true);
    d->connection->setSerialOpen(true);
    d->usb->holdWrites(hold);
    d->reinitializeUsbPort();
}

void JNetworkManager::initSerialConnection()
{
    if (d->usb->reprobePending())
        return;
    // The file of a finished upload stays named; only an upload that still
    // waits makes this an upload's connection.
    const bool forUpload = !d->uploadFile.isEmpty() && d->uploadWaitsForLink();
    if (forUpload && !autoTriggerPlotRequested() && uploadState() != UploadState::Completing)
        d->setUploadState(UploadState::Connecting);
    d->uploadStatus.setSucceeded(false);
    d->uploadStatus.announceLastError(QString());
    if (d->connection->serialOpen() && d->usbChannel.isOpen() && forUpload) {
        d->connection->announceSerialOpen();
        QTimer::singleShot(d->tuning.retriggerDelayMs, this, &JNetworkManager::retriggerUpload);
        return;
    }
    d->receive->setMachineState(MachineState::Unknown);
    if (d->connection->serialOpen() && d->usbChannel.isOpen()) {
        d->connection->announceSerialOpen();
        QTimer::singleShot(100, this, [this] {
            if (d->connection->serialOpen())
                d->lineGate->write(QStringLiteral("?\n"), UsbLineGate::General);
        });
        return;
    }
    if (d->machineWatcher.count() >= 1) {
        const QString port = d->machineWatcher.get(0).toString();
        if (d->usbChannel.open(kUsbSerialId, port)) {
            qCInfo(logNetworking) << "initSerialConnection: Port opened successfully!";
            usbChannelOpened();
            return;
        }
    }
    d->machineWatcher.setUpNotifications();
}

void JNetworkManager::resetUsbMcu()
{
    if (!d->connection->serialOpen()) {
        qCWarning(logNetworking) << "resetUsbMcu: USB not open — ignoring";
        return;
    }
    qCInfo(logNetworking) << "resetUsbMcu: pulsing DTR/RTS to hard-reset ESP32";
    d->usb->armBootQuiet("resetUsbMcu");
    d->usbChannel.pulseReset({});
    d->receive->setMachineState(MachineState::Reboot);
}

void JNetworkManager::pollMachine()
{
    d->usb->pollMachine();
}

void JNetworkManager::onUsbPortRemoved(const QString &port)
{
    const QString linkPort = d->usb->port();
    if (!linkPort.isEmpty() && !port.isEmpty() && port != linkPort) {
        d->quarantine->forget(port);
        return;
    }
    d->connection->bumpGeneration();
    if (!port.isEmpty())
        reportConnectionError(int(ConnectionError::Code::UsbUnplugged), port, transportText(USB));
    else
        qCInfo(logNetworking) << "USB disconnected by user";

    d->quarantine->forget(port);
    d->machineControl->withdrawRestartConsent();
    d->usb->resetProbeRecovery();
    d->usb->clearBootQuiet("USB removed");
    d->receive->dropRebootExpectation();
    d->abortTransferOnPortLoss();

    d->dropUsbLinkWiring();
    d->usbQueue->cancelAll(QStringLiteral("USB disconnected"));
    d->receive->dropPartialUsbLine();
    d->probe->reset();
    if (d->quarantine->sweepActive())
        d->quarantine->sweepNext();

    d->firmware->resetUsbRead();

    d->closeUsbPort();
}

void JNetworkManager::cleanUsbDisconnect()
{
    d->receive->dropRebootExpectation();
    d->usbQueue->cancelAll(QStringLiteral("USB clean disconnect"));
    d->receive->dropPartialUsbLine();
    d->dropUsbLinkWiring();
    d->usb->clearBootQuiet("clean disconnect");
    d->usb->forgetReprobe();
    d->closeUsbPort();
}

void JNetworkManager::Private::closeUsbPort()
{
    usbChannel.close();
    if (usbChannel.isOpen()) {
        qCWarning(logNetworking) << "Failed to close USB connection";
    } else {
        connection->noteSerialClosed();
        receive->setMachineState(MachineState::Unknown);
    }
    connection->announceSerialOpen();
}

void JNetworkManager::Private::suppressAutoConnect()
{
    usb->suppressAutoConnect();
}

void JNetworkManager::disconnectByUser()
{
    d->suppressAutoConnect();
    disconnectWebsocket();
}

void JNetworkManager::retryLastConnectionError()
{
    using Code = ConnectionError::Code;
    const int lastCode = lastConnectionErrorCode();
    if (lastCode == int(Code::WifiReconnectExhausted))
        reconnectFromOffline();
    else if (lastCode >= int(Code::ProbeNonPlotter) && lastCode <= int(Code::ProbeInputUnresponsive))
        retryQuarantinedPorts();
}

void JNetworkManager::holdUsbForFirmwareUpdate()
{
    d->setupReadiness->hold();
}

void JNetworkManager::releaseUsbHold(bool reconnect)
{
    d->setupReadiness->release(reconnect);
}

void JNetworkManager::requestUsbConnectionForSetup()
{
    d->setupReadiness->requestConnection();
}

QString JNetworkManager::usbSetupReadiness() const
{
    return d->setupReadiness->readiness();
}

QString JNetworkManager::usbHoldFirmwareVersion() const
{
    return d->setupReadiness->holdFirmwareVersion();
}

}  // namespace rv::plotter
