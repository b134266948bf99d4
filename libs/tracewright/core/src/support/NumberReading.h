#pragma once

#include <string>

namespace tracewright::support {

// The longest numeric prefix of `text` after leading white space, read as the
// C library reads it (decimal, hexadecimal, "inf", "nan") but always with "."
// as the decimal separator, whatever the process locale. Throws
// std::invalid_argument when no number starts the text and std::out_of_range
// when it is outside the double range, as std::stod does.
double read_double(const std::string &text);

}  // namespace tracewright::support
