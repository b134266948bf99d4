#include "plotter/ConnectionState.h"

namespace rv::plotter {

ConnectionState::ConnectionState(std::unique_ptr<Link> link)
    : m_link(std::move(link))
{ }

ConnectionState::~ConnectionState() = default;

void ConnectionState::setSerialOpen(bool open)
{
    m_serialOpen = open;
    m_link->serialOpenChanged(open);
}

void ConnectionState::announceSerialClosed()
{
    m_link->serialOpenChanged(false);
}

void ConnectionState::announceSerialOpen()
{
    m_link->serialOpenChanged(m_serialOpen);
}

void ConnectionState::setTryingToConnect(bool trying)
{
    if (trying == m_tryingToConnect)
        return;
    m_tryingToConnect = trying;
    m_link->tryingToConnectChanged(trying);
}

void ConnectionState::endConnectAttempt()
{
    m_tryingToConnect = false;
    m_link->tryingToConnectChanged(false);
}

QString ConnectionState::currentUiState() const
{
    const bool unknown = m_link->machineStateUnknown();
    if (m_tryingToConnect || (m_link->usbLinkSuspect() && m_serialOpen && unknown)
        || m_link->usbReprobePending())
        return QStringLiteral("connecting");
    if (m_serialOpen || !unknown)
        return QStringLiteral("connected");
    return QStringLiteral("disconnected");
}

void ConnectionState::updateUiState()
{
    const QString state = currentUiState();
    if (state == m_uiState)
        return;
    m_uiState = state;
    m_link->uiStateChanged();
}

void ConnectionState::bumpGeneration()
{
    ++m_generation;
    m_link->generationChanged();
}

}  // namespace rv::plotter
