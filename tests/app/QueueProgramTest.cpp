// The job queue in the main window, with the real plotter link whose USB line
// runs over a pty pair to the simulated controller: a merge link handed over
// by a second start becomes one queued shop job, and "UPLOAD VIA USB" on the
// setup sheet queues the generated G-code, which reaches the plotter's card.
// Without a plotter, a batch queued twice is queued once and its jobs wait.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QProcess>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LineDrawing.h"
#include "LinkProbe.h"
#include "MainWindowFixture.h"
#include "SimulatedUsbLine.h"
#include "app/LinkDiagnostics.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceReceiver.h"
#include "document/svgConverter.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/LinkTuning.h"
#include "plotter/RvUploadTransportManager.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/SdFilesModel.h"
#include "plottersim/CardController.h"
#include "plottersim/MachineController.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/WifiController.h"
#include "plottersim/XModemReceiver.h"
#include "project/ProjectFileManager.h"
#include "queue/RvVantorJob.h"
#include "queue/RvVantorJobQueue.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/PenDownMoves.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

using rv::queue::RvVantorJob;
using rv::queue::RvVantorJobQueue;

// The queue a run left when its link went while an upload was checked:
// "earlier.gcode" awaits its plot with its check due (its upload had reached
// the card), "later.gcode" waits to be uploaded.
struct QueueLeftByALostCheck
{
    QueueLeftByALostCheck()
    {
        earlier.id = QUuid::createUuid();
        earlier.createdAt = QDateTime::currentDateTimeUtc().addSecs(-120);
        earlier.kind = RvVantorJob::Kind::GCodeUpload;
        earlier.state = RvVantorJobQueue::JobState::AwaitingPlot;
        earlier.jobName = earlier.gcodePath = earlier.uploadedSdFileName = QStringLiteral("earlier.gcode");
        earlier.requiresManualPlot = true;
        earlier.uploadCheckPending = true;
        later.id = QUuid::createUuid();
        later.createdAt = earlier.createdAt.addSecs(30);
        later.kind = RvVantorJob::Kind::GCodeUpload;
        later.state = RvVantorJobQueue::JobState::ReadyToUpload;
        later.jobName = later.gcodePath = QStringLiteral("later.gcode");
    }

    void save(const QString &queueRoot) const
    {
        saveJob(queueRoot, earlier, earlierProgram);
        saveJob(queueRoot, later, laterProgram);
        rv::test::writeFileBytes(queueRoot + QStringLiteral("/index.json"),
            QJsonDocument(QJsonObject {{"schemaVersion", 1},
                              {"order", QJsonArray {earlier.idString(), later.idString()}}})
                .toJson());
    }

    static void saveJob(const QString &queueRoot, const RvVantorJob &job, const QByteArray &program)
    {
        const QString jobFolder = queueRoot + QLatin1Char('/') + job.idString();
        ASSERT_TRUE(QDir().mkpath(jobFolder));
        rv::test::writeFileBytes(
            jobFolder + QStringLiteral("/manifest.json"), QJsonDocument(job.toManifestJson()).toJson());
        rv::test::writeFileBytes(jobFolder + QLatin1Char('/') + job.gcodePath, program);
    }

    const QByteArray earlierProgram = "G0 X1 Y1\nG1 X5 Y5\n";
    const QByteArray laterProgram = "G0 X8 Y8\n";
    RvVantorJob earlier;
    RvVantorJob later;
};

// Every notice the window shows from its making on, in turn.
class ShownNotices
{
public:
    explicit ShownNotices(QObject *root)
        : notice(qmlContext(root), root, QStringLiteral("toast.toastText.text"))
    {
        notice.setNotifyOnValueChanged(true);
        notice.evaluate();
        QObject::connect(
            &notice, &QQmlExpression::valueChanged, [this] { texts << notice.evaluate().toString(); });
    }

    // The notices shown after `text`; "(not shown)" when it never was.
    QStringList after(const QString &text) const
    {
        const qsizetype at = texts.indexOf(text);
        return at < 0 ? QStringList {QStringLiteral("(not shown)")} : texts.mid(at + 1);
    }

    QStringList texts;

private:
    QQmlExpression notice;
};

class QueueProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::settings::JSettings *settings = context->settings();
        settings->setShowControl(true);
        settings->setVantorQueueAutoStartPlot(false);
        ASSERT_NO_FATAL_FAILURE(wireLink());
        if (plotterAttached())
            ASSERT_NO_FATAL_FAILURE(connectLink());
        startQueue();
        rv::app::AppContext::registerQmlTypes();
        entryObjects = {.networkManager = &link, .vantorJobQueue = queue.get()};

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
        rv::plotter::RvUploadTransportManager *chooser = context->uploadTransportManager();
        chooser->setUsbAvailabilitySource(nullptr);
        chooser->setWifiConfigSource(nullptr);
    }

    virtual bool plotterAttached() const { return true; }

    // The queue as the process entry makes it, on the queue folder.
    void startQueue()
    {
        queue->setStorageRoot(queueRoot());
        queue->setModalRegistry(&registry);
        queue->setNetworkManager(&link);
        queue->setConverter(context->converter());
        queue->setProjectManager(context->projectManager());
        queue->setSettings(context->settings());
        queue->setPlotterConfigManager(context->plotterConfigManager());
        queue->setTimings(timings);
        QObject::connect(queue.get(), &RvVantorJobQueue::dismissUserReviewModalsRequested, &registry,
            &rv::app::RvModalRegistry::dismissUserReviewModalsRequested);
        queue->initialize();
        link.setSdReservationProvider(
            [queue = queue.get()](const QUuid &excludeJobId) { return queue->sdReservations(excludeJobId); });
    }

    // The link as the process entry wires it, no plotter yet.
    void wireLink()
    {
        link.setPlotterConfigManager(context->plotterConfigManager());
        link.setSettings(context->settings());
        link.setDiagnostics(&diagnostics);
        LinkProbe::setTuning(link, linkTuning);
        rv::plotter::RvUploadTransportManager *chooser = context->uploadTransportManager();
        chooser->setUsbAvailabilitySource(&link);
        chooser->setWifiConfigSource(&link);
        link.setUploadTransportResolver([chooser] { return int(chooser->resolveForUploadV2()); });
    }

    // The link's USB line to the simulated controller, with the card listed.
    void connectLink() { ASSERT_NO_FATAL_FAILURE(rv::test::connectToTheSimulatedController(link, pty, sim)); }

    QString queueRoot() const { return folder.filePath(QStringLiteral("vantor-queue")); }

    QStringList jobFolders() const { return QDir(queueRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QString output() const { return folder.filePath(QStringLiteral("line.gcode")); }

    // Queues a one-row CSV order ("Order 9", Ada) for the open drawing, to be
    // made without asking; `origin` is the job's.
    void enqueueOrder(int origin)
    {
        const QString csv = folder.filePath(QStringLiteral("order.csv"));
        rv::test::writeFileBytes(csv, "name\nAda\n");
        queue->enqueueCsvOnly(csv, true, QString(), QStringLiteral("Order 9"), origin);
    }

    // Once the job's G-code is made: the user's file was made first, where
    // the user chose, and drew; the job's own came after, elsewhere.
    void expectTheUsersFileThenTheJobs(const RvVantorJob *job, const QStringList &made)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !job->generatedGCodePath.isEmpty(); }, 60000));
        ASSERT_EQ(made.size(), 2) << made.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(made.first(), output());
        EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(output())), 1)
            << "the user's file was not written";
        EXPECT_EQ(job->generatedGCodePath, made.last());
        EXPECT_NE(job->generatedGCodePath, output());
    }

    // File > Save G-code...; true once its dialog shows.
    bool openSaveDialog()
    {
        evaluate(QStringLiteral("processAndSaveAction.trigger()"));
        return QTest::qWaitFor(
            [&] { return evaluate(kSaveDialog + QStringLiteral(".visible")).toBool(); }, 15000);
    }

    // Saves under `path` in the save dialog that shows.
    void answerSaveDialog(const QString &path)
    {
        evaluate(
            kSaveDialog + QStringLiteral(".selectedFile = '%1'").arg(QUrl::fromLocalFile(path).toString()));
        evaluate(kSaveDialog + QStringLiteral(".accept()"));
    }

    // Whether the job's row says it waits for the user's own save.
    static bool waitsForTheUsersSave(const RvVantorJob *job)
    {
        const bool waits = QTest::qWaitFor(
            [&] {
                return job->holdReason == QStringLiteral("Waiting — the G-code you are saving is made first");
            },
            5000);
        if (!waits)
            ADD_FAILURE() << "the job's row says: " << job->holdReason.toStdString();
        return waits;
    }

    static inline const QString kSaveDialog = QStringLiteral("generationDialogs.generateAndSaveGCode");

    void openLine()
    {
        svgConverter &converter = *context->converter();
        const QString drawing = folder.filePath(QStringLiteral("line.svg"));
        rv::test::writeFileBytes(drawing, lineDrawing());
        evaluate(QStringLiteral("openDocument('%1', false)").arg(drawing));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == 1; }, 20000));
        converter.fillUnassignedKeys(true);
    }

    // The line's G-code at output(), as a manual generation leaves it.
    void generateLine()
    {
        ASSERT_NO_FATAL_FAILURE(openLine());
        svgConverter &converter = *context->converter();
        QSignalSpy generated(&converter, &svgConverter::gcodeGenerated);
        converter.setOutputFile(output());
        converter.convertSvgOnTimer();
        ASSERT_TRUE(generated.wait(60000));
    }

    // A line generated, uploaded from the setup sheet and its plot started:
    // `plotting` is its job, which plots until the test says otherwise.
    void startPlottingALine(RvVantorJob *&plotting)
    {
        ASSERT_NO_FATAL_FAILURE(generateLine());
        ASSERT_NO_FATAL_FAILURE(plotting = uploadFromSetupSheet());
        ASSERT_TRUE(plotting);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return plotting->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
        queue->plotAwaitingNow(plotting->id);
        ASSERT_EQ(plotting->state, RvVantorJobQueue::JobState::Plotting);
    }

    // "UPLOAD VIA USB" from the setup sheet's menu; the job it queued.
    RvVantorJob *uploadFromSetupSheet()
    {
        evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(false)"));
        if (!chooseSetupSheetUpload(QStringLiteral("UPLOAD VIA USB")))
            return nullptr;
        EXPECT_EQ(queue->count(), 1);
        return queue->jobs().isEmpty() ? nullptr : queue->jobs().constFirst();
    }

    // The open setup sheet's upload entry (the first, USB, unless named),
    // named as expected.
    bool chooseSetupSheetUpload(const QString &expectedText, const char *entryName = "action4")
    {
        QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
        EXPECT_TRUE(sheet && QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 15000));
        auto *content
            = evaluate(QStringLiteral("generationDialogs.setupSheet.contentItem")).value<QQuickItem *>();
        EXPECT_TRUE(content);
        if (!sheet || !content)
            return false;
        click(qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("actionMenuButton"))));
        QObject *menu = findNamed(content, QStringLiteral("actionMenu"));
        EXPECT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
        if (!menu)
            return false;
        auto *entry = qobject_cast<QQuickItem *>(
            findNamed(menu->property("contentItem").value<QObject *>(), QLatin1String(entryName)));
        EXPECT_TRUE(entry);
        if (!entry)
            return false;
        EXPECT_EQ(entry->property("text").toString(), expectedText);
        // The menu lays its entries out after it opened: not one on top of the other.
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->y() > 0; }, 15000));
        click(entry);
        return QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 5000);
    }

    // The open setup sheet's menu entries from the top, as "name text"; the
    // menu is closed again.
    QStringList setupSheetMenuEntries()
    {
        auto *content
            = evaluate(QStringLiteral("generationDialogs.setupSheet.contentItem")).value<QQuickItem *>();
        EXPECT_TRUE(content);
        if (!content)
            return {};
        click(qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("actionMenuButton"))));
        QObject *menu = findNamed(content, QStringLiteral("actionMenu"));
        EXPECT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
        if (!menu)
            return {};
        QList<QQuickItem *> entries;
        for (int index = 0; index <= 5; ++index) {
            if (auto *entry = qobject_cast<QQuickItem *>(findNamed(
                    menu->property("contentItem").value<QObject *>(), QStringLiteral("action%1").arg(index))))
                entries.append(entry);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return entries.size() < 2 || entries.last()->y() > 0; }, 15000));
        std::sort(
            entries.begin(), entries.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList listed;
        for (QQuickItem *entry : entries)
            listed.append(entry->objectName() + QLatin1Char(' ') + entry->property("text").toString());
        QMetaObject::invokeMethod(menu, "close");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 15000));
        return listed;
    }

    // One page per drawing, and a folder for the queue's batch; returns
    // that folder.
    QString openPagesForQueueBatch(const QList<std::pair<QString, QByteArray>> &drawings)
    {
        svgConverter &converter = *context->converter();
        QStringList paths;
        for (const auto &[name, bytes] : drawings) {
            paths << folder.filePath(name);
            rv::test::writeFileBytes(paths.constLast(), bytes);
        }
        evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join(QStringLiteral("','"))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return converter.fileCount() == paths.size(); }, 20000));
        converter.fillUnassignedKeys(true);
        const QString jobFolder = folder.filePath(QStringLiteral("job"));
        EXPECT_TRUE(QDir().mkpath(jobFolder));
        return jobFolder;
    }

    // The open pages' batch saved into `out`, made afresh, as Process and
    // Save and picking the folder do; waits for the batch to end.
    void saveBatchInto(const QString &out)
    {
        ASSERT_TRUE(QDir().mkpath(out));
        QSignalSpy finished(evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>(),
            SIGNAL(finished(int, int)));
        evaluate(QStringLiteral("processAndSaveAction.trigger()"));
        ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out));
        ASSERT_TRUE(finished.wait(60000));
    }

    // "Generate Batch and Upload" of the open pages into a folder the user
    // chooses; the files it wrote.
    QStringList generateBatchAndUpload()
    {
        const QString out = folder.filePath(QStringLiteral("out"));
        EXPECT_TRUE(QDir().mkpath(out));
        EXPECT_TRUE(evaluate(QStringLiteral("generateBatchAndUploadAction.enabled")).toBool());
        evaluate(QStringLiteral("generateBatchAndUploadAction.trigger()"));
        EXPECT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::Batch);
        QSignalSpy finished(evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>(),
            SIGNAL(finished(int, int)));
        QObject *folderDialog = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
        EXPECT_TRUE(folderDialog);
        if (!folderDialog)
            return {};
        folderDialog->setProperty("selectedFolder", QUrl::fromLocalFile(out));
        QMetaObject::invokeMethod(folderDialog, "accept");
        EXPECT_TRUE(finished.wait(60000));
        QStringList files;
        for (const QString &name : QDir(out).entryList(QDir::Files, QDir::Name))
            files.append(QDir(out).filePath(name));
        return files;
    }

    // "Generate G-Code and Upload" of the open drawing, saved at output().
    void generateAndUpload()
    {
        const QString saveDialog = QStringLiteral("generationDialogs.generateAndSaveGCode");
        ASSERT_TRUE(evaluate(QStringLiteral("generateAndUploadAction.enabled")).toBool());
        evaluate(QStringLiteral("generateAndUploadAction.trigger()"));
        ASSERT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::SingleFile);
        QSignalSpy generated(context->converter(), &svgConverter::gcodeGenerated);
        const bool replacing = QFileInfo::exists(output());
        evaluate(saveDialog
            + QStringLiteral(".selectedFile = '%1'").arg(QUrl::fromLocalFile(output()).toString()));
        evaluate(saveDialog + QStringLiteral(".accept()"));
        if (replacing) {
            // The program saved before is replaced once the user agrees.
            QObject *replace = findNamed(findNamed(root.get(), QStringLiteral("generateAndSaveGCode")),
                QStringLiteral("saveReplaceDialog"));
            ASSERT_TRUE(replace);
            QMetaObject::invokeMethod(replace, "accept");
        }
        ASSERT_TRUE(generated.wait(60000));
    }

    QQuickWindow *overwriteQuestion() const
    {
        return evaluate(QStringLiteral("plotterDialogs.uploadOverwriteDialog")).value<QQuickWindow *>();
    }

    // Waits for the replace question and presses one of its buttons.
    void answerOverwriteQuestion(const QString &button)
    {
        QQuickWindow *question = overwriteQuestion();
        ASSERT_TRUE(question);
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 30000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question, kWindowWaitMs));
        auto *target = qobject_cast<QQuickItem *>(findNamed(question->contentItem(), button));
        ASSERT_TRUE(target && target->isVisible());
        QTest::mouseClick(question, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }, 15000));
    }

    // The job's row on the Control view's queue page, once it shows one.
    QQuickItem *rowOf(const RvVantorJob *job)
    {
        EXPECT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
        auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
        QObject *controlView = view && view->objectName() == QLatin1String("controlView")
            ? view
            : findNamed(view, QStringLiteral("controlView"));
        EXPECT_TRUE(controlView);
        auto *tab = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queueTab")));
        if (controlView && tab && controlView->property("currentPage").toInt() != 1)
            click(tab);
        const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            if (!item)
                return nullptr;
            if (item->objectName().startsWith(QLatin1String("queue")) && item->objectName().endsWith("Row")
                && item->property("jobId").toString() == job->idString() && item->isVisible())
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *row = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (row = find(view)) != nullptr; }, 5000));
        return row;
    }

    QString rowText(QQuickItem *row, const char *name)
    {
        QObject *text = findNamed(row, QLatin1String(name));
        return text ? text->property("text").toString() : QString();
    }

    bool rowButtonShown(QQuickItem *row, const char *name)
    {
        auto *button = qobject_cast<QQuickItem *>(findNamed(row, QLatin1String(name)));
        return button && button->isVisible();
    }

    QString toastText() const { return evaluate(QStringLiteral("toast.toastText.text")).toString(); }

    // The shipped link's times, without its first queries of a new USB line.
    static rv::plotter::JNetworkManager::Tuning quietTuning()
    {
        rv::plotter::JNetworkManager::Tuning tuning;
        tuning.firmwareQueryDelayMs = 600'000;
        tuning.statusQueryDelayMs = 600'000;
        tuning.livenessIntervalMs = 600'000;
        return tuning;
    }

    rv::plotter::JNetworkManager::Tuning linkTuning = quietTuning();
    RvVantorJobQueue::Timings timings;
    QTemporaryDir folder;
    rv::plottersim::PtyPair pty;
    rv::plottersim::SerialSim sim;
    rv::plottersim::XModemReceiver receiver {sim};
    rv::plottersim::CardController controller {sim, receiver};
    rv::app::LinkDiagnostics diagnostics {folder.filePath(QStringLiteral("support"))};
    rv::plotter::JNetworkManager link;
    std::unique_ptr<RvVantorJobQueue> queue = std::make_unique<RvVantorJobQueue>();
};

