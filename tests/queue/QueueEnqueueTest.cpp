// Enqueueing: the files a new job writes, the size limit and the disk
// budget, unreadable inputs, the replace-a-queued-file question, the
// card names jobs hold, and removing jobs.
#include <QSignalSpy>
#include <QStandardPaths>

#include "QueueFixture.h"
#include "rvtest/IsolatedUserFolders.h"

namespace rv::test {
namespace {

using Severity = queue::RvVantorJobQueue::ToastSeverity;
using QueueEnqueue = QueueFixture;

QByteArray csvOf(int bytes)
{
    QByteArray csv = "name\n";
    csv.append(QByteArray(bytes - csv.size(), 'x'));
    return csv;
}

TEST_F(QueueEnqueue, MergeJobWritesItsFolderAndComesBackAfterARestart)
{
    const QString csv = writeSource("orders.csv", "name\nAda\nBob\n");
    const QString svg = writeSource("card.svg", "<svg/>");
    QList<QUuid> order;
    QByteArray manifestText;
    {
        auto queue = std::make_unique<queue::RvVantorJobQueue>();
        QSignalSpy toast(queue.get(), &queue::RvVantorJobQueue::toast);
        queue->initialize();
        EXPECT_EQ(queue->storageRoot(),
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/vantor-queue");
        EXPECT_TRUE(queue->storageRoot().startsWith(IsolatedUserFolders::root()));

        queue->enqueueMergePackage(csv, svg, 210, 297, 10, 10, 10, 10, true, "", "Order 7", 1);
        ASSERT_EQ(queue->count(), 1);
        ASSERT_EQ(toast.count(), 1);
        EXPECT_EQ(toast.at(0).at(0).toString(), "Job 'Order 7' queued");
        EXPECT_EQ(toast.at(0).at(1).value<Severity>(), Severity::Info);
        queue->enqueueCsvOnly(csv, false, "EMSAllure", "");
        EXPECT_TRUE(queue->enqueueSdPlotExisting("card.gcode"));

        const QString folder = queue->jobFolderPath(queue->jobs().at(0)->id);
        manifestText = readFileBytes(folder + "/manifest.json");
        const QJsonObject manifest = QJsonDocument::fromJson(manifestText).object();
        EXPECT_EQ(manifest.size(), 25);
        EXPECT_EQ(manifest.value("schemaVersion").toInt(), 3);
        EXPECT_EQ(manifest.value("origin").toInt(), 1);
        EXPECT_EQ(manifest.value("marginsMm").toObject().value("left").toDouble(), 10);
        EXPECT_EQ(readFileBytes(folder + "/payload.csv"), "name\nAda\nBob\n");
        EXPECT_EQ(readFileBytes(folder + "/template.svg"), "<svg/>");
        EXPECT_FALSE(QFile::exists(queue->jobFolderPath(queue->jobs().at(1)->id) + "/template.svg"));

        for (const queue::RvVantorJob *job : queue->jobs())
            order << job->id;
        const QJsonObject index
            = QJsonDocument::fromJson(readFileBytes(queue->storageRoot() + "/index.json")).object();
        EXPECT_EQ(index.value("schemaVersion").toInt(), 1);
        EXPECT_EQ(index.value("order").toArray().size(), 3);
        EXPECT_EQ(index.value("order").toArray().at(0).toString(), order[0].toString(QUuid::WithoutBraces));
    }

    auto again = std::make_unique<queue::RvVantorJobQueue>();
    again->initialize();
    ASSERT_EQ(again->count(), 3);
    const QList<queue::RvVantorJob *> jobs = again->jobs();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(jobs[i]->id, order[i]);
    EXPECT_EQ(jobs[0]->jobName, "Order 7");
    EXPECT_EQ(jobs[0]->csvData, "name\nAda\nBob\n");
    EXPECT_EQ(jobs[0]->templateData, "<svg/>");
    EXPECT_EQ(jobs[1]->requestedFont, "EMSAllure");
    EXPECT_FALSE(jobs[1]->autoProcess);
    EXPECT_EQ(jobs[1]->metaLabel(), "2 rows from Vantor");
    EXPECT_EQ(jobs[2]->state, JobState::AwaitingPlot);
    EXPECT_EQ(jobs[2]->uploadedSdFileName, "card.gcode");
}

TEST_F(QueueEnqueue, RefusesPayloadsAboveFiftyMegabytesAndUnreadableInputs)
{
    const auto queue = startQueue();
    const QString exact = writeSource("exact.csv", csvOf(52428800));
    queue->enqueueCsvOnly(exact, false, "", "exact");
    EXPECT_EQ(queue->count(), 1);

    struct Case
    {
        const char *what;
        std::function<void()> enqueue;
        QString toast;
    };
    const QString over = writeSource("over.csv", csvOf(52428800 - 10));
    const QString svg = writeSource("t.svg", QByteArray(11, ' '));
    const QString missing = writeSource("gone.csv", "x") + ".missing";
    const QString bigGCode = writeSource("big.gcode", QByteArray(52428801, 'G'));
    const QString dir = QFileInfo(svg).absolutePath();
    const Case cases[] = {
        {"CSV and template together one byte over",
            [&] { queue->enqueueMergePackage(over, svg, 0, 0, -1, -1, -1, -1, false, "", "x"); },
            "Job payload too large — must be under 50 MB"},
        {"a CSV that can't be read", [&] { queue->enqueueCsvOnly(missing, false, "", "x"); },
            QString("Couldn't queue job: '%1' is not readable").arg(missing)},
        {"a template that can't be read",
            [&] { queue->enqueueMergePackage(exact, missing, 0, 0, -1, -1, -1, -1, false, "", "x"); },
            QString("Couldn't queue job: '%1' is not readable").arg(missing)},
        {"an upload that can't be read", [&] { queue->enqueueGCodeUpload(missing, false, ""); },
            QString("Couldn't queue upload: '%1' is not readable").arg(missing)},
        {"a folder as upload", [&] { queue->enqueueGCodeUpload(dir, false, ""); },
            QString("Couldn't queue upload: '%1' is not readable").arg(dir)},
        {"an upload above the limit", [&] { queue->enqueueGCodeUpload(bigGCode, false, ""); },
            "Couldn't queue upload: 'big.gcode' exceeds the 50 MB limit"},
    };
    const qint64 used = queue->storageBytesUsed();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        c.enqueue();
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0].first, c.toast);
        EXPECT_EQ(toasts[0].second, Severity::Error);
        EXPECT_EQ(queue->count(), 1);
        EXPECT_EQ(queue->storageBytesUsed(), used) << "nothing written";
    }

