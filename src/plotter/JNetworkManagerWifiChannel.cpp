#include <QMetaEnum>
#include <QTimer>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/SdCardFiles.h"
#include "plotter/WifiProbe.h"
#include "settings/JSettings.h"

using rvsvg::ConnectionError;
using rvsvg::MachineState;

namespace {

// Automatic re-opens after the first attempt before the link counts as offline.
constexpr int kMaxReopens = 5;

QString connStateName(JNetworkManager::WifiConnState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<JNetworkManager::WifiConnState>().valueToKey(int(state)));
}

}  // namespace

void JNetworkManager::wireWifiLink()
{
    m_webSocketReconnectTimer.setSingleShot(false);
    connect(m_webSocket, &IWebSocketChannel::connected, this, &JNetworkManager::onWebSocketConnected);
    connect(m_webSocket, &IWebSocketChannel::errorOccurred, this, &JNetworkManager::onWebSocketError);
    connect(m_webSocket, &IWebSocketChannel::disconnected, this, &JNetworkManager::onWebSocketDisconnected);
    connect(&m_webSocketReconnectTimer, &QTimer::timeout, this, &JNetworkManager::onWebSocketReconnectTick);
    connect(
        &m_webSocketKeepAliveTimer, &QTimer::timeout, this, &JNetworkManager::onWebSocketKeepAliveExpired);
    // Direct, so the re-open runs inside the tick before it marks the link Reconnecting.
    connect(this, &JNetworkManager::websocketTimeout, this, &JNetworkManager::initWebsocketConnection,
        Qt::DirectConnection);
}

void JNetworkManager::setWifiConnState(WifiConnState state)
{
    if (state == m_wifiConnState)
        return;
    trace(QStringLiteral("Transport"), QStringLiteral("wifiConnState"),
        {{QStringLiteral("from"), connStateName(m_wifiConnState)},
            {QStringLiteral("to"), connStateName(state)}});
    m_wifiConnState = state;
    Q_EMIT wifiConnStateChanged(state);
}

void JNetworkManager::setTryingToConnect(bool trying)
{
    if (trying == m_tryingToConnect)
        return;
    m_tryingToConnect = trying;
    Q_EMIT tryingToConnectChanged(trying);
}

int JNetworkManager::reconnectDelayMs() const
{
    const int step = m_tuning.reconnectStepMs;
    return std::min(m_webSocketReconnectAttempts * step + step, 6 * step);
}

void JNetworkManager::initWebsocketConnection()
{
    if (m_serialOpen)
        return;
    // A fresh store object: the address may have been saved by another one.
    const QString address = JSettings().plotterIP();
    const QUrl url(QStringLiteral("ws://%1:%2").arg(address).arg(m_tuning.webSocketPort));
    Q_EMIT connectingToWebsocket();
    openWebSocket(url);
}

void JNetworkManager::openWebSocket(const QUrl &url)
{
    if (!m_serialOpen)
        setMachineStat(MachineState::Unknown);
    setWifiConnState(WifiConnState::Connecting);
    m_webSocketReconnectTimer.start(reconnectDelayMs());
    setTryingToConnect(true);
    m_webSocket->open(url);
}

void JNetworkManager::reconnectFromOffline()
{
    m_webSocketReconnectAttempts = 0;
    m_wifiProbe->allowDnsSdFallback();
    m_cardFiles->resetSdMenuFlags();
    setWifiConnState(WifiConnState::Connecting);
    initWebsocketConnection();
}

bool JNetworkManager::isWebSocketConnected() const
{
    return m_webSocket->state() == QAbstractSocket::ConnectedState;
}

void JNetworkManager::loseMachineStateOfWifi()
{
    setMachineStat(MachineState::Unknown);
    m_homed = false;
    Q_EMIT homedChanged(false);
}

void JNetworkManager::onWebSocketReconnectTick()
{
    if (m_serialOpen)
        return;
    const int done = m_webSocketReconnectAttempts++;
    if (done < kMaxReopens) {
        Q_EMIT websocketTimeout();
        if (!m_serialOpen) {
            loseMachineStateOfWifi();
            setWifiConnState(WifiConnState::Reconnecting);
        }
        return;
    }
    m_webSocketReconnectTimer.stop();
    setWifiConnState(WifiConnState::Offline);
    setTryingToConnect(false);
    reportConnectionError(int(ConnectionError::Code::WifiReconnectExhausted),
        QStringLiteral("%1 reconnect attempts failed").arg(m_webSocketReconnectAttempts),
        transportText(WiFi));
}

