#include "plotter/JNetworkManager.h"

#include <QDateTime>

#include "plotter/ConnectionErrorReport.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/DefaultConfigChoice.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/ILinkDiagnostics.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/LinkStatusPoll.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/PortQuarantine.h"
#include "plotter/QtNetworkAccessor.h"
#include "plotter/QtWebSocketChannel.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/UsbLink.h"
#include "plotter/UsbSetupReadiness.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiIdentification.h"
#include "plotter/WifiProbe.h"
#include "plotter/WifiUpload.h"
#include "plotter/XModemTransfer.h"
#include "settings/JSettings.h"
#include "settings/ToolheadModel.h"

using rvsvg::MachineState;

JNetworkManager::JNetworkManager(QObject *parent, JMachineWatcher::SourceFactory portSource)
    : QObject(parent)
    , m_connection(makeConnectionState())
    , m_sessions(makeUploadSessions())
    , m_webSocket(new QtWebSocketChannel(this))
    , m_networkAccessor(new QtNetworkAccessor(this))
    , m_machineWatcher(nullptr, std::move(portSource))
    , m_transfer(makeXModemTransfer())
    , m_wifiChannel(makeWifiChannel())
    , m_defaultConfig(makeDefaultConfigChoice())
    , m_plotStarter(makePlotStarter())
    , m_firmware(makeDetectedFirmware())
    , m_linkStatusPoll(makeLinkStatusPoll())
    , m_uploadStatus(makeUploadStatus())
{
    buildReceivePath();
    m_errors = std::make_unique<rvsvg::ConnectionErrorReport>([this] {
        return rvsvg::ConnectionErrorReport::LinkSnapshot {
            machineStat(), m_connection->serialOpen(), isWebSocketConnected()};
    });
    m_errors->setTuning(m_tuning);
    relayConnectionErrors();
    m_usbChannel.setResetPulseMs(m_tuning.resetPulseMs);
    m_usbQueue = new rvsvg::UsbCommandQueue(&m_usbChannel, this);
    m_httpQueue = new rvsvg::HttpCommandQueue(m_networkAccessor, this);
    m_httpAdmission = std::make_shared<rvsvg::PlotterHttpAdmission>();
    m_probe = new rvsvg::ProbeFsm(this, m_tuning.probe);
    m_cardFilesLink = std::make_unique<CardFilesLink>(*this);
    m_cardFiles
        = std::make_unique<rvsvg::SdCardFiles>(*m_cardFilesLink, m_usbQueue, m_httpQueue, m_sdOperationOwner);
    m_cardFiles->setTuning(m_tuning);
    relayCardFiles();
    m_provisioningLink = std::make_unique<ProvisioningLink>(*this);
    m_provisioning = std::make_unique<rvsvg::WifiProvisioning>(*m_provisioningLink, m_usbQueue, m_httpQueue);
    m_provisioning->setTuning(m_tuning);
    relayProvisioning();
    m_readBackLink = std::make_unique<ReadBackLink>(*this);
    m_readBack = std::make_unique<rvsvg::SettingsReadBack>(*m_readBackLink, m_httpQueue);
    relayReadBack();
    buildVerifier();
    buildWifiUpload();
    buildControllerFileUpload();
    buildMachineControl();
    buildWifiProbe();
    buildWifiIdentification();
    buildUsbLink();
    buildPortQuarantine();
    buildSetupReadiness();
    m_toolheadModel = std::make_unique<toolheadModel>();
    m_sessions->buildPreflight(this, this);
    m_plotStarter->buildReconciler(this, this);
    m_plotStarter->setTuning(m_tuning);
    m_sdDeleteBatch = new rvsvg::SdDeleteBatch(this, this);
    configureTimers();

    connect(&m_sdOperationOwner, &rvsvg::SdOperationOwner::busyChanged, this,
        &JNetworkManager::canStartPlotChanged);
    // A USB attempt can't be confirmed once the line is gone; settled before
    // the readiness change is announced.
    connect(this, &JNetworkManager::serialStatusChanged, m_plotStarter.get(),
        &rvsvg::PlotStarter::settleOnUsbClosed);
    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::canStartPlotChanged);
    wirePlotControl();

    m_usbQueue->sendGate = [this] { return m_sendGateBypass || !plotterBusy(); };
    // Commands wait while XModem owns the line.
    m_usbQueue->writeHold = [this] { return m_usb->isWriteHeld() || m_fileTransferInProgress; };
    m_httpQueue->setAdmission(m_httpAdmission);

    wireCardModelPreferences();

    connect(
        m_httpQueue, &rvsvg::HttpCommandQueue::commandFailed, this, &JNetworkManager::onHttpCommandFailed);
    // "&PAGEID=" ties a command to our status channel, so it is only sent
    // while that channel is up.
    m_httpQueue->pageIdProvider = [this]() -> std::optional<int> {
        if (m_webSocket->state() != QAbstractSocket::ConnectedState)
            return std::nullopt;
        return m_wifiChannel->pageId();
    };

    connect(
        &m_machineWatcher, &JMachineWatcher::machineDiscovered, this, &JNetworkManager::onUsbPortDiscovered);
    connect(&m_machineWatcher, &JMachineWatcher::machineRemoved, this, &JNetworkManager::onUsbPortRemoved);
    connect(&m_machineWatcher, &JMachineWatcher::countChanged, this, &JNetworkManager::usbAvailableChanged);
    connect(&m_machinePollA, &QTimer::timeout, this, &JNetworkManager::pollMachine);
    connect(&m_machinePollB, &QTimer::timeout, this, &JNetworkManager::pollMachine);

    // The write hold may have lifted with the probe's state.
    connect(m_probe, &rvsvg::ProbeFsm::stateChanged, this, &JNetworkManager::resumeUsbQueueLater);

    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::plotProgressDisplayChanged);

    const auto updateConnectionUiState = [this] { m_connection->updateUiState(); };
    connect(this, &JNetworkManager::serialStatusChanged, this, updateConnectionUiState);
    connect(this, &JNetworkManager::machineStatChanged, this, updateConnectionUiState);
    connect(this, &JNetworkManager::tryingToConnectChanged, this, updateConnectionUiState);
    m_connection->primeUiState();

    const auto reevaluateSetupReadiness = [this] { m_setupReadiness->reevaluate(); };
    connect(this, &JNetworkManager::serialStatusChanged, this, reevaluateSetupReadiness);
    connect(this, &JNetworkManager::detectedFirmwareVersionChanged, this, reevaluateSetupReadiness);
    connect(this, &JNetworkManager::detectedFirmwareVersionChanged, this,
        &JNetworkManager::uploadVerifySkippedForSizeChanged);

    wireCardListing();
    wireUploads();
    wireWifiLink();
    // The Wi-Fi setup file holds the password: gone once its upload ends, whatever the result.
    connect(this, &JNetworkManager::uploadCompleted, m_provisioning.get(),
        &rvsvg::WifiProvisioning::removeTempSetupFile);
}

