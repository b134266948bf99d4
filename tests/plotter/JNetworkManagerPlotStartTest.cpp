/*
 * Follows a plot start from the request to its settlement against a simulated plotter, covering
 * refusals, homing, timeouts, a lost line, replacement and the automatic plot after an upload. A
 * request is either refused at once, with a reason and no attempt id, or gets an id and holds the
 * card until plotStartSettled reports its outcome. Status reports, firmware errors, the end of a
 * time window or a newer start can settle it. Some tests silence the simulator to keep a start
 * pending; others shorten the tuning or move clockMs so that limits are reached without long
 * waits.
 */
#include "LinkProbe.h"
#include "PlotControlFixture.h"
#include "plotter/ConnectionState.h"
#include "plotter/PlotStartReconciler.h"
#include "plotter/PlotStarter.h"
#include "plotter/SdFilesModel.h"
#include "plotter/UploadSessions.h"
#include "plotter/UploadStatus.h"

using rv::plotter::JNetworkManager;

using HomingBeforeRun = rv::plottersim::MachineController::HomingBeforeRun;
using rv::plotter::PlotStartOrigin;

namespace {

// An upper bound for events that must come; a passing test does not wait it out.
constexpr int kPlotStartWaitMs = 15000;

// The signal carries the attempt id, the outcome, the reason and whether the plot is known never
// to have run. The tests see outcome 0 for a confirmed start, 2 for one that never ran and 3 for
// one left unconfirmed. The signal must already have been caught, since the index is not checked
// here.
QString settledReason(const QSignalSpy &spy, int at = 0)
{
    return spy.at(at).at(2).toString();
}

}  // namespace

using JNetworkManagerPlotStart = PlotControlFixture;

TEST_F(JNetworkManagerPlotStart, RunFrameConfirmsTheStartAndTheJobRunsToItsCompletionMark)
{
    cardFile(QStringLiteral("job.gcode"));
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    QSignalSpy started(&manager, &JNetworkManager::plotStarted);
    QSignalSpy succeeded(&manager, &JNetworkManager::plotSucceeded);
    const qsizetype before = trimmedSimLines().size();

    manager.sdRun(QStringLiteral("job.gcode"));
    // False as soon as the command is requested, without waiting for the plotter. A direct request
    // can still replace a pending start, as a later test shows.
    EXPECT_FALSE(manager.canStartPlot());
    ASSERT_TRUE(settled.wait(kPlotStartWaitMs));
    // Attempt ids begin at 1, which leaves 0 to mean that nothing is pending or that the request
    // was refused. A confirmed start has no reason text.
    EXPECT_EQ(settled.at(0), (QList<QVariant> {1ULL, 0, QString(), false}));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), "job.gcode");
    const qsizetype run = lineIndex("$SD/Run=job.gcode", before);
    ASSERT_GE(run, before);
    EXPECT_GT(lineIndex("?", run), run) << "a status query follows the run command";
    EXPECT_EQ(manager.pendingPlotStartAttemptId(), 0u);
    EXPECT_FALSE(manager.sdOperationOwner().busy()) << "the card is free once the start settled";

    ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded.size() == 1; }, kPlotStartWaitMs));
    EXPECT_EQ(succeeded.at(0).at(0).toString(), "job.gcode");
    EXPECT_TRUE(manager.currentSdFile().isEmpty());
    QSignalSpy listed(&manager, &JNetworkManager::filelistCompletedFor);
    // The end of the job does not free the manager for a refresh at once, so the test waits before
    // asking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canRefresh(); }, kPlotStartWaitMs));
    const quint64 refresh = manager.requestFileListRefresh();
    // Matching the request id keeps a listing that was already under way from passing as the new
    // one.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !listed.isEmpty() && listed.last().at(0).toULongLong() == refresh; }, kPlotStartWaitMs));
    // The file is still found under its plain name after the new listing, with the completion
    // shown as a property of the entry.
    EXPECT_TRUE(manager.filemodel()->isCompleted(QStringLiteral("job.gcode")));
}

