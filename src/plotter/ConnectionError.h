#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <optional>

namespace rv::plotter {

// The one numbering of plotter-link failures a user may have to act on, with
// the texts shown for them ("RV-<code>" and a one-line summary). Firmware
// "error:" numbers map to 1000 + N below 200 and to 2000 + N from 200 to 999,
// "ALARM:" numbers 0 to 99 to 1200 + N, so the ranges never overlap and the
// last three digits show the firmware's number; those codes are integers
// outside the named enumerators.
class ConnectionError
{
    Q_GADGET

public:
    enum class Code : int {
        None = 0,
        UsbPortNotFound = 101,
        UsbPortBusy = 102,
        UsbPortPermission = 103,
        UsbPortIoError = 104,
        ProbeMute = 201,
        ProbeNonPlotter = 202,
        ProbeQuarantined = 203,
        ProbeRecoveryFailed = 204,
        ProbeInputUnresponsive = 205,
        UsbCommandTimeout = 301,
        UsbUnplugged = 302,
        UsbSerialError = 303,
        UsbXModemFailed = 304,
        UsbLivenessSilent = 305,
        UploadChecksumMismatch = 306,
        UsbCommandDropped = 307,
        UsbCommandFailed = 308,
        WifiUnreachable = 501,
        WifiKeepaliveDrop = 502,
        WifiReconnectExhausted = 503,
        WifiLinkClosed = 504,
        HttpTimeout = 601,
        HttpHostNotFound = 602,
        HttpBodyInvalid = 603,
        HttpError = 604,
        ResumeRefused = 701,
        PauseRefused = 702,
        CancelUnconfirmed = 703,
        HomeUnconfirmed = 704,
        HomeRefusedBusy = 705,
        FirmwareErrorBase = 1000,
        FirmwareAlarmBase = 1200,
        FirmwareHighErrorBase = 2000,
    };
    Q_ENUM(Code)

    static Code fromSerialPortError(QSerialPort::SerialPortError error, bool opening);
    static Code fromSocketError(QAbstractSocket::SocketError error);
    static Code fromNetworkError(QNetworkReply::NetworkError error);
    // No code for a number outside the firmware's ranges (negative, too large).
    static std::optional<Code> fromFirmwareError(int number);
    static std::optional<Code> fromAlarm(int number);

    static QString displayCode(Code code);
    // Null for None; firmware and alarm texts are inserted untranslated.
    static QString describe(Code code);
};

}  // namespace rv::plotter
