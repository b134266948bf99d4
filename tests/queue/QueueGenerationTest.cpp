// Unattended generation against the real document controller, without a
// plotter link: the private folder, paper and margins written into the
// settings, the margin question, the template wait, and the converter's end
// signals. The converter's signals are emitted by hand where a real run
// would add nothing but time.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "QueueFakes.h"
#include "QueueFixture.h"
#include "document/PrivateTempFiles.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "renderer/BezierGrouping.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/PlotterConfigManager.h"

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace rv::test {
namespace {

// A machine whose margins may not go below 5 mm on any side.
class FiveMillimetreMachine : public rv::settings::PlotterConfigManager
{
public:
    FiveMillimetreMachine()
    {
        // With the same minimum on all four sides, a snapped margin reads 5 whichever side it is.
        auto config = std::make_shared<rv::settings::PlotterConfig>();
        config->leftMarginMin = config->topMarginMin = config->rightMarginMin = config->bottomMarginMin = 5;
        config->machineName = "Test Plotter";
        replaceConfig(config);
    }
};

// Tests that run a table call SetUp again for each row, so it must give a new queue and the same
// starting margins every time.
class QueueGeneration : public QueueFixture
{
protected:
    void SetUp() override
    {
        converter.setSettings(&settings);
        // Four different values, so that a margin written to the wrong side shows up in a
        // comparison.
        settings.setXMargin(11);
        settings.setYMargin(12);
        settings.setXMarginRight(13);
        settings.setYMarginBottom(14);
        settings.setLinkMargins(true);
        queue = makeQueue();
        queue->setSettings(&settings);
        queue->setConverter(&converter);
        queue->setPlotterConfigManager(&machine);
        queue::RvVantorJobQueue::Timings timings;
        // Nothing is generated unless a test asks for it.
        timings.rerenderSettleMs = 600'000;
        queue->setTimings(timings);
        csv = writeSource("rows.csv", "name\nAda\n");
    }
    void TearDown() override
    {
        // The queue is destroyed before the cache is shut down, while the converter, settings and
        // machine it was given still exist.
        queue.reset();
        SessionCache::shutdown();
    }

    void start(const queue::RvVantorJobQueue::Timings &timings)
    {
        // Timings have to be in place before initialize, which may already start work on a
        // restored job.
        queue->setTimings(timings);
        queue->initialize();
    }
    void start() { start(queue->timings()); }

    // Margins go in as top, right, bottom, left. A margin of -1 and a paper size of 0 stand for
    // "not given"; origin 1 is a shop job, 0 an interactive one.
    queue::RvVantorJob *enqueue(double top, double right, double bottom, double left, int origin = 0,
        const QString &templatePath = QString(), double paperW = 0, double paperH = 0)
    {
        queue->enqueueMergePackage(
            csv, templatePath, paperW, paperH, top, right, bottom, left, true, "", "Cards", origin);
        // This is the last job in the list, so if an enqueue were refused while others wait, the
        // caller would get an older job and not null.
        return queue->jobs().isEmpty() ? nullptr : queue->jobs().constLast();
    }

    // The order here is left, top, right, bottom, unlike enqueue's: enqueue(6, 7, 8, 9) is
    // expected back as {9, 6, 7, 8}.
    QList<float> margins() const
    {
        return {settings.xMargin(), settings.yMargin(), settings.xMarginRight(), settings.yMarginBottom()};
    }

    rv::settings::JSettings settings;
    rv::renderer::BezierGrouping live;
    // Built from the address of live, which therefore has to be declared before it.
    svgConverter converter {&live};
    FiveMillimetreMachine machine;
    std::unique_ptr<queue::RvVantorJobQueue> queue;
    QString csv;
};

TEST_F(QueueGeneration, ThePayloadGoesIntoAPrivateFolderThatLeavesWithTheJob)
{
    const QUrl usersFolder = QUrl::fromLocalFile(QDir::tempPath());
    settings.setExportFilesDialogPath(usersFolder);
    start();
    queue::RvVantorJob *job = enqueue(-1, -1, -1, -1);
    // Generation begins inside the enqueue call, so no event loop has to run before this check.
    ASSERT_EQ(job->state, JobState::GeneratingGCode);
    // Folder and id are taken now, because the job is gone from the queue once it is cancelled.
    const QString folder = queue->generationFolderPath(job->id);
    const QString id = job->idString();

    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(rv::document::privateTempFolder() + "/rivvel-autoprocess-" + id + "-"))
        << qPrintable(folder);
    // The mask keeps three permission bits and all must be clear: a folder with mode 0755 would
    // leave two of them set and fail, one with 0700 leaves none.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
        QFileDevice::Permissions());
    EXPECT_EQ(readFileBytes(folder + "/payload.csv"), QByteArray("name\nAda\n"));
    EXPECT_EQ(settings.textCsvFilePath(), folder + "/payload.csv");
    EXPECT_TRUE(settings.textDataMergeEnabled());
    EXPECT_EQ(settings.exportFilesDialogPath(), usersFolder) << "the user's last folder is the user's";

    queue->cancel(job->id);
    // Lets events posted by the cancel run before the job count and the folder are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(queue->count(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(toasts.count({"Job 'Cards' cancelled", queue::RvVantorJobQueue::ToastSeverity::Info}), 1)
        << "the converter's own cancel signal finds nothing left to cancel";
    // A cancel signal that arrives with no job left must not add a third toast.
    emit converter.generationCancelled();
    EXPECT_EQ(toasts.size(), 2);  // queued, cancelled
}

