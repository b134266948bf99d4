/*
 * Identifies the controller on an open port, recovers when that fails, and watches the accepted
 * link for silence. A probe's outcome comes back to onProbeAccepted or onProbeRejected, and a
 * rejection leads to a delayed re-probe, a wish for recovery or a wish to set the port aside. The
 * strike counters carry over from one probe to the next, while the pending flag and the port name
 * let a late callback see that it is outdated. Boot quiet and the probe state together decide what
 * may be written meanwhile.
 */
#include "plotter/UsbLink.h"

#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/JMachineWatcher.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ProbeFsm.h"
#include "plotter/ReceivePath.h"
#include "plotter/UploadStatus.h"

namespace rv::plotter {

namespace {

// Appears only as the total in log lines; onProbeRejected acts on the second strike through its
// own counter tests.
constexpr int kStrikeLimit = 2;

}  // namespace

UsbLink::UsbLink(JUSBChannel &channel, ProbeFsm &probe, ConnectionState &connection,
    const ReceivePath &receive, const UploadStatus &upload, const JMachineWatcher &watcher,
    const LinkTrace &trace, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_probe(probe)
    , m_connection(connection)
    , m_receive(receive)
    , m_upload(upload)
    , m_watcher(watcher)
    , m_trace(trace)
{
    m_bootQuietCapTimer.setSingleShot(true);
    // Ends boot quiet when nothing else clears it, so writes are not held for good.
    connect(&m_bootQuietCapTimer, &QTimer::timeout, this, [this] { clearBootQuiet("cap expired"); });
    connect(&m_livenessTimer, &QTimer::timeout, this, &UsbLink::onLivenessTick);
    connect(&m_probe, &ProbeFsm::accepted, this, &UsbLink::onProbeAccepted);
    connect(&m_probe, &ProbeFsm::rejected, this, &UsbLink::onProbeRejected);
}

UsbLink::~UsbLink()
{
    stopTimers();
}

void UsbLink::setTuning(const LinkTuning &tuning)
{
    m_tuning = tuning;
    m_bootQuietCapTimer.setInterval(tuning.bootQuietCapMs);
}

void UsbLink::stopTimers()
{
    m_livenessTimer.stop();
    m_bootQuietCapTimer.stop();
}

bool UsbLink::isWriteHeld() const
{
    // Holds for the whole probe, whereas isQueryHeld lets go once the probe has left its listening
    // and boot-hold phases.
    return m_bootQuiet || m_secondWriteHold || m_probe.state() == ProbeFsm::Probing;
}

bool UsbLink::isQueryHeld() const
{
    if (m_bootQuiet || m_secondWriteHold)
        return true;
    const ProbeFsm::Phase phase = m_probe.phase();
    return m_probe.state() == ProbeFsm::Probing
        && (phase == ProbeFsm::Phase::Listening || phase == ProbeFsm::Phase::BootHold);
}

void UsbLink::resetProbeRecovery()
{
    m_probeResetAttempts = 0;
    m_probeMuteStrikes = 0;
    m_probeInputDeadStrikes = 0;
    m_reprobePending = false;
}

void UsbLink::forgetReprobe()
{
    // Unlike resetProbeRecovery this keeps m_probeResetAttempts, so a reset already spent still
    // counts.
    m_reprobePending = false;
    m_probeMuteStrikes = 0;
    m_probeInputDeadStrikes = 0;
}

void UsbLink::startFreshProbe(const QString &port)
{
    // Listeners of serialStatusChanged must not write before the probe runs.
    const bool hold = std::exchange(m_secondWriteHold, true);
    m_connection.setSerialOpen(true);
    m_port = port;
    resetProbeRecovery();
    clearBootQuiet("fresh probe");

    // A freshly powered controller prints its boot output first: listen
    // until the port is about two seconds old before asking anything.
    const qint64 age = m_watcher.msSincePortAdded(port);
    // With listenWindowMs 2000 and minListenWindowMs 300, a port 500 ms old gets 1500 ms and one
    // 1900 ms old gets 300. An older port, or a negative age, gets the minimum too.
    qint64 window = m_tuning.minListenWindowMs;
    if (age >= 0 && age < m_tuning.listenWindowMs)
        window = std::max<qint64>(m_tuning.listenWindowMs - age, m_tuning.minListenWindowMs);
    m_lastListenWindowMs = int(window);
    startProbe(qint32(window), false, -1, false);
    m_secondWriteHold = hold;
    Q_EMIT writesMayResume();
}

void UsbLink::startProbe(qint32 listenMs, bool bootHold, qint32 bootHoldMs, bool strict)
{
    ProbeFsm::Options options;
    options.listenMs = listenMs;
    options.bootOutputSeen = bootHold;
    options.bootHoldMs = bootHoldMs;
    options.strict = strict;
    m_probe.start(&m_channel, options);
}

void UsbLink::onProbeAccepted()
{
    m_trace.trace(QStringLiteral("Transport"), QStringLiteral("probeAccepted"), {});
    Q_EMIT accepted();
    resetProbeRecovery();
    clearBootQuiet("probe accepted");
    // A re-probe marked the serial link closed; it must be open again before identified goes out.
    if (!m_connection.serialOpen())
        m_connection.setSerialOpen(true);
    Q_EMIT identified();
}

void UsbLink::onProbeRejected()
{
    const qint32 bytes = m_probe.bytesSeen();
    const ProbeFsm::RejectReason reason = m_probe.rejectReason();
    m_trace.trace(
        QStringLiteral("Transport"), QStringLiteral("probeRejected"), {{QStringLiteral("bytes"), bytes}});
    const bool portOpen = m_channel.isOpen();
    // Copied so that the delayed callbacks can tell whether the link has moved to another port.
    const QString port = m_port;

    if (reason == ProbeFsm::RejectReason::InputUnresponsive && portOpen) {
        // The post-increment lets the first such rejection through to a strict re-probe; the
        // second finds 1 and sets the port aside.
        if (m_probeInputDeadStrikes++ > 0) {
            Q_EMIT setAsideWanted(PortQuarantine::Kind::InputDead);
            return;
        }
        m_reprobePending = true;
        // Only the state is marked closed; the channel stays open, as the re-probe needs it.
        m_connection.setSerialOpen(false);
        qCInfo(logNetworking).noquote()
            << "Probe on" << port << ": output alive, input dead (" << m_probeInputDeadStrikes << "/"
            << kStrikeLimit << ") — strict re-probe, NO reset";
        QTimer::singleShot(m_tuning.reprobeDelayMs, this, [this, port] {
            if (m_port == port)
                reprobeAfterRejection(true);
        });
        return;
    }
    const QString cardFile = m_receive.currentSdFile();
    if (bytes == 0 && portOpen && !cardFile.isEmpty()) {
        // The plotter re-enumerated while it draws from its card and is too
        // busy to answer: it is the known plotter.
        qCInfo(logNetworking).noquote() << "Probe 0 bytes on" << port << "during active plot (SD:" << cardFile
                                        << ") — accepting as known plotter (USB re-enum), no reset/prompt";
        onProbeAccepted();
        return;
    }
    if (bytes == 0 && portOpen) {
        // Silence climbs in steps: the first mute probe is repeated without a reset, the second
        // asks for recovery. Once resetAndReprobe has counted its attempt, another mute probe
        // falls through to setting the port aside.
        if (m_probeMuteStrikes++ == 0) {
            Q_EMIT errorFound(int(ConnectionError::Code::ProbeMute),
                QStringLiteral("%1: no response to identification").arg(port));
            m_reprobePending = true;
            m_connection.setSerialOpen(false);
            qCInfo(logNetworking).noquote()
                << "Probe got 0 bytes on" << port << "— re-probe WITHOUT reset, sustained-mute check ("
                << m_probeMuteStrikes << "/" << kStrikeLimit << ")";
            QTimer::singleShot(m_tuning.reprobeDelayMs, this, [this, port] {
                if (m_port == port)
                    reprobeAfterRejection(false);
            });
            return;
        }
        if (m_probeResetAttempts == 0) {
            Q_EMIT recoveryWanted();
            return;
        }
    }
    // Also reached when bytes came but did not identify a plotter, or when the channel is closed.
    Q_EMIT setAsideWanted(PortQuarantine::Kind::Unresponsive);
}

void UsbLink::reprobeAfterRejection(bool strict)
{
    // forgetReprobe or an accepted probe may have cancelled the retry while its timer ran.
    if (!m_reprobePending)
        return;
    if (m_channel.isOpen())
        startProbe(0, false, -1, strict);
    else
        Q_EMIT setAsideWanted(PortQuarantine::Kind::Unresponsive);
}

void UsbLink::resetAndReprobe()
{
    if (!m_channel.isOpen()) {
        Q_EMIT setAsideWanted(PortQuarantine::Kind::Unresponsive);
        return;
    }
    // Counted before the pulse, so a mute probe after it cannot ask for a second reset.
    ++m_probeResetAttempts;
    m_reprobePending = true;
    m_connection.setSerialOpen(false);
    qCInfo(logNetworking).noquote() << "Probe got 0 bytes on" << m_port << "— RUN-mode reset + re-probe ("
                                    << m_probeResetAttempts << "/" << 1 << ")";
    m_channel.pulseReset([this, port = m_port] {
        // Unplugged, disconnected or set aside meanwhile: nothing to recover.
        if (!m_reprobePending || m_port != port)
            return;
        // The pulse restarts the controller, so this probe begins with the boot hold instead of a
        // listening window.
        if (m_channel.isOpen())
            startProbe(0, true, m_tuning.bootHoldMs, false);
        else
            Q_EMIT setAsideWanted(PortQuarantine::Kind::Unresponsive);
    });
}

void UsbLink::armBootQuiet(const char *reason)
{
    if (!m_bootQuiet)
        qCInfo(logNetworking) << "USB boot quiet armed:" << reason;
    m_bootQuiet = true;
    // Arming again restarts the cap, which therefore counts from the latest call.
    m_bootQuietCapTimer.start();
}

void UsbLink::clearBootQuiet(const char *reason)
{
    // Without this, writesMayResume would go out although no quiet had ended.
    if (!m_bootQuiet)
        return;
    m_bootQuiet = false;
    m_bootQuietCapTimer.stop();
    qCInfo(logNetworking) << "USB boot quiet cleared:" << reason;
    Q_EMIT writesMayResume();
}

void UsbLink::restartLivenessWatch()
{
    m_lastInbound.restart();
    // Counts as fresh input, so the first tick after a restart is not a silent one.
    m_inboundSinceLastPoll = true;
    m_silentPolls = 0;
    m_linkSuspect = false;
    m_livenessTimer.start(m_tuning.livenessIntervalMs);
}

void UsbLink::noteInbound()
{
    m_lastInbound.restart();
    m_inboundSinceLastPoll = true;
}

void UsbLink::onLivenessTick()
{
    if (!m_connection.serialOpen()) {
        // Ticks stay off until restartLivenessWatch is called again.
        m_livenessTimer.stop();
        m_silentPolls = 0;
        m_linkSuspect = false;
        return;
    }
    // A plotter that draws, homes or holds may legitimately stay quiet.
    if (m_probe.state() == ProbeFsm::Probing || mayStayQuiet()) {
        m_silentPolls = 0;
        return;
    }
    // With a threshold of 3, the tick after the last input clears the flag, the next three count
    // 1, 2 and 3, and the third of them acts.
    if (m_inboundSinceLastPoll) {
        m_inboundSinceLastPoll = false;
        m_silentPolls = 0;
        m_linkSuspect = false;
    } else {
        ++m_silentPolls;
    }
    pollMachine();
    if (m_silentPolls < m_tuning.livenessThreshold)
        return;

    // wentSilent goes out once per silence, while the recovery probe below may start again on
    // later ticks.
    if (!m_linkSuspect) {
        m_linkSuspect = true;
        const qint64 lastInbound = m_lastInbound.isValid() ? m_lastInbound.elapsed() : -1;
        qCWarning(logNetworking).noquote() << "USB liveness: no inbound data for" << m_silentPolls
                                           << "polls — declaring the link suspect (port" << m_port
                                           << ", last inbound" << lastInbound << "ms ago)";
        Q_EMIT wentSilent();
    }
    // Checked again because a listener of wentSilent may have started a probe or closed the
    // channel.
    if (m_probe.state() != ProbeFsm::Probing && m_channel.isOpen()) {
        qCInfo(logNetworking).noquote() << "USB liveness: starting recovery probe on" << m_port;
        startProbe(0, false, -1, false);
    }
}

bool UsbLink::mayStayQuiet() const
{
    return m_connection.transferInProgress() || m_upload.state() == UploadStatus::State::Verifying
        || isMachineBusy(m_receive.machineState());
}

void UsbLink::queryStatus()
{
    if (!isQueryHeld())
        m_channel.writeBinary(QByteArrayLiteral("?\n"));
}

void UsbLink::writeLines(const QStringList &lines)
{
    // Held lines are dropped, not kept for later.
    if (isQueryHeld())
        return;
    for (const QString &line : lines)
        m_channel.write(line);
}

void UsbLink::pollMachine()
{
    if (m_connection.transferInProgress() || !m_connection.serialOpen())
        return;
    queryStatus();
}

void UsbLink::suppressAutoConnect()
{
    const QDeadlineTimer deadline(m_tuning.autoConnectSuppressMs);
    // An earlier suppression is only ever lengthened: with 5 s left, a new one of 3 s changes
    // nothing.
    if (!m_autoConnectSuppressed || m_autoConnectDeadline < deadline)
        m_autoConnectDeadline = deadline;
    m_autoConnectSuppressed = true;
}

bool UsbLink::autoConnectSuppressed()
{
    if (!m_autoConnectSuppressed)
        return false;
    if (!m_autoConnectDeadline.hasExpired())
        return true;
    // Expiry is noticed only when someone asks; no timer clears the flag.
    m_autoConnectSuppressed = false;
    return false;
}

}  // namespace rv::plotter
