#pragma once

#include <QByteArray>
#include <QString>

namespace rv::plotter {

// What one line of the controller firmware means to the plotter link.
enum class FirmwareLineKind : int {
    PauseInstruction = 0,
    PauseInstructionClear = 1,
    StatusReport = 2,
    FirmwareVersion = 3,
    HomingDone = 4,
    FileJobReset = 5,
    FileStopped = 6,
    RunFileClosed = 7,
    UploadEnd = 8,
    UploadNoSpace = 9,
    UploadSizeMismatch = 10,
    HomingBeforeRun = 11,
    RunningAfterHoming = 12,
    OpenAfterHomingFailed = 13,
    FileJobSucceeded = 14,
    FirmwareError = 15,
    AlarmLine = 16,
    BootBanner = 17,
    InfoLine = 18,
    ScanLine = 19,
    Unrecognised = 20,
};

struct FirmwareLine
{
    FirmwareLineKind kind = FirmwareLineKind::Unrecognised;
    bool recognised = false;
    QString version;
    QString text;
    qint32 number = -1;
    bool unsupportedCommand = false;
};

// Classifies one received line (without its ending). scanPhase is 1 while the
// link scans the card, 2 while uploading, 3 while completing, else 0; only 1
// changes the result (unknown lines become ScanLine).
FirmwareLine classifyFirmwareLine(const QByteArray &line, int scanPhase);

// True when the whole line is one of the firmware's plain refusals of a run.
bool isKnownRunRefusal(const QByteArray &line);

// The firmware version ("v" with digits and dots) from an "[ESP800]" reply,
// or a null string when the reply names none.
QString parseEspFirmwareVersion(const QByteArray &reply);

}  // namespace rv::plotter
