/*
 * Provides the socket steps by which a second start passes URLs to the first, and brings a window
 * to the front. Both sides must derive the same socket path from singleInstanceServerName(). The
 * sender expects a socket that is already connected.
 */
#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWindow>

#include <algorithm>

#include "document/PrivateTempFiles.h"

namespace rv::app {

QString singleInstanceServerName()
{
    static const QString kName = QStringLiteral("RivvelVantor-SingleInstance");
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir())
        return runtimeDir + QLatin1Char('/') + kName;
    const QString folder = rv::document::privateTempFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kName;
}

bool listenForSecondInstances(QLocalServer &server)
{
    const QString name = singleInstanceServerName();
    if (name.isEmpty())
        return false;
    // A leftover socket file would make listen() fail. The removal does not ask whether a process
    // still listens there, so try to reach a running instance first.
    QLocalServer::removeServer(name);
    // Must precede listen(), which applies the access option when it creates the socket.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(name);
}

bool sendToRunningInstance(QLocalSocket &socket, const QStringList &urls, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (const QString &url : urls)
        socket.write(url.toUtf8() + '\n');
    // write() only queues, and one wait may send just a part, so the loop runs until the queue is
    // empty, with all waits sharing one deadline.
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    const bool allWritten = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(std::max<qint64>(1, deadline.remainingTime())));
    return allWritten;
}

void raiseMainWindow(QWindow *window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    // An open modal dialog blocks input to the main window, so the dialog is the one to activate.
    QWindow *modal = QGuiApplication::modalWindow();
    QWindow *target = modal ? modal : window;
    target->raise();
    target->requestActivate();
    target->alert(0);
}

}  // namespace rv::app
