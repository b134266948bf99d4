// What QML sees of the queue without a plotter link: counts and lists, the
// upload gate and the intent protocol, card batches and the texts of card
// deletes, and the type QML names the enumerations by.
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include "QueueFixture.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "rvtest/MessageCapture.h"

namespace rv::test {
namespace {

using Intent = queue::RvVantorJobQueue::PendingIntent;
using Block = queue::RvVantorJobQueue::UploadBlockReason;

// SetUp() has the queue started before each test body, so the tests act on a running queue and use
// QueueProbe to put jobs and the internal record into states that would otherwise need a plotter.
class QueueSurface : public QueueFixture
{
protected:
    void SetUp() override { queue = startQueue(); }

    // Jobs waiting with these card files, in this order.
    QList<queue::RvVantorJob *> awaiting(const QStringList &names)
    {
        QList<queue::RvVantorJob *> added;
        for (const QString &name : names) {
            EXPECT_TRUE(queue->enqueueSdPlotExisting(name));
            added.append(queue->jobs().constLast());
        }
        return added;
    }

    // The member has the same name as the namespace. queue::RvVantorJobQueue still works inside
    // the tests, because a name before :: is looked up among namespaces and types, not variables.
    std::unique_ptr<queue::RvVantorJobQueue> queue;
};

TEST_F(QueueSurface, SignalsAreDeclaredInTheOrderQmlReliesOn)
{
    // Lists are compared element by element, so a signal that is added, renamed or moved in the
    // class needs the same change here.
    const QStringList expected {"changed", "bannerChanged", "autoProcessEnabledChanged",
        "autoStartPlotEnabledChanged", "pendingIntentChanged", "canAcceptUserUploadChanged",
        "inFlightChanged", "lastGenerationWasQueueJobChanged", "jobAdded", "jobStateChanged",
        "marginsSnapped", "marginViolationRequiresDecision", "marginDecisionWithdrawn", "toast",
        "replaceQueuedFileConfirmationRequired", "replaceQueuedQuestionWithdrawn",
        "unplottedCandidatesChanged", "transportAvailabilityChanged", "dismissUserReviewModalsRequested",
        "pendingBatchChanged", "queueUnplottedAvailabilityChanged", "batchQueued", "batchRefused",
        "batchGenerationRequested", "queuedDuplicatesConfirmationRequired"};
    const QMetaObject &meta = queue::RvVantorJobQueue::staticMetaObject;
    QStringList signalNames;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta.method(i).name());
    }
    EXPECT_EQ(signalNames, expected);
}

TEST_F(QueueSurface, AnEmptyQueueAcceptsAUserUpload)
{
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(queue->failedCount(), 0);
    EXPECT_EQ(queue->readyToUploadCount(), 0);
    EXPECT_EQ(queue->activeJob(), nullptr);
    EXPECT_TRUE(queue->canAcceptUserUpload());
    EXPECT_FALSE(queue->hasInFlightJob());
    EXPECT_EQ(queue->uploadBlockReason(), Block::None);
}

TEST_F(QueueSurface, AFailedActiveJobCountsAsFailedNotAsPending)
{
    const QList<queue::RvVantorJob *> jobs = awaiting({"a.gcode", "b.gcode", "c.gcode"});
    queue::QueueProbe::setState(*queue, jobs[0], JobState::Failed);
    queue::QueueProbe::record(*queue).activeJob = jobs[0];
    queue::QueueProbe::setState(*queue, jobs[2], JobState::ReadyToUpload);

    EXPECT_EQ(queue->activeJob(), jobs[0]);
    EXPECT_EQ(queue->failedCount(), 1);
    EXPECT_EQ(queue->failedJobs(), QList<queue::RvVantorJob *>({jobs[0]}));
    // b waits for its plot and c is ready to upload, so both are pending. The failed job is left
    // out although it is the active one.
    EXPECT_EQ(queue->pendingCount(), 2);
    EXPECT_EQ(queue->pendingJobs(), QList<queue::RvVantorJob *>({jobs[1], jobs[2]}));
    EXPECT_EQ(queue->readyToUploadCount(), 1);
}

