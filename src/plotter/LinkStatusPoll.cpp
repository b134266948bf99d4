/*
 * Keeps a timer in step with the settings and the application's activity, and turns its ticks into
 * probes or a confirmed state. It does not watch the settings, so apply must be called after they
 * change. setTuning belongs before the first start, as a QTimer's interval is 0 until set.
 */
#include "plotter/LinkStatusPoll.h"

#include "plotter/IWebSocketChannel.h"
#include "plotter/LinkSettings.h"
#include "plotter/ReceivePath.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiProbe.h"

namespace rv::plotter {

LinkStatusPoll::LinkStatusPoll(const LinkSettings &settings, const IWebSocketChannel &socket,
    const WifiChannel &channel, const ReceivePath &receive, WifiProbe &probe)
    : m_settings(settings)
    , m_socket(socket)
    , m_channel(channel)
    , m_receive(receive)
    , m_probe(probe)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { onTick(); });
}

LinkStatusPoll::~LinkStatusPoll()
{
    m_timer.stop();
}

void LinkStatusPoll::setApplicationActive(bool active)
{
    if (active == m_applicationActive)
        return;
    m_applicationActive = active;
    apply();
}

void LinkStatusPoll::apply()
{
    const bool wanted = m_settings.wifiConfigured() && m_applicationActive && m_settings.controlShown();
    if (wanted && !m_timer.isActive())
        m_timer.start();
    else if (!wanted && m_timer.isActive())
        m_timer.stop();
}

void LinkStatusPoll::onTick()
{
    // Checked again because the settings may have changed since the last apply.
    if (!m_settings.wifiConfigured() || !m_applicationActive)
        return;
    // Without an open socket the plotter is looked for, but not while the machine is busy.
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        // A quiet probe, as a background check does it.
        if (!isMachineBusy(m_receive.machineState()))
            m_probe.probe(true);
        return;
    }
    // The Wi-Fi link counts as connected, not just its channel.
    if (m_channel.state() == WifiChannel::State::Connected)
        m_probe.setState(WifiProbe::State::Available);
}

}  // namespace rv::plotter