TEST_F(JNetworkManagerPlotStart, UploadedFileStartsOnlyOnceTheControllerHadTimeToCloseIt)
{
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy refused(&manager, &JNetworkManager::plotStartRefused);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("up.gcode"), 1500)}});
    // The upload is a real transfer to the simulated receiver and gets a longer limit than a plot
    // start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 30000));
    ASSERT_EQ(finished.at(0).at(1).toInt(), 0);

    // The manager's clock stood still during the transfer: its end is "now".
    clockMs += 2999;
    const rv::plotter::PlotStartResult early
        = manager.requestPlotStart(QStringLiteral("up.gcode"), PlotStartOrigin::UserRun);
    EXPECT_FALSE(early.accepted);
    EXPECT_EQ(early.attemptId, 0u);
    EXPECT_EQ(early.reason,
        "Cannot start the plot: the plotter is restarting after an upload. Try again in a few seconds.");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), early.reason);
    EXPECT_FALSE(manager.canStartPlot());

    // This brings the clock to exactly 3000 ms after the upload.
    clockMs += 1;
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    const rv::plotter::PlotStartResult started
        = manager.requestPlotStart(QStringLiteral("up.gcode"), PlotStartOrigin::UserRun);
    EXPECT_TRUE(started.accepted);
    EXPECT_EQ(started.attemptId, 1u) << "a refusal takes no attempt id";
    ASSERT_TRUE(settled.wait(kPlotStartWaitMs));
    EXPECT_EQ(settled.at(0).at(1).toInt(), 0);
}

// A refusal comes within the call and leaves no trace: no pending id, no hold on the card and no
// run command on the line.
TEST_F(JNetworkManagerPlotStart, RefusalsNameTheReasonAndSendNothing)
{
    cardFile(QStringLiteral("ok.gcode"));
    struct Case
    {
        QString path;
        QString reason;
    };
    // The first name has the wrong suffix; the others would be harmful in a command line or a
    // path. A line break would end the run command early, so "a\r$X.gcode" would send the rest as
    // a line of its own. The last two hold a step up to the parent folder and an empty path
    // segment.
    const QList<Case> cases = {
        {QStringLiteral("x.svg"), QStringLiteral("Only G-Code files can be plotted.")},
        {QStringLiteral("a\nb.gcode"),
            QStringLiteral(
                "Cannot start the plot: \"a\nb.gcode\" isn't a usable name on the plotter's card.")},
        {QStringLiteral("a\r$X.gcode"),
            QStringLiteral(
                "Cannot start the plot: \"a\r$X.gcode\" isn't a usable name on the plotter's card.")},
        {QStringLiteral("../up.gcode"),
            QStringLiteral(
                "Cannot start the plot: \"../up.gcode\" isn't a usable name on the plotter's card.")},
        {QStringLiteral("jobs//a.gcode"),
            QStringLiteral(
                "Cannot start the plot: \"jobs//a.gcode\" isn't a usable name on the plotter's card.")},
    };
    const qsizetype before = trimmedSimLines().size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new spy for each name, so one refusal cannot be counted for the next.
        QSignalSpy refused(&manager, &JNetworkManager::plotStartRefused);
        manager.sdRun(c.path);
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused.at(0).at(0).toString(), c.reason);
        EXPECT_EQ(manager.pendingPlotStartAttemptId(), 0u);
    }
    EXPECT_FALSE(manager.sdOperationOwner().busy());
    EXPECT_EQ(lineIndex("$SD/Run=", before), -1);

    // The suffix compares in any case; a space and the completion mark are fine.
    for (const QString &name :
        {QStringLiteral("OK.NGC"), QStringLiteral("my job.gcode"), QStringLiteral("\u2713done.gcode")}) {
        SCOPED_TRACE(name.toStdString());
        QSignalSpy refused(&manager, &JNetworkManager::plotStartRefused);
        QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
        // None of these files was put on the card, so the plot itself fails. What counts is that
        // the name is accepted and the command sent; waiting for the settlement keeps the next
        // name from replacing a start still pending.
        manager.sdRun(name);
        EXPECT_TRUE(refused.isEmpty());
        ASSERT_TRUE(settled.wait(kPlotStartWaitMs)) << "the simulated card answers error:65";
        // The name goes out as UTF-8, so the search has to use the same bytes for the completion
        // mark to match.
        EXPECT_GE(lineIndex("$SD/Run=" + name.toUtf8(), before), before);
    }
}

