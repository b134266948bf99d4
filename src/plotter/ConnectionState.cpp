/*
 * Keeps the connection flags, announces their changes and derives one state text from them
 * together with the receive path and the USB link. watch() must run before that text is asked for.
 * The setters do not refresh it; updateUiState() has to be called after a change.
 */
#include "plotter/ConnectionState.h"

#include "plotter/ReceivePath.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

ConnectionState::ConnectionState() = default;

ConnectionState::~ConnectionState() = default;

void ConnectionState::watch(const ReceivePath &receive, const UsbLink &usb)
{
    // Only the addresses are kept, so both objects must outlive their use here.
    m_receive = &receive;
    m_usb = &usb;
}

void ConnectionState::setSerialOpen(bool open)
{
    m_serialOpen = open;
    Q_EMIT serialOpenChanged(open);
}

void ConnectionState::announceSerialClosed()
{
    Q_EMIT serialOpenChanged(false);
}

void ConnectionState::announceSerialOpen()
{
    Q_EMIT serialOpenChanged(m_serialOpen);
}

void ConnectionState::setTryingToConnect(bool trying)
{
    if (trying == m_tryingToConnect)
        return;
    m_tryingToConnect = trying;
    Q_EMIT tryingToConnectChanged(trying);
}

void ConnectionState::endConnectAttempt()
{
    m_tryingToConnect = false;
    Q_EMIT tryingToConnectChanged(false);
}

QString ConnectionState::currentUiState() const
{
    // Nothing is known of the machine: no status report since the link changed.
    const bool unknown = m_receive->machineState() == MachineState::Unknown;
    // Tested first, so an open line can still read "connecting": a suspect USB line does until a
    // machine state is known.
    if (m_tryingToConnect || (m_usb->linkSuspect() && m_serialOpen && unknown) || m_usb->reprobePending())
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
    Q_EMIT uiStateChanged();
}

void ConnectionState::bumpGeneration()
{
    ++m_generation;
    Q_EMIT generationChanged();
}

}  // namespace rv::plotter