TEST_F(QueueGeneration, PaperAndMarginsReachTheSettings)
{
    struct Case
    {
        const char *name;
        double paperW, paperH;
        double top, right, bottom, left;
        bool machineKnown;
        // paperX is the width after the machine's limit, paperXuser the width asked for: a request
        // of 500 gives 457.2 and 500, while 200 without a machine gives 200 for both.
        float paperX, paperXuser;
        QList<float> margins;
    };
    // In the second row top is -1 and the other sides are 20, yet the user's margins stay. In the
    // last row margins of 1 to 4 mm pass unsnapped, since no machine is there to supply a minimum.
    const Case cases[] = {
        {"paper and margins not given", 0, 0, -1, -1, -1, -1, true, 457.2f, 457.2f, {11, 12, 13, 14}},
        {"only the top tells whether margins were given", 0, 0, -1, 20, 20, 20, true, 457.2f, 457.2f,
            {11, 12, 13, 14}},
        {"wider than the machine", 500, 300, 6, 7, 8, 9, true, 457.2f, 500, {9, 6, 7, 8}},
        {"no machine: written as requested", 200, 300, 1, 2, 3, 4, false, 200, 200, {4, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp restores the margins and their linking but not the paper size, so the rows without
        // a paper size stand before those that write one.
        SetUp();
        if (!c.machineKnown)
            queue->setPlotterConfigManager(nullptr);
        start();
        enqueue(c.top, c.right, c.bottom, c.left, 0, QString(), c.paperW, c.paperH);
        EXPECT_FLOAT_EQ(settings.paperX(), c.paperX);
        EXPECT_FLOAT_EQ(settings.paperXuser(), c.paperXuser);
        EXPECT_EQ(margins(), c.margins);
        EXPECT_EQ(settings.linkMargins(), c.top < 0) << "linked margins go off before margins are written";
        // All rows share one storage root; a job left in it would be restored by the next row's
        // queue.
        queue->clearAllJobs();
        queue.reset();
    }
}

TEST_F(QueueGeneration, MarginsBelowTheMachineSnapSilentlyOnlyForAutomaticShopJobs)
{
    struct Case
    {
        const char *name;
        int origin;
        bool autoProcessOn;
        bool silent;
    };
    const Case cases[] = {
        {"automatic shop job", 1, true, true},
        {"shop job while unattended processing is off", 1, false, false},
        {"interactive job", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings.setVantorQueueAutoProcess(c.autoProcessOn);
        start();
        // Both spies must exist before the enqueue, because the signal is emitted during that
        // call.
        QSignalSpy snapped(queue.get(), &queue::RvVantorJobQueue::marginsSnapped);
        QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::marginViolationRequiresDecision);
        // Top 2 and left 1 are below the minimum of 5. Bottom is exactly 5 and right is 6, so
        // neither counts as a violation.
        queue::RvVantorJob *job = enqueue(2, 6, 5, 1, c.origin);
        ASSERT_TRUE(job);
        QSignalSpy &told = c.silent ? snapped : asked;
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ((c.silent ? asked : snapped).size(), 0);
        EXPECT_EQ(told.at(0).at(0).toUuid(), job->id);
        EXPECT_EQ(told.at(0).at(1).toString(), "Test Plotter");
        // Sides are reported in the order left, top, and not in the order in which enqueue takes
        // them.
        const QVariantList violations = told.at(0).at(2).toList();
        ASSERT_EQ(violations.size(), 2);
        EXPECT_EQ(violations.at(0).toMap(),
            (QVariantMap {{"label", "Left"}, {"requested", 1.0}, {"minimum", 5.0}}));
        EXPECT_EQ(violations.at(1).toMap().value("label"), "Top");
        // Snapping raises only the sides that are too small: left 1 and top 2 become 5, right
        // stays 6 and bottom 5. While the question is open, the settings keep the user's margins.
        EXPECT_EQ(margins(), c.silent ? QList<float>({5, 5, 6, 5}) : QList<float>({11, 12, 13, 14}));
        // An open question has no state of its own; the job counts as generating in either case.
        EXPECT_EQ(job->state, JobState::GeneratingGCode);
        queue->clearAllJobs();
        queue.reset();
    }
}

TEST_F(QueueGeneration, AMarginQuestionWaitsWithoutLimitAndOnlyTheLatestCanBeAnswered)
{
    queue::RvVantorJobQueue::Timings timings;
    timings.generationTimeoutMs = 100;
    // With settling put off for ten minutes no generation can finish here, so a timeout can only
    // come from the 100 ms watchdog.
    timings.rerenderSettleMs = 600'000;
    start(timings);
    QSignalSpy withdrawn(queue.get(), &queue::RvVantorJobQueue::marginDecisionWithdrawn);
    queue::RvVantorJob *first = enqueue(1, 1, 1, 1);
    // Two and a half times the timeout, enough for a watchdog that ignored the question to fail
    // the job.
    QTest::qWait(250);
    EXPECT_EQ(first->state, JobState::GeneratingGCode) << "the watchdog leaves an open question alone";

    // A second question (the first job failed meanwhile) takes the place of
    // the first; answers for the first change nothing.
    queue::QueueProbe::setState(*queue, first, JobState::Failed);
    // The active slot is emptied by hand, so that the second job starts generating within its own
    // enqueue call.
    queue::QueueProbe::record(*queue).activeJob = nullptr;
    queue::RvVantorJob *second = enqueue(1, 1, 1, 1);
    ASSERT_EQ(second->state, JobState::GeneratingGCode);
    // Both kinds of answer are tried with the first job's id; neither may touch the second job or
    // the settings.
    queue->rejectJobForMarginViolation(first->id, "margin_violation_user_cancelled");
    queue->acceptMarginSnap(first->id);
    EXPECT_EQ(second->state, JobState::GeneratingGCode);
    EXPECT_EQ(margins(), QList<float>({11, 12, 13, 14}));

    // Accepted: the snapped margins are the job's own now and it generates.
    queue->acceptMarginSnap(second->id);
    EXPECT_EQ(margins(), QList<float>({5, 5, 5, 5}));
    // The job's own margin changes along with the settings, from 1 to 5.
    EXPECT_DOUBLE_EQ(second->marginLeftMm, 5);
    QTest::qWait(250);
    EXPECT_EQ(second->state, JobState::Failed) << "the re-armed watchdog guards the generation";
    EXPECT_EQ(second->failureReason, "Generation timed out");
    // Neither the replaced question, nor the accepted one, nor the later timeout counts as a
    // withdrawal.
    EXPECT_TRUE(withdrawn.isEmpty());

    // Rejecting cancels and removes; a failure withdraws an open question.
    queue::RvVantorJob *third = enqueue(1, 1, 1, 1);
    ASSERT_TRUE(third);
    // Copied because rejecting removes the job, after which the pointer must not be used.
    const QUuid thirdId = third->id;
    queue->rejectJobForMarginViolation(thirdId, "margin_violation_user_cancelled");
    EXPECT_FALSE(queue->jobById(thirdId));
    EXPECT_EQ(toasts.constLast().first, "Job 'Cards' cancelled");
    queue::RvVantorJob *fourth = enqueue(1, 1, 1, 1);
    emit converter.loadError("broken template");
    EXPECT_EQ(fourth->state, JobState::Failed);
    // One entry, from the fourth job alone: the third question was answered by its rejection, so
    // it was not withdrawn.
    ASSERT_EQ(withdrawn.size(), 1);
    EXPECT_EQ(withdrawn.at(0).at(0).toUuid(), fourth->id);
}

TEST_F(QueueGeneration, ATimerArmedBeforeAHoldDoesNothingAfterTheRelease)
{
    FakeModalRegistry registry;
    queue->setModalRegistry(&registry);
    queue::RvVantorJobQueue::Timings timings;
    // Timers armed near 0 ms run out near 800. The release comes near 400, so the new generation's
    // timer runs out near 1200, and a check near 1000 falls between the two.
    timings.generationTimeoutMs = 800;
    timings.rerenderSettleMs = 600'000;
    start(timings);
    queue::RvVantorJob *job = enqueue(1, 1, 1, 1);
    ASSERT_EQ(job->state, JobState::GeneratingGCode);

    // Accepting while the editor is open holds the job.
    registry.editorSession = true;
    // The flag was set without the changed signal, so the queue has to read the registry itself
    // when the answer arrives.
    queue->acceptMarginSnap(job->id);
    ASSERT_EQ(job->state, JobState::WaitingForModal);
    QTest::qWait(400);
    // This time the signal is sent, and it is what lets the held job go on.
    registry.setEditorOpen(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::GeneratingGCode; }, 1000));

    // The first two timers fire now; the one of the new generation later.
    QTest::qWait(600);
    // An old timer that still acted would have failed the job by now, although its new generation
    // has time left.
    EXPECT_EQ(job->state, JobState::GeneratingGCode);
    // The job must still fail in the end, which shows that the new generation has a working timer
    // of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 2000));
}

