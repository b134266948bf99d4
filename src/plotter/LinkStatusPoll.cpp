#include "plotter/LinkStatusPoll.h"

namespace rv::plotter {

LinkStatusPoll::LinkStatusPoll(std::unique_ptr<Link> link)
    : m_link(std::move(link))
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
    const bool wanted = m_link->wifiConfigured() && m_applicationActive && m_link->controlShown();
    if (wanted && !m_timer.isActive())
        m_timer.start();
    else if (!wanted && m_timer.isActive())
        m_timer.stop();
}

void LinkStatusPoll::onTick()
{
    if (!m_link->wifiConfigured() || !m_applicationActive)
        return;
    if (!m_link->channelConnected()) {
        if (!m_link->machineBusy())
            m_link->probeWifi();
        return;
    }
    if (m_link->wifiLinkConnected())
        m_link->markWifiAvailable();
}

}  // namespace rv::plotter
