/*
 * Splits a length into number and unit and converts it through one table of factors to pixels, and
 * from there to millimetres. Failure at an earlier step passes through as an empty optional.
 */
#include "template/Lengths.h"

#include "template/AsciiText.h"

#include "base/NumberText.h"

#include <array>
#include <cmath>

namespace rv::tmpl {

namespace {

struct UnitFactor
{
    std::string_view unit;
    double factor;
    bool absolute;
};

// Looked up by exact match, so units must be in lower case, as splitNumberUnit delivers them. The
// flag marks units with a fixed physical size; px and no unit depend on the drawing's scale.
constexpr std::array<UnitFactor, 8> kUnits = {{
    {"", 1.0, false},
    {"px", 1.0, false},
    {"pt", 4.0 / 3.0, true},
    {"pc", 16.0, true},
    {"mm", 96.0 / 25.4, true},
    {"cm", 96.0 / 2.54, true},
    {"in", 96.0, true},
    {"q", 96.0 / 101.6, true},
}};

const UnitFactor *findUnit(std::string_view unit)
{
    for (const UnitFactor &entry : kUnits) {
        if (entry.unit == unit)
            return &entry;
    }
    return nullptr;
}

}  // namespace

std::optional<std::pair<double, std::string>> splitNumberUnit(std::string_view text)
{
    text = detail::trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    const rv::base::NumberPrefix number = rv::base::parseDecimalFast(text);
    // Nothing consumed means that the text does not begin with a number.
    if (number.consumed == 0 || !std::isfinite(number.value))
        return std::nullopt;
    std::string unit(detail::trimBlanks(text.substr(number.consumed)));
    for (char &c : unit)
        c = detail::asciiLower(c);
    return std::pair {number.value, std::move(unit)};
}

std::optional<double> unitToPxFactor(std::string_view unit)
{
    if (const UnitFactor *entry = findUnit(unit))
        return entry->factor;
    return std::nullopt;
}

bool isAbsoluteUnit(std::string_view unit)
{
    const UnitFactor *entry = findUnit(unit);
    return entry && entry->absolute;
}

std::optional<double> parseLengthPx(std::string_view text)
{
    const auto split = splitNumberUnit(text);
    if (!split)
        return std::nullopt;
    const auto factor = unitToPxFactor(split->second);
    if (!factor)
        return std::nullopt;
    const double px = split->first * *factor;
    // A finite number can still overflow here: 1e308 with "in" is multiplied by 96 and becomes
    // infinite.
    if (!std::isfinite(px))
        return std::nullopt;
    return px;
}

std::optional<double> parseLengthMm(std::string_view text)
{
    const auto px = parseLengthPx(text);
    if (!px)
        return std::nullopt;
    // "1in" is 96 px and so 25.4 mm.
    return *px * 25.4 / 96.0;
}

}  // namespace rv::tmpl