void JNetworkManager::dropWifiWatch()
{
    if (!m_watch.armed || m_watch.transport != WiFi)
        return;
    m_watch.armed = false;
    if (m_watch.serial == m_watchSerial)
        ++m_watchSerial;
}

void JNetworkManager::onWebSocketError(QAbstractSocket::SocketError error)
{
    dropWifiWatch();
    if (!m_serialOpen) {
        const auto code = error == QAbstractSocket::RemoteHostClosedError
            ? ConnectionError::Code::WifiLinkClosed
            : ConnectionError::Code::WifiUnreachable;
        reportConnectionError(int(code), m_webSocket->errorString(), transportText(WiFi));
    }
    m_webSocketReconnectTimer.start(reconnectDelayMs());
    setTryingToConnect(false);
    Q_EMIT websocketError();
}

void JNetworkManager::onWebSocketConnected()
{
    qCInfo(logNetworking) << "WebSocket connected";
    trace(QStringLiteral("Transport"), QStringLiteral("wsConnected"), {});
    resetWifiSessionState(false);
    bumpConnectionGeneration();
    Q_EMIT canStartPlotChanged();
    setWifiConnState(WifiConnState::Connected);
    m_webSocketReconnectAttempts = 0;
    m_webSocketReconnectTimer.stop();
    m_webSocketKeepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    m_cardFiles->resetSdMenuFlags();
    Q_EMIT connectionSuccessful();
    requestWifiFirmwareVersion();
    sdList();
    if (!m_fileTransferInProgress)
        sendWebSocketLine(QStringLiteral("$Report/Interval=250"));
    connect(m_webSocket, &IWebSocketChannel::textMessageReceived, this,
        &JNetworkManager::onWebSocketTextFrame, Qt::UniqueConnection);
    connect(m_webSocket, &IWebSocketChannel::binaryMessageReceived, this,
        &JNetworkManager::onWebSocketBinaryFrame, Qt::UniqueConnection);
    requestHostname();
    checkHomed();
    setTryingToConnect(false);
}

void JNetworkManager::onWebSocketDisconnected()
{
    qCInfo(logNetworking) << "WebSocket disconnected (link closed)";
    trace(QStringLiteral("Transport"), QStringLiteral("wsDisconnected"), {});
    resetWifiSessionState(true);
    const quint64 wifiAttempt = m_plotStart.transport == WiFi ? m_plotStart.attemptId : 0;
    bumpConnectionGeneration();
    if (wifiAttempt != 0) {
        settlePendingPlotStart(wifiAttempt,
            tr("The connection to the plotter dropped before the plot start could be confirmed."));
    }
    Q_EMIT canStartPlotChanged();
    dropWifiWatch();
    setWifiConnState(WifiConnState::Disconnected);
    if (m_serialOpen && m_uploadState != UploadState::Verifying)
        return;
    if (!m_serialOpen)
        loseMachineStateOfWifi();
    failUploadOnLinkLoss(tr("WiFi connection lost"));
}

void JNetworkManager::onWebSocketTextFrame(const QString &frame)
{
    m_webSocketReconnectAttempts = 0;
    noteInboundFrame();
    Q_EMIT websocketConnectionAlive();
    if (frame.startsWith(QLatin1String("CURRENT_ID:"))) {
        bool ok = false;
        const int id = frame.mid(11).trimmed().toInt(&ok, 10);
        if (ok && id >= 0 && id <= 255 && isWebSocketConnected())
            m_webSocketPageId = id;
        return;
    }
    if (frame.startsWith(QLatin1String("ACTIVE_ID:")) || frame.startsWith(QLatin1String("PING:")))
        return;
    handleIncomingData(frame.toUtf8(), WiFi);
}

void JNetworkManager::onWebSocketBinaryFrame(const QByteArray &frame)
{
    noteInboundFrame();
    Q_EMIT websocketConnectionAlive();
    if (!frame.isEmpty())
        handleIncomingData(frame, WiFi);
}

void JNetworkManager::noteInboundFrame()
{
    m_webSocketKeepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    m_keepAliveSuspensions = 0;
    if (m_wifiConnState != WifiConnState::Reconnecting)
        return;
    qCInfo(logNetworking) << "Inbound WS frame while Reconnecting — link is alive, healing to Connected";
    setWifiConnState(WifiConnState::Connected);
    m_webSocketReconnectAttempts = 0;
    m_webSocketReconnectTimer.stop();
}

