// A queued upload over Wi-Fi: the link manager without USB talks to the
// simulated controller's HTTP and WebSocket servers on 127.0.0.171.
#include <QSignalSpy>
#include <QTest>

#include "QueueFixture.h"
#include "plotter/JNetworkManager.h"
#include "plottersim/WifiController.h"
#include "rvtest/PrivateNetwork.h"
#include "settings/JSettings.h"

namespace rv::test {
namespace {

constexpr int kWaitMs = 10000;

class QueueWifi : public QueueFixture
{
protected:
    void SetUp() override
    {
        // The simulated controller binds the fixed ports 80 and 81, so the test skips itself where
        // they can't be had.
        const QHostAddress address(QStringLiteral("127.0.0.171"));
        if (const QString why = rv::test::fixedPortsUnavailableReason(address, {80, 81}); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(controller.listen(address));
        settings.setShowControl(true);
        settings.setVantorQueueAutoStartPlot(false);
        manager.setSettings(&settings);
        settings.setPlotterIP(QStringLiteral("127.0.0.171"));
        manager.reconnectFromOffline();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return manager.wifiConnState() == rv::plotter::JNetworkManager::WifiConnState::Connected; },
            kWaitMs));
        // Connected describes the link and Idle the machine, so each gets its own wait of up to
        // ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return manager.machineStat() == "Idle"; }, kWaitMs));
        // The queue is built after the link is up, so it has missed the connection signal; the
        // test sends that signal itself.
        queue = makeQueue();
        queue->setNetworkManager(&manager);
        queue->setSettings(&settings);
        queue->initialize();
    }
    void TearDown() override
    {
        // GoogleTest runs this after a skipped or failed SetUp too, when the pointer may still be
        // null, which reset accepts. The queue goes first because it was given the manager and
        // settings.
        queue.reset();
        manager.disconnectWebsocket();
        settings.setPlotterIP(QStringLiteral("0.0.0.0"));
    }

    // Members are destroyed in reverse order, so the settings outlast the manager and queue that
    // were handed them.
    rv::settings::JSettings settings;
    plottersim::WifiController controller;
    rv::plotter::JNetworkManager manager;
    std::unique_ptr<queue::RvVantorJobQueue> queue;
};

TEST_F(QueueWifi, AnUploadOverWifiEndsAwaitingThePlotPress)
{
    // Availability follows the link's signals.
    EXPECT_FALSE(queue->transportAvailable());
    // Emitting by hand changes nothing in the manager, which is already connected; it only lets
    // the queue hear of it.
    emit manager.wifiConnStateChanged(rv::plotter::JNetworkManager::WifiConnState::Connected);
    EXPECT_TRUE(queue->transportAvailable());

    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("w.gcode", "G0 X1\n"), false, "", 1));
    queue::RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, kWaitMs))
        << int(job->state) << qPrintable(job->failureReason);
    EXPECT_EQ(controller.card().fileData("w.gcode"), QByteArray("G0 X1\n"));
    EXPECT_EQ(toasts.constLast(),
        qMakePair(QString("Upload complete: w.gcode"), queue::RvVantorJobQueue::ToastSeverity::Info));
}

}  // namespace
}  // namespace rv::test
