// The link's side of the connection state: what it reads of the USB link and
// the machine, and the announcements it makes as the link's own.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/UploadSessions.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

class JNetworkManager::Private::ConnectionStateLink final : public ConnectionState::Link
{
public:
    explicit ConnectionStateLink(JNetworkManager &manager)
        : m(manager)
    { }

    bool machineStateUnknown() const override { return m.machineStat() == QLatin1String("Unknown"); }
    bool usbLinkSuspect() const override { return m.d->usb->linkSuspect(); }
    bool usbReprobePending() const override { return m.d->usb->reprobePending(); }
    void generationChanged() override
    {
        m.d->sessions->invalidateConsent(
            JNetworkManager::tr("The connection to the plotter changed, so the file was not replaced."));
    }
    void serialOpenChanged(bool open) override { Q_EMIT m.serialStatusChanged(open); }
    void tryingToConnectChanged(bool trying) override { Q_EMIT m.tryingToConnectChanged(trying); }
    void uiStateChanged() override { Q_EMIT m.connectionUiStateChanged(); }

private:
    JNetworkManager &m;
};

std::unique_ptr<ConnectionState> JNetworkManager::Private::makeConnectionState()
{
    return std::make_unique<ConnectionState>(std::make_unique<Private::ConnectionStateLink>(q));
}

ConnectionState &JNetworkManager::connectionState() const
{
    return *d->connection;
}

bool JNetworkManager::isUsbLinkOpen() const
{
    return d->connection->serialOpen();
}

bool JNetworkManager::isUsbAvailable() const
{
    return d->connection->serialOpen();
}

bool JNetworkManager::tryingToConnect() const
{
    return d->connection->tryingToConnect();
}

QString JNetworkManager::connectionUiState() const
{
    return d->connection->uiState();
}

}  // namespace rv::plotter
