// The queue folder at start-up: pruning, the saved order, quarantine,
// interrupted replaces and the states that are put back.
#include <QSignalSpy>

#include <chrono>
#include <filesystem>

#include "QueueFixture.h"
#include "rvtest/MessageCapture.h"

namespace rv::test {
namespace {

using QueueStore = QueueFixture;

TEST_F(QueueStore, FirstStartCreatesTheFolderAndAnEmptyIndex)
{
    const auto queue = startQueue();
    EXPECT_EQ(queue->count(), 0);
    EXPECT_TRUE(QDir(root()).exists());
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(root() + "/index.json")).object(),
        (QJsonObject {{"schemaVersion", 1}, {"order", QJsonArray()}}));
}

TEST_F(QueueStore, PrunesFoldersOlderThanSevenDaysToTheMillisecondInAnyState)
{
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    // With the clock at noon on 17 December the cutoff is noon on 10 December. A job created
    // exactly then stays and one created a millisecond earlier goes, so only strictly older
    // folders are pruned.
    const QDateTime cutoff = now.addDays(-7);
    auto atCutoff = savedJob(JobState::Queued);
    atCutoff->createdAt = cutoff;
    auto older = savedJob(JobState::Queued);
    older->createdAt = cutoff.addMSecs(-1);
    auto olderFailed = savedJob(JobState::Failed);
    olderFailed->createdAt = cutoff.addMSecs(-1);
    for (const auto *job : {atCutoff.get(), older.get(), olderFailed.get()})
        writeFolder(*job);
    // Neither a job folder nor its quarantine is looked at.
    writeFileBytes(root() + "/notes/manifest.json", "{}");
    writeFileBytes(root() + "/.broken/x/manifest.json", "{}");

    auto queue = makeQueue();
    // initialize() does the pruning, so the clock has to be replaced before it. That is why the
    // queue is made here without being started.
    queue->setClock([now] { return now; });
    queue->initialize();

    EXPECT_EQ(ids(*queue), QStringList {atCutoff->idString()});
    EXPECT_FALSE(QDir(folderOf(older->id)).exists());
    EXPECT_FALSE(QDir(folderOf(olderFailed->id)).exists());
    EXPECT_TRUE(QFile::exists(root() + "/notes/manifest.json"));
    EXPECT_TRUE(QFile::exists(root() + "/.broken/x/manifest.json"));
    EXPECT_EQ(queue->restoreFailureCount(), 0);
}

TEST_F(QueueStore, RestoresTheSavedOrderThenUnlistedFoldersByName)
{
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        auto job = savedJob(JobState::Queued);
        writeFolder(*job);
        names << job->idString();
    }
    // Ids are random. Sorting them settles which is a, b and c, so the saved order b, a is sure to
    // differ from the order by name.
    names.sort();
    const QString a = names[0], b = names[1], c = names[2];
    // The index lists b, an id that has no folder, a, and b again. The unknown id and the second b
    // are dropped, which leaves b, a; the folder of c isn't listed, so it follows at the end.
    writeIndex({b, QUuid::createUuid().toString(QUuid::WithoutBraces), a, b});

    const auto queue = startQueue();
    EXPECT_EQ(ids(*queue), (QStringList {b, a, c}));
    EXPECT_EQ(indexOrder(), (QStringList {b, a, c}));
    EXPECT_EQ(queue->jobs().at(0)->csvData, "name\nAda\n");
}

