#pragma once

#include <QDateTime>

#include <functional>

namespace rv::plotter {

// The clock the link's waits and plot times are read against: the wall
// clock, unless a test sets its own.
class LinkClock
{
public:
    void set(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }
    qint64 nowMs() const { return m_nowMs ? m_nowMs() : QDateTime::currentMSecsSinceEpoch(); }

private:
    std::function<qint64()> m_nowMs;
};

}  // namespace rv::plotter
