#include "plotter/QtWebSocketChannel.h"

namespace rv::plotter {

QtWebSocketChannel::QtWebSocketChannel(QObject *parent)
    : IWebSocketChannel(parent)
    , m_socket(QString(), QWebSocketProtocol::Version13, nullptr)
{
    connect(&m_socket, &QWebSocket::connected, this, &IWebSocketChannel::connected);
    connect(&m_socket, &QWebSocket::disconnected, this, &IWebSocketChannel::disconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &IWebSocketChannel::textMessageReceived);
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &IWebSocketChannel::binaryMessageReceived);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &IWebSocketChannel::errorOccurred);
}

void QtWebSocketChannel::open(const QUrl &url)
{
    m_socket.open(url);
}

void QtWebSocketChannel::close()
{
    m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

bool QtWebSocketChannel::isValid() const
{
    return m_socket.isValid();
}

QString QtWebSocketChannel::errorString() const
{
    return m_socket.errorString();
}

QAbstractSocket::SocketState QtWebSocketChannel::state() const
{
    return m_socket.state();
}

qint64 QtWebSocketChannel::sendTextMessage(const QString &message)
{
    return m_socket.sendTextMessage(message);
}

}  // namespace rv::plotter