    // An empty CSV path still queues a job with an empty payload.
    queue->enqueueCsvOnly(QString(), false, "", "");
    ASSERT_EQ(queue->count(), 2);
    EXPECT_EQ(readFileBytes(folderOf(queue->jobs().at(1)->id) + "/payload.csv"), "");
}

TEST_F(QueueEnqueue, TheDiskBudgetCountsHiddenFilesAndGivesMergesTheirAllowance)
{
    const auto queue = startQueue();
    const qint64 n = 1000;
    const QString merge = writeSource("n.csv", csvOf(n));
    const QString mergeOneMore = writeSource("n1.csv", csvOf(n + 1));
    const QString upload = writeSource("n.gcode", QByteArray(n + 2048, 'G'));
    const QString uploadOneMore = writeSource("n1.gcode", QByteArray(n + 2049, 'G'));
    // Sparse filler in a hidden folder, sized so the queue folder holds
    // exactly `target` bytes.
    QDir().mkpath(root() + "/.hidden");
    QFile filler(root() + "/.hidden/.filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const auto fillTo = [&](qint64 target) {
        ASSERT_TRUE(filler.resize(0));
        ASSERT_TRUE(filler.resize(target - queue->storageBytesUsed()));
        ASSERT_EQ(queue->storageBytesUsed(), target);
    };
    const qint64 budget = 209715200;

    fillTo(budget - 2048 - n);
    queue->enqueueCsvOnly(mergeOneMore, false, "", "");
    EXPECT_EQ(queue->count(), 0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].first, "Vantor queue disk full — clear old jobs first");
    queue->enqueueCsvOnly(merge, false, "", "");
    EXPECT_EQ(queue->count(), 1);

    fillTo(budget - 2048 - n);
    EXPECT_FALSE(queue->enqueueGCodeUpload(uploadOneMore, false, ""));
    EXPECT_TRUE(queue->enqueueGCodeUpload(upload, false, ""));
    EXPECT_EQ(queue->count(), 2);

    // Refused above the budget: the banner says so until there is room.
    fillTo(budget + 1);
    EXPECT_FALSE(queue->enqueueGCodeUpload(upload, false, ""));
    EXPECT_TRUE(queue->diskFull());
    EXPECT_EQ(queue->bannerReason(), "Vantor queue is full — cancel old jobs to free space");
    fillTo(budget - 5000);
    EXPECT_TRUE(queue->enqueueSdPlotExisting("x.gcode"));
    EXPECT_FALSE(queue->diskFull());
    EXPECT_FALSE(queue->bannerActive());
}

