/*
 * Collects the bytes of each incoming connection in a buffer of its own and emits a signal for
 * every non-empty line. m_buffers also serves as the list of live sockets: a socket without an
 * entry is finished, and late signals for it are ignored. Both the read and the disconnect path
 * end in dispatchLine() or rejectPayload().
 */
#include "app/SingleInstanceReceiver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

namespace rv::app {

namespace {

Q_LOGGING_CATEGORY(logStartup, "rivvel.startup")

}  // namespace

SingleInstanceReceiver::SingleInstanceReceiver(QLocalServer *server, QObject *parent, qint64 maxMessageBytes)
    : QObject(parent)
    , m_server(server)
    , m_maxMessageBytes(maxMessageBytes)
{
    if (server)
        connect(server, &QLocalServer::newConnection, this, &SingleInstanceReceiver::onNewConnection);
}

SingleInstanceReceiver::~SingleInstanceReceiver()
{
    // The sockets are our children and die with us; their last signals must
    // not reach a half-destroyed receiver.
    for (QLocalSocket *socket : m_buffers.keys())
        socket->disconnect(this);
}

void SingleInstanceReceiver::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        socket->setParent(this);
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onSocketReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onSocketDisconnected(socket); });
        // Data or a disconnect may have come before the signals were connected and would not be
        // announced again, so both are checked by hand. The first check may already have dropped
        // the socket, hence the contains() test in the second.
        if (socket->bytesAvailable() > 0)
            onSocketReadyRead(socket);
        if (m_buffers.contains(socket) && socket->state() == QLocalSocket::UnconnectedState)
            onSocketDisconnected(socket);
    }
}

void SingleInstanceReceiver::onSocketReadyRead(QLocalSocket *socket)
{
    auto entry = m_buffers.find(socket);
    if (entry == m_buffers.end())
        return;
    entry->append(socket->readAll());
    while (true) {
        // A slot connected to urlReceived may drop the socket.
        entry = m_buffers.find(socket);
        if (entry == m_buffers.end())
            return;
        const qsizetype lineFeed = entry->indexOf('\n');
        if (lineFeed < 0)
            break;
        const QByteArray line = entry->left(lineFeed);
        // The line leaves the buffer before it is dispatched, because a slot may change m_buffers
        // and make the entry invalid.
        entry->remove(0, lineFeed + 1);
        dispatchLine(line);
    }
    if (entry->size() <= m_maxMessageBytes)
        return;
    // Comes before abort(), whose disconnected signal would otherwise dispatch the oversized tail.
    forgetSocket(socket);
    socket->abort();
    rejectPayload();
}

void SingleInstanceReceiver::onSocketDisconnected(QLocalSocket *socket)
{
    const auto entry = m_buffers.constFind(socket);
    if (entry == m_buffers.cend())
        return;
    const QByteArray data = *entry + socket->readAll();
    forgetSocket(socket);

    // Complete lines go out whatever the total; only an unterminated tail
    // over the cap is refused.
    const qsizetype lastLineFeed = data.lastIndexOf('\n');
    // For "a\nb" this sends "a" and leaves "b" as the tail. Without any line feed the index is -1,
    // so nothing is split and the whole data is the tail.
    for (const QByteArray &line : data.left(lastLineFeed + 1).split('\n'))
        dispatchLine(line);
    const QByteArray tail = data.mid(lastLineFeed + 1);
    if (tail.size() > m_maxMessageBytes)
        rejectPayload();
    else
        dispatchLine(tail);
}

void SingleInstanceReceiver::dispatchLine(const QByteArray &line)
{
    const QString url = QString::fromUtf8(line).trimmed();
    if (!url.isEmpty())
        Q_EMIT urlReceived(url);
}

void SingleInstanceReceiver::rejectPayload()
{
    qCWarning(logStartup) << "Forwarded URL exceeded" << m_maxMessageBytes
                          << "bytes; dropped without dispatch";
    Q_EMIT payloadRejected();
}

void SingleInstanceReceiver::forgetSocket(QLocalSocket *socket)
{
    m_buffers.remove(socket);
    socket->disconnect(this);
    // Deletion is deferred because this can run inside a signal of the same socket.
    socket->deleteLater();
}

}  // namespace rv::app
