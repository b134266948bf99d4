#pragma once

// The G-code core's own number formats, built on the ground floor's
// locale-independent number text (base/NumberText.h), which the core uses
// for everything else it writes and reads.

#include <optional>
#include <string>

namespace rvsvgcore {

// G-code coordinate: fixed with the precision, trailing zeros and point removed,
// magnitudes up to the single-precision 0.005 written as "0" (never "-0").
std::string formatCoordinate(int precision, double value);
// The same, appended.
void appendCoordinate(std::string &out, int precision, double value);
// The same, returning the number the text reads as (none when the text is no plain decimal).
std::optional<double> appendCoordinateValue(std::string &out, int precision, double value);
// 4 decimals, trailing zeros and point removed (no near-zero rule: -0.00001 gives "-0").
std::string formatShort(float value);
// 1 decimal, trailing zeros and point removed.
std::string formatFeed(double value);
// "#RRGGBB" of the lowest 24 bits.
std::string colorToHex(int rgb);

}  // namespace rvsvgcore
