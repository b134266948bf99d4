/*
 * Measures its own lifetime on the steady clock, which changes of the system time don't affect,
 * and reports from the destructor, so the profiler has to outlive the timer.
 */
#include "threading/ScopedTimer.h"

#include "threading/AlgorithmProfiler.h"

#include <utility>

namespace tracewright::threading {

ScopedTimer::ScopedTimer(std::string name, AlgorithmProfiler *profiler)
    : name(std::move(name))
    , start(std::chrono::steady_clock::now())
    , profiler(profiler)
{ }

ScopedTimer::~ScopedTimer()
{
    if (!profiler)
        return;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    profiler->record_threadsafe(name, elapsed.count());
}

}  // namespace tracewright::threading