TEST_F(QueueEnqueue, AnUploadNamedLikeTheManifestIsStoredAsPayloadGCode)
{
    const auto queue = startQueue();
    const QString source = writeSource("manifest.json", "G0 X1\n");
    ASSERT_TRUE(queue->enqueueGCodeUpload(source, true, "", 1, 0, 7));
    const queue::RvVantorJob *job = queue->jobs().at(0);
    EXPECT_EQ(job->gcodePath, "payload.gcode");
    EXPECT_EQ(job->jobName, "manifest.json");
    EXPECT_EQ(job->uploadOrigin, 2);
    EXPECT_EQ(job->transport, 1);
    EXPECT_TRUE(job->autoStartPlot);
    EXPECT_EQ(readFileBytes(folderOf(job->id) + "/payload.gcode"), "G0 X1\n");
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(folderOf(job->id) + "/manifest.json"))
                  .object()
                  .value("kind")
                  .toString(),
        "GCodeUpload");
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.first().first, "Upload 'manifest.json' queued");
    EXPECT_EQ(toasts.first().second, Severity::Info);
}

TEST_F(QueueEnqueue, ReplacingAWaitingCardFileAsksOnceAndInstallsTheNewFile)
{
    const auto queue = startQueue();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    queue::RvVantorJob *holder = queue->jobs().at(0);
    const QString source = writeSource("a.gcode", "G1 NEW\n");
    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);

    EXPECT_FALSE(queue->enqueueGCodeUpload(source, false, "", 0, 0, 1));
    EXPECT_EQ(toasts.last().first,
        "\"a.gcode\" is waiting in the queue. Remove it from the queue or rename the file.");
    EXPECT_EQ(asked.count(), 0);

    EXPECT_FALSE(queue->enqueueGCodeUpload(source, true, "New A", 1, 0, 0));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), "a.gcode");
    const QUuid token = asked.at(0).at(1).toUuid();
    EXPECT_TRUE(queue->inUseSdFileNames().count("a.gcode") == 2) << "the question holds the name too";
    EXPECT_TRUE(queue->checkControlsUploadConflict(source));
    EXPECT_EQ(toasts.last().first, "\"a.gcode\" is waiting for your answer about replacing it.");

    // Stale, null and other tokens change nothing.
    queue->declineReplaceQueued(QUuid::createUuid());
    queue->confirmReplaceQueued(QUuid());
    queue->confirmReplaceQueued(QUuid::createUuid());
    EXPECT_EQ(holder->state, JobState::AwaitingPlot);
    EXPECT_EQ(queue->inUseSdFileNames().count("a.gcode"), 2);

    QSignalSpy states(queue.get(), &queue::RvVantorJobQueue::jobStateChanged);
    queue->confirmReplaceQueued(token);
    const QString folder = folderOf(holder->id);
    EXPECT_EQ(holder->kind, Kind::GCodeUpload);
    EXPECT_EQ(holder->gcodePath, "a.gcode");
    EXPECT_EQ(holder->jobName, "New A");
    EXPECT_EQ(holder->uploadedSdFileName, "a.gcode");
    EXPECT_TRUE(holder->replaceConsented);
    EXPECT_TRUE(holder->awaitPlotPress);
    EXPECT_EQ(holder->transport, 1);
    ASSERT_GE(states.count(), 1);
    EXPECT_EQ(states.at(0).at(1).value<JobState>(), JobState::Queued);
    EXPECT_EQ(queue->activeJob(), holder);
    EXPECT_EQ(readFileBytes(folder + "/a.gcode"), "G1 NEW\n");
    EXPECT_FALSE(QDir(folder + "/.replace-staging").exists());
    const auto saved = queue::RvVantorJob::fromManifestJson(
        QJsonDocument::fromJson(readFileBytes(folder + "/manifest.json")).object());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, Kind::GCodeUpload);
    EXPECT_EQ(saved->gcodePath, "a.gcode");

    // A second answer finds no question.
    toasts.clear();
    const int stateSignals = states.count();
    queue->confirmReplaceQueued(token);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(states.count(), stateSignals);
}

