/*
 * Feeds controller output to a JNetworkManager over a simulated USB link and checks what it makes
 * of it: machine state, progress, pause instructions, plot start and end, and connection errors.
 * Status frames go in through the fixture's frame(), other lines through sim.send(), whose effect
 * arrives later and has to be waited for. The opposite direction is read from simLines(), which
 * shows the commands that reached the controller. LinkProbe gives access to the inner queue, gate,
 * receive path and timings.
 */
#include <QDir>

#include "LinkProbe.h"
#include "LinkManagerFixture.h"
#include "plotter/QueuedCommand.h"
#include "plotter/ReceivePath.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/UsbLink.h"
#include "plottersim/BootOutput.h"

using rv::plotter::JNetworkManager;
using rv::plotter::QueuedCommand;
using rv::plotter::UsbPayload;

using rv::plotter::MachineState;
using rv::plottersim::SimStatus;

namespace {

// A missing percent is not the same as "0": without one the frame carries no card job, which is
// what the tests on plots ending rely on. The percentage is text, so a test decides exactly which
// digits are sent.
SimStatus status(const QByteArray &state, std::optional<QByteArray> percent = {}, const QByteArray &file = {},
    const QByteArray &pins = {})
{
    SimStatus s;
    s.state = state;
    s.sdPercent = std::move(percent);
    s.sdFile = file;
    s.pins = pins;
    return s;
}

// The line must bring its own line end, because it goes into the payload unchanged; only the label
// is trimmed. The command is finished by an "ok" from the controller.
QueuedCommand usbCommand(const QByteArray &line)
{
    QueuedCommand command;
    UsbPayload payload;
    payload.line = line;
    payload.terminator = "ok";
    command.payload = payload;
    command.label = QString::fromUtf8(line.trimmed());
    return command;
}

// Compares whole lines, line end included: "$H" would not match "$H\n".
int countOf(const QList<QByteArray> &lines, const QByteArray &line)
{
    return int(std::count(lines.cbegin(), lines.cend(), line));
}

}  // namespace

using JNetworkManagerReceive = LinkManagerFixture;

TEST_F(JNetworkManagerReceive, FramesDriveStateProgressAndReportInterval)
{
    QSignalSpy started(&manager, &JNetworkManager::plotStarted);
    QSignalSpy fresh(&manager, &JNetworkManager::freshStatusReportReceived);

    frame(status("Idle"));
    EXPECT_EQ(manager.machineStat(), "Idle");

    // One frame sets several things: "Run" is shown as "Plotting", the "/sd/" prefix is dropped
    // from the file name, and 42.5 stays exact in drawProgress while the text rounds it to "43%".
    frame(status("Run", "42.5", "/sd/job.gcode"));
    EXPECT_EQ(manager.machineStat(), "Plotting");
    EXPECT_TRUE(manager.plotterBusy());
    EXPECT_EQ(manager.currentSdFile(), "job.gcode");
    EXPECT_FLOAT_EQ(manager.drawProgress(), 42.5f);
    EXPECT_EQ(manager.plotProgressText(), "43%");
    EXPECT_FALSE(manager.drawProgressIndeterminate());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), "job.gcode");
    // The busy switch reached the controller, which now reports every 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.reportIntervalMs() == 2000; }, 2000));

    // Sent before the Hold frame, because the instruction has to be known when the pause begins
    // and has to survive it.
    sim.send("[MSG:INSTR:Change to the red pen]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.pauseInstruction().isEmpty(); }, 2000));
    // Cleared so that last() below can only come from the Hold frame.
    fresh.clear();
    frame(status("Hold:0", "50", "/sd/job.gcode", "Q"));
    EXPECT_EQ(manager.machineStat(), "Paused");
    // The signal carries the firmware's own word without the ":0" after it, whereas machineStat
    // gives the display text "Paused".
    EXPECT_EQ(fresh.last().at(0).toString(), "Hold");
    EXPECT_EQ(fresh.last().at(1).value<JNetworkManager::Transport>(), JNetworkManager::USB);
    EXPECT_TRUE(LinkProbe::receivePath(manager).statusPinQ());
    EXPECT_EQ(manager.pauseInstruction(), "Change to the red pen");

    // Leaving the pause drops the instruction, and no longer being busy sets the report interval
    // back from 2000 to 250 ms.
    frame(status("Idle", "50", "/sd/job.gcode"));
    EXPECT_EQ(manager.machineStat(), "Idle");
    EXPECT_TRUE(manager.pauseInstruction().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.reportIntervalMs() == 250; }, 2000));

    // Run -> Hold changed nothing on the controller: one switch each way.
    const QList<QByteArray> lines = simLines();
    EXPECT_EQ(countOf(lines, "$Report/Interval=2000\n"), 1);
    EXPECT_EQ(countOf(lines, "$Report/Interval=250\n"), 1);
}

