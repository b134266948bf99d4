// The engine without a plotter link: holds for the template editor and
// unsaved work, the banner's order, the pump's one extra run, and the
// settings it follows.
#include <QCoreApplication>
#include <QSignalSpy>

#include "QueueFakes.h"
#include "QueueFixture.h"
#include "rvtest/MessageCapture.h"
#include "settings/JSettings.h"

namespace rv::test {
namespace {

using QueueEngine = QueueFixture;

class HeldQueue : public QueueFixture
{
protected:
    void SetUp() override
    {
        queue = makeQueue();
        queue->setModalRegistry(&registry);
        queue->setProjectManager(&project);
        queue->initialize();
        csv = writeSource("rows.csv", "name\nAda\n");
        svg = writeSource("card.svg", "<svg/>");
    }

    void enqueueWithTemplate() { queue->enqueueMergePackage(csv, svg, 0, 0, -1, -1, -1, -1, true, "", "T"); }

    static void settle() { QCoreApplication::processEvents(); }

    FakeModalRegistry registry;
    FakeProjectManager project;
    std::unique_ptr<queue::RvVantorJobQueue> queue;
    QString csv;
    QString svg;
};

TEST_F(HeldQueue, ATemplateJobWaitsForTheEditorAndThenForUnsavedWork)
{
    registry.setEditorOpen(true);
    enqueueWithTemplate();
    queue::RvVantorJob *job = queue->jobs().at(0);
    EXPECT_EQ(job->state, JobState::WaitingForModal);
    EXPECT_EQ(job->holdReason, "Waiting — Template Editor is open");
    EXPECT_EQ(queue->bannerReason(), "Waiting for the Template Editor to close.");

    project.unsaved = true;
    registry.setEditorOpen(false);
    settle();
    EXPECT_EQ(job->state, JobState::WaitingForModal);
    EXPECT_EQ(job->holdReason, "Waiting — save or discard Template Editor changes");
    EXPECT_EQ(queue->bannerReason(), "Waiting for you to save or discard your Template Editor changes.");

    // The release runs on a later turn, once the project manager is done.
    project.setUnsaved(false);
    EXPECT_EQ(job->state, JobState::WaitingForModal);
    settle();
    EXPECT_EQ(job->state, JobState::GeneratingGCode);
    EXPECT_EQ(job->holdReason, "");
    EXPECT_FALSE(queue->bannerActive());
}

TEST_F(HeldQueue, AJobWithoutTemplateWaitsForTheEditorOnly)
{
    project.unsaved = true;
    queue->enqueueCsvOnly(csv, true, "", "plain");
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::GeneratingGCode);

    registry.setEditorOpen(true);
    queue->enqueueCsvOnly(csv, true, "", "second");
    const queue::RvVantorJob *second = queue->jobs().at(1);
    EXPECT_EQ(queue->generationHoldReason(second), 1);
    registry.setEditorOpen(false);
    EXPECT_EQ(queue->generationHoldReason(second), 0);
}

TEST_F(HeldQueue, APumpFromAStateHandlerRunsOnceMoreOnTheNextTurn)
{
    registry.editorSession = true;
    int handlerRuns = 0;
    JobState seenAfterNestedPump = JobState::Done;
    QObject::connect(queue.get(), &queue::RvVantorJobQueue::jobStateChanged, queue.get(),
        [&](const QUuid &id, JobState state) {
            if (state != JobState::WaitingForModal)
                return;
            ++handlerRuns;
            registry.editorSession = false;  // closed without telling anyone
            queue->pump();
            seenAfterNestedPump = queue->jobById(id)->state;
        });
    enqueueWithTemplate();
    queue::RvVantorJob *job = queue->jobs().at(0);
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(seenAfterNestedPump, JobState::WaitingForModal) << "no nested run";
    EXPECT_EQ(job->state, JobState::WaitingForModal);

    settle();
    EXPECT_EQ(job->state, JobState::GeneratingGCode);
    EXPECT_EQ(handlerRuns, 1);
}

TEST_F(HeldQueue, ALargeQueueBannerWinsOverAHoldFromTwentyJobs)
{
    registry.setEditorOpen(true);
    enqueueWithTemplate();
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("f%1.gcode").arg(i)));
    EXPECT_EQ(queue->bannerReason(), "Vantor queue is large (20 jobs) — pause Vantor?");
    queue->removeJob(queue->jobs().last(), false);
    EXPECT_EQ(queue->bannerReason(), "Waiting for the Template Editor to close.");
}