TEST_F(QueueStore, QuarantinesFoldersThatCantBeRestoredAndReportsThem)
{
    auto missingTemplate = savedJob(JobState::Queued);
    // A job with a template needs its template.svg at restore, so deleting the file below makes
    // this folder unusable although its manifest is intact.
    missingTemplate->templateData = "<svg/>";
    const QString folder = writeFolder(*missingTemplate);
    QFile::remove(folder + "/template.svg");
    auto noPayload = savedJob(JobState::Queued, Kind::GCodeUpload);
    noPayload->gcodePath = "a.gcode";
    QFile::remove(writeFolder(*noPayload) + "/a.gcode");
    auto good = savedJob(JobState::Queued);
    writeFolder(*good);
    // The same name quarantined before.
    QDir().mkpath(root() + "/.broken/" + missingTemplate->idString());

    const auto queue = startQueue();
    EXPECT_EQ(ids(*queue), QStringList {good->idString()});
    EXPECT_EQ(queue->restoreFailureCount(), 2);
    EXPECT_TRUE(queue->bannerActive());
    EXPECT_EQ(queue->bannerReason(), "2 saved jobs could not be restored — [Dismiss]");
    EXPECT_TRUE(QDir(root() + "/.broken/" + noPayload->idString()).exists());
    const QStringList broken = QDir(root() + "/.broken").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The trailing hyphen in the filter leaves out the older folder, which has the bare id as its
    // name, and finds the one moved now, whose name has a suffix.
    const QString again = broken.filter(missingTemplate->idString() + "-").value(0);
    ASSERT_FALSE(again.isEmpty()) << broken.join(", ").toStdString();
    bool isNumber = false;
    // A UUID without braces has five groups joined by hyphens, sections 0 to 4, so section 5
    // onwards is the suffix alone. For "id-123" it gives 123, and toLongLong() sets isNumber to
    // false if anything but a number is there.
    again.section('-', 5).toLongLong(&isNumber);
    EXPECT_TRUE(isNumber) << again.toStdString();
    EXPECT_EQ(indexOrder(), QStringList {good->idString()});

    QSignalSpy banner(queue.get(), &queue::RvVantorJobQueue::bannerChanged);
    queue->dismissRestoreFailures();
    EXPECT_FALSE(queue->bannerActive());
    EXPECT_EQ(banner.count(), 1);
}

// A quarantined folder of `bytes` (a sparse file) last changed at `when`.
void writeBrokenFolder(const QString &folder, qint64 bytes, const QDateTime &when)
{
    QDir().mkpath(folder);
    QFile payload(folder + "/payload.csv");
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    ASSERT_TRUE(payload.resize(bytes));
    payload.close();
    // This has to come last: creating payload.csv changes the folder's own modification time, and
    // that time is what the quarantine is aged by.
    std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(folder).toStdString()),
        std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
            std::chrono::milliseconds(when.toMSecsSinceEpoch()))));
}

// Quarantined jobs never run again: they are kept a week and, newest first,
// up to 50 MB, the log says what is kept and where, and they never count
// against the queue's budget, so a full quarantine can't block new jobs.
TEST_F(QueueStore, QuarantineIsKeptAWeekWithinFiftyMegabytesOutsideTheBudget)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 mib = 1048576;
    const QString broken = root() + "/.broken/";
    // Ten bytes can't strain the size limit: this folder goes because it is a minute past seven
    // days.
    writeBrokenFolder(broken + "weekOld", 10, now.addDays(-7).addSecs(-60));
    writeBrokenFolder(broken + "dayOld", 30 * mib, now.addDays(-1));
    writeBrokenFolder(broken + "twoDaysOld", 30 * mib, now.addDays(-2));
    // Taken newest first, dayOld brings the total to 30 MB and twoDaysOld would bring it to 60, so
    // that one is removed. The walk doesn't stop there: threeDaysOld still fits, and the 4096
    // bytes it leaves free are room for the small job folder quarantined at this start.
    writeBrokenFolder(broken + "threeDaysOld", 20 * mib - 4096, now.addDays(-3));
    auto noPayload = savedJob(JobState::Queued, Kind::GCodeUpload);
    noPayload->gcodePath = "a.gcode";
    QFile::remove(writeFolder(*noPayload) + "/a.gcode");

    MessageCapture log;
    const auto queue = startQueue();
    EXPECT_EQ(queue->restoreFailureCount(), 1);
    QStringList kept = QDir(broken).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    kept.sort();
    // The job's id is random: it sorts anywhere among the names.
    QStringList expected {noPayload->idString(), "dayOld", "threeDaysOld"};
    expected.sort();
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(log.contains("removed 2 broken job folders (older than 7 days or beyond 50 MB)"))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(
        log.contains(QString("keeping 3 broken job folders (%1 bytes, not counted in the queue's disk "
                             "budget) in %2")
                         .arg(50 * mib - 4096 + queue::folderBytesUsed(broken + noPayload->idString()))
                         .arg(root() + "/.broken")))
        << log.lines().join('\n').toStdString();

    // A quarantine near the budget's size leaves the whole budget to new jobs.
    writeBrokenFolder(broken + "huge", 199 * mib, now);
    // About 249 MB now lie in quarantine, yet this figure stays below 4096 bytes because no job is
    // left in the queue.
    const qint64 jobsBytes = queue->storageBytesUsed();
    EXPECT_LT(jobsBytes, 4096);
    const QString upload = writeSource("big.gcode", QByteArray(10 * mib, 'G'));
    EXPECT_TRUE(queue->enqueueGCodeUpload(upload, false, ""));
    EXPECT_FALSE(queue->diskFull());
    EXPECT_GT(queue->storageBytesUsed(), jobsBytes + 10 * mib - 1);
}

