#pragma once

// The writers behind text_engine/NumberText.h (the parsers are defined in
// NumberCore.cpp too). Private to the engine: everything else uses the public
// header.
//
// Every writer's text equals what the C library writes in the C locale; the
// fast writers reach it without the C library and decline (return null) when
// they can't be sure.

#include "text_engine/NumberText.h"

#include <cstddef>
#include <cstdint>

namespace text_engine::numbercore {

// Buffer sizes of the general and shortest text, and of fixed text.
constexpr std::size_t kShortTextCapacity = 64;
constexpr std::size_t kFixedTextCapacity = 512;
// Room the fast writers need.
constexpr std::size_t kFastTextCapacity = 48;

// Writes n so that it ends at end, with at least minDigits digits (from the
// two-digit table); returns the first character.
char *writeDigitsBackwards(char *end, std::uint64_t n, int minDigits);

// "%.*f" for precisions 0 to 19 and magnitudes below 10^15 after scaling.
char *writeFixedFast(char *buffer, int precision, double value);
// "%.6g" for 1e-5 <= |value| < 1e6 when the result has no exponent.
char *writeShortestFast(char *buffer, double value);
// snprintf of `format` (one "*" precision and one double) cut to capacity - 1
// characters, the process locale's decimal point turned back into ".".
char *writePrinted(char *buffer, std::size_t capacity, const char *format, int precision, double value);

}  // namespace text_engine::numbercore