TEST_F(QueueEngine, TheRestoreBannerStaysAboveEveryOtherUntilDismissed)
{
    writeFileBytes(folderOf(QUuid::createUuid()) + "/manifest.json", "broken");
    FakeModalRegistry registry;
    registry.editorSession = true;
    auto queue = makeQueue();
    queue->setModalRegistry(&registry);
    queue->initialize();
    queue->enqueueMergePackage(writeSource("r.csv", "a\n1\n"), writeSource("t.svg", "<svg/>"), 0, 0, -1, -1,
        -1, -1, true, "", "held");
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::WaitingForModal);
    EXPECT_EQ(queue->bannerReason(), "1 saved job could not be restored — [Dismiss]");
    queue->dismissRestoreFailures();
    EXPECT_EQ(queue->bannerReason(), "Waiting for the Template Editor to close.");
}

TEST_F(QueueEngine, FollowsTheQueueSettings)
{
    rv::settings::JSettings settings;
    auto queue = makeQueue();
    queue->setSettings(&settings);
    queue->initialize();
    EXPECT_FALSE(queue->autoProcessEnabled());
    EXPECT_FALSE(queue->autoStartPlotEnabled());
    EXPECT_TRUE(queue->pregenerateEnabled());

    QSignalSpy autoProcess(queue.get(), &queue::RvVantorJobQueue::autoProcessEnabledChanged);
    QSignalSpy autoStart(queue.get(), &queue::RvVantorJobQueue::autoStartPlotEnabledChanged);
    settings.setVantorQueueAutoProcess(true);
    settings.setVantorQueueAutoStartPlot(true);
    EXPECT_EQ(autoProcess.count(), 1);
    EXPECT_EQ(autoStart.count(), 1);
    EXPECT_TRUE(queue->autoStartPlotEnabled());

    // Without settings both count as on.
    const auto bare = makeQueue();
    EXPECT_TRUE(bare->autoProcessEnabled());
    EXPECT_TRUE(bare->autoStartPlotEnabled());
}

TEST_F(QueueEngine, AJobThatMayNotRunUnattendedIsLeftForTheUser)
{
    const auto queue = startQueue();
    queue->enqueueCsvOnly(writeSource("a.csv", "a\n1\n"), false, "", "manual");
    EXPECT_EQ(queue->activeJob(), nullptr);
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::Queued);
    queue->pump();
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::Queued);

    // A job added while none is active is taken on at once.
    queue->enqueueCsvOnly(writeSource("b.csv", "a\n1\n"), true, "", "auto");
    EXPECT_EQ(queue->activeJob(), queue->jobs().at(1));
    EXPECT_EQ(queue->jobs().at(1)->state, JobState::GeneratingGCode);
}

TEST_F(QueueEngine, GeneratesOneJobAheadWhileTheActiveJobUploads)
{
    const auto queue = startQueue();
    const QString csv = writeSource("a.csv", "a\n1\n");
    queue->enqueueCsvOnly(csv, true, "", "A");
    queue::RvVantorJob *active = queue->jobs().at(0);
    queue::QueueProbe::setState(*queue, active, JobState::Uploading);

    queue->enqueueCsvOnly(csv, false, "", "B");
    queue->enqueueCsvOnly(csv, true, "", "C");
    EXPECT_EQ(queue->activeJob(), active);
    EXPECT_EQ(queue->jobs().at(1)->state, JobState::GeneratingGCode) << "autoProcess doesn't matter ahead";
    EXPECT_EQ(queue->jobs().at(2)->state, JobState::Queued) << "one job ahead at most";
}

TEST_F(QueueEngine, AManifestThatCantBeRewrittenIsLoggedAndTheQueueGoesOn)
{
    const auto queue = startQueue();
    queue->enqueueCsvOnly(writeSource("a.csv", "a\n1\n"), false, "", "A");
    queue::RvVantorJob *job = queue->jobs().at(0);
    const QString folder = folderOf(job->id);
    QDir(folder).removeRecursively();

    MessageCapture log;
    QSignalSpy states(queue.get(), &queue::RvVantorJobQueue::jobStateChanged);
    queue::QueueProbe::setState(*queue, job, JobState::Failed);
    EXPECT_EQ(job->state, JobState::Failed);
    EXPECT_EQ(states.count(), 1);
    EXPECT_TRUE(log.contains("rivvel.vantor: persistManifest: could not write " + folder + "/manifest.json"));
}

}  // namespace
}  // namespace rv::test
