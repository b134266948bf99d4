#pragma once

// Number text that never depends on the process locale: "." as the decimal
// point, no grouping. G-code, comments and plot-object files are written and
// read through these functions only. The reading and the general writers are
// the text engine's; the G-code formats below are the core's own.

#include "text_engine/NumberText.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rvsvgcore {

// `value`, `consumed` (leading white space included; 0 means no number) and
// `outOfRange` (the C library reported overflow or underflow).
using ParsedNumber = text_engine::NumberPrefix;

// The process-wide numeric "C" locale, created on first use and never freed.
using text_engine::cLocale;
// Throwing twins: std::invalid_argument "stod: no conversion" / "stof: no conversion",
// std::out_of_range "stod: out of range" / "stof: out of range". The index receives
// the consumed count, leading white space included.
using text_engine::stod;
using text_engine::stof;

// Reads the longest number at the start of the text as strtod does in the C
// locale (decimal, hexadecimal, inf and nan spellings). Never throws.
inline ParsedNumber parseNumber(std::string_view text)
{
    return text_engine::parseNumberPrefix(text);
}

// Empty when nothing was read or the value is out of range.
inline std::optional<double> tryParseNumber(std::string_view text, std::size_t *index = nullptr)
{
    return text_engine::tryParseDouble(text, index);
}

// Appends exactly what "%.*f" writes in the C locale.
inline void formatFixed(std::string &out, int precision, double value)
{
    text_engine::appendFixedDecimals(out, precision, value);
}

// Appends exactly what "%.6g" writes in the C locale.
inline void formatShortest(std::string &out, double value)
{
    text_engine::appendGeneral(out, 6, value);
}

// "%.*g" in the C locale, at most 63 characters.
std::string formatGeneral(int precision, double value);

// G-code coordinate: fixed with the precision, trailing zeros and point removed,
// magnitudes up to the single-precision 0.005 written as "0" (never "-0").
std::string formatCoordinate(int precision, double value);
// The same, appended.
void appendCoordinate(std::string &out, int precision, double value);
// 4 decimals, trailing zeros and point removed (no near-zero rule: -0.00001 gives "-0").
std::string formatShort(float value);
// 1 decimal, trailing zeros and point removed.
std::string formatFeed(double value);
// "#RRGGBB" of the lowest 24 bits.
std::string colorToHex(int rgb);

}  // namespace rvsvgcore