TEST_F(QueueSurface, OnlyJobsInFlightBlockAUserUpload)
{
    queue::RvVantorJob *job = awaiting({"a.gcode"}).at(0);
    const struct
    {
        JobState state;
        bool blocks;
    } cases[] = {
        {JobState::ReadyToUpload, false},
        {JobState::AwaitingPlot, false},
        {JobState::Queued, false},
        {JobState::Failed, false},
        {JobState::WaitingForPlotter, true},
        {JobState::GeneratingGCode, true},
        {JobState::Uploading, true},
        {JobState::Plotting, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        queue::QueueProbe::setState(*queue, job, c.state);
        EXPECT_EQ(queue->hasInFlightJob(), c.blocks);
        EXPECT_EQ(queue->uploadBlockReason(), c.blocks ? Block::Busy : Block::None);
        EXPECT_EQ(queue->beginUserUpload(Intent::SingleFile), !c.blocks);
        // Where the gate was open, beginUserUpload() has set an intent. Left in place, it would
        // make the next row report PendingIntent whatever the job's state.
        queue->cancelPendingUpload();
    }
}

TEST_F(QueueSurface, AnIntentBlocksASecondUploadUntilItEnds)
{
    QSignalSpy intent(queue.get(), &queue::RvVantorJobQueue::pendingIntentChanged);
    QSignalSpy gate(queue.get(), &queue::RvVantorJobQueue::canAcceptUserUploadChanged);

    // Kind None is refused and changes nothing.
    EXPECT_FALSE(queue->beginUserUpload(Intent::None, 1, 1));
    // A cast lets any number through, so the queue itself has to turn away values that are no
    // intent.
    EXPECT_FALSE(queue->beginUserUpload(static_cast<Intent>(7)));
    EXPECT_EQ(intent.count(), 0);
    EXPECT_EQ(gate.count(), 0);
    EXPECT_EQ(queue->pendingIntent(), Intent::None);

    ASSERT_TRUE(queue->beginUserUpload(Intent::SingleFile, 1, 0));
    EXPECT_EQ(intent.count(), 1);
    EXPECT_EQ(intent.at(0).at(0).value<Intent>(), Intent::SingleFile);
    EXPECT_EQ(gate.count(), 1);
    EXPECT_FALSE(queue->canAcceptUserUpload());
    EXPECT_EQ(queue->uploadBlockReason(), Block::PendingIntent);
    EXPECT_FALSE(queue->beginUserUpload(Intent::Batch));

    // The intent outranks a job in flight.
    queue::RvVantorJob *job = awaiting({"a.gcode"}).at(0);
    // A job in flight alone gives Busy; with an intent open the reason stays PendingIntent. The
    // job is then put back to AwaitingPlot, or the gate would still be shut after the cancel.
    queue::QueueProbe::setState(*queue, job, JobState::Uploading);
    EXPECT_EQ(queue->uploadBlockReason(), Block::PendingIntent);
    queue::QueueProbe::setState(*queue, job, JobState::AwaitingPlot);

    queue->cancelPendingUpload();
    EXPECT_EQ(queue->pendingIntent(), Intent::None);
    EXPECT_EQ(intent.constLast().at(0).value<Intent>(), Intent::None);
    EXPECT_TRUE(queue->canAcceptUserUpload());
    const qsizetype intentSignals = intent.count();
    queue->cancelPendingUpload();
    EXPECT_EQ(intent.count(), intentSignals);
}

TEST_F(QueueSurface, ASingleFileIntentQueuesOneUploadAndEnds)
{
    queue->completeUserUpload(writeSource("stray.gcode", "G0\n"), false);
    EXPECT_EQ(queue->count(), 0);

    ASSERT_TRUE(queue->beginUserUpload(Intent::SingleFile, 1, 1));
    queue->completeUserUpload(writeSource("one.gcode", "G0\n"), false);
    ASSERT_EQ(queue->count(), 1);
    const queue::RvVantorJob *job = queue->jobs().at(0);
    EXPECT_EQ(job->jobName, "one.gcode");
    // The two numbers passed to beginUserUpload() are kept with the intent and end up on the job
    // as its transport and origin. uploadOrigin follows from the kind of intent instead: 0 here, 1
    // for the files of a batch.
    EXPECT_EQ(job->transport, 1);
    EXPECT_EQ(job->origin, queue::RvVantorJob::Origin::Shopify);
    EXPECT_EQ(job->uploadOrigin, 0);
    EXPECT_EQ(queue->pendingIntent(), Intent::None);
}

TEST_F(QueueSurface, ABatchIntentQueuesEveryFileUntilTheBatchEnds)
{
    ASSERT_TRUE(queue->beginUserUpload(Intent::Batch));
    for (const char *name : {"b1.gcode", "b2.gcode", "b3.gcode"})
        queue->completeUserUpload(writeSource(name, "G0\n"), false);
    ASSERT_EQ(queue->count(), 3);
    for (const queue::RvVantorJob *job : queue->jobs())
        EXPECT_EQ(job->uploadOrigin, 1) << int(job->state);
    // Files don't end a batch intent: completeUserUpload() isn't told which one is the last, so
    // completeBatchUpload() has to be called or the gate stays shut.
    EXPECT_EQ(queue->pendingIntent(), Intent::Batch);
    queue->completeBatchUpload();
    EXPECT_EQ(queue->pendingIntent(), Intent::None);

    // A batch end under a single-file intent is a dispatch fault: logged, kept.
    queue->clearAllJobs();
    // The jobs above are cleared first, since one of them in flight would make this call fail.
    ASSERT_TRUE(queue->beginUserUpload(Intent::SingleFile));
    MessageCapture log;
    queue->completeBatchUpload();
    EXPECT_TRUE(log.contains(
        QtWarningMsg, "completeBatchUpload called with SingleFile intent — likely a QML dispatch bug"));
    EXPECT_EQ(queue->pendingIntent(), Intent::SingleFile);
}

TEST_F(QueueSurface, WithoutALinkTheUnplottedQueueNeedsUsbAndEveryBatchNameIsGone)
{
    EXPECT_FALSE(queue->canQueueUnplotted());
    EXPECT_EQ(queue->queueUnplottedBlockedReason(), "Queue Unplotted needs a USB connection.");

    QSignalSpy queued(queue.get(), &queue::RvVantorJobQueue::batchQueued);
    QSignalSpy pending(queue.get(), &queue::RvVantorJobQueue::pendingBatchChanged);
    const QStringList names {"1.gcode", "2.gcode", "3.gcode", "4.gcode", "5.gcode", "6.gcode"};
    const QUuid id = queue->prepareSdPlotBatch(names);
    EXPECT_EQ(queue->pendingBatchId(), id);
    EXPECT_EQ(queue->pendingBatchCount(), 6);
    // The names are a preview of at most five, while the count is the full six.
    EXPECT_EQ(queue->pendingBatchNames(), names.mid(0, 5));
    queue->confirmPendingBatch(id);
    EXPECT_EQ(pending.count(), 2);
    EXPECT_TRUE(queue->pendingBatchId().isNull());
    EXPECT_EQ(queue->pendingBatchCount(), 0);
    ASSERT_EQ(queued.count(), 1);
    // Without a link no name can be found on a card, so all six are skipped. The confirm still
    // reports through batchQueued.
    EXPECT_EQ(queued.at(0).at(0).toString(), "Queued 0 file(s). Skipped 6 no longer on the card.");
    EXPECT_EQ(queue->count(), 0);
}

TEST_F(QueueSurface, AStaleOrRepeatedConfirmQueuesNothing)
{
    QSignalSpy queued(queue.get(), &queue::RvVantorJobQueue::batchQueued);
    QSignalSpy refused(queue.get(), &queue::RvVantorJobQueue::batchRefused);
    const QUuid first = queue->prepareSdPlotBatch({"a.gcode"});
    // There is one pending batch at a time: preparing the second replaces the first, whose id is
    // now stale.
    const QUuid second = queue->prepareSdPlotBatch({"b.gcode"});

    queue->confirmPendingBatch(first);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "The file list changed — please try again.");
    EXPECT_EQ(queue->pendingBatchId(), second);

    queue->confirmPendingBatch(second);
    // The same id once more, as after a double click: no second batch is queued and no refusal is
    // shown.
    queue->confirmPendingBatch(second);
    EXPECT_EQ(queued.count(), 1);
    EXPECT_EQ(refused.count(), 1);

    // A discard needs the batch's own id.
    const QUuid third = queue->prepareUnplottedBatch();
    queue->discardPendingBatch(second);
    EXPECT_EQ(queue->pendingBatchId(), third);
    queue->discardPendingBatch(third);
    EXPECT_TRUE(queue->pendingBatchId().isNull());
    // With nothing pending, a null id doesn't count as a match for the null pending id: it is
    // refused, unlike the silent repeat above.
    queue->confirmPendingBatch(QUuid());
    EXPECT_EQ(refused.count(), 2);
}

