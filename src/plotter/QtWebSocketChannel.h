#pragma once

#include <QWebSocket>

#include "plotter/IWebSocketChannel.h"

namespace rv::plotter {

// IWebSocketChannel over one QWebSocket; receivers never see the socket.
class QtWebSocketChannel : public IWebSocketChannel
{
    Q_OBJECT

public:
    explicit QtWebSocketChannel(QObject *parent = nullptr);

    void open(const QUrl &url) override;
    // Always the normal close code with an empty reason.
    void close() override;
    bool isValid() const override;
    QString errorString() const override;
    QAbstractSocket::SocketState state() const override;
    qint64 sendTextMessage(const QString &message) override;

private:
    QWebSocket m_socket;
};

}  // namespace rv::plotter
