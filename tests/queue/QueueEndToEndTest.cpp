// Whole jobs from enqueueing to their end, with the real document controller
// generating the G-code and the real link uploading and plotting it on the
// simulated controller over a pty pair.
#include <QFileInfo>

#include "QueueLinkFixture.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "plottersim/MachineController.h"
#include "renderer/BezierGrouping.h"
#include "settings/PlotterVersion.h"
#include "settings/VersionManager.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace rv::test {
namespace {

// The saved plotter version, the selected machine and the default tools all use this one id, so
// the library's tools belong to the selected machine.
constexpr int kMachine = 1;

// Joins the real queue, converter, tool library and link to a simulated machine. With both
// automatic settings on, a job runs from enqueueing to its end unaided; a test turns one off to
// stop the job at ReadyToUpload or at AwaitingPlot.
class QueueEndToEnd : public QueueLink
{
protected:
    void SetUp() override
    {
        QueueLink::SetUp();
        // The base's SetUp may have failed and returned early, and the rest needs its queue and
        // link.
        if (HasFatalFailure())
            return;
        rv::settings::savePlotterVersion(kMachine);
        versionManager.setSelectedMachine(rv::settings::Machine::MachineID(kMachine));
        library.setVersionManager(&versionManager);
        library.setSettings(&settings);
        ASSERT_TRUE(library.loadMachineDefaults(kMachine));
        rv::tools::RvToolGroupingModel *toolsets = library.defaultGroupingModel();
        ASSERT_GT(toolsets->numGroupings(), 0);
        // The first default toolset becomes the selected one. The handler below takes its tool
        // from the selected grouping, so one has to be selected before any document is loaded.
        library.setSelectedGroupingID(toolsets->getGroupingAt(0)->uuid().toString());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        converter.setVersionManager(&versionManager);
        // The colour's tool, as the user assigned it once.
        QObject::connect(&converter, &svgConverter::assignmentsReady, &converter, [this](bool full) {
            // The signal also comes with full unset; the tool is assigned only when it is set.
            if (!full)
                return;
            rv::tools::RvTool *tool = library.getSelectedGrouping()->toolModel()->getTools().at(0);
            // The key is the colour without its hash sign and in capitals. The drawings in these
            // tests all use #ff0000, so this one assignment covers them.
            library.toolAssignmentManager()->createToolAssignment("FF0000", tool);
        });

        settings.setVantorQueueAutoProcess(true);
        settings.setVantorQueueAutoStartPlot(true);
        queue->setSettings(&settings);
        queue->setConverter(&converter);
        // Comes last, when the queue already has its link, settings and converter, because jobs
        // read back from disk may need them.
        queue->initialize();
    }
    void TearDown() override
    {
        // The queue belongs to the base, so it would outlive the converter declared in this class.
        // It is destroyed here, while the converter it was given still exists.
        queue.reset();
        SessionCache::shutdown();
    }

    // The application started again: a new queue reads back what the last one left.
    void restartQueue()
    {
        // The old queue goes first, so that two never work on the same folders. Its jobs and the
        // connections made to it go with it: tests must fetch their job pointers again and
        // reconnect.
        queue.reset();
        queue = makeQueue();
        queue->setNetworkManager(&manager);
        queue->setSettings(&settings);
        queue->setConverter(&converter);
        queue->initialize();
    }

    // A shop's order of one row for a card with a red corner, named `name`.
    void enqueueCornerOrder(const QString &name)
    {
        // The drawing is 100 mm wide over 100 units, so one unit is 1 mm: the line runs 80 mm
        // across from (10, 10) to (90, 10), then 60 mm down to (90, 70).
        const QString svg = writeSource("card.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 "
            "80\">"
            "<path d=\"M10 10 H90 V70\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
        // One data row gives one file. It is called template.nc in the job's folder and on the
        // card, whatever the order's name.
        queue->enqueueMergePackage(
            writeSource("order.csv", "name,n\nAda,1\n"), svg, 0, 0, -1, -1, -1, -1, true, "", name, 1);
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &toast : toasts)
            texts << toast.first;
        return texts;
    }