TEST_F(QueueProgramTest, ASecondStartsMergeLinkBecomesOneQueuedShopJob)
{
    // The running instance's socket, in a runtime folder of this test.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QLocalServer server;
    ASSERT_TRUE(rv::app::listenForSecondInstances(server));
    auto *receiver = new rv::app::SingleInstanceReceiver(
        &server, &server, rv::app::SingleInstanceReceiver::kDefaultMaxMessageBytes);
    QObject::connect(receiver, &rv::app::SingleInstanceReceiver::urlReceived, &fileOpenHandler,
        &rv::app::FileOpenEventHandler::handleExternalUrl);

    // "name,city\nAda,London\n" with a job name.
    const QString url = QStringLiteral("rivvel://merge?data=bmFtZSxjaXR5CkFkYSxMb25kb24K&jobName=Order%2042");
    QProcess second;
    second.start(QStringLiteral(RV_SINGLE_INSTANCE_CLIENT), {url});
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 1; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(second.exitCode(), 0);
    qunsetenv("XDG_RUNTIME_DIR");

    RvVantorJob *job = queue->jobs().constFirst();
    EXPECT_EQ(job->kind, RvVantorJob::Kind::Merge);
    EXPECT_EQ(job->origin, RvVantorJob::Origin::Shopify);
    EXPECT_EQ(job->jobName, QStringLiteral("Order 42"));
    EXPECT_EQ(job->csvData, QByteArray("name,city\nAda,London\n"));
    EXPECT_EQ(jobFolders(), QStringList {job->idString()});
    EXPECT_TRUE(QFileInfo::exists(queueRoot() + "/" + job->idString() + "/manifest.json"));
    EXPECT_EQ(
        evaluate(QStringLiteral("toast.toastText.text")).toString(), QStringLiteral("Job 'Order 42' queued"))
        << "the queue's toast is the window's";
}

// The queue's messages are the window's toasts, as plain text; its margin
// question is the window's dialog, a user review the registry can clear.
TEST_F(QueueProgramTest, QueueSignalsBecomeToastsAndTheMarginDialog)
{
    const auto toast = [this] { return evaluate(QStringLiteral("toast.toastText.text")).toString(); };
    emit queue->batchQueued(QStringLiteral("Queued 2 file(s). Press Plot on each to start."));
    EXPECT_EQ(toast(), QStringLiteral("Queued 2 file(s). Press Plot on each to start."));
    emit queue->batchRefused(QStringLiteral("The file list changed — please try again."));
    EXPECT_EQ(toast(), QStringLiteral("The file list changed — please try again."));
    emit queue->toast(
        QStringLiteral("Job '<img src=\"x.png\">' cancelled"), RvVantorJobQueue::ToastSeverity::Info);
    EXPECT_EQ(toast(), QStringLiteral("Job '<img src=\"x.png\">' cancelled"));
    EXPECT_EQ(evaluate(QStringLiteral("toast.toastText.textFormat")).toInt(), int(Qt::PlainText));

    const QUuid id = QUuid::fromString(QStringLiteral("{6a0f7c52-2b1e-4d3a-9c4b-0123456789ab}"));
    const QVariantList violations {QVariantMap {{"label", "Left"}, {"requested", 3.0}, {"minimum", 5.0}}};
    emit queue->marginsSnapped(id, QStringLiteral("Canvero 1824"), violations);
    EXPECT_EQ(toast(),
        QStringLiteral(
            "Margins on order #6a0f7c52-2b1e-4d3a-9c4b-0123456789ab snapped to Canvero 1824 minimum."));

    emit queue->marginViolationRequiresDecision(id, QStringLiteral("Canvero 1824"), violations);
    QObject *dialog = evaluate(QStringLiteral("queueDialogs.marginDialog")).value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    EXPECT_EQ(dialog->property("title").toString(),
        QStringLiteral("Margin violation on order #6a0f7c52-2b1e-4d3a-9c4b-0123456789ab"));
    EXPECT_TRUE(dialog->property("text").toString().contains(QStringLiteral("• Left: 3 mm (min 5 mm)")));
    EXPECT_TRUE(registry.hasUserReviewModal());
    emit registry.dismissUserReviewModalsRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 15000));
    EXPECT_FALSE(registry.hasUserReviewModal());
}

// A merge of several pages: the window writes every page into the folder
// the queue chose, without asking where, and shows no setup sheet for it.
TEST_F(QueueProgramTest, ABatchGenerationTheQueueAsksForWritesIntoItsFolder)
{
    QString jobFolder;
    ASSERT_NO_FATAL_FAILURE(
        jobFolder = openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()}}));

    QSignalSpy finished(evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>(),
        SIGNAL(finished(int, int)));
    emit queue->batchGenerationRequested(2, true, jobFolder);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), 2);
    EXPECT_EQ(QDir(jobFolder).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(evaluate(QStringLiteral("generationDialogs.gcodeBatch.running")).toBool());
    EXPECT_FALSE(evaluate(QStringLiteral("generationDialogs.setupSheet.visible")).toBool())
        << "the batch was the queue's";
    EXPECT_FALSE(
        evaluate(QStringLiteral("toast.toastText.text")).toString().contains(QStringLiteral("saved to")))
        << "the queue's temporary folder is no news to the user";
}

// The queue's batch skips the pages that draw nothing: only the others
// become files of the job.
TEST_F(QueueProgramTest, ABatchTheQueueAsksForSkipsEmptyPages)
{
    const QByteArray blank("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                           "viewBox=\"0 0 100 100\"></svg>");
    QString jobFolder;
    ASSERT_NO_FATAL_FAILURE(jobFolder
        = openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"blank.svg", blank}, {"c.svg", lineDrawing()}}));

    QSignalSpy finished(evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>(),
        SIGNAL(finished(int, int)));
    emit queue->batchGenerationRequested(3, true, jobFolder);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), 2);
    const QStringList files = QDir(jobFolder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << qPrintable(files.join(','));
    EXPECT_FALSE(files.join(',').contains(QStringLiteral("blank")));
    EXPECT_FALSE(evaluate(QStringLiteral("generationDialogs.gcodeBatch.skipEmpty")).toBool())
        << "for that run only";
}

TEST_F(QueueProgramTest, UploadViaUsbOnTheSetupSheetSendsTheGeneratedFileToThePlotter)
{
    ASSERT_NO_FATAL_FAILURE(generateLine());
    const QByteArray program = rv::test::readFileBytes(output());
    ASSERT_FALSE(program.isEmpty());
    RvVantorJob *job = nullptr;
    ASSERT_NO_FATAL_FAILURE(job = uploadFromSetupSheet());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->jobName, QStringLiteral("line.gcode"));
    EXPECT_EQ(job->uploadOrigin, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_TRUE(controller.card().contains(QStringLiteral("line.gcode")));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("line.gcode")), program);
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

// "UPLOAD ALL VIA USB" with the plotter connected, of a page batch whose
// files the queue takes only in part: two names jobs already hold, one file
// too large. The window names every file not queued with its reason in one
// notice, which stays until the file that was queued is on the card.
TEST_F(QueueProgramTest, ABatchUploadOverUsbNamesEveryFileItDidNotQueueAndWhy)
{
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()},
        {"c.svg", lineDrawing()}, {"d.svg", lineDrawing()}}));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_NO_FATAL_FAILURE(saveBatchInto(out));
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("a.gcode")));
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("b.gcode")));
    rv::test::writeFileBytes(QDir(out).filePath(QStringLiteral("c.gcode")),
        QByteArray(RvVantorJobQueue::kPayloadLimitBytes + 1, ';'));
    const ShownNotices shown(root.get());
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    if (!sheet->property("visible").toBool())
        evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(true)"));
    ASSERT_TRUE(chooseSetupSheetUpload(QStringLiteral("UPLOAD ALL VIA USB")));
    ASSERT_EQ(queue->count(), 3);
    RvVantorJob *sent = queue->jobs().constLast();
    ASSERT_EQ(sent->gcodePath, QStringLiteral("d.gcode"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sent->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_TRUE(controller.card().contains(QStringLiteral("d.gcode")));

    const QString refused = QStringLiteral("Could not queue 'a.gcode', 'b.gcode' — waiting in the queue. "
                                           "Could not queue 'c.gcode' — over the 50 MB limit.");
    EXPECT_EQ(shown.after(refused), QStringList {QStringLiteral("Upload complete: d.gcode")})
        << shown.texts.join(QLatin1Char('\n')).toStdString();
}

// The same for "Generate Batch and Upload": the batch's notice says where
// its files were saved and names the one a job waiting to plot holds.
TEST_F(QueueProgramTest, GenerateBatchAndUploadOverUsbNamesTheFileItDidNotQueue)
{
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch(
        {{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()}, {"c.svg", lineDrawing()}}));
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("a.gcode")));
    const ShownNotices shown(root.get());
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(files = generateBatchAndUpload());
    ASSERT_EQ(files.size(), 3);
    ASSERT_EQ(queue->count(), 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.card().contains(QStringLiteral("b.gcode"))
                && controller.card().contains(QStringLiteral("c.gcode"));
        },
        30000));

    const QString told = QStringLiteral("3 G-code files saved to %1. Could not queue 'a.gcode' — waiting in "
                                        "the queue.")
                             .arg(QFileInfo(files.constFirst()).path());
    for (const QString &later : shown.after(told))
        EXPECT_TRUE(later.startsWith(QStringLiteral("Upload complete: ")))
            << shown.texts.join(QLatin1Char('\n')).toStdString();
}

// A shop job that comes in while another plots is generated ahead: its
// G-code is made and it waits for its turn, rather than failing for a
// generation that never ran.
TEST_F(QueueProgramTest, AJobComingInWhileAnotherPlotsIsGeneratedAhead)
{
    RvVantorJob *plotting = nullptr;
    ASSERT_NO_FATAL_FAILURE(startPlottingALine(plotting));

    timings.generationTimeoutMs = 5000;
    queue->setTimings(timings);
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    enqueueOrder(1);
    ASSERT_EQ(queue->count(), 2);
    RvVantorJob *ahead = queue->jobs().constLast();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ahead->state != RvVantorJobQueue::JobState::GeneratingGCode; },
        3 * timings.generationTimeoutMs));
    EXPECT_EQ(ahead->state, RvVantorJobQueue::JobState::Queued) << ahead->failureReason.toStdString();
    EXPECT_TRUE(ahead->payloadReady);
    EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(ahead->generatedGCodePath)), 1);
    EXPECT_EQ(plotting->state, RvVantorJobQueue::JobState::Plotting);
    for (const QList<QVariant> &toast : toasts)
        EXPECT_FALSE(toast.at(0).toString().contains(QStringLiteral("failed")))
            << toast.at(0).toString().toStdString();
}

// The card name a queued job holds: uploading over it asks first while the
// job waits and is refused while it plots; deleting it is refused then too.
TEST_F(QueueProgramTest, AHeldCardNameIsGuardedAgainstUploadsAndDeletes)
{
    ASSERT_NO_FATAL_FAILURE(generateLine());
    RvVantorJob *job = nullptr;
    ASSERT_NO_FATAL_FAILURE(job = uploadFromSetupSheet());
    ASSERT_TRUE(job);
    const QUuid id = job->id;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    const QString upload
        = QStringLiteral("App.vantorJobQueue.uploadFileFromControls('%1', '')").arg(output());

    EXPECT_EQ(evaluate(upload).toULongLong(), 0u);
    QObject *dialog = evaluate(QStringLiteral("queueDialogs.replaceQueuedDialog")).value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    EXPECT_EQ(dialog->property("text").toString(),
        QStringLiteral("\"line.gcode\" is already on the plotter and is in the queue. Replace it?"));
    auto *footer = dialog->property("footer").value<QQuickItem *>();
    ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(footer, "replaceCancelButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 15000));
    EXPECT_EQ(queue->count(), 1);
    EXPECT_EQ(job->state, RvVantorJobQueue::JobState::AwaitingPlot);

    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(id);
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::Plotting);
    EXPECT_EQ(evaluate(upload).toULongLong(), 0u);
    EXPECT_EQ(evaluate(QStringLiteral("toast.toastText.text")).toString(),
        QStringLiteral("\"line.gcode\" is plotting now and can't be replaced."));

    QSignalSpy refused(link.sdDeleteBatch(), &rv::plotter::SdDeleteBatch::refused);
    link.sdDeleteBatch()->start({QStringLiteral("line.gcode")});
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(),
        QStringLiteral("\"line.gcode\" is plotting now and can't be deleted."));
    EXPECT_TRUE(controller.card().contains(QStringLiteral("line.gcode")));
}

// "Generate G-Code and Upload": the upload is announced, a cancelled save
// takes the announcement back, a saved program becomes the queued upload.
TEST_F(QueueProgramTest, GenerateAndUploadQueuesTheSavedProgramOnce)
{
    ASSERT_NO_FATAL_FAILURE(openLine());
    const QString saveDialog = QStringLiteral("generationDialogs.generateAndSaveGCode");
    ASSERT_TRUE(evaluate(QStringLiteral("generateAndUploadAction.enabled")).toBool());
    evaluate(QStringLiteral("generateAndUploadAction.trigger()"));
    EXPECT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::SingleFile);
    EXPECT_FALSE(evaluate(QStringLiteral("generateAndUploadAction.enabled")).toBool());
    evaluate(saveDialog + QStringLiteral(".reject()"));
    EXPECT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::None);
    EXPECT_EQ(queue->count(), 0);

    evaluate(QStringLiteral("generateAndUploadAction.trigger()"));
    ASSERT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::SingleFile);
    QSignalSpy generated(context->converter(), &svgConverter::gcodeGenerated);
    evaluate(
        saveDialog + QStringLiteral(".selectedFile = '%1'").arg(QUrl::fromLocalFile(output()).toString()));
    evaluate(saveDialog + QStringLiteral(".accept()"));
    ASSERT_TRUE(generated.wait(60000));
    EXPECT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::None);
    ASSERT_EQ(queue->count(), 1);
    EXPECT_EQ(queue->jobs().constFirst()->jobName, QStringLiteral("line.gcode"));
    EXPECT_EQ(queue->jobs().constFirst()->uploadOrigin, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controller.card().contains(QStringLiteral("line.gcode")); }, 30000));
}

// A shop job that draws the open drawing comes in while the user's own save
// waits to be made. It waits for that save: the user's file is written
// where they chose and the window names it, and the job then makes its own.
TEST_F(QueueProgramTest, AJobComingInDuringTheUsersSaveWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(openLine());
    ASSERT_TRUE(openSaveDialog());
    // Each program as it is made, and what the window said of it.
    QStringList made, told;
    QObject::connect(context->converter(), &svgConverter::gcodeGenerated, root.get(), [&] {
        made << context->converter()->outputFile();
        told << toastText();
    });
    answerSaveDialog(output());
    enqueueOrder(1);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    EXPECT_TRUE(waitsForTheUsersSave(job));

    ASSERT_NO_FATAL_FAILURE(expectTheUsersFileThenTheJobs(job, made));
    EXPECT_EQ(told.first(), QStringLiteral("G-code saved to line.gcode"));
}

// The user opens the save dialog while a shop job's run waits to be made:
// the dialog stays open past the moment the run was due and the job waits
// for the user's save, which is written where the user chose; the job then
// makes its own.
TEST_F(QueueProgramTest, AJobWhoseRunWaitsWhenTheSaveDialogOpensWaitsForTheUsersSave)
{
    ASSERT_NO_FATAL_FAILURE(openLine());
    svgConverter &converter = *context->converter();
    enqueueOrder(1);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    // The job's run is on the converter's trigger.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return job->state == RvVantorJobQueue::JobState::GeneratingGCode && !converter.canExport(); },
        15000));
    QStringList made;
    QObject::connect(
        &converter, &svgConverter::gcodeGenerated, root.get(), [&] { made << converter.outputFile(); });
    ASSERT_TRUE(openSaveDialog());
    EXPECT_TRUE(waitsForTheUsersSave(job));
    QTest::qWait(2500);
    ASSERT_TRUE(evaluate(kSaveDialog + QStringLiteral(".visible")).toBool())
        << "the user's save dialog was closed; nothing said";
    EXPECT_TRUE(made.isEmpty()) << made.join(QLatin1Char('\n')).toStdString();

    // The dialog proposes the job's file: the user picks their own in the list.
    evaluate(
        kSaveDialog + QStringLiteral(".selectedFile = '%1'").arg(QUrl::fromLocalFile(output()).toString()));
    evaluate(kSaveDialog + QStringLiteral(".close()"));
    evaluate(kSaveDialog + QStringLiteral(".accepted()"));
    ASSERT_NO_FATAL_FAILURE(expectTheUsersFileThenTheJobs(job, made));
}

