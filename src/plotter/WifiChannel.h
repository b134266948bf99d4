#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "plotter/LinkTuning.h"

class QUrl;

namespace rv::plotter {

class IWebSocketChannel;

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

    // What the channel reads of the link and tells it.
    class Link
    {
    public:
        virtual ~Link() = default;
        virtual bool usbOpen() const = 0;
        // The address saved in the settings the link was given. Settings
        // objects of one store share it, so an address another one saved is
        // read here too.
        virtual QString plotterAddress() const = 0;
        // A transfer or a verification keeps the controller too busy to report.
        virtual bool keepAliveHeld() const = 0;
        // An upload or plot start is busy: a channel loss waits for it.
        virtual bool channelLossMustWait() const = 0;
        virtual quint64 connectionGeneration() const = 0;
        virtual void trace(const QString &event, const QVariantMap &fields) = 0;
        virtual void reportError(int code, const QString &detail) = 0;
        virtual void stateChanged(State from, State to) = 0;
        virtual void setTryingToConnect(bool trying) = 0;
        // An open of the saved address begins.
        virtual void opening() = 0;
        virtual void machineStateUnknown() = 0;
        // The machine state and homing are unknown while the channel is down.
        virtual void loseMachineState() = 0;
        // A re-open is due; the link re-opens before the channel marks itself Reconnecting.
        virtual void reopenDue() = 0;
        // The socket failed: before the error is reported, and after.
        virtual void failing() = 0;
        virtual void failed() = 0;
        // Before the channel counts as Connected, and after.
        virtual void opened() = 0;
        virtual void ready() = 0;
        // Before the channel counts as Disconnected, and after.
        virtual void closing() = 0;
        virtual void closed() = 0;
        // The keep-alive found the channel silent.
        virtual void wentSilent() = 0;
        virtual void alive() = 0;
        virtual void frameReceived(const QByteArray &frame) = 0;
    };

    WifiChannel(std::unique_ptr<Link> link, IWebSocketChannel *socket, QObject *parent = nullptr);
    ~WifiChannel() override;

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }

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

private:
    void openUrl(const QUrl &url);
    void onReconnectTick();
    void onError(bool remoteClosed);
    void onConnected();
    void onDisconnected();
    void onTextFrame(const QString &frame);
    void onBinaryFrame(const QByteArray &frame);
    void noteInboundFrame();
    void onKeepAliveExpired();

    const std::unique_ptr<Link> m_link;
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
