// Upload and plot of jobs through the real link and the simulated controller
// over a pty pair: uploads that end awaiting the plot press or plotting by
// themselves, the ways a plot counts as done or failed, the watchdogs that
// guard them, and the user's controls. Link signals that only the plotter's
// timing would bring (a settled start, a plot end) are emitted by hand.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>

#include "LinkProbe.h"
#include "QueueLinkFixture.h"
#include "document/svgConverter.h"
#include "plotter/MachineState.h"
#include "plotter/ReceivePath.h"
#include "plottersim/MachineController.h"
#include "renderer/BezierGrouping.h"

namespace rv::test {
namespace {

using Severity = queue::RvVantorJobQueue::ToastSeverity;

// The tests put this character before a.gcode to store the file that marks a.gcode as plotted. It
// is built from its code point, so it does not depend on the encoding the source file is read
// with.
const QString kCheckmark = QString(QChar(0x2713));

// Adds to the link fixture what the tests here share: a queue held back until start(), a machine
// that runs files, and two ways to a running plot. enqueueUpload sends a job down the whole road
// through the simulated card, while plottingJob sets a job's state by hand for tests that only
// need the end of a plot.
class QueueUploadPlot : public QueueLink
{
protected:
    // The base goes first, since it makes the queue used here. Plots do not start by themselves
    // unless a test turns the setting on, so an upload normally comes to rest in AwaitingPlot,
    // where a test can look at it. initialize() is left to start(), which lets a test change the
    // settings and the simulator before the queue runs.
    void SetUp() override
    {
        QueueLink::SetUp();
        settings.setVantorQueueAutoStartPlot(false);
        queue->setSettings(&settings);
    }

    // The timings go in before initialize(), so whatever the queue arms from then on uses them.
    // Without an argument the default Timings apply, and the tests of watchdogs shorten just the
    // one they wait for.
    void start(const queue::RvVantorJobQueue::Timings &timings = {})
    {
        queue->setTimings(timings);
        queue->initialize();
    }

    // Returns the job at the end of the queue, or null when the queue refuses the upload. The job
    // belongs to the queue and goes away once it is done, so a test that waits for that takes the
    // id first and asks by id afterwards.
    queue::RvVantorJob *enqueueUpload(const QString &name = QStringLiteral("u.gcode"), int origin = 0)
    {
        if (!queue->enqueueGCodeUpload(writeSource(name, "G0 X1\nG0 X0\n"), false, "", 0, origin))
            return nullptr;
        return queue->jobs().constLast();
    }

    // A job whose plot of a.gcode runs, as the link would leave it.
    queue::RvVantorJob *plottingJob(bool confirmed = true, bool restored = false)
    {
        // A job already in the queue is taken over instead of a new one being made, so a test that
        // wants a fresh job calls clearAllJobs() first.
        queue::RvVantorJob *job = queue->jobs().isEmpty() ? nullptr : queue->jobs().constFirst();
        if (!job) {
            // The plotter reports an alarm while the job is queued and idle only once the job
            // exists. No file is run for it: the fields and the state below are set by hand.
            frame(inAlarm());
            EXPECT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
            frame({});
            job = queue->jobs().constFirst();
        }
        // The attempt the link's answers are matched with. The settlement test emits 77 to reach
        // this job and 76 to show that the answer to another attempt passes it by.
        job->plotAttemptId = 77;
        job->plotConfirmed = confirmed;
        job->restoredWhilePlotting = restored;
        // The active job is recorded before the state changes, so whatever reacts to Plotting
        // already finds this job as the active one.
        queue::QueueProbe::record(*queue).activeJob = job;
        queue::QueueProbe::setState(*queue, job, JobState::Plotting);
        return job;
    }

    // Looks the job up by id on each poll, because a pointer to a finished job may no longer be
    // read. Returns false when the time runs out with the job still in the queue.
    bool waitGone(const QUuid &id, int ms = 15000)
    {
        return QTest::qWaitFor([&] { return !queue->jobById(id); }, ms);
    }

    // Matches the whole text together with its severity. Where part of a text is enough, or the
    // severity does not matter, the tests search toastTexts() instead.
    bool toasted(const QString &message, Severity severity) const
    {
        return toasts.contains(qMakePair(message, severity));
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : toasts)
            texts << toast.first;
        return texts;
    }

    // Starts over from a queue folder holding one job whose upload p.gcode
    // awaits its plot press, as an earlier run left it, and, when an origin
    // is given, a job of that origin behind it whose r.gcode is ready to
    // upload; the queue is not made.
    QUuid restartWithUploadAwaitingPlot(
        bool checkPending, std::optional<queue::RvVantorJob::Origin> readyToUpload = std::nullopt)
    {
        // The queue goes before its folder is removed, so none is left working on files that are
        // being replaced. The toasts are emptied too: in a loop over cases, a message from the
        // case before would otherwise end a wait too early.
        queue.reset();
        toasts.clear();
        QDir(root()).removeRecursively();
        auto saved = savedJob(JobState::AwaitingPlot, Kind::GCodeUpload);
        saved->jobName = QStringLiteral("p.gcode");
        saved->gcodePath = QStringLiteral("p.gcode");
        saved->uploadedSdFileName = QStringLiteral("p.gcode");
        // Set whether or not a check is pending. A check that finds the file as it was sent clears
        // it, which the tests use as the sign that the check ran to its end.
        saved->requiresManualPlot = true;
        saved->uploadCheckPending = checkPending;
        writeFolder(*saved);
        // The index decides the order of the restored jobs: p.gcode comes first and the job ready
        // to upload, if there is one, behind it. Tests can therefore reach that job as
        // jobs().constLast().
        QStringList order {saved->idString()};
        if (readyToUpload) {
            auto ready = savedJob(JobState::ReadyToUpload, Kind::GCodeUpload);
            ready->jobName = QStringLiteral("r.gcode");
            ready->gcodePath = QStringLiteral("r.gcode");
            ready->origin = *readyToUpload;
            ready->autoProcess = true;
            writeFolder(*ready);
            order << ready->idString();
        }
        writeIndex(order);
        return saved->id;
    }

