// The job queue in the main window, with the real plotter link whose USB line
// runs over a pty pair to the simulated controller: a merge link handed over
// by a second start becomes one queued shop job, and "UPLOAD VIA USB" on the
// setup sheet queues the generated G-code, which reaches the plotter's card.
#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceReceiver.h"
#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "plotter/RvUploadTransportManager.h"
#include "plottersim/CardController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

namespace {

using rv::RvVantorJob;
using rv::RvVantorJobQueue;

class QueueProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        JSettings *settings = context->settings();
        settings->setShowControl(true);
        settings->setVantorQueueAutoStartPlot(false);
        ASSERT_NO_FATAL_FAILURE(connectLink());

        // The queue as the process entry makes it.
        queue->setStorageRoot(queueRoot());
        queue->setModalRegistry(&registry);
        queue->setNetworkManager(&link);
        queue->setConverter(context->converter());
        queue->setProjectManager(context->projectManager());
        queue->setSettings(settings);
        queue->setPlotterConfigManager(context->plotterConfigManager());
        QObject::connect(queue.get(), &RvVantorJobQueue::dismissUserReviewModalsRequested, &registry,
            &rv::RvModalRegistry::dismissUserReviewModalsRequested);
        queue->initialize();
        link.setSdReservationProvider(
            [queue = queue.get()](const QUuid &excludeJobId) { return queue->sdReservations(excludeJobId); });
        RvVantorJobQueue::registerQmlType();
        engine.rootContext()->setContextProperty("networkManager", &link);
        engine.rootContext()->setContextProperty("vantorJobQueue", queue.get());

        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        fileOpenHandler.markQmlReadyAndDrain();
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    void TearDown() override
    {
        // The window goes before the queue and the link it shows.
        root.reset();
        RvUploadTransportManager *chooser = context->uploadTransportManager();
        chooser->setUsbAvailabilitySource(nullptr);
        chooser->setWifiConfigSource(nullptr);
    }

    // The link's USB line to the simulated controller, with the card listed.
    void connectLink()
    {
        link.setPlotterConfigManager(context->plotterConfigManager());
        link.setSettings(context->settings());
        JNetworkManager::Tuning tuning;
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        link.setTuning(tuning);
        RvUploadTransportManager *chooser = context->uploadTransportManager();
        chooser->setUsbAvailabilitySource(&link);
        chooser->setWifiConfigSource(&link);
        link.setUploadTransportResolver([chooser] { return int(chooser->resolveForUploadV2()); });
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(sim.open(pty.endB()));
        ASSERT_TRUE(link.usbChannel().open(QStringLiteral("SIM-0001"), pty.endA()));
        link.usbChannelOpened();
        link.setDetectedFirmware(QStringLiteral("v2.11.5"), JNetworkManager::FirmwareOverUsb);
        QSignalSpy fresh(&link, &JNetworkManager::freshStatusReportReceived);
        sim.setStatus({});
        sim.send(rv::plottersim::SimStatus().frame() + "\r\n");
        ASSERT_TRUE(fresh.wait(2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.canRefresh(); }, 15000));
    }

    QString queueRoot() const { return folder.filePath(QStringLiteral("vantor-queue")); }

    QStringList jobFolders() const { return QDir(queueRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    void click(QQuickItem *target)
    {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        ASSERT_TRUE(target->isEnabled()) << target->objectName().toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    QTemporaryDir folder;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    rv::plottersim::XModemReceiver receiver {sim};
    rv::plottersim::CardController controller {sim, receiver};
    JNetworkManager link;
    std::unique_ptr<RvVantorJobQueue> queue = std::make_unique<RvVantorJobQueue>();
};

TEST_F(QueueProgramTest, ASecondStartsMergeLinkBecomesOneQueuedShopJob)
{
    // The running instance's socket, in a runtime folder of this test.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocalServer server;
    ASSERT_TRUE(rv::listenForSecondInstances(server));
    auto *receiver = new rv::SingleInstanceReceiver(
        &server, &server, rv::SingleInstanceReceiver::kDefaultMaxMessageBytes);
    QObject::connect(receiver, &rv::SingleInstanceReceiver::urlReceived, &fileOpenHandler,
        &rv::FileOpenEventHandler::handleExternalUrl);

    // "name,city\nAda,London\n" with a job name.
    const QString url = QStringLiteral("rivvel://merge?data=bmFtZSxjaXR5CkFkYSxMb25kb24K&jobName=Order%2042");
    QProcess second;
    second.start(QStringLiteral(RV_SINGLE_INSTANCE_CLIENT), {url});
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 1; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(second.exitCode(), 0);
    qunsetenv("XDG_RUNTIME_DIR");

    RvVantorJob *job = queue->jobs().constFirst();
    EXPECT_EQ(job->kind, RvVantorJob::Kind::Merge);
    EXPECT_EQ(job->origin, RvVantorJob::Origin::Shopify);
    EXPECT_EQ(job->jobName, QStringLiteral("Order 42"));
    EXPECT_EQ(job->csvData, QByteArray("name,city\nAda,London\n"));
    EXPECT_EQ(jobFolders(), QStringList {job->idString()});
    EXPECT_TRUE(QFileInfo::exists(queueRoot() + "/" + job->idString() + "/manifest.json"));
    EXPECT_EQ(evaluate(QStringLiteral("toastText.text")).toString(), QStringLiteral("Job 'Order 42' queued"))
        << "the queue's toast is the window's";
}

TEST_F(QueueProgramTest, UploadViaUsbOnTheSetupSheetSendsTheGeneratedFileToThePlotter)
{
    svgConverter &converter = *context->converter();
    const QString drawing = folder.filePath(QStringLiteral("line.svg"));
    rv::test::writeFileBytes(drawing, lineDrawing());
    evaluate(QStringLiteral("openDocument('%1', false)").arg(drawing));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == 1; }, 20000));
    converter.fillUnassignedKeys(true);
    const QString output = folder.filePath(QStringLiteral("line.gcode"));
    QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
    converter.setOutputFile(output);
    converter.convertSvgOnTimer();
    ASSERT_TRUE(generated.wait(60000));
    const QByteArray program = rv::test::readFileBytes(output);
    ASSERT_FALSE(program.isEmpty());

    evaluate(QStringLiteral("setupSheet.openAfterGeneration(false)"));
    QObject *sheet = evaluate(QStringLiteral("setupSheet")).value<QObject *>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 5000));
    auto *content = evaluate(QStringLiteral("setupSheet.contentItem")).value<QQuickItem *>();
    ASSERT_TRUE(content);
    ASSERT_NO_FATAL_FAILURE(
        click(qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("actionMenuButton")))));
    QObject *menu = findNamed(content, QStringLiteral("actionMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 5000));
    auto *entry = qobject_cast<QQuickItem *>(
        findNamed(menu->property("contentItem").value<QObject *>(), QStringLiteral("action4")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->property("text").toString(), QStringLiteral("UPLOAD VIA USB"));
    ASSERT_NO_FATAL_FAILURE(click(entry));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 5000));
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    EXPECT_EQ(job->jobName, QStringLiteral("line.gcode"));
    EXPECT_EQ(job->uploadOrigin, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_TRUE(controller.card().contains(QStringLiteral("line.gcode")));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("line.gcode")), program);
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

}  // namespace
