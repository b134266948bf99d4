// The pump's plot starts against the real link and the simulated controller
// over a pty pair: a waiting card file starts only when the machine is idle
// and runs nothing else, and a job in progress goes first.
#include <QSignalSpy>
#include <QTest>

#include "QueueFixture.h"
#include "plotter/JNetworkManager.h"
#include "plottersim/CardController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"
#include "settings/JSettings.h"

namespace rv::test {
namespace {

class QueueLink : public QueueFixture
{
protected:
    void SetUp() override
    {
        settings.setShowControl(true);
        manager.setSettings(&settings);
        // Only the frames the test sends; no queries of the link's own.
        JNetworkManager::Tuning tuning;
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        manager.setTuning(tuning);
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(manager.usbChannel().open(QStringLiteral("SIM-0001"), pty.endA()));
        manager.usbChannelOpened();
        manager.setDetectedFirmware(QStringLiteral("v2.11.5"), JNetworkManager::FirmwareOverUsb);
        frame({});
        // The card listing that the link's arrival started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.canRefresh(); }, 15000));
        queue = makeQueue();
        queue->setNetworkManager(&manager);
    }

    void frame(const plottersim::SimStatus &status)
    {
        sim.setStatus(status);
        QSignalSpy fresh(&manager, &JNetworkManager::freshStatusReportReceived);
        sim.send(status.frame() + "\r\n");
        ASSERT_TRUE(fresh.wait(2000)) << status.frame().constData();
    }

    static plottersim::SimStatus running(const QByteArray &file)
    {
        plottersim::SimStatus status;
        status.state = "Run";
        status.sdPercent = "12.5";
        status.sdFile = file;
        return status;
    }

    static plottersim::SimStatus inAlarm()
    {
        plottersim::SimStatus status;
        status.state = "Alarm";
        return status;
    }

    bool runSent(const QByteArray &file) const
    {
        for (const QByteArray &line : sim.log().data()) {
            if (line.trimmed() == "$SD/Run=" + file)
                return true;
        }
        return false;
    }

    JSettings settings;
    plottersim::PtyPair pty;
    plottersim::SerialSim sim;
    plottersim::XModemReceiver receiver {sim};
    plottersim::CardController controller {sim, receiver};
    JNetworkManager manager;
    std::unique_ptr<RvVantorJobQueue> queue;
};

TEST_F(QueueLink, AWaitingCardFileStartsWhenTheMachineIsIdle)
{
    ASSERT_EQ(manager.machineStat(), "Idle");
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("job.gcode"));
    RvVantorJob *job = queue->jobs().at(0);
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
    RvVantorJob *waiting = queue->jobs().at(0);
    RvVantorJob *merge = queue->jobs().at(1);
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
    RvVantorJob *job = queue->jobs().at(0);
    job->awaitPlotPress = false;
    QueueProbe::setState(*queue, job, JobState::Uploading);
    ASSERT_EQ(queue->activeJob(), job);
    ASSERT_FALSE(manager.autoTriggerPlotRequested());

    settings.setVantorQueueAutoStartPlot(true);
    EXPECT_TRUE(manager.autoTriggerPlotRequested());
    settings.setVantorQueueAutoStartPlot(false);
    EXPECT_FALSE(manager.autoTriggerPlotRequested());
}

}  // namespace
}  // namespace rv::test