// A job's G-code for the open drawing is made in the job's own folder, which
// is removed with the job and whatever the user saved in it. The user's next
// save and export start beside the drawing, the save proposing the drawing's
// own file, and the next batch's folder picker starts in the folder the
// user chose last, not in the job's.
TEST_F(QueueProgramTest, TheUsersNextSaveIsNotProposedInAJobsFolder)
{
    const QString usersFolder = folder.filePath(QStringLiteral("batches"));
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    context->settings()->setExportFilesDialogPath(QUrl::fromLocalFile(usersFolder));
    ASSERT_NO_FATAL_FAILURE(openLine());
    enqueueOrder(0);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job->generatedGCodePath.isEmpty(); }, 60000));
    ASSERT_TRUE(job->generatedGCodePath.startsWith(queueRoot())) << job->generatedGCodePath.toStdString();
    const QByteArray jobsProgram = rv::test::readFileBytes(job->generatedGCodePath);

    const QString exportDialog = QStringLiteral("generationDialogs.renderedExportDialog");
    evaluate(exportDialog + QStringLiteral(".openFor('svg')"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return evaluate(exportDialog + QStringLiteral(".visible")).toBool(); }, 15000));
    EXPECT_EQ(evaluate(exportDialog + QStringLiteral(".currentFolder")).toUrl().toLocalFile().toStdString(),
        folder.path().toStdString());
    evaluate(exportDialog + QStringLiteral(".reject()"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !evaluate(exportDialog + QStringLiteral(".visible")).toBool(); }, 15000));

    ASSERT_TRUE(openSaveDialog());
    EXPECT_EQ(evaluate(kSaveDialog + QStringLiteral(".selectedFile")).toUrl().toLocalFile().toStdString(),
        output().toStdString());
    QSignalSpy generated(context->converter(), &svgConverter::gcodeGenerated);
    evaluate(kSaveDialog + QStringLiteral(".accept()"));
    ASSERT_TRUE(generated.wait(60000));
    EXPECT_GE(penDownMoveCount(rv::test::readFileBytes(output())), 1);
    EXPECT_EQ(rv::test::readFileBytes(job->generatedGCodePath), jobsProgram);
    evaluate(QStringLiteral("generationDialogs.setupSheet.close()"));

    const QString second = folder.filePath(QStringLiteral("second.svg"));
    rv::test::writeFileBytes(second, lineDrawing());
    evaluate(QStringLiteral("openDocuments(['%1', '%2'])")
                 .arg(folder.filePath(QStringLiteral("line.svg")), second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return context->converter()->fileCount() == 2; }, 20000));
    evaluate(QStringLiteral("processAndSaveAction.trigger()"));
    QObject *picker = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }, 15000));
    EXPECT_EQ(
        picker->property("currentFolder").toUrl().toLocalFile().toStdString(), usersFolder.toStdString());
    QMetaObject::invokeMethod(picker, "reject");
}

// The save dialog is open when another document comes: a shop job with its
// own template arrives and waits until the user's save is made; a document
// that opens under the dialog all the same (a job already loading it) makes
// the save refuse rather than write that document's program under the name
// chosen for the one the dialog was for.
TEST_F(QueueProgramTest, ADocumentThatComesWhileTheSaveDialogIsOpenIsNotSavedInTheUsersPlace)
{
    const QString card = folder.filePath(QStringLiteral("card.svg"));
    rv::test::writeFileBytes(card,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Card {{name}}</text></svg>");
    const QString csv = folder.filePath(QStringLiteral("order.csv"));
    rv::test::writeFileBytes(csv, "name,n\nAda,1\n");
    ASSERT_NO_FATAL_FAILURE(generateLine());
    const int linePenDowns = penDownMoveCount(rv::test::readFileBytes(output()));
    ASSERT_TRUE(QFile::remove(output()));
    const QString line = context->converter()->inputFile();
    {
        SCOPED_TRACE("a job arrives");
        ASSERT_TRUE(openSaveDialog());
        queue->enqueueMergePackage(
            csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 9"), 1);
        ASSERT_EQ(queue->count(), 1);
        RvVantorJob *job = queue->jobs().constFirst();
        EXPECT_TRUE(waitsForTheUsersSave(job));
        QTest::qWait(1500);
        EXPECT_EQ(context->converter()->inputFile().toStdString(), line.toStdString())
            << "the job's template opened under the dialog";
        answerSaveDialog(output());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !job->generatedGCodePath.isEmpty(); }, 60000));
        EXPECT_EQ(penDownMoveCount(rv::test::readFileBytes(output())), linePenDowns)
            << "the user's file holds another drawing";
        EXPECT_NE(job->generatedGCodePath, output());
    }
    {
        SCOPED_TRACE("a document opens under the dialog");
        ASSERT_TRUE(QFile::remove(output()));
        // The job's template is still open: the line opens in its place.
        ASSERT_NO_FATAL_FAILURE(openLine());
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->converter()->inputFile() == line; }, 20000));
        ASSERT_TRUE(openSaveDialog());
        evaluate(QStringLiteral("openDocument('%1', false)").arg(card));
        ASSERT_TRUE(QTest::qWaitFor([&] { return context->converter()->inputFile() == card; }, 20000));
        answerSaveDialog(output());
        QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
        ASSERT_TRUE(message);
        ASSERT_TRUE(QTest::qWaitFor([&] { return message->property("opened").toBool(); }, 15000));
        EXPECT_EQ(message->property("title").toString(), QStringLiteral("Can't Save G-code"));
        EXPECT_EQ(message->property("text").toString(),
            QStringLiteral(
                "The document was replaced while the save dialog was open; the G-code was not saved."));
        QTest::qWait(2500);
        EXPECT_FALSE(QFileInfo::exists(output()));
    }
}

// Uploading a file whose name is on the card asks first, with the name:
// Cancel keeps the card's file, closes the upload dialog and leaves the link
// free for the next upload; Replace writes the new bytes.
TEST_F(QueueProgramTest, UploadingOverACardFileAsksAndDoesWhatTheAnswerSays)
{
    const QByteArray old("G0 X0 ; old\n");
    controller.card().storeFile(QStringLiteral("card.gcode"), old);
    controller.cardChanged();
    const QString source = folder.filePath(QStringLiteral("card.gcode"));
    const QByteArray fresh("G1 X10 Y10 ; new\n");
    rv::test::writeFileBytes(source, fresh);
    const QString upload = QStringLiteral("plotterDialogs.uploadLauncher.uploadChosenFile('%1')").arg(source);

    ASSERT_NE(evaluate(upload).toULongLong(), 0u);
    // Made at the first upload.
    QQuickWindow *uploadDialog
        = evaluate(QStringLiteral("plotterDialogs.uploadLauncher.dialog")).value<QQuickWindow *>();
    ASSERT_TRUE(uploadDialog);
    EXPECT_TRUE(uploadDialog->isVisible());
    QQuickWindow *question = overwriteQuestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 30000));
    EXPECT_EQ(question->title(), QStringLiteral("Replace file on the plotter?"));
    EXPECT_EQ(findNamed(question->contentItem(), QStringLiteral("uploadOverwriteText"))
                  ->property("text")
                  .toString(),
        QStringLiteral("\"card.gcode\" is already on the plotter. Replace it?"));
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteCancelButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadDialog->isVisible(); }, 15000));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("card.gcode")), old);
    EXPECT_EQ(link.uploadSessionId(), 0u);
    EXPECT_FALSE(link.autoUploadRequested());
    EXPECT_TRUE(queue->canAcceptUserUpload());

    ASSERT_NE(evaluate(upload).toULongLong(), 0u) << "the next upload is accepted";
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteReplaceButton")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.card().fileData(QStringLiteral("card.gcode")) == fresh; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.uploadSessionId() == 0; }, 30000));
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

// The same through the queue: a generated program whose name is on the card
// asks; Cancel drops the job and keeps the card's file, Replace uploads it.
TEST_F(QueueProgramTest, AQueuedUploadOverACardFileAsksAndDoesWhatTheAnswerSays)
{
    const QByteArray old("G0 X0 ; old\n");
    controller.card().storeFile(QStringLiteral("line.gcode"), old);
    controller.cardChanged();
    ASSERT_NO_FATAL_FAILURE(openLine());

    ASSERT_NO_FATAL_FAILURE(generateAndUpload());
    ASSERT_EQ(queue->count(), 1);
    EXPECT_FALSE(queue->canAcceptUserUpload()) << "waits for the answer";
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteCancelButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 0; }, 15000));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("line.gcode")), old);
    EXPECT_TRUE(queue->canAcceptUserUpload());

    ASSERT_NO_FATAL_FAILURE(generateAndUpload());
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteReplaceButton")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("line.gcode")), rv::test::readFileBytes(output()));
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

// Nobody answers: the job's watchdog declines the question and fails the
// job, so the queue and the link take the next upload.
TEST_F(QueueProgramTest, AnUnansweredReplaceQuestionFailsTheQueuedJob)
{
    const QByteArray old("G0 X0 ; old\n");
    controller.card().storeFile(QStringLiteral("line.gcode"), old);
    controller.cardChanged();
    RvVantorJobQueue::Timings timings;
    timings.overwriteAnswerTimeoutMs = 1500;
    queue->setTimings(timings);
    ASSERT_NO_FATAL_FAILURE(openLine());

    ASSERT_NO_FATAL_FAILURE(generateAndUpload());
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    QQuickWindow *question = overwriteQuestion();
    ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Failed; }, 10000));
    EXPECT_EQ(job->failureReason,
        QStringLiteral("Nobody answered whether to replace the file on the plotter, so it was not uploaded. "
                       "Retry to upload it again."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }, 15000));
    EXPECT_EQ(link.uploadSessionId(), 0u);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("line.gcode")), old);
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

// The same window with no plotter on the link.
// A plot's progress appearing on the Control view's card moves none of the
// buttons below it: the progress has its room while the plotter is idle.
TEST_F(QueueProgramTest, TheControlViewsButtonsStayPutWhenAPlotsProgressAppears)
{
    ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
    QQuickItem *view = nullptr;
    QQuickItem *home = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
            home = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("homeButton")));
            return home && home->isVisible() && home->height() > 0;
        },
        5000));
    auto *progress = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("plotProgressText")));
    ASSERT_TRUE(progress);
    const qreal idleY = home->mapToScene(QPointF()).y();

    rv::plottersim::SimStatus running;
    running.state = "Run";
    running.sdPercent = "42.5";
    running.sdFile = "/sd/job.gcode";
    // The plotter's own answers to the link's status polls say the same, or
    // one of them would put the card back to idle before it is looked at.
    sim.setStatus(running);
    sim.send(running.frame() + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Plotting"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progress->opacity() == 1.0 && progress->property("text").toString() == "43%"; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(home->mapToScene(QPointF()).y(), idleY);
}

class QueueWithoutPlotterTest : public QueueProgramTest
{
protected:
    bool plotterAttached() const override { return false; }

    // The queue panel's row of the job the queue works on.
    QQuickItem *activeRow()
    {
        EXPECT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
        QQuickItem *row = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
                row = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queueActiveRow")));
                return row != nullptr;
            },
            5000));
        return row;
    }

    QString payloadOf(const RvVantorJob *job) const
    {
        return queueRoot() + "/" + job->idString() + "/" + job->gcodePath;
    }
};

// "Generate Batch and Upload" queues the three pages; "UPLOAD ALL VIA USB"
// on the setup sheet that follows names the same files: it asks, and
// replacing leaves three jobs with the new files. With no plotter the jobs
// wait for one, also past the ready watchdog and across a restart.
TEST_F(QueueWithoutPlotterTest, ABatchQueuedTwiceAsksOnceAndItsJobsWaitForAPlotter)
{
    timings.plotterReadyTimeoutMs = 200;
    queue->setTimings(timings);
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch(
        {{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()}, {"c.svg", lineDrawing()}}));
    QStringList files;
    ASSERT_NO_FATAL_FAILURE(files = generateBatchAndUpload());
    ASSERT_EQ(files.size(), 3);
    ASSERT_EQ(queue->count(), 3);
    const QList<RvVantorJob *> jobs = queue->jobs();

    // The page is generated anew before the second route.
    const QByteArray fresh("G0 X5 Y5 ; generated again\n");
    rv::test::writeFileBytes(files.constFirst(), fresh);
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 15000));
    ASSERT_TRUE(chooseSetupSheetUpload(QStringLiteral("UPLOAD ALL VIA USB")));
    QObject *dialog = evaluate(QStringLiteral("queueDialogs.replaceQueuedDialog")).value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 15000));
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Already in the queue"));
    const QString question = dialog->property("text").toString();
    EXPECT_TRUE(question.startsWith(QStringLiteral("3 files are already waiting in the queue:\n")))
        << question.toStdString();
    for (const RvVantorJob *job : jobs)
        EXPECT_TRUE(question.contains(job->gcodePath)) << question.toStdString();
    EXPECT_EQ(queue->count(), 3) << "nothing is queued before the answer";
    auto *footer = dialog->property("footer").value<QQuickItem *>();
    ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(footer, "replaceOkButton"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 15000));
    EXPECT_EQ(queue->jobs(), jobs);
    const auto regenerated = std::find_if(jobs.cbegin(), jobs.cend(),
        [&](const RvVantorJob *job) { return job->gcodePath == QFileInfo(files.constFirst()).fileName(); });
    ASSERT_NE(regenerated, jobs.cend());
    const QUuid regeneratedId = (*regenerated)->id;
    EXPECT_EQ(rv::test::readFileBytes(payloadOf(*regenerated)), fresh);
    EXPECT_EQ(evaluate(QStringLiteral("toast.toastText.text")).toString(),
        QStringLiteral("Replaced 3 queued file(s)."));

    // The ready watchdog finds no plotter linked: the job goes on waiting, and says why.
    RvVantorJob *waiting = jobs.constFirst();
    ASSERT_EQ(waiting->state, RvVantorJobQueue::JobState::WaitingForPlotter);
    QTest::qWait(3 * timings.plotterReadyTimeoutMs);
    EXPECT_EQ(waiting->state, RvVantorJobQueue::JobState::WaitingForPlotter);
    EXPECT_TRUE(queue->failedJobs().isEmpty());
    QQuickItem *row = activeRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Waiting for plotter"));
    EXPECT_EQ(rowText(row, "queueRowDetail"),
        QStringLiteral("No plotter connected — the upload starts when one connects over USB or WiFi."));

    // A restart reads the jobs back; they wait again, none failed.
    const QStringList names {jobs.at(0)->gcodePath, jobs.at(1)->gcodePath, jobs.at(2)->gcodePath};
    root.reset();
    queue = std::make_unique<RvVantorJobQueue>();
    startQueue();
    ASSERT_EQ(queue->count(), 3);
    QStringList restored;
    for (const RvVantorJob *job : queue->jobs())
        restored.append(job->gcodePath);
    EXPECT_EQ(restored, names);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return queue->jobs().constFirst()->state == RvVantorJobQueue::JobState::WaitingForPlotter; },
        5000));
    QTest::qWait(3 * timings.plotterReadyTimeoutMs);
    EXPECT_EQ(queue->jobs().constFirst()->state, RvVantorJobQueue::JobState::WaitingForPlotter);
    EXPECT_TRUE(queue->failedJobs().isEmpty());
    for (const RvVantorJob *job : queue->jobs()) {
        if (job->id == regeneratedId)
            EXPECT_EQ(rv::test::readFileBytes(payloadOf(job)), fresh);
    }
}

// Uploads the card does not confirm, and plots the user stops at the
// machine, over the USB line to the simulated controller.
class QueueVerificationTest : public QueueProgramTest
{
protected:
    QueueVerificationTest() { linkTuning.sizeQueryTimeoutMs = 300; }

    void SetUp() override
    {
        // The one-time notices of the machine tab would cover the card.
        context->settings()->setShownControlWarning(true);
        context->settings()->setShownFirmwareUpdateNotice(true);
        QueueProgramTest::SetUp();
    }

    // The job's run is over, made or failed, within `ms`.
    static bool runEnded(const RvVantorJob &job, int ms)
    {
        return QTest::qWaitFor(
            [&] {
                return job.state != RvVantorJobQueue::JobState::GeneratingGCode
                    && job.state != RvVantorJobQueue::JobState::Queued;
            },
            ms);
    }

