// The job executor: one job per event-loop turn, suspension, cancelling,
// failing jobs, shut-down and font generations.
#include "text/TextEngineExecutor.h"

#include "rvtest/MessageCapture.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Puts the one shared executor back to its start state around each test, because the instance
// outlives them all. Jobs queued through record() append their key to ran_, so a test reads what
// ran, and in which order, from that list. Jobs run only when the event loop turns, which is what
// drain() and turns() are for.
class TextEngineExecutorTest : public ::testing::Test
{
protected:
    void SetUp() override { executor().reset(); }
    void TearDown() override { executor().reset(); }

    static rv::text::TextEngineExecutor &executor() { return rv::text::TextEngineExecutor::instance(); }

    // The job writes to ran_ through the captured this, so it must not run once the fixture is
    // gone; TearDown resets the executor before that. Returns the id that enqueue gave the job.
    quint64 record(const QString &key, bool lowPriority = false)
    {
        return executor().enqueue(lowPriority, key, [this, key] { ran_.push_back(key); });
    }

    // Turns the event loop until the queue is empty, checking that no turn
    // runs more than one job.
    void drain()
    {
        // The limit of 100 turns stops a queue that never empties from hanging the test; the count
        // check after the loop reports it instead.
        for (int turn = 0; turn < 100 && executor().pendingJobCount() > 0; ++turn) {
            const std::size_t before = ran_.size();
            QCoreApplication::processEvents();
            ASSERT_LE(ran_.size(), before + 1) << "two jobs ran in one event-loop turn";
        }
        EXPECT_EQ(executor().pendingJobCount(), 0);
    }

    static void turns(int count)
    {
        for (int i = 0; i < count; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<QString> ran_;
};

TEST_F(TextEngineExecutorTest, JobsRunOnePerTurnInQueueOrder)
{
    EXPECT_EQ(record("a"), 1u);
    EXPECT_EQ(record("b"), 2u);
    EXPECT_EQ(record("c"), 3u);
    EXPECT_TRUE(ran_.empty()) << "no job runs inside enqueue";
    drain();
    EXPECT_EQ(ran_, (std::vector<QString> {"a", "b", "c"}));
}

TEST_F(TextEngineExecutorTest, FirstQueueOvertakesLowPriorityJobs)
{
    record("low1", true);
    record("low2", true);
    record("high");
    drain();
    EXPECT_EQ(ran_, (std::vector<QString> {"high", "low1", "low2"}));
}

TEST_F(TextEngineExecutorTest, NothingRunsUntilTheOutermostSuspendScopeEnds)
{
    {
        rv::text::TextEngineExecutor::SuspendScope outer;
        record("a");
        {
            rv::text::TextEngineExecutor::SuspendScope inner;
            EXPECT_TRUE(rv::text::TextEngineExecutor::isSuspended());
        }
        // Five turns would be enough to run the one job if the end of the inner scope had already
        // lifted the suspension.
        turns(5);
        EXPECT_TRUE(ran_.empty());
        EXPECT_TRUE(rv::text::TextEngineExecutor::isSuspended());
    }
    EXPECT_FALSE(rv::text::TextEngineExecutor::isSuspended());
    drain();
    EXPECT_EQ(ran_, (std::vector<QString> {"a"}));
}

TEST_F(TextEngineExecutorTest, CancelRemovesOnlyThatKeyFromBothQueues)
{
    record("keep1");
    record("drop");
    record("drop", true);
    record("keep2", true);
    record("keep3");
    executor().cancelJobsForKey("drop");
    // Five jobs less the two named "drop", one from each queue, leaves three. keep2 waits in the
    // low-priority queue, so it runs after keep3 although it was queued first.
    EXPECT_EQ(executor().pendingJobCount(), 3);
    drain();
    EXPECT_EQ(ran_, (std::vector<QString> {"keep1", "keep3", "keep2"}));
}

TEST_F(TextEngineExecutorTest, AThrowingJobIsLoggedAndTheNextStillRuns)
{
    rv::test::MessageCapture capture;
    executor().enqueue(false, "box", [] { throw std::runtime_error("E"); });
    // An int has no what() text, so the log can only say that something other than a std exception
    // was thrown.
    executor().enqueue(false, "odd", [] { throw 42; });
    record("after");
    drain();
    EXPECT_EQ(ran_, (std::vector<QString> {"after"}));
    const QStringList messages = capture.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_EQ(messages[0], "TextEngineExecutor: job 1 for box threw: E");
    EXPECT_EQ(messages[1], "TextEngineExecutor: job 2 for odd threw a non-std exception");
    EXPECT_TRUE(capture.contains("rivvel.svg: TextEngineExecutor"));
}

TEST_F(TextEngineExecutorTest, AfterQuitNothingIsQueuedAndWaitingJobsNeverRun)
{
    record("waiting");
    record("waiting");
    // Raises the signal by name without ending the application. The direct connection delivers it
    // inside this call, so the queue can be checked on the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(executor().pendingJobCount(), 0);
    // Zero marks a refused job; accepted ones are numbered from 1.
    EXPECT_EQ(record("late"), 0u);
    turns(5);
    EXPECT_TRUE(ran_.empty());
}

TEST_F(TextEngineExecutorTest, FontGenerationRisesByOneAndIsAnnounced)
{
    QSignalSpy spy(&executor(), &rv::text::TextEngineExecutor::fontGenerationChanged);
    executor().bumpFontGeneration();
    executor().bumpFontGeneration();
    ASSERT_EQ(spy.size(), 2);
    // The signal carries the new generation. Counting starts at 0 after a reset, so two bumps
    // announce 1 and then 2.
    EXPECT_EQ(spy[0][0].toULongLong(), 1u);
    EXPECT_EQ(spy[1][0].toULongLong(), 2u);
    EXPECT_EQ(executor().fontGeneration(), 2u);
}

}  // namespace
