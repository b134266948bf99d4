/*
 * Each warning restarts a one-second quiet timer; a text equal to the last one while that timer
 * runs is counted instead of logged, and the pending count goes out before another text takes
 * over.
 */
#include "plotter/RepeatedLineLog.h"

#include "plotter/NetworkingLog.h"

namespace rv::plotter {

RepeatedLineLog::RepeatedLineLog(QObject *parent)
    : QObject(parent)
{
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(1000);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] {
        writeCount();
        m_last.clear();
    });
}

RepeatedLineLog::~RepeatedLineLog()
{
    writeCount();
}

bool RepeatedLineLog::warn(const QString &text)
{
    const bool repeat = m_quietTimer.isActive() && text == m_last;
    m_quietTimer.start();
    if (repeat) {
        ++m_repeats;
        // Checked as a repeat arrives, so the interval needs no timer of its own.
        if (m_sinceCount.elapsed() >= m_countIntervalMs)
            writeCount();
        return false;
    }
    // Must precede the change of m_last, which the count line quotes.
    writeCount();
    m_last = text;
    m_sinceCount.start();
    qCWarning(logNetworking).noquote() << text;
    return true;
}

void RepeatedLineLog::writeCount()
{
    if (m_repeats == 0)
        return;
    qCWarning(logNetworking).noquote()
        << QStringLiteral("%1 (repeated %2 more times)").arg(m_last).arg(m_repeats);
    m_repeats = 0;
    m_sinceCount.start();
}

}  // namespace rv::plotter
