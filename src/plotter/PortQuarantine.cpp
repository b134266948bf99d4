/*
 * Keeps the USB ports that failed identification and has them probed again later. setAside records
 * the current port, reports it and arms the timer; the timer or retryAll then starts a sweep, in
 * which sweepNext emits reprobeWanted for one port at a time. While the probe works on that port
 * the sweep stands still, and setAside or an outside call to sweepNext moves it on. When the queue
 * is empty, finishSweep arms the timer for the ports that are left. The set of ports, the retry
 * counts and the sweep flag tie these steps together.
 */
#include "plotter/PortQuarantine.h"

#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ProbeFsm.h"
#include "plotter/UsbLink.h"
#include "plotter/UsbSetupReadiness.h"

namespace rv::plotter {

using Code = ConnectionError::Code;

PortQuarantine::PortQuarantine(const UsbLink &usb, ProbeFsm &probe, const LinkSettings &settings,
    const UsbSetupReadiness &readiness, MachineControl &control, const LinkTrace &trace, QObject *parent)
    : QObject(parent)
    , m_usb(usb)
    , m_probe(probe)
    , m_settings(settings)
    , m_readiness(readiness)
    , m_control(control)
    , m_trace(trace)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PortQuarantine::onTimer);
}

PortQuarantine::~PortQuarantine()
{
    m_timer.stop();
}

// The wait grows by one base step for each re-probe spent: with 2 spent, below the limit, it is
// three times quarantineBaseMs. From the limit on it is quarantineMaxMs.
int PortQuarantine::delayMs(int spent) const
{
    if (spent >= m_tuning.quarantineRetryLimit)
        return m_tuning.quarantineMaxMs;
    return (spent + 1) * m_tuning.quarantineBaseMs;
}

void PortQuarantine::setAside(Kind kind)
{
    // Copied before portSetAside goes out, because the link closes the port on that signal.
    const QString port = m_usb.port();
    m_control.withdrawRestartConsent();
    m_ports.insert(port);
    // An input-dead port is also in m_ports, so it counts as set aside, but onTimer and
    // finishSweep pass over it.
    if (kind == Kind::InputDead)
        m_inputDeadPorts.insert(port);
    const int spent = m_retries.value(port, 0);
    m_trace.trace(QStringLiteral("Transport"), QStringLiteral("probeQuarantined"),
        {{QStringLiteral("port"), port}, {QStringLiteral("retriesSpent"), spent}});

    const bool known = m_knownPlotterPorts.contains(port);
    const Code mutedCode = m_usb.resetSpent() ? Code::ProbeRecoveryFailed : Code::ProbeQuarantined;
    Code code;
    QString detail;
    if (kind == Kind::InputDead) {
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
        // Bytes from a port not known as a plotter mean that some other device is talking; silence
        // gets the muted code.
        const bool answered = m_probe.bytesSeen() > 0;
        code = answered ? Code::ProbeNonPlotter : mutedCode;
        detail = answered ? QStringLiteral("%1: device answered but is not a plotter")
                          : QStringLiteral("%1: device stayed mute to identification");
        qCInfo(logNetworking).noquote()
            << "Non-plotter ESP device on port" << port << "— quarantined for session";
    }
    // One error per port until the retry counts are cleared.
    if (spent == 0)
        Q_EMIT errorFound(int(code), detail.arg(port));

    Q_EMIT portSetAside();

    // During a sweep the timer stays off, since finishSweep chooses the next delay for all the
    // ports together.
    if (m_settings.usbAutoConnect() && !m_readiness.held() && kind != Kind::InputDead && !m_sweepActive) {
        const int delay = delayMs(spent);
        qCInfo(logNetworking).noquote()
            << "Quarantine re-probe armed for" << port << "in" << delay << "ms (spent" << spent << "/"
            << m_tuning.quarantineRetryLimit << ")";
        m_timer.start(delay);
    }
    // The probe must be Idle before sweepNext runs, or the rest of the queue would be put off to a
    // later sweep.
    m_probe.reset();
    if (m_sweepActive)
        sweepNext();
}

