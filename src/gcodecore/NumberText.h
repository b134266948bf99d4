#pragma once

// Number text that never depends on the process locale: "." as the decimal
// point, no grouping. G-code, comments and plot-object files are written and
// read through these functions only.

#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace rvsvgcore {

struct ParsedNumber
{
    double value = 0.0;
    // Characters taken from the text, leading white space included; 0 means no number.
    std::uint64_t consumed = 0;
    // The C library reported a range error (overflow or underflow).
    bool outOfRange = false;
};

// The process-wide numeric "C" locale, created on first use and never freed.
// Aborts the process when it cannot be created.
locale_t cLocale();

// Reads the longest number at the start of the text as strtod does in the C
// locale (decimal, hexadecimal, inf and nan spellings). Never throws.
ParsedNumber parseNumber(std::string_view text);

// Throwing twins: std::invalid_argument "stod: no conversion" / "stof: no conversion",
// std::out_of_range "stod: out of range" / "stof: out of range". The index receives
// the consumed count, leading white space included.
double stod(std::string_view text, std::size_t *index = nullptr);
float stof(std::string_view text, std::size_t *index = nullptr);

// Empty when nothing was read or the value is out of range.
std::optional<double> tryParseNumber(std::string_view text, std::size_t *index = nullptr);

// Appends exactly what "%.*f" writes in the C locale.
void formatFixed(std::string &out, int precision, double value);
// Appends exactly what "%.6g" writes in the C locale.
void formatShortest(std::string &out, double value);
// "%.*g" in the C locale, at most 63 characters.
std::string formatGeneral(int precision, double value);

// G-code coordinate: fixed with the precision, trailing zeros and point removed,
// magnitudes up to the single-precision 0.005 written as "0" (never "-0").
std::string formatCoordinate(int precision, double value);
// 4 decimals, trailing zeros and point removed (no near-zero rule: -0.00001 gives "-0").
std::string formatShort(float value);
// 1 decimal, trailing zeros and point removed.
std::string formatFeed(double value);
// "#RRGGBB" of the lowest 24 bits.
std::string colorToHex(int rgb);

}  // namespace rvsvgcore
