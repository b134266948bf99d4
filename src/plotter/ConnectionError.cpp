/*
 * Translates between the failures reported by Qt or the firmware and one set of integer codes, and
 * turns such a code back into text for the user. The from functions pick a code; displayCode() and
 * describe() work from the code alone, so it can be stored or passed on without the original
 * error. Firmware errors and alarms are computed by adding a base to their number, and describe()
 * subtracts the same base to find the text. The base and end constants are therefore shared by
 * both directions and must change together. There is no mutable state, only constant tables.
 */
#include "plotter/ConnectionError.h"

#include <QCoreApplication>
#include <QHash>

namespace rv::plotter {

namespace {

using Code = ConnectionError::Code;

// Firmware numbers and the code ranges they take: errors below 200 keep the
// codes 1000 + N that users and support know, alarms follow at 1200 + N, and
// higher errors take 2000 + N.
constexpr int kLowErrorEnd = 200;
// Exclusive, like the other two ends: 999 is the highest error number that gets a code, 2999.
constexpr int kErrorEnd = 1000;
// Alarm codes thus run from 1200 to 1299, directly above the low errors, which stop at 1199.
constexpr int kAlarmEnd = 100;

// Plain integers for the arithmetic below, taken from the enumerators so that the values are
// defined in one place.
constexpr int kErrorBase = static_cast<int>(Code::FirmwareErrorBase);
constexpr int kAlarmBase = static_cast<int>(Code::FirmwareAlarmBase);
constexpr int kHighErrorBase = static_cast<int>(Code::FirmwareHighErrorBase);

// Holds the untranslated source text. QT_TRANSLATE_NOOP only marks it for extraction; the lookup
// happens in describe(), so the language is the one installed at the time of the call, and the
// table needs no application object.
struct CodeSummary
{
    Code code;
    const char *summary;
};

// Lower-case starts, the capital of 306 and the spaced em dashes are the texts
// users see; keep them as they are.
constexpr CodeSummary kSummaries[] = {
    {Code::UsbPortNotFound, QT_TRANSLATE_NOOP("ConnectionError", "USB port not found")},
    {Code::UsbPortBusy, QT_TRANSLATE_NOOP("ConnectionError", "USB port is in use by another application")},
    {Code::UsbPortPermission, QT_TRANSLATE_NOOP("ConnectionError", "no permission to open the USB port")},
    {Code::UsbPortIoError, QT_TRANSLATE_NOOP("ConnectionError", "USB port could not be opened")},
    {Code::ProbeMute, QT_TRANSLATE_NOOP("ConnectionError", "device did not respond to identification")},
    {Code::ProbeNonPlotter, QT_TRANSLATE_NOOP("ConnectionError", "device is not a recognized plotter")},
    {Code::ProbeQuarantined,
        QT_TRANSLATE_NOOP(
            "ConnectionError", "port set aside after failed identification \u2014 use Try Again or replug")},
    {Code::ProbeRecoveryFailed,
        QT_TRANSLATE_NOOP("ConnectionError", "device stayed unresponsive after a recovery reset")},
    {Code::ProbeInputUnresponsive,
        QT_TRANSLATE_NOOP("ConnectionError",
            "plotter is not receiving over USB \u2014 unplug USB, power-cycle the plotter, or connect over "
            "WiFi")},
    {Code::UsbCommandTimeout,
        QT_TRANSLATE_NOOP("ConnectionError", "machine did not answer a command in time")},
    {Code::UsbUnplugged, QT_TRANSLATE_NOOP("ConnectionError", "USB connection lost")},
    {Code::UsbSerialError, QT_TRANSLATE_NOOP("ConnectionError", "USB serial error")},
    {Code::UsbXModemFailed, QT_TRANSLATE_NOOP("ConnectionError", "USB file transfer failed")},
    {Code::UsbLivenessSilent, QT_TRANSLATE_NOOP("ConnectionError", "USB link went silent")},
    {Code::UploadChecksumMismatch,
        // Raised for a size mismatch as well as a checksum one: the detail says which.
        QT_TRANSLATE_NOOP("ConnectionError", "Upload verification failed (the card's copy differs)")},
    {Code::UsbCommandDropped,
        QT_TRANSLATE_NOOP("ConnectionError", "command dropped \u2014 plotter was busy")},
    {Code::UsbCommandFailed, QT_TRANSLATE_NOOP("ConnectionError", "command failed")},
    {Code::WifiUnreachable, QT_TRANSLATE_NOOP("ConnectionError", "plotter unreachable over WiFi")},
    {Code::WifiKeepaliveDrop, QT_TRANSLATE_NOOP("ConnectionError", "WiFi link went silent")},
    {Code::WifiReconnectExhausted,
        QT_TRANSLATE_NOOP("ConnectionError", "reconnect attempts exhausted \u2014 connection is offline")},
    {Code::WifiLinkClosed, QT_TRANSLATE_NOOP("ConnectionError", "WiFi connection closed")},
    {Code::HttpTimeout, QT_TRANSLATE_NOOP("ConnectionError", "network request stalled")},
    {Code::HttpHostNotFound, QT_TRANSLATE_NOOP("ConnectionError", "plotter address not reachable")},
    {Code::HttpBodyInvalid, QT_TRANSLATE_NOOP("ConnectionError", "plotter sent an invalid response")},
    {Code::HttpError, QT_TRANSLATE_NOOP("ConnectionError", "network request failed")},
    {Code::ResumeRefused, QT_TRANSLATE_NOOP("ConnectionError", "resume did not take effect")},
    {Code::PauseRefused, QT_TRANSLATE_NOOP("ConnectionError", "pause did not take effect")},
    {Code::CancelUnconfirmed,
        QT_TRANSLATE_NOOP("ConnectionError", "could not confirm the cancel took effect")},
    {Code::HomeUnconfirmed, QT_TRANSLATE_NOOP("ConnectionError", "could not confirm homing completed")},
    {Code::HomeRefusedBusy,
        QT_TRANSLATE_NOOP("ConnectionError", "plotter busy: homing did not start, try again")},
};

// The firmware's own short texts for its "error:" numbers. Shown untranslated.
const QHash<int, QString> &firmwareErrorTexts()
{
    // Numbers in the gaps, such as 41 to 59, are still valid errors: describe() then shows the
    // number alone, as in "firmware error 41". An entry added here needs no new enumerator.
    static const QHash<int, QString> table = {
        {1, QStringLiteral("expected command letter")},
        {2, QStringLiteral("bad number format")},
        {3, QStringLiteral("invalid statement")},
        {4, QStringLiteral("negative value")},
        {5, QStringLiteral("setting disabled")},
        {6, QStringLiteral("step pulse too short")},
        {7, QStringLiteral("settings read failed")},
        {8, QStringLiteral("machine not Idle (busy)")},
        {9, QStringLiteral("G-code locked out during alarm/jog")},
        {10, QStringLiteral("soft limit error")},
        {11, QStringLiteral("line overflow")},
        {12, QStringLiteral("max step rate exceeded")},
        {13, QStringLiteral("check door")},
        {14, QStringLiteral("line length exceeded")},
        {15, QStringLiteral("travel exceeded")},
        {16, QStringLiteral("invalid jog command")},
        {17, QStringLiteral("setting disabled (laser)")},
        {18, QStringLiteral("no homing cycles defined")},
        {19, QStringLiteral("single-axis homing not allowed")},
        {20, QStringLiteral("unsupported G-code command")},
        {21, QStringLiteral("modal group violation")},
        {22, QStringLiteral("undefined feed rate")},
        {23, QStringLiteral("command value not integer")},
        {24, QStringLiteral("axis command conflict")},
        {25, QStringLiteral("word repeated")},
        {26, QStringLiteral("no axis words")},
        {27, QStringLiteral("invalid line number")},
        {28, QStringLiteral("value word missing")},
        {29, QStringLiteral("unsupported coordinate system")},
        {30, QStringLiteral("G53 invalid motion mode")},
        {31, QStringLiteral("axis words exist")},
        {32, QStringLiteral("no axis words in plane")},
        {33, QStringLiteral("invalid motion target")},
        {34, QStringLiteral("arc radius error")},
        {35, QStringLiteral("no offsets in plane")},
        {36, QStringLiteral("unused words")},
        {37, QStringLiteral("G43 dynamic axis error")},
        {38, QStringLiteral("max value exceeded")},
        {39, QStringLiteral("P param max exceeded")},
        {40, QStringLiteral("check control pins")},
        {60, QStringLiteral("SD/filesystem failed to mount")},
        {61, QStringLiteral("failed to read file")},
        {62, QStringLiteral("failed to open directory")},
        {63, QStringLiteral("directory not found")},
        {64, QStringLiteral("file is empty")},
        {65, QStringLiteral("file not found")},
        {66, QStringLiteral("failed to open file")},
        {67, QStringLiteral("filesystem is busy")},
        {68, QStringLiteral("failed to delete directory")},
        {69, QStringLiteral("failed to delete file")},
        {70, QStringLiteral("failed to rename file")},
        {80, QStringLiteral("setting number range problem")},
        {81, QStringLiteral("setting string problem (invalid value)")},
        {82, QStringLiteral("failed to create file")},
        {83, QStringLiteral("failed to format filesystem")},
        {90, QStringLiteral("message failed")},
        {100, QStringLiteral("NVS set failed")},
        {101, QStringLiteral("NVS get stats failed")},
        {110, QStringLiteral("authentication failed")},
        {111, QStringLiteral("end of line")},
        {112, QStringLiteral("end of file")},
        {120, QStringLiteral("another interface is busy")},
        {130, QStringLiteral("jog cancelled")},
        {150, QStringLiteral("bad pin specification")},
        {151, QStringLiteral("bad runtime config setting")},
        {152, QStringLiteral("configuration is invalid")},
        {160, QStringLiteral("file upload failed")},
        {161, QStringLiteral("file download failed")},
    };
    return table;
}

// Kept apart from the error table because both number from 1 with different meanings: 9 is a
// failed homing approach here, but a G-code lockout among the errors. Alarms without an entry,
// such as 13, are shown by number only.
const QHash<int, QString> &alarmTexts()
{
    static const QHash<int, QString> table = {
        {1, QStringLiteral("hard limit triggered")},
        {2, QStringLiteral("soft limit exceeded")},
        {3, QStringLiteral("abort during cycle")},
        {4, QStringLiteral("probe fail (initial state)")},
        {5, QStringLiteral("probe fail (no contact)")},
        {6, QStringLiteral("homing fail (reset)")},
        {7, QStringLiteral("homing fail (door)")},
        {8, QStringLiteral("homing fail (pulloff)")},
        {9, QStringLiteral("homing fail (approach)")},
        {10, QStringLiteral("spindle control")},
        {11, QStringLiteral("control pin")},
        {12, QStringLiteral("homing ambiguous switch")},
    };
    return table;
}

// The context string must equal the one in the QT_TRANSLATE_NOOP marks, otherwise the lookup finds
// nothing and the English source text is returned.
QString tr(const char *text)
{
    return QCoreApplication::translate("ConnectionError", text);
}

// "<kind> N: text" when the table knows N, else "<kind> N".
QString numbered(int number, const QHash<int, QString> &table, const char *withText, const char *bare)
{
    // A single lookup serves both the test and the text, and unlike operator[] it cannot add an
    // entry.
    const auto it = table.constFind(number);
    if (it == table.constEnd())
        return tr(bare).arg(number);
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // in a table text would not be taken for a placeholder, as could happen with chained calls.
    // Alarm 1 gives "machine alarm 1: hard limit triggered".
    return tr(withText).arg(QString::number(number), *it);
}

}  // namespace

// The same Qt error means different things before and after the port is open, so the caller has to
// say which phase it was in. Call it only for a real failure: NoError is not singled out and would
// also yield an error code.
ConnectionError::Code ConnectionError::fromSerialPortError(QSerialPort::SerialPortError error, bool opening)
{
    // Once the port is open the kind of error no longer matters: even a PermissionError becomes
    // UsbSerialError.
    if (!opening)
        return Code::UsbSerialError;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return Code::UsbPortNotFound;
    case QSerialPort::PermissionError:
        return Code::UsbPortPermission;
    case QSerialPort::OpenError:
        return Code::UsbPortBusy;
    // Whatever else can go wrong while opening ends up here, including errors a later Qt may add.
    default:
        return Code::UsbPortIoError;
    }
}

