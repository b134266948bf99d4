#pragma once

#include "plotter/SerialPortSource.h"

// Serial ports as a test plugs and unplugs them. A pty pair is not listed by
// the system, so tests announce it this way with a plotter's USB ids.
class ScriptedPortSource : public rv::plotter::ISerialPortSource
{
public:
    explicit ScriptedPortSource(QList<rv::plotter::SerialPortRecord> present = {})
        : m_present(std::move(present))
    { }
    void start() override { ++starts; }
    QList<rv::plotter::SerialPortRecord> ports() const override { return m_present; }
    void plug(const rv::plotter::SerialPortRecord &port)
    {
        m_present.append(port);
        Q_EMIT portArrived(port);
    }
    void unplug(const rv::plotter::SerialPortRecord &port)
    {
        m_present.removeAll(port);
        Q_EMIT portRemoved(port);
    }
    int starts = 0;

private:
    QList<rv::plotter::SerialPortRecord> m_present;
};
