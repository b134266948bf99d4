/*
 * Accepts WebSocket clients, greets each with its page id, and answers their text frames from a
 * script. onNewConnection() wires up a client's signals and adds it to m_clients, the list that
 * the send, close and drop methods go through. A client leaves that list in its disconnected
 * handler, which also records the close code and reason.
 */
#include "plottersim/WebSocketSim.h"

#include <QWebSocket>

namespace rv::plottersim {

WebSocketSim::WebSocketSim(QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("plotter-sim"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &WebSocketSim::onNewConnection);
}

WebSocketSim::~WebSocketSim()
{
    const QList<QWebSocket *> clients = m_clients;
    m_clients.clear();
    for (QWebSocket *client : clients) {
        // Disconnected first, so that abort() can't run the disconnected handler, which would emit
        // signals and schedule a second deletion during destruction.
        client->disconnect(this);
        client->abort();
        delete client;
    }
}

bool WebSocketSim::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server.listen(address, port))
        return false;
    m_address = address;
    // Port 0 lets the system choose; the port it chose is kept for url() and for listening again
    // after a refusal.
    m_port = m_server.serverPort();
    return true;
}

QUrl WebSocketSim::url() const
{
    return QUrl(QStringLiteral("ws://%1:%2/").arg(m_address.toString()).arg(m_port));
}

void WebSocketSim::setRefusing(bool refusing)
{
    // Closing the server stops new connections, while clients already connected stay.
    if (refusing)
        m_server.close();
    else if (!m_server.isListening())
        m_server.listen(m_address, m_port);
}

void WebSocketSim::sendText(const QString &frame)
{
    for (QWebSocket *client : std::as_const(m_clients))
        client->sendTextMessage(frame);
}

void WebSocketSim::sendBinary(const QByteArray &frame)
{
    for (QWebSocket *client : std::as_const(m_clients))
        client->sendBinaryMessage(frame);
}

void WebSocketSim::closeClients(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    // Loops over a copy, since the disconnected handler removes clients from m_clients and may run
    // during the loop.
    const QList<QWebSocket *> clients = m_clients;
    for (QWebSocket *client : clients)
        client->close(code, reason);
}

void WebSocketSim::dropClients()
{
    const QList<QWebSocket *> clients = m_clients;
    for (QWebSocket *client : clients)
        client->abort();
}

void WebSocketSim::onNewConnection()
{
    while (QWebSocket *client = m_server.nextPendingConnection()) {
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString &frame) {
            m_log.add(frame.toUtf8());
            Q_EMIT textReceived(frame);
            // The answers go to the client that sent the frame, not to the others.
            for (const QString &answer : m_script.take(frame).value_or(QStringList()))
                client->sendTextMessage(answer);
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            // Read while the client still exists; the signal comes last, so its receivers see
            // clientCount() already lowered.
            m_lastCloseCode = client->closeCode();
            m_lastCloseReason = client->closeReason();
            m_clients.removeAll(client);
            client->deleteLater();
            Q_EMIT clientDisconnected();
        });
        const QString id = QString::number(m_pageId);
        client->sendTextMessage(QStringLiteral("CURRENT_ID: ") + id);
        client->sendTextMessage(QStringLiteral("ACTIVE_ID: ") + id);
        client->sendTextMessage(QStringLiteral("PING:"));
        Q_EMIT clientConnected();
    }
}

}  // namespace rv::plottersim