TEST_F(QueueSurface, CardPathsMatchWholeNamesOrWholeFolders)
{
    // Leading slashes are ignored on both sides, so "//a.gcode" is a.gcode. A folder may end in a
    // slash and matches only what lies below it: "jobs" takes jobs/sub/b.gcode but neither
    // jobs2/a.gcode nor a card name that is just jobs. Case counts, and an empty path or a bare
    // slash matches nothing, so it can't stand for the whole card.
    const struct
    {
        QStringList paths;
        bool isDir;
        QString cardName;
        bool matches;
    } cases[] = {
        {{"jobs"}, true, "jobs/a.gcode", true},
        {{"jobs"}, true, "/jobs/sub/b.gcode", true},
        {{"jobs"}, true, "jobs2/a.gcode", false},
        {{"/jobs/"}, true, "jobs/a.gcode", true},
        {{"jobs/"}, false, "jobs/a.gcode", false},
        {{"jobs"}, true, "jobs", false},
        {{"/a.gcode"}, false, "a.gcode", true},
        {{"a.gcode"}, false, "A.gcode", false},
        {{"a.gcode"}, false, "jobs/a.gcode", false},
        {{""}, false, "", false},
        {{"", "/"}, true, "a.gcode", false},
        {{"x.gcode", "a.gcode"}, false, "//a.gcode", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paths.join(',').toStdString() + " / " + c.cardName.toStdString());
        EXPECT_EQ(queue::RvVantorJobQueue::sdPathMatches(c.paths, c.isDir, c.cardName), c.matches);
    }
}