TEST_F(QueueGeneration, TheTemplateIsWaitedForOnceAndNamesTheOutput)
{
    start();
    const QString svg = writeSource("card.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
        "<path d=\"M10 10 H90\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
    queue::RvVantorJob *job = enqueue(-1, -1, -1, -1, 0, svg);
    // The copy is called template.svg whatever the source was called, which is why the output
    // below is template.nc and not card.nc.
    EXPECT_EQ(readFileBytes(queue->generationFolderPath(job->id) + "/template.svg"), readFileBytes(svg));
    const QString output = folderOf(job->id) + "/output";

    // Another document's load is not the template's.
    emit converter.assignmentsReady(true);
    QCoreApplication::processEvents();
    // The signal came before the job's own template had loaded, so the output name must not be set
    // yet.
    EXPECT_NE(converter.outputFile(), output + "/template.nc");

    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.outputFile() == output + "/template.nc"; }, 5000));
    // A different name serves as a marker: a listener still connected would set it back to
    // template.nc on the next signal.
    converter.setOutputFile(output + "/other.nc");
    emit converter.assignmentsReady(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(converter.outputFile(), output + "/other.nc") << "the listener acted once";
}

TEST_F(QueueGeneration, TheFinishedGenerationIsRecordedAsTheJobsGCode)
{
    queue::RvVantorJobQueue::Timings timings;
    // Without a settling delay the queue soon sets the output file, which is the point the test
    // waits for.
    timings.rerenderSettleMs = 0;
    start(timings);
    queue::RvVantorJob *job = enqueue(-1, -1, -1, -1);
    const QString folder = folderOf(job->id) + "/output";
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.outputFile() == folder + "/autoprocess.nc"; }, 2000))
        << "without a document the output is autoprocess.nc";

    QSignalSpy flagged(queue.get(), &queue::RvVantorJobQueue::lastGenerationWasQueueJobChanged);
    emit converter.gcodeGenerated();
    EXPECT_EQ(job->state, JobState::ReadyToUpload) << "unattended processing is off";
    EXPECT_EQ(queue->activeJob(), nullptr);
    EXPECT_TRUE(queue->lastGenerationWasQueueJob());
    EXPECT_EQ(job->generatedGCodePath, folder + "/autoprocess.nc");
    // Read back from disk, since the path has to be in the saved manifest and not just in the job
    // in memory.
    const QJsonObject manifest
        = QJsonDocument::fromJson(readFileBytes(folderOf(job->id) + "/manifest.json")).object();
    EXPECT_EQ(manifest.value("generatedGCodePath").toString(), folder + "/autoprocess.nc");

    // The user's own generation afterwards is not the queue's.
    converter.setOutputFile(folder + "/mine.nc");
    emit converter.gcodeGenerated();
    EXPECT_FALSE(queue->lastGenerationWasQueueJob());
    // Two changes: the flag goes on with the job's generation and off with the user's.
    EXPECT_EQ(flagged.size(), 2);
    EXPECT_EQ(job->generatedGCodePath, folder + "/autoprocess.nc");
}