    // The order of these members matters: the converter is given pointers to the three above it,
    // so it is declared after them and destroyed before them.
    rv::settings::VersionManager versionManager;
    rv::tools::RvToolLibrary library;
    rv::renderer::BezierGrouping live;
    svgConverter converter {&live};
    plottersim::MachineController machine {sim, controller};
};

TEST_F(QueueEndToEnd, AShopMergeJobIsGeneratedUploadedAndPlottedWithoutTheUser)
{
    QList<JobState> seen;
    QObject::connect(queue.get(), &queue::RvVantorJobQueue::jobStateChanged, queue.get(),
        [&seen](const QUuid &, JobState state) {
            // A state reported twice in a row is kept once, so the list can be compared with the
            // exact sequence of stages.
            if (seen.isEmpty() || seen.constLast() != state)
                seen << state;
        });

    enqueueCornerOrder("Order 1001");
    ASSERT_EQ(queue->count(), 1);
    queue::RvVantorJob *job = queue->jobs().constFirst();
    const QUuid id = job->id;
    // Asked for while the job still exists, since the folder is checked after the job has left the
    // queue.
    const QString generationFolder = queue->generationFolderPath(id);
    // A finished job is removed, so its absence marks the end. The message reads the job pointer
    // only when the wait fails, and then the job is still in the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->jobById(id); }, 30000))
        << "state " << int(job->state) << " " << qPrintable(job->failureReason) << " "
        << qPrintable(toastTexts().join('|'));

    EXPECT_EQ(seen,
        (QList<JobState> {
            JobState::GeneratingGCode, JobState::Uploading, JobState::Plotting, JobState::Done}));
    // One file only: nothing else may have been sent along with the job's program.
    EXPECT_EQ(receiver.files().keys(), QStringList {"/sd/template.nc"});
    EXPECT_EQ(machine.jobsSucceeded(), 1);
    EXPECT_FALSE(QFileInfo::exists(folderOf(id)));
    EXPECT_FALSE(QFileInfo::exists(generationFolder));
    EXPECT_EQ(toastTexts(), QStringList {"Job 'Order 1001' queued"})
        << "shop jobs get no upload or plot toasts";
}

// A shop job made while the plotter runs another file waits for it, and the
// banner counts the one job waiting as one.
TEST_F(QueueEndToEnd, AShopJobWaitingForABusyPlotterIsCountedInTheBanner)
{
    // The timings are copied and set back with one value changed, so the others keep their
    // defaults.
    queue::RvVantorJobQueue::Timings timings = queue->timings();
    // Shortened so that the banner appears well within the 5 seconds the test allows.
    timings.plotterWaitBannerMs = 100;
    queue->setTimings(timings);
    // The running file is none of the queue's, so the generated job has to stop at
    // WaitingForPlotter.
    ASSERT_NO_FATAL_FAILURE(frame(running("/sd/other.gcode")));
    enqueueCornerOrder("Order 1003");
    ASSERT_EQ(queue->count(), 1);
    queue::RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::WaitingForPlotter; }, 30000))
        << "state " << int(job->state) << " " << qPrintable(job->failureReason);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return queue->bannerReason() == "Connect your plotter — 1 job waiting"; }, 5000))
        << qPrintable(queue->bannerReason());
}

// Checks the request for the batch, not its outcome. Nothing here answers the signal with
// batchGenerationFinished, so the job stays in GeneratingGCode.
TEST_F(QueueEndToEnd, AMergeOfSeveralRowsAsksForABatchGeneration)
{
    const QString svg = writeSource("card.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Dear {{name}}</text></svg>");
    QSignalSpy batch(queue.get(), &queue::RvVantorJobQueue::batchGenerationRequested);
    queue->enqueueMergePackage(
        writeSource("order.csv", "name,n\nAda,1\nBo,2\n"), svg, 0, 0, -1, -1, -1, -1, true, "", "Order", 1);
    queue::RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(batch.wait(15000)) << int(job->state) << qPrintable(job->failureReason);
    // The rows for Ada and Bo give 2 pages, and the files are to go into the job's own output
    // folder.
    EXPECT_EQ(batch.at(0), (QList<QVariant> {2, true, folderOf(job->id) + "/output"}));
    EXPECT_EQ(converter.fileCount(), 2);
    EXPECT_NE(converter.outputFile(), folderOf(job->id) + "/output/template.nc")
        << "the batch names its own files";
    EXPECT_EQ(job->state, JobState::GeneratingGCode);
}