TEST_F(JNetworkManagerReceive, ThirdIdleFrameWithoutCardJobEndsThePlot)
{
    QSignalSpy ended(&manager, &JNetworkManager::plotEnded);
    frame(status("Run", "99", "/sd/job.gcode"));
    // The first two Idle frames without a percentage leave the job in place, so a short gap
    // between reports does not end a plot. The third clears the file, and plotEnded still names
    // it.
    frame(status("Idle"));
    frame(status("Idle"));
    EXPECT_EQ(manager.currentSdFile(), "job.gcode");
    EXPECT_TRUE(ended.isEmpty());
    frame(status("Idle"));
    EXPECT_TRUE(manager.currentSdFile().isEmpty());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), "job.gcode");
}

TEST_F(JNetworkManagerReceive, IdleCardCheckEndsThePlotAfterItsInterval)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // Shortened so that the timed check fires during the test. Just one Idle frame is sent, so the
    // rule of three frames cannot be what ends the plot here.
    tuning.idleCardCheckMs = 150;
    LinkProbe::setTuning(manager, tuning);
    QSignalSpy ended(&manager, &JNetworkManager::plotEnded);
    frame(status("Run", "99", "/sd/job.gcode"));
    frame(status("Idle"));
    ASSERT_TRUE(ended.wait(2000));
    EXPECT_TRUE(manager.currentSdFile().isEmpty());
}

TEST_F(JNetworkManagerReceive, FrameSplitOverChunksComesBeforeTheOkOfTheSecond)
{
    QStringList order;
    QObject::connect(&manager, &JNetworkManager::freshStatusReportReceived, [&] { order << "frame"; });
    // The controller stays quiet on the command; the reply comes with the frame.
    sim.script().when(QStringLiteral("^G4 P0$"), {});
    QObject::connect(LinkProbe::usbQueue(manager), &rv::plotter::CommandQueueBase::commandCompleted,
        [&](quint64, bool success) { order << (success ? "ok" : "failed"); });
    LinkProbe::usbQueue(manager)->enqueue(usbCommand("G4 P0\n"));
    // The command must have reached the controller first, so that the "ok" sent later has a
    // command waiting for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(simLines(), "G4 P0\n") == 1; }, 2000));

    const QByteArray bytes = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\nok\r\n";
    // The first 17 bytes are "<Idle|MPos:0.000,", which breaks off inside the position. Nothing
    // may be reported from that half.
    sim.send(bytes.left(17));
    QTest::qWait(60);
    EXPECT_TRUE(order.isEmpty());
    // The second chunk completes the frame and brings the "ok" with it. Handling has to follow the
    // order of the bytes, so that a finished command finds the state already updated.
    sim.send(bytes.mid(17));
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 2000));
    EXPECT_EQ(order, QStringList({"frame", "ok"}));
}

