/*
 * Detects serial port changes by comparing the system's port list at each timer tick with the list
 * kept from the tick before. start() stores the first list without signalling it, so ports present
 * by then are read through ports().
 */
#include "plotter/SerialPortSource.h"

#include <QSerialPortInfo>

namespace rv::plotter {

PolledSerialPortSource::PolledSerialPortSource(int pollMs, QObject *parent)
    : ISerialPortSource(parent)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &PolledSerialPortSource::poll);
}

void PolledSerialPortSource::start()
{
    m_known = listPorts();
    m_timer.start();
}

QList<SerialPortRecord> PolledSerialPortSource::ports() const
{
    return listPorts();
}

QList<SerialPortRecord> PolledSerialPortSource::listPorts()
{
    QList<SerialPortRecord> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append(SerialPortRecord {info.portName(), info.vendorIdentifier(), info.productIdentifier()});
    return ports;
}

void PolledSerialPortSource::poll()
{
    const QList<SerialPortRecord> now = listPorts();
    // The new list is stored before any signal goes out, and both loops use local copies. A port
    // name that returns with another product id is reported as removed, then as arrived.
    const QList<SerialPortRecord> before = std::exchange(m_known, now);
    for (const SerialPortRecord &port : before) {
        if (!now.contains(port))
            Q_EMIT portRemoved(port);
    }
    for (const SerialPortRecord &port : now) {
        if (!before.contains(port))
            Q_EMIT portArrived(port);
    }
}

}  // namespace rv::plotter
