/*
 * Sets USB ports aside when identification on them fails, and probes them again later at growing
 * intervals. quarantineUsbPort() closes the line and arms one shared timer; the timer or a
 * requested retry starts a sweep, which takes one port at a time and moves on when a failed port
 * comes back through quarantineUsbPort(). The sweep, the timer and the firmware-update hold share
 * the set of quarantined ports and the hold flag. The remaining methods keep the detected firmware
 * version together with the transport it came from, and derive setup readiness and the
 * outdated-firmware answers from that pair.
 */
#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/WifiIdentification.h"
#include "settings/PlotterVersion.h"

using rvsvg::ProbeFsm;
using Code = rvsvg::ConnectionError::Code;

// The wait grows by one base step per spent retry, then jumps to the maximum. With a limit of 3,
// counts 0, 1 and 2 give one, two and three times quarantineBaseMs, and 3 or more gives
// quarantineMaxMs.
int JNetworkManager::quarantineDelayMs(int spent) const
{
    if (spent >= m_tuning.quarantineRetryLimit)
        return m_tuning.quarantineMaxMs;
    return (spent + 1) * m_tuning.quarantineBaseMs;
}

void JNetworkManager::quarantineUsbPort(QuarantineKind kind)
{
    const QString port = m_usbPort;
    withdrawRestartConsent();
    m_quarantinedPorts.insert(port);
    if (kind == QuarantineKind::InputDead)
        m_inputDeadPorts.insert(port);
    const int spent = m_quarantineRetries.value(port, 0);
    trace(QStringLiteral("Transport"), QStringLiteral("probeQuarantined"),
        {{QStringLiteral("port"), port}, {QStringLiteral("retriesSpent"), spent}});

    // The reset count and, further down, the probe's byte count are read before
    // resetProbeRecovery() and m_probe->reset() run; moving those calls up could change which
    // error is chosen.
    const bool known = m_knownPlotterPorts.contains(port);
    const bool resetSpent = m_probeResetAttempts > 0;
    const Code mutedCode = resetSpent ? Code::ProbeRecoveryFailed : Code::ProbeQuarantined;
    Code code;
    QString detail;
    if (kind == QuarantineKind::InputDead) {
        code = Code::ProbeInputUnresponsive;
        detail
            = QStringLiteral("%1: the plotter is sending but not receiving over USB — unplug the USB cable, "
                             "switch the plotter off and back on, then reconnect (or use WiFi)");
        qCInfo(logNetworking).noquote() << "Plotter on port" << port
                                        << "— sending but not receiving (USB RX latched), quarantined; no "
                                           "automatic re-probe (unplug clears it)";
    } else if (known) {
        code = mutedCode;
        detail = QStringLiteral("%1: your plotter stopped responding — power-cycle it, or Try Again");
        qCInfo(logNetworking).noquote()
            << "Plotter on port" << port << "— stopped responding, quarantined (will keep re-probing)";
    } else {
        // Bytes seen mean that something answered without proving to be a plotter. A silent device
        // gets the muted code instead, which depends on whether reset attempts were already spent
        // on it.
        const bool answered = m_probe->bytesSeen() > 0;
        code = answered ? Code::ProbeNonPlotter : mutedCode;
        detail = answered ? QStringLiteral("%1: device answered but is not a plotter")
                          : QStringLiteral("%1: device stayed mute to identification");
        qCInfo(logNetworking).noquote()
            << "Non-plotter ESP device on port" << port << "— quarantined for session";
    }
    // One error per port until the retry counts are cleared.
    if (spent == 0)
        reportConnectionError(int(code), detail.arg(port), transportText(USB));

    m_usbChannel.close();
    m_serialOpen = false;
    m_usbFirmwareSeen = false;
    clearUsbFirmwareOfLink();
    resetProbeRecovery();
    clearUsbBootQuiet("port quarantined");
    Q_EMIT serialStatusChanged(false);

    // During a sweep the timer stays unarmed here, because finishQuarantineSweep() arms it once
    // for the ports that remain. An input-dead port gets no timed re-probe.
    if (autoConnectAllowed() && !m_usbHeldForFirmwareUpdate && kind != QuarantineKind::InputDead
        && !m_quarantineSweepActive) {
        const int delay = quarantineDelayMs(spent);
        qCInfo(logNetworking).noquote()
            << "Quarantine re-probe armed for" << port << "in" << delay << "ms (spent" << spent << "/"
            << m_tuning.quarantineRetryLimit << ")";
        m_quarantineTimer.start(delay);
    }
    // The reset has to come before the next sweep step: quarantineSweepNext() puts the waiting
    // ports back and ends the sweep if it finds the probe not idle.
    m_probe->reset();
    if (m_quarantineSweepActive)
        quarantineSweepNext();
}

