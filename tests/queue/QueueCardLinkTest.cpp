// The queue's card batches and deletes against the real link and the
// simulated controller, the delete guard following the link manager, and
// the machine tab's own upload.
#include <QUrl>

#include "QueueLinkFixture.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/UploadRequest.h"
#include "plottersim/MachineController.h"
#include "rvtest/RefusingFolder.h"

namespace rv::test {
namespace {

// Upper limit in milliseconds for the waits on a condition or a signal. They return as soon as it
// comes, so only a failing test takes this long.
constexpr int kQueueCardLinkWaitMs = 15000;

using Block = queue::RvVantorJobQueue::UploadBlockReason;

// A queue on the live link with automatic plotting off: an uploaded file stops at AwaitingPlot,
// and a card file plots only once the test calls plotAwaitingNow. The helpers use ASSERT macros,
// which leave only the helper itself, so a test whose next lines depend on one wraps the call in
// ASSERT_NO_FATAL_FAILURE.
class QueueCardLink : public QueueLink
{
protected:
    void SetUp() override
    {
        QueueLink::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only. Without this check
        // the lines below would go on with a link that never came up.
        if (HasFatalFailure())
            return;
        settings.setVantorQueueAutoStartPlot(false);
        queue->setSettings(&settings);
        queue->initialize();
    }

    // Files on the card, listed by the link.
    void cardFiles(const QStringList &names)
    {
        // The files go straight into the card's storage, so no upload passes over the link and the
        // queue gets no job for them.
        for (const QString &name : names)
            controller.card().storeFile(name, "G0 X1\n");
        controller.cardChanged();
        // wait() counts only a signal that arrives while it runs; an earlier listing can't satisfy
        // it.
        QSignalSpy listed(&manager, &rv::plotter::JNetworkManager::filelistCompleted);
        manager.requestFileListRefresh();
        ASSERT_TRUE(listed.wait(kQueueCardLinkWaitMs));
    }

    // A card file the user started from the queue.
    void plotting(const QString &name)
    {
        cardFiles({name});
        ASSERT_TRUE(queue->enqueueSdPlotExisting(name));
        // New jobs go to the end of the list, so the last one is the job just queued.
        queue::RvVantorJob *job = queue->jobs().constLast();
        queue->plotAwaitingNow(job->id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::Plotting; }, kQueueCardLinkWaitMs));
    }

    // The status of a running file with only its state replaced, so the same file is still named
    // while the link manager reports MachineState::Hold.
    static plottersim::SimStatus paused(const QByteArray &file)
    {
        plottersim::SimStatus status = running(file);
        status.state = "Hold:0";
        return status;
    }
};

// The three names take one path each: gone.gcode is not on the card, held.gcode already has a job,
// and new.gcode is queued. That gives the 1, 1 and 1 of the message.
TEST_F(QueueCardLink, ABatchSaysWhatItQueuedAndWhatItSkipped)
{
    frame(inAlarm());  // nothing starts plotting
    cardFiles({"held.gcode", "new.gcode"});
    ASSERT_TRUE(queue->enqueueSdPlotExisting("held.gcode"));
    // Both files are on the card, but held.gcode has a job, so it is no candidate.
    EXPECT_EQ(queue->unplottedCandidateNames(), QStringList {"new.gcode"});
    EXPECT_TRUE(queue->canQueueUnplotted());
    EXPECT_EQ(queue->queueUnplottedBlockedReason(), "");

    QSignalSpy queued(queue.get(), &queue::RvVantorJobQueue::batchQueued);
    // Earlier listings count too, so the number sent so far is kept and the last wait looks for a
    // further one.
    const int listings = linesSent("$SD/ListMenu");
    queue->confirmPendingBatch(queue->prepareSdPlotBatch({"gone.gcode", "held.gcode", "new.gcode"}));
    // There is no wait before this check: the summary has to be emitted within
    // confirmPendingBatch.
    ASSERT_EQ(queued.count(), 1);
    EXPECT_EQ(queued.at(0).at(0).toString(),
        "Queued 1 file(s). Press Plot on each to start. Skipped 1 no longer on the card. "
        "Skipped 1 already queued.");
    // The job queued beforehand plus new.gcode; the two skipped names add nothing.
    ASSERT_EQ(queue->count(), 2);
    EXPECT_EQ(queue->jobs().at(1)->uploadedSdFileName, "new.gcode");
    EXPECT_TRUE(QTest::qWaitFor([&] { return linesSent("$SD/ListMenu") > listings; }, kQueueCardLinkWaitMs));

    // Every card file is held now.
    EXPECT_FALSE(queue->canQueueUnplotted());
    EXPECT_EQ(queue->queueUnplottedBlockedReason(), "No unplotted files on the card.");
}

