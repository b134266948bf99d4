#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tracewright::support {

// Truncates toward zero. Values beyond the 32-bit range saturate and NaN reads
// 0, where a plain cast would be undefined.
inline int32_t truncate_to_int32(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

}  // namespace tracewright::support