    // Starts over as restartWithUploadAwaitingPlot leaves the folder, with
    // p.gcode on the card as sent, and returns once the card check of p.gcode
    // runs: the card takes its time over the size. Records the link's checks
    // and upload starts in linkEvents. The plotter is idle at the start, or
    // becomes idle only after it.
    QUuid restartWithCardCheckRunning(std::optional<queue::RvVantorJob::Origin> readyToUpload,
        document::svgConverter *converter = nullptr, bool idleAfterStart = false)
    {
        const QUuid savedId = restartWithUploadAwaitingPlot(true, readyToUpload);
        controller.card().storeFile(QStringLiteral("p.gcode"), QByteArray("G0 X1\n"));
        controller.cardChanged();
        // The size is answered a second late, which keeps the check open long enough for a test to
        // act during it. The 6 bytes are the true length of "G0 X1\n" as stored above, so the
        // check goes on to succeed.
        sim.script().when(QStringLiteral("^\\$SD/Size=/sd/p\\.gcode$"),
            plottersim::late(1000, "[SIZE:/sd/p.gcode|BYTES:6]\nok\n"));
        queue = makeQueue();
        linkEvents.clear();
        // Connected before the queue gets the manager, because Qt calls slots in the order of
        // their connection: an upload the queue starts on hearing the verdict is then listed after
        // it. With the queue as context, the connections end when the next case resets the queue,
        // so no event is recorded twice.
        QObject::connect(&manager, &plotter::JNetworkManager::cardFileChecked, queue.get(),
            [this](qulonglong, int verdict) { linkEvents << QStringLiteral("checked %1").arg(verdict); });
        QObject::connect(&manager, &plotter::JNetworkManager::uploadSessionStarted, queue.get(),
            [this] { linkEvents << QStringLiteral("upload started"); });
        queue->setNetworkManager(&manager);
        queue->setSettings(&settings);
        queue->setConverter(converter);
        // In alarm the plotter is not idle, so the check cannot begin during start(). The idle
        // frame after it lets the check begin with the restored queue already in place.
        if (idleAfterStart)
            frame(inAlarm());
        // The log keeps the lines of earlier cases. Searching from this position on keeps an old
        // size question for p.gcode from passing as the new one.
        const qsizetype linesBefore = sim.log().entries().size();
        start();
        if (idleAfterStart)
            frame({});
        const bool running = QTest::qWaitFor(
            [&] {
                const QList<QByteArray> lines = sim.log().data().mid(linesBefore);
                return std::any_of(lines.cbegin(), lines.cend(),
                    [](const QByteArray &line) { return line.trimmed() == "$SD/Size=/sd/p.gcode"; });
            },
            15000);
        EXPECT_TRUE(running) << sim.log().data().mid(linesBefore).join('|').constData();
        // A null id tells the caller that the card was not asked in time. Callers assert on it
        // before they go on, as their steps mean nothing without a running check.
        return running ? savedId : QUuid();
    }

