// The queue panel's controls that need no plotter: reordering with plot now,
// what a displaced job keeps, and removing failed jobs.
#include <QFileInfo>
#include <QSignalSpy>

#include "QueueFixture.h"

namespace rv::test {
namespace {

// Drives the queue with no link behind it. The helpers queue jobs at the end of the list, the
// probe puts them in the states a plotter or a generation would have brought, and the tests
// compare the order in memory with the one in the index on disk.
class QueueControls : public QueueFixture
{
protected:
    void SetUp() override
    {
        queue = startQueue();
        csv = writeSource("rows.csv", "name,n\nAda,1\n");
    }

    queue::RvVantorJob *mergeJob(const QString &name)
    {
        queue->enqueueCsvOnly(csv, false, "", name);
        return queue->jobs().constLast();
    }

    // Writes a source file named after the job, so two jobs never share one. EXPECT is used
    // because an ASSERT can't return from a function that gives a value.
    queue::RvVantorJob *uploadJob(const QString &name)
    {
        EXPECT_TRUE(queue->enqueueGCodeUpload(writeSource(name + ".gcode", "G0\n"), false, name));
        queue::RvVantorJob *job = queue->jobs().constLast();
        return job;
    }

    QStringList names() const
    {
        QStringList list;
        for (const queue::RvVantorJob *job : queue->jobs())
            list << job->jobName;
        return list;
    }

    std::unique_ptr<queue::RvVantorJobQueue> queue;
    QString csv;
};

// The order starts as active, upload, merge, moved. Each plotNow puts its job right behind the
// active one, and what the displaced job loses depends on its kind.
TEST_F(QueueControls, PlotNowTakesAMergeJobsHeadStartButNotAnUploadsPayload)
{
    queue::RvVantorJob *active = mergeJob("active");
    queue::RvVantorJob *upload = uploadJob("upload");
    queue::RvVantorJob *merge = mergeJob("merge");
    // The head start under test: a merge job whose G-code was generated ahead. It can be dropped,
    // since the job can generate it again.
    merge->payloadReady = true;
    merge->generatedGCodePath = "/tmp/merge.nc";
    queue::RvVantorJob *moved = mergeJob("moved");
    // The active job is the fixed point of the reordering, so "active" stays first in each list
    // below.
    queue::QueueProbe::record(*queue).activeJob = active;
    // Waiting, so that nothing is generated ahead meanwhile.
    queue::QueueProbe::setState(*queue, active, JobState::WaitingForPlotter);
    queue::QueueProbe::setState(*queue, upload, JobState::Queued);
    upload->payloadReady = true;

    // The upload was next: it keeps its payload, or it would be sent to
    // generation of whatever document is open.
    queue->plotNow(moved->id);
    EXPECT_EQ(names(), (QStringList {"active", "moved", "upload", "merge"}));
    EXPECT_TRUE(upload->payloadReady);

    queue->plotNow(merge->id);
    EXPECT_EQ(names(), (QStringList {"active", "merge", "moved", "upload"}));
    EXPECT_TRUE(merge->payloadReady) << "the moved job keeps what it has";
    // Now merge is the job displaced from the next place, so its ready flag and its path are both
    // cleared.
    queue->plotNow(moved->id);
    EXPECT_FALSE(merge->payloadReady);
    EXPECT_TRUE(merge->generatedGCodePath.isEmpty());
    EXPECT_EQ(indexOrder(), ids(*queue));

    // The job already next: only the order is rewritten.
    QSignalSpy changed(queue.get(), &queue::RvVantorJobQueue::changed);
    queue->plotNow(moved->id);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(names(), (QStringList {"active", "moved", "merge", "upload"}));
}

TEST_F(QueueControls, FailedJobsAreDismissedOneByOneOrTogether)
{
    queue::RvVantorJob *a = mergeJob("a");
    queue::RvVantorJob *b = mergeJob("b");
    queue::RvVantorJob *c = mergeJob("c");
    for (queue::RvVantorJob *job : {a, b})
        queue::QueueProbe::setState(*queue, job, JobState::Failed);
    // The jobs are destroyed when dismissed, so their ids are kept for the folder checks.
    const QUuid aId = a->id;
    const QUuid bId = b->id;
    const int toastsBefore = toasts.size();

    // The third job has not failed, so neither call may touch it: it stays queued and its retry
    // count stays 0.
    queue->dismissFailed(c->id);
    queue->retry(c->id);
    EXPECT_EQ(queue->count(), 3) << "only failed jobs are dismissed or retried";
    EXPECT_EQ(c->retryCount, 0);

    queue->dismissFailed(aId);
    EXPECT_EQ(names(), (QStringList {"b", "c"}));
    EXPECT_FALSE(QFileInfo::exists(folderOf(aId)));
    // Only b is still failed at this point; c survives.
    queue->clearAllFailed();
    EXPECT_EQ(names(), QStringList {"c"});
    EXPECT_FALSE(QFileInfo::exists(folderOf(bId)));
    EXPECT_EQ(indexOrder(), ids(*queue));
    EXPECT_EQ(toasts.size(), toastsBefore);
    EXPECT_EQ(queue->uploadAllReady(0), 0);
}

}  // namespace
}  // namespace rv::test
