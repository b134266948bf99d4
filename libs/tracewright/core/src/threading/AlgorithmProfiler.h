#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tracewright::threading {

// One recorded step of an algorithm.
struct TimingEntry
{
    std::string name;
    double duration_ms = 0.0;
    std::size_t iterations = 0;  // 0 unless recorded by record_iteration
};

// Named step timings of one algorithm, reported as a table. Only
// record_threadsafe and clear lock; everything else belongs to one thread.
class AlgorithmProfiler
{
public:
    void record(const std::string &name, double milliseconds);
    void record_iteration(const std::string &name, std::size_t iterations, double milliseconds);
    void record_threadsafe(const std::string &name, double milliseconds);

    // Summed milliseconds per step name.
    std::map<std::string, double> get_totals() const;
    double total_duration_ms() const;
    // A table of the steps, slowest first; empty when nothing was recorded.
    std::string generate_report(const std::string &title) const;
    void clear();

private:
    std::vector<TimingEntry> entries;  // in recording order
    std::mutex mutex;
};

}  // namespace tracewright::threading