TEST_F(JNetworkManagerReceive, UnframedFloodIsDroppedOnceAndTheNextOkIsHandled)
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture; a static can
    // be used without capturing. It is set to zero again in case the test runs more than once in
    // one process.
    static int floodWarnings = 0;
    floodWarnings = 0;
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg && text.contains(QLatin1String("USB RX assembly exceeded")))
                  ++floodWarnings;
          });
    bool completed = false;
    sim.script().when(QStringLiteral("^G4 P0$"), {});
    QObject::connect(LinkProbe::usbQueue(manager), &rv::plotter::CommandQueueBase::commandCompleted,
        [&](quint64, bool success) { completed = success; });
    LinkProbe::usbQueue(manager)->enqueue(usbCommand("G4 P0\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(simLines(), "G4 P0\n") == 1; }, 2000));

    // Given straight to the receive path as one block of 9000 bytes without a line end. The limit
    // has to discard it with a single warning.
    LinkProbe::receivePath(manager).take(QByteArray(9000, 'x'), rv::plotter::Usb);
    // If any of the flood stayed in the buffer, this reply would be glued to it, would no longer
    // read as "ok", and the command would not complete.
    sim.send("ok\n");
    // An EXPECT and not an ASSERT, so that the message handler is put back even when the reply was
    // missed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return completed; }, 2000));
    qInstallMessageHandler(previous);
    EXPECT_EQ(floodWarnings, 1);
}

TEST_F(JNetworkManagerReceive, ProgressTextShowsElapsedTimeWithoutFreshPercentage)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // After 20 ms without a new percentage the manager stops trusting the old one, and the text
    // changes from a percentage to the elapsed time.
    tuning.progressHoldMs = 20;
    LinkProbe::setTuning(manager, tuning);
    frame(status("Run", "10", "/sd/job.gcode"));
    QSignalSpy display(&manager, &JNetworkManager::plotProgressDisplayChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.drawProgressIndeterminate(); }, 2000));

    // Part seconds are cut off, not rounded: 999 ms is still "0:00", and 3,599,999 ms is "59:59".
    // One millisecond more reaches the hour, and the text gains a third field.
    struct Case
    {
        qint64 elapsedMs;
        const char *text;
    } cases[] = {{0, "0:00"}, {999, "0:00"}, {61'000, "1:01"}, {3'599'999, "59:59"}, {3'600'000, "1:00:00"}};
    const qint64 start = clockMs;
    for (const Case &c : cases) {
        // The elapsed time follows clockMs, so a whole hour is tested without waiting for it.
        clockMs = start + c.elapsedMs;
        EXPECT_EQ(manager.plotProgressText(), c.text) << c.elapsedMs;
    }
}

TEST_F(JNetworkManagerReceive, CardJobMessagesEndTheWishToPlotThePauseAndThePlot)
{
    QSignalSpy homed(&manager, &JNetworkManager::homedChanged);
    QSignalSpy succeeded(&manager, &JNetworkManager::plotSucceeded);
    QSignalSpy ended(&manager, &JNetworkManager::plotEnded);
    frame(status("Run", "10", "/sd/job.gcode"));
    sim.send("[MSG:INSTR:Change to the red pen]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.pauseInstruction().isEmpty(); }, 2000));

    // No upload is running: a stopped job ends the wish to plot and the pause.
    manager.setAutoTriggerPlotRequested(true);
    sim.send("[MSG:INFO: File stopped by user]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.autoTriggerPlotRequested(); }, 2000));
    EXPECT_TRUE(manager.pauseInstruction().isEmpty());

    sim.send("[MSG:INFO: Homing done]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.homed(); }, 2000));
    ASSERT_EQ(homed.size(), 1);
    EXPECT_TRUE(homed.at(0).at(0).toBool());

    // The job's success names the file that ran, then the plot ends.
    sim.send("[MSG:ERR: sd file job succeeded]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.currentSdFile().isEmpty(); }, 2000));
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_EQ(succeeded.at(0).at(0).toString(), "job.gcode");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), "job.gcode");

    // A reset that interrupts a job is recognised from this message alone, without the start
    // banner.
    sim.send("[MSG:INFO: Reset during file job at line 4]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineState() == MachineState::Reboot; }, 2000));
}

TEST_F(JNetworkManagerReceive, BannerOfAnUnexpectedRebootAsksForReportsAgain)
{
    // Puts the manager in a known running state, so that the banner can only mean that the
    // controller has started again.
    frame(status("Idle"));
    sim.send("Grbl 3.7 [FluidNC v3.7.8 (wifi) '$' for help]\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineState() == MachineState::Reboot; }, 2000));
    // A restarted controller has lost what it was told, so one status query and one report
    // interval are sent, each exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(simLines(), "?\n") == 1; }, 2000));
    EXPECT_EQ(countOf(simLines(), "$Report/Interval=250\n"), 1);
}

TEST_F(JNetworkManagerReceive, BootOutputHoldsWritesUntilTheFirmwareSpeaks)
{
    // A controller that reboots on its own prints its ROM lines first.
    sim.send(rv::plottersim::boot::romLines());
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::usbLink(manager).bootQuiet(); }, 2000));
    EXPECT_TRUE(LinkProbe::usbLink(manager).isWriteHeld());
    // A refused write returns false and is not kept for later: the same line is written again
    // below, and the controller sees it once in all.
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("$H\n"), 3));
    // Polling while writes are held must not put a "?" on the line.
    manager.pollMachine();

    // Its first status report is application output: writes flow again.
    frame(status("Idle"));
    EXPECT_FALSE(LinkProbe::usbLink(manager).bootQuiet());
    EXPECT_TRUE(LinkProbe::lineGate(manager).write(QStringLiteral("$H\n"), 3));
    // Once this line has arrived, a "?" sent earlier would have arrived too, so the zero count
    // below is meaningful.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simLines().contains("$H\n"); }, 2000));
    EXPECT_EQ(countOf(simLines(), "$H\n"), 1);
    EXPECT_EQ(countOf(simLines(), "?\n"), 0) << "no status query while booting";
}