TEST_F(QueueSurface, DeletesAreRefusedOnlyForFilesInUse)
{
    const QList<queue::RvVantorJob *> jobs = awaiting({"up.gcode", "plot.gcode", "wait.gcode"});
    jobs[2]->jobName = "Order 12";
    queue::QueueProbe::setState(*queue, jobs[0], JobState::Uploading);
    queue::QueueProbe::setState(*queue, jobs[1], JobState::Plotting);

    EXPECT_EQ(queue->sdDeleteRefusal({"up.gcode"}, false),
        "\"up.gcode\" is being uploaded now and can't be deleted.");
    // One file in use is enough to refuse the whole list. x.gcode belongs to no job, and the
    // message names plot.gcode without the slash of the path.
    EXPECT_EQ(queue->sdDeleteRefusal({"x.gcode", "/plot.gcode"}, false),
        "\"plot.gcode\" is plotting now and can't be deleted.");
    // An empty text means the delete may go ahead: a job that only waits for the file doesn't hold
    // it.
    EXPECT_EQ(queue->sdDeleteRefusal({"wait.gcode"}, false), "");
    EXPECT_EQ(queue->queuedNamesForSdPaths({"wait.gcode", "plot.gcode"}, false), QStringList {"Order 12"});

    // An upload whose card name isn't known yet holds its file for uploads
    // but blocks no delete.
    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("fresh.gcode", "G0\n"), false, ""));
    queue::RvVantorJob *fresh = queue->jobs().constLast();
    queue::QueueProbe::setState(*queue, fresh, JobState::Uploading);
    ASSERT_TRUE(fresh->uploadedSdFileName.isEmpty());
    EXPECT_TRUE(queue->inUseSdFileNames().contains("fresh.gcode"));
    EXPECT_EQ(queue->sdDeleteRefusal({"fresh.gcode"}, false), "");
}