void JNetworkManager::onWebSocketKeepAliveExpired()
{
    // A transfer or a verification keeps the controller too busy to report.
    if (m_fileTransferInProgress || m_uploadState == UploadState::Verifying) {
        ++m_keepAliveSuspensions;
        trace(QStringLiteral("Transport"), QStringLiteral("keepaliveSuspended"),
            {{QStringLiteral("reason"), QStringLiteral("transfer")},
                {QStringLiteral("consecutive"), m_keepAliveSuspensions}});
        m_webSocketKeepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
        return;
    }
    m_keepAliveSuspensions = 0;
    if (m_serialOpen)
        return;
    loseMachineStateOfWifi();
    setWifiConnState(WifiConnState::Reconnecting);
    failUploadOnLinkLoss(tr("WiFi connection lost"));
    trace(QStringLiteral("Transport"), QStringLiteral("keepaliveDrop"), {});
    reportConnectionError(int(ConnectionError::Code::WifiKeepaliveDrop),
        QStringLiteral("no frames within the keepalive window"), transportText(WiFi));
}

bool JNetworkManager::channelLossMustWait() const
{
    return m_fileTransferInProgress || m_uploadSession || m_plotStart.attemptId != 0
        || (m_uploadState != UploadState::Idle && m_uploadState != UploadState::Completing
            && m_uploadState != UploadState::Error);
}

void JNetworkManager::noteChannelLoss(quint64 generation)
{
    if (channelLossMustWait()) {
        m_channelLossGeneration = generation;
        m_channelLossPending = true;
        return;
    }
    QTimer::singleShot(0, this, [this, generation] { onWebSocketChannelLost(generation); });
}

void JNetworkManager::replayDeferredChannelLoss()
{
    if (!m_channelLossPending || channelLossMustWait())
        return;
    m_channelLossPending = false;
    const quint64 generation = m_channelLossGeneration;
    QTimer::singleShot(0, this, [this, generation] { onWebSocketChannelLost(generation); });
}

void JNetworkManager::onWebSocketChannelLost(quint64 generation)
{
    if (generation != m_connectionGeneration || !isWebSocketConnected() || m_serialOpen)
        return;
    if (channelLossMustWait()) {
        m_channelLossGeneration = generation;
        m_channelLossPending = true;
        return;
    }
    m_channelLossPending = false;
    m_webSocketPageId.reset();
    qCWarning(logNetworking).noquote() << "Plotter has no WebSocket channel for Vantor (command answered "
                                          "\"Error\") — reopening the WebSocket";
    trace(QStringLiteral("Transport"), QStringLiteral("wsChannelLost"), {});
    m_webSocket->close();
    m_webSocketReconnectTimer.start(reconnectDelayMs());
}

void JNetworkManager::resetWifiSessionState(bool clearWifiFirmware)
{
    m_webSocketPageId.reset();
    m_channelLossPending = false;
    m_firmwareBareAnswers = 0;
    m_firmwareRequestDeferred = false;
    ++m_firmwareRequestGeneration;
    if (!clearWifiFirmware || m_detectedFirmwareTransport == FirmwareOverUsb)
        return;
    const bool wasSet = !m_detectedFirmwareVersion.isEmpty();
    m_detectedFirmwareVersion.clear();
    m_detectedFirmwareTransport = FirmwareUnknown;
    // Its change also announces uploadVerifySkippedForSizeChanged.
    if (wasSet)
        Q_EMIT detectedFirmwareVersionChanged();
}

void JNetworkManager::disconnectWebsocket()
{
    if (m_serialOpen)
        onUsbPortRemoved(QString());
    if (m_uploadState == UploadState::Verifying) {
        stopVerification();
        finishVerifyUnverified(QStringLiteral("disconnected during verify"), false);
    }
    if (m_httpQueue)
        m_httpQueue->cancelAll(QStringLiteral("WiFi disconnected"));
    m_webSocket->close();
    resetWifiSessionState(true);
    m_cardFiles->resetSdMenuFlags();
    m_webSocketKeepAliveTimer.stop();
    m_webSocketReconnectTimer.stop();
    setMachineStat(MachineState::Unknown);
    qCInfo(logNetworking) << "WebSocket closed by user";
    m_homed = false;
    Q_EMIT homedChanged(false);
    m_webSocketReconnectAttempts = 0;
    setTryingToConnect(false);
}
