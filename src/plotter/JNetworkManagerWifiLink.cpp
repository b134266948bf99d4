// The link's side of the Wi-Fi link's parts: WifiChannel keeps the status
// channel open, WifiProbe asks whether the plotter answers and
// WifiIdentification which firmware it runs; the link
// hands them what they read, does what follows their events and announces
// their states as its own.
#include <QMetaEnum>

#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/MachineControl.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadVerifier.h"
#include "plotter/WifiChannel.h"
#include "plotter/WifiIdentification.h"
#include "plotter/WifiProbe.h"
#include "settings/JSettings.h"

namespace rv::plotter {

static_assert(int(WifiChannel::State::Offline) == int(JNetworkManager::WifiConnState::Offline));
static_assert(int(WifiProbe::State::OffNetwork) == JNetworkManager::WifiProbeOffNetwork);

namespace {

QString connStateName(JNetworkManager::WifiConnState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<JNetworkManager::WifiConnState>().valueToKey(int(state)));
}

}  // namespace

std::unique_ptr<WifiChannel> JNetworkManager::Private::makeWifiChannel()
{
    return std::make_unique<WifiChannel>(
        *connection, settings, diagnostics, uploadStatus, *sessions, webSocket);
}

// What the status channel's events set off on the link.
void JNetworkManager::Private::wireWifiChannel()
{
    WifiChannel *channel = wifiChannel.get();
    QObject::connect(
        channel, &WifiChannel::stateChanged, &q, [this](WifiChannel::State from, WifiChannel::State to) {
            diagnostics.trace(QStringLiteral("Transport"), QStringLiteral("wifiConnState"),
                {{QStringLiteral("from"), connStateName(WifiConnState(from))},
                    {QStringLiteral("to"), connStateName(WifiConnState(to))}});
            Q_EMIT q.wifiConnStateChanged(WifiConnState(to));
        });
    QObject::connect(channel, &WifiChannel::errorReported, &q, [this](int code, const QString &detail) {
        q.reportConnectionError(code, detail, transportText(WiFi));
    });
    QObject::connect(channel, &WifiChannel::opening, &q, &JNetworkManager::connectingToWebsocket);
    QObject::connect(channel, &WifiChannel::machineStateUnknown, &q,
        [this] { receive->setMachineState(MachineState::Unknown); });
    QObject::connect(channel, &WifiChannel::machineStateLost, &q, [this] { loseMachineStateOfWifi(); });
    // Connected directly to the re-open.
    QObject::connect(channel, &WifiChannel::reopenDue, &q, &JNetworkManager::websocketTimeout);
    QObject::connect(channel, &WifiChannel::failing, &q, [this] { machineControl->dropWatch(Wifi); });
    QObject::connect(channel, &WifiChannel::failed, &q, &JNetworkManager::websocketError);
    QObject::connect(channel, &WifiChannel::opened, &q, [this] {
        resetWifiSessionState(false);
        connection->bumpGeneration();
        Q_EMIT q.canStartPlotChanged();
    });
    QObject::connect(channel, &WifiChannel::ready, &q, [this] { onWifiChannelReady(); });
    QObject::connect(channel, &WifiChannel::closing, &q, [this] { onWifiChannelClosing(); });
    QObject::connect(channel, &WifiChannel::closed, &q, [this] { onWifiChannelClosed(); });
    QObject::connect(channel, &WifiChannel::wentSilent, &q,
        [this] { failUploadOnLinkLoss(JNetworkManager::tr("WiFi connection lost")); });
    QObject::connect(channel, &WifiChannel::alive, &q, &JNetworkManager::websocketConnectionAlive);
    QObject::connect(channel, &WifiChannel::frameReceived, &q,
        [this](const QByteArray &frame) { receive->take(frame, Wifi); });
}

void JNetworkManager::wireWifiLink()
{
    // Direct, so the re-open runs inside the tick before it marks the link Reconnecting.
    connect(this, &JNetworkManager::websocketTimeout, this, &JNetworkManager::initWebsocketConnection,
        Qt::DirectConnection);
}

void JNetworkManager::Private::buildWifiProbe()
{
    wifiProbe = std::make_unique<WifiProbe>(settings, networkAccessor, httpAdmission);
    wifiProbe->setTuning(tuning);
    const WifiProbe *probe = wifiProbe.get();
    QObject::connect(probe, &WifiProbe::stateChanged, &q,
        [this](WifiProbe::State state) { Q_EMIT q.wifiProbeStateChanged(WifiProbeState(state)); });
    QObject::connect(probe, &WifiProbe::becameAvailable, &q, [this] {
        // The plotter came back while the link had given up: reconnect by itself.
        if (q.wifiConnState() != WifiConnState::Offline || connection->serialOpen())
            return;
        qCInfo(logNetworking) << "FIX-7: plotter reachable again while Offline — auto-resuming WiFi";
        q.reconnectFromOffline();
    });
    QObject::connect(probe, &WifiProbe::addressSuggested, &q, &JNetworkManager::wifiAddressChangedSuggestion);
}