    QString sourceFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // A letter of `words` words flowed over small pages that hold a few
    // dozen each, merged over the CSV's rows and open in the window; then a
    // shop order of the same rows for it, made without asking.
    void orderAFlowedLetter(int words, const QByteArray &csvData)
    {
        rv::settings::JSettings *settings = context->settings();
        settings->setVantorQueueAutoProcess(false);
        settings->setPaperX(100.0f);
        settings->setPaperY(70.0f);
        settings->setTextOverflow(4);
        QByteArray text = "Dear {{name}},";
        for (int i = 0; i < words; ++i)
            text += i % 2 ? " amber" : " basil";
        const QString csv = sourceFile(QStringLiteral("people.csv"), csvData);
        settings->setTextCsvFilePath(csv);
        settings->setTextDataRowStart(1);
        settings->setTextDataRowEnd(int(csvData.count('\n')) - 1);
        settings->setTextDataMergeEnabled(true);
        settings->setTextPreviewMerge(true);
        const QString letter = sourceFile(QStringLiteral("letter.txt"), text + '\n');
        evaluate(QStringLiteral("openDocument('%1', false)").arg(letter));
        svgConverter &converter = *context->converter();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return converter.hasPlottableContent() && converter.inputFile() == letter; }, 30000));
        queue->enqueueCsvOnly(csv, true, QString(), QStringLiteral("Order 9"), 1);
        ASSERT_EQ(queue->count(), 1);
    }

    // What the queue said, in order.
    static QStringList toastsOf(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &toast : spy)
            texts.append(toast.at(0).toString());
        return texts;
    }

    static bool anyErrorToast(const QSignalSpy &spy)
    {
        return std::any_of(spy.cbegin(), spy.cend(), [](const QList<QVariant> &toast) {
            return toast.at(1).value<RvVantorJobQueue::ToastSeverity>()
                == RvVantorJobQueue::ToastSeverity::Error;
        });
    }

    // A line the controller received, among those from the first'th on.
    bool serialReceived(const QByteArray &fragment, qsizetype first = 0) const
    {
        const QList<QByteArray> lines = sim.log().data().mid(first);
        return std::any_of(
            lines.cbegin(), lines.cend(), [&](const QByteArray &line) { return line.contains(fragment); });
    }

    // The machine card's Cancel, as the user presses it.
    void pressCancelOnTheMachineCard() { pressOnTheMachineCard(QStringLiteral("cancelButton")); }

    void pressOnTheMachineCard(const QString &name)
    {
        ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
        auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
        ASSERT_NO_FATAL_FAILURE(
            click(qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("machineTab")))));
        auto *button = qobject_cast<QQuickItem *>(findNamed(view, name));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return button && button->isVisible() && button->isEnabled(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(click(button));
    }

    // The user presses the upload button named on the waiting job's row while
    // the card is checked for the other job's upload.
    void uploadDuringTheCheck(RvVantorJob *checked, RvVantorJob *waiting, const char *button)
    {
        QQuickItem *row = rowOf(checked);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Uploaded — not checked yet"));
        row = rowOf(waiting);
        ASSERT_TRUE(row);
        ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(row, QLatin1String(button)))));
        EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Ready to upload"));
        EXPECT_EQ(rowText(row, "queueRowDetail"),
            QStringLiteral("Waiting — an earlier upload is being checked on the plotter's card"));
    }

    // The checked job is verified and the waiting one reached the card: both
    // rows offer the plot, and the user was told in this order.
    void bothReadyToPlot(RvVantorJob *checked, RvVantorJob *waiting, const QSignalSpy &toasts)
    {
        EXPECT_EQ(toastsOf(toasts),
            QStringList({"Upload checked on the plotter: earlier.gcode", "Upload complete: later.gcode"}));
        for (RvVantorJob *job : {checked, waiting}) {
            SCOPED_TRACE(job->jobName.toStdString());
            QQuickItem *row = rowOf(job);
            ASSERT_TRUE(row);
            EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Ready to plot"));
            EXPECT_EQ(rowText(row, "queueRowDetail"), QString());
            EXPECT_TRUE(rowButtonShown(row, "queueRowPlot"));
        }
    }

    // The upload dialog the plotter card opened, and what it shows.
    QQuickWindow *uploadDialog() const
    {
        return evaluate(QStringLiteral("plotterDialogs.uploadLauncher.dialog")).value<QQuickWindow *>();
    }

    QQuickItem *dialogItem(const char *name) const
    {
        return qobject_cast<QQuickItem *>(findNamed(uploadDialog()->contentItem(), QLatin1String(name)));
    }

    // What the dialog shows under that name; empty while it is hidden.
    QString shown(const char *name) const
    {
        QQuickItem *item = dialogItem(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

    void pressInDialog(const char *name)
    {
        QQuickItem *button = dialogItem(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(uploadDialog(), kWindowWaitMs));
        QTest::mouseClick(uploadDialog(), Qt::LeftButton, Qt::NoModifier,
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    // The plotter reports a state the link has no word for: an upload
    // dispatched now waits for it.
    void plotterNotReady()
    {
        rv::plottersim::SimStatus sleeping;
        sleeping.state = "Sleep";
        sim.setStatus(sleeping);
        sim.send(sleeping.frame() + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Unknown"); }, 5000));
    }

    void plotterReady()
    {
        sim.setStatus({});
        sim.send(rv::plottersim::SimStatus().frame() + "\r\n");
    }

    // The user uploads source from the plotter card's file picker; the request id.
    quint64 uploadChosen(const QString &source)
    {
        return evaluate(QStringLiteral("plotterDialogs.uploadLauncher.uploadChosenFile('%1')").arg(source))
            .toULongLong();
    }

    rv::plottersim::MachineController machine {sim, controller};

    // A card that greets the order's row by name.
    static constexpr const char *kNamedCard
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
          "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Card {{name}}</text></svg>";
};

// A merge job whose rows are named by a first column they share: every
// page would be saved under one name, and the job would take a later row's
// drawing for its own. The job fails instead and its row says why.
TEST_F(QueueVerificationTest, AMergeJobWhoseRowsShareAFileNameFailsAndSaysWhy)
{
    context->settings()->setMergeBatchNamingMode(2);
    const QString csv = folder.filePath(QStringLiteral("order.csv"));
    rv::test::writeFileBytes(csv, "name,n\nAda,1\nAda,2\n");
    const QString card = folder.filePath(QStringLiteral("card.svg"));
    rv::test::writeFileBytes(card,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Card {{n}}</text></svg>");
    queue->enqueueMergePackage(
        csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 7"), 1);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(runEnded(*job, 60000));
    const QString reason = QStringLiteral(
        "Generation failed: Pages 1 and 2 would both be saved as template_Ada.gcode, the second replacing "
        "the first, so no file was saved. Choose another File Names setting in the Text tab's Merge "
        "section, or give each CSV row its own value in the first column.");
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::Failed) << qPrintable(job->generatedGCodePath);
    EXPECT_EQ(job->failureReason, reason);
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowDetail"), reason);
    EXPECT_TRUE(rowButtonShown(row, "queueRowRetry"));
    EXPECT_EQ(QDir(queueRoot() + QLatin1Char('/') + job->idString() + QStringLiteral("/output"))
                  .entryList(QDir::Files),
        QStringList());
    EXPECT_FALSE(evaluate(QStringLiteral("generationDialogs.gcodeBatch.running")).toBool());
}

// A merge order of three rows makes three files. The job keeps the first;
// the other two wait right behind it as jobs of their own, named after it,
// as it waits: to be uploaded by the user, or uploaded in their turn when
// the queue processes jobs by itself. The window says so once. Every row
// reaches the plotter's card in a file of its own, drawn from its own row.
TEST_F(QueueVerificationTest, AMergeJobOfSeveralRowsQueuesEveryRowsFile)
{
    // Each name extends the one before it, so each row draws more than the last.
    const QString csv = sourceFile(QStringLiteral("order.csv"), "name,n\nAl,1\nAlma,2\nAlmanac,3\n");
    const QString card = sourceFile(QStringLiteral("card.svg"), kNamedCard);
    const QStringList names {
        QStringLiteral("Order 7"), QStringLiteral("Order 7 (2 of 3)"), QStringLiteral("Order 7 (3 of 3)")};
    const QString told
        = QStringLiteral("Job 'Order 7' makes 3 files: the other 2 wait in the queue as jobs of their own.");
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "processed by the queue" : "uploaded by the user");
        context->settings()->setVantorQueueAutoProcess(automatic);
        QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
        queue->enqueueMergePackage(
            csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 7"), 1);
        ASSERT_EQ(queue->count(), 1);
        RvVantorJob *first = queue->jobs().constFirst();
        const auto allIn = [&](RvVantorJobQueue::JobState state) {
            const QList<RvVantorJob *> jobs = queue->jobs();
            return first->state == RvVantorJobQueue::JobState::Failed
                || (jobs.size() == 3
                    && std::all_of(jobs.cbegin(), jobs.cend(),
                        [state](const RvVantorJob *job) { return job->state == state; }));
        };
        const auto said = [&] {
            return QStringLiteral("%1 jobs, the first %2 %3; %4")
                .arg(queue->count())
                .arg(QVariant::fromValue(first->state).toString(), first->failureReason,
                    toastsOf(toasts).join('|'))
                .toStdString();
        };
        if (!automatic) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return allIn(RvVantorJobQueue::JobState::ReadyToUpload); }, 120000)
                && first->state != RvVantorJobQueue::JobState::Failed)
                << said();
            QQuickItem *lastRow = nullptr;
            for (const RvVantorJob *job : queue->jobs()) {
                lastRow = rowOf(job);
                ASSERT_TRUE(lastRow);
                EXPECT_EQ(rowText(lastRow, "queueRowState"), QStringLiteral("Ready to upload"));
            }
            // The page just shown lays its rows out below the button first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return lastRow->width() > 0; }, 5000));
            EXPECT_EQ(toastText(), told);
            auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
            ASSERT_NO_FATAL_FAILURE(
                click(qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("uploadAllUsbButton")))));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return allIn(RvVantorJobQueue::JobState::AwaitingPlot); }, 120000)
            && first->state != RvVantorJobQueue::JobState::Failed)
            << said();
        EXPECT_EQ(toastsOf(toasts).count(told), 1) << said();
        if (automatic)
            EXPECT_EQ(toastText(), told) << "shop jobs get no upload toasts";

        const QList<RvVantorJob *> jobs = queue->jobs();
        EXPECT_EQ(jobs.constFirst(), first);
        int drewBefore = 0;
        for (int index = 0; index < 3; ++index) {
            const RvVantorJob *job = jobs.at(index);
            SCOPED_TRACE(names.at(index).toStdString());
            QQuickItem *row = rowOf(job);
            ASSERT_TRUE(row);
            EXPECT_EQ(rowText(row, "queueRowName"), names.at(index));
            EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Ready to plot"));
            EXPECT_EQ(job->uploadedSdFileName, QStringLiteral("template_%1.gcode").arg(index + 1));
            const QByteArray onTheCard = controller.card().fileData(job->uploadedSdFileName);
            const QString own = index == 0
                ? job->generatedGCodePath
                : queueRoot() + QLatin1Char('/') + job->idString() + QLatin1Char('/') + job->gcodePath;
            EXPECT_EQ(onTheCard, rv::test::readFileBytes(own));
            const int drew = penDownMoveCount(onTheCard);
            EXPECT_GT(drew, drewBefore) << "not this row's drawing";
            drewBefore = drew;
        }
        queue->clearAllJobs();
        for (int index = 1; index <= 3; ++index)
            controller.card().remove(QStringLiteral("template_%1.gcode").arg(index));
        controller.cardChanged();
    }
}

// A merge order whose middle row has no name, which is all its card draws:
// that row gets no file, and the window names it with the job's other file,
// or the order would look complete on paper.
TEST_F(QueueVerificationTest, AMergeJobSaysWhichRowsDrewNothing)
{
    const QString csv = sourceFile(QStringLiteral("order.csv"), "name,n\nAl,1\n,2\nAlma,3\n");
    const QString card = sourceFile(QStringLiteral("card.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 80\">"
        "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">{{name}}</text></svg>");
    context->settings()->setVantorQueueAutoProcess(false);
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    queue->enqueueMergePackage(
        csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 8"), 1);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *first = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return first->state == RvVantorJobQueue::JobState::Failed
                || (queue->count() == 2 && first->state == RvVantorJobQueue::JobState::ReadyToUpload);
        },
        120000))
        << queue->count() << " jobs; " << qPrintable(first->failureReason);
    ASSERT_NE(first->state, RvVantorJobQueue::JobState::Failed) << qPrintable(first->failureReason);
    const QString told = QStringLiteral("Job 'Order 8' makes 2 files: the other one waits in the queue as a "
                                        "job of its own; row 2 draws nothing and got no file.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastText() == told; }, 5000)) << qPrintable(toastText());
    EXPECT_EQ(toastsOf(toasts).count(told), 1);
    QQuickItem *row = rowOf(queue->jobs().constLast());
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowName"), QStringLiteral("Order 8 (2 of 2)"));
}

// A batch that stops part way fails its job with the batch's reason:
// neither the rows made before the stop nor a job for them reach the card.
TEST_F(QueueVerificationTest, AMergeJobWhoseBatchStopsPartWayFailsAndQueuesNothing)
{
    const QString csv = sourceFile(QStringLiteral("order.csv"), "name,n\nAl,1\nAlma,2\nAlmanac,3\n");
    const QString card = sourceFile(QStringLiteral("card.svg"), kNamedCard);
    queue->enqueueMergePackage(
        csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 7"), 1);
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    // A folder in the place of the second row's file: that file can't be written.
    const QString output = queueRoot() + QLatin1Char('/') + job->idString() + QStringLiteral("/output");
    ASSERT_TRUE(QDir().mkpath(output + QStringLiteral("/template_2.gcode")));

    ASSERT_TRUE(runEnded(*job, 120000));
    EXPECT_EQ(job->state, RvVantorJobQueue::JobState::Failed);
    EXPECT_TRUE(job->failureReason.startsWith(QStringLiteral("Generation failed: ")))
        << job->failureReason.toStdString();
    EXPECT_NE(job->failureReason, QStringLiteral("Generation failed: Generation timed out"));
    QTest::qWait(1000);
    EXPECT_EQ(queue->count(), 1);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("template_1.gcode")));
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowDetail"), job->failureReason);
    EXPECT_FALSE(evaluate(QStringLiteral("generationDialogs.gcodeBatch.running")).toBool());
    QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
    EXPECT_FALSE(message && message->property("visible").toBool())
        << "the job's row tells it: " << message->property("text").toString().toStdString();
}

// A job generated ahead that can't be made fails at once, and its row and
// toast give the reason, not a timeout: a template that can't be opened, a
// merge whose rows would share a file name.
TEST_F(QueueVerificationTest, AJobGeneratedAheadThatCantBeMadeSaysWhyAtOnce)
{
    RvVantorJob *plotting = nullptr;
    ASSERT_NO_FATAL_FAILURE(startPlottingALine(plotting));

    // Files named after the first column, so that the two rows "Ada" clash.
    context->settings()->setMergeBatchNamingMode(2);
    const struct
    {
        QByteArray csv;
        QByteArray card;
        QString reason;
        QString converterMessage;
    } cases[] = {
        {"name\nAda\n", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0",
            QStringLiteral("Generation failed: Failed to parse SVG file"),
            QStringLiteral("Failed to parse SVG file")},
        {"name,n\nAda,1\nAda,2\n",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"80mm\" viewBox=\"0 0 100 "
            "80\">"
            "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Card {{n}}</text></svg>",
            QStringLiteral("Generation failed: Pages 1 and 2 would both be saved as template_Ada.gcode, the "
                           "second replacing the first, so no file was saved. Choose another File Names "
                           "setting in the Text tab's Merge section, or give each CSV row its own value in "
                           "the first column."),
            QString()},
    };
    QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
    ASSERT_TRUE(message);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        const QString csv = folder.filePath(QStringLiteral("order.csv"));
        rv::test::writeFileBytes(csv, c.csv);
        const QString card = folder.filePath(QStringLiteral("card.svg"));
        rv::test::writeFileBytes(card, c.card);
        queue->enqueueMergePackage(
            csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 7"), 1);
        RvVantorJob *ahead = queue->jobs().constLast();
        ASSERT_NE(ahead, plotting);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ahead->state == RvVantorJobQueue::JobState::Failed; },
            timings.generationTimeoutMs / 2))
            << "the job's row still says " << QVariant::fromValue(ahead->state).toString().toStdString();
        EXPECT_EQ(ahead->failureReason, c.reason);
        EXPECT_EQ(toastText(), QStringLiteral("Job 'Order 7' failed — %1").arg(c.reason));
        // The converter's own word on the template comes first; the row is
        // read once it is closed.
        EXPECT_EQ(message->property("visible").toBool(), !c.converterMessage.isEmpty());
        if (!c.converterMessage.isEmpty()) {
            EXPECT_EQ(message->property("text").toString(), c.converterMessage);
            QMetaObject::invokeMethod(message, "close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !message->property("visible").toBool(); }, 5000));
        }
        QQuickItem *row = rowOf(ahead);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowDetail"), c.reason);
        EXPECT_EQ(plotting->state, RvVantorJobQueue::JobState::Plotting);
    }
}

// A shop order the window could not make G-code of, its Save button
// reading the block: the job is not made without the order's name or in a
// stand-in font and sent to the card, but fails, and its row says why in
// the window's words.
TEST_F(QueueVerificationTest, AnOrderTheWindowRefusesToGenerateFailsWithTheSameReason)
{
    context->settings()->setVantorQueueAutoProcess(true);
    const struct
    {
        QByteArray csv;
        QString font;
        QString reason;
    } cases[] = {
        {"city,n\nLondon,1\n", QString(),
            QStringLiteral("Generation failed: merge failed: CSV missing column for field: name")},
        {"name,n\nAda,1\n", QStringLiteral("Quill Nowhere Installed"),
            QStringLiteral("Generation failed: Font not available: Quill Nowhere Installed")},
    };
    const QString fontBefore = context->settings()->textFontSelection();
    const QStringList cardBefore = controller.card().filePaths();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        if (!c.font.isEmpty())
            context->settings()->setTextFontSelection(c.font);
        const QString csv = sourceFile(QStringLiteral("order.csv"), c.csv);
        const QString card = sourceFile(QStringLiteral("card.svg"), kNamedCard);
        QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
        queue->enqueueMergePackage(
            csv, card, 0, 0, -1, -1, -1, -1, true, QString(), QStringLiteral("Order 8"), 1);
        ASSERT_EQ(queue->count(), 1);
        RvVantorJob *job = queue->jobs().constFirst();
        ASSERT_TRUE(runEnded(*job, 60000));
        EXPECT_FALSE(evaluate(QStringLiteral("processAndSaveAction.enabled")).toBool())
            << "the window refuses the document too";
        EXPECT_EQ(job->state, RvVantorJobQueue::JobState::Failed)
            << QVariant::fromValue(job->state).toString().toStdString();
        EXPECT_EQ(job->failureReason, c.reason);
        EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Job 'Order 8' failed — %1").arg(c.reason)))
            << toastsOf(toasts).join('|').toStdString();
        QQuickItem *row = rowOf(job);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowDetail"), c.reason);
        EXPECT_EQ(QDir(queueRoot() + QLatin1Char('/') + job->idString() + QStringLiteral("/output"))
                      .entryList(QDir::Files),
            QStringList());
        QTest::qWait(500);
        EXPECT_EQ(controller.card().filePaths(), cardBefore) << "nothing reached the card";
        queue->clearAllJobs();
        context->settings()->setTextFontSelection(fontBefore);
    }
}

