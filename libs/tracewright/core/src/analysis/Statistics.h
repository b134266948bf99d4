#pragma once

#include <vector>

namespace tracewright::analysis {

// Summary of a list of samples; all zero for an empty list.
struct Statistics
{
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double std_dev = 0.0;  // population
    double median = 0.0;  // mean of the two middle values for an even count

    static Statistics calculate(const std::vector<double> &values);
};

}  // namespace tracewright::analysis