    plottersim::MachineController machine {sim, controller};
    QStringList linkEvents;
};

// Follows one job all the way: it uploads, leaves the active place while it awaits the press,
// becomes active again as it plots, and is removed with its folder and its index entry when the
// plot succeeds.
TEST_F(QueueUploadPlot, AnInteractiveUploadWaitsForThePlotPressAndToastsTheFinishedPlot)
{
    start();
    queue::RvVantorJob *job = enqueueUpload();
    ASSERT_TRUE(job);
    const QUuid id = job->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    EXPECT_TRUE(toasted("Upload complete: u.gcode", Severity::Info));
    EXPECT_EQ(job->uploadedSdFileName, "u.gcode");
    // A job that awaits its press does not stay the active job, which is what leaves room for
    // other uploads in the meantime.
    EXPECT_EQ(queue->activeJob(), nullptr);

    // The plot press, once the plotter takes run commands after the upload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(id);
    EXPECT_EQ(job->state, JobState::Plotting);
    EXPECT_EQ(queue->activeJob(), job);
    ASSERT_TRUE(waitGone(id));
    // Only the start of the time is compared, since its last digits depend on how long the
    // simulated run took.
    EXPECT_TRUE(toastTexts().constLast().startsWith("Plotted: u.gcode (0:0"))
        << qPrintable(toastTexts().join('|'));
    EXPECT_FALSE(QFileInfo::exists(folderOf(id)));
    EXPECT_FALSE(indexOrder().contains(id.toString(QUuid::WithoutBraces)));
}

TEST_F(QueueUploadPlot, APlotTheCardMarksAsPlottedEndsTheJobWithoutAToast)
{
    // Without the success line the queue has to learn of the end from the card's mark. The job
    // must still leave the queue, but with neither a "Plotted" toast nor a failure.
    machine.setSuccessLineSent(false);
    start();
    queue::RvVantorJob *job = enqueueUpload();
    const QUuid id = job->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(id);
    ASSERT_TRUE(waitGone(id)) << int(job->state) << qPrintable(job->failureReason)
                              << qPrintable(toastTexts().join('|'));
    EXPECT_TRUE(toastTexts().filter("Plotted").isEmpty());
    EXPECT_TRUE(toastTexts().filter("failed").isEmpty()) << qPrintable(toastTexts().join('|'));
}

// With auto plot on, one upload runs through to its finished plot without a press and without the
// "Upload complete" toast, which belongs to uploads that stop and wait.
TEST_F(QueueUploadPlot, AnAutoPlotUploadPlotsByItselfAndAnAlarmFailsIt)
{
    settings.setVantorQueueAutoStartPlot(true);
    start();
    queue::RvVantorJob *first = enqueueUpload("a.gcode");
    const QUuid firstId = first->id;
    ASSERT_TRUE(waitGone(firstId));
    EXPECT_FALSE(toastTexts().filter("Plotted: a.gcode").isEmpty()) << qPrintable(toastTexts().join('|'));
    EXPECT_TRUE(toastTexts().filter("Upload complete").isEmpty());

    // Switched on only after the first job is gone, so the alarm strikes the plot of b.gcode and
    // leaves that of a.gcode untouched.
    machine.setAlarmMidRun(true);
    queue::RvVantorJob *second = enqueueUpload("b.gcode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->state == JobState::Failed; }, 15000));
    EXPECT_EQ(second->failureReason, "Plot stopped: machine alarm");
    EXPECT_TRUE(toasted("Job 'b.gcode' failed — Plot stopped: machine alarm", Severity::Error));
}

TEST_F(QueueUploadPlot, AnUnverifiedUploadWaitsForThePlotPressEvenWithAutoPlot)
{
    settings.setVantorQueueAutoStartPlot(true);
    // The card answers the size question for a different path, so the upload can be neither
    // confirmed nor ruled out. That is not a failure: the job stays plottable, but
    // requiresManualPlot overrides the auto plot setting.
    controller.setSizeAnswer(plottersim::CardController::Answer::OtherPath);
    start();
    queue::RvVantorJob *job = enqueueUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    EXPECT_TRUE(job->requiresManualPlot);
    EXPECT_TRUE(toasted(
        "Upload finished but could not be verified — press Plot to start: u.gcode", Severity::Warning));
    // Leaves time for a plot that wrongly starts by itself to show. Both spellings of the run
    // command are counted below, with and without the leading slash, so neither can slip through.
    QTest::qWait(800);
    EXPECT_EQ(job->state, JobState::AwaitingPlot);
    EXPECT_EQ(linesSent("$SD/Run=u.gcode") + linesSent("$SD/Run=/u.gcode"), 0);
}

// A job saved while its upload was still to be checked on the card (the link
// went during the verification) is checked once the plotter is idle, before
// it may plot: the card's answer makes it plottable or fails it.
TEST_F(QueueUploadPlot, AnUploadWhoseCheckIsDueIsCheckedOnTheCardBeforeItPlots)
{
    struct Case
    {
        const char *what;
        std::optional<QByteArray> onCard;
        JobState state;
        QString toast;
    };
    const QString failed = QStringLiteral(
        "Job 'p.gcode' failed — The upload did not reach the plotter's card as it was sent. Retry to upload "
        "it again.");
    // The second case holds 6 bytes just like the first, "G0 X2\n" against "G0 X1\n". A comparison
    // of sizes alone would accept it, so its failure shows that the content counts as well.
    const Case cases[] = {
        {"as sent", QByteArray("G0 X1\n"), JobState::AwaitingPlot,
            QStringLiteral("Upload checked on the plotter: p.gcode")},
        {"other bytes of the same size", QByteArray("G0 X2\n"), JobState::Failed, failed},
        {"not on the card", std::nullopt, JobState::Failed, failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid savedId = restartWithUploadAwaitingPlot(true);
        // The simulated card lives on across the cases. Removing the file first makes the third
        // case, which stores nothing, really find the card without it.
        controller.card().remove(QStringLiteral("p.gcode"));
        if (c.onCard)
            controller.card().storeFile(QStringLiteral("p.gcode"), *c.onCard);
        controller.cardChanged();
        const qsizetype linesBefore = sim.log().entries().size();

        queue = makeQueue();
        queue->setNetworkManager(&manager);
        queue->setSettings(&settings);
        start();
        queue::RvVantorJob *job = queue->jobById(savedId);
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->uploadCheckPending) << "kept across the restart";
        // The press comes before the plotter has reported idle, so the check has not run yet. The
        // job must stay where it is, and the search for run commands at the end of the case shows
        // that the press is not carried out later either.
        queue->plotAwaitingNow(job->id);
        EXPECT_EQ(job->state, JobState::AwaitingPlot) << "no plot before the check";
        frame({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return toastTexts().contains(c.toast); }, 15000))
            << qPrintable(toastTexts().join('|'));
        EXPECT_EQ(job->state, c.state);
        EXPECT_FALSE(job->uploadCheckPending);
        // A file that matches frees the job from the manual plot, and one that does not leaves the
        // flag set. For "as sent" the state is AwaitingPlot, so false is expected; for the two
        // failures it is true.
        EXPECT_EQ(job->requiresManualPlot, c.state != JobState::AwaitingPlot);
        const QList<QByteArray> lines = sim.log().data().mid(linesBefore);
        EXPECT_FALSE(std::any_of(
            lines.cbegin(), lines.cend(), [](const QByteArray &line) { return line.startsWith("$SD/Run"); }));
    }
}

// A job awaiting its plot press does not hold up a new upload; one whose
// upload is still to be checked on the card holds it only while the card is
// asked: the transfer would take the line the check's answers come on.
TEST_F(QueueUploadPlot, AJobAwaitingItsPlotHoldsANewUploadOnlyWhileItsCardCheckRuns)
{
    struct Case
    {
        const char *what;
        bool checkPending;
        bool restored;  // else left as a finished upload leaves it: not the active job
    };
    // The first case has no check to wait for, so its upload may start at once. The other two
    // differ in whether the waiting job is the active one, since the check must hold the upload
    // back in both.
    const Case cases[] = {
        {"restored awaiting the plot press", false, true},
        {"restored with its check pending", true, true},
        {"check pending after the link came back", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid savedId = restartWithUploadAwaitingPlot(c.checkPending);
        // An earlier case has put u.gcode on the card. It is removed so that each case uploads to
        // a card without that file.
        controller.card().remove(QStringLiteral("u.gcode"));
        controller.card().storeFile(QStringLiteral("p.gcode"), QByteArray("G0 X1\n"));
        controller.cardChanged();
        queue = makeQueue();
        // Heard before the queue hears them.
        QStringList order;
        QObject::connect(&manager, &plotter::JNetworkManager::cardFileChecked, queue.get(),
            [&](qulonglong, int verdict) { order << QStringLiteral("checked %1").arg(verdict); });
        QObject::connect(&manager, &plotter::JNetworkManager::uploadSessionStarted, queue.get(),
            [&] { order << QStringLiteral("upload started"); });
        queue->setNetworkManager(&manager);
        queue->setSettings(&settings);
        start();
        // Clears the active job by hand, which is how a job stands when its upload ended in this
        // run and the link dropped and returned before the check.
        if (!c.restored)
            queue::QueueProbe::record(*queue).activeJob = nullptr;
        // Going from alarm to idle gives the queue a change to idle, which is what a pending check
        // waits for. The new upload is asked for right after it, while the check is due or
        // running.
        frame(inAlarm());
        frame({});
        queue::RvVantorJob *next = enqueueUpload();
        ASSERT_TRUE(next);
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->state == JobState::AwaitingPlot; }, 20000))
            << int(next->state) << qPrintable(toastTexts().join('|'));
        EXPECT_TRUE(toastTexts().contains("Upload complete: u.gcode")) << qPrintable(toastTexts().join('|'));
        // With a check pending, the verdict has to come before the upload starts. Without one, the
        // list holds the upload alone, which also shows that no needless check was made.
        EXPECT_EQ(order,
            c.checkPending ? QStringList({"checked 0", "upload started"}) : QStringList({"upload started"}));
        EXPECT_EQ(queue->jobById(savedId)->state, JobState::AwaitingPlot);
    }
}

