/*
 * Runs queued tasks on a fixed set of threads. enqueue puts a task at the back of the queue and
 * wakes one worker; worker_loop takes tasks from the front and runs them outside the lock.
 * queue_mutex guards tasks, active_tasks and stop, task_available wakes workers, and all_done
 * wakes wait_all. A pool built in single-threaded mode has no workers, and switching the mode off
 * later doesn't give it some.
 */
#include "tracewright/threading/ThreadPool.h"

#include <stdexcept>

namespace tracewright::threading {

namespace {

constexpr std::size_t kFallbackThreads = 4;

std::atomic<bool> singleThreaded {false};

unsigned reportedHardwareThreads()
{
    return std::thread::hardware_concurrency();
}

std::size_t resolvedThreadCount(std::size_t requested, ThreadPool::HardwareThreadQuery hardwareThreads)
{
    if (requested > 0)
        return requested;
    // hardware_concurrency may return 0 when the count can't be determined.
    const unsigned reported = hardwareThreads();
    return reported > 0 ? reported : kFallbackThreads;
}

}  // namespace

ThreadPool::ThreadPool(std::size_t threads)
    : ThreadPool(threads, reportedHardwareThreads)
{ }

ThreadPool::ThreadPool(std::size_t threads, HardwareThreadQuery hardware_threads)
{
    if (is_single_threaded_mode())
        return;
    const std::size_t count = resolvedThreadCount(threads, hardware_threads);
    workers.reserve(count);
    try {
        for (std::size_t i = 0; i < count; ++i)
            workers.emplace_back([this] { worker_loop(); });
    } catch (...) {
        // Joinable threads must not be destroyed: stop the ones that started.
        shut_down();
        throw;
    }
}

ThreadPool::~ThreadPool()
{
    shut_down();
}

void ThreadPool::shut_down()
{
    {
        // Setting stop under the lock means a worker can't miss the wake-up between testing its
        // condition and going to sleep.
        const std::lock_guard lock(queue_mutex);
        stop = true;
    }
    task_available.notify_all();
    for (std::thread &worker : workers) {
        if (worker.joinable())
            worker.join();
    }
}

void ThreadPool::enqueue(std::function<void()> task)
{
    {
        const std::lock_guard lock(queue_mutex);
        if (stop)
            throw std::runtime_error("submit on stopped ThreadPool");
        tasks.push_back(std::move(task));
    }
    task_available.notify_one();
}

void ThreadPool::wait_all()
{
    std::unique_lock lock(queue_mutex);
    // An empty queue isn't enough, since the last task may still be running. A task that calls
    // this on its own pool waits for itself and never returns.
    all_done.wait(lock, [this] { return tasks.empty() && active_tasks == 0; });
}

void ThreadPool::worker_loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(queue_mutex);
            task_available.wait(lock, [this] { return stop || !tasks.empty(); });
            // Queued tasks are finished even after stop is set.
            if (stop && tasks.empty())
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
            // Counted under the same lock as the removal; otherwise wait_all could see an empty
            // queue and no active task while this one is about to run.
            ++active_tasks;
        }
        // A packaged task keeps its exception for the future.
        task();
        {
            const std::lock_guard lock(queue_mutex);
            --active_tasks;
        }
        all_done.notify_all();
    }
}

ThreadPool &get_global_pool()
{
    // Built on the first call, so the mode set at that moment decides whether the global pool has
    // workers.
    static ThreadPool pool(0);
    return pool;
}

void set_single_threaded_mode(bool enabled)
{
    singleThreaded = enabled;
}

bool is_single_threaded_mode()
{
    return singleThreaded;
}

}  // namespace tracewright::threading