void JNetworkManager::Private::buildWifiIdentification()
{
    wifiIdentification = std::make_unique<WifiIdentification>(
        settings, *connection, *wifiChannel, *firmware, diagnostics, httpQueue);
    wifiIdentification->setTuning(tuning);
}

JNetworkManager::WifiConnState JNetworkManager::wifiConnState() const
{
    return WifiConnState(d->wifiChannel->state());
}

void JNetworkManager::initWebsocketConnection()
{
    d->wifiChannel->open();
}

void JNetworkManager::reconnectFromOffline()
{
    d->wifiChannel->forgetReconnectAttempts();
    d->wifiProbe->allowDnsSdFallback();
    d->cardFiles->resetSdMenuFlags();
    d->wifiChannel->setState(WifiChannel::State::Connecting);
    initWebsocketConnection();
}

bool JNetworkManager::Private::isWebSocketConnected() const
{
    return webSocket->state() == QAbstractSocket::ConnectedState;
}

bool JNetworkManager::isWebsocketConnected() const
{
    return d->isWebSocketConnected();
}

void JNetworkManager::Private::loseMachineStateOfWifi()
{
    receive->setMachineState(MachineState::Unknown);
    receive->setHomed(false);
}

void JNetworkManager::Private::onWifiChannelReady()
{
    cardFiles->resetSdMenuFlags();
    Q_EMIT q.connectionSuccessful();
    wifiIdentification->requestVersion();
    q.sdList();
    if (!connection->transferInProgress())
        sendWebSocketLine(QStringLiteral("$Report/Interval=250"));
    wifiChannel->listenToFrames();
    q.requestHostname();
    q.checkHomed();
    connection->setTryingToConnect(false);
}

void JNetworkManager::Private::onWifiChannelClosing()
{
    resetWifiSessionState(true);
    const quint64 wifiAttempt
        = plotStarter->attempt().transport == WiFi ? plotStarter->attempt().attemptId : 0;
    connection->bumpGeneration();
    if (wifiAttempt != 0) {
        q.settlePendingPlotStart(wifiAttempt,
            tr("The connection to the plotter dropped before the plot start could be confirmed."));
    }
    Q_EMIT q.canStartPlotChanged();
    machineControl->dropWatch(Wifi);
}

void JNetworkManager::Private::onWifiChannelClosed()
{
    if (connection->serialOpen() && q.uploadState() != UploadState::Verifying)
        return;
    if (!connection->serialOpen())
        loseMachineStateOfWifi();
    failUploadOnLinkLoss(tr("WiFi connection lost"));
}

void JNetworkManager::Private::resetWifiSessionState(bool clearWifiFirmware)
{
    wifiChannel->resetSession();
    wifiIdentification->resetSession();
    if (clearWifiFirmware && firmware->transport() != DetectedFirmware::OverUsb)
        firmware->forget();
}

void JNetworkManager::disconnectWebsocket()
{
    if (d->connection->serialOpen())
        onUsbPortRemoved(QString());
    d->cardCheck->interrupt();
    if (uploadState() == UploadState::Verifying) {
        d->finishVerifyInterrupted(QStringLiteral("disconnected during verify"));
    }
    if (d->httpQueue)
        d->httpQueue->cancelAll(QStringLiteral("WiFi disconnected"));
    d->webSocket->close();
    d->resetWifiSessionState(true);
    d->cardFiles->resetSdMenuFlags();
    d->wifiChannel->stopTimers();
    d->receive->setMachineState(MachineState::Unknown);
    qCInfo(logNetworking) << "WebSocket closed by user";
    d->receive->setHomed(false);
    d->wifiChannel->forgetReconnectAttempts();
    d->connection->setTryingToConnect(false);
}

JNetworkManager::WifiProbeState JNetworkManager::wifiProbeState() const
{
    return WifiProbeState(d->wifiProbe->state());
}

int JNetworkManager::wifiProbeStateInt() const
{
    return int(d->wifiProbe->state());
}

void JNetworkManager::probeWifi(bool quiet)
{
    d->wifiProbe->probe(quiet);
}

}  // namespace rv::plotter