// The upload holds the card for its whole transfer, so the card's own
// refusal comes first.
TEST_F(JNetworkManagerPlotStart, RunningUploadRefusesTheStart)
{
    // A receiver that does not start the transfer keeps the upload open, so the request below does
    // not race against its end.
    receiver.setFault(rv::plottersim::XModemReceiver::Fault::NoStart, 0, 0);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("big.gcode"), 3000)}});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LinkProbe::connectionState(manager).transferInProgress(); }, kPlotStartWaitMs));
    const rv::plotter::PlotStartResult result
        = manager.requestPlotStart(QStringLiteral("big.gcode"), PlotStartOrigin::QueueAuto);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.reason, "The plotter is busy with an upload. Wait for it to finish, then try again.");
    EXPECT_EQ(result.attemptId, 0u);
    // Ends the upload that would otherwise still hold the card when the fixture is taken down.
    manager.cancelUSBUpload();
}

TEST_F(JNetworkManagerPlotStart, FirmwareRefusalsSettleAsNeverRan)
{
    cardFile(QStringLiteral("job.gcode"));
    struct Case
    {
        int code;
        const char *reason;
    };
    // Both codes come back as the answer to the run command. The firmware itself said no, so the
    // outcome is 2 and the last argument true, unlike a start that just went unanswered.
    const Case cases[] = {
        {120, "The plotter was busy, so the plot did not start."},
        {60, "The plotter's SD card is missing or could not be read, so nothing was plotted."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        machine.setRunRefusal(c.code);
        QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
        QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
        const quint64 id
            = manager.requestPlotStart(QStringLiteral("job.gcode"), PlotStartOrigin::UserRun).attemptId;
        ASSERT_TRUE(settled.wait(kPlotStartWaitMs));
        EXPECT_EQ(settled.at(0), (QList<QVariant> {id, 2, QString::fromUtf8(c.reason), true}));
        // Besides settling the start, the refusal is reported as a connection error, whose detail
        // begins with the command and the firmware's code.
        ASSERT_TRUE(errorCodes(errors).contains(308));
        const QList<QVariant> report = errors.at(errorCodes(errors).indexOf(308));
        EXPECT_TRUE(report.at(3).toString().startsWith("SD/Run: error:" + QString::number(c.code)))
            << report.at(3).toString().toStdString();
    }
}

// One way the homing before a plot can end, with the outcome, reason and flag expected in the
// settled signal. The name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct HomingCase
{
    const char *name;
    HomingBeforeRun mode;
    int outcome;
    const char *reason;
    bool neverRan;
};

// Adds the parameter to the existing fixture, so the homing cases share its simulator and helpers.
class JNetworkManagerHomingBeforeRun : public PlotControlFixture,
                                       public ::testing::WithParamInterface<HomingCase>
{
};

TEST_P(JNetworkManagerHomingBeforeRun, SettlesByWhatTheHomingBrought)
{
    cardFile(QStringLiteral("job.gcode"));
    machine.setHomingBeforeRun(GetParam().mode);
    // Keeps the homing going long enough for the waiting state to be seen before the start
    // settles.
    machine.setHomingMs(600);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    manager.sdRun(QStringLiteral("job.gcode"));
    // Waits for either event, so a start that settles without homing fails on the next check at
    // once and not after the full limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.isPlotStartAwaitingHoming() || !settled.isEmpty(); }, kPlotStartWaitMs));
    ASSERT_TRUE(settled.isEmpty());
    EXPECT_GT(LinkProbe::plotStarter(manager).windowRemainingMs(), 8000) << "homing gets the long window";

    // The longer window must not delay the result: the start settles when the homing ends and not
    // when the window does.
    ASSERT_TRUE(settled.wait(kPlotStartWaitMs));
    EXPECT_EQ(settled.at(0).at(1).toInt(), GetParam().outcome);
    EXPECT_EQ(settledReason(settled), GetParam().reason);
    EXPECT_EQ(settled.at(0).at(3).toBool(), GetParam().neverRan);
}

// Homing that succeeds leads to a confirmed start. The alarm and the file that cannot be opened
// both prove that nothing was plotted, so they give outcome 2 with the flag set, each with its own
// reason.
INSTANTIATE_TEST_SUITE_P(Outcomes, JNetworkManagerHomingBeforeRun,
    ::testing::Values(HomingCase {"Homes", HomingBeforeRun::Homes, 0, "", false},
        HomingCase {"Alarm9", HomingBeforeRun::Alarm9, 2,
            "Homing failed (ALARM:9) before the plot started, so nothing was plotted. Check the plotter, "
            "clear "
            "the alarm, and try again.",
            true},
        HomingCase {"CannotOpen", HomingBeforeRun::CannotOpen, 2,
            "The plotter homed but could not open job.gcode afterwards, so nothing was plotted.", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JNetworkManagerPlotStart, UnconfirmedStartGoesToTheWindowAndTheReconciler)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // Shortened so that the window really ends within the test; the reconciler's delay is cut as
    // well, since it takes over afterwards.
    tuning.plotStartWindowMs = 400;
    LinkProbe::setTuning(manager, tuning);
    LinkProbe::plotStarter(manager).reconciler()->setProbeDelayMs(50);
    cardFile(QStringLiteral("job.gcode"));
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    // The controller names its files with the card prefix: a path that
    // itself starts with "/" is never confirmed by a frame.
    manager.sdRun(QStringLiteral("/job.gcode"));
    // Checks that the start is settled and not as confirmed, whichever of the other outcomes it
    // gets.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settled.isEmpty(); }, kPlotStartWaitMs));
    EXPECT_NE(settled.at(0).at(1).toInt(), 0);
}

TEST_F(JNetworkManagerPlotStart, HomeStateAtTheWindowEndExtendsItOnce)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.plotStartWindowMs = 300;
    LinkProbe::setTuning(manager, tuning);
    // Without answers, the Home report injected below is the only thing the manager learns about
    // the machine.
    sim.setAnswering(false);
    manager.sdRun(QStringLiteral("job.gcode"));
    frame(rv::plottersim::SimStatus {"Home", {}, {}, {}});
    // The first window is 300 ms long, so more than 1000 ms left can come only from the extension.
    // The next check shows that the extension is the long one, over 100 seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LinkProbe::plotStarter(manager).windowRemainingMs() > 1000; }, kPlotStartWaitMs));
    EXPECT_GT(LinkProbe::plotStarter(manager).windowRemainingMs(), 100000);
    EXPECT_NE(manager.pendingPlotStartAttemptId(), 0u);
}

TEST_F(JNetworkManagerPlotStart, ClosedUsbLineSettlesAPendingStartAsUnconfirmed)
{
    sim.setAnswering(false);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    QSignalSpy started(&manager, &JNetworkManager::plotStarted);
    manager.sdRun(QStringLiteral("job.gcode"));
    ASSERT_NE(manager.pendingPlotStartAttemptId(), 0u);

    // Closing the line has to settle the start by itself. The command may have reached the
    // plotter, so the outcome is 3 and the flag stays false: nobody can say that the plot did not
    // run.
    pty.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settled.isEmpty(); }, kPlotStartWaitMs));
    EXPECT_EQ(settled.at(0),
        (QList<QVariant> {1ULL, 3,
            QStringLiteral("The USB connection to the plotter closed before the plot start "
                           "could be confirmed."),
            false}));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(manager.isUsbLinkOpen());
}