// A batch the queue's folder won't take says none was queued; a long one
// names the first few files.
TEST_F(QueueCardLink, ABatchTheDiskRefusesNamesTheFirstFiles)
{
    frame(inAlarm());
    QStringList names;
    // Seven files, because the message names five at most: f1 to f5 are spelled out and f6 and f7
    // become "and 2 more".
    for (int n = 1; n <= 7; ++n)
        names << QStringLiteral("f%1.gcode").arg(n);
    ASSERT_NO_FATAL_FAILURE(cardFiles(names));
    rv::test::RefusingFolder refusing(root());
    if (!refusing.isReady())
        GTEST_SKIP() << refusing.skipReason().toStdString();
    // The folder starts refusing only once the card is filled, so what fails is the queueing
    // itself.
    ASSERT_TRUE(refusing.refuse(rv::test::RefusingFolder::Refusal::ReadOnly));

    QSignalSpy queued(queue.get(), &queue::RvVantorJobQueue::batchQueued);
    queue->confirmPendingBatch(queue->prepareSdPlotBatch(names));
    ASSERT_EQ(queued.count(), 1);
    EXPECT_EQ(queued.at(0).at(0).toString(),
        "Queued 0 file(s). Could not queue 'f1.gcode', 'f2.gcode', 'f3.gcode', 'f4.gcode', 'f5.gcode' "
        "and 2 more — disk error.");
    // A job that could not be written to disk must not stay in memory either, or it would be lost
    // at the next start.
    EXPECT_EQ(queue->count(), 0);
}

// One plotting job is kept throughout while the reason changes around it: Busy while the machine
// runs, Paused while it holds, and AutoUpload once the link claims the channel.
TEST_F(QueueCardLink, APausedPlotBlocksUploadsAsPaused)
{
    ASSERT_NO_FATAL_FAILURE(plotting("a.gcode"));
    frame(running("/sd/a.gcode"));
    EXPECT_EQ(queue->uploadBlockReason(), Block::Busy);
    frame(paused("/sd/a.gcode"));
    // A status the link asked for itself may still be on its way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.machineState() == rv::plotter::MachineState::Hold; }, kQueueCardLinkWaitMs));
    EXPECT_EQ(queue->uploadBlockReason(), Block::Paused);
    EXPECT_FALSE(queue->beginUserUpload(queue::RvVantorJobQueue::PendingIntent::SingleFile));

    // The link's automatic upload outranks the jobs.
    manager.setAutoUploadRequested(true);
    // The machine is still in hold here, so Paused applies as well, and getting AutoUpload shows
    // which of the two wins.
    EXPECT_EQ(queue->uploadBlockReason(), Block::AutoUpload);
    manager.setAutoUploadRequested(false);
}

// The refusal has to come before anything reaches the plotter, so the test checks the signal, the
// lines sent and the job's state.
TEST_F(QueueCardLink, DeletingTheFileBeingPlottedIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(plotting("a.gcode"));
    rv::plotter::SdDeleteBatch *batch = manager.sdDeleteBatch();
    QSignalSpy refused(batch, &rv::plotter::SdDeleteBatch::refused);
    batch->start({"a.gcode"});
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "\"a.gcode\" is plotting now and can't be deleted.");
    // Gives the link time to send a delete, without which the count of zero below would prove
    // little.
    QTest::qWait(100);
    EXPECT_EQ(linesSent("$SD/Delete=/a.gcode"), 0);
    EXPECT_EQ(queue->jobs().at(0)->state, JobState::Plotting);
}

