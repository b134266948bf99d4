/*
 * Drives pause, resume, cancel, homing, homed queries and restarts against a simulated plotter,
 * and checks both the lines it receives and what the manager reports. A command goes out over the
 * simulated line; the status reports that come back confirm it, or a watch ends and raises an
 * error. Many tests first store the number of lines received so far and search from there, so that
 * earlier traffic cannot match. Fixed waits are used where something must not happen, and they
 * have to be long enough for it to have shown.
 */
#include "LinkProbe.h"
#include "PlotControlFixture.h"
#include "plotter/MachineControl.h"
#include "plotter/PlotStart.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ReceivePath.h"
#include "plottersim/BootOutput.h"

using rv::plotter::JNetworkManager;

namespace {

// An upper bound for things that must happen; a passing test goes on as soon as they do.
constexpr int kMachineControlWaitMs = 15000;

}  // namespace

using JNetworkManagerMachineControl = PlotControlFixture;

TEST_F(JNetworkManagerMachineControl, PauseAndResumeAreConfirmedSilentlyByTheNextReports)
{
    cardFile(QStringLiteral("job.gcode"));
    // Long enough for the job to be still running through the pause, the resume and the waits
    // between them.
    machine.setRunMs(60000);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    manager.sdRun(QStringLiteral("job.gcode"));
    ASSERT_TRUE(settled.wait(kMachineControlWaitMs));
    // Made after the start has settled, so whatever the start itself raised is not counted.
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    QSignalSpy refused(&manager, &JNetworkManager::resumeRefused);
    const qsizetype before = trimmedSimLines().size();

    manager.filePause();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Hold; }, kMachineControlWaitMs));
    // A search that finds nothing gives -1, so an index at or past the stored count proves that
    // the byte was sent after it.
    EXPECT_GE(lineIndex("!", before), before);
    // The Hold report has to end the watch without any signal, so the test lets time pass and then
    // looks at the watch itself.
    QTest::qWait(800);
    EXPECT_FALSE(LinkProbe::machineControl(manager).isWatchArmed());

    manager.fileResume();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Run; }, kMachineControlWaitMs));
    EXPECT_GE(lineIndex("~", before), before);
    QTest::qWait(800);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(JNetworkManagerMachineControl, UnconfirmedPauseAndResumeAreReported)
{
    machine.setFeedHoldIgnored(true);
    // No job runs here; this report alone makes the manager take the machine as running.
    frame(rv::plottersim::SimStatus {"Run", {}, {}, {}});
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    manager.filePause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, kMachineControlWaitMs));
    EXPECT_EQ(errors.at(0).at(0).toInt(), 702);
    // The detail names the state seen when the watch ended, which shows that the hold had not
    // taken effect.
    EXPECT_EQ(errors.at(0).at(3).toString(), "status is Run");

    // A pin "Q" on a running report means the hold is being honoured.
    errors.clear();
    frame(rv::plottersim::SimStatus {"Run", std::nullopt, {}, "Q"});
    manager.filePause();
    // Silence can be shown only by waiting; the same pause without the pin raised an error above.
    QTest::qWait(1200);
    EXPECT_TRUE(errors.isEmpty());

    frame(rv::plottersim::SimStatus {"Alarm", {}, {}, {}});
    QSignalSpy refused(&manager, &JNetworkManager::resumeRefused);
    manager.fileResume();
    // The refusal has its own signal besides the error, and the list cleared above must hold
    // exactly the one 701.
    ASSERT_TRUE(refused.wait(kMachineControlWaitMs));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 701);
    EXPECT_EQ(errors.at(0).at(3).toString(), "status is Alarm");
}

// A second pause replaces the watch of the first. If both stayed armed, the ignored hold would be
// reported twice.
TEST_F(JNetworkManagerMachineControl, OnlyTheLatestWatchReports)
{
    machine.setFeedHoldIgnored(true);
    frame(rv::plottersim::SimStatus {"Run", {}, {}, {}});
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    manager.filePause();
    manager.filePause();
    QTest::qWait(1500);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 702);
}