TEST_F(JNetworkManagerPlotStart, NewerStartSettlesTheOneItReplaces)
{
    sim.setAnswering(false);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    // The plotter is silent, so the first start is still pending when the second request comes.
    const quint64 first
        = manager.requestPlotStart(QStringLiteral("a.gcode"), PlotStartOrigin::QueueAuto).attemptId;
    const rv::plotter::PlotStartResult second
        = manager.requestPlotStart(QStringLiteral("b.gcode"), PlotStartOrigin::QueueAuto);
    ASSERT_TRUE(second.accepted) << second.reason.toStdString();
    // The old start settles within the second request, so each id gets its own result and neither
    // is left open.
    ASSERT_EQ(settled.size(), 1);
    EXPECT_EQ(settled.at(0),
        (QList<QVariant> {first, 3,
            QStringLiteral("A newer plot start replaced this one before it could be confirmed."), false}));
    EXPECT_EQ(manager.pendingPlotStartAttemptId(), second.attemptId);
    EXPECT_TRUE(manager.sdOperationOwner().busy()) << "the card stays held by the newer start";

    // Callers may hold an id that has been replaced since. Settling it must not touch the newer
    // start, which still holds the card.
    manager.settlePendingPlotStart(first, QStringLiteral("stale"));
    EXPECT_EQ(settled.size(), 1) << "an id that is not pending settles nothing";
    manager.settlePendingPlotStart(second.attemptId, QStringLiteral("job cancelled"));
    ASSERT_EQ(settled.size(), 2);
    // The caller's text is passed on unchanged as the reason, and with nothing pending the card is
    // free again.
    EXPECT_EQ(settledReason(settled, 1), "job cancelled");
    EXPECT_FALSE(manager.sdOperationOwner().busy());
}