TEST_F(QueueStore, RejectedManifestsAreQuarantinedOneByOne)
{
    const std::function<void(QJsonObject &)> edits[] = {
        [](QJsonObject &m) { m["state"] = 7; },
        [](QJsonObject &m) { m["schemaVersion"] = 4; },
        // A manifest copied from another job's folder.
        [](QJsonObject &m) { m["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces); },
    };
    for (const auto &edit : edits)
        writeFolder(*savedJob(JobState::Queued), edit);
    // The folder has a proper id as its name, so it is taken for a job folder and its unreadable
    // manifest counts as a failure, unlike the notes folder in the pruning test.
    writeFileBytes(folderOf(QUuid::createUuid()) + "/manifest.json", "{ not json");

    const auto queue = startQueue();
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(queue->restoreFailureCount(), 4);
}

TEST_F(QueueStore, PutsInterruptedStepsBackWithoutStateSignals)
{
    auto uploading = savedJob(JobState::Uploading, Kind::GCodeUpload);
    uploading->gcodePath = "u.gcode";
    const QString uploadingFolder = writeFolder(*uploading);
    // Output left behind by the interrupted step. It must be gone after the restore, for this job
    // and for the generating one, as both start again from Queued.
    writeFileBytes(uploadingFolder + "/generated.nc", "G1");
    auto generating = savedJob(JobState::GeneratingGCode);
    const QString generatingFolder = writeFolder(*generating);
    writeFileBytes(generatingFolder + "/generated.nc", "G1");
    auto modal = savedJob(JobState::WaitingForModal);
    writeFolder(*modal);
    auto plotting = savedJob(JobState::Plotting);
    plotting->uploadedSdFileName = "first.gcode";
    writeFolder(*plotting);
    auto plottingToo = savedJob(JobState::Plotting);
    plottingToo->uploadedSdFileName = "second.gcode";
    writeFolder(*plottingToo);
    auto done = savedJob(JobState::Done);
    writeFolder(*done);
    auto cancelled = savedJob(JobState::Cancelled);
    writeFolder(*cancelled);
    // The ids are random, so without a saved order the positions checked below would change from
    // run to run.
    writeIndex({uploading->idString(), generating->idString(), modal->idString(), plotting->idString(),
        plottingToo->idString(), done->idString(), cancelled->idString()});

    auto queue = makeQueue();
    // The spies must be there before initialize(), which is where the states are put back.
    QSignalSpy states(queue.get(), &queue::RvVantorJobQueue::jobStateChanged);
    QSignalSpy changed(queue.get(), &queue::RvVantorJobQueue::changed);
    queue->initialize();
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(changed.count(), 1);

    // Finished jobs whose removal was cut short are removed now; the rest
    // come back in order.
    EXPECT_EQ(ids(*queue),
        (QStringList {uploading->idString(), generating->idString(), modal->idString(), plotting->idString(),
            plottingToo->idString()}));
    EXPECT_FALSE(QDir(folderOf(done->id)).exists());
    EXPECT_FALSE(QDir(folderOf(cancelled->id)).exists());
    EXPECT_EQ(indexOrder().size(), 5);

    const QList<queue::RvVantorJob *> jobs = queue->jobs();
    EXPECT_EQ(jobs[0]->state, JobState::Queued);
    EXPECT_TRUE(jobs[0]->payloadReady);
    EXPECT_FALSE(QFile::exists(uploadingFolder + "/generated.nc"));
    EXPECT_EQ(jobs[1]->state, JobState::Queued);
    EXPECT_FALSE(QFile::exists(generatingFolder + "/generated.nc"));
    EXPECT_EQ(jobs[2]->state, JobState::Queued);
    EXPECT_EQ(jobs[3]->state, JobState::Plotting);
    EXPECT_TRUE(jobs[3]->restoredWhilePlotting);
    EXPECT_EQ(queue->activeJob(), jobs[3]);
    // Of two jobs saved as Plotting, the first in the saved order keeps its state, is marked as
    // restored and becomes the active job. The second fails with a reason that asks for a look at
    // the sheet.
    EXPECT_EQ(jobs[4]->state, JobState::Failed);
    EXPECT_EQ(jobs[4]->failureReason,
        "Vantor was closed while this job was plotting. Check the sheet before retrying.");

    // The resets are on disk.
    const auto again = startQueue();
    const QList<queue::RvVantorJob *> reread = again->jobs();
    EXPECT_EQ(reread[0]->state, JobState::Queued);
    EXPECT_EQ(reread[2]->state, JobState::Queued);
    EXPECT_EQ(reread[4]->state, JobState::Failed);
}

TEST_F(QueueStore, APlottingJobWithoutCardNameFailsAndAFailedJobIsNeverActive)
{
    auto failed = savedJob(JobState::Failed);
    writeFolder(*failed);
    auto plotting = savedJob(JobState::Plotting);
    writeFolder(*plotting);
    auto ready = savedJob(JobState::ReadyToUpload);
    writeFolder(*ready);
    writeIndex({failed->idString(), plotting->idString(), ready->idString()});

    const auto queue = startQueue();
    const QList<queue::RvVantorJob *> jobs = queue->jobs();
    // No uploadedSdFileName was saved, so this job can't keep Plotting even though it is the only
    // one in that state.
    EXPECT_EQ(jobs[1]->state, JobState::Failed);
    EXPECT_EQ(jobs[2]->state, JobState::ReadyToUpload);
    // The active job is the first one fit to go on: the two failed jobs ahead of it are passed
    // over.
    EXPECT_EQ(queue->activeJob(), jobs[2]);
}

TEST_F(QueueStore, FinishesOrDiscardsAnInterruptedReplace)
{
    // Replacing a.gcode by b.gcode: the new G-code and manifest were staged.
    auto job = savedJob(JobState::AwaitingPlot, Kind::GCodeUpload);
    job->gcodePath = "a.gcode";
    job->uploadedSdFileName = "b.gcode";
    auto replaced = savedJob(JobState::Queued, Kind::GCodeUpload);
    // A replace keeps the job's id and so its folder. The staged manifest has to carry the same
    // id, as one with another job's id is rejected.
    replaced->id = job->id;
    replaced->gcodePath = "b.gcode";
    replaced->uploadedSdFileName = "b.gcode";
    const QByteArray stagedManifest = QJsonDocument(replaced->toManifestJson()).toJson();

    {
        SCOPED_TRACE("the payload never moved");
        // The payload still lies in staging, so nothing of the old job has been touched. The
        // replace is dropped and the job comes back as it was, with a.gcode and its state.
        const QString folder = writeFolder(*job);
        writeFileBytes(folder + "/.replace-staging/payload", "G0 NEW\n");
        writeFileBytes(folder + "/.replace-staging/manifest.json", stagedManifest);
        const auto queue = startQueue();
        ASSERT_EQ(queue->count(), 1);
        EXPECT_EQ(queue->jobs().at(0)->state, JobState::AwaitingPlot);
        EXPECT_EQ(queue->jobs().at(0)->gcodePath, "a.gcode");
        EXPECT_FALSE(QDir(folder + "/.replace-staging").exists());
    }
    {
        SCOPED_TRACE("only the manifest was left to install");
        // This part builds on the folder left by the one above, with the old manifest still in it.
        // b.gcode is in place and staging holds no payload, which shows that the payload has
        // moved; the new manifest is then installed and the job is Queued with the new file.
        const QString folder = folderOf(job->id);
        writeFileBytes(folder + "/b.gcode", "G0 NEW\n");
        writeFileBytes(folder + "/.replace-staging/manifest.json", stagedManifest);
        MessageCapture log;
        const auto queue = startQueue();
        ASSERT_EQ(queue->count(), 1);
        EXPECT_EQ(queue->jobs().at(0)->state, JobState::Queued);
        EXPECT_EQ(queue->jobs().at(0)->gcodePath, "b.gcode");
        EXPECT_FALSE(QDir(folder + "/.replace-staging").exists());
        EXPECT_TRUE(log.contains("rehydrate: finished an interrupted replace in"));
    }
}

}  // namespace
}  // namespace rv::test