TEST_F(JNetworkManagerMachineControl, CancelSettlesAPendingStartResetsTheJobAndAwaitsTheBanner)
{
    cardFile(QStringLiteral("job.gcode"));
    // A silent plotter neither confirms nor refuses the start, so it is still pending when the
    // cancel comes.
    sim.setAnswering(false);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    const quint64 id
        = manager.requestPlotStart(QStringLiteral("job.gcode"), rv::plotter::PlotStartOrigin::UserRun)
              .attemptId;
    rv::plotter::MachineState stateAtSettle = rv::plotter::MachineState::Unknown;
    // The state is caught inside the signal because it has moved on by the time cancelJob returns.
    // Idle in the slot and Reboot afterwards prove that the start settles before the reset begins.
    QObject::connect(&manager, &JNetworkManager::plotStartSettled, &manager,
        [&] { stateAtSettle = manager.machineState(); });
    sim.setAnswering(true);
    const qsizetype before = trimmedSimLines().size();

    manager.cancelJob();
    // No wait here: the start settles inside the cancelJob call.
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0),
        (QList<QVariant> {id, 3,
            QStringLiteral("The plot was cancelled before the plot start could be confirmed."), false}));
    EXPECT_EQ(stateAtSettle, rv::plotter::MachineState::Idle) << "settled before the cancel byte";
    EXPECT_EQ(manager.machineState(), rv::plotter::MachineState::Reboot);
    EXPECT_TRUE(LinkProbe::receivePath(manager).expectingReboot());

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lineIndex(QByteArray(1, 0x18), before) >= 0; }, kMachineControlWaitMs));
    const qsizetype cancel = lineIndex(QByteArray(1, 0x18), before);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lineIndex("$Report/Interval=250", cancel) > cancel; }, kMachineControlWaitMs));
    // Each search begins at the previous hit, which proves the order after the reset: cancel byte,
    // report interval, then a status query.
    const qsizetype interval = lineIndex("$Report/Interval=250", cancel);
    // The run command had already gone out, so this cancel really stops a start that was sent,
    // unlike the queued one in the next test.
    EXPECT_GT(cancel, lineIndex("$SD/Run=job.gcode"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineIndex("?", interval) > interval; }, kMachineControlWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Idle; }, kMachineControlWaitMs));
}

// A plot start still waiting in the queue when the user cancels is never
// sent: after the reset it would start the plot the user just cancelled.
TEST_F(JNetworkManagerMachineControl, ACancelDropsAPlotStartStillWaitingInTheQueue)
{
    cardFile(QStringLiteral("job.gcode"));
    // The command ahead of the plot start is answered only after the cancel.
    bool alarmCleared = false;
    // Returning true keeps the simulator from answering $X itself, so the queue stays blocked
    // until the test sends the ok by hand. Other lines get their normal answers.
    sim.setLineHandler([&](const QByteArray &line) {
        if (line != "$X")
            return false;
        alarmCleared = true;
        return true;
    });
    manager.clearAlarmState();
    // $X has to be on the line before the plot start is requested, or the start would not be
    // waiting behind it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alarmCleared; }, kMachineControlWaitMs));
    manager.requestPlotStart(QStringLiteral("job.gcode"), rv::plotter::PlotStartOrigin::UserRun);
    manager.cancelJob();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineIndex(QByteArray(1, 0x18)) >= 0; }, kMachineControlWaitMs));
    // The late answer to $X is what would release the next queued command, so a start left in the
    // queue would go out now.
    sim.send("ok\r\n");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Idle; }, kMachineControlWaitMs));
    QTest::qWait(1500);
    // Searches all the lines received, since the start must not have been sent at any point.
    EXPECT_LT(lineIndex("$SD/Run=job.gcode"), 0);
}

TEST_F(JNetworkManagerMachineControl, HomeGoesThroughHomingToHomed)
{
    QSignalSpy homed(&manager, &JNetworkManager::homedChanged);
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    const qsizetype before = trimmedSimLines().size();
    manager.sendHome();
    // The state changes within the call, before the plotter has answered.
    EXPECT_EQ(manager.machineStat(), "Homing");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !homed.isEmpty() && homed.last().at(0).toBool(); }, kMachineControlWaitMs));
    EXPECT_GE(lineIndex("$h", before), before);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Idle; }, kMachineControlWaitMs));
    EXPECT_TRUE(manager.homed());
    // Leaves time for a homing timeout, code 704, to appear if the watch were still running after
    // the homing was done.
    QTest::qWait(2000);
    EXPECT_FALSE(errorCodes(errors).contains(704));
}

TEST_F(JNetworkManagerMachineControl, HomeRefusedWithBusyReportsOnceAndNeverTimesOut)
{
    machine.setHomeRefused(true);
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    const qsizetype before = trimmedSimLines().size();
    manager.sendHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errorCodes(errors).contains(705); }, kMachineControlWaitMs));
    // Other errors may be in the list too, so the report is found by its code and not by its
    // position.
    const QList<QVariant> report = errors.at(errorCodes(errors).indexOf(705));
    EXPECT_EQ(report.at(3).toString(), "plotter busy (error:120): homing did not start, try again");
    EXPECT_EQ(report.at(4).toString(), "usb");
    // The refusal has to end the homing watch as well; otherwise 704 would follow 705 for the same
    // command.
    QTest::qWait(2500);
    EXPECT_FALSE(errorCodes(errors).contains(704));
    EXPECT_EQ(errorCodes(errors).count(705), 1);
    // The inner search finds the home command and the outer one the first status query after it.
    EXPECT_GT(lineIndex("?", lineIndex("$h", before)), before) << "a status query follows the refusal";
}