TEST_F(JNetworkManagerReceive, FirmwareErrorsAndAlarmsBecomeConnectionErrors)
{
    QSignalSpy occurred(&manager, &JNetworkManager::connectionErrorOccurred);
    // Numbers the firmware ranges cannot hold are not reported, and never
    // under another range's code.
    sim.send("[MSG:ERR: 20 unsupported]\n[MSG:ERR: 9 Homing fail]\n[MSG:ERR: 205]\n"
             "[MSG:ERR: 2147483647]\n[MSG:ERR: 2147483648]\nALARM:2147483647\nALARM:-1\nALARM:3\n"
             "ALARM:x\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return occurred.size() == 3; }, 2000));
    // The third error may arrive before the last lines have been read, so the count is checked
    // again after a short wait.
    QTest::qWait(50);
    ASSERT_EQ(occurred.size(), 3);
    EXPECT_EQ(occurred.at(0).at(0).toInt(), 1009);
    EXPECT_EQ(occurred.at(0).at(4).toString(), "firmware");
    EXPECT_EQ(occurred.at(1).at(0).toInt(), 2205);
    // The line held a number but no text, so the description is made from the number.
    EXPECT_EQ(occurred.at(1).at(2).toString(), "firmware error 205");
    EXPECT_EQ(occurred.at(2).at(0).toInt(), 1203);
    EXPECT_EQ(occurred.at(2).at(2).toString(), "machine alarm 3: abort during cycle");
    EXPECT_EQ(occurred.at(2).at(3).toString(), "3");

    // A firmware error is the plotter speaking: a good frame does not clear it.
    frame(status("Idle"));
    EXPECT_EQ(manager.lastConnectionErrorCode(), 1203);
}

TEST_F(JNetworkManagerReceive, ClosingTheLinkLeavesTheStateUnknown)
{
    QSignalSpy serial(&manager, &JNetworkManager::serialStatusChanged);
    frame(status("Idle"));
    LinkProbe::cleanUsbDisconnect(manager);
    EXPECT_FALSE(manager.isUsbLinkOpen());
    EXPECT_EQ(manager.machineStat(), "Unknown");
    // The status signal comes once for the whole closing, not once for each thing that changes
    // with it.
    EXPECT_EQ(serial.size(), 1);
}

TEST(JNetworkManagerNames, StatesAndFileKinds)
{
    // The number after the colon is ignored when the state is parsed, and a word without a
    // matching state gives Unknown rather than the last state.
    EXPECT_EQ(rv::plotter::parseMachineState(QStringLiteral("Hold:1")), MachineState::Hold);
    EXPECT_EQ(rv::plotter::parseMachineState(QStringLiteral("Sleep")), MachineState::Unknown);
    EXPECT_EQ(rv::plotter::machineStateDisplayText(MachineState::Home), "Homing");
    EXPECT_EQ(rv::plotter::machineStateDisplayText(MachineState::Door), "Door");
    // The tag is the lower-case last extension if it is a known kind: "tar.gz" is judged by "gz"
    // and gives "other". The dot in "v1.2/README" belongs to the folder and must not be taken for
    // an extension.
    EXPECT_EQ(rv::plotter::ReceivePath::sdFileTypeTag(QStringLiteral("jobs/A.NGC")), "ngc");
    EXPECT_EQ(rv::plotter::ReceivePath::sdFileTypeTag(QStringLiteral("backup.tar.gz")), "other");
    EXPECT_EQ(rv::plotter::ReceivePath::sdFileTypeTag(QStringLiteral("v1.2/README")), "other");
}