TEST_F(QueueEnqueue, AReplacedMergeJobLosesItsPayloadAndMovesBehindTheBusyJob)
{
    auto plotting = savedJob(JobState::Plotting);
    plotting->uploadedSdFileName = "p.gcode";
    writeFolder(*plotting);
    auto other = savedJob(JobState::Queued);
    writeFolder(*other);
    auto merge = savedJob(JobState::AwaitingPlot);
    merge->uploadedSdFileName = "m.gcode";
    merge->templateData = "<svg/>";
    const QString folder = writeFolder(*merge);
    writeFileBytes(folder + "/generated.nc", "G1");
    writeIndex({plotting->idString(), other->idString(), merge->idString()});
    const auto queue = startQueue();
    ASSERT_EQ(queue->activeJob()->id, plotting->id);

    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);
    queue->enqueueGCodeUpload(writeSource("m.gcode", "G1 M\n"), false, "", 0, 0, 0);
    ASSERT_EQ(asked.count(), 1);
    queue->confirmReplaceQueued(asked.at(0).at(1).toUuid());

    EXPECT_EQ(ids(*queue), (QStringList {plotting->idString(), merge->idString(), other->idString()}));
    EXPECT_EQ(indexOrder(), ids(*queue));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList {"m.gcode", "manifest.json"}));
    const queue::RvVantorJob *replaced = queue->jobs().at(1);
    EXPECT_EQ(replaced->kind, Kind::GCodeUpload);
    EXPECT_TRUE(replaced->csvData.isEmpty());
    EXPECT_EQ(replaced->state, JobState::Queued);
    EXPECT_EQ(queue->activeJob()->id, plotting->id);
}

TEST_F(QueueEnqueue, AReplacedJobGoesFirstWhenTheActiveJobOnlyWaitedOnTheCard)
{
    auto waiting = savedJob(JobState::AwaitingPlot, Kind::SdPlotExisting);
    waiting->uploadedSdFileName = "w.gcode";
    waiting->requiresManualPlot = true;
    writeFolder(*waiting);
    auto holder = savedJob(JobState::AwaitingPlot, Kind::SdPlotExisting);
    holder->uploadedSdFileName = "h.gcode";
    holder->requiresManualPlot = true;
    writeFolder(*holder);
    writeIndex({waiting->idString(), holder->idString()});
    const auto queue = startQueue();
    ASSERT_EQ(queue->activeJob()->id, waiting->id);

    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);
    queue->enqueueGCodeUpload(writeSource("h.gcode", "G1 H\n"), false, "", 0, 0, 0);
    ASSERT_EQ(asked.count(), 1);
    queue->confirmReplaceQueued(asked.at(0).at(1).toUuid());
    EXPECT_EQ(ids(*queue), (QStringList {holder->idString(), waiting->idString()}));
    EXPECT_EQ(queue->activeJob()->id, holder->id);
}

TEST_F(QueueEnqueue, AConfirmAfterTheJobStartedUploadingChangesNothing)
{
    const auto queue = startQueue();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    queue::RvVantorJob *holder = queue->jobs().at(0);
    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);
    queue->enqueueGCodeUpload(writeSource("a.gcode", "G1 NEW\n"), false, "", 0, 0, 0);
    ASSERT_EQ(asked.count(), 1);

    queue::QueueProbe::setState(*queue, holder, JobState::Uploading);
    queue->confirmReplaceQueued(asked.at(0).at(1).toUuid());
    EXPECT_EQ(toasts.last().first, "\"a.gcode\" is being uploaded now and can't be replaced.");
    EXPECT_EQ(holder->kind, Kind::SdPlotExisting);
    EXPECT_FALSE(QFile::exists(folderOf(holder->id) + "/a.gcode"));
}

