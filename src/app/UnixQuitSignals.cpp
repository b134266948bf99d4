/*
 * Carries a Unix signal out of its handler into the Qt event loop. The handler writes the signal
 * number as one byte into a socket pair, the notifier wakes on the other end, and onSignalByte()
 * emits it as quitRequested(). The pair is global because a C handler receives no object, so one
 * instance at a time can be installed.
 */
#include "app/UnixQuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace rv::app {

namespace {

int g_signalPipe[2] = {-1, -1};

constexpr int kHandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void forwardSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

}  // namespace

UnixQuitSignals::UnixQuitSignals(QObject *parent)
    : QObject(parent)
{
    if (g_signalPipe[0] != -1)
        return;  // one instance per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;

    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixQuitSignals::onSignalByte);

    // The handlers go in last, when the sockets and the notifier exist, so no signal is written to
    // descriptor -1.
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kHandledSignals)
        ::sigaction(sig, &action, nullptr);
}

UnixQuitSignals::~UnixQuitSignals()
{
    // An instance that installed nothing must leave the handlers and sockets of the installed one
    // alone.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kHandledSignals)
        ::sigaction(sig, &action, nullptr);
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void UnixQuitSignals::onSignalByte()
{
    unsigned char byte = 0;
    if (::read(g_signalPipe[1], &byte, 1) == 1)
        emit quitRequested(byte);
}

}  // namespace rv::app