void JNetworkManager::onQuarantineTimer()
{
    if (m_usbHeldForFirmwareUpdate)
        return;
    QStringList ports;
    // Input-dead ports are left out of timed sweeps; retryQuarantinedPorts() takes them in again.
    for (const QString &port : std::as_const(m_quarantinedPorts)) {
        if (!m_inputDeadPorts.contains(port))
            ports.append(port);
    }
    if (!ports.isEmpty()) {
        // The set has no fixed order, so sorting makes the probing order repeatable.
        ports.sort();
        startQuarantineSweep(ports);
    }
}

void JNetworkManager::retryQuarantinedPorts()
{
    if (m_quarantinedPorts.isEmpty())
        return;
    // Clearing the counts shortens the waits again: the sweep raises a port from 0 to 1 before
    // probing it, so a failure is followed by twice quarantineBaseMs when the limit is above 1.
    m_quarantineRetries.clear();
    m_inputDeadPorts.clear();
    QStringList ports(m_quarantinedPorts.cbegin(), m_quarantinedPorts.cend());
    ports.sort();
    qCInfo(logNetworking).noquote() << "Retry requested — re-probing quarantined ports:"
                                    << ports.join(QLatin1Char(' '));
    if (m_usbWatchingWanted)
        m_machineWatcher.setUpNotifications();
    startQuarantineSweep(ports);
}

void JNetworkManager::retryLastConnectionError()
{
    const int lastCode = lastConnectionErrorCode();
    // The second test is a range over the enumerators, so it relies on the probe codes staying
    // together between these two. Other codes cause no action.
    if (lastCode == int(Code::WifiReconnectExhausted))
        reconnectFromOffline();
    else if (lastCode >= int(Code::ProbeNonPlotter) && lastCode <= int(Code::ProbeInputUnresponsive))
        retryQuarantinedPorts();
}

void JNetworkManager::startQuarantineSweep(const QStringList &ports)
{
    // An interrupted re-probe counts as failed.
    if (m_quarantineSweepActive && m_probe->state() == ProbeFsm::Probing && !m_usbPort.isEmpty())
        m_quarantinedPorts.insert(m_usbPort);
    // The timer must not fire into a running sweep. Replacing the queue loses no port, since a
    // queued port stays in the quarantined set until its turn comes.
    m_quarantineTimer.stop();
    m_quarantineSweepQueue = ports;
    m_quarantineSweepActive = true;
    m_probe->reset();
    quarantineSweepNext();
}

// Runs until a port occupies the probe, then returns and leaves the sweep active. An empty queue
// ends the sweep.
void JNetworkManager::quarantineSweepNext()
{
    while (!m_quarantineSweepQueue.isEmpty()) {
        if (m_probe->state() != ProbeFsm::Idle) {
            // Another probe runs or holds its verdict: the rest wait for the next sweep.
            for (const QString &port : std::as_const(m_quarantineSweepQueue))
                m_quarantinedPorts.insert(port);
            m_quarantineSweepQueue.clear();
            break;
        }
        const QString port = m_quarantineSweepQueue.takeFirst();
        if (!m_quarantinedPorts.remove(port))
            continue;  // unplugged meanwhile
        // The attempt is counted before probing, so a failure already sees the raised count when
        // it picks its delay. The count stops at the limit: with 3, successive attempts store 1,
        // 2, 3 and then stay at 3.
        int spent = m_quarantineRetries.value(port, 0);
        if (spent < m_tuning.quarantineRetryLimit)
            m_quarantineRetries.insert(port, ++spent);
        qCInfo(logNetworking).noquote() << "Quarantine re-probe: re-probing" << port << "(spent" << spent
                                        << "/" << m_tuning.quarantineRetryLimit << ")";
        onUsbPortDiscovered(port, GenericEspUsb);
        // Not opened: go on with the next port; otherwise its verdict does.
        if (m_probe->state() != ProbeFsm::Idle)
            return;
    }
    finishQuarantineSweep();
}