// Adds the simulated machine for the delete test. It refers to sim and controller, which belong to
// the base and so are built before it and destroyed after it.
class QueueCardDelete : public QueueCardLink
{
protected:
    plottersim::MachineController machine {sim, controller};
};

TEST_F(QueueCardDelete, DeletingAWaitingJobsFileRemovesTheJobAndSaysSo)
{
    ASSERT_TRUE(queue->enqueueGCodeUpload(writeSource("u.gcode", "G0 X1\n"), false, ""));
    queue::RvVantorJob *job = queue->jobs().at(0);
    // The delete destroys the job, so the id is copied now and the checks at the end go by it
    // instead of the pointer.
    const QUuid id = job->id;
    // The upload ends here because automatic plotting is off, which leaves a waiting job whose
    // file is on the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->state == JobState::AwaitingPlot; }, kQueueCardLinkWaitMs));
    ASSERT_EQ(job->uploadedSdFileName, "u.gcode");
    EXPECT_EQ(queue->queuedNamesForSdPaths({"u.gcode"}, false), QStringList {"u.gcode"});

    // The card browser reads the outcome as the batch finishes.
    rv::plotter::SdDeleteBatch *batch = manager.sdDeleteBatch();
    QString outcome;
    // The outcome starts empty and is filled in by this handler, so the wait below ends when the
    // batch has finished and the queue has been asked for its message.
    QObject::connect(batch, &rv::plotter::SdDeleteBatch::finished, queue.get(),
        [&](int ok, int failed, const QStringList &names, bool verified) {
            outcome = queue->sdDeleteOutcomeMessage(ok, failed, names, verified);
        });
    batch->start({"u.gcode"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcome.isEmpty(); }, kQueueCardLinkWaitMs));
    EXPECT_EQ(outcome, "Deleted 1 file and removed it from the queue.");
    EXPECT_EQ(queue->jobById(id), nullptr);
    EXPECT_FALSE(QDir(folderOf(id)).exists());
}

// A link that records the uploads it is asked for.
class RecordingLink : public rv::plotter::JNetworkManager
{
public:
    // Nothing is sent. The fixed id lets a test tell an upload passed on to the link (42) from one
    // the queue kept back (0).
    quint64 requestUpload(rv::plotter::UploadRequest request) override
    {
        requests.append(request);
        return 42;
    }
    QList<rv::plotter::UploadRequest> requests;
};

using QueueLinkless = QueueFixture;

// The guard is a function the queue places in the link's delete batch. It has to move when the
// queue changes links, and it must not reach into a queue that is gone.
TEST_F(QueueLinkless, TheDeleteGuardFollowsTheLinkAndOutlivesTheQueueHarmlessly)
{
    rv::plotter::JNetworkManager first;
    rv::plotter::JNetworkManager second;
    auto queue = makeQueue();
    queue->setNetworkManager(&first);
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    queue::RvVantorJob *job = queue->jobs().at(0);
    // No plotter is connected, so the probe sets the state that the guard looks at.
    queue::QueueProbe::setState(*queue, job, JobState::Plotting);
    const QString refusal = "\"a.gcode\" is plotting now and can't be deleted.";
    ASSERT_TRUE(first.sdDeleteBatch()->deleteGuard);
    EXPECT_EQ(first.sdDeleteBatch()->deleteGuard({"a.gcode"}, false), refusal);

    queue->setNetworkManager(&second);
    // The first link's guard is emptied, or it would go on refusing deletes for a queue that has
    // left it.
    EXPECT_FALSE(first.sdDeleteBatch()->deleteGuard);
    EXPECT_EQ(second.sdDeleteBatch()->deleteGuard({"a.gcode"}, false), refusal);

    // Only the new link's deletes reach the queue.
    queue::QueueProbe::setState(*queue, job, JobState::AwaitingPlot);
    // The job is no longer plotting, so a delete may take it. The same signal from the old link
    // leaves the count at 1, and from the new link brings it to 0.
    emit first.sdDeleteBatch()->pathsDeleted({"a.gcode"}, false);
    EXPECT_EQ(queue->count(), 1);
    emit second.sdDeleteBatch()->pathsDeleted({"a.gcode"}, false);
    EXPECT_EQ(queue->count(), 0);

    ASSERT_TRUE(queue->enqueueSdPlotExisting("b.gcode"));
    queue::QueueProbe::setState(*queue, queue->jobs().at(0), JobState::Plotting);
    EXPECT_NE(second.sdDeleteBatch()->deleteGuard({"b.gcode"}, false), "");
    // The link outlives the queue here and its guard can still be called. An empty answer means no
    // objection, although b.gcode was refused a moment before.
    queue.reset();
    EXPECT_EQ(second.sdDeleteBatch()->deleteGuard({"b.gcode"}, false), "");
}

