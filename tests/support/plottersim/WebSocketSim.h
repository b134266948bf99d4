#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocketProtocol>
#include <QWebSocketServer>

#include "plottersim/ReplyScript.h"

class QWebSocket;

namespace rv::plottersim {

// The controller's status WebSocket. On connect it sends "CURRENT_ID: <id>",
// "ACTIVE_ID: <id>" and "PING:" (id 7 unless set). Text frames received are
// logged and answered by the script (a list of frames; no rule, no answer).
// setRefusing(true) stops listening, so new connections are refused.
class WebSocketSim : public QObject
{
    Q_OBJECT

public:
    explicit WebSocketSim(QObject *parent = nullptr);
    ~WebSocketSim() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_port; }
    // "ws://<address>:<port>/"
    QUrl url() const;

    void setPageId(int pageId) { m_pageId = pageId; }
    void setRefusing(bool refusing);
    ReplyScript<QStringList> &script() { return m_script; }

    // To every connected client.
    void sendText(const QString &frame);
    void sendBinary(const QByteArray &frame);
    void closeClients(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
        const QString &reason = QString());
    // Every client's connection is cut without a close frame, as when the controller dies.
    void dropClients();

    int clientCount() const { return static_cast<int>(m_clients.size()); }
    const ReceivedLog &log() const { return m_log; }
    // The close code and reason the last departed client sent.
    QWebSocketProtocol::CloseCode lastCloseCode() const { return m_lastCloseCode; }
    QString lastCloseReason() const { return m_lastCloseReason; }

Q_SIGNALS:
    void clientConnected();
    void clientDisconnected();
    void textReceived(QString frame);

private:
    void onNewConnection();

    QWebSocketServer m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
    int m_pageId = 7;
    QList<QWebSocket *> m_clients;
    ReplyScript<QStringList> m_script;
    ReceivedLog m_log;
    QWebSocketProtocol::CloseCode m_lastCloseCode = QWebSocketProtocol::CloseCodeNormal;
    QString m_lastCloseReason;
};

}  // namespace rv::plottersim
