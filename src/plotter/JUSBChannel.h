#pragma once

#include <QSerialPort>
#include <QString>

#include <functional>

#include "plotter/IUsbTransport.h"
#include "plotter/RepeatedLineLog.h"

namespace rv::plotter {

// The plotter's USB serial port at 115200 8N1. Adds no protocol: chunks are
// emitted as they arrive, on dataReceived and then on lineReceived.
class JUSBChannel : public IUsbTransport
{
    Q_OBJECT

public:
    explicit JUSBChannel(QObject *parent = nullptr);

    // True when the port is open afterwards. Blocks 50 ms after every open
    // attempt (up to three) so the device settles; an already open port is
    // only reconfigured and rewired.
    bool open(const QString &serialId, const QString &portName);
    bool reopen();
    void close();
    bool isOpen() const;

    // Switches the port to 1200 baud (the bootloader's touch) when release is
    // set and gives the device back at once; the port is closed a second later
    // in every case, unless it was opened again meanwhile.
    void touch1200Baud(bool release);
    // RTS high and DTR low for resetPulseMs, then RTS low and done().
    void pulseReset(std::function<void()> done);

    int write(const QString &text);
    void writeBinary(const QByteArray &bytes) override;
    // The controller's soft-reset character; -1 when the port is not writable.
    int writeCancel();
    bool flush();
    // Flushes, then discards whatever both directions of the device still hold.
    bool purge();

    QString serialId() const { return m_serialId; }
    QString portName() const { return m_portName; }
    // For reading the last error after a failed open.
    const QSerialPort &port() const { return m_port; }
    int resetPulseMs() const { return m_resetPulseMs; }
    void setResetPulseMs(int ms) { m_resetPulseMs = ms; }

Q_SIGNALS:
    void dataReceived(QByteArray data);
    void connectionError(QSerialPort::SerialPortError error);

private:
    bool openWithRetries();
    void wirePort();
    void onPortError(QSerialPort::SerialPortError error);

    QString m_serialId;
    QString m_portName;
    QSerialPort m_port;
    RepeatedLineLog m_errorLog;
    int m_resetPulseMs = 1000;
    // Counts successful opens, so a delayed close knows whether the port it
    // meant is still the one that is open.
    quint64 m_openCount = 0;
};

}  // namespace rv::plotter
