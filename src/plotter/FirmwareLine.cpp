/*
 * Turns one raw line from the controller into a FirmwareLine by testing it against prefixes,
 * substrings and patterns in a fixed order; the first test that fits decides. The order carries
 * meaning, since several specific notices share their opening with the broad error and info
 * prefixes tested near the end. Small helpers build the result: make sets the kind, withText adds
 * a message, and firmwareError and alarm add a number. Apart from the patterns, which are built
 * once and kept, nothing is remembered between calls.
 */
#include "plotter/FirmwareLine.h"

#include "plotter/CompiledPattern.h"

#include <QRegularExpression>

#include <array>
#include <optional>
#include <string_view>

namespace rv::plotter {

namespace {

using namespace std::string_view_literals;

// Matches a tag such as "(FW:v2.9.9)" anywhere in the line and captures "v2.9.9". The static is
// built on the first call and reused, so a received line doesn't pay for compiling it again.
const QRegularExpression &fwTagPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(\(FW:(v[\d.]+)\))"));
    return re;
}

// The text before the firmware name may not contain "]", so the match can't run past the end of
// the [VER:] bracket. The capture stops at the first character that is neither digit nor dot:
// "v2.9.9:" gives "v2.9.9".
const QRegularExpression &verLinePattern()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral(R"(\[VER:[^\]]*Tovera Firmware (v[\d.]+))"));
    return re;
}

const QRegularExpression &errorNumberPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(\[MSG:ERR:\s*(\d+))"));
    return re;
}

// The reply can hold several lines, so the pattern may start after a newline as well as at the
// beginning. Excluding CR and LF keeps the name and the version on that same line.
const QRegularExpression &espVersionPattern()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral(R"((?:^|\n)FW version: [^\r\n]*?Tovera Firmware (v[\d.]+))"));
    return re;
}

// The view is built from pointer and size, so nothing is copied and the prefix needs no
// terminating zero.
bool startsWith(const QByteArray &line, std::string_view prefix)
{
    return line.startsWith(QByteArrayView(prefix.data(), qsizetype(prefix.size())));
}

bool contains(const QByteArray &line, std::string_view part)
{
    return line.contains(QByteArrayView(part.data(), qsizetype(part.size())));
}

// The message after a prefix, ending before the line's last "]" when that
// bracket lies at or after the end of the prefix.
QString messageText(const QByteArray &line, qsizetype prefixLength)
{
    // Searching from the end keeps brackets that belong to the message: "[MSG:INSTR:Load [A3]
    // sheet]" gives "Load [A3] sheet".
    const qsizetype bracket = line.lastIndexOf(']');
    const qsizetype end = bracket >= prefixLength ? bracket : line.size();
    return QString::fromUtf8(line.mid(prefixLength, end - prefixLength));
}

FirmwareLine make(FirmwareLineKind kind)
{
    FirmwareLine result;
    result.kind = kind;
    // A ScanLine counts as recognised too; Unrecognised is the one kind that doesn't.
    result.recognised = kind != FirmwareLineKind::Unrecognised;
    return result;
}

FirmwareLine withText(FirmwareLineKind kind, QString text)
{
    FirmwareLine result = make(kind);
    result.text = std::move(text);
    return result;
}

struct PlainPrefix
{
    std::string_view prefix;
    FirmwareLineKind kind;
};

// Steps 5 to 10: prefixes that decide the kind alone.
constexpr std::array kPlainNotices {
    PlainPrefix {"[MSG:INFO: Homing done]"sv, FirmwareLineKind::HomingDone},
    PlainPrefix {"[MSG:INFO: Reset during file job"sv, FirmwareLineKind::FileJobReset},
    PlainPrefix {"[MSG:INFO: File stopped"sv, FirmwareLineKind::FileStopped},
    PlainPrefix {"[MSG:INFO: Run file closed]"sv, FirmwareLineKind::RunFileClosed},
    PlainPrefix {"[MSG:INFO: uploadEnd, no error"sv, FirmwareLineKind::UploadEnd},
    PlainPrefix {"[MSG:INFO: Upload not enough space"sv, FirmwareLineKind::UploadNoSpace},
};

// Steps 12 to 14: notices that carry a file name.
constexpr std::array kFileNotices {
    PlainPrefix {"[MSG:INFO: Unhomed - homing before file run: "sv, FirmwareLineKind::HomingBeforeRun},
    PlainPrefix {"[MSG:INFO: Auto-home before remote file run: "sv, FirmwareLineKind::HomingBeforeRun},
    PlainPrefix {"[MSG:INFO: Running file after homing: "sv, FirmwareLineKind::RunningAfterHoming},
    PlainPrefix {"[MSG:ERR: Cannot open SD file after homing: "sv, FirmwareLineKind::OpenAfterHomingFailed},
};

constexpr std::array kBootPrefixes {"ESP-ROM:"sv, "rst:0x"sv, "ets "sv, "Rebooting..."sv};
constexpr std::array kInfoPrefixes {"[VER:"sv, "[OPT:"sv, "[MSG:INFO:"sv, "[MSG:WARN:"sv};