TEST_F(JNetworkManagerMachineControl, HomeWhileRunningIsDroppedByTheBusyGate)
{
    frame(rv::plottersim::SimStatus {"Run", {}, {}, {}});
    QSignalSpy dropped(&manager, &JNetworkManager::busyGateDroppedCommand);
    const qsizetype before = trimmedSimLines().size();
    manager.sendHome();
    // The gate decides within the call, so the signal is there at once. Nothing was sent, so the
    // state stays Run and no watch is armed.
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 3);
    EXPECT_EQ(manager.machineState(), rv::plotter::MachineState::Run);
    EXPECT_FALSE(LinkProbe::machineControl(manager).isWatchArmed());
    QTest::qWait(200);
    EXPECT_EQ(lineIndex("$h", before), -1);
}

TEST_F(JNetworkManagerMachineControl, HomedQueryReadsTheDigitOfTheReply)
{
    struct Case
    {
        bool homedBefore;
        QByteArray answer;
        bool homedAfter;
        bool signalled;
    };
    // The first digit decides: "10" reads as homed. "none" has no digit, so the old value stays
    // and no signal comes. The signal does not need a change of value: the second case asks while
    // homed is already true and still waits for one.
    const Case cases[] = {
        {false, "1", true, true},
        {true, "0", false, true},
        {false, "10", true, true},
        {true, "none", true, false},
    };
    // The query that the first Idle report asked for.
    QTest::qWait(500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.constData());
        machine.setHomed(c.homedBefore);
        // Clears the fixed answer of the previous case, so the reply follows the state set just
        // above.
        machine.setHomedAnswer({});
        QSignalSpy first(&manager, &JNetworkManager::homedChanged);
        manager.checkHomed();
        ASSERT_TRUE(first.wait(kMachineControlWaitMs));
        ASSERT_EQ(manager.homed(), c.homedBefore);
        QTest::qWait(100);

        machine.setHomedAnswer(c.answer);
        QSignalSpy homed(&manager, &JNetworkManager::homedChanged);
        const qsizetype before = trimmedSimLines().size();
        manager.checkHomed();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return lineIndex("$ESP903", before) >= before; }, kMachineControlWaitMs));
        // The case without a digit gives no signal to wait for, so all cases get the same fixed
        // time after the query was seen.
        QTest::qWait(300);
        EXPECT_EQ(homed.size(), c.signalled ? 1 : 0);
        EXPECT_EQ(manager.homed(), c.homedAfter);
    }
}

TEST_F(JNetworkManagerMachineControl, UserRebootAsksFirstThenRestartsAndAwaitsTheBanner)
{
    QSignalSpy asked(&manager, &JNetworkManager::restartPermissionRequested);
    manager.requestMachineRestart();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "Reboot plotter?");
    EXPECT_EQ(asked.at(0).at(1).toString(),
        "This restarts the plotter's controller board. The connection will drop and recover in about 15 "
        "seconds.");
    // Taken after the question was asked and before the answer, so it covers both the silence now
    // and the restart later.
    const qsizetype before = trimmedSimLines().size();
    QTest::qWait(100);
    EXPECT_EQ(lineIndex("$ESP444", before), -1) << "nothing happens before the answer";

    manager.confirmPendingRestart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lineIndex("$ESP444=Restart", before) >= before; }, kMachineControlWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Reboot; }, kMachineControlWaitMs));
    // Searching on from the restart line shows that the interval and the status query belong to
    // the recovery and not to the first connection.
    const qsizetype restart = lineIndex("$ESP444=Restart", before);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lineIndex("$Report/Interval=250", restart) > restart; }, kMachineControlWaitMs));
    EXPECT_GT(lineIndex("?", lineIndex("$Report/Interval=250", restart)), restart);
}

TEST_F(JNetworkManagerMachineControl, RebootWhileBusyWarnsOfTheJobAndADeclineSendsNothing)
{
    frame(rv::plottersim::SimStatus {"Run", {}, {}, {}});
    QSignalSpy asked(&manager, &JNetworkManager::restartPermissionRequested);
    QSignalSpy dismissed(&manager, &JNetworkManager::restartPromptDismissed);
    manager.requestMachineRestart();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "Reboot plotter?");
    EXPECT_EQ(asked.at(0).at(1).toString(),
        "The plotter is busy (running, paused, or homing). Rebooting now will abort the job in progress.");
    // The kind of restart asked about is kept as a number until the answer comes, and -1 means
    // that no question is open.
    EXPECT_EQ(LinkProbe::machineControl(manager).pendingRestartKind(), int(JNetworkManager::RestartKind::UserReboot));

    const qsizetype before = trimmedSimLines().size();
    manager.declinePendingRestart();
    EXPECT_EQ(LinkProbe::machineControl(manager).pendingRestartKind(), -1);
    // A second answer finds no question left.
    manager.confirmPendingRestart();
    QTest::qWait(300);
    EXPECT_EQ(lineIndex("$ESP444=Restart", before), -1);
    EXPECT_EQ(manager.machineState(), rv::plotter::MachineState::Run);
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).ports().isEmpty()) << "only an unresponsive plotter is set aside";
    // The user's own answer is not signalled back as a dismissal of the prompt.
    EXPECT_TRUE(dismissed.isEmpty());
}
