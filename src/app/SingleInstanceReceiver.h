#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

namespace rv::app {

// Reads the URLs that a second start forwards over the single-instance
// socket: one UTF-8 URL per line, several lines per connection. Only the data
// waiting for its line feed is capped; a connection whose unterminated tail
// grows beyond the cap is dropped.
class SingleInstanceReceiver : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaxMessageBytes = 65'536;

    // Idle when `server` is null.
    SingleInstanceReceiver(QLocalServer *server, QObject *parent, qint64 maxMessageBytes);
    ~SingleInstanceReceiver() override;

Q_SIGNALS:
    void urlReceived(QString url);
    void payloadRejected();

private:
    void onNewConnection();
    void onSocketReadyRead(QLocalSocket *socket);
    void onSocketDisconnected(QLocalSocket *socket);
    void dispatchLine(const QByteArray &line);
    void rejectPayload();
    void forgetSocket(QLocalSocket *socket);

    QPointer<QLocalServer> m_server;
    qint64 m_maxMessageBytes;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};

}  // namespace rv::app
