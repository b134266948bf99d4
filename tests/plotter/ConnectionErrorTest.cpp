#include <QMetaEnum>

#include <gtest/gtest.h>

#include "plotter/ConnectionError.h"
#include "rvtest/QtPrinters.h"

using rvsvg::ConnectionError;
using Code = ConnectionError::Code;

namespace {

Code code(int value)
{
    return static_cast<Code>(value);
}

}  // namespace

TEST(ConnectionError, DescribesFirmwareErrorsAlarmsAndTableCodes)
{
    struct Case
    {
        int code;
        const char *text;
    };
    const Case cases[] = {
        {1020, "firmware error 20: unsupported G-code command"},
        {1050, "firmware error 50"},
        {1199, "firmware error 199"},
        {1000, "firmware error 0"},
        {1001, "firmware error 1: expected command letter"},
        {1161, "firmware error 161: file download failed"},
        {1162, "firmware error 162"},
        {1209, "machine alarm 9: homing fail (approach)"},
        {1200, "machine alarm 0"},
        {1212, "machine alarm 12: homing ambiguous switch"},
        {1213, "machine alarm 13"},
        {5000, "machine alarm 3800"},
        {450, "connection error"},
        {-1, "connection error"},
        {105, "connection error"},
        {999, "connection error"},
        {101, "USB port not found"},
        {203, "port set aside after failed identification \u2014 use Try Again or replug"},
        {306, "Upload verification failed (checksum mismatch)"},
        {307, "command dropped \u2014 plotter was busy"},
        {503, "reconnect attempts exhausted \u2014 connection is offline"},
        {705, "plotter busy: homing did not start, try again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ConnectionError::describe(code(c.code)), QString::fromUtf8(c.text));
    }
}

TEST(ConnectionError, NoneDescribesAsNullAndDisplaysWithThePrefix)
{
    EXPECT_TRUE(ConnectionError::describe(Code::None).isNull());
    EXPECT_EQ(ConnectionError::displayCode(Code::None), QStringLiteral("RV-0"));
    EXPECT_EQ(ConnectionError::displayCode(Code::WifiReconnectExhausted), QStringLiteral("RV-503"));
    EXPECT_EQ(ConnectionError::displayCode(ConnectionError::fromAlarm(9)), QStringLiteral("RV-1209"));
}

TEST(ConnectionError, EveryNamedCodeHasItsOwnSummary)
{
    const QMetaEnum codes = QMetaEnum::fromType<Code>();
    EXPECT_STREQ(codes.name(), "Code");
    for (int i = 0; i < codes.keyCount(); ++i) {
        const int value = codes.value(i);
        if (value == 0 || value >= 1000)
            continue;
        SCOPED_TRACE(codes.key(i));
        EXPECT_NE(ConnectionError::describe(code(value)), QStringLiteral("connection error"));
    }
}

TEST(ConnectionError, MapsTransportErrors)
{
    EXPECT_EQ(
        ConnectionError::fromSerialPortError(QSerialPort::DeviceNotFoundError, true), Code::UsbPortNotFound);
    EXPECT_EQ(
        ConnectionError::fromSerialPortError(QSerialPort::PermissionError, true), Code::UsbPortPermission);
    EXPECT_EQ(ConnectionError::fromSerialPortError(QSerialPort::OpenError, true), Code::UsbPortBusy);
    EXPECT_EQ(ConnectionError::fromSerialPortError(QSerialPort::ResourceError, true), Code::UsbPortIoError);
    EXPECT_EQ(
        ConnectionError::fromSerialPortError(QSerialPort::PermissionError, false), Code::UsbSerialError);

    EXPECT_EQ(ConnectionError::fromSocketError(QAbstractSocket::RemoteHostClosedError), Code::WifiLinkClosed);
    EXPECT_EQ(ConnectionError::fromSocketError(QAbstractSocket::SocketTimeoutError), Code::WifiUnreachable);

    EXPECT_EQ(
        ConnectionError::fromNetworkError(QNetworkReply::ConnectionRefusedError), Code::HttpHostNotFound);
    EXPECT_EQ(
        ConnectionError::fromNetworkError(QNetworkReply::RemoteHostClosedError), Code::HttpHostNotFound);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::HostNotFoundError), Code::HttpHostNotFound);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::TimeoutError), Code::HttpTimeout);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::OperationCanceledError), Code::HttpTimeout);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::ContentNotFoundError), Code::HttpError);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::NoError), Code::HttpError);

    EXPECT_EQ(ConnectionError::fromFirmwareError(20), code(1020));
    EXPECT_EQ(ConnectionError::fromAlarm(9), code(1209));
}
