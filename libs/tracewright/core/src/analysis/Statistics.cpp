/*
 * Reduces a list of samples to its extremes, mean, population deviation and median, leaving the
 * caller's list in its own order.
 */
#include "analysis/Statistics.h"

#include <algorithm>
#include <cmath>

namespace tracewright::analysis {

Statistics Statistics::calculate(const std::vector<double> &values)
{
    Statistics stats;
    // Must come before the dereferences and divisions below, which need at least one sample.
    if (values.empty())
        return stats;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    stats.min = *low;
    stats.max = *high;
    const double count = static_cast<double>(values.size());
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    stats.mean = sum / count;
    double squares = 0.0;
    for (const double v : values)
        squares += (v - stats.mean) * (v - stats.mean);
    stats.std_dev = std::sqrt(squares / count);

    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // For 1, 2, 4, 9 the middle index is 2, giving (2 + 4) / 2 = 3.
    stats.median = sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    return stats;
}

}  // namespace tracewright::analysis
