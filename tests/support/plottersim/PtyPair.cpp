/*
 * Runs a socat child process that joins two pseudo-terminals and gives them link names in a
 * temporary directory. start() blocks until socat reports on stderr that the pair is ready; stop()
 * ends it with SIGTERM, while cut() kills it and puts other links under the same names for a
 * while. Both return early when no process is running, so the destructor can call stop() in any
 * state.
 */
#include "plottersim/PtyPair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace rv::plottersim {

namespace {
std::atomic<int> pairCount {0};
}

PtyPair::PtyPair()
    : m_prefix(QStringLiteral("rvsim-%1-%2-").arg(QCoreApplication::applicationPid()).arg(pairCount++))
{ }

PtyPair::~PtyPair()
{
    stop();
}

QString PtyPair::endA() const
{
    return m_dir.filePath(m_prefix + QStringLiteral("A"));
}

QString PtyPair::endB() const
{
    return m_dir.filePath(m_prefix + QStringLiteral("B"));
}

bool PtyPair::start(int timeoutMs)
{
    if (!m_dir.isValid())
        return false;
    const QString end = QStringLiteral("pty,raw,echo=0,link=%1");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Given twice, -d makes socat log notices too, and the text awaited below is one of them.
    m_process.start(QStringLiteral("socat"),
        {QStringLiteral("-d"), QStringLiteral("-d"), end.arg(endA()), end.arg(endB())});
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // socat says so once both ends are made and linked.
    QByteArray messages;
    // Counted from here, after waitForStarted() has had its own timeoutMs, so the whole call can
    // take about twice that.
    const QDeadlineTimer deadline(timeoutMs);
    while (!messages.contains("starting data transfer loop")) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(50);
        messages += m_process.readAllStandardError();
    }
    return true;
}

void PtyPair::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void PtyPair::cut(int namesLingerMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Killed, socat can't remove its links; they lead to a node that stays
    // until the linger is over.
    m_process.kill();
    m_process.waitForFinished(3000);
    const QStringList ends {endA(), endB()};
    for (const QString &end : ends) {
        QFile::remove(end);
        QFile::link(QStringLiteral("/dev/null"), end);
    }
    // The names are captured by value, so the timer needs nothing of this object, but it does need
    // a running event loop.
    QTimer::singleShot(namesLingerMs, [ends] {
        for (const QString &end : ends)
            QFile::remove(end);
    });
}

}  // namespace rv::plottersim
