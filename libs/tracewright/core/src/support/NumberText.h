#pragma once

#include <cstdint>
#include <string>

namespace tracewright::support {

// Number texts with a "." as the decimal separator and no grouping whatever the
// process locale (the host application switches LC_NUMERIC, which printf,
// streams imbued from it and std::to_string follow).

// Fixed-point text with the given number of decimals.
std::string format_fixed(double value, int decimals);
// The same, appended to text without a temporary (for long outputs).
void append_fixed(std::string &text, double value, int decimals);

// Shortest general form with at most the given significant digits and no
// trailing zeros, as a default-formatted stream writes it (6 digits).
std::string format_general(double value, int significant_digits = 6);

// Plain decimal integer.
std::string format_integer(int64_t value);

}  // namespace tracewright::support
