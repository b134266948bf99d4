/*
 * Checks how ConnectionError turns device, serial, socket and network errors into numeric codes,
 * and codes into text. Tables of integers with their expected strings run through describe(),
 * while the mapping functions are compared with named codes or numbers. Firmware errors and alarms
 * share one number space with the named codes, so much of the checking sits at the edges of the
 * ranges. The tests share no state and can run in any order.
 */
#include <QMetaEnum>

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "plotter/ConnectionError.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::ConnectionError;
using Code = ConnectionError::Code;

namespace {

// Lets the tables write codes as plain integers, including ones that have no enumerator, such as
// 999, for which describe() has to fall back to a general text.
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
    // The rows sit on both sides of each boundary. 1000 to 1199 read as firmware error code -
    // 1000, 1200 to 1299 as machine alarm code - 1200, and 2200 to 2999 as firmware error code -
    // 2000. So 2205 is error 205, while 2199 is in no range and gets the general text, since error
    // 199 already has 1199. A number without a known meaning, such as 1050, keeps its number and
    // drops the colon part.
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
        {1299, "machine alarm 99"},
        {1300, "connection error"},
        {2199, "connection error"},
        {2205, "firmware error 205"},
        {2999, "firmware error 999"},
        {3000, "connection error"},
        {5000, "connection error"},
        {450, "connection error"},
        {-1, "connection error"},
        {105, "connection error"},
        {999, "connection error"},
        {101, "USB port not found"},
        {203, "port set aside after failed identification \u2014 use Try Again or replug"},
        {306, "Upload verification failed (the card's copy differs)"},
        {307, "command dropped \u2014 plotter was busy"},
        {503, "reconnect attempts exhausted \u2014 connection is offline"},
        {705, "plotter busy: homing did not start, try again"},
    };
    for (const Case &c : cases) {
        // The loop shares one EXPECT line, so the trace tells which code failed.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ConnectionError::describe(code(c.code)), QString::fromUtf8(c.text));
    }
}

TEST(ConnectionError, NoneDescribesAsNullAndDisplaysWithThePrefix)
{
    // isNull() is stricter than isEmpty(): an empty but non-null string would fail here.
    EXPECT_TRUE(ConnectionError::describe(Code::None).isNull());
    EXPECT_EQ(ConnectionError::displayCode(Code::None), QStringLiteral("RV-0"));
    EXPECT_EQ(ConnectionError::displayCode(Code::WifiReconnectExhausted), QStringLiteral("RV-503"));
    // Dereferencing is fine because alarm 9 lies within 0 to 99, where fromAlarm() gives a value:
    // 1200 + 9 = 1209.
    EXPECT_EQ(ConnectionError::displayCode(*ConnectionError::fromAlarm(9)), QStringLiteral("RV-1209"));
}

TEST(ConnectionError, EveryNamedCodeHasItsOwnSummary)
{
    // Walking the enum through its meta-object brings a newly added enumerator under this test
    // without an edit here.
    const QMetaEnum codes = QMetaEnum::fromType<Code>();
    EXPECT_STREQ(codes.name(), "Code");
    for (int i = 0; i < codes.keyCount(); ++i) {
        const int value = codes.value(i);
        // Zero is None, which describes as a null string. Codes from 1000 up get their text from
        // the numeric ranges, which the table tests cover.
        if (value == 0 || value >= 1000)
            continue;
        SCOPED_TRACE(codes.key(i));
        // "connection error" is the fallback text, so meeting it here means a named code was added
        // without a summary of its own.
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
    // The flag changes the result for the same error: PermissionError gives UsbPortPermission with
    // true, as above, but UsbSerialError with false.
    EXPECT_EQ(
        ConnectionError::fromSerialPortError(QSerialPort::PermissionError, false), Code::UsbSerialError);

    EXPECT_EQ(ConnectionError::fromSocketError(QAbstractSocket::RemoteHostClosedError), Code::WifiLinkClosed);
    EXPECT_EQ(ConnectionError::fromSocketError(QAbstractSocket::SocketTimeoutError), Code::WifiUnreachable);

    // A refused connection, a closed one and an unknown host all end in the same code, so the code
    // alone can't tell them apart.
    EXPECT_EQ(
        ConnectionError::fromNetworkError(QNetworkReply::ConnectionRefusedError), Code::HttpHostNotFound);
    EXPECT_EQ(
        ConnectionError::fromNetworkError(QNetworkReply::RemoteHostClosedError), Code::HttpHostNotFound);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::HostNotFoundError), Code::HttpHostNotFound);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::TimeoutError), Code::HttpTimeout);
    // A cancelled request counts as a timeout.
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::OperationCanceledError), Code::HttpTimeout);
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::ContentNotFoundError), Code::HttpError);
    // Even NoError yields HttpError, so the result is no evidence that a request failed.
    EXPECT_EQ(ConnectionError::fromNetworkError(QNetworkReply::NoError), Code::HttpError);
}

// Error and alarm numbers come from the device: each range keeps to its own
// codes, and numbers outside them get no code rather than a neighbour's.
TEST(ConnectionError, FirmwareNumbersKeepToTheirOwnRanges)
{
    constexpr auto error = &ConnectionError::fromFirmwareError;
    constexpr auto alarm = &ConnectionError::fromAlarm;
    // The extremes catch a mapping that adds its offset before checking the range: maxInt + 1000
    // would overflow.
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    // Errors 0 to 199 map to 1000 + n, but 200 to 999 map to 2000 + n, because 1200 to 1299 belong
    // to the alarms. Error 200 thus becomes 2200; as 1200 it would read as alarm 0. Rows with no
    // code leave the text empty, as it is not compared.
    const struct
    {
        std::optional<Code> (*map)(int);
        int number;
        std::optional<int> code;
        const char *text;
    } cases[] = {
        {error, 0, 1000, "firmware error 0"},
        {error, 20, 1020, "firmware error 20: unsupported G-code command"},
        {error, 161, 1161, "firmware error 161: file download failed"},
        {error, 199, 1199, "firmware error 199"},
        {error, 200, 2200, "firmware error 200"},
        {error, 205, 2205, "firmware error 205"},
        {error, 255, 2255, "firmware error 255"},
        {error, 999, 2999, "firmware error 999"},
        {error, 1000, std::nullopt, ""},
        {error, -1, std::nullopt, ""},
        {error, maxInt, std::nullopt, ""},
        {error, minInt, std::nullopt, ""},
        {alarm, 0, 1200, "machine alarm 0"},
        {alarm, 5, 1205, "machine alarm 5: probe fail (no contact)"},
        {alarm, 9, 1209, "machine alarm 9: homing fail (approach)"},
        {alarm, 12, 1212, "machine alarm 12: homing ambiguous switch"},
        {alarm, 13, 1213, "machine alarm 13"},
        {alarm, 20, 1220, "machine alarm 20"},
        {alarm, 99, 1299, "machine alarm 99"},
        {alarm, 100, std::nullopt, ""},
        {alarm, -1, std::nullopt, ""},
        {alarm, maxInt, std::nullopt, ""},
        {alarm, minInt, std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.map == error ? "error " : "alarm ") + std::to_string(c.number));
        const std::optional<Code> mapped = c.map(c.number);
        // Has to be an ASSERT: c.code is dereferenced below whenever mapped holds a value, which
        // is only valid if both agree.
        ASSERT_EQ(mapped.has_value(), c.code.has_value());
        if (mapped) {
            EXPECT_EQ(int(*mapped), *c.code);
            EXPECT_EQ(ConnectionError::describe(*mapped), QString::fromUtf8(c.text));
        }
    }
}
