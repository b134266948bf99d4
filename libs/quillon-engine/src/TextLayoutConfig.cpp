/*
 * Turns a CSS-like line-height text into either a multiple of the font size or a height in px.
 * Both public functions read the text through readLineHeight, which sorts it into normal, factor,
 * percentage or length, and then convert that one value in their own unit. Text that can't be read
 * is treated like "normal", so neither reports an error.
 */
#include "text_engine/TextLayoutConfig.h"

#include "AsciiText.h"
#include "Lengths.h"
#include "base/NumberText.h"

#include <cmath>
#include <optional>

namespace text_engine {

namespace {

// A multiple of the font size: at 20 px, normal lines are 25 px high.
constexpr double kNormalLineHeight = 1.25;

enum class LineHeightKind { Normal, Factor, Percent, Length };

struct LineHeightValue
{
    LineHeightKind kind = LineHeightKind::Normal;
    // The factor, the percentage or the length in px.
    double value = 0.0;
};

// Empty for text that is neither "normal", a number nor a length.
std::optional<LineHeightValue> readLineHeight(const std::string &text, double fontSize)
{
    const std::string_view trimmed = detail::trimBlanks(text);
    // An empty or blank text means normal, not unreadable, though both end up at the same height.
    if (trimmed.empty() || trimmed == "normal")
        return LineHeightValue {};
    std::size_t consumed = 0;
    // The number must fill the whole text to be a factor. "1.5" does, while "20px" leaves its unit
    // over and goes on to parseLength, so this test has to come first.
    if (const std::optional<double> factor = rv::base::tryParseDouble(trimmed, &consumed);
        factor && consumed == trimmed.size()) {
        // "nan" and "inf" read as numbers but would carry into every line below.
        if (!std::isfinite(*factor))
            return std::nullopt;
        return LineHeightValue {LineHeightKind::Factor, *factor};
    }
    const std::optional<CssLength> length = parseLength(std::string(trimmed));
    if (!length)
        return std::nullopt;
    if (length->unit == LengthUnit::Percent)
        return LineHeightValue {LineHeightKind::Percent, length->value};
    // The font size is passed on for units that depend on it; the stored value is in px.
    return LineHeightValue {LineHeightKind::Length, lengthToPx(*length, fontSize)};
}

}  // namespace

// At font size 20, "1.5", "150%" and "30px" all give 1.5.
double lineHeightFactor(const std::string &text, double fontSize)
{
    const std::optional<LineHeightValue> height = readLineHeight(text, fontSize);
    if (!height)
        return kNormalLineHeight;
    switch (height->kind) {
    case LineHeightKind::Factor:
        return height->value;
    case LineHeightKind::Percent:
        return height->value / 100.0;
    case LineHeightKind::Length:
        // A length has to be divided by the font size, so a size of zero, below zero or NaN falls
        // back to the normal factor.
        return fontSize > 0.0 ? height->value / fontSize : kNormalLineHeight;
    case LineHeightKind::Normal:
        break;
    }
    return kNormalLineHeight;
}

// At font size 20, "1.5" and "150%" give 30. A length is returned as it is, without a division, so
// it holds even for a font size of zero.
double lineHeightPxFromText(const std::string &text, double fontSize)
{
    const std::optional<LineHeightValue> height = readLineHeight(text, fontSize);
    if (!height)
        return kNormalLineHeight * fontSize;
    switch (height->kind) {
    case LineHeightKind::Factor:
        return height->value * fontSize;
    case LineHeightKind::Percent:
        return fontSize * height->value / 100.0;
    case LineHeightKind::Length:
        return height->value;
    case LineHeightKind::Normal:
        break;
    }
    return kNormalLineHeight * fontSize;
}

}  // namespace text_engine