void JNetworkManager::wirePlotControl()
{
    connect(m_plotStarter.get(), &rvsvg::PlotStarter::canStartPlotChanged, this,
        &JNetworkManager::canStartPlotChanged);
    connect(
        m_plotStarter.get(), &rvsvg::PlotStarter::plotStartRefused, this, &JNetworkManager::plotStartRefused);
    connect(
        m_plotStarter.get(), &rvsvg::PlotStarter::plotStartSettled, this, &JNetworkManager::plotStartSettled);
    connect(this, &JNetworkManager::freshStatusReportReceived, this,
        &JNetworkManager::onFreshStatusReportForVerifier);
}

void JNetworkManager::wireCardListing()
{
    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::maybeRefreshFileList);
    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::maybeRefreshFileList);
}

void JNetworkManager::wireUploads()
{
    connect(
        m_verifier.get(), &rvsvg::UploadVerifier::deferredDue, this, &JNetworkManager::startDeferredVerify);
    connect(&m_usbDetectionTimeoutTimer, &QTimer::timeout, this, [this] {
        if (uploadState() != UploadState::Connecting)
            return;
        if (m_probe->state() == rvsvg::ProbeFsm::Probing) {
            m_usbDetectionTimeoutTimer.start(m_tuning.usbConnectTimeoutMs);
            return;
        }
        qCDebug(logNetworking) << "Connection timeout - no matching USB device found within"
                               << m_tuning.usbConnectTimeoutMs << "ms";
        m_uploadStatus->setLastError(tr("No plotter detected on USB."));
        m_uploadStatus->setSucceeded(false);
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
    });
    connect(&m_usbStatusPollTimer, &QTimer::timeout, this, [this] {
        if ((uploadState() == UploadState::Connecting || uploadState() == UploadState::WaitingForMachine)
            && m_connection->serialOpen()) {
            qCDebug(logNetworking) << "Status poll: sending ? query";
            sendUsbCommand(QStringLiteral("?\n"), UsbGeneral);
        }
    });
}