constexpr std::string_view kInstrClear = "[MSG:INSTRCLR]";
constexpr std::string_view kInstr = "[MSG:INSTR:";
constexpr std::string_view kSizeMismatch = "[MSG:INFO: Upload failed - size mismatch - exp ";
constexpr std::string_view kError = "[MSG:ERR:";
constexpr std::string_view kAlarm = "ALARM:";

// Tries the tag first and the [VER:] form second. A line with neither gives nullopt, which lets
// classification go on to the later tests.
std::optional<QString> firmwareVersion(const QByteArray &line)
{
    const QString text = QString::fromUtf8(line);
    QRegularExpressionMatch match = fwTagPattern().match(text);
    if (!match.hasMatch())
        match = verLinePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// An error that doesn't begin with a number keeps the default number, -1. "[MSG:ERR: 20]" gives 20
// and is the one number that sets unsupportedCommand.
FirmwareLine firmwareError(const QByteArray &line)
{
    FirmwareLine result = make(FirmwareLineKind::FirmwareError);
    const QRegularExpressionMatch match = errorNumberPattern().match(QString::fromUtf8(line));
    if (!match.hasMatch())
        return result;
    // Digits too many for a number are no number: reading them as 0 would
    // name an error the firmware never reported.
    bool fits = false;
    const int number = match.capturedView(1).toInt(&fits);
    result.number = fits ? number : -1;
    result.unsupportedCommand = result.number == 20;
    return result;
}

FirmwareLine alarm(const QByteArray &line)
{
    FirmwareLine result = make(FirmwareLineKind::AlarmLine);
    bool ok = false;
    // "ALARM:9" gives 9; an empty rest, or one that isn't entirely a decimal number, gives -1.
    const int number = QString::fromUtf8(line.mid(qsizetype(kAlarm.size()))).trimmed().toInt(&ok, 10);
    result.number = ok ? number : -1;
    return result;
}

template <typename List> bool startsWithAny(const QByteArray &line, const List &prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (startsWith(line, prefix))
            return true;
    }
    return false;
}

}  // namespace

FirmwareLine classifyFirmwareLine(const QByteArray &line, int scanPhase)
{
    if (startsWith(line, kInstrClear))
        return make(FirmwareLineKind::PauseInstructionClear);
    if (startsWith(line, kInstr))
        return withText(FirmwareLineKind::PauseInstruction, messageText(line, qsizetype(kInstr.size())));
    // Looks anywhere in the line, so it has to follow the pause instructions, whose free text
    // could contain the same letters.
    if (contains(line, "MPos"))
        return make(FirmwareLineKind::StatusReport);
    // Comes before the boot and info tests, so that a [VER:] line naming the firmware version
    // isn't reduced to an InfoLine.
    if (std::optional<QString> version = firmwareVersion(line)) {
        FirmwareLine result = make(FirmwareLineKind::FirmwareVersion);
        result.version = *version;
        return result;
    }
    // These notices begin with "[MSG:INFO:" as well and would become plain InfoLines if
    // kInfoPrefixes were tested first.
    for (const PlainPrefix &notice : kPlainNotices) {
        if (startsWith(line, notice.prefix))
            return make(notice.kind);
    }
    if (startsWith(line, kSizeMismatch)) {
        const QString message = messageText(line, qsizetype(kSizeMismatch.size()));
        // Keeps the first word after the prefix only: a message of "1200 got 900" gives "1200".
        return withText(FirmwareLineKind::UploadSizeMismatch, message.section(QLatin1Char(' '), 0, 0));
    }
    // One of these prefixes begins with "[MSG:ERR:", so the loop must run before the kError test;
    // otherwise a failed open after homing would be classified as a FirmwareError.
    for (const PlainPrefix &notice : kFileNotices) {
        if (startsWith(line, notice.prefix))
            return withText(notice.kind, messageText(line, qsizetype(notice.prefix.size())));
    }
    if (contains(line, " file job succeeded"))
        return make(FirmwareLineKind::FileJobSucceeded);
    if (startsWith(line, kError))
        return firmwareError(line);
    if (startsWith(line, kAlarm))
        return alarm(line);
    // A "Grbl " greeting counts only together with the second marker in the same line, while a
    // boot prefix is enough alone.
    if ((startsWith(line, "Grbl ") && contains(line, "[FluidNC")) || startsWithAny(line, kBootPrefixes))
        return make(FirmwareLineKind::BootBanner);
    if (startsWithAny(line, kInfoPrefixes))
        return make(FirmwareLineKind::InfoLine);
    return make(scanPhase == 1 ? FirmwareLineKind::ScanLine : FirmwareLineKind::Unrecognised);
}

bool isKnownRunRefusal(const QByteArray &line)
{
    constexpr std::array kRefusals {
        "Busy"sv, "Alarm"sv, "Cannot prepare file to run"sv, "SD card not present or failed to mount"sv};
    for (std::string_view refusal : kRefusals) {
        // Equal size plus a matching prefix makes this an exact, case-sensitive comparison:
        // "Alarm" is a refusal, "ALARM:1" is not.
        if (line.size() == qsizetype(refusal.size()) && startsWith(line, refusal))
            return true;
    }
    return false;
}

QString parseEspFirmwareVersion(const QByteArray &reply)
{
    const QRegularExpressionMatch match = espVersionPattern().match(QString::fromUtf8(reply));
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace rv::plotter
