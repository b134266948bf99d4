#pragma once

// For the library's own files.

#include <cmath>

namespace rv::tmpl::detail {

// Not greater than the tolerance; a NaN difference is never within.
inline bool within(double difference, double tolerance)
{
    return std::abs(difference) <= tolerance;
}

}  // namespace rv::tmpl::detail
