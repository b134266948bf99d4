/*
 * Collects step timings as a flat list and sums them up when asked. The recording methods append
 * one entry per call, and get_totals, total_duration_ms and generate_report each walk the whole
 * list again. Worker threads may add entries through record_threadsafe, but the reading methods
 * take no lock, so they have to wait until those threads are done.
 */
#include "threading/AlgorithmProfiler.h"

#include "base/NumberText.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <utility>

namespace tracewright::threading {

namespace {

constexpr int kNameColumn = 40;
constexpr int kTimeColumn = 12;
constexpr int kShareColumn = 9;  // plus the "%" sign
constexpr int kCountColumn = 12;
// The columns take 40 + 12 + 10 + 12 = 74 characters, so the rules reach two past them.
constexpr std::size_t kRuleWidth = 76;

struct StepTotal
{
    std::string name;
    double milliseconds = 0.0;
    std::size_t records = 0;
};

std::string oneDecimal(double value)
{
    return rv::base::formatFixedDecimals(1, value);
}

}  // namespace

void AlgorithmProfiler::record(const std::string &name, double milliseconds)
{
    entries.push_back({name, milliseconds, 0});
}

void AlgorithmProfiler::record_iteration(const std::string &name, std::size_t iterations, double milliseconds)
{
    entries.push_back({name, milliseconds, iterations});
}

void AlgorithmProfiler::record_threadsafe(const std::string &name, double milliseconds)
{
    // record takes no lock itself, which is why it can be called with this non-recursive mutex
    // held.
    const std::lock_guard lock(mutex);
    record(name, milliseconds);
}

std::map<std::string, double> AlgorithmProfiler::get_totals() const
{
    std::map<std::string, double> totals;
    for (const TimingEntry &entry : entries)
        totals[entry.name] += entry.duration_ms;
    return totals;
}

double AlgorithmProfiler::total_duration_ms() const
{
    double total = 0.0;
    for (const TimingEntry &entry : entries)
        total += entry.duration_ms;
    return total;
}

std::string AlgorithmProfiler::generate_report(const std::string &title) const
{
    if (entries.empty())
        return {};

    std::map<std::string, StepTotal> byName;
    for (const TimingEntry &entry : entries) {
        // A step's first entry creates its total at zero; later entries with the same name add to
        // it.
        StepTotal &step = byName[entry.name];
        step.name = entry.name;
        step.milliseconds += entry.duration_ms;
        ++step.records;
    }
    std::vector<StepTotal> steps;
    double total = 0.0;
    for (auto &[name, step] : byName) {
        total += step.milliseconds;
        // Moving leaves byName with emptied values, so from here on steps is the list to read.
        steps.push_back(std::move(step));
    }
    // Equal times keep name order.
    std::stable_sort(steps.begin(), steps.end(),
        [](const StepTotal &a, const StepTotal &b) { return a.milliseconds > b.milliseconds; });

    // Only strings and integers pass through the stream, so its locale can't
    // change a decimal point.
    std::ostringstream out;
    const std::string equalsRule(kRuleWidth, '=');
    const std::string dashRule(kRuleWidth, '-');
    out << "\n[" << title << "] Profiling Report:\n" << equalsRule << '\n';
    // setw holds for one item while left and right stay in force, so both are set again for each
    // row. A name longer than its column isn't cut but pushes the rest of its row to the right.
    out << std::left << std::setw(kNameColumn) << "Step" << std::right << std::setw(kTimeColumn)
        << "Time (ms)" << std::setw(kShareColumn + 1) << "%Total" << std::setw(kCountColumn) << "Iterations"
        << '\n';
    out << dashRule << '\n';
    for (const StepTotal &step : steps) {
        // Steps of 30 ms and 10 ms get 75.0 and 25.0. When all times are zero the shares print as
        // 0.0 instead of dividing by zero.
        const double share = total != 0.0 ? step.milliseconds / total * 100.0 : 0.0;
        out << std::left << std::setw(kNameColumn) << step.name << std::right << std::setw(kTimeColumn)
            << oneDecimal(step.milliseconds) << std::setw(kShareColumn) << oneDecimal(share) << '%'
            << std::setw(kCountColumn) << step.records << '\n';
    }
    out << dashRule << '\n';
    out << std::left << std::setw(kNameColumn) << "TOTAL" << std::right << std::setw(kTimeColumn)
        << oneDecimal(total) << std::setw(kShareColumn) << "100"
        << "%\n";
    out << equalsRule << '\n';
    return out.str();
}

void AlgorithmProfiler::clear()
{
    const std::lock_guard lock(mutex);
    entries.clear();
}

}  // namespace tracewright::threading