TEST_F(JNetworkManagerPlotStart, AutoPlotStartsTheVerifiedUploadAndEndsItsSession)
{
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy triggered(&manager, &JNetworkManager::autoPlotTriggered);
    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    manager.requestUploadFromMap(
        {{"sourcePath", sourceFile(QStringLiteral("auto.gcode"), 1500)}, {"autoPlot", true}});
    // Verification is the end of the transfer, but with autoPlot set the session stays open until
    // the plot start has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::uploadStatus(manager).verified(); }, 30000));
    EXPECT_TRUE(finished.isEmpty()) << "the session waits for the plot";
    // Moves the clock over the 3000 ms that a fresh upload needs before its file can be plotted.
    clockMs += 3000;
    // The automatic plot is started by a status report, so it needs this one after the clock has
    // moved.
    frame(rv::plottersim::SimStatus {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kPlotStartWaitMs));
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered.at(0).at(0).toString(), "auto.gcode");
    ASSERT_EQ(settled.size(), 1);
    // The id announced with the trigger is the one that settles, which lets a listener match the
    // two signals.
    EXPECT_EQ(settled.at(0).at(0), triggered.at(0).at(1));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(manager.autoTriggerPlotRequested());
    // Another report like the one that started the plot; the request was used up, so it must not
    // start the file again.
    frame(rv::plottersim::SimStatus {});
    QTest::qWait(300);
    EXPECT_EQ(triggered.size(), 1) << "one kick per upload";
}

TEST_F(JNetworkManagerPlotStart, AutoPlotThatNeverStartsEndsItsSessionInconclusive)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // How long the session waits for its plot, cut short so that the test sees it give up.
    tuning.autoPlotSettleMs = 400;
    LinkProbe::setTuning(manager, tuning);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy triggered(&manager, &JNetworkManager::autoPlotTriggered);
    const quint64 id = manager.requestUploadFromMap(
        {{"sourcePath", sourceFile(QStringLiteral("late.gcode"), 1500)}, {"autoPlot", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::uploadStatus(manager).verified(); }, 30000));
    // Makes sure the session has reached the waiting phase, so the end below comes from that wait
    // and not from the upload.
    EXPECT_EQ(manager.uploadSessions().phase(), rv::plotter::UploadSessions::Phase::AwaitingAutoPlot);

    // No status report arrives, so nothing kicks the plot: the wait gives up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
    // Inconclusive and not failed: the file was verified on the card, and it is the plot that is
    // missing.
    EXPECT_EQ(finished.at(0),
        (QList<QVariant> {id, int(JNetworkManager::UploadOutcome::Inconclusive),
            QStringLiteral("The upload finished but the plot did not start.")}));
    EXPECT_TRUE(triggered.isEmpty());
    // The session is closed completely, with no id and no phase left, although no plot was ever
    // triggered.
    EXPECT_EQ(manager.uploadSessionId(), 0u);
    EXPECT_FALSE(manager.uploadSessions().phase().has_value());
}