// A flowed letter whose rows run past the page limit, its cut found only
// as its pages are laid out for the job: the job fails with the window's
// reason and neither the cut pages nor jobs for them are queued.
TEST_F(QueueVerificationTest, AFlowedOrderCutAtThePageLimitFailsAndQueuesNothing)
{
    // 6000 words reach past page 100.
    ASSERT_NO_FATAL_FAILURE(orderAFlowedLetter(6000, "name,n\nAda,1\nBo,2\n"));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(runEnded(*job, 240000));
    const QString reason
        = QStringLiteral("Generation failed: Text layout error: each document is limited to 100 pages");
    EXPECT_EQ(job->state, RvVantorJobQueue::JobState::Failed)
        << QVariant::fromValue(job->state).toString().toStdString();
    EXPECT_EQ(job->failureReason, reason);
    EXPECT_EQ(queue->count(), 1);
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowDetail"), reason);
    EXPECT_EQ(QDir(queueRoot() + QLatin1Char('/') + job->idString() + QStringLiteral("/output"))
                  .entryList(QDir::Files),
        QStringList());
    EXPECT_EQ(evaluate(QStringLiteral("processAndSaveAction.text")).toString(),
        QStringLiteral("PAGE LIMIT REACHED"));
}

// A flowed letter of one row shows its first page while the rest are laid
// out: the order's job makes every page, not the first alone, and the
// window says where the other pages wait.
TEST_F(QueueVerificationTest, AFlowedOrderOfOneRowMakesEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(orderAFlowedLetter(300, "name,n\nAda,1\n"));
    RvVantorJob *job = queue->jobs().constFirst();
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(runEnded(*job, 120000));
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::ReadyToUpload) << job->failureReason.toStdString();
    const int pages = context->converter()->fileCount();
    ASSERT_GT(pages, 2) << "the letter runs over several pages";
    EXPECT_EQ(queue->count(), pages);
    EXPECT_EQ(toastsOf(toasts),
        QStringList {QStringLiteral("Job 'Order 9' makes %1 files: the other %2 wait in the queue as jobs of "
                                    "their own.")
                         .arg(pages)
                         .arg(pages - 1)});
}

// Two uploads wait for the plotter while the user's save dialog is open:
// the second one's turn comes when the first is on the card, and the
// dialog the user is answering stays open while both are uploaded.
TEST_F(QueueVerificationTest, AQueuedUploadsTurnLeavesTheUsersSaveDialogOpen)
{
    ASSERT_NO_FATAL_FAILURE(openLine());
    ASSERT_NO_FATAL_FAILURE(plotterNotReady());
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("first.gcode"), "G0 X1 Y1\n"), false, QStringLiteral("First"), 0, 0, 2));
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("second.gcode"), "G0 X2 Y2\n"), false, QStringLiteral("Second"), 0, 0, 2));
    const QList<RvVantorJob *> jobs = queue->jobs();
    ASSERT_EQ(jobs.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return jobs.constFirst()->state == RvVantorJobQueue::JobState::WaitingForPlotter; }, 15000));
    ASSERT_TRUE(openSaveDialog());

    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return jobs.constLast()->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000))
        << int(jobs.constLast()->state);
    EXPECT_TRUE(controller.card().contains(QStringLiteral("second.gcode")));
    EXPECT_TRUE(evaluate(kSaveDialog + QStringLiteral(".visible")).toBool())
        << "the user's save dialog was closed; nothing said";
    evaluate(kSaveDialog + QStringLiteral(".reject()"));
}

// The card held an older file of the same name and size; the controller
// acknowledges the upload but stores nothing. Only the checksum tells, and it
// is asked whatever the setting: the job fails and is not offered for plotting.
TEST_F(QueueVerificationTest, AnUploadLostOverAnOlderFileOfTheSameSizeFails)
{
    const QByteArray old("G0 X0 Y0 ; old\n");
    const QByteArray fresh("G1 X9 Y9 ; new\n");
    ASSERT_EQ(old.size(), fresh.size());
    controller.card().storeFile(QStringLiteral("same.gcode"), old);
    controller.cardChanged();
    controller.setDropsUploads(true);
    const QString source = sourceFile(QStringLiteral("same.gcode"), fresh);
    for (const bool checksumSetting : {false, true}) {
        SCOPED_TRACE(checksumSetting ? "checksum on" : "checksum off");
        context->settings()->setVerifyUploadChecksum(checksumSetting);
        const qsizetype linesBefore = sim.log().entries().size();
        QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
        ASSERT_TRUE(queue->enqueueGCodeUpload(source, false, QStringLiteral("Same"), 0, 0, 2));
        RvVantorJob *job = queue->jobs().constLast();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Failed; }, 30000));
        EXPECT_EQ(job->failureReason, QStringLiteral("Upload verification failed (checksum mismatch)"));
        EXPECT_TRUE(toastsOf(toasts).contains(
            QStringLiteral("Job 'Same' failed — Upload verification failed (checksum mismatch)")));
        EXPECT_TRUE(serialReceived("$SD/Checksum=/sd/same.gcode", linesBefore));
        EXPECT_EQ(controller.card().fileData(QStringLiteral("same.gcode")), old);
        QQuickItem *row = rowOf(job);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Failed"));
        EXPECT_FALSE(rowButtonShown(row, "queueRowPlot"));
        queue->dismissFailed(job->id);
    }
}

// The size answer never comes: the job waits to plot, and its row and the
// card's file list say it is not verified until the user plots it anyway.
TEST_F(QueueVerificationTest, AnUnverifiedUploadSaysSoUntilTheUserPlotsIt)
{
    controller.setSizeAnswer(rv::plottersim::CardController::Answer::Silent);
    rv::test::MessageCapture log;
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("quiet.gcode"), "G0 X1 Y1\n"), false, QStringLiteral("Quiet"), 0, 0, 2));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_TRUE(job->requiresManualPlot);
    EXPECT_FALSE(job->uploadCheckPending);
    EXPECT_TRUE(toastsOf(toasts).contains(
        QStringLiteral("Upload finished but could not be verified — press Plot to start: quiet.gcode")));
    EXPECT_TRUE(log.contains(QStringLiteral("Size probe failed (timeout")));

    QTest::qWait(500);  // the toast has passed; the row still says it
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Ready to plot — not verified"));
    EXPECT_EQ(rowText(row, "queueRowDetail"),
        QStringLiteral("The plotter's card could not confirm this upload. Press Plot to plot it anyway."));
    EXPECT_TRUE(rowButtonShown(row, "queueRowPlot"));
    EXPECT_EQ(queue->unverifiedCardNames(), QStringList {QStringLiteral("quiet.gcode")});

    // The machine page's card list marks the file.
    auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
    ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("machineTab")))));
    QObject *listed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (listed = findNamed(view, QStringLiteral("sdRow_quiet.gcode"))); }, 15000));
    auto *mark = qobject_cast<QQuickItem *>(findNamed(listed, QStringLiteral("sdRowUnverified")));
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->property("text").toString(), QStringLiteral("not verified"));

    // Plotting it knowingly.
    machine.setRunMs(20000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
    row = rowOf(job);
    ASSERT_NO_FATAL_FAILURE(
        click(qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("queueRowPlot")))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Plotting; }, 10000));
    EXPECT_FALSE(job->requiresManualPlot);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serialReceived("$SD/Run=quiet.gcode"); }, 10000));
}

// A job waits for its plot press while another upload fails: the next upload
// still goes out, rather than waiting behind the job nobody has plotted.
TEST_F(QueueVerificationTest, AJobAwaitingItsPlotDoesNotHoldUpTheUploadsAfterAFailedOne)
{
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("first.gcode"), "G0 X1 Y1\n"), false, QStringLiteral("First"), 0, 0, 2));
    RvVantorJob *first = queue->jobs().constLast();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));

    controller.setDropsUploads(true);
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("lost.gcode"), "G0 X2 Y2\n"), false, QStringLiteral("Lost"), 0, 0, 2));
    RvVantorJob *lost = queue->jobs().constLast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost->state == RvVantorJobQueue::JobState::Failed; }, 30000));

    controller.setDropsUploads(false);
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("third.gcode"), "G0 X3 Y3\n"), false, QStringLiteral("Third"), 0, 0, 2));
    RvVantorJob *third = queue->jobs().constLast();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return third->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000))
        << int(third->state) << qPrintable(toastsOf(toasts).join('|'));
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Upload complete: third.gcode")));
    QQuickItem *row = rowOf(third);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Ready to plot"));
    EXPECT_EQ(first->state, RvVantorJobQueue::JobState::AwaitingPlot);
}

// Rows the queue drops while its page is hidden are gone before the page is
// shown and laid out at its width again, with no frame between.
TEST_F(QueueVerificationTest, TheQueuePageShowsAfterItsRowsWentWhileItWasHidden)
{
    controller.card().storeFile(QStringLiteral("a.gcode"), "G0 X1 Y1\n");
    controller.card().storeFile(QStringLiteral("b.gcode"), "G0 X2 Y2\n");
    controller.card().storeFile(QStringLiteral("c.gcode"), "G0 X3 Y3\n");
    controller.cardChanged();
    ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
    auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
    ASSERT_TRUE(view);
    for (const char *name : {"a.gcode", "b.gcode", "c.gcode"})
        ASSERT_TRUE(queue->enqueueSdPlotExisting(QLatin1String(name)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->pendingJobs().size() >= 2; }, 10000));
    QTest::qWait(200);  // the hidden page has laid out its rows

    const QList<RvVantorJob *> waiting = queue->pendingJobs();
    for (RvVantorJob *job : waiting)
        queue->cancel(job->id);
    // The dropped rows are deleted now, and the tab is clicked before any
    // frame could lay the page out again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queueTab")))));
    auto *page = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queuePage")));
    ASSERT_TRUE(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible() && page->width() > 0; }, 5000));
}

// The user stops a queued plot with the machine card's Cancel: the job ends
// as cancelled, with no error.
TEST_F(QueueVerificationTest, CancellingAPlotAtTheMachineCardCancelsItsJob)
{
    controller.card().storeFile(QStringLiteral("run.gcode"), "G0 X1 Y1\n");
    controller.cardChanged();
    machine.setRunMs(30000);
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("run.gcode")));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(job->id);
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::Plotting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile() == QStringLiteral("run.gcode"); }, 15000));

    ASSERT_NO_FATAL_FAILURE(pressCancelOnTheMachineCard());
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return serialReceived(QByteArray(1, '\x18')); }, 5000))
        << "the controller got the cancel";
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Job 'run.gcode' cancelled")));
    // The machine stops and reports it: still no failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile().isEmpty(); }, 15000));
    QTest::qWait(500);
    EXPECT_FALSE(anyErrorToast(toasts)) << toastsOf(toasts).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(queue->failedJobs().isEmpty());
}

// "Queue Selected" on the machine card while the queue's folder takes no
// new job, read-only or full: the files whose jobs were not saved are named
// as not queued, apart from the one the queue already holds.
TEST_F(QueueVerificationTest, QueueSelectedNamesTheFilesItCouldNotQueue)
{
    using Refusal = rv::test::RefusingFolder::Refusal;
    const QStringList selected {"a.gcode", "b.gcode", "held.gcode"};
    for (const QString &name : selected)
        controller.card().storeFile(name, "G0 X1 Y1\n");
    controller.cardChanged();
    rv::plotter::sdFilesModel *files = link.filemodel();
    files->setSortMode(rv::plotter::sdFilesModel::SortMode::NameAsc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canRefresh(); }, 15000));
    link.sdList();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return files->findFileByName(QStringLiteral("held.gcode")) >= 0; }, 15000));
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("held.gcode")));
    // The line was open before the queue was given the link: it looks again,
    // as it does whenever the line opens.
    QMetaObject::invokeMethod(queue.get(), "refreshTransportAvailability");
    ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
    auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
    // The tabs were made again for the queue's count: the machine tab is
    // pressed once the queue's no longer lies over it.
    auto *machineTab = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("machineTab")));
    auto *queueTab = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queueTab")));
    ASSERT_TRUE(machineTab && queueTab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queueTab->x() >= machineTab->width(); }, 10000));
    QObject *button = findNamed(view, QStringLiteral("queueSelectedButton"));

    for (const Refusal refusal : {Refusal::ReadOnly, Refusal::Full}) {
        SCOPED_TRACE(refusal == Refusal::ReadOnly ? "read-only" : "full");
        rv::test::RefusingFolder refusing(queueRoot());
        if (!refusing.isReady())
            GTEST_SKIP() << refusing.skipReason().toStdString();
        ASSERT_TRUE(refusing.refuse(refusal));
        files->clearSelection();
        for (const QString &name : selected)
            files->toggleSelection(files->findFileByName(name));
        ASSERT_EQ(files->selectionCount(), 3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button && button->property("available").toBool(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(pressOnTheMachineCard(QStringLiteral("queueSelectedButton")));
        EXPECT_EQ(toastText(),
            QStringLiteral("Queued 0 file(s). Could not queue 'a.gcode', 'b.gcode' — disk error. "
                           "Skipped 1 already queued."));
        EXPECT_EQ(queue->count(), 1);
    }
}

// The plotter is back on USB and the card check of "earlier.gcode" runs; the
// card answers the size only when the test lets it.
class QueueCardCheckTest : public QueueVerificationTest
{
protected:
    QueueCardCheckTest() { linkTuning.sizeQueryTimeoutMs = 60000; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(left.save(queueRoot()));
        controller.card().storeFile(QStringLiteral("earlier.gcode"), left.earlierProgram);
        controller.cardChanged();
        sim.script().when(QStringLiteral("^\\$SD/Size=/sd/earlier\\.gcode$"), rv::plottersim::SerialReply {});
        QueueVerificationTest::SetUp();
    }

    QueueLeftByALostCheck left;
};

// The user uploads "later.gcode" while the card is asked about
// "earlier.gcode": its row says it waits, and nothing goes on the line until
// the card has answered. "earlier.gcode" is then ready to plot, verified, and
// "later.gcode" reaches the card.
TEST_F(QueueCardCheckTest, AnUploadAskedForDuringTheCardCheckWaitsForItsVerdict)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return serialReceived("$SD/Size=/sd/earlier.gcode"); }, 15000));
    ASSERT_EQ(queue->count(), 2);
    RvVantorJob *checked = queue->jobs().at(0);
    RvVantorJob *waiting = queue->jobs().at(1);
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_NO_FATAL_FAILURE(uploadDuringTheCheck(checked, waiting, "queueRowUsb"));
    QTest::qWait(300);
    EXPECT_FALSE(serialReceived("$Xmodem/Receive")) << "nothing cuts the check short";

    // The card answers: the file is there as it was sent.
    const qsizetype answeredAt = sim.log().entries().size();
    sim.send("[SIZE:/sd/earlier.gcode|BYTES:" + QByteArray::number(left.earlierProgram.size()) + "]\nok\n");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return waiting->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000))
        << int(waiting->state) << qPrintable(toastsOf(toasts).join('|'));
    EXPECT_TRUE(serialReceived("$SD/Checksum=/sd/earlier.gcode", answeredAt));
    EXPECT_TRUE(serialReceived("$Xmodem/Receive=/sd/later.gcode", answeredAt));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("later.gcode")), left.laterProgram);
    ASSERT_NO_FATAL_FAILURE(bothReadyToPlot(checked, waiting, toasts));
}

// The same queue with the plotter on Wi-Fi only: its web server and status
// channel on 127.0.0.N (each test its own address; ports 80 and 81 need the
// private network namespace the tests run in).
class QueueOverWifiTest : public QueueVerificationTest
{
protected:
    QueueOverWifiTest()
    {
        linkTuning.reconnectStepMs = 300;
        linkTuning.wifiUploadStallMs = 1500;
    }

    bool plotterAttached() const override { return false; }

    void TearDown() override
    {
        link.disconnectWebsocket();
        context->settings()->setPlotterIP(QStringLiteral("0.0.0.0"));
        QueueVerificationTest::TearDown();
    }

    void connectWifi(const QString &address)
    {
        ASSERT_TRUE(wifi.listen(QHostAddress(address)));
        context->settings()->setPlotterIP(address);
        link.reconnectFromOffline();
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.detectedFirmwareVersion() == "v2.11.5"; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.isTransportReadyForUpload(1); }, 15000));
    }

    // The controller sits on its answer to the POST of program, then dies:
    // its web server hangs up and answers nothing more while the link checks
    // the upload, then its status channel is cut.
    void controllerDiesDuringVerification(const QByteArray &program)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return posted(program); }, 15000));
        wifi.http().setStalled(true);
        wifi.http().closeConnections();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link.uploadState() == rv::plotter::JNetworkManager::UploadState::Verifying; },
            15000));
        wifi.ws().setRefusing(true);
        wifi.ws().dropClients();
    }

    void stallTheNextPost()
    {
        wifi.http().script().when(QStringLiteral("^POST /upload"),
            rv::plottersim::HttpReply {.mode = rv::plottersim::HttpReply::Mode::Stall}, 1);
    }

    // An upload POST carrying the program reached the controller.
    bool posted(const QByteArray &program)
    {
        const QList<rv::plottersim::HttpRequest> &requests = wifi.http().requests();
        return std::any_of(requests.cbegin(), requests.cend(), [&](const rv::plottersim::HttpRequest &r) {
            return r.method == "POST" && r.body.contains(program);
        });
    }

    bool wifiCommandSent(const QString &fragment) const
    {
        const QStringList texts = wifi.commandTexts();
        return std::any_of(
            texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(fragment); });
    }

    rv::plottersim::WifiController wifi;
};

// The same over Wi-Fi only: the plotter comes back on its address after the
// start, and the card answers the size a while after it was asked.
class QueueCardCheckOverWifiTest : public QueueOverWifiTest
{
protected:
    QueueCardCheckOverWifiTest() { linkTuning.sizeQueryTimeoutMs = 60000; }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(left.save(queueRoot()));
        QueueOverWifiTest::SetUp();
    }

    QueueLeftByALostCheck left;
};