TEST_F(QueueLinkless, AnUploadFromTheControlsGoesPastTheQueueUnlessItsNameIsHeld)
{
    const QString held = writeSource("a.gcode", "G0 X1\n");
    const QString free = writeSource("b.gcode", "G0 X2\n");
    {
        // With no link to pass the file to, the result is 0, the same value as for an upload held
        // back by a question.
        auto unlinked = makeQueue();
        unlinked->initialize();
        EXPECT_EQ(unlinked->uploadFileFromControls(free, ""), 0u);
    }

    RecordingLink link;
    auto queue = makeQueue();
    queue->setNetworkManager(&link);
    queue->initialize();
    ASSERT_TRUE(queue->enqueueSdPlotExisting("a.gcode"));
    QSignalSpy question(queue.get(), &queue::RvVantorJobQueue::replaceQueuedFileConfirmationRequired);

    // Into the card's root, a held name is the queue's to answer, whether
    // given as a path or as a file URL.
    EXPECT_EQ(queue->uploadFileFromControls(held, "/"), 0u);
    ASSERT_EQ(question.count(), 1);
    // Each question is answered by the id it carries before the next upload is tried.
    queue->declineReplaceQueued(question.at(0).at(1).toUuid());
    EXPECT_EQ(queue->uploadFileFromControls(QUrl::fromLocalFile(held).toString(), ""), 0u);
    EXPECT_EQ(question.count(), 2);
    queue->declineReplaceQueued(question.at(1).at(1).toUuid());
    EXPECT_TRUE(link.requests.isEmpty());
    EXPECT_FALSE(link.autoUploadRequested());

    // A sub-folder never asks the queue; the source goes on as given.
    const QString url = QUrl::fromLocalFile(held).toString();
    // The queue holds a.gcode in the card's root, so the same name under /jobs/ is another file
    // and goes to the link at once.
    EXPECT_EQ(queue->uploadFileFromControls(url, "/jobs/"), 42u);
    EXPECT_EQ(question.count(), 2);
    EXPECT_TRUE(link.autoUploadRequested());
    ASSERT_EQ(link.requests.size(), 1);
    EXPECT_EQ(link.requests.at(0).sourcePath, url);
    EXPECT_EQ(link.requests.at(0).destRelDir, "/jobs/");
    EXPECT_EQ(link.requests.at(0).transport, rv::plotter::RequestedTransport::Auto);
    EXPECT_EQ(link.requests.at(0).origin, rv::plotter::UploadOrigin::UserSingle);
    // A name no job holds goes to the root without a question, which makes the second request.
    EXPECT_EQ(queue->uploadFileFromControls(free, ""), 42u);
    EXPECT_EQ(link.requests.size(), 2);
    // Only the job queued at the start is left: uploads from the controls create none.
    EXPECT_EQ(queue->count(), 1);
}

}  // namespace
}  // namespace rv::test