// While the card is asked about an earlier upload, no road into an upload
// starts one: the user's upload, the retry of shop jobs when a link changes,
// a shop job whose generation ends and a job generated ahead all wait for the
// verdict, keeping their turn and transport, and then reach the card.
TEST_F(QueueUploadPlot, AnUploadAskedForDuringACardCheckWaitsForItsVerdict)
{
    using Origin = queue::RvVantorJob::Origin;
    rv::renderer::BezierGrouping live;
    document::svgConverter converter {&live};
    const QString generated = writeSource("g.nc", "G0 X2\n");
    // A merge job the converter has just made g.nc for, as the active job or
    // as the one made ahead.
    const auto generationEnds = [&](Origin origin, bool active) {
        queue->enqueueCsvOnly(writeSource("rows.csv", "name\nAda\n"), true, "", "g", int(origin));
        queue::RvVantorJob *job = queue->jobs().constLast();
        EXPECT_EQ(job->state, JobState::Queued) << "nothing starts during the check";
        queue::QueueProbe::setState(*queue, job, JobState::GeneratingGCode);
        if (active)
            queue::QueueProbe::record(*queue).activeJob = job;
        converter.setOutputFile(generated);
        emit converter.gcodeGenerated();
        return job;
    };
    // Each case names a way into an upload and the state its job must hold until the verdict.
    // Where readyToUpload is empty, the job does not come from the folder; ask() makes it during
    // the check.
    struct Case
    {
        const char *what;
        std::optional<Origin> readyToUpload;
        std::function<queue::RvVantorJob *()> ask;  // the job whose upload is asked for
        JobState whileChecked;
        QString cardName;
        // The job ready to upload is then the one the queue waits at: the
        // check starts all the same.
        bool idleAfterStart = false;
    };
    const Case cases[] = {
        {"the user's upload", Origin::Interactive,
            [&] {
                queue::RvVantorJob *ready = queue->jobs().constLast();
                EXPECT_TRUE(queue->uploadJob(ready->id, 0));
                return ready;
            },
            JobState::ReadyToUpload, "r.gcode"},
        {"the user's upload, the plotter idle after the start", Origin::Interactive,
            [&] {
                queue::RvVantorJob *ready = queue->jobs().constLast();
                EXPECT_EQ(queue->activeJob(), ready);
                EXPECT_TRUE(queue->uploadJob(ready->id, 0));
                return ready;
            },
            JobState::ReadyToUpload, "r.gcode", true},
        {"the retry of shop jobs on a link change", Origin::Shopify,
            [&] {
                emit manager.serialStatusChanged(true);
                return queue->jobs().constLast();
            },
            JobState::ReadyToUpload, "r.gcode"},
        {"a shop job's generation ends", std::nullopt, [&] { return generationEnds(Origin::Shopify, true); },
            JobState::ReadyToUpload, "g.nc"},
        {"a job generated ahead ends", std::nullopt,
            [&] { return generationEnds(Origin::Interactive, false); }, JobState::Queued, "g.nc"},
    };
    // Lets the queue carry on by itself once the verdict is in. The shop jobs and the job
    // generated ahead get no further request from the test and still have to reach the card.
    settings.setVantorQueueAutoProcess(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases upload r.gcode and others g.nc to the same card. Without the removal, the
        // content check at the end could be met by the file of an earlier case.
        controller.card().remove(c.cardName);
        const QUuid savedId = restartWithCardCheckRunning(c.readyToUpload, &converter, c.idleAfterStart);
        ASSERT_FALSE(savedId.isNull());

        queue::RvVantorJob *held = c.ask();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->state, c.whileChecked);
        // The job generated ahead stays Queued during the check and so has no such reason to show.
        // The reason is looked for only on jobs that stand ready to upload.
        if (c.whileChecked == JobState::ReadyToUpload) {
            EXPECT_EQ(held->holdReason, "Waiting — an earlier upload is being checked on the plotter's card");
        }
        // ask() has just returned and the card's answer is still on its way, so neither a verdict
        // nor a start may be listed yet. An entry here would mean the request got past the check.
        EXPECT_TRUE(linkEvents.isEmpty()) << qPrintable(linkEvents.join('|'));

        ASSERT_TRUE(QTest::qWaitFor([&] { return held->state == JobState::AwaitingPlot; }, 20000))
            << int(held->state) << qPrintable(toastTexts().join('|'));
        EXPECT_EQ(linkEvents, QStringList({"checked 0", "upload started"}));
        // The transport survives the wait: the upload goes out over USB, which is 0, as it was
        // asked for. The hold reason, by contrast, must be gone once the job has moved on.
        EXPECT_EQ(held->transport, 0);
        EXPECT_EQ(held->uploadedSdFileName, c.cardName);
        EXPECT_TRUE(held->holdReason.isEmpty());
        EXPECT_EQ(controller.card().fileData(c.cardName), c.cardName == "g.nc" ? "G0 X2\n" : "G0 X1\n");
        queue::RvVantorJob *checked = queue->jobById(savedId);
        ASSERT_TRUE(checked);
        EXPECT_EQ(checked->state, JobState::AwaitingPlot);
        // An upload that had cut into the check would have taken the line from it and left this
        // flag set, so the flag tells a finished check from a disturbed one.
        EXPECT_FALSE(checked->requiresManualPlot) << "its check was not cut short";
        EXPECT_TRUE(toastTexts().contains("Upload checked on the plotter: p.gcode"))
            << qPrintable(toastTexts().join('|'));
    }
}

