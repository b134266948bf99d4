#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace rv::plotter {

// One serial port as the port watcher sees it.
struct SerialPortRecord
{
    QString portName;
    quint16 vendorId = 0;
    quint16 productId = 0;

    friend bool operator==(const SerialPortRecord &, const SerialPortRecord &) = default;
};

// Where the port watcher learns of serial ports: the ports present now and
// arrivals and removals from start() on.
class ISerialPortSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual QList<SerialPortRecord> ports() const = 0;

Q_SIGNALS:
    void portArrived(const SerialPortRecord &port);
    void portRemoved(const SerialPortRecord &port);
};

// The system's serial ports, listed by QSerialPortInfo every pollMs; an
// arrival or removal is a difference between two listings.
class PolledSerialPortSource : public ISerialPortSource
{
    Q_OBJECT

public:
    explicit PolledSerialPortSource(int pollMs = 500, QObject *parent = nullptr);

    void start() override;
    QList<SerialPortRecord> ports() const override;

private:
    static QList<SerialPortRecord> listPorts();
    void poll();

    QTimer m_timer;
    QList<SerialPortRecord> m_known;
};

}  // namespace rv::plotter
