#include "gcodecore/NumberText.h"

#include "text_engine/NumberCore.h"

#include <cmath>
#include <cstdint>

namespace rvsvgcore {

namespace {

using namespace text_engine::numbercore;

// The single-precision 0.005: coordinates up to it are written as "0".
constexpr double kCoordinateNearZero = 0.004999999888241291;

void trimFraction(std::string &text)
{
    if (text.find('.') == std::string::npos)
        return;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
}

}  // namespace

locale_t cLocale()
{
    static const locale_t locale
        = createCNumericLocale("rvsvgcore: unable to create the C locale for number parsing");
    return locale;
}

ParsedNumber parseNumber(std::string_view text)
{
    const text_engine::NumberPrefix parsed = parsePrefix(text, cLocale);
    return {parsed.value, static_cast<std::uint64_t>(parsed.consumed), parsed.outOfRange};
}

double stod(std::string_view text, std::size_t *index)
{
    return parseDoubleOrThrow(text, index, cLocale);
}

float stof(std::string_view text, std::size_t *index)
{
    return parseFloatOrThrow(text, index, cLocale);
}

std::optional<double> tryParseNumber(std::string_view text, std::size_t *index)
{
    const ParsedNumber parsed = parseNumber(text);
    if (parsed.outOfRange || parsed.consumed == 0)
        return std::nullopt;
    if (index)
        *index = parsed.consumed;
    return parsed.value;
}

void formatFixed(std::string &out, int precision, double value)
{
    char buffer[kFixedTextCapacity];
    char *end = writeFixedFast(buffer, precision, value);
    if (!end)
        end = writePrinted(buffer, sizeof(buffer), "%.*f", precision, value);
    out.append(buffer, end);
}

void formatShortest(std::string &out, double value)
{
    char buffer[kShortTextCapacity];
    char *end = writeShortestFast(buffer, value);
    if (!end)
        end = writePrinted(buffer, sizeof(buffer), "%.*g", 6, value);
    out.append(buffer, end);
}

std::string formatGeneral(int precision, double value)
{
    char buffer[kShortTextCapacity];
    return {buffer, writePrinted(buffer, sizeof(buffer), "%.*g", precision, value)};
}

std::string formatCoordinate(int precision, double value)
{
    if (std::fabs(value) <= kCoordinateNearZero)
        value = 0.0;
    std::string text;
    formatFixed(text, precision, value);
    trimFraction(text);
    return text;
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
    const auto bits = static_cast<std::uint32_t>(rgb) & 0xFFFFFFu;
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        text.push_back(kHexDigits[(bits >> shift) & 0xFu]);
    return text;
}

}  // namespace rvsvgcore