// The machine tab's own upload is no job that could wait its turn: during the
// check it is refused, saying why, and goes once the card has answered.
TEST_F(QueueUploadPlot, TheMachineTabsUploadIsRefusedWhileTheCardIsChecked)
{
    const QString source = writeSource("m.gcode", "G0 X3\n");
    const QUuid savedId = restartWithCardCheckRunning(std::nullopt);
    ASSERT_FALSE(savedId.isNull());
    // A return of 0 means that no upload was started; a started one gets an id other than 0, as
    // the second call shows.
    EXPECT_EQ(queue->uploadFileFromControls(source, QString()), 0u);
    EXPECT_TRUE(
        toasted("The plotter's card is being checked for an earlier upload. Upload again once the check "
                "is done.",
            Severity::Warning))
        << qPrintable(toastTexts().join('|'));
    // The refusal must not leave an upload request standing in the link, which would get in the
    // way of the second attempt further down.
    EXPECT_FALSE(manager.autoUploadRequested());

    // The flag going down marks the end of the check. The second call follows right away, so it
    // also shows that the refusal lasts no longer than the check itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->jobById(savedId)->requiresManualPlot; }, 15000));
    EXPECT_EQ(linkEvents, QStringList({"checked 0"}));
    EXPECT_NE(queue->uploadFileFromControls(source, QString()), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.card().fileData("m.gcode") == "G0 X3\n"; }, 15000));
}

TEST_F(QueueUploadPlot, AnUploadTheCardDoesNotHoldFailsTheJobWithTheTrueReason)
{
    settings.setVantorQueueAutoStartPlot(true);
    // The transfer itself goes through, but the card does not keep the file. The plotter then
    // gives a definite answer, so the job fails with that reason instead of ending as an upload
    // that could not be verified, and auto plot must not run the file.
    controller.setDropsUploads(true);
    start();
    queue::RvVantorJob *job = enqueueUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 15000))
        << int(job->state) << qPrintable(toastTexts().join('|'));
    const QString reason = QStringLiteral("The plotter reports the file is not on its card after the upload");
    EXPECT_EQ(job->failureReason, reason);
    EXPECT_TRUE(toastTexts().filter("could not be verified").isEmpty()) << qPrintable(toastTexts().join('|'));
    EXPECT_FALSE(toastTexts().filter(reason).isEmpty()) << qPrintable(toastTexts().join('|'));
    EXPECT_EQ(linesSent("$SD/Run=u.gcode") + linesSent("$SD/Run=/u.gcode"), 0);
}

TEST_F(QueueUploadPlot, AJobWaitsForABusyPlotterUntilItIsIdleOrTheWatchdogFires)
{
    queue::RvVantorJobQueue::Timings timings;
    // Applies to both rounds. It is short enough to wait for, and the 1600 ms further down outlast
    // it, so a watchdog still set on the job that moved on would show.
    timings.plotterReadyTimeoutMs = 1500;
    start(timings);
    for (const bool becomesIdle : {true, false}) {
        SCOPED_TRACE(becomesIdle ? "becomes idle" : "stays busy");
        queue->clearAllJobs();
        // Another file is running on the plotter, so the job has to wait instead of uploading.
        // That is already so when enqueueUpload returns, which is why the state is checked without
        // a wait.
        frame(running("/sd/other.gcode"));
        queue::RvVantorJob *job = enqueueUpload(becomesIdle ? "idle.gcode" : "busy.gcode");
        ASSERT_EQ(job->state, JobState::WaitingForPlotter);
        EXPECT_EQ(toasts.constLast(), qMakePair(QString("Connect your plotter to plot"), Severity::Info));
        if (becomesIdle) {
            frame({});
            EXPECT_EQ(job->state, JobState::Uploading) << "the upload starts at once";
            ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
            QTest::qWait(1600);
            EXPECT_EQ(job->state, JobState::AwaitingPlot) << "the watchdog leaves a job that moved on alone";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 5000));
            EXPECT_EQ(
                job->failureReason, "Plotter did not become ready (it may have reset). Reconnect and retry.");
            frame({});
        }
    }
}

TEST_F(QueueUploadPlot, AJobWithoutItsGCodeFailsInsteadOfUploadingSomethingElse)
{
    start();
    // Two ways to lack the file: no path at all, and a path that leads nowhere, since only gone.nc
    // is written and ".missing" is added to its name afterwards.
    for (const QString &path : {QString(), writeSource("gone.nc", "G0\n") + ".missing"}) {
        SCOPED_TRACE(qPrintable(path));
        queue->enqueueCsvOnly(writeSource("rows.csv", "name\nAda\n"), false, "", "Cards");
        queue::RvVantorJob *job = queue->jobs().constLast();
        job->generatedGCodePath = path;
        queue::QueueProbe::setState(*queue, job, JobState::ReadyToUpload);

        EXPECT_FALSE(queue->uploadJob(job->id, 0));
        EXPECT_EQ(job->state, JobState::Failed);
        EXPECT_EQ(job->failureReason, "Upload failed");
        // The failure comes before the link takes up a request. One left standing would block the
        // uploads that follow, including the user's own.
        EXPECT_FALSE(manager.autoUploadRequested()) << "user uploads stay possible";
    }
    // Gives a transfer started by mistake time to arrive before the receiver is found empty.
    QTest::qWait(200);
    EXPECT_TRUE(receiver.files().isEmpty());
}