ConnectionError::Code ConnectionError::fromSocketError(QAbstractSocket::SocketError error)
{
    // Only a close by the other end counts as a closed link; any other socket error, a refused
    // connection or a failed host lookup included, is reported as unreachable.
    return error == QAbstractSocket::RemoteHostClosedError ? Code::WifiLinkClosed : Code::WifiUnreachable;
}

ConnectionError::Code ConnectionError::fromNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    // A connection closed by the plotter is grouped with refused and not found, so the user sees
    // "plotter address not reachable" for all three.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
        return Code::HttpHostNotFound;
    case QNetworkReply::TimeoutError:
    // Qt reports this when a request is aborted, and the reason for the abort is not visible here:
    // a request cancelled on purpose would read as stalled too, unless the caller filters it out
    // first.
    case QNetworkReply::OperationCanceledError:
        return Code::HttpTimeout;
    default:
        // Covers the remaining errors, among them the ones Qt derives from an HTTP error status.
        return Code::HttpError;
    }
}

std::optional<ConnectionError::Code> ConnectionError::fromFirmwareError(int number)
{
    // The number comes from a received line and can be anything, so it is checked before it is
    // added to a base. Without the upper limit, 1000 would become 3000, a code describe() cannot
    // name.
    if (number < 0 || number >= kErrorEnd)
        return std::nullopt;
    // 9 becomes 1009 and 199 becomes 1199, but 200 becomes 2200, because 1200 is already alarm 0.
    // The results mostly have no enumerator; the cast is still well defined since Code has int as
    // its fixed underlying type.
    return static_cast<Code>((number < kLowErrorEnd ? kErrorBase : kHighErrorBase) + number);
}

