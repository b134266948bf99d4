/*
 * Checks how single lines from the plotter firmware are turned into a kind, a text, a version and
 * a number, and how two neighbouring parsers treat refusals and version replies. One table feeds
 * the classifier, giving each line together with the scan phase it arrives in and every field
 * expected back. The other tests cover UTF-8 payloads, the exact matching of run refusals, and the
 * search for a version in a reply of several lines.
 */
#include <gtest/gtest.h>

#include "plotter/FirmwareLine.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::classifyFirmwareLine;
using rv::plotter::FirmwareLine;
using rv::plotter::FirmwareLineKind;
using rv::plotter::isKnownRunRefusal;
using rv::plotter::parseEspFirmwareVersion;

namespace {

using K = FirmwareLineKind;

// One line and the whole result expected for it. A number of -1 stands for no usable number, and
// an empty text or version means the line carries none.
struct Case
{
    const char *line;
    int scanPhase;
    K kind;
    QString text;
    QString version;
    int number;
    bool unsupported;
};

// Near misses sit beside the plain cases. An instruction ends at its first closing bracket, so
// "swap [pen] now" yields "swap [pen", while a line without one is kept to its end. A status
// report stays a status report even with a version in it. 2147483647 is the largest number
// accepted and 2147483648 gives -1. A minus sign is refused after ERR but kept after ALARM, where
// -5 comes back as -5. "ok" is a scan line in phase 1 only.
const Case kCases[] = {
    {"[MSG:INSTRCLR]", 0, K::PauseInstructionClear, {}, {}, -1, false},
    {"[MSG:INSTR: Load the red pen]", 0, K::PauseInstruction, " Load the red pen", {}, -1, false},
    {"[MSG:INSTR:]", 0, K::PauseInstruction, "", {}, -1, false},
    {"[MSG:INSTR:swap [pen] now", 0, K::PauseInstruction, "swap [pen", {}, -1, false},
    {"[MSG:INSTR:no bracket", 0, K::PauseInstruction, "no bracket", {}, -1, false},
    {"<Idle|MPos:0.000,0.000,0.000|FS:0,0> (FW:v2.1.0)", 0, K::StatusReport, {}, {}, -1, false},
    {"<Run|MPos:1.0,2.0,0.0|FS:100,0|Ov:100,100,100>", 1, K::StatusReport, {}, {}, -1, false},
    {"[MSG:INFO: booted (FW:v2.11.5)]", 0, K::FirmwareVersion, {}, "v2.11.5", -1, false},
    {"[VER:3.7 Tovera Firmware v2.11.5:]", 0, K::FirmwareVersion, {}, "v2.11.5", -1, false},
    {"[VER:3.7 FluidNC v3.7.8:]", 0, K::InfoLine, {}, {}, -1, false},
    {"[MSG:INFO: Homing done]", 0, K::HomingDone, {}, {}, -1, false},
    {"[MSG:INFO: Reset during file job at line 4]", 0, K::FileJobReset, {}, {}, -1, false},
    {"[MSG:INFO: File stopped by user]", 0, K::FileStopped, {}, {}, -1, false},
    {"[MSG:INFO: Run file closed]", 0, K::RunFileClosed, {}, {}, -1, false},
    {"[MSG:INFO: uploadEnd, no error]", 0, K::UploadEnd, {}, {}, -1, false},
    {"[MSG:INFO: Upload not enough space]", 0, K::UploadNoSpace, {}, {}, -1, false},
    {"[MSG:INFO: Upload failed - size mismatch - exp 2048 got 1024]", 0, K::UploadSizeMismatch, "2048", {},
        -1, false},
    {"[MSG:INFO: Upload failed - size mismatch - exp 4096]", 0, K::UploadSizeMismatch, "4096", {}, -1, false},
    {"[MSG:INFO: Unhomed - homing before file run: art/cat.gcode]", 0, K::HomingBeforeRun, "art/cat.gcode",
        {}, -1, false},
    {"[MSG:INFO: Auto-home before remote file run: dog.gcode]", 0, K::HomingBeforeRun, "dog.gcode", {}, -1,
        false},
    {"[MSG:INFO: Running file after homing: cat.gcode]", 0, K::RunningAfterHoming, "cat.gcode", {}, -1,
        false},
    {"[MSG:ERR: Cannot open SD file after homing: cat.gcode]", 0, K::OpenAfterHomingFailed, "cat.gcode", {},
        -1, false},
    {"[MSG:ERR: sd file job succeeded]", 0, K::FileJobSucceeded, {}, {}, -1, false},
    {"ALARM: file job succeeded", 0, K::FileJobSucceeded, {}, {}, -1, false},
    {"[MSG:ERR: 20]", 0, K::FirmwareError, {}, {}, 20, true},
    {"[MSG:ERR:7 Homing fail]", 0, K::FirmwareError, {}, {}, 7, false},
    {"[MSG:ERR: no number]", 0, K::FirmwareError, {}, {}, -1, false},
    {"[MSG:ERR: 99999999999]", 0, K::FirmwareError, {}, {}, -1, false},
    {"[MSG:ERR: 2147483648]", 0, K::FirmwareError, {}, {}, -1, false},
    {"[MSG:ERR: 2147483647]", 0, K::FirmwareError, {}, {}, 2147483647, false},
    {"[MSG:ERR: -5]", 0, K::FirmwareError, {}, {}, -1, false},
    {"ALARM:2147483648", 0, K::AlarmLine, {}, {}, -1, false},
    {"ALARM:-5", 0, K::AlarmLine, {}, {}, -5, false},
    {"ALARM: 9 ", 0, K::AlarmLine, {}, {}, 9, false},
    {"ALARM:9x", 0, K::AlarmLine, {}, {}, -1, false},
    {"ALARM:", 0, K::AlarmLine, {}, {}, -1, false},
    {"Grbl 3.7 [FluidNC v3.7.8 (wifi) '$' for help]", 0, K::BootBanner, {}, {}, -1, false},
    {"Grbl 1.1h ['$' for help]", 0, K::Unrecognised, {}, {}, -1, false},
    {"Grbl 1.1h ['$' for help]", 1, K::ScanLine, {}, {}, -1, false},
    {"ESP-ROM:esp32s3-20210327", 0, K::BootBanner, {}, {}, -1, false},
    {"rst:0x1 (POWERON),boot:0x8 (SPI_FAST_FLASH_BOOT)", 0, K::BootBanner, {}, {}, -1, false},
    {"ets Jun  8 2016 00:22:57", 0, K::BootBanner, {}, {}, -1, false},
    {"Rebooting...", 0, K::BootBanner, {}, {}, -1, false},
    {"[OPT:VNMZHSL,35,255]", 0, K::InfoLine, {}, {}, -1, false},
    {"[MSG:WARN: low voltage]", 0, K::InfoLine, {}, {}, -1, false},
    {"ok", 1, K::ScanLine, {}, {}, -1, false},
    {"ok", 0, K::Unrecognised, {}, {}, -1, false},
    {"ok", 2, K::Unrecognised, {}, {}, -1, false},
    {"ok", 3, K::Unrecognised, {}, {}, -1, false},
};

}  // namespace

