/*
 * Writes coordinates and feeds as trimmed fixed-point text and colours as hexadecimal; the
 * coordinate functions all go through one that first flattens values near zero.
 */
#include "gcodecore/GCodeNumbers.h"

#include "base/NumberText.h"

#include <cmath>
#include <cstdint>

namespace rvsvgcore {

namespace {

// The single-precision 0.005: coordinates up to it are written as "0".
constexpr double kCoordinateNearZero = 0.004999999888241291;

}  // namespace

std::string formatCoordinate(int precision, double value)
{
    std::string text;
    appendCoordinate(text, precision, value);
    return text;
}

void appendCoordinate(std::string &out, int precision, double value)
{
    appendCoordinateValue(out, precision, value);
}

std::optional<double> appendCoordinateValue(std::string &out, int precision, double value)
{
    // Covers both signs and ignores the precision, so 0.004 is written as zero even with three
    // decimals, and the returned value comes from the flattened number.
    if (std::fabs(value) <= kCoordinateNearZero)
        value = 0.0;
    return rv::base::appendFixedTrimmedValue(out, precision, value);
}

std::string formatShort(float value)
{
    std::string text;
    rv::base::appendFixedTrimmed(text, 4, static_cast<double>(value));
    return text;
}

std::string formatFeed(double value)
{
    std::string text;
    rv::base::appendFixedTrimmed(text, 1, value);
    return text;
}

std::string colorToHex(int rgb)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    // Only the low 24 bits count, so a negative int also gives six digits; 255 becomes "#0000FF".
    const auto bits = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text.push_back(kHexDigits[(bits >> shift) & 0xFu]);
    return text;
}

}  // namespace rvsvgcore
