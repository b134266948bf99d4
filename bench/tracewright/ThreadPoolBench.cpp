/*
 * Times handing many tiny tasks to a ThreadPool, so the pool's own overhead dominates.
 */
#include <benchmark/benchmark.h>

#include "tracewright/threading/ThreadPool.h"

#include <atomic>
#include <thread>

using tracewright::threading::ThreadPool;

namespace {

constexpr int kTasks = 10'000;

// Submitting 10,000 tiny tasks and waiting for all of them.
void BM_SubmitAndWait(benchmark::State &state)
{
    // Created before the loop, so starting the workers isn't timed.
    ThreadPool pool(static_cast<std::size_t>(state.range(0)));
    std::atomic<int> counter {0};
    for (auto _ : state) {
        // Relaxed order is enough, as the tasks share nothing but this count. They hold it by
        // reference, so wait_all() must return before it goes out of scope.
        for (int i = 0; i < kTasks; ++i)
            pool.submit([&counter] { counter.fetch_add(1, std::memory_order_relaxed); });
        pool.wait_all();
    }
    benchmark::DoNotOptimize(counter.load());
    state.SetItemsProcessed(state.iterations() * kTasks);
}

}  // namespace

BENCHMARK(BM_SubmitAndWait)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond);
