#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "tracewright/export.h"

namespace tracewright::threading {

// A fixed set of worker threads taking tasks first in, first out. With no
// workers (single-threaded mode) every task runs inline in `submit`.
class TRACEWRIGHT_API ThreadPool
{
public:
    using HardwareThreadQuery = unsigned (*)();

    // 0 threads: as many as the hardware reports, 4 when it reports none. No
    // workers at all while the single-threaded switch is on.
    explicit ThreadPool(std::size_t threads = 0);
    ThreadPool(std::size_t threads, HardwareThreadQuery hardware_threads);
    // Runs every queued task, then joins the workers.
    ~ThreadPool();

    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    // Queues f(args...) and returns its future; the task's result or
    // exception reaches the future. Throws std::runtime_error once the pool is
    // shutting down. Callers wait for their futures before the process exits
    // (the global pool is destroyed at exit), and a task never waits on
    // futures of its own pool: with few workers that deadlocks.
    template <typename F, typename... Args>
    auto submit(F &&f, Args &&...args)
        -> std::future<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>>
    {
        using Result = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
        auto task = std::make_shared<std::packaged_task<Result()>>(
            [f = std::forward<F>(f), ... args = std::forward<Args>(args)]() mutable -> Result {
                return std::invoke(std::move(f), std::move(args)...);
            });
        std::future<Result> future = task->get_future();
        if (workers.empty()) {
            (*task)();
            return future;
        }
        enqueue([task] { (*task)(); });
        return future;
    }

    // Blocks until the queue is empty and no task runs. Never call it from a task.
    void wait_all();

    std::size_t worker_count() const { return workers.size(); }

private:
    void enqueue(std::function<void()> task);
    void worker_loop();
    void shut_down();

    std::vector<std::thread> workers;
    std::deque<std::function<void()>> tasks;
    std::mutex queue_mutex;  // guards tasks, stop and the waits
    std::condition_variable task_available;
    std::condition_variable all_done;
    bool stop = false;
    std::atomic<std::size_t> active_tasks {0};
};

// The process-wide pool, built on first use and destroyed at exit.
TRACEWRIGHT_API ThreadPool &get_global_pool();

// Decides the global pool's shape only when set before its first use.
TRACEWRIGHT_API void set_single_threaded_mode(bool enabled);
TRACEWRIGHT_API bool is_single_threaded_mode();

}  // namespace tracewright::threading
