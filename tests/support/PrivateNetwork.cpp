/*
 * Puts the process into its own network namespace when the environment asks for it, and tells
 * tests why fixed ports can't be used. The first step leaves its outcome in two variables that the
 * later check reads; an empty reason means the ports can be used.
 */
#include "rvtest/PrivateNetwork.h"

#include <QTcpServer>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rv::test {

namespace {

bool privateNetwork = false;
QString refusal = QStringLiteral("the test was not started in a private network namespace");

QString systemError(const char *what)
{
    return QStringLiteral("%1 failed: %2")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// A new namespace's loopback starts down.
bool loopbackUp(QString *why)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        *why = systemError("socket");
        return false;
    }
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first, so that setting the two new ones keeps the rest.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // systemError() reads errno, so this comes before close(), which may change it.
    if (!up)
        *why = systemError("bringing the loopback up");
    ::close(fd);
    return up;
}

}  // namespace

void enterPrivateNetworkIfAsked()
{
    if (qEnvironmentVariableIntValue("RV_TEST_PRIVATE_NETWORK") != 1)
        return;
    if (::unshare(CLONE_NEWNET) != 0) {
        refusal = systemError("unshare(CLONE_NEWNET)");
        return;
    }
    QString why;
    if (!loopbackUp(&why)) {
        refusal = why;
        return;
    }
    privateNetwork = true;
}

QString fixedPortsUnavailableReason(const QHostAddress &address, const QList<quint16> &ports)
{
    // The namespace is the process's own, so other programs' servers can't hold its ports.
    if (privateNetwork)
        return {};
    for (const quint16 port : ports) {
        // Goes out of scope on each round, which frees the port again for the test.
        QTcpServer probe;
        if (!probe.listen(address, port)) {
            return QStringLiteral("%1:%2 is taken and there is no private network for this test (%3)")
                .arg(address.toString())
                .arg(port)
                .arg(refusal);
        }
    }
    return {};
}

}  // namespace rv::test
