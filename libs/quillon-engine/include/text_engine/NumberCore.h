#pragma once

// The number reading and writing machinery behind the text engine's number
// text and the G-code core's number text: one implementation, wrapped by each
// library under its own names, messages and C locale object. Not part of the
// engine's own interface; use text_engine/NumberText.h there.
//
// Every writer's text equals what the C library writes in the C locale; the
// fast writers reach it without the C library and decline (return null) when
// they can't be sure.

#include "text_engine/NumberText.h"

#include <cstddef>
#include <locale.h>
#include <string_view>

namespace text_engine::numbercore {

// Gives the caller's numeric "C" locale; called only when the C library is needed.
using LocaleSource = locale_t (*)();

// Buffer sizes of the general and shortest text, and of fixed text.
constexpr std::size_t kShortTextCapacity = 64;
constexpr std::size_t kFixedTextCapacity = 512;
// Room the fast writers need.
constexpr std::size_t kFastTextCapacity = 48;

// A locale with only the numeric category set to "C". When it can't be made,
// writes `failureMessage` and a line feed to standard error and aborts.
locale_t createCNumericLocale(const char *failureMessage);

// Tab, line feed, vertical tab, form feed, carriage return and space at the start.
std::size_t countLeadingBlanks(std::string_view text);

// A plain decimal number at the very start (no blanks, no inf, nan or hex
// spellings), correctly rounded; consumed 0 when there is none.
NumberPrefix parseDecimal(std::string_view text, LocaleSource locale);

// The longest number at the start of the text, as strtod reads it in the C locale.
NumberPrefix parsePrefix(std::string_view text, LocaleSource locale);

// Throwing forms with the messages "stod: out of range", "stod: no conversion",
// "stof: no conversion" and "stof: out of range".
double parseDoubleOrThrow(std::string_view text, std::size_t *consumed, LocaleSource locale);
float parseFloatOrThrow(std::string_view text, std::size_t *consumed, LocaleSource locale);

// "%.*f" for precisions 0 to 19 and magnitudes below 10^15 after scaling.
char *writeFixedFast(char *buffer, int precision, double value);
// "%.6g" for 1e-5 <= |value| < 1e6 when the result has no exponent.
char *writeShortestFast(char *buffer, double value);
// snprintf of `format` (one "*" precision and one double) cut to capacity - 1
// characters, the process locale's decimal point turned back into ".".
char *writePrinted(char *buffer, std::size_t capacity, const char *format, int precision, double value);

}  // namespace text_engine::numbercore
