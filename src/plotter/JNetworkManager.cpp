#include "plotter/JNetworkManager.h"

#include <QDateTime>

#include "plotter/ILinkDiagnostics.h"
#include "plotter/NetworkingLog.h"
#include "settings/JSettings.h"

using rvsvg::MachineState;

JNetworkManager::JNetworkManager(QObject *parent, JMachineWatcher::SourceFactory portSource)
    : QObject(parent)
    , m_machineWatcher(nullptr, std::move(portSource))
{
    m_usbChannel.setResetPulseMs(m_tuning.resetPulseMs);
    m_usbQueue = new rvsvg::UsbCommandQueue(&m_usbChannel, this);
    m_usbQueue->sendGate = [this] { return m_sendGateBypass || !plotterBusy(); };
    m_usbQueue->writeHold = [this] { return isUsbWriteHeld(); };
    m_probe = new rvsvg::ProbeFsm(this, m_tuning.probe);

    m_progressHoldTimer.setSingleShot(true);
    m_idleCardCheckTimer.setSingleShot(true);
    m_bootQuietCapTimer.setSingleShot(true);
    m_machinePollA.setSingleShot(true);
    m_machinePollB.setSingleShot(true);
    m_quarantineTimer.setSingleShot(true);
    m_recoveryConsentTimer.setSingleShot(true);
    m_usbSetupSettleTimer.setSingleShot(true);
    applyTimerIntervals();

    connect(
        &m_machineWatcher, &JMachineWatcher::machineDiscovered, this, &JNetworkManager::onUsbPortDiscovered);
    connect(&m_machineWatcher, &JMachineWatcher::machineRemoved, this, &JNetworkManager::onUsbPortRemoved);
    connect(&m_machineWatcher, &JMachineWatcher::countChanged, this, &JNetworkManager::usbAvailableChanged);
    connect(&m_machinePollA, &QTimer::timeout, this, &JNetworkManager::pollMachine);
    connect(&m_machinePollB, &QTimer::timeout, this, &JNetworkManager::pollMachine);
    connect(&m_usbLivenessTimer, &QTimer::timeout, this, &JNetworkManager::onUsbLivenessTick);
    connect(&m_bootQuietCapTimer, &QTimer::timeout, this, [this] { clearUsbBootQuiet("cap expired"); });

    connect(m_probe, &rvsvg::ProbeFsm::accepted, this, &JNetworkManager::onProbeAccepted);
    connect(m_probe, &rvsvg::ProbeFsm::rejected, this, &JNetworkManager::onProbeRejected);
    // The write hold may have lifted with the probe's state.
    connect(m_probe, &rvsvg::ProbeFsm::stateChanged, this, &JNetworkManager::resumeUsbQueueLater);

    connect(&m_quarantineTimer, &QTimer::timeout, this, &JNetworkManager::onQuarantineTimer);
    connect(&m_recoveryConsentTimer, &QTimer::timeout, this, &JNetworkManager::onRecoveryConsentTimeout);
    connect(&m_idleCardCheckTimer, &QTimer::timeout, this, &JNetworkManager::onIdleCardCheck);
    connect(&m_progressHoldTimer, &QTimer::timeout, this, [this] {
        m_progressHold = false;
        Q_EMIT plotProgressDisplayChanged();
    });
    connect(&m_progressRefreshTimer, &QTimer::timeout, this, &JNetworkManager::plotProgressDisplayChanged);
    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::plotProgressDisplayChanged);

    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::updateConnectionUiState);
    connect(this, &JNetworkManager::machineStatChanged, this, &JNetworkManager::updateConnectionUiState);
    connect(this, &JNetworkManager::tryingToConnectChanged, this, &JNetworkManager::updateConnectionUiState);
    m_connectionUiState = computeConnectionUiState();

    connect(&m_usbSetupSettleTimer, &QTimer::timeout, this, [this] {
        m_usbSetupSettled = true;
        Q_EMIT usbSetupReadinessChanged();
    });
    connect(this, &JNetworkManager::serialStatusChanged, this, &JNetworkManager::reevaluateUsbSetupReadiness);
    connect(this, &JNetworkManager::detectedFirmwareVersionChanged, this,
        &JNetworkManager::reevaluateUsbSetupReadiness);
}

JNetworkManager::~JNetworkManager()
{
    for (QTimer *timer : {&m_machinePollA, &m_machinePollB, &m_idleCardCheckTimer, &m_usbSetupSettleTimer,
             &m_progressHoldTimer, &m_progressRefreshTimer, &m_quarantineTimer, &m_recoveryConsentTimer,
             &m_usbLivenessTimer, &m_bootQuietCapTimer})
        timer->stop();
    m_probe->reset();
    // The queue's callbacks reach into this object; drop them before the
    // members they use go away.
    m_usbQueue->clear();
    m_usbChannel.close();
}

void JNetworkManager::setTuning(const Tuning &tuning)
{
    m_tuning = tuning;
    m_usbChannel.setResetPulseMs(tuning.resetPulseMs);
    m_probe->setDurations(tuning.probe);
    applyTimerIntervals();
}

void JNetworkManager::applyTimerIntervals()
{
    m_bootQuietCapTimer.setInterval(m_tuning.bootQuietCapMs);
    m_usbSetupSettleTimer.setInterval(m_tuning.usbSetupSettleMs);
    m_progressRefreshTimer.setInterval(m_tuning.progressRefreshMs);
}

void JNetworkManager::setSettings(JSettings *settings)
{
    disconnect(m_showControlConnection);
    m_settings = settings;
    if (settings) {
        m_showControlConnection
            = connect(settings, &JSettings::showControlChanged, this, &JNetworkManager::onShowControlChanged);
    }
}

void JNetworkManager::onShowControlChanged(bool shown)
{
    if (shown) {
        startUsbWatching();
        return;
    }
    // Hidden machine control leaves the plotter alone.
    stopUsbWatching();
    suppressAutoConnect();
    if (m_serialOpen)
        onUsbPortRemoved(QString());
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
