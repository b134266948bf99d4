#include "plotter/WifiChannel.h"

#include <QUrl>

#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/IWebSocketChannel.h"
#include "plotter/NetworkingLog.h"

namespace rv::plotter {

namespace {

// Automatic re-opens after the first attempt before the link counts as offline.
constexpr int kMaxReopens = 5;

}  // namespace

WifiChannel::WifiChannel(std::unique_ptr<Link> link, IWebSocketChannel *socket, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_socket(socket)
{
    m_keepAliveTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(false);
    connect(m_socket, &IWebSocketChannel::connected, this, &WifiChannel::onConnected);
    connect(m_socket, &IWebSocketChannel::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        onError(error == QAbstractSocket::RemoteHostClosedError);
    });
    connect(m_socket, &IWebSocketChannel::disconnected, this, &WifiChannel::onDisconnected);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &WifiChannel::onReconnectTick);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &WifiChannel::onKeepAliveExpired);
}

WifiChannel::~WifiChannel()
{
    stopTimers();
}

void WifiChannel::setState(State state)
{
    if (state == m_state)
        return;
    const State from = m_state;
    m_state = state;
    m_link->stateChanged(from, state);
}

bool WifiChannel::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

int WifiChannel::reconnectDelayMs() const
{
    const int step = m_tuning.reconnectStepMs;
    return std::min(m_reconnectAttempts * step + step, 6 * step);
}

void WifiChannel::stopTimers()
{
    m_keepAliveTimer.stop();
    m_reconnectTimer.stop();
}

void WifiChannel::holdKeepAlive()
{
    m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
}

void WifiChannel::open()
{
    if (m_link->usbOpen())
        return;
    const QString address = m_link->plotterAddress();
    const QUrl url(QStringLiteral("ws://%1:%2").arg(address).arg(m_tuning.webSocketPort));
    m_link->opening();
    openUrl(url);
}

void WifiChannel::openUrl(const QUrl &url)
{
    if (!m_link->usbOpen())
        m_link->machineStateUnknown();
    setState(State::Connecting);
    m_reconnectTimer.start(reconnectDelayMs());
    m_link->setTryingToConnect(true);
    m_socket->open(url);
}

void WifiChannel::listenToFrames()
{
    connect(m_socket, &IWebSocketChannel::textMessageReceived, this, &WifiChannel::onTextFrame,
        Qt::UniqueConnection);
    connect(m_socket, &IWebSocketChannel::binaryMessageReceived, this, &WifiChannel::onBinaryFrame,
        Qt::UniqueConnection);
}

void WifiChannel::onReconnectTick()
{
    if (m_link->usbOpen())
        return;
    const int done = m_reconnectAttempts++;
    if (done < kMaxReopens) {
        m_link->reopenDue();
        if (!m_link->usbOpen()) {
            m_link->loseMachineState();
            setState(State::Reconnecting);
        }
        return;
    }
    m_reconnectTimer.stop();
    setState(State::Offline);
    m_link->setTryingToConnect(false);
    m_link->reportError(int(ConnectionError::Code::WifiReconnectExhausted),
        QStringLiteral("%1 reconnect attempts failed").arg(m_reconnectAttempts));
}

void WifiChannel::onError(bool remoteClosed)
{
    m_link->failing();
    if (!m_link->usbOpen()) {
        const auto code
            = remoteClosed ? ConnectionError::Code::WifiLinkClosed : ConnectionError::Code::WifiUnreachable;
        m_link->reportError(int(code), m_socket->errorString());
    }
    m_reconnectTimer.start(reconnectDelayMs());
    m_link->setTryingToConnect(false);
    m_link->failed();
}

void WifiChannel::onConnected()
{
    qCInfo(logNetworking) << "WebSocket connected";
    m_link->trace(QStringLiteral("wsConnected"), {});
    m_link->opened();
    setState(State::Connected);
    m_reconnectAttempts = 0;
    m_reconnectTimer.stop();
    m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    m_link->ready();
}

void WifiChannel::onDisconnected()
{
    qCInfo(logNetworking) << "WebSocket disconnected (link closed)";
    m_link->trace(QStringLiteral("wsDisconnected"), {});
    m_link->closing();
    setState(State::Disconnected);
    m_link->closed();
}

void WifiChannel::onTextFrame(const QString &frame)
{
    m_reconnectAttempts = 0;
    noteInboundFrame();
    m_link->alive();
    if (frame.startsWith(QLatin1String("CURRENT_ID:"))) {
        bool ok = false;
        const int id = frame.mid(11).trimmed().toInt(&ok, 10);
        if (ok && id >= 0 && id <= 255 && isConnected())
            m_pageId = id;
        return;
    }
    if (frame.startsWith(QLatin1String("ACTIVE_ID:")) || frame.startsWith(QLatin1String("PING:")))
        return;
    m_link->frameReceived(frame.toUtf8());
}

void WifiChannel::onBinaryFrame(const QByteArray &frame)
{
    noteInboundFrame();
    m_link->alive();
    if (!frame.isEmpty())
        m_link->frameReceived(frame);
}

void WifiChannel::noteInboundFrame()
{
    m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    m_keepAliveSuspensions = 0;
    if (m_state != State::Reconnecting)
        return;
    qCInfo(logNetworking) << "Inbound WS frame while Reconnecting — link is alive, healing to Connected";
    setState(State::Connected);
    m_reconnectAttempts = 0;
    m_reconnectTimer.stop();
}

void WifiChannel::onKeepAliveExpired()
{
    if (m_link->keepAliveHeld()) {
        ++m_keepAliveSuspensions;
        m_link->trace(QStringLiteral("keepaliveSuspended"),
            {{QStringLiteral("reason"), QStringLiteral("transfer")},
                {QStringLiteral("consecutive"), m_keepAliveSuspensions}});
        m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
        return;
    }
    m_keepAliveSuspensions = 0;
    if (m_link->usbOpen())
        return;
    m_link->loseMachineState();
    setState(State::Reconnecting);
    m_link->wentSilent();
    m_link->trace(QStringLiteral("keepaliveDrop"), {});
    m_link->reportError(int(ConnectionError::Code::WifiKeepaliveDrop),
        QStringLiteral("no frames within the keepalive window"));
}

void WifiChannel::noteLoss(quint64 generation)
{
    if (m_link->channelLossMustWait()) {
        m_lossGeneration = generation;
        m_lossPending = true;
        return;
    }
    QTimer::singleShot(0, this, [this, generation] { onLost(generation); });
}

void WifiChannel::replayDeferredLoss()
{
    if (!m_lossPending || m_link->channelLossMustWait())
        return;
    m_lossPending = false;
    const quint64 generation = m_lossGeneration;
    QTimer::singleShot(0, this, [this, generation] { onLost(generation); });
}

void WifiChannel::onLost(quint64 generation)
{
    if (generation != m_link->connectionGeneration() || !isConnected() || m_link->usbOpen())
        return;
    if (m_link->channelLossMustWait()) {
        m_lossGeneration = generation;
        m_lossPending = true;
        return;
    }
    m_lossPending = false;
    m_pageId.reset();
    qCWarning(logNetworking).noquote() << "Plotter has no WebSocket channel for Vantor (command answered "
                                          "\"Error\") — reopening the WebSocket";
    m_link->trace(QStringLiteral("wsChannelLost"), {});
    m_socket->close();
    m_reconnectTimer.start(reconnectDelayMs());
}

void WifiChannel::resetSession()
{
    m_pageId.reset();
    m_lossPending = false;
}

}  // namespace rv::plotter
