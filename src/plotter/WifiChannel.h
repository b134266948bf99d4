#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

#include "plotter/LinkTuning.h"

class QUrl;

namespace rv::plotter {

class ConnectionState;
class IWebSocketChannel;
class LinkSettings;
class LinkTrace;
class PlotStarter;
class UploadSessions;
class UploadStatus;

// The WebSocket status channel to the Wi-Fi plotter: its opening, the
// re-opens after a failure until the link counts as offline, the keep-alive
// that notices a silent channel, the page id the controller announces, and a
// channel loss that waits until the link is idle before it is replayed.
class WifiChannel : public QObject
{
    Q_OBJECT

public:
    // The link manager's connection states, in its order.
    enum class State { Disconnected = 0, Connecting, Connected, Reconnecting, Offline };

    // The settings give the saved address: settings objects of one store
    // share it, so an address another one saved is read here too.
    // A channel loss waits while a transfer, an upload session, an upload
    // or a plot start is busy.
    WifiChannel(ConnectionState &connection, const LinkSettings &settings, const LinkTrace &trace,
        const UploadStatus &uploadStatus, const UploadSessions &sessions, IWebSocketChannel *socket,
        QObject *parent = nullptr);
    ~WifiChannel() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    // The plot starter is built after the channel, which it sends over.
    void watch(const PlotStarter &plotStarter) { m_plotStarter = &plotStarter; }

    State state() const { return m_state; }
    void setState(State state);
    bool isConnected() const;
    // Opens the saved address, unless USB holds the link.
    void open();
    // The frames reach the link from now on.
    void listenToFrames();
    int reconnectAttempts() const { return m_reconnectAttempts; }
    void forgetReconnectAttempts() { m_reconnectAttempts = 0; }
    int reconnectDelayMs() const;
    void stopTimers();
    // Something else shows the controller alive for another keep-alive window.
    void holdKeepAlive();
    std::optional<int> pageId() const { return m_pageId; }
    // Forgets the page id and a waiting channel loss.
    void resetSession();

    // The controller no longer knows our channel: re-open it, once the link is idle.
    void noteLoss(quint64 generation);
    void replayDeferredLoss();
    void onLost(quint64 generation);
    bool isLossPending() const { return m_lossPending; }

Q_SIGNALS:
    void stateChanged(State from, State to);
    void errorReported(int code, const QString &detail);
    // An open of the saved address begins.
    void opening();
    void machineStateUnknown();
    // The machine state and homing are unknown while the channel is down.
    void machineStateLost();
    // A re-open is due; the link re-opens before the channel marks itself Reconnecting.
    void reopenDue();
    // The socket failed: before the error is reported, and after.
    void failing();
    void failed();
    // Before the channel counts as Connected, and after.
    void opened();
    void ready();
    // Before the channel counts as Disconnected, and after.
    void closing();
    void closed();
    // The keep-alive found the channel silent.
    void wentSilent();
    void alive();
    void frameReceived(const QByteArray &frame);

private:
    bool lossMustWait() const;
    // A transfer or a verification keeps the controller too busy to report.
    bool keepAliveHeld() const;
    void trace(const QString &event, const QVariantMap &fields = {}) const;
    void openUrl(const QUrl &url);
    void onReconnectTick();
    void onError(bool remoteClosed);
    void onConnected();
    void onDisconnected();
    void onTextFrame(const QString &frame);
    void onBinaryFrame(const QByteArray &frame);
    void noteInboundFrame();
    void onKeepAliveExpired();

    ConnectionState &m_connection;
    const LinkSettings &m_settings;
    const LinkTrace &m_trace;
    const UploadStatus &m_uploadStatus;
    const UploadSessions &m_sessions;
    const PlotStarter *m_plotStarter = nullptr;
    IWebSocketChannel *m_socket;
    LinkTuning m_tuning;

    State m_state = State::Disconnected;
    // Announced by the controller on the status channel.
    std::optional<int> m_pageId;
    int m_reconnectAttempts = 0;
    int m_keepAliveSuspensions = 0;
    // A channel loss noticed while an upload or plot start was busy.
    bool m_lossPending = false;
    quint64 m_lossGeneration = 0;
    QTimer m_keepAliveTimer;
    QTimer m_reconnectTimer;
};

}  // namespace rv::plotter
