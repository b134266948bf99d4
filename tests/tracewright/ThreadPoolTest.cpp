/*
 * Exercises ThreadPool: how many workers it starts, how results and exceptions travel through the
 * futures, and what waiting, destruction and the single-threaded switch guarantee. Tasks mostly
 * report through counters or flags owned by the test, so each of these must outlive the tasks that
 * refer to it.
 */
#include <gtest/gtest.h>

#include "tracewright/threading/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace tracewright::threading;
using namespace std::chrono_literals;

namespace {

// Replaces the query for the number of hardware threads, which by the C++ standard may return 0
// when the number is unknown.
unsigned reportsNone()
{
    return 0;
}

unsigned reportsSix()
{
    return 6;
}

// Restores the process-wide switch after a test that sets it.
class SingleThreadedSwitch
{
public:
    explicit SingleThreadedSwitch(bool enabled)
        : previous_(is_single_threaded_mode())
    {
        set_single_threaded_mode(enabled);
    }
    ~SingleThreadedSwitch() { set_single_threaded_mode(previous_); }

private:
    bool previous_;
};

}  // namespace

TEST(ThreadPool, WorkerCount)
{
    // A requested count of 0 means "use the reported number", and if that is 0 as well, the pool
    // falls back to 4. An explicit count wins over the report.
    EXPECT_EQ(ThreadPool(0, reportsNone).worker_count(), 4u);
    EXPECT_EQ(ThreadPool(0, reportsSix).worker_count(), 6u);
    EXPECT_EQ(ThreadPool(3, reportsNone).worker_count(), 3u);
    EXPECT_GE(ThreadPool().worker_count(), 1u);
}

TEST(ThreadPool, FuturesCarryResultsAndExceptions)
{
    ThreadPool pool(2);
    auto sum
        = pool.submit([](int a, const std::string &b) { return a + static_cast<int>(b.size()); }, 40, "ab");
    // A unique_ptr can't be copied, so this works only if submit moves its arguments all the way
    // into the task.
    auto movedIn
        = pool.submit([](std::unique_ptr<int> value) { return *value * 2; }, std::make_unique<int>(21));
    auto failing = pool.submit([]() -> int { throw std::domain_error("task failed"); });
    auto afterFailure = pool.submit([] { return 7; });
    EXPECT_EQ(sum.get(), 42);
    EXPECT_EQ(movedIn.get(), 42);
    EXPECT_THROW(failing.get(), std::domain_error);
    // The worker went on after the exception.
    EXPECT_EQ(afterFailure.get(), 7);
}

TEST(ThreadPool, WaitAllReturnsOnceEveryTaskHasRun)
{
    ThreadPool pool(3);
    pool.wait_all();  // idle: returns at once

    std::atomic<int> done {0};
    for (int i = 0; i < 60; ++i) {
        // The returned future is dropped and doesn't wait for its task, so wait_all alone must
        // ensure that all 60 have run.
        pool.submit([&done] {
            std::this_thread::sleep_for(1ms);
            ++done;
        });
    }
    pool.wait_all();
    EXPECT_EQ(done.load(), 60);
}

TEST(ThreadPool, DestructionRunsQueuedTasksFirst)
{
    std::atomic<int> done {0};
    {
        // With a single worker and 20 sleeping tasks, most are still queued when the block ends
        // and the destructor starts.
        ThreadPool pool(1);
        for (int i = 0; i < 20; ++i) {
            pool.submit([&done] {
                std::this_thread::sleep_for(1ms);
                ++done;
            });
        }
    }
    EXPECT_EQ(done.load(), 20);
}

TEST(ThreadPool, SubmitOnAStoppedPoolThrows)
{
    std::string message;
    {
        ThreadPool pool(1);
        // Keeps submitting from inside the pool until the destructor has stopped it.
        pool.submit([&pool, &message] {
            // Ends only because the destructor marks the pool as stopped while this task is still
            // running; the next submit then throws.
            for (;;) {
                try {
                    pool.submit([] {});
                } catch (const std::runtime_error &error) {
                    message = error.what();
                    return;
                }
                std::this_thread::yield();
            }
        });
    }
    // Reading the text without a lock is sound here, since the pool is gone and its worker has
    // finished writing.
    EXPECT_EQ(message, "submit on stopped ThreadPool");
}

TEST(ThreadPool, SingleThreadedSwitchRunsTasksInline)
{
    // Declared before the pool, so the pool is destroyed while the switch is still on.
    const SingleThreadedSwitch singleThreaded(true);
    ThreadPool pool(4);
    // The switch overrides the 4 that was asked for.
    EXPECT_EQ(pool.worker_count(), 0u);
    std::thread::id ranOn;
    auto future = pool.submit([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Even when run inline, the exception goes into the future and doesn't escape from submit.
    auto failing = pool.submit([] { throw std::runtime_error("inline failure"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
    pool.wait_all();
}

// The global pool takes its shape on first use, so this runs in a fresh process.
TEST(ThreadPoolDeathTest, SwitchBeforeFirstUseGivesAGlobalPoolWithoutWorkers)
{
    // This style starts the test program anew for the child, so no earlier test can have created
    // the global pool there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            set_single_threaded_mode(true);
            ThreadPool &pool = get_global_pool();
            set_single_threaded_mode(false);  // too late to change the pool
            bool ran = false;
            auto future = pool.submit([&ran] { ran = true; });
            const bool inline_run = ran && future.wait_for(0s) == std::future_status::ready;
            std::exit(pool.worker_count() == 0 && &pool == &get_global_pool() && inline_run ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
