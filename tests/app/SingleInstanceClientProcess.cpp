// A second start in miniature: connects to the running instance's socket and
// forwards its arguments as URLs. Exit status 0 when everything was sent,
// 1 when sending failed, 2 when no instance answered.
#include <QCoreApplication>
#include <QLocalSocket>

#include <cstdio>

#include "app/SingleInstance.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    socket.connectToServer(rv::app::singleInstanceServerName(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(500))
        return 2;
    const bool sent = rv::app::sendToRunningInstance(socket, QCoreApplication::arguments().mid(1), 5000);
    std::printf("sent=%d\n", int(sent));
    return sent ? 0 : 1;
}
