#pragma once

#include <string>

namespace tracewright::support {

// Fixed-point text with the given number of decimals and a "." as the decimal
// separator whatever the process locale (the host application switches
// LC_NUMERIC, which printf and std::to_string follow).
std::string format_fixed(double value, int decimals);

}  // namespace tracewright::support