TEST_F(QueueEnqueue, ReservationsFollowTheJobStates)
{
    const auto queue = startQueue();
    const QString g = writeSource("u.gcode", "G0\n");
    ASSERT_TRUE(queue->enqueueGCodeUpload(g, false, "", 0, 0, 0));
    queue::RvVantorJob *uploading = queue->jobs().at(0);
    ASSERT_TRUE(queue->enqueueSdPlotExisting("p.gcode"));
    queue::RvVantorJob *plotting = queue->jobs().at(1);
    ASSERT_TRUE(queue->enqueueSdPlotExisting("w.gcode"));
    ASSERT_TRUE(queue->enqueueSdPlotExisting("f.gcode"));
    queue::QueueProbe::setState(*queue, uploading, JobState::Uploading);
    queue::QueueProbe::setState(*queue, plotting, JobState::Plotting);
    queue::QueueProbe::setState(*queue, queue->jobs().at(3), JobState::Failed);

    using rv::plotter::SdReservation;
    using Hold = SdReservation::Hold;
    const QList<SdReservation> all = queue->sdReservations(QUuid());
    EXPECT_EQ(all,
        (QList<SdReservation> {{"u.gcode", uploading->id, Hold::InUse, false},
            {"p.gcode", plotting->id, Hold::InUse, true},
            {"w.gcode", queue->jobs().at(2)->id, Hold::Reserved, false}}));
    EXPECT_EQ(queue->inUseSdFileNames(uploading->id), (QStringList {"p.gcode", "w.gcode"}));

    // Held names refuse uploads and card plots.
    EXPECT_FALSE(queue->enqueueGCodeUpload(writeSource("p.gcode", "G0\n"), false, ""));
    EXPECT_EQ(toasts.last().first, "\"p.gcode\" is plotting now and can't be replaced.");
    EXPECT_FALSE(queue->enqueueGCodeUpload(g, false, ""));
    EXPECT_EQ(toasts.last().first, "\"u.gcode\" is being uploaded now and can't be replaced.");
    toasts.clear();
    EXPECT_FALSE(queue->enqueueSdPlotExisting("w.gcode"));
    EXPECT_FALSE(queue->enqueueSdPlotExisting(""));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(queue->checkControlsUploadConflict(writeSource("free.gcode", "G0\n")));

    // An open question of another job stays when one job is left out.
    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);
    queue->enqueueGCodeUpload(writeSource("w.gcode", "G0\n"), false, "", 0, 0, 0);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(queue->inUseSdFileNames(uploading->id), (QStringList {"p.gcode", "w.gcode", "w.gcode"}));
    EXPECT_EQ(queue->inUseSdFileNames(queue->jobs().at(2)->id), (QStringList {"u.gcode", "p.gcode"}));
    QSignalSpy withdrawn(queue.get(), &queue::RvVantorJobQueue::replaceQueuedQuestionWithdrawn);
    queue->withdrawReplaceQuestion();
    EXPECT_EQ(withdrawn.count(), 1);
    EXPECT_EQ(withdrawn.at(0).at(0).toUuid(), asked.at(0).at(1).toUuid());
    EXPECT_EQ(queue->inUseSdFileNames().size(), 3);
    // Its answer comes too late.
    queue->confirmReplaceQueued(asked.at(0).at(1).toUuid());
    EXPECT_EQ(queue->jobs().at(2)->kind, Kind::SdPlotExisting);
    EXPECT_FALSE(QFile::exists(folderOf(queue->jobs().at(2)->id) + "/w.gcode"));
}