void JNetworkManager::finishQuarantineSweep()
{
    m_quarantineSweepActive = false;
    if (m_quarantinedPorts.isEmpty() || !autoConnectAllowed() || m_usbHeldForFirmwareUpdate)
        return;
    // The port due soonest sets the wait for the whole next sweep. With a limit of 3, ports at
    // counts 1 and 3 would wait two base steps and the maximum, so the smaller of the two is used.
    int delay = m_tuning.quarantineMaxMs;
    bool any = false;
    for (const QString &port : std::as_const(m_quarantinedPorts)) {
        if (m_inputDeadPorts.contains(port))
            continue;
        any = true;
        delay = std::min(delay, quarantineDelayMs(m_quarantineRetries.value(port, 0)));
    }
    // With nothing but input-dead ports left, the timer stays off.
    if (!any)
        return;
    qCInfo(logNetworking).noquote() << "Quarantine sweep concluded with" << m_quarantinedPorts.size()
                                    << "port(s) still quarantined — next attempt in" << delay << "ms";
    m_quarantineTimer.start(delay);
}

// Pauses automatic USB connection while firmware is updated. A second call returns early, so the
// version stored by the first is kept.
void JNetworkManager::holdUsbForFirmwareUpdate()
{
    if (m_usbHeldForFirmwareUpdate)
        return;
    // The version is copied and the flag set before the open port is dropped below, so code run by
    // that removal already finds the hold in place.
    m_usbHoldFirmwareVersion = m_detectedFirmwareVersion;
    m_usbHeldForFirmwareUpdate = true;
    m_quarantineTimer.stop();
    qCInfo(logNetworking) << "USB released for a firmware update; automatic USB connection paused";
    if (m_serialOpen)
        onUsbPortRemoved(QString());
    Q_EMIT usbSetupReadinessChanged();
}

// The flag is cleared before the signal, so a listener that calls usbSetupReadiness() reads the
// state after the hold. A reconnect is skipped if the port is open or a connection is under way.
void JNetworkManager::releaseUsbHold(bool reconnect)
{
    if (!m_usbHeldForFirmwareUpdate)
        return;
    m_usbHeldForFirmwareUpdate = false;
    m_usbHoldFirmwareVersion.clear();
    qCInfo(logNetworking) << "USB hold for firmware update ended";
    Q_EMIT usbSetupReadinessChanged();
    if (reconnect && !m_serialOpen && computeConnectionUiState() != QLatin1String("connecting"))
        initSerialConnection();
}

void JNetworkManager::requestUsbConnectionForSetup()
{
    if (m_usbHeldForFirmwareUpdate || m_serialOpen
        || computeConnectionUiState() == QLatin1String("connecting"))
        return;
    initSerialConnection();
}

// The order of the tests sets the priority: a hold hides everything else, then comes a closed
// port, then the version. A version read over Wi-Fi does not count here, so the answer stays at
// checkingFirmware until the settle flag is set.
QString JNetworkManager::usbSetupReadiness() const
{
    if (m_usbHeldForFirmwareUpdate)
        return QStringLiteral("heldForFirmwareUpdate");
    if (!m_serialOpen)
        return QStringLiteral("searching");
    if (!m_detectedFirmwareVersion.isEmpty() && m_detectedFirmwareTransport == FirmwareOverUsb) {
        return isFirmwareVersionOlder(m_detectedFirmwareVersion, minimumProvisioningFirmwareVersion())
            ? QStringLiteral("firmwareUpdateRequired")
            : QStringLiteral("ready");
    }
    // A plotter that never names its version is taken as needing an update.
    return m_usbSetupSettled ? QStringLiteral("firmwareUpdateRequired") : QStringLiteral("checkingFirmware");
}

