/*
 * Runs a JNetworkManager over a pty pair whose far end is a simulated controller, covering a USB
 * link from plugging to identification, failure, recovery and release. The fixture wires manager,
 * simulator, settings and diagnostics together, and a scripted port source stands in for the
 * system's port list. A test sets the simulator's behaviour, plugs the port, then waits for
 * readiness, machine state or an error code. Checks with no wait after a plug or unplug rely on
 * the manager reacting inside that call. Timings are shortened through LinkProbe, which also
 * reaches the manager's inner parts.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "LinkProbe.h"
#include "LinkManagerFixture.h"
#include "ScriptedPortSource.h"
#include "ShortProbeDurations.h"
#include "plotter/MachineControl.h"
#include "plotter/PortQuarantine.h"
#include "plotter/ReceivePath.h"
#include "plotter/UsbLink.h"
#include "plottersim/BootOutput.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::Canvero1824;
using rv::plotter::JNetworkManager;
using rv::plotter::SerialPortRecord;

using rv::plottersim::SimStatus;
namespace boot = rv::plottersim::boot;

namespace {

// Upper bound for a wait, not a delay: qWaitFor runs the event loop and returns as soon as its
// condition holds, so a generous value costs time only when a test fails.
constexpr int kWaitMs = 20000;

class JNetworkManagerUsb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so the tests can use the
        // pty, the simulator and ports without checking them again.
        ASSERT_TRUE(supportDir.isValid());
        settings.setShowControl(true);
        settings.setAutoConnectUsb(true);
        // With automatic recovery off, a mute device leads to a question to the user; the
        // parameterised test below switches this back on for its automatic case.
        settings.setAutoRecoverUnresponsiveMachine(false);
        manager.setSettings(&settings);
        manager.setDiagnostics(&diagnostics);
        // Tuning goes in before watching starts, so that no port is handled with the regular
        // durations.
        LinkProbe::setTuning(manager, shortUsbTuning());
        ASSERT_TRUE(pty.start());
        // The simulator holds end B while the manager is given end A as the port's path, so
        // whatever one side writes the other reads.
        ASSERT_TRUE(sim.open(pty.endB()));
        manager.startUsbWatching();
        ASSERT_NE(ports, nullptr);
    }

    // Plug and unplug are both given this same record, so they speak of the same port.
    SerialPortRecord plotterPort() const { return {pty.endA(), 0x303A, 0x829C}; }

    // Copies what the simulator has received so far, in order of arrival. Entries keep their
    // trailing newline, so comparisons have to include it; the wake sequence has none.
    QList<QByteArray> simLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : sim.log().data())
            lines.append(line);
        return lines;
    }

    // Lists the first signal argument, the error code, in order of emission and with repeats kept.
    // Comparing the whole list therefore also proves that no other error was raised.
    QList<int> codes() const
    {
        QList<int> list;
        for (const QList<QVariant> &args : errors)
            list.append(args.at(0).toInt());
        return list;
    }

    // Returns the fourth signal argument of the first error with this code. A code that was never
    // raised gives an empty string, which fails the comparisons made here.
    QString detailOf(int code) const
    {
        for (const QList<QVariant> &args : errors) {
            if (args.at(0).toInt() == code)
                return args.at(3).toString();
        }
        return {};
    }

    // Declared ahead of diagnostics, whose path is built from it; members are constructed in this
    // order and destroyed in reverse, so the directory outlives its user.
    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    rv::settings::JSettings settings;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    // A borrowed pointer: the manager's factory hands over ownership of the source and only notes
    // its address here. It must stay declared before manager, or its own initialiser could wipe an
    // address already stored.
    ScriptedPortSource *ports = nullptr;
    JNetworkManager manager {nullptr, [this] {
                                 auto source = std::make_unique<ScriptedPortSource>();
                                 ports = source.get();
                                 return source;
                             }};
    // Declared after manager because it connects to it on construction, and is thus gone before
    // the manager is torn down.
    QSignalSpy errors {&manager, &JNetworkManager::connectionErrorOccurred};
};

}  // namespace

TEST_F(JNetworkManagerUsb, PluggedPlotterIsIdentifiedFollowedAndUnplugged)
{
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
    EXPECT_TRUE(manager.isUsbLinkOpen());
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    EXPECT_EQ(manager.connectionUiState(), "connected");

    // After acceptance: the wake sequence, automatic reports, a status and the build information.
    const QList<QByteArray> lines = simLines();
    // Anything sent during identification comes before this point, so the checks count from the
    // wake sequence and not from the start of the log.
    const qsizetype wake = lines.indexOf(QByteArray("\x1b\x5b\x43"));
    ASSERT_GE(wake, 0);
    ASSERT_GE(lines.size(), wake + 4);
    EXPECT_EQ(
        lines.mid(wake, 4), (QList<QByteArray> {"\x1b\x5b\x43", "$Report/Interval=250\n", "?\n", "$I\n"}));
    // The wired link asks for both once more; then the plot may start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simLines().mid(wake + 4).contains("$I\n"); }, kWaitMs));

    // The frames the controller now streams on its own drive the state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Idle"; }, kWaitMs));
    // One status frame feeds several values: the path loses its directory and becomes job.gcode,
    // and 42.5 stays exact as progress but is rounded to 43% in the text.
    SimStatus running;
    running.state = "Run";
    running.sdPercent = "42.5";
    running.sdFile = "/sd/job.gcode";
    sim.setStatus(running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Plotting"; }, kWaitMs));
    EXPECT_EQ(manager.currentSdFile(), "job.gcode");
    EXPECT_FLOAT_EQ(manager.drawProgress(), 42.5f);
    EXPECT_EQ(manager.plotProgressText(), "43%");
    // Copied from the running status so that only the state differs; the job's file and percentage
    // stay as they were.
    SimStatus paused = running;
    paused.state = "Hold:0";
    sim.setStatus(paused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Paused"; }, kWaitMs));

    // Everything up to the end of the test is checked without waiting, so closing the link,
    // clearing the state and raising 302 must all happen within the unplug call.
    ports->unplug(plotterPort());
    EXPECT_FALSE(manager.isUsbLinkOpen());
    EXPECT_EQ(manager.machineStat(), "Unknown");
    EXPECT_EQ(manager.usbSetupReadiness(), "searching");
    EXPECT_EQ(codes(), QList<int> {302});
    EXPECT_EQ(detailOf(302), pty.endA());
    EXPECT_TRUE(manager.connectionDiagnosticsText().contains(QStringLiteral("RV-302")));
}

// The plotter card and the queue react to these in the order they come: the
// card's state changes before the line's announcement when the port opens,
// and when it closes, the machine state is already lost.
TEST_F(JNetworkManagerUsb, OpenAndCloseAnnounceTheConnectionInOrder)
{
    // The three signals write into one list, since separate spies would show how often each was
    // emitted but not their order relative to one another.
    QStringList heard;
    // Goes before heard does: the manager announces more as it is taken down.
    QObject listener;
    QObject::connect(&manager, &JNetworkManager::serialStatusChanged, &listener,
        [&](bool open) { heard.append(QStringLiteral("serial %1").arg(open)); });
    QObject::connect(&manager, &JNetworkManager::tryingToConnectChanged, &listener,
        [&](bool trying) { heard.append(QStringLiteral("trying %1").arg(trying)); });
    QObject::connect(&manager, &JNetworkManager::connectionUiStateChanged, &listener,
        [&] { heard.append(QStringLiteral("ui ") + manager.connectionUiState()); });

    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
    // Waiting for the first status as well lets the opening settle, so that nothing belonging to
    // it lands in the list after it is cleared below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Idle"; }, kWaitMs));
    EXPECT_EQ(heard, QStringList({"ui connected", "serial 1", "trying 0"}));

    heard.clear();
    ports->unplug(plotterPort());
    EXPECT_EQ(heard, QStringList({"ui disconnected", "serial 0"}));
}

TEST_F(JNetworkManagerUsb, ListenWindowFollowsThePortsAge)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.listenWindowMs = 2000;
    tuning.minListenWindowMs = 250;
    LinkProbe::setTuning(manager, tuning);
    // Auto connect is off during the plug so that the arrival does not start a probe by itself;
    // the loop triggers discovery at the ages it wants.
    settings.setAutoConnectUsb(false);
    // The port's age is bracketed by clocks started on either side of the
    // plug: a loaded machine may oversleep a wait by a second or more.
    QElapsedTimer beforePlug;
    beforePlug.start();
    ports->plug(plotterPort());
    QElapsedTimer afterPlug;
    afterPlug.start();
    settings.setAutoConnectUsb(true);
    // What is left of the two seconds, but never less than the shortest window.
    const auto windowAt = [&tuning](qint64 ageMs) {
        // With these values an age of 300 ms leaves 2000 - 300 = 1700 ms, while 1900 ms would
        // leave 100 and is raised to 250.
        return int(std::max<qint64>(tuning.listenWindowMs - ageMs, tuning.minListenWindowMs));
    };

    int waited = 0;
    for (const int ageMs : {300, 1900}) {
        SCOPED_TRACE(ageMs);
        // Ages count from the plug, so the second round waits only the remaining 1600 ms.
        QTest::qWait(ageMs - waited);
        waited = ageMs;
        const qint64 youngest = afterPlug.elapsed();
        LinkProbe::onUsbPortDiscovered(manager, pty.endA(), Canvero1824);
        const qint64 oldest = beforePlug.elapsed();
        // A greater age means a shorter window, so the oldest possible age gives the lower bound
        // and the youngest gives the upper one.
        EXPECT_GE(LinkProbe::usbLink(manager).lastListenWindowMs(), windowAt(oldest)) << oldest;
        EXPECT_LE(LinkProbe::usbLink(manager).lastListenWindowMs(), windowAt(youngest)) << youngest;
        // Ends the round's probe, so that the next discovery begins anew and computes its own
        // window.
        LinkProbe::onUsbPortRemoved(manager, QString());
    }

    // A port that was there before watching began has no known age.
    JNetworkManager fresh(nullptr, [this] {
        auto source = std::make_unique<ScriptedPortSource>();
        source->plug(plotterPort());
        return source;
    });
    LinkProbe::setTuning(fresh, tuning);
    // The port is already in the source when watching starts, so the window has been chosen by the
    // time this call returns.
    fresh.startUsbWatching();
    EXPECT_EQ(LinkProbe::usbLink(fresh).lastListenWindowMs(), 250);
}

TEST_F(JNetworkManagerUsb, SilentProbeDuringACardJobIsTheKnownPlotter)
{
    sim.setAnswering(false);
    // The job file is set before plugging because it is what makes silence acceptable: the mute
    // cases below plug an equally silent device without it and end in errors.
    LinkProbe::receivePath(manager).setCurrentSdFile(QStringLiteral("/sd/job.gcode"));
    QSignalSpy consent(&manager, &JNetworkManager::restartPermissionRequested);
    ports->plug(plotterPort());
    // Taken as the plotter: wired and asked for reports.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simLines().contains("$Report/Interval=250\n"); }, kWaitMs));
    EXPECT_TRUE(manager.isUsbLinkOpen());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(consent.isEmpty());
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).ports().isEmpty());
}

// A device that answers nothing: one error and a re-probe without a reset,
// then a controller reset (asked for, or automatic) and a last probe, after
// which the port is set aside. Declined or unanswered, the reset never happens.
enum class ConsentAnswer { Confirm, Decline, None, Automatic };
struct MuteCase
{
    // Also becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char *name;
    ConsentAnswer answer;
    int finalCode;
};

// GoogleTest finds this through the argument's type and prints the case by name instead of dumping
// its bytes.
void PrintTo(const MuteCase &c, std::ostream *os)
{
    *os << c.name;
}

// The base fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JNetworkManagerMute : public JNetworkManagerUsb, public ::testing::WithParamInterface<MuteCase>
{
};

TEST_P(JNetworkManagerMute, MuteDeviceIsReprobedResetAndSetAside)
{
    const MuteCase &c = GetParam();
    const bool automatic = c.answer == ConsentAnswer::Automatic;
    // Confirmed and automatic cases both reach the reset and end in 204; declined and unanswered
    // ones skip it and end in 203.
    const bool reset = automatic || c.answer == ConsentAnswer::Confirm;
    settings.setAutoRecoverUnresponsiveMachine(automatic);
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // For the unanswered case the question must run out within the test, hence 200 ms. Otherwise
    // 600 seconds far exceeds the 20 second wait, so a timeout cannot pass for the user's answer.
    tuning.recoveryConsentMs = c.answer == ConsentAnswer::None ? 200 : 600'000;
    LinkProbe::setTuning(manager, tuning);
    sim.setAnswering(false);
    rv::test::MessageCapture log;
    QSignalSpy consent(&manager, &JNetworkManager::restartPermissionRequested);
    QSignalSpy dismissed(&manager, &JNetworkManager::restartPromptDismissed);
    ports->plug(plotterPort());
    const QString port = pty.endA();

    ASSERT_TRUE(QTest::qWaitFor([&] { return codes().contains(201); }, kWaitMs));
    EXPECT_EQ(detailOf(201), port + ": no response to identification");
    EXPECT_FALSE(manager.isUsbLinkOpen());
    // The port is closed between attempts, yet the state shown remains connecting because recovery
    // is still under way.
    EXPECT_EQ(manager.connectionUiState(), "connecting");

    if (!automatic) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return consent.size() == 1; }, kWaitMs));
        EXPECT_EQ(consent.at(0).at(0).toString(), "Plotter not responding");
        EXPECT_EQ(LinkProbe::machineControl(manager).pendingRestartKind(),
            int(JNetworkManager::RestartKind::UnresponsiveRecovery));
        EXPECT_EQ(manager.connectionUiState(), "connecting");
        if (c.answer == ConsentAnswer::Confirm)
            manager.confirmPendingRestart();
        else if (c.answer == ConsentAnswer::Decline)
            manager.declinePendingRestart();
    }
    // Being set aside is the last step of every case, so the checks that follow see the finished
    // sequence.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::portQuarantine(manager).ports().contains(port); }, kWaitMs));

    EXPECT_TRUE(log.contains(QStringLiteral("re-probe WITHOUT reset")));
    EXPECT_EQ(log.contains(QStringLiteral("RUN-mode reset + re-probe")), reset);
    // The exact list shows that the failed second probe does not raise 201 again; only the final
    // outcome adds a code.
    EXPECT_EQ(codes(), (QList<int> {201, c.finalCode}));
    EXPECT_EQ(detailOf(c.finalCode), port + ": device stayed mute to identification");
    EXPECT_FALSE(manager.isUsbLinkOpen());
    // Here -1 means that no restart question is pending, whichever way the case ended.
    EXPECT_EQ(LinkProbe::machineControl(manager).pendingRestartKind(), -1);
    // An answered question closes itself; an unanswered one is withdrawn.
    EXPECT_EQ(dismissed.size(), c.answer == ConsentAnswer::None ? 1 : 0);
    // The running timer tells this case from an input-dead port, for which the timer stays idle
    // until the user acts.
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).isTimerActive());
    EXPECT_EQ(consent.isEmpty(), automatic);
}

INSTANTIATE_TEST_SUITE_P(Answers, JNetworkManagerMute,
    ::testing::Values(MuteCase {"consent", ConsentAnswer::Confirm, 204},
        MuteCase {"declined", ConsentAnswer::Decline, 203}, MuteCase {"unanswered", ConsentAnswer::None, 203},
        MuteCase {"automatic", ConsentAnswer::Automatic, 204}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JNetworkManagerUsb, SilentLinkIsReportedOnceAndRecoveredByAProbe)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // Shortens the wait for the silence to be noticed; without frames for long enough the link
    // becomes suspect and 305 is raised.
    tuning.livenessIntervalMs = 150;
    LinkProbe::setTuning(manager, tuning);
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Idle"; }, kWaitMs));

    // The controller stops reporting and answers nothing more.
    rv::test::MessageCapture log;
    ASSERT_TRUE(LinkProbe::lineGate(manager).write(QStringLiteral("$Report/Interval=0\n"), 10));
    // The simulator must have taken the command before it is muted, so that the silence covers
    // both its own reports and its answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.reportIntervalMs() == 0; }, kWaitMs));
    sim.setAnswering(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return codes().contains(305); }, kWaitMs));
    EXPECT_EQ(detailOf(305), "no USB frames within the liveness window");
    EXPECT_TRUE(LinkProbe::usbLink(manager).linkSuspect());
    EXPECT_EQ(manager.machineStat(), "Unknown");
    EXPECT_EQ(manager.connectionUiState(), "connecting");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LinkProbe::probe(manager)->state() == rv::plotter::ProbeFsm::Probing; }, kWaitMs));
    EXPECT_TRUE(log.contains(QStringLiteral("USB liveness: starting recovery probe on")));

    // It speaks again: the recovery probe accepts it and the link is whole.
    sim.setAnswering(true);
    // The state was reset to Unknown, so a return to Idle proves that a fresh status has arrived
    // and not merely that the suspect flag was cleared.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !LinkProbe::usbLink(manager).linkSuspect() && manager.machineStat() == "Idle"; }, kWaitMs));
    EXPECT_EQ(codes().count(305), 1);
    EXPECT_TRUE(manager.isUsbLinkOpen());
}

TEST_F(JNetworkManagerUsb, TextOnlyDeviceIsReportedOnceAndReprobedWithGrowingDelays)
{
    // Whatever it is sent, it prints navigation sentences.
    sim.setAnswering(false);
    // Answers each received line with the same foreign text, so the device is plainly alive but
    // never identifies itself.
    sim.setLineHandler([this](const QByteArray &) {
        sim.send(boot::nonPlotterText());
        return true;
    });
    rv::test::MessageCapture log;
    ports->plug(plotterPort());
    const QString port = pty.endA();

    // Two log wordings announce a delay; one pattern catches both and captures the milliseconds,
    // so the list keeps the order in which the delays were chosen.
    const QRegularExpression delayLine(
        QStringLiteral("(?:re-probe armed for .* in|next attempt in) (\\d+) ms"));
    auto delays = [&] {
        QList<int> list;
        for (const QString &message : log.messages()) {
            const QRegularExpressionMatch match = delayLine.match(message);
            if (match.hasMatch())
                list.append(match.captured(1).toInt());
        }
        return list;
    };
    // Five rounds of probing and waiting have to pass, hence four times the usual limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delays().size() >= 5; }, 4 * kWaitMs));
    // The delay grows by 300 ms a round until it reaches 1200 and then stays there. Only the first
    // five are compared, as more may be logged meanwhile.
    EXPECT_EQ(delays().mid(0, 5), (QList<int> {300, 600, 900, 1200, 1200}));

    EXPECT_EQ(codes(), QList<int> {202});
    EXPECT_EQ(detailOf(202), port + ": device answered but is not a plotter");
    const QStringList reports
        = QDir(diagnostics.supportRoot()).entryList({QStringLiteral("anomaly-*-RV-202.txt")}, QDir::Files);
    // Several probes have failed by now, but just the first report wrote a file, matching the
    // single 202 above.
    ASSERT_EQ(reports.size(), 1);
    // The wildcard above accepts anything in the middle; this pins the name to eight digits, a
    // dash and six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^anomaly-\\d{8}-\\d{6}-RV-202\\.txt$"))
                    .match(reports.at(0))
                    .hasMatch())
        << reports.at(0).toStdString();
    EXPECT_TRUE(manager.connectionDiagnosticsText().contains(QStringLiteral("RV-202")));
    EXPECT_TRUE(manager.connectionErrorNeedsAttention());
}

TEST_F(JNetworkManagerUsb, InputDeadDeviceWaitsForTheUserAndTryAgainProbesItAfresh)
{
    sim.setAnswering(false);
    ports->plug(plotterPort());
    const QString port = pty.endA();
    ASSERT_TRUE(manager.isUsbLinkOpen()) << "open while it is being identified";
    // It boots and prints, but reacts to nothing it is sent.
    sim.send(boot::romLines() + boot::firmwareLog());

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LinkProbe::portQuarantine(manager).inputDeadPorts().contains(port); }, kWaitMs));
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).ports().contains(port));
    EXPECT_EQ(codes(), QList<int> {205});
    EXPECT_TRUE(detailOf(205).startsWith(port + ": the plotter is sending but not receiving over USB"));
    // No timed retry is scheduled, so the port stays set aside until retryLastConnectionError is
    // called.
    EXPECT_FALSE(LinkProbe::portQuarantine(manager).isTimerActive());
    EXPECT_FALSE(manager.isUsbLinkOpen());

    // Fixed meanwhile: the banner's Try Again clears the marks and probes the port once more.
    sim.setAnswering(true);
    // The simulator answers again before the retry, since the new probe would otherwise meet the
    // same silence.
    manager.retryLastConnectionError();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).ports().isEmpty());
    EXPECT_TRUE(LinkProbe::portQuarantine(manager).inputDeadPorts().isEmpty());
}

TEST_F(JNetworkManagerUsb, PlotterThatNeverNamesItsVersionNeedsAnUpdate)
{
    sim.setFirmwareName(std::nullopt);
    QStringList readiness;
    // The intermediate state may pass between two polls of qWaitFor, so each change is recorded
    // from the signal.
    QObject::connect(&manager, &JNetworkManager::usbSetupReadinessChanged, &manager,
        [&] { readiness.append(manager.usbSetupReadiness()); });
    ports->plug(plotterPort());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "firmwareUpdateRequired"; }, kWaitMs));
    EXPECT_TRUE(readiness.contains("checkingFirmware"));
    EXPECT_TRUE(manager.detectedFirmwareVersion().isEmpty());
    // A missing version is not treated as a failed identification: the link stays open while the
    // update is asked for.
    EXPECT_TRUE(manager.isUsbLinkOpen());
}

TEST_F(JNetworkManagerUsb, UserDisconnectKeepsAReappearingPortClosedForAWhile)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.autoConnectSuppressMs = 500;
    LinkProbe::setTuning(manager, tuning);
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));

    manager.disconnectByUser();
    EXPECT_FALSE(manager.isUsbLinkOpen());
    EXPECT_TRUE(errors.isEmpty()) << "a disconnect asked for is no error";
    // The port returns at once, well inside the 500 ms suppression, so its arrival must not reopen
    // the link.
    ports->unplug(plotterPort());
    ports->plug(plotterPort());
    EXPECT_FALSE(manager.isUsbLinkOpen());

    // 600 ms outlasts the 500 ms suppression; the port is then plugged anew to give the manager a
    // fresh arrival to act on.
    QTest::qWait(600);
    ports->unplug(plotterPort());
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
}

TEST_F(JNetworkManagerUsb, HidingMachineControlLetsThePlotterGo)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.autoConnectSuppressMs = 500;
    LinkProbe::setTuning(manager, tuning);
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));

    // Takes effect within the setter through the settings' link to the manager, and counts as a
    // wanted disconnect, so no error is raised.
    settings.setShowControl(false);
    EXPECT_FALSE(manager.isUsbLinkOpen());
    EXPECT_FALSE(manager.usbAvailable()) << "ports are no longer watched";
    EXPECT_TRUE(errors.isEmpty());

    // Shown again: watching resumes, but a port that shows up at once stays closed.
    settings.setShowControl(true);
    ports->plug(plotterPort());
    EXPECT_TRUE(manager.usbAvailable());
    EXPECT_FALSE(manager.isUsbLinkOpen());
    // The same suppression as after a user's disconnect applies here, and it too must run out
    // before a new arrival is accepted.
    QTest::qWait(600);
    ports->unplug(plotterPort());
    ports->plug(plotterPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.usbSetupReadiness() == "ready"; }, kWaitMs));
}

TEST_F(JNetworkManagerUsb, SecondPlotterPortIsIgnoredWhileAProbeRuns)
{
    // A silent device keeps the first probe from finishing, so it is still running when the second
    // port appears.
    sim.setAnswering(false);
    ports->plug(plotterPort());
    ASSERT_EQ(LinkProbe::probe(manager)->state(), rv::plotter::ProbeFsm::Probing);
    // While the probe listens, nothing else may write to the device.
    EXPECT_TRUE(LinkProbe::usbLink(manager).isQueryHeld());
    // The line gate refuses the write and returns false while the hold lasts; a stray command's
    // reply could otherwise be mixed into what the probe reads.
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("$X\n"), 3));
    ports->plug({QStringLiteral("/dev/rv-no-such-port"), 0x303A, 0x829D});
    EXPECT_TRUE(errors.isEmpty()) << "the second port was not even opened";
    // The channel still names the first port, so the newcomer has not displaced the probe in
    // progress.
    EXPECT_EQ(LinkProbe::usbChannel(manager).portName(), pty.endA());
}