JNetworkManager::~JNetworkManager()
{
    m_sessions->stopTimers();
    for (QTimer *timer :
        {&m_usbDetectionTimeoutTimer, &m_usbStatusPollTimer, &m_machinePollA, &m_machinePollB})
        timer->stop();
    m_linkStatusPoll->stop();
    m_receive->stopTimers();
    m_transfer->stopTimers();
    m_machineControl->stopTimers();
    m_wifiChannel->stopTimers();
    m_usb->stopTimers();
    m_wifiUpload->abortReply();
    m_sessions->dropPreflight();
    delete std::exchange(m_sdDeleteBatch, nullptr);
    m_plotStarter->shutdown();
    m_probe->reset();
    m_transfer->sender().forceAbortTransfer();
    // The queue's callbacks reach into this object; drop them before the
    // members they use go away.
    m_usbQueue->clear();
    m_usbChannel.close();
    m_toolheadModel.reset();
    m_cardFiles.reset();
    m_provisioning.reset();
    m_readBack.reset();
    m_verifier.reset();
    m_wifiUpload.reset();
    m_controllerFiles.reset();
    m_machineControl.reset();
}

void JNetworkManager::configureTimers()
{
    for (QTimer *timer : {&m_usbDetectionTimeoutTimer, &m_machinePollA, &m_machinePollB})
        timer->setSingleShot(true);
    applyTimerIntervals();
}

void JNetworkManager::setTuning(const Tuning &tuning)
{
    m_tuning = tuning;
    m_errors->setTuning(tuning);
    m_receive->setTuning(tuning);
    m_cardFiles->setTuning(tuning);
    m_provisioning->setTuning(tuning);
    m_verifier->setTuning(tuning);
    m_wifiUpload->setTuning(tuning);
    m_controllerFiles->setTuning(tuning);
    m_machineControl->setTuning(tuning);
    m_plotStarter->setTuning(tuning);
    m_transfer->setTuning(tuning);
    m_wifiChannel->setTuning(tuning);
    m_wifiProbe->setTuning(tuning);
    m_wifiIdentification->setTuning(tuning);
    m_quarantine->setTuning(tuning);
    m_usb->setTuning(tuning);
    m_setupReadiness->setTuning(tuning);
    m_usbChannel.setResetPulseMs(tuning.resetPulseMs);
    m_probe->setDurations(tuning.probe);
    applyTimerIntervals();
}

void JNetworkManager::applyTimerIntervals()
{
    m_usbStatusPollTimer.setInterval(m_tuning.usbStatusPollMs);
    m_linkStatusPoll->setTuning(m_tuning);
}

QList<rvsvg::SdReservation> JNetworkManager::sdReservations(const QUuid &jobId) const
{
    return m_sdReservations ? m_sdReservations(jobId) : QList<rvsvg::SdReservation> {};
}

QMap<int, QString> JNetworkManager::machineStateNames()
{
    return {{0, QStringLiteral("Unknown")}, {1, QStringLiteral("Idle")}, {2, QStringLiteral("Home")},
        {3, QStringLiteral("Alarm")}, {4, QStringLiteral("Run")}, {5, QStringLiteral("Hold")},
        {6, QStringLiteral("Jog")}, {7, QStringLiteral("Door")}, {8, QStringLiteral("Reboot")}};
}

QString JNetworkManager::machineStateWord(MachineState state)
{
    static const QMap<int, QString> names = machineStateNames();
    return names.value(int(state), QStringLiteral("Unknown"));
}

QString JNetworkManager::machineStateDisplayText(MachineState state)
{
    switch (state) {
    case MachineState::Home:
        return QStringLiteral("Homing");
    case MachineState::Run:
        return QStringLiteral("Plotting");
    case MachineState::Hold:
        return QStringLiteral("Paused");
    case MachineState::Jog:
        return QStringLiteral("Jogging");
    default:
        return machineStateWord(state);
    }
}

MachineState JNetworkManager::parseMachineState(const QString &text)
{
    static const QMap<int, QString> names = machineStateNames();
    const QString word = text.section(QLatin1Char(':'), 0, 0);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == word)
            return MachineState(it.key());
    }
    return MachineState::Unknown;
}

QString JNetworkManager::transportText(Transport transport)
{
    return transport == WiFi ? QStringLiteral("wifi") : QStringLiteral("usb");
}

QString JNetworkManager::redact(const QString &text) const
{
    return m_diagnostics ? m_diagnostics->redact(text) : text;
}

void JNetworkManager::trace(const QString &category, const QString &event, const QVariantMap &fields)
{
    if (m_diagnostics && m_diagnostics->isTracing())
        m_diagnostics->trace(category, event, fields);
}

qint64 JNetworkManager::nowMs() const
{
    return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch();
}
