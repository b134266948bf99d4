#include "Lengths.h"

#include "AsciiText.h"
#include "base/NumberText.h"

#include <string_view>
#include <vector>

namespace text_engine {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Tokens between blanks and commas, empty ones dropped.
std::vector<std::string_view> splitList(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !detail::isBlank(text[i]) && text[i] != ',')
            continue;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return tokens;
}

bool isOneOf(const std::string &value, std::initializer_list<std::string_view> words)
{
    for (const std::string_view word : words) {
        if (value == word)
            return true;
    }
    return false;
}

}  // namespace

std::optional<LengthUnit> parseLengthUnit(const std::string &text)
{
    const std::string unit = detail::asciiLowered(detail::trimBlanks(text));
    static constexpr std::pair<std::string_view, LengthUnit> kUnits[] = {
        {"", LengthUnit::Px},
        {"px", LengthUnit::Px},
        {"pt", LengthUnit::Pt},
        {"mm", LengthUnit::Mm},
        {"in", LengthUnit::In},
        {"cm", LengthUnit::Cm},
        {"pc", LengthUnit::Pc},
        {"%", LengthUnit::Percent},
        {"em", LengthUnit::Em},
        {"ex", LengthUnit::Ex},
    };
    for (const auto &[name, code] : kUnits) {
        if (unit == name)
            return code;
    }
    return std::nullopt;
}

std::optional<CssLength> parseLength(const std::string &text)
{
    const std::string_view trimmed = detail::trimBlanks(text);
    std::size_t i = 0;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        if (isDigit(trimmed[i])) {
            ++digits;
        } else if (trimmed[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const std::optional<double> value = rv::base::tryParseDouble(trimmed.substr(0, i));
    const std::optional<LengthUnit> unit = parseLengthUnit(std::string(trimmed.substr(i)));
    if (!value || !unit)
        return std::nullopt;
    return CssLength {*value, *unit};
}

double unitToPxFactor(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Pt:
        return 1.3333333333333333;
    case LengthUnit::Mm:
        return 3.7795275590551185;
    case LengthUnit::In:
        return 96.0;
    case LengthUnit::Cm:
        return 37.79527559055118;
    case LengthUnit::Pc:
        return 16.0;
    case LengthUnit::Ex:
        return 0.5;
    default:
        return 1.0;
    }
}

double lengthToPx(LengthUnit unit, double value, double fontSize)
{
    if (!(fontSize > 0.0))
        fontSize = 16.0;
    switch (unit) {
    case LengthUnit::Px:
        return value;
    case LengthUnit::Percent:
        return value / 100.0 * fontSize;
    case LengthUnit::Em:
        return value * fontSize;
    case LengthUnit::Ex:
        return value * 0.5 * fontSize;
    default:
        return value * unitToPxFactor(unit);
    }
}

double lengthToPx(const CssLength &length, double fontSize)
{
    return lengthToPx(length.unit, length.value, fontSize);
}

std::optional<double> parseLengthPx(const std::string &text, double fontSize)
{
    const std::optional<CssLength> length = parseLength(text);
    if (!length)
        return std::nullopt;
    return lengthToPx(*length, fontSize);
}

std::optional<double> parseLengthInches(const std::string &text)
{
    const std::optional<double> px = parseLengthPx(text, 0.0);
    if (!px)
        return std::nullopt;
    return *px / 96.0;
}

ViewBoxMapping parsePreserveAspectRatio(
    const std::string &viewBox, const std::string &preserveAspectRatio, double width, double height)
{
    ViewBoxMapping mapping;
    const std::vector<std::string_view> box = splitList(detail::trimBlanks(viewBox));
    if (box.size() < 4)
        return mapping;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> number = rv::base::tryParseDouble(box[i]);
        if (!number)
            return mapping;
        numbers[i] = *number;
    }
    const double minX = numbers[0];
    const double minY = numbers[1];
    const double vbW = numbers[2];
    const double vbH = numbers[3];
    if (!(vbW > 0.0) || !(vbH > 0.0) || !(width > 0.0) || !(height > 0.0))
        return mapping;

    std::string align = "xmidymid";
    std::string mode = "meet";
    const std::string lowered = detail::asciiLowered(detail::trimBlanks(preserveAspectRatio));
    const std::vector<std::string_view> words = splitList(lowered);
    const std::size_t first = !words.empty() && words[0] == "defer" ? 1 : 0;
    if (words.size() > first)
        align = words[first];
    if (words.size() > first + 1)
        mode = words[first + 1];

    if (align == "none")
        return {width / vbW, height / vbH, -minX, -minY};

    const double k = height / width;
    const double m = vbH / vbW;
    const bool byWidth = (mode == "meet" && k >= m) || (mode == "slice" && m > k);
    if (byWidth) {
        const double room = k * vbW - vbH;
        mapping.sx = mapping.sy = width / vbW;
        mapping.tx = -minX;
        if (isOneOf(align, {"xminymin", "xmidymin", "xmaxymin"}))
            mapping.ty = -minY;
        else if (isOneOf(align, {"xminymax", "xmidymax", "xmaxymax"}))
            mapping.ty = room - minY;
        else
            mapping.ty = room * 0.5 - minY;
        return mapping;
    }
    const double room = vbH / k - vbW;
    mapping.sx = mapping.sy = height / vbH;
    mapping.ty = -minY;
    if (isOneOf(align, {"xminymin", "xminymid", "xminymax"}))
        mapping.tx = -minX;
    else if (isOneOf(align, {"xmaxymin", "xmaxymid", "xmaxymax"}))
        mapping.tx = room - minX;
    else
        mapping.tx = room * 0.5 - minX;
    return mapping;
}

}  // namespace text_engine
