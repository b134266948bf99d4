#pragma once

// The writers behind base/NumberText.h (the parsers are defined in
// NumberCore.cpp too). Private to the number text: everything else includes
// base/NumberText.h.
//
// Every writer's text equals what the C library writes in the C locale; the
// fast writers reach it without the C library and decline (return null) when
// they can't be sure.

#include "base/NumberText.h"

#include <cstddef>
#include <cstdint>

namespace rv::base::numbercore {

// Buffer sizes of the general and shortest text, and of fixed text.
constexpr std::size_t kShortTextCapacity = 64;
constexpr std::size_t kFixedTextCapacity = 512;
// Room the fast writers need.
constexpr std::size_t kFastTextCapacity = 48;

// Whether fixed text keeps the zeros that end its fraction.
enum class FractionZeros { Keep, Drop };

// "%.*f" for precisions 0 to 19 and magnitudes below 10^15 after scaling;
// with FractionZeros::Drop, trailing zeros and a trailing point dropped.
// `digits`, when given, receives the "%.*f" text's digits as one integer.
char *writeFixedFast(char *buffer, int precision, double value, FractionZeros zeros = FractionZeros::Keep,
    std::uint64_t *digits = nullptr);
// "%.6g" for 1e-5 <= |value| < 1e6 when the result has no exponent.
char *writeShortestFast(char *buffer, double value);
// snprintf of `format` (one "*" precision and one double) cut to capacity - 1
// characters, the process locale's decimal point turned back into ".".
char *writePrinted(char *buffer, std::size_t capacity, const char *format, int precision, double value);

}  // namespace rv::base::numbercore
