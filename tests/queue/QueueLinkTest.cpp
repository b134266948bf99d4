// The pump's plot starts against the real link and the simulated controller
// over a pty pair: a waiting card file starts only when the machine is idle
// and runs nothing else, and a job in progress goes first.
#include "QueueLinkFixture.h"

namespace rv::test {
namespace {

TEST_F(QueueLink, AWaitingCardFileStartsWhenTheMachineIsIdle)
{
    ASSERT_EQ(manager.machineStat(), "Idle");
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("job.gcode"));
    queue::RvVantorJob *job = queue->jobs().at(0);
    EXPECT_EQ(job->state, JobState::Plotting);
    EXPECT_EQ(queue->activeJob(), job);
    EXPECT_NE(job->plotAttemptId, 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runSent("job.gcode"); }, 5000));
}

TEST_F(QueueLink, NothingStartsWhileTheMachineRunsAnotherFile)
{
    frame(running("/sd/other.gcode"));
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("job.gcode"));
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::AwaitingPlot);

    // The machine runs the job's own file: the job is plotting without a
    // second start.
    frame(running("/sd/job.gcode"));
    queue->pump();
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::Plotting);
    QTest::qWait(200);
    EXPECT_FALSE(runSent("job.gcode"));
}

TEST_F(QueueLink, AJobInProgressGoesBeforeAWaitingCardFile)
{
    frame(inAlarm());
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    queue->enqueueCsvOnly(writeSource("b.csv", "name\nAda\n"), true, "", "B");
    queue::RvVantorJob *waiting = queue->jobs().at(0);
    queue::RvVantorJob *merge = queue->jobs().at(1);
    EXPECT_EQ(merge->state, JobState::GeneratingGCode);

    frame({});
    queue->pump();
    EXPECT_EQ(waiting->state, JobState::AwaitingPlot);

    queue->removeJob(merge, false);
    queue->pump();
    EXPECT_EQ(waiting->state, JobState::Plotting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runSent("a.gcode"); }, 5000));
}

TEST_F(QueueLink, TurningAutoStartOnMakesTheUploadInProgressStartThePlot)
{
    settings.setVantorQueueAutoStartPlot(false);
    queue->setSettings(&settings);
    queue->initialize();
    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("u.gcode", "G0\n"), false, ""));
    queue::RvVantorJob *job = queue->jobs().at(0);
    job->awaitPlotPress = false;
    queue::QueueProbe::setState(*queue, job, JobState::Uploading);
    ASSERT_EQ(queue->activeJob(), job);
    ASSERT_FALSE(manager.autoTriggerPlotRequested());

    settings.setVantorQueueAutoStartPlot(true);
    EXPECT_TRUE(manager.autoTriggerPlotRequested());
    settings.setVantorQueueAutoStartPlot(false);
    EXPECT_FALSE(manager.autoTriggerPlotRequested());
}

}  // namespace
}  // namespace rv::test
