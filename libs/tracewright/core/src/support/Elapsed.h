#pragma once

#include <chrono>

namespace tracewright::support {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds since `start`, from the clock's nanoseconds: the unit of every
// stage timing.
inline double milliseconds_since(SteadyClock::time_point start)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - start);
    return static_cast<double>(elapsed.count()) / 1'000'000.0;
}

}  // namespace tracewright::support