// A merge job whose order made several files queued the others once: after
// a restart every job is read back with its own file, and the job made
// again (retried after its upload failed, its second row gone from the
// queue) takes its own first file only, or that row would plot twice.
TEST_F(QueueEndToEnd, AMergeJobMadeAgainQueuesItsFurtherFilesOnlyOnce)
{
    // Stops both jobs at ReadyToUpload, where their files can be looked at and the upload can be
    // made to fail by hand.
    settings.setVantorQueueAutoProcess(false);
    const QString svg = writeSource("card.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Dear {{name}}</text></svg>");
    // The window's part, as its page batch plays it: every page's file in
    // the job's folder, then the batch's end.
    int runs = 0;
    // A function, because the connection ends with the queue it is made on and has to be made
    // again after the restart.
    const auto playTheWindow = [&] {
        QObject::connect(queue.get(), &queue::RvVantorJobQueue::batchGenerationRequested, queue.get(),
            [&](int pages, bool, const QString &folder) {
                ++runs;
                QStringList files;
                for (int page = 1; page <= pages; ++page) {
                    files << folder + QStringLiteral("/template_%1.gcode").arg(page);
                    // Each file carries its page and its run, for example "G1 X2 ; run 1" for the
                    // second row in the first generation, so the checks can tell which row and
                    // which run a job holds.
                    writeFileBytes(
                        files.constLast(), QStringLiteral("G1 X%1 ; run %2\n").arg(page).arg(runs).toUtf8());
                }
                // The files go in page order: the job keeps the first as its own, and each further
                // one becomes a job.
                queue->batchGenerationFinished(folder, files);
            });
    };
    playTheWindow();
    queue->enqueueMergePackage(
        writeSource("order.csv", "name,n\nAda,1\nBo,2\n"), svg, 0, 0, -1, -1, -1, -1, true, "", "Order 5", 1);
    const QUuid id = queue->jobs().constFirst()->id;
    // The count reaches 2 once the file for Bo has become a job of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 2; }, 30000))
        << int(queue->jobs().constFirst()->state) << qPrintable(queue->jobs().constFirst()->failureReason);

    restartQueue();
    playTheWindow();
    ASSERT_EQ(queue->count(), 2);
    queue::RvVantorJob *first = queue->jobs().at(0);
    const queue::RvVantorJob *second = queue->jobs().at(1);
    EXPECT_EQ(first->id, id);
    EXPECT_EQ(first->state, JobState::ReadyToUpload);
    EXPECT_EQ(readFileBytes(first->generatedGCodePath), "G1 X1 ; run 1\n");
    EXPECT_EQ(second->jobName, "Order 5 (2 of 2)");
    // The second row's file is already made, so its job is a plain upload that needs neither the
    // order nor the drawing again.
    EXPECT_EQ(second->kind, queue::RvVantorJob::Kind::GCodeUpload);
    EXPECT_EQ(second->state, JobState::ReadyToUpload);
    EXPECT_EQ(readFileBytes(folderOf(second->id) + "/" + second->gcodePath), "G1 X2 ; run 1\n");

    // Without its file the upload fails, which brings the job to Failed, the state that retry
    // accepts.
    ASSERT_TRUE(QFile::remove(first->generatedGCodePath));
    queue->uploadJob(id, 0);
    ASSERT_EQ(first->state, JobState::Failed);
    // The second row's job is taken out first, so a second copy queued by the retry would show in
    // the count.
    queue->cancel(second->id);
    queue->retry(id);
    // The run count is part of the condition, so the wait ends only after a new generation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 2 && first->state == JobState::ReadyToUpload; }, 30000))
        << int(first->state) << qPrintable(first->failureReason);
    // Leaves time for a further job to turn up before the count is taken.
    QTest::qWait(100);
    EXPECT_EQ(queue->count(), 1);
    // The text "run 2" shows that the job took the newly made file, and "X1" that it is still the
    // first row's.
    EXPECT_EQ(readFileBytes(first->generatedGCodePath), "G1 X1 ; run 2\n");
}

// A merge job generated in one run and uploaded in the next: its G-code is
// kept with the job, not in the first run's temporary folder.
TEST_F(QueueEndToEnd, AMergeJobGeneratedBeforeARestartUploadsItsGCodeAfterIt)
{
    // With processing off, the job rests at ReadyToUpload across the restart. With plotting off,
    // it then rests at AwaitingPlot, with its file on the card.
    settings.setVantorQueueAutoProcess(false);
    settings.setVantorQueueAutoStartPlot(false);
    enqueueCornerOrder("Order 1002");
    ASSERT_EQ(queue->count(), 1);
    const QUuid id = queue->jobs().constFirst()->id;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return queue->jobById(id) && queue->jobById(id)->state == JobState::ReadyToUpload; }, 30000));
    const QString program = queue->jobById(id)->generatedGCodePath;
    EXPECT_EQ(program, folderOf(id) + "/output/template.nc");
    // Read before the restart, so that the card's copy is compared with what the first run
    // generated.
    const QByteArray bytes = readFileBytes(program);
    ASSERT_FALSE(bytes.isEmpty());

    restartQueue();
    // The pointer from before the restart died with the old queue, so the job is looked up again
    // by its id.
    queue::RvVantorJob *restored = queue->jobById(id);
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->state, JobState::ReadyToUpload);

    ASSERT_TRUE(queue->uploadJob(id, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored->state == JobState::AwaitingPlot; }, 30000))
        << int(restored->state) << qPrintable(restored->failureReason);
    // Compares the contents, since a file of the right name could still hold another program.
    EXPECT_EQ(controller.card().fileData("template.nc"), bytes);
}