TEST_F(QueueUploadPlot, UploadJobIsRefusedWhileAnotherJobIsOnItsWay)
{
    start();
    // Waiting for the plotter counts as being on its way just like uploading and plotting. In all
    // three the refusal changes nothing: the active job keeps its place and the other stays ready,
    // so it can be asked for again later.
    for (const JobState busy : {JobState::Uploading, JobState::Plotting, JobState::WaitingForPlotter}) {
        queue->clearAllJobs();
        queue->enqueueCsvOnly(writeSource("a.csv", "name\nAda\n"), false, "", "A");
        queue->enqueueCsvOnly(writeSource("b.csv", "name\nBo\n"), false, "", "B");
        queue::RvVantorJob *onItsWay = queue->jobs().at(0);
        queue::RvVantorJob *ready = queue->jobs().at(1);
        ready->generatedGCodePath = writeSource("b.nc", "G0\n");
        queue::QueueProbe::setState(*queue, onItsWay, busy);
        queue::QueueProbe::record(*queue).activeJob = onItsWay;
        queue::QueueProbe::setState(*queue, ready, JobState::ReadyToUpload);

        EXPECT_FALSE(queue->uploadJob(ready->id, 0));
        EXPECT_EQ(
            toasts.constLast(), qMakePair(QString("An upload is already in progress."), Severity::Error));
        EXPECT_EQ(queue->activeJob(), onItsWay);
        EXPECT_EQ(ready->state, JobState::ReadyToUpload);
    }
}

TEST_F(QueueUploadPlot, TheEndOfAPlotIsCheckedAgainstOneFreshListing)
{
    struct Case
    {
        const char *name;
        bool restoredUnconfirmed;
        bool marked;
        bool listingRefused;
        const char *failure;  // null: done
    };
    // The last case has the mark on the card, yet the job fails because the listing that would
    // show it is refused. The second and third cases see the same unmarked card, and their reasons
    // differ only by whether this run had confirmed the plot.
    const Case cases[] = {
        {"marked on the card", false, true, false, nullptr},
        {"not marked", false, false, false,
            "Plot did not finish — it was interrupted (e.g. a power loss or reset). Retry to plot it again."},
        {"not marked, restored and never confirmed", true, false, false,
            "Vantor was closed while this job was plotting and the plotter has no record that it finished. "
            "Check the sheet before retrying."},
        {"listing refused", false, true, true,
            "Could not verify plot completion (SD card not readable). Retry if the plot did not finish."},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        queue->clearAllJobs();
        // The mark of an earlier case would make this plot count as finished, so it is removed
        // before the card is set up anew.
        controller.card().remove(kCheckmark + "a.gcode");
        if (c.marked)
            controller.card().storeFile(kCheckmark + "a.gcode", "G0\n");
        controller.cardChanged();
        controller.setListingRefused(c.listingRefused);
        queue::RvVantorJob *job = plottingJob(!c.restoredUnconfirmed, c.restoredUnconfirmed);
        const QUuid id = job->id;
        const int listingsBefore = linesSent("$SD/ListMenu");
        // A loaded machine may miss the link's liveness check: the link then
        // reconnects and cancels the listing in flight, which is asked again.
        QSignalSpy reconnects(&manager, &rv::plotter::JNetworkManager::serialStatusChanged);

        // The end is reported twice, as may happen when more than one sign of it arrives. The
        // second must join the check under way instead of asking for another listing or ending the
        // job again.
        emit manager.plotEnded("a.gcode");
        emit manager.plotEnded("a.gcode");
        if (c.failure) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 10000));
            EXPECT_EQ(job->failureReason, c.failure);
        } else {
            ASSERT_TRUE(waitGone(id, 10000));
            EXPECT_TRUE(toastTexts().filter("Plotted").isEmpty());
        }
        // One listing for both ends; a refused one the link may try once more
        // when the plotter reports idle, which on a busy machine comes in time.
        const int listings = linesSent("$SD/ListMenu") - listingsBefore;
        // Only signals that carry true are counted, those of a link that opened, since each may
        // bring one repeated listing. If a refused listing meets one reconnect, up to 2 + 1 = 3
        // listings are accepted; a marked plot on a steady link gets exactly 1.
        const int reopened = int(std::count_if(reconnects.cbegin(), reconnects.cend(),
            [](const QList<QVariant> &args) { return args.at(0).toBool(); }));
        EXPECT_GE(listings, 1);
        EXPECT_LE(listings, (c.listingRefused ? 2 : 1) + reopened);
    }
}

TEST_F(QueueUploadPlot, AListingAfterTheTimeOutIsIgnored)
{
    queue::RvVantorJobQueue::Timings timings;
    // The listing is given 100 ms, and the simulator is silenced before the plot end is emitted,
    // so the time-out is sure to come first.
    timings.completionVerifyTimeoutMs = 100;
    start(timings);
    queue::RvVantorJob *job = plottingJob();
    // The plotter doesn't answer the listing in time.
    sim.setAnswering(false);
    emit manager.plotEnded("a.gcode");
    const quint64 listing = manager.requestFileListRefresh();  // the one pending
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 2000));
    const QString unverifiable
        = "Could not verify plot completion (SD card not readable). Retry if the plot did not finish.";
    EXPECT_EQ(job->failureReason, unverifiable);

    // Its answer comes after all: the job stays as the time-out left it.
    queue::QueueProbe::setState(*queue, job, JobState::Plotting);
    queue::QueueProbe::record(*queue).activeJob = job;
    emit manager.filelistCompletedFor(listing, true);
    EXPECT_EQ(job->state, JobState::Plotting);
    EXPECT_EQ(toastTexts().filter("failed").size(), 1);
    sim.setAnswering(true);
}

