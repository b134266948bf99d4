/*
 * Turns numbers into short text: the formatters print a fixed count of decimals through
 * formatFixed, then trimFraction cuts the zeros that carry nothing. formatGeneral goes to the text
 * engine without trimming.
 */
#include "gcodecore/NumberText.h"

#include <cmath>
#include <cstdint>

namespace rvsvgcore {

namespace {

// The single-precision 0.005: coordinates up to it are written as "0".
constexpr double kCoordinateNearZero = 0.004999999888241291;

// Trims the number that starts at `from`.
void trimFraction(std::string &text, std::size_t from = 0)
{
    // A whole number has no point, so "100" keeps its zeros. Searching from `from` matters when
    // appending: after "X1.5 Y", the earlier point would otherwise turn "100" into "1".
    if (text.find('.', from) == std::string::npos)
        return;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
}

}  // namespace

std::string formatGeneral(int precision, double value)
{
    std::string text;
    text_engine::appendGeneral(text, precision, value);
    return text;
}

std::string formatCoordinate(int precision, double value)
{
    std::string text;
    appendCoordinate(text, precision, value);
    return text;
}

void appendCoordinate(std::string &out, int precision, double value)
{
    // Zeroed before printing, so at precision 3 a value of -0.003 becomes "0".
    if (std::fabs(value) <= kCoordinateNearZero)
        value = 0.0;
    const std::size_t from = out.size();
    formatFixed(out, precision, value);
    trimFraction(out, from);
}

std::string formatShort(float value)
{
    std::string text;
    formatFixed(text, 4, static_cast<double>(value));
    trimFraction(text);
    return text;
}

std::string formatFeed(double value)
{
    std::string text;
    formatFixed(text, 1, value);
    trimFraction(text);
    return text;
}

std::string colorToHex(int rgb)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    // The unsigned cast keeps the shifts well defined for negative input: -1 gives "#FFFFFF".
    const auto bits = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text.push_back(kHexDigits[(bits >> shift) & 0xFu]);
    return text;
}

}  // namespace rvsvgcore