// Another document opened while a shop job's G-code is about to be made:
// the job fails with the reason, and nothing of the other document reaches
// the card, let alone the plotter.
TEST_F(QueueEndToEnd, ADocumentOpenedBeforeAJobsGCodeIsMadeFailsTheJob)
{
    const QString other = writeSource("other.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<path d=\"M20 20 H80\" stroke=\"#ff0000\" fill=\"none\"/></svg>");
    enqueueCornerOrder("Order 1003");
    queue::RvVantorJob *job = queue->jobs().constFirst();
    const QString jobProgram = folderOf(job->id) + "/output/template.nc";
    // The job's output is named just before its generation is asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.outputFile() == jobProgram; }, 30000))
        << int(job->state) << qPrintable(job->failureReason);
    ASSERT_TRUE(converter.loadDocument(other, false));

    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Failed; }, 15000)) << int(job->state);
    EXPECT_EQ(job->failureReason,
        "Generation failed: The document was replaced before its G-code was made; the G-code was not saved.");
    // Gives an upload or a plot time to begin, so that the empty card and the zero count mean
    // something.
    QTest::qWait(2000);
    EXPECT_TRUE(receiver.files().isEmpty()) << qPrintable(receiver.files().keys().join(' '));
    EXPECT_EQ(machine.jobsSucceeded(), 0);
    // The other document's G-code must not turn up beside its own drawing either.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(other).absolutePath() + "/other.gcode"));
}

// The order's font sets its text; a font that isn't installed fails the job.
TEST_F(QueueEndToEnd, AMergeJobRendersInTheFontItsRequestNames)
{
    settings.setVantorQueueAutoProcess(false);
    const QString svg = writeSource("card.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"40\" font-size=\"12\" fill=\"#ff0000\">Dear {{name}}</text></svg>");
    const QString csv = writeSource("order.csv", "name,n\nAda,1\n");
    // Every call uses the same rows and drawing, so only the font can make the programs differ. It
    // waits for failure too, so a missing font ends the wait at once and the caller checks which
    // state came.
    const auto generate = [&](const QString &font) -> queue::RvVantorJob * {
        queue->enqueueMergePackage(csv, svg, 0, 0, -1, -1, -1, -1, true, font, "Order " + font, 1);
        queue::RvVantorJob *job = queue->jobs().constLast();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return job->state == JobState::ReadyToUpload || job->state == JobState::Failed; }, 30000));
        return job;
    };

    queue::RvVantorJob *script = generate("HersheyScript1");
    ASSERT_EQ(script->state, JobState::ReadyToUpload) << qPrintable(script->failureReason);
    // The order's font becomes the selected one in the settings.
    EXPECT_EQ(settings.textFontSelection(), "HersheyScript1");
    const QByteArray scriptProgram = readFileBytes(script->generatedGCodePath);
    queue::RvVantorJob *sans = generate("HersheySans1");
    ASSERT_EQ(sans->state, JobState::ReadyToUpload) << qPrintable(sans->failureReason);
    const QByteArray sansProgram = readFileBytes(sans->generatedGCodePath);
    ASSERT_FALSE(scriptProgram.isEmpty());
    ASSERT_FALSE(sansProgram.isEmpty());
    EXPECT_NE(scriptProgram, sansProgram) << "each job's text is set in its own font";

    // The font of the job before is still selected here, so a failure shows that the job does not
    // fall back on it.
    queue::RvVantorJob *missing = generate("NoSuchFont");
    ASSERT_EQ(missing->state, JobState::Failed);
    EXPECT_TRUE(missing->failureReason.contains("Requested font not installed: NoSuchFont"))
        << qPrintable(missing->failureReason);
}

}  // namespace
}  // namespace rv::test
