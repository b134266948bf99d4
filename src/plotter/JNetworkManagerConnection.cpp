// The link's side of the connection state: its changes announced as the
// link's own.
#include "plotter/ConnectionState.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/UploadSessions.h"
#include "plotter/UsbLink.h"

namespace rv::plotter {

// What a change of connection tells the link.
std::unique_ptr<ConnectionState> JNetworkManager::Private::makeConnectionState()
{
    auto state = std::make_unique<ConnectionState>();
    QObject::connect(state.get(), &ConnectionState::generationChanged, &q, [this] {
        sessions->invalidateConsent(
            JNetworkManager::tr("The connection to the plotter changed, so the file was not replaced."));
    });
    QObject::connect(
        state.get(), &ConnectionState::serialOpenChanged, &q, &JNetworkManager::serialStatusChanged);
    QObject::connect(
        state.get(), &ConnectionState::tryingToConnectChanged, &q, &JNetworkManager::tryingToConnectChanged);
    QObject::connect(
        state.get(), &ConnectionState::uiStateChanged, &q, &JNetworkManager::connectionUiStateChanged);
    return state;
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
