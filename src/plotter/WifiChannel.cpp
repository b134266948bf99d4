/*
 * Runs the WebSocket link to the plotter as a small state machine driven by socket signals and two
 * timers. open() starts an attempt and the reconnect timer, whose ticks ask for re-opens until the
 * channel goes Offline. Once connected, each inbound frame re-arms the keep-alive, and its expiry
 * moves the channel to Reconnecting. A lost channel is handled apart: noteLoss() and
 * replayDeferredLoss() lead to onLost(), which closes the socket and lets the reconnect timer
 * bring it back. An open USB line overrules opening, re-opening and loss handling.
 */
#include "plotter/WifiChannel.h"

#include <QUrl>

#include <algorithm>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/IWebSocketChannel.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PlotStarter.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"

namespace rv::plotter {

namespace {

// Automatic re-opens after the first attempt before the link counts as offline.
constexpr int kMaxReopens = 5;

}  // namespace

WifiChannel::WifiChannel(ConnectionState &connection, const LinkSettings &settings, const LinkTrace &trace,
    const UploadStatus &uploadStatus, const UploadSessions &sessions, IWebSocketChannel *socket,
    QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_settings(settings)
    , m_trace(trace)
    , m_uploadStatus(uploadStatus)
    , m_sessions(sessions)
    , m_socket(socket)
{
    // The keep-alive fires once and has to be re-armed by a frame or a hold. The reconnect timer
    // repeats, so it keeps ticking even when a re-open brings no signal from the socket.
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
    // The new state is stored before the signal, so a listener that asks state() gets the same
    // answer as the signal's second argument.
    const State from = m_state;
    m_state = state;
    Q_EMIT stateChanged(from, state);
}

bool WifiChannel::keepAliveHeld() const
{
    return m_connection.transferInProgress() || m_uploadStatus.state() == UploadStatus::State::Verifying;
}

void WifiChannel::trace(const QString &event, const QVariantMap &fields) const
{
    m_trace.trace(QStringLiteral("Transport"), event, fields);
}

bool WifiChannel::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

int WifiChannel::reconnectDelayMs() const
{
    // The delay grows by one step per attempt and stops at six steps. With a step of 1000 ms,
    // attempts 0, 1 and 5 give 1000, 2000 and 6000 ms, and attempt 8 still gives 6000 ms.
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
    if (m_connection.serialOpen())
        return;
    const QString address = m_settings.plotterAddress();
    const QUrl url(QStringLiteral("ws://%1:%2").arg(address).arg(m_tuning.webSocketPort));
    Q_EMIT opening();
    openUrl(url);
}

void WifiChannel::openUrl(const QUrl &url)
{
    if (!m_connection.serialOpen())
        Q_EMIT machineStateUnknown();
    setState(State::Connecting);
    // Started before the socket opens, so an open that neither connects nor fails still leads to a
    // tick and the next re-open.
    m_reconnectTimer.start(reconnectDelayMs());
    m_connection.setTryingToConnect(true);
    m_socket->open(url);
}

void WifiChannel::listenToFrames()
{
    // Qt::UniqueConnection keeps repeated calls from delivering each frame twice. It works for
    // member functions but not for lambdas, so these slots must stay members.
    connect(m_socket, &IWebSocketChannel::textMessageReceived, this, &WifiChannel::onTextFrame,
        Qt::UniqueConnection);
    connect(m_socket, &IWebSocketChannel::binaryMessageReceived, this, &WifiChannel::onBinaryFrame,
        Qt::UniqueConnection);
}

void WifiChannel::onReconnectTick()
{
    if (m_connection.serialOpen())
        return;
    // With the counter starting at 0, ticks that read 0 to 4 ask for a re-open, and the tick that
    // reads 5 stops the timer and goes Offline. Anything that resets the counter grants the full
    // series again.
    const int done = m_reconnectAttempts++;
    if (done < kMaxReopens) {
        Q_EMIT reopenDue();
        // Asked again because a listener of reopenDue() may have opened USB, and then the Wi-Fi
        // state must not be reported as lost.
        if (!m_connection.serialOpen()) {
            Q_EMIT machineStateLost();
            setState(State::Reconnecting);
        }
        return;
    }
    m_reconnectTimer.stop();
    setState(State::Offline);
    m_connection.setTryingToConnect(false);
    Q_EMIT errorReported(int(ConnectionError::Code::WifiReconnectExhausted),
        QStringLiteral("%1 reconnect attempts failed").arg(m_reconnectAttempts));
}

void WifiChannel::onError(bool remoteClosed)
{
    Q_EMIT failing();
    if (!m_connection.serialOpen()) {
        const auto code
            = remoteClosed ? ConnectionError::Code::WifiLinkClosed : ConnectionError::Code::WifiUnreachable;
        Q_EMIT errorReported(int(code), m_socket->errorString());
    }
    // Restarting the timer counts the delay from this failure rather than from the start of the
    // attempt.
    m_reconnectTimer.start(reconnectDelayMs());
    m_connection.setTryingToConnect(false);
    Q_EMIT failed();
}

void WifiChannel::onConnected()
{
    qCInfo(logNetworking) << "WebSocket connected";
    trace(QStringLiteral("wsConnected"));
    Q_EMIT opened();
    setState(State::Connected);
    // The reset and the stop belong together: a timer left running from openUrl() would re-open a
    // link that already works.
    m_reconnectAttempts = 0;
    m_reconnectTimer.stop();
    m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    Q_EMIT ready();
}

void WifiChannel::onDisconnected()
{
    qCInfo(logNetworking) << "WebSocket disconnected (link closed)";
    trace(QStringLiteral("wsDisconnected"));
    Q_EMIT closing();
    setState(State::Disconnected);
    Q_EMIT closed();
}

void WifiChannel::onTextFrame(const QString &frame)
{
    m_reconnectAttempts = 0;
    noteInboundFrame();
    Q_EMIT alive();
    if (frame.startsWith(QLatin1String("CURRENT_ID:"))) {
        bool ok = false;
        // The number follows the 11 characters of the prefix, so "CURRENT_ID: 3" gives 3. Text
        // that is no number, or one outside 0 to 255 such as 300, leaves the earlier page id in
        // place.
        const int id = frame.mid(11).trimmed().toInt(&ok, 10);
        if (ok && id >= 0 && id <= 255 && isConnected())
            m_pageId = id;
        return;
    }
    // These frames have done their work by proving the channel alive, and are not passed on as
    // controller output.
    if (frame.startsWith(QLatin1String("ACTIVE_ID:")) || frame.startsWith(QLatin1String("PING:")))
        return;
    Q_EMIT frameReceived(frame.toUtf8());
}

void WifiChannel::onBinaryFrame(const QByteArray &frame)
{
    noteInboundFrame();
    Q_EMIT alive();
    if (!frame.isEmpty())
        Q_EMIT frameReceived(frame);
}

void WifiChannel::noteInboundFrame()
{
    m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
    m_keepAliveSuspensions = 0;
    // A frame in Reconnecting proves that the old socket still delivers. The channel returns to
    // Connected and the timer is stopped, as its next tick would otherwise re-open a live link.
    if (m_state != State::Reconnecting)
        return;
    qCInfo(logNetworking) << "Inbound WS frame while Reconnecting — link is alive, healing to Connected";
    setState(State::Connected);
    m_reconnectAttempts = 0;
    m_reconnectTimer.stop();
}

void WifiChannel::onKeepAliveExpired()
{
    // A busy controller may be silent for long, so the window is renewed instead of dropping the
    // link. The single-shot timer must be started again here, or silence after the transfer would
    // go unnoticed.
    if (keepAliveHeld()) {
        ++m_keepAliveSuspensions;
        trace(QStringLiteral("keepaliveSuspended"),
            {{QStringLiteral("reason"), QStringLiteral("transfer")},
                {QStringLiteral("consecutive"), m_keepAliveSuspensions}});
        m_keepAliveTimer.start(m_tuning.webSocketKeepAliveMs);
        return;
    }
    m_keepAliveSuspensions = 0;
    if (m_connection.serialOpen())
        return;
    Q_EMIT machineStateLost();
    // The socket is not closed here, so a late frame can still restore Connected through
    // noteInboundFrame().
    setState(State::Reconnecting);
    Q_EMIT wentSilent();
    trace(QStringLiteral("keepaliveDrop"));
    Q_EMIT errorReported(int(ConnectionError::Code::WifiKeepaliveDrop),
        QStringLiteral("no frames within the keepalive window"));
}

bool WifiChannel::lossMustWait() const
{
    // Completing and Error count as idle here, so a finished or failed upload does not hold back
    // the re-open. The plot starter is null until watch() is called, and an attempt id of 0 means
    // no start is under way.
    const UploadStatus::State upload = m_uploadStatus.state();
    return m_connection.transferInProgress() || m_sessions.active()
        || (m_plotStarter && m_plotStarter->attempt().attemptId != 0)
        || (upload != UploadStatus::State::Idle && upload != UploadStatus::State::Completing
            && upload != UploadStatus::State::Error);
}

void WifiChannel::noteLoss(quint64 generation)
{
    if (lossMustWait()) {
        m_lossGeneration = generation;
        m_lossPending = true;
        return;
    }
    // Run from the event loop, so the caller finishes its own work before the socket is closed.
    // With this object as context, the call is dropped if the channel is destroyed first.
    QTimer::singleShot(0, this, [this, generation] { onLost(generation); });
}

void WifiChannel::replayDeferredLoss()
{
    if (!m_lossPending || lossMustWait())
        return;
    m_lossPending = false;
    const quint64 generation = m_lossGeneration;
    QTimer::singleShot(0, this, [this, generation] { onLost(generation); });
}

void WifiChannel::onLost(quint64 generation)
{
    // The connection may have changed since the loss was noted. Without the generation check, an
    // old loss would close a newer, working socket.
    if (generation != m_connection.generation() || !isConnected() || m_connection.serialOpen())
        return;
    // Work may have begun between scheduling and this call, so the loss is put back until
    // replayDeferredLoss() finds the link idle.
    if (lossMustWait()) {
        m_lossGeneration = generation;
        m_lossPending = true;
        return;
    }
    m_lossPending = false;
    m_pageId.reset();
    qCWarning(logNetworking).noquote() << "Plotter has no WebSocket channel for Vantor (command answered "
                                          "\"Error\") — reopening the WebSocket";
    trace(QStringLiteral("wsChannelLost"));
    m_socket->close();
    // Started after the close, and not stopped by onDisconnected(), so its first tick emits
    // reopenDue() and brings the channel back.
    m_reconnectTimer.start(reconnectDelayMs());
}

void WifiChannel::resetSession()
{
    m_pageId.reset();
    m_lossPending = false;
}

}  // namespace rv::plotter