TEST_F(QueueUploadPlot, APlotStartSettlementFollowsItsOutcome)
{
    struct Case
    {
        const char *name;
        rv::plotter::MachineState machineState;
        int outcome;
        const char *reason;
        const char *failure;  // null: kept Plotting; "" : done
    };
    // The same outcome 3 is given twice. With the machine state unknown nothing can be decided, so
    // the job keeps plotting; with the plotter idle it fails with the link's own reason. Outcome 2
    // arrives with an empty reason, so the queue has to supply its text.
    const Case cases[] = {
        {"unconfirmed while the link is lost", rv::plotter::MachineState::Unknown, 3, "no answer", nullptr},
        {"unconfirmed", rv::plotter::MachineState::Idle, 3, "no answer", "no answer"},
        {"did not run, no reason", rv::plotter::MachineState::Idle, 2, "",
            "Could not confirm whether this plot ran. Check the plotter and the card before retrying."},
        {"already ran to completion", rv::plotter::MachineState::Idle, 1, "", ""},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        queue->clearAllJobs();
        queue::RvVantorJob *job = plottingJob(false);
        const QUuid id = job->id;
        LinkProbe::receivePath(manager).setMachineState(c.machineState);
        // Outcome 2 for attempt 76 would fail the job if it were taken up. It belongs to another
        // attempt than the job's 77, so nothing may change.
        emit manager.plotStartSettled(76, 2, "another attempt", false);
        ASSERT_EQ(job->state, JobState::Plotting);

        emit manager.plotStartSettled(77, c.outcome, c.reason, false);
        if (!c.failure) {
            EXPECT_EQ(job->state, JobState::Plotting);
        } else if (*c.failure == '\0') {
            EXPECT_FALSE(queue->jobById(id));
        } else {
            EXPECT_EQ(job->state, JobState::Failed);
            EXPECT_EQ(job->failureReason, c.failure);
        }
        // Going by way of Alarm makes the step to Idle a real change whichever state the case left
        // behind, Unknown or Idle, so the next case starts from the same place.
        LinkProbe::receivePath(manager).setMachineState(rv::plotter::MachineState::Alarm);
        LinkProbe::receivePath(manager).setMachineState(rv::plotter::MachineState::Idle);
    }
}

TEST_F(QueueUploadPlot, CancellingAPlotStopsTheMachineOnlyWhenThePlotIsTheJobs)
{
    start();
    for (const bool restoredUnconfirmed : {true, false}) {
        SCOPED_TRACE(restoredUnconfirmed ? "restored, never confirmed" : "confirmed");
        queue->clearAllJobs();
        queue::RvVantorJob *job = plottingJob(!restoredUnconfirmed, restoredUnconfirmed);
        const QUuid id = job->id;
        // The byte 0x18 is what the link sends to stop the machine. It is counted as a difference,
        // because the log keeps the stops of the round before.
        const int stopsBefore = linesSent("\x18");
        queue->cancel(id);
        EXPECT_FALSE(queue->jobById(id));
        // The plotter may be drawing something else by now, so a stop could ruin a plot that is
        // not this job's. The job is removed all the same, and the warning hands the decision to
        // the user.
        if (restoredUnconfirmed) {
            EXPECT_TRUE(
                toasted("Job 'a.gcode' cancelled. The plotter was not told to stop: Vantor was closed "
                        "during this plot and could not tell whether the plotter is still drawing it. "
                        "If it is, stop it at the plotter.",
                    Severity::Warning));
        } else {
            EXPECT_TRUE(toasted("Job 'a.gcode' cancelled", Severity::Info));
        }
        // Leaves time for the stop to reach the simulator, and equally for a stop that should not
        // come to show itself.
        QTest::qWait(300);
        EXPECT_EQ(linesSent("\x18") - stopsBefore, restoredUnconfirmed ? 0 : 1);
    }
}

TEST_F(QueueUploadPlot, ClearingTheQueueLeavesTheMachinePlotting)
{
    // The run has to outlast the wait further down. At 5000 ms it is still going 300 ms after the
    // queue is cleared, so an empty runningFile() could only mean that the plot was stopped.
    machine.setRunMs(5000);
    controller.card().storeFile("a.gcode", "G0\n");
    controller.cardChanged();
    settings.setVantorQueueAutoStartPlot(true);
    start();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    // Waits for the machine itself and not for the job's state, so that there is a real run to
    // interrupt when the queue is cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.runningFile().isEmpty(); }, 5000));
    queue->clearAllJobs();
    EXPECT_EQ(queue->count(), 0);
    QTest::qWait(300);
    EXPECT_EQ(machine.runningFile(), "a.gcode");
    EXPECT_EQ(linesSent("\x18"), 0);
}

TEST_F(QueueUploadPlot, CancellingAnUploadWaitsForTheLinkToEndIt)
{
    start();
    // The link ends a USB upload as it cancels it.
    receiver.setFault(plottersim::XModemReceiver::Fault::SilentAt, 1);
    queue::RvVantorJob *job = enqueueUpload();
    ASSERT_EQ(job->state, JobState::Uploading);
    const QUuid id = job->id;
    queue->cancel(id);
    ASSERT_TRUE(waitGone(id, 15000));
    EXPECT_TRUE(toastTexts().filter("failed").isEmpty());

    // An upload the link hasn't ended yet keeps the job uploading.
    queue->enqueueCsvOnly(writeSource("a.csv", "name\nAda\n"), false, "", "A");
    job = queue->jobs().constFirst();
    // No transfer stands behind this job; the id alone ties it to the link's answers. Cancelling
    // can therefore only note the wish until the end of upload 555 is reported.
    job->uploadRequestId = 555;
    queue::QueueProbe::record(*queue).activeJob = job;
    queue::QueueProbe::setState(*queue, job, JobState::Uploading);
    queue->cancel(job->id);
    EXPECT_EQ(job->state, JobState::Uploading);
    EXPECT_TRUE(job->cancelRequested);
    // The end of another upload, 554, must not release the job. Only 555 does, and since a cancel
    // was asked for, the job goes with the cancelled toast instead of failing with "stopped".
    emit manager.uploadSessionFinished(554, 5, "");
    ASSERT_EQ(queue->count(), 1);
    emit manager.uploadSessionFinished(555, 3, "stopped");
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(toasts.constLast(), qMakePair(QString("Job 'A' cancelled"), Severity::Info));
}