void PortQuarantine::noteAccepted(const QString &port)
{
    // forget leaves this set alone, so a port that once held a plotter keeps the "stopped
    // responding" wording after a replug.
    if (!port.isEmpty())
        m_knownPlotterPorts.insert(port);
    m_inputDeadPorts.remove(port);
    m_retries.remove(port);
}

void PortQuarantine::forget(const QString &port)
{
    m_ports.remove(port);
    m_retries.remove(port);
    m_inputDeadPorts.remove(port);
}

void PortQuarantine::onTimer()
{
    if (m_readiness.held())
        return;
    QStringList ports;
    for (const QString &port : std::as_const(m_ports)) {
        if (!m_inputDeadPorts.contains(port))
            ports.append(port);
    }
    if (!ports.isEmpty()) {
        // A QSet has no fixed order; sorting makes the sweep's order repeatable.
        ports.sort();
        startSweep(ports);
    }
}

void PortQuarantine::retryAll()
{
    if (m_ports.isEmpty())
        return;
    // Fresh counts bring the short delays back, and input-dead ports join the sweep again.
    m_retries.clear();
    m_inputDeadPorts.clear();
    // A copy is needed because the sweep takes ports out of m_ports as it goes.
    QStringList ports(m_ports.cbegin(), m_ports.cend());
    ports.sort();
    qCInfo(logNetworking).noquote() << "Retry requested — re-probing quarantined ports:"
                                    << ports.join(QLatin1Char(' '));
    Q_EMIT watchingWanted();
    startSweep(ports);
}

void PortQuarantine::startSweep(const QStringList &ports)
{
    // An interrupted re-probe counts as failed.
    const QString current = m_usb.port();
    // sweepNext took this port out of m_ports, and the probe's reset below discards its verdict,
    // so without this it would be lost.
    if (m_sweepActive && m_probe.state() == ProbeFsm::Probing && !current.isEmpty())
        m_ports.insert(current);
    m_timer.stop();
    m_sweepQueue = ports;
    m_sweepActive = true;
    m_probe.reset();
    sweepNext();
}

void PortQuarantine::sweepNext()
{
    while (!m_sweepQueue.isEmpty()) {
        if (m_probe.state() != ProbeFsm::Idle) {
            // Another probe runs or holds its verdict: the rest wait for the next sweep.
            for (const QString &port : std::as_const(m_sweepQueue))
                m_ports.insert(port);
            m_sweepQueue.clear();
            break;
        }
        const QString port = m_sweepQueue.takeFirst();
        // The port leaves the set while it is probed; setAside puts it back if it fails again.
        if (!m_ports.remove(port))
            continue;  // unplugged meanwhile
        int spent = m_retries.value(port, 0);
        // The count stops at the limit, from where delayMs gives the longest wait. It is raised
        // before the probe, so setAside sees this attempt as spent.
        if (spent < m_tuning.quarantineRetryLimit)
            m_retries.insert(port, ++spent);
        qCInfo(logNetworking).noquote() << "Quarantine re-probe: re-probing" << port << "(spent" << spent
                                        << "/" << m_tuning.quarantineRetryLimit << ")";
        Q_EMIT reprobeWanted(port);
        // Not opened: go on with the next port; otherwise its verdict does.
        if (m_probe.state() != ProbeFsm::Idle)
            return;
    }
    finishSweep();
}

void PortQuarantine::finishSweep()
{
    m_sweepActive = false;
    if (m_ports.isEmpty() || !m_settings.usbAutoConnect() || m_readiness.held())
        return;
    int delay = m_tuning.quarantineMaxMs;
    bool any = false;
    for (const QString &port : std::as_const(m_ports)) {
        if (m_inputDeadPorts.contains(port))
            continue;
        any = true;
        // The port due first sets the delay for the whole sweep: with counts 1 and 2, both below
        // the limit, the wait is two base steps, not three. Starting from quarantineMaxMs caps it.
        delay = std::min(delay, delayMs(m_retries.value(port, 0)));
    }
    if (!any)
        return;
    qCInfo(logNetworking).noquote() << "Quarantine sweep concluded with" << m_ports.size()
                                    << "port(s) still quarantined — next attempt in" << delay << "ms";
    m_timer.start(delay);
}

}  // namespace rv::plotter