TEST_F(QueueSurface, DeletedFilesTakeTheirWaitingJobsWhileThePumpWaits)
{
    const QList<queue::RvVantorJob *> jobs = awaiting({"jobs/a.gcode", "jobs/b.gcode", "keep.gcode"});
    // The ids are copied now because the delete removes the jobs, after which the pointers to them
    // in the list must not be used.
    const QUuid goneId = jobs[0]->id;
    const QUuid keptId = jobs[2]->id;
    queue::QueueProbe::record(*queue).activeJob = jobs[0];
    QList<bool> pumpHeld;
    QList<JobState> states;
    QObject::connect(queue.get(), &queue::RvVantorJobQueue::jobStateChanged, queue.get(),
        [&](const QUuid &, queue::RvVantorJobQueue::JobState state) {
            // The slot runs inside the emit, as sender and receiver live in the same thread, so it
            // sees pumpRunning as it is while the jobs are being removed. Read after the call, the
            // flag would be false again.
            pumpHeld << queue::QueueProbe::record(*queue).pumpRunning;
            states << state;
        });

    queue->onSdPathsDeleted({"/jobs"}, true);
    EXPECT_EQ(states, QList<JobState>({JobState::Cancelled, JobState::Cancelled}));
    // The pump is held for both signals, so no job of the same delete can be started while the
    // others are still being removed.
    EXPECT_EQ(pumpHeld, QList<bool>({true, true}));
    EXPECT_FALSE(queue::QueueProbe::record(*queue).pumpRunning);
    EXPECT_FALSE(queue::QueueProbe::record(*queue).pumpAgain);
    EXPECT_EQ(ids(*queue), QStringList {keptId.toString(QUuid::WithoutBraces)});
    EXPECT_EQ(indexOrder(), QStringList {keptId.toString(QUuid::WithoutBraces)});
    EXPECT_FALSE(QDir(folderOf(goneId)).exists());
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(
        queue->sdDeleteOutcomeMessage(2, 0, {}, true), "Deleted 2 files and removed them from the queue.");

    // A pump that was running already stays in charge of itself.
    queue::QueueProbe::record(*queue).pumpRunning = true;
    // pumpRunning was set by hand as if a pump were at work. The delete must leave it set, since
    // clearing it would let a second pump start inside the first. No real pump will clear it here,
    // so the test does.
    queue->onSdPathsDeleted({"keep.gcode"}, false);
    EXPECT_TRUE(queue::QueueProbe::record(*queue).pumpRunning);
    queue::QueueProbe::record(*queue).pumpRunning = false;
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(queue->sdDeleteOutcomeMessage(1, 0, {}, true), "Deleted 1 file and removed it from the queue.");
}