// A file a job still waits to upload is not queued twice: the user's own
// uploads ask (a batch once, for all its names), other uploads are refused.
TEST_F(QueueEnqueue, UploadingAFileAJobWaitsToSendAsksInsteadOfQueueingItTwice)
{
    const auto queue = startQueue();
    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("a.gcode", "G0 A\n"), false, "", 0, 0, 1));
    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("b.gcode", "G0 B\n"), false, "", 0, 0, 1));
    queue::RvVantorJob *a = queue->jobs().at(0);
    ASSERT_EQ(a->state, JobState::WaitingForPlotter) << "no link: the head job waits";
    QSignalSpy asked(queue.get(), &queue::RvVantorJobQueue::queuedDuplicatesConfirmationRequired);

    // Automation is refused, as for any name a waiting job holds.
    EXPECT_FALSE(queue->enqueueGCodeUpload(writeSource("a.gcode", "G1 A2\n"), false, "", 0, 0, 2));
    EXPECT_EQ(toasts.last().first,
        "\"a.gcode\" is waiting in the queue. Remove it from the queue or rename the file.");
    EXPECT_EQ(asked.count(), 0);

    // A single upload asks at once; declining keeps the queued file.
    EXPECT_FALSE(queue->enqueueGCodeUpload(writeSource("a.gcode", "G1 A2\n"), false, "", 0, 0, 0));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toStringList(), QStringList {"a.gcode"});
    queue->declineQueuedDuplicates(asked.at(0).at(1).toUuid());
    EXPECT_EQ(queue->count(), 2);
    EXPECT_EQ(readFileBytes(folderOf(a->id) + "/a.gcode"), "G0 A\n");

    // A batch list: the new name is queued, the two known ones asked about once.
    const QVariantList batch {QVariantMap {{"path", writeSource("a.gcode", "G1 A3\n")}, {"jobName", "A"}},
        QVariantMap {{"path", writeSource("b.gcode", "G1 B3\n")}},
        QVariantMap {{"path", writeSource("c.gcode", "G1 C3\n")}}};
    EXPECT_EQ(queue->enqueueBatchUploadList(batch, 0), 3);
    EXPECT_EQ(queue->count(), 3);
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(1).at(0).toStringList(), (QStringList {"a.gcode", "b.gcode"}));
    // One question at a time: another duplicate meanwhile is refused.
    EXPECT_FALSE(queue->enqueueGCodeUpload(writeSource("c.gcode", "G1 C4\n"), false, "", 0, 0, 0));
    EXPECT_EQ(asked.count(), 2);

    // Confirmed after b left the queue: a gets the new file and name, b is named as gone.
    queue->cancel(queue->jobs().at(1)->id);
    toasts.clear();
    queue->confirmQueuedDuplicates(asked.at(1).at(1).toUuid());
    EXPECT_EQ(readFileBytes(folderOf(a->id) + "/a.gcode"), "G1 A3\n");
    EXPECT_EQ(a->jobName, "A");
    EXPECT_EQ(a->state, JobState::WaitingForPlotter);
    EXPECT_EQ(queue->count(), 2);
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.at(0).first, "\"b.gcode\" is no longer waiting in the queue, so it wasn't replaced.");
    EXPECT_EQ(toasts.at(1).first, "Replaced 1 queued file(s).");
    // Answered once only.
    queue->confirmQueuedDuplicates(asked.at(1).at(1).toUuid());
    EXPECT_EQ(toasts.size(), 2);
}

TEST_F(QueueEnqueue, RemovingTheActiveJobMakesTheFirstUnfailedJobActive)
{
    auto first = savedJob(JobState::Queued);
    first->autoProcess = true;
    writeFolder(*first);
    auto failed = savedJob(JobState::Failed);
    writeFolder(*failed);
    auto third = savedJob(JobState::Queued);
    third->autoProcess = true;
    writeFolder(*third);
    writeIndex({first->idString(), failed->idString(), third->idString()});
    const auto queue = startQueue();
    ASSERT_NE(queue->activeJob(), nullptr);
    ASSERT_EQ(queue->activeJob()->id, first->id);

    queue->removeJob(queue->activeJob(), true);
    EXPECT_EQ(toasts.last().first, "Job 'Vantor' cancelled");
    EXPECT_FALSE(QDir(folderOf(first->id)).exists());
    EXPECT_EQ(indexOrder(), (QStringList {failed->idString(), third->idString()}));
    ASSERT_NE(queue->activeJob(), nullptr);
    EXPECT_EQ(queue->activeJob()->id, third->id);

    toasts.clear();
    queue->removeJob(queue->activeJob(), false);
    queue->removeJob(queue->jobs().at(0), false);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(queue->activeJob(), nullptr);
    EXPECT_EQ(queue->count(), 0);
    EXPECT_TRUE(indexOrder().isEmpty());
}

}  // namespace
}  // namespace rv::test