// The user uploads "later.gcode" over WiFi during the check: it keeps its
// transport while it waits and goes over WiFi once the card has answered.
TEST_F(QueueCardCheckOverWifiTest, AnUploadAskedForDuringTheCardCheckKeepsItsTransport)
{
    wifi.card().storeFile(QStringLiteral("earlier.gcode"), left.earlierProgram);
    wifi.cardChanged();
    const QByteArray size = QByteArray::number(left.earlierProgram.size());
    wifi.http().script().when(QStringLiteral("\\[ESP223\\]/sd/earlier\\.gcode"),
        rv::plottersim::HttpReply {
            .body = "[SIZE:/sd/earlier.gcode|BYTES:" + size + "]\nok\n", .delayMs = 2500});
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.156")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return wifiCommandSent(QStringLiteral("[ESP223]/sd/earlier.gcode")); }, 15000));
    ASSERT_EQ(queue->count(), 2);
    RvVantorJob *checked = queue->jobs().at(0);
    RvVantorJob *waiting = queue->jobs().at(1);
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_NO_FATAL_FAILURE(uploadDuringTheCheck(checked, waiting, "queueRowWifi"));
    EXPECT_FALSE(posted(left.laterProgram)) << "nothing cuts the check short";

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return waiting->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000))
        << int(waiting->state) << qPrintable(toastsOf(toasts).join('|'));
    EXPECT_EQ(waiting->transport, 1);
    EXPECT_TRUE(posted(left.laterProgram));
    EXPECT_EQ(wifi.card().fileData(QStringLiteral("later.gcode")), left.laterProgram);
    ASSERT_NO_FATAL_FAILURE(bothReadyToPlot(checked, waiting, toasts));
}

// The controller sits on its answer to the upload, then goes away: the upload
// could not be checked, so the job says so and offers no plot. Back again, the
// card is asked first; it never got the file, so the job fails and no run
// command is sent.
TEST_F(QueueOverWifiTest, AnUploadWhoseLinkWentDuringVerificationIsCheckedBeforeItPlots)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.151")));
    rv::test::MessageCapture log;
    stallTheNextPost();
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    const QByteArray program("G0 X1 Y1\nG1 X5 Y5\n");
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("lost.gcode"), program), false, QStringLiteral("Lost"), 1, 0, 2));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_NO_FATAL_FAILURE(controllerDiesDuringVerification(program));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 15000));
    EXPECT_TRUE(job->uploadCheckPending);
    EXPECT_TRUE(log.contains(QStringLiteral("reason= link lost during verify")));
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral(
        "The link to the plotter was lost before the upload could be checked: lost.gcode. It is "
        "checked on the plotter's card once the plotter is back.")));
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Uploaded — not checked yet"));
    EXPECT_EQ(rowText(row, "queueRowDetail"),
        QStringLiteral(
            "The link to the plotter was lost before the upload could be checked. It is checked on "
            "the plotter's card once the plotter is back, before it can be plotted."));
    EXPECT_FALSE(rowButtonShown(row, "queueRowPlot"));
    queue->plotAwaitingNow(job->id);
    EXPECT_EQ(job->state, RvVantorJobQueue::JobState::AwaitingPlot);

    // Back, without the file.
    wifi.http().setStalled(false);
    wifi.ws().setRefusing(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Failed; }, 30000))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(job->failureReason,
        QStringLiteral(
            "The upload did not reach the plotter's card as it was sent. Retry to upload it again."));
    EXPECT_TRUE(toastsOf(toasts).contains(
        QStringLiteral("Job 'Lost' failed — The upload did not reach the "
                       "plotter's card as it was sent. Retry to upload it again.")));
    EXPECT_TRUE(log.contains(QStringLiteral("a complete listing lacks lost.gcode")));
    EXPECT_FALSE(wifiCommandSent(QStringLiteral("$SD/Run")));
    row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Failed"));
    EXPECT_TRUE(rowButtonShown(row, "queueRowRetry"));
}

TEST_F(QueueOverWifiTest, AnUploadLostOverAnOlderFileOfTheSameSizeFails)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.152")));
    const QByteArray old("G0 X0 Y0 ; old\n");
    const QByteArray fresh("G1 X9 Y9 ; new\n");
    wifi.card().storeFile(QStringLiteral("same.gcode"), old);
    wifi.cardChanged();
    wifi.setDropsUploads(true);
    const QString source = sourceFile(QStringLiteral("same.gcode"), fresh);
    for (const bool checksumSetting : {false, true}) {
        SCOPED_TRACE(checksumSetting ? "checksum on" : "checksum off");
        context->settings()->setVerifyUploadChecksum(checksumSetting);
        QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
        const qsizetype before = wifi.commandTexts().size();
        ASSERT_TRUE(queue->enqueueGCodeUpload(source, false, QStringLiteral("Same"), 1, 0, 2));
        RvVantorJob *job = queue->jobs().constLast();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Failed; }, 30000));
        EXPECT_EQ(job->failureReason, QStringLiteral("Upload verification failed (checksum mismatch)"));
        EXPECT_TRUE(toastsOf(toasts).contains(
            QStringLiteral("Job 'Same' failed — Upload verification failed (checksum mismatch)")));
        EXPECT_TRUE(wifi.commandTexts().mid(before).contains(QStringLiteral("[ESP222]/sd/same.gcode")));
        EXPECT_EQ(wifi.card().fileData(QStringLiteral("same.gcode")), old);
        QQuickItem *row = rowOf(job);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Failed"));
        EXPECT_FALSE(rowButtonShown(row, "queueRowPlot"));
        queue->dismissFailed(job->id);
    }
}

// The controller answers the upload with HTTP 500: the user reads what failed
// and what to do; the transport's own text is in the session log only.
TEST_F(QueueOverWifiTest, AServerErrorOnUploadIsToldInTheSystemsWords)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.153")));
    rv::test::MessageCapture log;
    wifi.http().script().when(
        QStringLiteral("^POST /upload"), rv::plottersim::HttpReply {500, "Internal Server Error"});
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(queue->enqueueGCodeUpload(
        sourceFile(QStringLiteral("err.gcode"), "G0 X1\n"), false, QStringLiteral("Err"), 1, 0, 2));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == RvVantorJobQueue::JobState::Failed; }, 30000));
    const QString said = QStringLiteral("The plotter could not store the upload (HTTP 500). Try again; if it "
                                        "keeps failing, restart the plotter.");
    EXPECT_EQ(job->failureReason, said);
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Job 'Err' failed — ") + said));
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowDetail"), said);
    EXPECT_TRUE(log.contains(QStringLiteral("uploadToServer: FAILED status= 500")));
    EXPECT_TRUE(log.contains(QStringLiteral("server replied: Internal Server Error")));
}

// The same from the machine card's own upload: the dialog closes saying the
// upload could not be checked, and offers no plot of it.
TEST_F(QueueOverWifiTest, TheUploadDialogSaysItsUploadCouldNotBeChecked)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.154")));
    stallTheNextPost();
    const QByteArray program("G0 X3 Y3\n");
    const QString source = sourceFile(QStringLiteral("card.gcode"), program);
    ASSERT_NE(evaluate(QStringLiteral("plotterDialogs.uploadLauncher.uploadChosenFile('%1')").arg(source))
                  .toULongLong(),
        0u);
    auto *dialog = evaluate(QStringLiteral("plotterDialogs.uploadLauncher.dialog")).value<QQuickWindow *>();
    ASSERT_TRUE(dialog);
    QSignalSpy said(dialog, SIGNAL(toastRequested(QString)));
    ASSERT_NO_FATAL_FAILURE(controllerDiesDuringVerification(program));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 15000));
    EXPECT_FALSE(dialog->property("successView").toBool()) << "no Plot Now";
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(),
        QStringLiteral(
            "The link to the plotter was lost before the upload could be checked: card.gcode. Check "
            "the plotter's file list before plotting it."));
}

TEST_F(QueueOverWifiTest, CancellingAPlotAtTheMachineCardCancelsItsJob)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.155")));
    wifi.card().storeFile(QStringLiteral("run.gcode"), "G0 X1 Y1\n");
    wifi.cardChanged();
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("run.gcode")));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(job->id);
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::Plotting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wifiCommandSent(QStringLiteral("$SD/Run=run.gcode")); }, 10000));
    wifi.setState("Run");
    wifi.setRunningFile("run.gcode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile() == QStringLiteral("run.gcode"); }, 15000));

    ASSERT_NO_FATAL_FAILURE(pressCancelOnTheMachineCard());
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wifiCommandSent(QString(QChar(0x18))); }, 5000))
        << "the controller got the cancel";
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Job 'run.gcode' cancelled")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile().isEmpty(); }, 15000));
    QTest::qWait(500);
    EXPECT_FALSE(anyErrorToast(toasts)) << toastsOf(toasts).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(queue->failedJobs().isEmpty());
}

// A cancel the controller never takes leaves the plot running: the job stays
// as it was and the window says the cancel did not reach the plotter, from the
// machine card's Cancel and the job row's alike. Pressed again once the
// controller answers, the cancel ends the job.
TEST_F(QueueOverWifiTest, ACancelThatDoesNotReachThePlotterLeavesItsJobPlotting)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.158")));
    wifi.card().storeFile(QStringLiteral("run.gcode"), "G0 X1 Y1\n");
    wifi.cardChanged();
    ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("run.gcode")));
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.canStartPlot(); }, 10000));
    queue->plotAwaitingNow(job->id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wifiCommandSent(QStringLiteral("$SD/Run=run.gcode")); }, 10000));
    wifi.setState("Run");
    wifi.setRunningFile("run.gcode");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile() == QStringLiteral("run.gcode"); }, 15000));
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    const QString plotting = rowText(row, "queueRowState");
    const auto pressCancelOnTheRow = [&] {
        QQuickItem *shown = rowOf(job);
        ASSERT_TRUE(shown);
        ASSERT_NO_FATAL_FAILURE(
            click(qobject_cast<QQuickItem *>(findNamed(shown, QStringLiteral("queueRowCancel")))));
    };

    const QString cancelRequest = QStringLiteral("^GET /command\\?commandText=\\x18");
    // Each fault answers as many requests as one cancel makes: the network
    // stack sends a GET once more when its connection closes unanswered.
    const struct
    {
        const char *name;
        rv::plottersim::HttpReply reply;
        int requests;
        bool fromRow;
    } cases[] = {
        {"the controller answers HTTP 500", {500, "Internal Server Error"}, 1, false},
        {"the connection closes unanswered", {.mode = rv::plottersim::HttpReply::Mode::Close}, 2, false},
        {"the row's cancel, answered HTTP 500", {500, "Internal Server Error"}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wifi.http().script().when(cancelRequest, c.reply, c.requests);
        QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
        const qsizetype before = wifi.commandTexts().size();
        if (c.fromRow)
            ASSERT_NO_FATAL_FAILURE(pressCancelOnTheRow());
        else
            ASSERT_NO_FATAL_FAILURE(pressCancelOnTheMachineCard());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return wifi.commandTexts().mid(before).contains(QString(QChar(0x18))); }, 5000));
        const QString said
            = QStringLiteral("The cancel did not reach the plotter: job 'run.gcode' may still be "
                             "plotting. Press Cancel again, or stop the plot at the plotter.");
        EXPECT_TRUE(QTest::qWaitFor([&] { return toastsOf(toasts).contains(said); }, 5000))
            << toastsOf(toasts).join(QLatin1Char('\n')).toStdString();
        QTest::qWait(300);
        EXPECT_FALSE(toastsOf(toasts).contains(QStringLiteral("Job 'run.gcode' cancelled")));
        ASSERT_EQ(queue->count(), 1);
        EXPECT_EQ(job->state, RvVantorJobQueue::JobState::Plotting);
        row = rowOf(job);
        ASSERT_TRUE(row);
        EXPECT_EQ(rowText(row, "queueRowState"), plotting);
        EXPECT_TRUE(rowButtonShown(row, "queueRowCancel"));
        EXPECT_EQ(link.currentSdFile(), QStringLiteral("run.gcode")) << "the controller still runs it";
    }

    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);
    ASSERT_NO_FATAL_FAILURE(pressCancelOnTheRow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 0; }, 10000));
    EXPECT_TRUE(toastsOf(toasts).contains(QStringLiteral("Job 'run.gcode' cancelled")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.currentSdFile().isEmpty(); }, 15000));
}

// "UPLOAD VIA USB" with no plotter queues the file and leaves the sheet as it
// was: its button still says DONE, both transports keep their places in the
// menu, a second click on the button sends nothing, and no upload starts on
// a USB line with nothing behind it.
// "UPLOAD VIA USB" on the setup sheet while the queue's folder takes no new
// job: the window keeps the queue's refusal and says no file waits for a
// plotter, nor does it open a line for one.
TEST_F(QueueWithoutPlotterTest, AnUploadTheQueueCouldNotSaveIsNotSaidToWait)
{
    ASSERT_NO_FATAL_FAILURE(generateLine());
    rv::test::RefusingFolder refusing(queueRoot());
    if (!refusing.isReady())
        GTEST_SKIP() << refusing.skipReason().toStdString();
    ASSERT_TRUE(refusing.refuse(rv::test::RefusingFolder::Refusal::ReadOnly));
    QSignalSpy toasts(queue.get(), &RvVantorJobQueue::toast);

    evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(false)"));
    ASSERT_TRUE(chooseSetupSheetUpload(QStringLiteral("UPLOAD VIA USB")));
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Could not save job — out of disk space?"));
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(queue->pendingIntent(), RvVantorJobQueue::PendingIntent::None);
    QTest::qWait(300);
    EXPECT_FALSE(link.isConnecting());
}

// The same for a page batch's files: when the queue took none, they are not
// said to be missing; when it took some, the sheet names those it didn't.
TEST_F(QueueWithoutPlotterTest, ABatchTheQueueRefusedIsToldAsRefused)
{
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()}}));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_NO_FATAL_FAILURE(saveBatchInto(out));
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    const auto uploadAll = [&] {
        if (!sheet->property("visible").toBool())
            evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(true)"));
        return chooseSetupSheetUpload(QStringLiteral("UPLOAD ALL VIA USB"));
    };

    {
        // Queued from the card earlier: the queue holds its name.
        ASSERT_TRUE(queue->enqueueSdPlotExisting(QStringLiteral("a.gcode")));
        QSignalSpy said(sheet, SIGNAL(toastRequested(QString)));
        ASSERT_TRUE(uploadAll());
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(said.at(0).at(0).toString(),
            QStringLiteral("No plotter connected via USB. Your file is queued and will upload when a plotter "
                           "connects. Could not queue 'a.gcode' — waiting in the queue."));
        EXPECT_EQ(queue->count(), 2);
        queue->clearAllJobs();
    }

    rv::test::RefusingFolder refusing(queueRoot());
    if (!refusing.isReady())
        GTEST_SKIP() << refusing.skipReason().toStdString();
    ASSERT_TRUE(refusing.refuse(rv::test::RefusingFolder::Refusal::ReadOnly));
    QSignalSpy said(sheet, SIGNAL(toastRequested(QString)));
    EXPECT_FALSE(uploadAll()) << "the sheet stays open when nothing was queued";
    EXPECT_EQ(said.count(), 0) << said.at(0).at(0).toString().toStdString();
    EXPECT_EQ(toastText(), QStringLiteral("Could not queue 'a.gcode', 'b.gcode' — disk error."));
    EXPECT_EQ(queue->count(), 0);
}

// A batch file deleted or moved after the batch saved it is named by "UPLOAD
// ALL" as not queued, apart from the blank page that never got a file; with
// every file gone the sheet says so instead of offering nothing to upload.
TEST_F(QueueWithoutPlotterTest, ABatchFileGoneFromItsFolderIsNamedAsNotQueued)
{
    const QByteArray blank("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                           "viewBox=\"0 0 100 100\"></svg>");
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"blank.svg", blank},
        {"c.svg", lineDrawing()}, {"d.svg", lineDrawing()}}));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_NO_FATAL_FAILURE(saveBatchInto(out));
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();

    ASSERT_TRUE(QFile::remove(out + QStringLiteral("/c.gcode")));
    ASSERT_TRUE(QFile::rename(out + QStringLiteral("/d.gcode"), folder.filePath(QStringLiteral("d.gcode"))));
    {
        evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(true)"));
        QSignalSpy said(sheet, SIGNAL(toastRequested(QString)));
        ASSERT_TRUE(chooseSetupSheetUpload(QStringLiteral("UPLOAD ALL VIA USB")));
        ASSERT_EQ(said.count(), 1);
        EXPECT_EQ(said.at(0).at(0).toString().toStdString(),
            "No plotter connected via USB. Your file is queued and will upload when a plotter connects. "
            "Could not queue 'c.gcode', 'd.gcode' — no longer in the folder.");
        EXPECT_EQ(queue->count(), 1);
        queue->clearAllJobs();
    }

    ASSERT_TRUE(QFile::remove(out + QStringLiteral("/a.gcode")));
    evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(true)"));
    QSignalSpy said(sheet, SIGNAL(toastRequested(QString)));
    EXPECT_FALSE(chooseSetupSheetUpload(QStringLiteral("UPLOAD ALL VIA USB")))
        << "the sheet stays open when nothing was queued";
    EXPECT_EQ(said.count(), 0) << said.at(0).at(0).toString().toStdString();
    EXPECT_EQ(toastText().toStdString(),
        "Could not queue 'a.gcode', 'c.gcode', 'd.gcode' — no longer in the folder.");
    EXPECT_EQ(queue->count(), 0);
}

TEST_F(QueueWithoutPlotterTest, AnUploadWithoutAPlotterLeavesTheSheetsButtonsWhereTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(generateLine());
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(false)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 15000));
    const QStringList menu = setupSheetMenuEntries();
    ASSERT_EQ(menu,
        QStringList({"action1 SAVE SETUP SHEET", "action3 OPEN FILE LOCATION", "action4 UPLOAD VIA USB",
            "action5 UPLOAD VIA WIFI"}));
    ASSERT_TRUE(chooseSetupSheetUpload(QStringLiteral("UPLOAD VIA USB")));
    EXPECT_EQ(queue->count(), 1);
    EXPECT_EQ(evaluate(QStringLiteral("toast.toastText.text")).toString(),
        QStringLiteral(
            "No plotter connected via USB. Your file is queued and will upload when a plotter connects."));
    QTest::qWait(500);
    EXPECT_FALSE(link.isConnecting());
    EXPECT_EQ(link.uploadState(), rv::plotter::JNetworkManager::UploadState::Idle);

    evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(false)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 15000));
    auto *content
        = evaluate(QStringLiteral("generationDialogs.setupSheet.contentItem")).value<QQuickItem *>();
    auto *primary = qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("primaryActionButton")));
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->property("text").toString(), QStringLiteral("DONE"));
    EXPECT_EQ(setupSheetMenuEntries(), menu);
    click(primary);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }, 5000));
    EXPECT_EQ(queue->count(), 1);
    EXPECT_FALSE(link.isConnecting());
}

