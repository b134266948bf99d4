#pragma once

#include <chrono>

namespace rv::gcode {

// Adds the wall-clock seconds of its lifetime to a counter.
class PhaseTimer
{
public:
    explicit PhaseTimer(double &total)
        : m_total(total)
        , m_start(std::chrono::steady_clock::now())
    { }
    ~PhaseTimer()
    {
        m_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    PhaseTimer(const PhaseTimer &) = delete;
    PhaseTimer &operator=(const PhaseTimer &) = delete;

private:
    double &m_total;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace rv::gcode