TEST_F(QueueGeneration, AJobGeneratedAheadWaitsQueuedWithItsGCode)
{
    start();
    queue::RvVantorJob *active = enqueue(-1, -1, -1, -1);
    queue::RvVantorJob *ahead = enqueue(-1, -1, -1, -1);
    // The states are set by hand to get one job uploading while the next one generates.
    queue::QueueProbe::setState(*queue, active, JobState::Uploading);
    queue::QueueProbe::setState(*queue, ahead, JobState::GeneratingGCode);
    // The spies start after the states are arranged, so they count only what the converter's
    // signal causes.
    QSignalSpy inFlight(queue.get(), &queue::RvVantorJobQueue::inFlightChanged);
    QSignalSpy states(queue.get(), &queue::RvVantorJobQueue::jobStateChanged);
    converter.setOutputFile("/tmp/ahead.nc");

    emit converter.gcodeGenerated();
    // Being generated ahead, the job returns to Queued with payloadReady set, and the uploading
    // job keeps the active slot.
    EXPECT_EQ(ahead->state, JobState::Queued);
    EXPECT_TRUE(ahead->payloadReady);
    EXPECT_EQ(ahead->generatedGCodePath, "/tmp/ahead.nc");
    EXPECT_EQ(queue->activeJob(), active);
    EXPECT_EQ(states.size(), 1);
    EXPECT_TRUE(inFlight.isEmpty());

    // A load error of a generation ahead is not the active job's.
    queue::QueueProbe::setState(*queue, ahead, JobState::GeneratingGCode);
    // The error arrives while the active job is uploading, and must not be charged to it.
    emit converter.generationBlocked("no tools");
    EXPECT_EQ(active->state, JobState::Uploading);
}

TEST_F(QueueGeneration, AConverterErrorFailsTheGeneratingJob)
{
    start();
    queue::RvVantorJob *job = enqueue(-1, -1, -1, -1);
    emit converter.generationBlocked("Assign a tool to every colour");
    // The converter's text is kept whole behind the prefix "Generation failed: ", and the toast
    // repeats that reason after the job's name.
    EXPECT_EQ(job->state, JobState::Failed);
    EXPECT_EQ(job->failureReason, "Generation failed: Assign a tool to every colour");
    EXPECT_EQ(toasts.constLast(),
        qMakePair(QString("Job 'Cards' failed — Generation failed: Assign a tool to every colour"),
            queue::RvVantorJobQueue::ToastSeverity::Error));
    EXPECT_TRUE(QFileInfo::exists(folderOf(job->id))) << "a failed job keeps its folder";
}

}  // namespace
}  // namespace rv::test
