/*
 * Declares an abstract WebSocket that is opened by URL, sends text and reports its connection
 * state, messages and errors through signals, so that its users don't depend on a concrete socket
 * class.
 */
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace rv::plotter {

// The WebSocket on which the plotter's controller pushes status frames.
class IWebSocketChannel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void open(const QUrl &url) = 0;
    virtual void close() = 0;
    virtual bool isValid() const = 0;
    virtual QString errorString() const = 0;
    virtual QAbstractSocket::SocketState state() const = 0;
    virtual qint64 sendTextMessage(const QString &message) = 0;

Q_SIGNALS:
    void connected();
    void disconnected();
    void textMessageReceived(QString message);
    // Binary messages have their own signal, so a receiver connected to textMessageReceived alone
    // misses them.
    void binaryMessageReceived(QByteArray message);
    void errorOccurred(QAbstractSocket::SocketError error);
};

}  // namespace rv::plotter