// A batch of two pages, one of them blank, saves one file and queues it:
// the save and the upload are both told as one file.
TEST_F(QueueOverWifiTest, ABatchThatSavedOneFileSaysOneFile)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.150")));
    // What the process entry's wiring tells the sheet on the link's news.
    context->uploadTransportManager()->notifyAvailabilityChanged();
    const QByteArray blank("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                           "viewBox=\"0 0 100 100\"></svg>");
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"blank.svg", blank}}));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_NO_FATAL_FAILURE(saveBatchInto(out));
    EXPECT_EQ(toastText().toStdString(),
        QStringLiteral("1 G-code file saved to %1; page 2 draws nothing and got no file.")
            .arg(out)
            .toStdString());

    // Over Wi-Fi, and over USB with no plotter on it: the sheet comes back
    // for the second.
    const struct
    {
        const char *entry;
        QString entryText;
        const char *said;
    } routes[] = {
        {"action5", QStringLiteral("UPLOAD ALL VIA WIFI"), "Queued 1 file for upload via Wi-Fi."},
        {"action4", QStringLiteral("UPLOAD ALL VIA USB"),
            "No plotter connected via USB. Your file is queued and will upload when a plotter connects."},
    };
    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    for (const auto &route : routes) {
        SCOPED_TRACE(route.said);
        queue->clearAllJobs();
        if (!sheet->property("visible").toBool())
            evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(true)"));
        QSignalSpy said(sheet, SIGNAL(toastRequested(QString)));
        ASSERT_TRUE(chooseSetupSheetUpload(route.entryText, route.entry));
        EXPECT_EQ(queue->count(), 1);
        ASSERT_EQ(said.size(), 1);
        EXPECT_EQ(said.at(0).at(0).toString().toStdString(), route.said);
    }
}

// A pause or resume the controller never takes leaves the plot as it was: the
// machine card keeps showing the plotter's state and the window says the
// command did not take effect, not only that a network request failed.
TEST_F(QueueOverWifiTest, APauseOrResumeThatDoesNotReachThePlotterIsSaidToHaveNoEffect)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.159")));
    wifi.setRunningFile("run.gcode");
    const struct
    {
        const char *name;
        QByteArray state;
        QString shown;
        QString button;
        QString command;
        QString said;
    } cases[] = {
        {"pause", "Run", QStringLiteral("Plotting"), QStringLiteral("pauseButton"), QStringLiteral("!"),
            QStringLiteral("RV-702 \u2014 pause did not take effect")},
        {"resume", "Hold:0", QStringLiteral("Paused"), QStringLiteral("continueButton"), QStringLiteral("~"),
            QStringLiteral("RV-701 \u2014 resume did not take effect")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        wifi.setState(c.state);
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == c.shown; }, 15000))
            << link.machineStat().toStdString();
        wifi.http().script().when(
            QStringLiteral("^GET /command\\?commandText=\\") + c.command, {500, "Internal Server Error"}, 1);
        const qsizetype before = wifi.commandTexts().size();
        ASSERT_NO_FATAL_FAILURE(pressOnTheMachineCard(c.button));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return wifi.commandTexts().mid(before).contains(c.command); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return toastText() == c.said; }, 5000))
            << toastText().toStdString();
        QTest::qWait(300);
        EXPECT_EQ(link.machineStat(), c.shown);
    }
}

// Vantor was closed while "run.gcode" was plotting and starts again with the
// plotter out of reach: the job comes back plotting, and cancelling it cannot
// stop a plotter that may still be drawing. The window says so.
// A start-up that finds one job folder it can't read.
class QueueWithOneBrokenJobTest : public QueueWithoutPlotterTest
{
protected:
    void SetUp() override
    {
        rv::test::writeFileBytes(queueRoot() + QLatin1Char('/')
                + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/manifest.json"),
            "broken");
        QueueWithoutPlotterTest::SetUp();
    }
};

// One of a thing is told as one: the job that could not be restored, the
// row of an unnamed order.
TEST_F(QueueWithOneBrokenJobTest, TheQueuePageCountsOneAsOne)
{
    const QString csv = folder.filePath(QStringLiteral("order.csv"));
    rv::test::writeFileBytes(csv, "name\nAda\n");
    queue->enqueueCsvOnly(csv, false, QString(), QString(), 0);
    ASSERT_EQ(queue->count(), 1);
    QQuickItem *row = rowOf(queue->jobs().constFirst());
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowName").toStdString(), "1 row from Vantor");
    auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
    auto *banner = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("queueBanner")));
    ASSERT_TRUE(banner && banner->isVisible());
    EXPECT_EQ(rowText(banner, "queueBannerText").toStdString(), "1 saved job could not be restored —");
}

class QueueRestoredWhilePlottingTest : public QueueWithoutPlotterTest
{
protected:
    void SetUp() override
    {
        RvVantorJob job;
        job.id = QUuid::createUuid();
        job.createdAt = QDateTime::currentDateTimeUtc().addSecs(-120);
        job.kind = RvVantorJob::Kind::GCodeUpload;
        job.state = RvVantorJobQueue::JobState::Plotting;
        job.jobName = job.gcodePath = job.uploadedSdFileName = QStringLiteral("run.gcode");
        QueueLeftByALostCheck::saveJob(queueRoot(), job, "G0 X1 Y1\n");
        rv::test::writeFileBytes(queueRoot() + QStringLiteral("/index.json"),
            QJsonDocument(QJsonObject {{"schemaVersion", 1}, {"order", QJsonArray {job.idString()}}})
                .toJson());
        QueueWithoutPlotterTest::SetUp();
    }
};

TEST_F(QueueRestoredWhilePlottingTest, CancellingTheJobSaysThePlotterWasNotStopped)
{
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *job = queue->jobs().constFirst();
    ASSERT_EQ(job->state, RvVantorJobQueue::JobState::Plotting);
    QQuickItem *row = rowOf(job);
    ASSERT_TRUE(row);
    ASSERT_TRUE(rowButtonShown(row, "queueRowCancel"));
    ASSERT_NO_FATAL_FAILURE(
        click(qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("queueRowCancel")))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->count() == 0; }, 5000));
    EXPECT_EQ(toastText(),
        QStringLiteral(
            "Job 'run.gcode' cancelled. The plotter was not told to stop: Vantor was closed during "
            "this plot and could not tell whether the plotter is still drawing it. If it is, stop it "
            "at the plotter."));
}

// "SAVE SETUP SHEET PER FILE" into a folder where one page's sheet can't be
// written: the window names the sheets it did save.
TEST_F(QueueWithoutPlotterTest, PerFileSetupSheetsThatFailPartWaySayWhichWereSaved)
{
    ASSERT_NO_FATAL_FAILURE(openPagesForQueueBatch({{"a.svg", lineDrawing()}, {"b.svg", lineDrawing()}}));
    ASSERT_NO_FATAL_FAILURE(saveBatchInto(folder.filePath(QStringLiteral("out"))));

    QObject *sheet = evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 15000));
    auto *content
        = evaluate(QStringLiteral("generationDialogs.setupSheet.contentItem")).value<QQuickItem *>();
    click(qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("actionMenuButton"))));
    QObject *menu = findNamed(content, QStringLiteral("actionMenu"));
    ASSERT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
    auto *entry = qobject_cast<QQuickItem *>(
        findNamed(menu->property("contentItem").value<QObject *>(), QStringLiteral("action2")));
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->property("text").toString(), QStringLiteral("SAVE SETUP SHEET PER FILE"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->y() > 0; }, 15000));
    click(entry);

    // Where the second page's sheet would go, a folder of that name.
    const QString sheets = folder.filePath(QStringLiteral("sheets"));
    ASSERT_TRUE(QDir().mkpath(sheets + QStringLiteral("/b_setup.pdf")));
    QObject *sheetFolder = findNamed(root.get(), QStringLiteral("setupSheetFolderDialog"));
    ASSERT_TRUE(sheetFolder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetFolder->property("visible").toBool(); }, 15000));
    sheetFolder->setProperty("selectedFolder", QUrl::fromLocalFile(sheets));
    QMetaObject::invokeMethod(sheetFolder, "accept");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toastText().startsWith(QStringLiteral("Could not save")); }, 30000))
        << qPrintable(toastText());
    EXPECT_EQ(toastText().toStdString(),
        QStringLiteral(
            "Could not save every setup sheet. Saved to %1: a_setup.pdf. The others were not saved.")
            .arg(sheets)
            .toStdString());
    EXPECT_GT(QFileInfo(sheets + QStringLiteral("/a_setup.pdf")).size(), 0);
}

}  // namespace

namespace {

using Fault = rv::plottersim::XModemReceiver::Fault;

// An upload that waited for the plotter, or for its restart, goes out again
// under a new request id: the upload dialog follows it to its end, and its
// Cancel ends it.
class UploadDialogResendTest : public QueueVerificationTest
{
protected:
    quint64 dialogRequestId() const { return uploadDialog()->property("uploadRequestId").toULongLong(); }

    // The user uploads a file from the plotter card while it is not ready;
    // the dialog says it waits. The first request's id.
    quint64 uploadWhileNotReady(const QString &name, const QByteArray &bytes)
    {
        plotterNotReady();
        const QString source = sourceFile(name, bytes);
        const quint64 id = uploadChosen(source);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shown("uploadStatusText") == QStringLiteral("Waiting for machine to be ready..."); },
            15000));
        EXPECT_EQ(shown("uploadCloseButton"), QStringLiteral("Cancel"));
        EXPECT_EQ(dialogRequestId(), id);
        return id;
    }

    QSignalSpy resent {&link, &rv::plotter::JNetworkManager::uploadRequestResent};
    QSignalSpy finished {&link, &rv::plotter::JNetworkManager::uploadSessionFinished};
};

TEST_F(UploadDialogResendTest, TheUploadSentOnceThePlotterIsReadyEndsInItsDialog)
{
    using Answer = rv::plottersim::CardController::Answer;
    struct Case
    {
        const char *name;
        Answer sizeAnswer;
        Fault transferFault;
        bool succeeds;
        bool unverified;
    };
    const Case cases[] = {
        {"verified", Answer::Correct, Fault::None, true, false},
        {"unverified", Answer::Silent, Fault::None, true, true},
        {"failed", Answer::Correct, Fault::Error160, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resent.clear();
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".gcode");
        const quint64 first = uploadWhileNotReady(name, "G0 X1 Y1\n");
        controller.setSizeAnswer(c.sizeAnswer);
        receiver.setFault(c.transferFault, 1);
        plotterReady();
        ASSERT_TRUE(QTest::qWaitFor([&] { return resent.size() == 1; }, 15000));
        EXPECT_EQ(resent.at(0).at(0).toULongLong(), first);
        const quint64 again = resent.at(0).at(1).toULongLong();
        EXPECT_GT(again, first);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !finished.isEmpty() && finished.constLast().at(0).toULongLong() == again; }, 30000));
        if (c.succeeds) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadCompleteText").isEmpty(); }, 15000));
            EXPECT_EQ(shown("uploadCompleteText"), QStringLiteral("Upload complete."));
            EXPECT_EQ(shown("uploadUnverifiedText"),
                c.unverified ? QStringLiteral("The upload finished but couldn't be verified.") : QString());
            EXPECT_EQ(shown("plotNowButton"), QStringLiteral("Plot Now"));
            EXPECT_TRUE(controller.card().contains(name));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadErrorText").isEmpty(); }, 15000));
            EXPECT_EQ(shown("uploadErrorText"),
                QStringLiteral("Upload canceled; microSD card may not be present or fully seated."));
            EXPECT_EQ(shown("uploadRecoveryHint"),
                QStringLiteral("Check that the microSD card is fully inserted, then Retry."));
            EXPECT_EQ(shown("uploadRetryButton"), QStringLiteral("Restart machine & Retry"));
            EXPECT_EQ(shown("uploadCloseButton"), QStringLiteral("Close"));
            EXPECT_FALSE(controller.card().contains(name));
        }
        pressInDialog("uploadCloseButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadDialog()->isVisible(); }, 15000));
        controller.setSizeAnswer(Answer::Correct);
        receiver.setFault(Fault::None);
        if (!c.succeeds) {
            // The failed transfer let go of the USB line.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !link.isUsbLinkOpen(); }, 5000));
            ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
        }
    }
}

// The re-sent upload asks again before it replaces the card's file; Cancel
// closes the dialog and leaves the card's file and the link at rest.
TEST_F(UploadDialogResendTest, DecliningTheQuestionOfTheUploadSentAgainClosesItsDialog)
{
    const QByteArray old("G0 X0 ; old\n");
    controller.card().storeFile(QStringLiteral("card.gcode"), old);
    controller.cardChanged();
    plotterNotReady();
    ASSERT_NE(uploadChosen(sourceFile(QStringLiteral("card.gcode"), "G1 X10 ; new\n")), 0u);
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteReplaceButton")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown("uploadStatusText") == QStringLiteral("Waiting for machine to be ready..."); },
        15000));

    plotterReady();
    ASSERT_NO_FATAL_FAILURE(answerOverwriteQuestion(QStringLiteral("uploadOverwriteCancelButton")));
    ASSERT_EQ(resent.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadDialog()->isVisible(); }, 15000));
    EXPECT_EQ(finished.constLast().at(0).toULongLong(), resent.at(0).at(1).toULongLong());
    EXPECT_EQ(finished.constLast().at(1).toInt(), 5);
    EXPECT_EQ(link.uploadState(), rv::plotter::JNetworkManager::UploadState::Idle);
    EXPECT_FALSE(link.autoUploadRequested());
    EXPECT_EQ(controller.card().fileData(QStringLiteral("card.gcode")), old);
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

TEST_F(UploadDialogResendTest, CancelEndsTheUploadSentAgain)
{
    receiver.setFault(Fault::SilentAt, 3);
    ASSERT_NE(uploadWhileNotReady(QStringLiteral("long.gcode"), QByteArray(8000, 'G')), 0u);
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 3; }, 20000));
    ASSERT_EQ(resent.size(), 1);
    const quint64 again = resent.at(0).at(1).toULongLong();
    EXPECT_EQ(dialogRequestId(), again);
    EXPECT_EQ(link.uploadSessionId(), again);
    EXPECT_EQ(shown("uploadStatusText"), QStringLiteral("Uploading file..."));
    EXPECT_EQ(shown("uploadCloseButton"), QStringLiteral("Cancel / Disconnect"));

    ASSERT_NO_FATAL_FAILURE(pressInDialog("uploadCloseButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadDialog()->isVisible(); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.uploadSessionId() == 0; }, 15000));
    EXPECT_EQ(finished.constLast().at(0).toULongLong(), again);
    EXPECT_EQ(finished.constLast().at(1).toInt(), 3);
    EXPECT_EQ(finished.constLast().at(2).toString(), QStringLiteral("Upload cancelled"));
    EXPECT_TRUE(receiver.cancelSeen());
    EXPECT_FALSE(controller.card().contains(QStringLiteral("long.gcode")));
}

// The plotter's ready report sends the waiting upload a moment later: a
// Cancel pressed in between leaves nothing to send.
class UploadDialogCancelBeforeResendTest : public UploadDialogResendTest
{
protected:
    UploadDialogCancelBeforeResendTest() { linkTuning.retriggerDelayMs = 1500; }
};

TEST_F(UploadDialogCancelBeforeResendTest, CancelJustAfterThePlotterTurnsReadySendsNothing)
{
    ASSERT_NE(uploadWhileNotReady(QStringLiteral("late.gcode"), "G0 X3 Y3\n"), 0u);
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    ASSERT_NO_FATAL_FAILURE(pressInDialog("uploadCloseButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !uploadDialog()->isVisible(); }, 5000));

    QTest::qWait(linkTuning.retriggerDelayMs + 1500);
    EXPECT_TRUE(resent.isEmpty());
    EXPECT_EQ(link.uploadSessionId(), 0u);
    EXPECT_EQ(link.uploadState(), rv::plotter::JNetworkManager::UploadState::Idle);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("late.gcode")));
    EXPECT_TRUE(queue->canAcceptUserUpload());
}

// "Restart machine & Retry" after a failed upload restarts the plotter and,
// once the reopened link reports it idle, sends the upload again.
TEST_F(UploadDialogResendTest, RestartAndRetrySendsTheFailedUploadAgain)
{
    receiver.setFault(Fault::Error160, 1);
    const quint64 first = uploadChosen(sourceFile(QStringLiteral("retry.gcode"), "G0 X2 Y2\n"));
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadRetryButton").isEmpty(); }, 30000));
    receiver.setFault(Fault::None);
    ASSERT_NO_FATAL_FAILURE(pressInDialog("uploadRetryButton"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown("uploadWaitingText") == QStringLiteral("Resetting machine, please wait..."); },
        5000));
    EXPECT_EQ(shown("uploadCloseButton"), QStringLiteral("Cancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.isUsbLinkOpen(); }, 5000));
    // The pty is no listed port: the test reopens it as the port watcher would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.isConnecting(); }, 10000));
    ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
    plotterReady();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadCompleteText").isEmpty(); }, 30000))
        << shown("uploadErrorText").toStdString();
    ASSERT_EQ(resent.size(), 1);
    EXPECT_EQ(resent.at(0).at(0).toULongLong(), first);
    EXPECT_EQ(finished.constLast().at(0).toULongLong(), resent.at(0).at(1).toULongLong());
    EXPECT_EQ(controller.card().fileData(QStringLiteral("retry.gcode")), QByteArray("G0 X2 Y2\n"));
}

// A job left waiting for its upload, which the queue plots as soon as it is
// on the card.
class QueueUploadWaitTest : public QueueVerificationTest
{
protected:
    void SetUp() override
    {
        job.id = QUuid::createUuid();
        job.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        job.kind = RvVantorJob::Kind::GCodeUpload;
        job.state = RvVantorJobQueue::JobState::ReadyToUpload;
        job.jobName = job.gcodePath = QStringLiteral("waits.gcode");
        ASSERT_NO_FATAL_FAILURE(QueueLeftByALostCheck::saveJob(queueRoot(), job, program));
        rv::test::writeFileBytes(queueRoot() + QStringLiteral("/index.json"),
            QJsonDocument(QJsonObject {{"schemaVersion", 1}, {"order", QJsonArray {job.idString()}}})
                .toJson());
        QueueVerificationTest::SetUp();
        context->settings()->setVantorQueueAutoStartPlot(true);
    }

    const QByteArray program = "G0 X3 Y3\nG1 X6 Y6\n";
    RvVantorJob job;
};

// The plotter is not ready when the user uploads the job: the job fails, and
// once the plotter is ready nothing of it reaches the card or starts to plot
// behind the failed row. Retry then waits for the plotter, uploads and plots.
TEST_F(QueueUploadWaitTest, AFailedJobsUploadIsNotSentOnceThePlotterIsReady)
{
    ASSERT_EQ(queue->count(), 1);
    RvVantorJob *queued = queue->jobs().constFirst();
    QSignalSpy resent(&link, &rv::plotter::JNetworkManager::uploadRequestResent);
    ASSERT_NO_FATAL_FAILURE(plotterNotReady());
    QQuickItem *row = rowOf(queued);
    ASSERT_TRUE(row);
    ASSERT_NO_FATAL_FAILURE(click(qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("queueRowUsb")))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued->state == RvVantorJobQueue::JobState::Failed; }, 15000))
        << int(queued->state);
    row = rowOf(queued);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Failed"));
    EXPECT_EQ(rowText(row, "queueRowDetail"), QStringLiteral("Waiting for the plotter to be ready."));
    EXPECT_TRUE(rowButtonShown(row, "queueRowRetry"));
    EXPECT_EQ(link.uploadState(), rv::plotter::JNetworkManager::UploadState::Idle);

    const qsizetype readyAt = sim.log().entries().size();
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    QTest::qWait(1500);
    EXPECT_TRUE(resent.isEmpty());
    EXPECT_FALSE(serialReceived("$Xmodem/Receive", readyAt));
    EXPECT_FALSE(serialReceived("$SD/Run", readyAt));
    EXPECT_FALSE(controller.card().contains(QStringLiteral("waits.gcode")));
    EXPECT_EQ(queued->state, RvVantorJobQueue::JobState::Failed);
    EXPECT_TRUE(queue->canAcceptUserUpload());

    ASSERT_NO_FATAL_FAILURE(plotterNotReady());
    row = rowOf(queued);
    ASSERT_TRUE(row);
    ASSERT_NO_FATAL_FAILURE(
        click(qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("queueRowRetry")))));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return queued->state == RvVantorJobQueue::JobState::WaitingForPlotter; }, 15000))
        << int(queued->state);
    EXPECT_EQ(rowText(rowOf(queued), "queueRowState"), QStringLiteral("Waiting for plotter"));
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return serialReceived("$SD/Run=waits.gcode", readyAt); }, 30000))
        << int(queued->state);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("waits.gcode")), program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued->state == RvVantorJobQueue::JobState::Plotting; }, 15000))
        << int(queued->state);
}