TEST(FirmwareLineTest, ClassifiesTheFirmwareLines)
{
    for (const Case &c : kCases) {
        // The phase belongs in the trace because the same line occurs with several phases: "ok"
        // appears with 0, 1, 2 and 3.
        SCOPED_TRACE(std::string(c.line) + " phase " + std::to_string(c.scanPhase));
        const FirmwareLine line = classifyFirmwareLine(QByteArray(c.line), c.scanPhase);
        EXPECT_EQ(int(line.kind), int(c.kind));
        // The table has no column for this flag; it must be false for Unrecognised and true for
        // every other kind.
        EXPECT_EQ(line.recognised, c.kind != K::Unrecognised);
        // QString treats null and empty as equal here, so {} and "" in the table expect the same
        // thing.
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.number, c.number);
        EXPECT_EQ(line.unsupportedCommand, c.unsupported);
    }
}

TEST(FirmwareLineTest, PayloadTextsAreUtf8)
{
    // The two bytes c3 a4 must become the single character ä; read as Latin-1 they would give two
    // characters.
    const FirmwareLine line = classifyFirmwareLine("[MSG:INSTR:Stift wechseln \xc3\xa4]", 0);
    EXPECT_EQ(line.text, QStringLiteral("Stift wechseln ä"));
}

TEST(FirmwareLineTest, RunRefusalsAreExact)
{
    for (const char *line :
        {"Busy", "Alarm", "Cannot prepare file to run", "SD card not present or failed to mount"})
        EXPECT_TRUE(isKnownRunRefusal(line)) << line;
    // A space at either end, another letter case, a mere beginning of a known text and an empty
    // line are all refused, so callers must not expect any trimming.
    for (const char *line : {"Busy ", " Busy", "busy", "ALARM", "Cannot prepare file", ""})
        EXPECT_FALSE(isKnownRunRefusal(line)) << line;
}

TEST(FirmwareLineTest, EspFirmwareVersion)
{
    // The version ends at the space, so "(main)" is not part of it.
    EXPECT_EQ(parseEspFirmwareVersion("Chip ID: 1234\nFW version: Tovera Firmware v2.1.0 (main)\nok\n"),
        QStringLiteral("v2.1.0"));
    // Text may stand between the label and the firmware name, and the first matching line wins:
    // v2.1.0 is returned, not v9.
    EXPECT_EQ(
        parseEspFirmwareVersion("FW version: 3.7 # Tovera Firmware v2.1.0\nFW version: Tovera Firmware v9\n"),
        QStringLiteral("v2.1.0"));
    // The label must begin a line and the firmware name must follow on that same line. The fourth
    // reply splits them over two lines and the fifth puts "Note" before the label, so neither
    // gives a version.
    for (const char *reply : {"Chip ID: 1234\nok\n", "FW version: FluidNC v3.7.8\n", "ok",
             "FW version: x\nTovera Firmware v2.1.0\n", "Note FW version: Tovera Firmware v2.1.0\n"}) {
        SCOPED_TRACE(reply);
        const QString version = parseEspFirmwareVersion(reply);
        // No match gives a null string, which is stricter than an empty one.
        EXPECT_TRUE(version.isNull());
    }
}
