#pragma once

#include <chrono>
#include <string>

namespace tracewright::threading {

class AlgorithmProfiler;

// Records the time from construction to destruction under `name` in the
// profiler (thread-safe); does nothing with a null profiler.
class ScopedTimer
{
public:
    ScopedTimer(std::string name, AlgorithmProfiler *profiler);
    ~ScopedTimer();

    ScopedTimer(const ScopedTimer &) = delete;
    ScopedTimer &operator=(const ScopedTimer &) = delete;

private:
    std::string name;
    std::chrono::steady_clock::time_point start;
    AlgorithmProfiler *profiler;
};

}  // namespace tracewright::threading
