/*
 * Drives a serial port: it opens it with retries, passes received bytes on as signals, writes text
 * or raw bytes, and operates the control lines. open() drops and rebuilds the port's signal wiring
 * and close() removes it, whereas reopen() adds none and relies on an earlier open(). A count of
 * successful opens lets a delayed close recognise that the port has been opened anew since.
 */
#include "plotter/JUSBChannel.h"

#include <QMetaEnum>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_WIN
#include <QOperatingSystemVersion>
#else
#include <termios.h>
#endif

#include "plotter/NetworkingLog.h"

namespace rv::plotter {

namespace {
constexpr int kOpenAttempts = 3;
constexpr int kSettleMs = 50;
constexpr int kTouchCloseDelayMs = 1000;
constexpr char kCancelByte = 0x18;
}  // namespace

JUSBChannel::JUSBChannel(QObject *parent)
    : IUsbTransport(parent)
{
    connect(this, &JUSBChannel::dataReceived, this, &IUsbTransport::lineReceived);
}

bool JUSBChannel::open(const QString &serialId, const QString &portName)
{
    // The lambda connected in wirePort cannot be made unique, so without this a second open()
    // would deliver the same data twice.
    disconnect(&m_port, nullptr, this, nullptr);
    m_serialId = serialId;
    m_portName = portName;
    m_port.setPortName(portName);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    // A port that is already open is kept, with the settings above applied to it.
    const bool opened = m_port.isOpen() || openWithRetries();
    // Wired even after a failure, so a later reopen delivers data at once.
    wirePort();
    return opened;
}

bool JUSBChannel::reopen()
{
    return m_port.isOpen() || openWithRetries();
}

// Blocks the calling thread for 50 ms after each attempt, including the successful one, so three
// failures cost at least 150 ms. The open count rises only on success.
bool JUSBChannel::openWithRetries()
{
    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
        opened = m_port.open(QIODevice::ReadWrite);
        QThread::msleep(kSettleMs);
    }
    if (opened)
        ++m_openCount;
    return opened;
}

void JUSBChannel::wirePort()
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray data = m_port.readAll();
        if (!data.isEmpty())
            Q_EMIT dataReceived(data);
    });
    // The constructor already made this connection; the unique flag keeps lineReceived from being
    // emitted twice per block.
    connect(this, &JUSBChannel::dataReceived, this, &IUsbTransport::lineReceived, Qt::UniqueConnection);
    connect(&m_port, &QSerialPort::errorOccurred, this, &JUSBChannel::onPortError);
#ifdef Q_OS_WIN
    if (QOperatingSystemVersion::current() >= QOperatingSystemVersion::Windows10)
        m_port.setReadBufferSize(16382);
#endif
}

void JUSBChannel::onPortError(QSerialPort::SerialPortError error)
{
    // QSerialPort also emits this signal with NoError, which is not a failure to report.
    if (error == QSerialPort::NoError)
        return;
    // A dead line fails every read the port tries, in a tight loop.
    m_errorLog.warn(
        QStringLiteral("Serial port error occurred: %1 \"%2\"")
            .arg(QLatin1String(QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error)),
                m_port.errorString()));
    Q_EMIT connectionError(error);
}

void JUSBChannel::close()
{
    disconnect(&m_port, nullptr, this, nullptr);
    m_port.close();
}

bool JUSBChannel::isOpen() const
{
    return m_port.isOpen();
}

void JUSBChannel::touch1200Baud(bool release)
{
    // If 4 is captured and the port is reopened before the timer fires, the count is 5 and the new
    // connection stays open.
    const quint64 openCount = m_openCount;
    if (release) {
        m_port.setBaudRate(QSerialPort::Baud1200);
        close();
    }
    // Only the port that was open at the touch is closed: after a release, or
    // after an open in between, the handle is no longer the one meant here.
    QTimer::singleShot(kTouchCloseDelayMs, &m_port, [this, openCount] {
        if (m_port.isOpen() && m_openCount == openCount)
            close();
    });
}

// Returns at once; done runs after the pulse and may be empty. The timer is tied to the port, so
// nothing runs once that is destroyed.
void JUSBChannel::pulseReset(std::function<void()> done)
{
    m_port.setRequestToSend(true);
    m_port.setDataTerminalReady(false);
    QTimer::singleShot(m_resetPulseMs, &m_port, [this, done = std::move(done)] {
        m_port.setRequestToSend(false);
        if (done)
            done();
    });
}

int JUSBChannel::write(const QString &text)
{
    if (!m_port.isWritable()) {
        qCWarning(logNetworking) << "port not writable";
        return -1;
    }
    // The result counts UTF-8 bytes, not characters, so "é" counts as 2. The bytes are accepted
    // for sending and may not have left yet.
    return static_cast<int>(m_port.write(text.toUtf8()));
}

void JUSBChannel::writeBinary(const QByteArray &bytes)
{
    if (!m_port.isWritable()) {
        qCWarning(logNetworking) << "port not writable (binary write)";
        return;
    }
    m_port.write(bytes);
}

int JUSBChannel::writeCancel()
{
    if (!m_port.isWritable())
        return -1;
    // The byte goes out alone, without a line ending.
    return static_cast<int>(m_port.write(QByteArray(1, kCancelByte)));
}

bool JUSBChannel::flush()
{
    return m_port.flush();
}

bool JUSBChannel::purge()
{
    // Buffered output is first handed to the driver, then whatever the driver still holds in
    // either direction is discarded. The result reports the flush alone.
    const bool flushed = m_port.flush();
#ifndef Q_OS_WIN
    if (m_port.isOpen())
        ::tcflush(m_port.handle(), TCIOFLUSH);
#else
    m_port.clear(QSerialPort::AllDirections);
#endif
    return flushed;
}

}  // namespace rv::plotter