// A restart the user allowed for an earlier failed upload comes while the
// job uploads: the job fails, and once the plotter is back nothing of it
// reaches the card or plots behind its failed row.
TEST_F(QueueUploadWaitTest, ARestartDuringAJobsUploadLeavesItsRowTrue)
{
    RvVantorJob *queued = queue->jobs().constFirst();
    ASSERT_TRUE(rowOf(queued));
    receiver.setFault(Fault::Error160, 1);
    ASSERT_NE(uploadChosen(sourceFile(QStringLiteral("manual.gcode"), "G0 X2 Y2\n")), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadRetryButton").isEmpty(); }, 30000));
    receiver.setFault(Fault::None);
    // The failed transfer let go of the USB line; the port watcher opens it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.isUsbLinkOpen(); }, 5000));
    ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
    rv::plottersim::SimStatus running;
    running.state = "Run";
    running.sdFile = "/sd/other.gcode";
    sim.setStatus(running);
    sim.send(running.frame() + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Plotting"); }, 5000));

    // The plotter is busy: "Restart machine & Retry" asks first.
    ASSERT_NO_FATAL_FAILURE(pressInDialog("uploadRetryButton"));
    QObject *consent = findNamed(root.get(), QStringLiteral("restartConfirmDialog"));
    ASSERT_TRUE(consent && QTest::qWaitFor([&] { return consent->property("opened").toBool(); }, 15000));

    // The plot ends and the queue sends the job while the question is open.
    receiver.setFault(Fault::NoStart);
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    ASSERT_TRUE(queue->uploadJob(queued->id, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.isUploading(); }, 15000));

    QMetaObject::invokeMethod(consent, "accept");
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued->state == RvVantorJobQueue::JobState::Failed; }, 15000))
        << int(queued->state);
    receiver.setFault(Fault::None);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.isUsbLinkOpen(); }, 10000));
    const qsizetype restartedAt = sim.log().entries().size();
    ASSERT_TRUE(LinkProbe::attachUsb(link, QStringLiteral("SIM-0001"), pty.endA()));
    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    QTest::qWait(linkTuning.retriggerDelayMs + 1500);

    EXPECT_FALSE(serialReceived("$Xmodem/Receive", restartedAt));
    EXPECT_FALSE(serialReceived("$SD/Run", restartedAt));
    EXPECT_FALSE(controller.card().contains(QStringLiteral("waits.gcode")));
    EXPECT_EQ(queued->state, RvVantorJobQueue::JobState::Failed);
    QQuickItem *row = rowOf(queued);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState").toStdString(), "Failed");
    EXPECT_TRUE(rowButtonShown(row, "queueRowRetry"));
    EXPECT_FALSE(link.isResetting());
    // The dialog of the earlier upload says no upload runs.
    EXPECT_EQ(shown("uploadStatusText").toStdString(), "Ready to upload");
    EXPECT_EQ(shown("uploadCloseButton").toStdString(), "Close");
}

// The setup wizard's card route over USB beside a queued upload: whichever
// of the two asks first is sent, the other is refused, and each says only
// what happened to its own request.
class SetupWizardBesideTheQueueTest : public QueueUploadWaitTest
{
protected:
    void SetUp() override
    {
        QueueUploadWaitTest::SetUp();
        if (HasFatalFailure())
            return;
        context->settings()->setVantorQueueAutoStartPlot(false);
    }

    QQuickWindow *openWizard()
    {
        evaluate(QStringLiteral("plotterDialogs.openSetupWizard()"));
        QObject *loader = findNamed(root.get(), QStringLiteral("plotterSetupWizardLoader"));
        auto *wizard = loader ? loader->property("item").value<QQuickWindow *>() : nullptr;
        EXPECT_TRUE(wizard && QTest::qWaitForWindowExposed(wizard, kWindowWaitMs));
        return wizard;
    }

    QQuickItem *wizardItem(QQuickWindow *wizard, const char *name) const
    {
        return qobject_cast<QQuickItem *>(findNamed(wizard->contentItem(), QLatin1String(name)));
    }

    void clickInWizard(QQuickWindow *wizard, const char *name)
    {
        QQuickItem *target = wizardItem(wizard, name);
        ASSERT_TRUE(target && QTest::qWaitFor([&] { return target->isVisible(); }, 15000)) << name;
        QTest::mouseClick(wizard, Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // The job's row shown first, as the wizard then takes the window's input;
    // the wizard on the card route with the network typed in: its next click
    // sends.
    QQuickWindow *wizardReadyToSend(RvVantorJob *job)
    {
        EXPECT_TRUE(rowOf(job));
        QQuickWindow *wizard = openWizard();
        EXPECT_TRUE(wizard);
        if (wizard)
            fillCardRoute(wizard);
        return HasFatalFailure() ? nullptr : wizard;
    }

    void fillCardRoute(QQuickWindow *wizard)
    {
        ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "cardRouteButton"));
        ASSERT_TRUE(wizard->property("useSDCard").toBool());
        ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "wizardNextButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->property("currentIndex").toInt() == 1; }, 5000));
        wizardItem(wizard, "ssidField")->setProperty("text", QStringLiteral("Home Net"));
        wizardItem(wizard, "passwordField")->setProperty("text", QStringLiteral("correct horse 9"));
    }

    const QByteArray setupFile
        = "mode: join\nssid: Home Net\npassword: correct horse 9\nhostname: rivvelplotter\n";
};

// The job asks while the wizard's file is on its way: the job's refusal is
// the job's, and the wizard goes on to say its file is on the card.
TEST_F(SetupWizardBesideTheQueueTest, AJobsRefusalIsNotTheWizardsFailure)
{
    RvVantorJob *queued = queue->jobs().constFirst();
    QQuickWindow *wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(wizard = wizardReadyToSend(queued));
    ASSERT_TRUE(wizard);
    // In one turn of the event loop: the job finds the wizard's upload running.
    ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "wizardNextButton"));
    ASSERT_TRUE(queue->uploadJob(queued->id, 0));

    ASSERT_TRUE(QTest::qWaitFor([&] { return queued->state == RvVantorJobQueue::JobState::Failed; }, 15000));
    EXPECT_EQ(rowText(rowOf(queued), "queueRowDetail").toStdString(),
        "Still uploading wifi_setup.txt. Wait for it to finish, then try again.");
    QQuickItem *failure = wizardItem(wizard, "sendFailureText");
    QQuickItem *sent = wizardItem(wizard, "sentSection");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent->isVisible() || failure->isVisible(); }, 30000));
    EXPECT_TRUE(sent->isVisible()) << failure->property("text").toString().toStdString();
    EXPECT_TRUE(wizardItem(wizard, "rebootPlotterButton")->isVisible());
    EXPECT_EQ(controller.card().fileData(QStringLiteral("wifi_setup.txt")), setupFile);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("waits.gcode")));
}

// The wizard asks while the job's upload runs: its own refusal is shown, and
// the job's upload reaches the card.
TEST_F(SetupWizardBesideTheQueueTest, TheWizardShowsItsOwnRefusal)
{
    RvVantorJob *queued = queue->jobs().constFirst();
    QQuickWindow *wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(wizard = wizardReadyToSend(queued));
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(queue->uploadJob(queued->id, 0));
    ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "wizardNextButton"));

    QQuickItem *failure = wizardItem(wizard, "sendFailureText");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure->isVisible(); }, 15000));
    EXPECT_EQ(failure->property("text").toString().toStdString(),
        "Still uploading waits.gcode. Wait for it to finish, then try again.");
    EXPECT_TRUE(wizardItem(wizard, "tryAgainButton")->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return queued->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    EXPECT_EQ(rowText(rowOf(queued), "queueRowState"), QStringLiteral("Ready to plot"));
    EXPECT_EQ(controller.card().fileData(QStringLiteral("waits.gcode")), program);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("wifi_setup.txt")));
}

// The plotter isn't ready for the setup file: the wizard says it wasn't
// copied, and once the plotter is ready the link doesn't send it again, as
// its file, holding the password, is gone by then.
TEST_F(SetupWizardBesideTheQueueTest, AHeldSetupFileIsNotSentAgainOnceThePlotterIsReady)
{
    QQuickWindow *wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(wizard = wizardReadyToSend(queue->jobs().constFirst()));
    ASSERT_TRUE(wizard);
    ASSERT_NO_FATAL_FAILURE(plotterNotReady());
    ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "wizardNextButton"));

    QQuickItem *failure = wizardItem(wizard, "sendFailureText");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failure->isVisible(); }, 15000));
    EXPECT_EQ(failure->property("text").toString().toStdString(),
        "The WiFi setup file couldn't be copied to the plotter's card.");

    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    QTest::qWait(linkTuning.retriggerDelayMs + 1500);
    EXPECT_FALSE(link.hasUploadError()) << link.lastUploadError().toStdString();
    EXPECT_EQ(link.uploadState(), rv::plotter::JNetworkManager::UploadState::Idle);
    EXPECT_EQ(failure->property("text").toString().toStdString(),
        "The WiFi setup file couldn't be copied to the plotter's card.");

    // The wizard's own try again sends a fresh file.
    ASSERT_NO_FATAL_FAILURE(clickInWizard(wizard, "tryAgainButton"));
    QQuickItem *sent = wizardItem(wizard, "sentSection");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent->isVisible(); }, 30000))
        << failure->property("text").toString().toStdString();
    EXPECT_EQ(controller.card().fileData(QStringLiteral("wifi_setup.txt")), setupFile);
}

// Two jobs waiting to be uploaded, and an upload the user starts from the
// plotter card meanwhile; the link sends a waiting upload a while after the
// plotter turns ready.
class QueueBesideAUserUploadTest : public QueueVerificationTest
{
protected:
    QueueBesideAUserUploadTest()
    {
        linkTuning.retriggerDelayMs = 1500;
        first.jobName = first.gcodePath = QStringLiteral("first.gcode");
        second.jobName = second.gcodePath = QStringLiteral("second.gcode");
    }

    void SetUp() override
    {
        QJsonArray order;
        for (RvVantorJob *job : {&first, &second}) {
            job->id = QUuid::createUuid();
            job->createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 + int(order.size()));
            job->kind = RvVantorJob::Kind::GCodeUpload;
            job->state = RvVantorJobQueue::JobState::ReadyToUpload;
            ASSERT_NO_FATAL_FAILURE(QueueLeftByALostCheck::saveJob(queueRoot(), *job, program));
            order.append(job->idString());
        }
        rv::test::writeFileBytes(queueRoot() + QStringLiteral("/index.json"),
            QJsonDocument(QJsonObject {{"schemaVersion", 1}, {"order", order}}).toJson());
        QueueVerificationTest::SetUp();
    }

    void pressUsbOnTheRowOf(RvVantorJob *job)
    {
        QQuickItem *row = rowOf(job);
        ASSERT_TRUE(row);
        ASSERT_NO_FATAL_FAILURE(
            click(qobject_cast<QQuickItem *>(findNamed(row, QStringLiteral("queueRowUsb")))));
    }

    const QByteArray program = "G0 X3 Y3\nG1 X6 Y6\n";
    RvVantorJob first;
    RvVantorJob second;
};

// The first job's upload was left unverified; the second's waits for the
// plotter. The user's upload then is the user's: the second job's row does
// not end with it.
TEST_F(QueueBesideAUserUploadTest, AJobDoesNotTakeTheUsersUploadForItsOwn)
{
    ASSERT_EQ(queue->count(), 2);
    RvVantorJob *earlier = queue->jobs().at(0);
    RvVantorJob *later = queue->jobs().at(1);

    controller.setSizeAnswer(rv::plottersim::CardController::Answer::Silent);
    ASSERT_NO_FATAL_FAILURE(pressUsbOnTheRowOf(earlier));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return earlier->state == RvVantorJobQueue::JobState::AwaitingPlot; }, 30000));
    ASSERT_TRUE(link.uploadUnverified());
    controller.setSizeAnswer(rv::plottersim::CardController::Answer::Correct);

    ASSERT_NO_FATAL_FAILURE(plotterNotReady());
    ASSERT_NO_FATAL_FAILURE(pressUsbOnTheRowOf(later));
    // As when no upload was left unverified before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return later->state == RvVantorJobQueue::JobState::Failed; }, 15000))
        << "row: " << rowText(rowOf(later), "queueRowState").toStdString();
    EXPECT_EQ(rowText(rowOf(later), "queueRowDetail").toStdString(), "Waiting for the plotter to be ready.");

    plotterReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.machineStat() == QStringLiteral("Idle"); }, 5000));
    const QByteArray users("G0 X9 Y9 ; the user's\n");
    ASSERT_NE(uploadChosen(sourceFile(QStringLiteral("users.gcode"), users)), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadCompleteText").isEmpty(); }, 30000))
        << shown("uploadErrorText").toStdString();
    QTest::qWait(linkTuning.retriggerDelayMs + 500);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("users.gcode")), users);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("second.gcode")));
    EXPECT_EQ(later->state, RvVantorJobQueue::JobState::Failed);
    EXPECT_EQ(later->uploadedSdFileName.toStdString(), "");
    QQuickItem *row = rowOf(later);
    ASSERT_TRUE(row);
    EXPECT_EQ(rowText(row, "queueRowState"), QStringLiteral("Failed"));
    EXPECT_TRUE(rowButtonShown(row, "queueRowRetry"));
}

// "Retry" after a failed Wi-Fi upload sends it again: its dialog follows the
// new request to its end.
TEST_F(QueueOverWifiTest, RetryAfterAFailedWifiUploadIsFollowedByItsDialog)
{
    ASSERT_NO_FATAL_FAILURE(connectWifi(QStringLiteral("127.0.0.157")));
    wifi.http().script().when(
        QStringLiteral("^POST /upload"), rv::plottersim::HttpReply {500, "Internal Server Error"}, 1);
    QSignalSpy resent(&link, &rv::plotter::JNetworkManager::uploadRequestResent);
    const QByteArray program("G0 X4 Y4\n");
    const quint64 first = uploadChosen(sourceFile(QStringLiteral("again.gcode"), program));
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadRetryButton").isEmpty(); }, 30000));
    EXPECT_EQ(shown("uploadRetryButton"), QStringLiteral("Retry"));

    ASSERT_NO_FATAL_FAILURE(pressInDialog("uploadRetryButton"));
    ASSERT_EQ(resent.size(), 1);
    EXPECT_EQ(resent.at(0).at(0).toULongLong(), first);
    EXPECT_EQ(uploadDialog()->property("uploadRequestId").toULongLong(), resent.at(0).at(1).toULongLong());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("uploadCompleteText").isEmpty(); }, 30000))
        << shown("uploadErrorText").toStdString();
    EXPECT_EQ(wifi.card().fileData(QStringLiteral("again.gcode")), program);
}

}  // namespace