TEST_F(QueueUploadPlot, RetryUploadsAFailedUploadAgainAndBatchListsSkipEmptyPaths)
{
    start();
    queue::RvVantorJob *job = enqueueUpload();
    const QUuid id = job->id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    // The upload has succeeded and is marked as failed by hand, which gives the retry a job whose
    // file is already on the card. It must be sent again all the same, so the receive command is
    // counted twice in the end.
    queue::QueueProbe::setState(*queue, job, JobState::Failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canStartPlot(); }, 10000))
        << "the link is past the upload";
    queue->retry(id);
    EXPECT_EQ(job->state, JobState::Uploading);
    EXPECT_EQ(job->retryCount, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    EXPECT_EQ(linesSent("$Xmodem/Receive=/sd/u.gcode"), 2);

    queue->clearAllJobs();
    const QVariantList items {QVariantMap {{"path", writeSource("b.gcode", "G0\n")}, {"jobName", "B"}},
        QVariantMap {{"path", ""}, {"jobName", "empty"}},
        QVariantMap {{"path", writeSource("c.gcode", "G0\n")}, {"jobName", "C"}}};
    // Three items give two jobs, as the one with the empty path is passed over without stopping
    // the rest. The job at index 1 is therefore the one made from the third item.
    EXPECT_EQ(queue->enqueueBatchUploadList(items, 0), 2);
    EXPECT_EQ(queue->count(), 2);
    EXPECT_EQ(queue->jobs().at(1)->uploadOrigin, 1);
}

TEST_F(QueueUploadPlot, ThePostUploadWaitFailsOnlyOnItsSecondExpiryAndNeverWhileIdle)
{
    queue::RvVantorJobQueue::Timings timings;
    timings.postUploadReadyTimeoutMs = 300;
    start(timings);
    // Idle comes first, because a busy frame would hold for the round after it and nothing here
    // reports idle again.
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "idle" : "busy");
        queue->clearAllJobs();
        if (!idle)
            frame(running("/sd/other.gcode"));
        queue->enqueueCsvOnly(writeSource("a.csv", "name\nAda\n"), false, "", "A");
        queue::RvVantorJob *job = queue->jobs().constFirst();
        queue::QueueProbe::record(*queue).activeJob = job;
        // The job is made to look as if its transfer had just ended, and the watchdog is armed by
        // hand. No upload runs, so nothing but the watchdog can change the state.
        queue::QueueProbe::setState(*queue, job, JobState::Uploading);
        queue::QueueProbe::armPostUploadWatchdog(*queue, job);

        // At 450 ms the first expiry, due at 300 ms, is past and may only extend the wait, whether
        // the plotter is busy or idle. The further 650 ms, 1100 in all, leave room for the second,
        // which fails the job of the busy plotter and spares that of the idle one.
        QTest::qWait(450);
        EXPECT_EQ(job->state, JobState::Uploading);
        EXPECT_TRUE(job->readyWatchdogExtended);
        QTest::qWait(650);
        EXPECT_EQ(job->state, idle ? JobState::Uploading : JobState::Failed);
        if (!idle) {
            EXPECT_EQ(job->failureReason, "Plotter did not become ready after upload. Reconnect and retry.");
        }
    }
}

TEST_F(QueueUploadPlot, FallBackToastsShowOncePerDirectionUntilTheLinkReturns)
{
    // The jobs prefer WiFi, which is 1, while USB is the link that works here. Each upload is
    // therefore a fall back, which shows as a transport of 0.
    settings.setPreferredUploadTransport(1);
    settings.setVantorQueueAutoProcess(true);
    start();
    QList<queue::RvVantorJob *> jobs;
    for (const char *name : {"a", "b", "c"}) {
        queue->enqueueCsvOnly(writeSource(QString("%1.csv").arg(name), "name\nAda\n"), false, "", name, 1);
        queue::RvVantorJob *job = queue->jobs().constLast();
        job->generatedGCodePath = writeSource(QString("%1.nc").arg(name), "G0\n");
        queue::QueueProbe::setState(*queue, job, JobState::ReadyToUpload);
        jobs << job;
    }
    // With no active job, the next link change is free to pick one of the ready jobs. Setting the
    // states above may have left one recorded.
    queue::QueueProbe::record(*queue).activeJob = nullptr;
    const QString fallBack = "Upload falling back to USB — plotter unreachable on WiFi.";
    // Lets one link change start one job. The transport is read as soon as the signal returns, so
    // the choice has to be made while it is handled. The assertion at the top ends this helper
    // only, not the test around it.
    auto uploadNext = [&](queue::RvVantorJob *job, auto emitChange) {
        // Past the previous upload, the USB link takes the next one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canStartPlot(); }, 10000));
        emitChange();
        EXPECT_EQ(job->transport, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, 15000));
    };

    uploadNext(jobs[0], [&] {
        emit manager.wifiConnStateChanged(rv::plotter::JNetworkManager::WifiConnState::Disconnected);
    });
    EXPECT_EQ(toastTexts().count(fallBack), 1);
    EXPECT_TRUE(queue->transportAvailable());
    EXPECT_TRUE(jobs[2]->canUploadUsb);
    EXPECT_FALSE(jobs[2]->canUploadWifi);

    // A different WiFi state, but the same fall back from WiFi to USB. The upload still goes over
    // USB, and the count stays at 1.
    uploadNext(jobs[1],
        [&] { emit manager.wifiConnStateChanged(rv::plotter::JNetworkManager::WifiConnState::Connecting); });
    EXPECT_EQ(toastTexts().count(fallBack), 1) << "shown once until a link comes back";

    // The USB link opening resets the flags after the job it started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canStartPlot(); }, 10000));
    // The order matters here: the third job starts while the toast still counts as shown, so it
    // adds none, and the reset after it is what lets the fourth job show the toast again. That
    // makes 2 in the end, not 3.
    emit manager.serialStatusChanged(true);
    EXPECT_EQ(toastTexts().count(fallBack), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs[2]->state == JobState::AwaitingPlot; }, 15000));
    queue->enqueueCsvOnly(writeSource("d.csv", "name\nAda\n"), false, "", "d", 1);
    queue::RvVantorJob *fourth = queue->jobs().constLast();
    fourth->generatedGCodePath = writeSource("d.nc", "G0\n");
    queue::QueueProbe::setState(*queue, fourth, JobState::ReadyToUpload);
    // The third job has been uploaded and may still be recorded as active, so the place is cleared
    // for the probe signal to start the fourth.
    queue::QueueProbe::record(*queue).activeJob = nullptr;
    uploadNext(fourth,
        [&] { emit manager.wifiProbeStateChanged(rv::plotter::JNetworkManager::WifiProbeUnreachable); });
    EXPECT_EQ(toastTexts().count(fallBack), 2);
}

}  // namespace
}  // namespace rv::test