std::optional<ConnectionError::Code> ConnectionError::fromAlarm(int number)
{
    // An alarm numbered 100 or more would give 1300 and up, outside the range describe() reads
    // back as alarms.
    if (number < 0 || number >= kAlarmEnd)
        return std::nullopt;
    return static_cast<Code>(kAlarmBase + number);
}

// The number is not padded, and None is not treated specially: it gives "RV-0", so callers that
// want nothing shown must test for it.
QString ConnectionError::displayCode(Code code)
{
    return QStringLiteral("RV-%1").arg(static_cast<int>(code));
}

// Tries the computed ranges first, then None, then the named codes. The ranges do not overlap each
// other or the named failures, so a code can match only one of them.
QString ConnectionError::describe(Code code)
{
    const int value = static_cast<int>(code);
    // The base enumerator itself falls in this range: 1200 reads as "machine alarm 0".
    if (value >= kAlarmBase && value < kAlarmBase + kAlarmEnd) {
        return numbered(value - kAlarmBase, alarmTexts(),
            QT_TRANSLATE_NOOP("ConnectionError", "machine alarm %1: %2"),
            QT_TRANSLATE_NOOP("ConnectionError", "machine alarm %1"));
    }
    const bool lowError = value >= kErrorBase && value < kErrorBase + kLowErrorEnd;
    // Starts at 2200, not 2000, because fromFirmwareError() puts numbers below 200 in the low
    // range. Codes 2000 to 2199 are never produced there and fall through to the general text at
    // the end.
    const bool highError = value >= kHighErrorBase + kLowErrorEnd && value < kHighErrorBase + kErrorEnd;
    if (lowError || highError) {
        // Takes off the base that was added: 1009 gives 9 and 2200 gives 200, so both ranges can
        // share one table.
        return numbered(value - (lowError ? kErrorBase : kHighErrorBase), firmwareErrorTexts(),
            QT_TRANSLATE_NOOP("ConnectionError", "firmware error %1: %2"),
            QT_TRANSLATE_NOOP("ConnectionError", "firmware error %1"));
    }
    if (code == Code::None)
        return QString();
    // A linear search is enough for a table this short that is read only when a failure is shown.
    for (const CodeSummary &entry : kSummaries) {
        if (entry.code == code)
            return tr(entry.summary);
    }
    // Reached by a code without a summary. An enumerator added without an entry in the table
    // compiles without complaint and shows up as this text.
    return tr(QT_TRANSLATE_NOOP("ConnectionError", "connection error"));
}

}  // namespace rv::plotter