void JNetworkManager::reevaluateUsbSetupReadiness()
{
    const bool versionFromUsb
        = !m_detectedFirmwareVersion.isEmpty() && m_detectedFirmwareTransport == FirmwareOverUsb;
    // A closed port or a version read over USB ends the wait. Otherwise the timer starts once:
    // repeated calls neither extend a running wait nor restart one that has settled.
    if (!m_serialOpen || versionFromUsb) {
        m_usbSetupSettleTimer.stop();
        m_usbSetupSettled = false;
    } else if (!m_usbSetupSettleTimer.isActive() && !m_usbSetupSettled) {
        m_usbSetupSettleTimer.start();
    }
    Q_EMIT usbSetupReadinessChanged();
}

void JNetworkManager::setDetectedFirmware(const QString &version, FirmwareTransport transport)
{
    m_detectedFirmwareVersion = version;
    m_detectedFirmwareTransport = transport;
    trace(QStringLiteral("Transport"), QStringLiteral("firmwareDetected"),
        {{QStringLiteral("version"), version},
            {QStringLiteral("via"), transportText(transport == FirmwareOverWifi ? WiFi : USB)}});
    Q_EMIT detectedFirmwareVersionChanged();
    // For an unsupported saved plotter version the detection is still stored and signalled, but no
    // outdated warning follows.
    if (!isSupportedPlotterVersion(savedPlotterVersion()))
        return;
    const QString &minimum = minimumProvisioningFirmwareVersion();
    // The last announced version is remembered, so reading the same one again, even over the other
    // transport, stays quiet. A different outdated version is announced and takes its place.
    if (isFirmwareVersionOlder(version, minimum) && version != m_lastOutdatedAnnounced) {
        m_lastOutdatedAnnounced = version;
        Q_EMIT firmwareOutdated(version, minimum);
    }
}

void JNetworkManager::clearUsbFirmwareOfLink()
{
    // A version read over Wi-Fi belongs to the network plotter and stays.
    if (m_detectedFirmwareTransport == FirmwareOverWifi)
        return;
    // Also reached when the transport is unknown; forgetting is then harmless, as it signals
    // nothing without a stored version.
    forgetDetectedFirmware();
    // The network plotter may still say which firmware it runs.
    if (isWebSocketConnected())
        m_wifiIdentification->restart();
}

void JNetworkManager::forgetDetectedFirmware()
{
    // Taken before the clear, so that listeners hear of a change only if there was a version to
    // lose.
    const bool wasSet = !m_detectedFirmwareVersion.isEmpty();
    m_detectedFirmwareVersion.clear();
    m_detectedFirmwareTransport = FirmwareUnknown;
    if (wasSet)
        Q_EMIT detectedFirmwareVersionChanged();
}

// Empty while no version is known; a known version counts as USB unless it was read over Wi-Fi.
QString JNetworkManager::detectedFirmwareTransport() const
{
    if (m_detectedFirmwareVersion.isEmpty())
        return {};
    return transportText(m_detectedFirmwareTransport == FirmwareOverWifi ? WiFi : USB);
}

// An unknown version is not outdated, so false does not prove that the firmware is new enough.
bool JNetworkManager::isDetectedFirmwareOutdated() const
{
    return !m_detectedFirmwareVersion.isEmpty()
        && isFirmwareVersionOlder(m_detectedFirmwareVersion, minimumProvisioningFirmwareVersion());
}

// A version read over Wi-Fi gives false here, however old it is.
bool JNetworkManager::isFirmwareTooOldForProvisioning() const
{
    return m_detectedFirmwareTransport != FirmwareOverWifi && isDetectedFirmwareOutdated();
}

QString JNetworkManager::minFirmwareVersionForProvisioning() const
{
    return minimumProvisioningFirmwareVersion();
}

// Goes by the saved plotter version, not by the detected firmware; setDetectedFirmware() uses the
// same test before it warns.
bool JNetworkManager::isCurrentMachineFirmwareSupported() const
{
    return isSupportedPlotterVersion(savedPlotterVersion());
}