TEST_F(QueueSurface, TheDeleteOutcomeCountsTheJobsOfTheSameDelete)
{
    // The queue part depends on how the removed jobs compare with the deleted files. None removed:
    // no such part. Several files with as many jobs or more: "them", so 3 jobs for 2 files reads
    // the same as 2. One file with one job: "it", but with two jobs the number is given. After a
    // failure the total is ok plus failed, 2 and 1 making "2 of 3". An unconfirmed list replaces
    // the whole text.
    const struct
    {
        int removed;
        int ok;
        int failed;
        QStringList failedNames;
        bool verified;
        QString text;
    } cases[] = {
        {1, 2, 0, {}, true, "Deleted 2 files and removed 1 from the queue."},
        {2, 2, 0, {}, true, "Deleted 2 files and removed them from the queue."},
        {3, 2, 0, {}, true, "Deleted 2 files and removed them from the queue."},
        {1, 1, 0, {}, true, "Deleted 1 file and removed it from the queue."},
        {2, 1, 0, {}, true, "Deleted 1 file and removed 2 from the queue."},
        {0, 1, 0, {}, true, "Deleted 1 file."},
        {0, 3, 0, {}, true, "Deleted 3 files."},
        {0, 0, 2, {"a.gcode", "b.gcode"}, true, "Could not delete a.gcode, b.gcode."},
        {0, 2, 1, {"c.gcode"}, true, "Deleted 2 of 3 — c.gcode could not be deleted."},
        {1, 2, 1, {"c.gcode"}, true,
            "Deleted 2 of 3 — c.gcode could not be deleted. Removed 1 from the queue."},
        {2, 2, 1, {"c.gcode"}, false,
            "Delete finished, but the plotter's file list could not be confirmed. Refresh to check."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The removed count comes from the delete that went before.
        queue->clearAllJobs();
        QStringList names;
        for (int i = 0; i < c.removed; ++i)
            names << QStringLiteral("r%1.gcode").arg(i);
        awaiting(names);
        // This call sets the count that the text uses. With removed at 0 it runs with an empty
        // list, and the row after one with 2 removed shows that the earlier count doesn't carry
        // over.
        queue->onSdPathsDeleted(names, false);
        EXPECT_EQ(queue->count(), 0);
        EXPECT_EQ(queue->sdDeleteOutcomeMessage(c.ok, c.failed, c.failedNames, c.verified), c.text);
    }
}

TEST_F(QueueSurface, QmlNamesTheEnumerationsButCannotCreateTheQueue)
{
    // The import of RivvelVantor can be resolved only once the types are registered, so this comes
    // before the QML is loaded.
    rv::app::AppContext::registerQmlTypes();
    awaiting({"a.gcode", "b.gcode"});
    QQmlEngine engine;
    rv::app::AppServices::of(engine).setVantorJobQueue(queue.get());
    QQmlComponent component(&engine);
    // blocked and accepts hold only once began has been evaluated, because that binding makes the
    // call that opens the intent. blocked calls a method, so a later change inside the queue
    // wouldn't evaluate it anew.
    component.setData(R"(
        import QtQml
        import RivvelVantor
        QtObject {
            property int count: App.vantorJobQueue.count
            property var names: App.vantorJobQueue.pendingJobs.map(job => job.jobName)
            property bool began: App.vantorJobQueue.beginUserUpload(RvVantorJobQueue.PendingIntent.SingleFile, 0, 0)
            property bool blocked: App.vantorJobQueue.uploadBlockReason()
                === RvVantorJobQueue.UploadBlockReason.PendingIntent
            property bool accepts: App.vantorJobQueue.canAcceptUserUpload
            property int plotting: RvVantorJobQueue.JobState.Plotting
        })",
        QUrl());
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    EXPECT_EQ(probe->property("count").toInt(), 2);
    EXPECT_EQ(probe->property("names").toStringList(), QStringList({"a.gcode", "b.gcode"}));
    EXPECT_TRUE(probe->property("began").toBool());
    EXPECT_TRUE(probe->property("blocked").toBool());
    EXPECT_FALSE(probe->property("accepts").toBool());
    // In QML an enumerator is a plain number, so Plotting has to keep the value 7 that is checked
    // here.
    EXPECT_EQ(probe->property("plotting").toInt(), 7);

    QQmlComponent creating(&engine);
    // The import is valid and the type is known by name; what fails is making an object of it,
    // with the registered reason as the error.
    creating.setData("import RivvelVantor\nRvVantorJobQueue {}\n", QUrl());
    EXPECT_FALSE(creating.create());
    EXPECT_TRUE(
        creating.errorString().contains("RvVantorJobQueue is uncreatable; access via App.vantorJobQueue"))
        << creating.errorString().toStdString();
}

}  // namespace
}  // namespace rv::test
