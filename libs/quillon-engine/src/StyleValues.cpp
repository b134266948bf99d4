#include "StyleValues.h"

#include "AsciiText.h"
#include "Lengths.h"
#include "text_engine/TextLayoutConfig.h"

#include <vector>

namespace text_engine {

namespace {

constexpr double kFallbackFontSize = 16.0;
constexpr double kNormalLineHeight = 1.25;

double spacingPx(const Style::Value &value, double fontSize)
{
    if (!value || value->empty() || *value == "normal")
        return 0.0;
    return parseLengthPx(*value, fontSize).value_or(0.0);
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

double inheritedFontSize(const Element &element, double base)
{
    std::vector<Element> ancestors;
    for (Element parent = element.parent(); parent.is_valid(); parent = parent.parent())
        ancestors.push_back(parent);

    double size = base;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const Style::Value declared = parseNodeStyle(*it).fontSize;
        if (declared && !declared->empty())
            size = parseLengthPx(*declared, size).value_or(kFallbackFontSize);
    }
    return size;
}

double resolveFontSize(const Style &own, double inherited)
{
    if (!own.fontSize || own.fontSize->empty())
        return inherited;
    return parseLengthPx(*own.fontSize, inherited).value_or(kFallbackFontSize);
}

double letterSpacingPx(const Style &style, double fontSize)
{
    return spacingPx(style.letterSpacing, fontSize);
}

double wordSpacingPx(const Style &style, double fontSize)
{
    return spacingPx(style.wordSpacing, fontSize);
}

bool hasUnderline(const Style &style)
{
    const Style::Value &decoration
        = style.textDecorationLine ? style.textDecorationLine : style.textDecoration;
    if (!decoration)
        return false;
    const std::string &text = *decoration;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isWhiteSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isWhiteSpace(text[i]))
            ++i;
        if (i > start
            && detail::equalsIgnoringAsciiCase(std::string_view(text).substr(start, i - start), "underline"))
            return true;
    }
    return false;
}

double baselineShiftPx(const Style &style, double fontSize)
{
    if (!style.baselineShift)
        return 0.0;
    const std::string_view text = detail::trimBlanks(*style.baselineShift);
    if (text.empty() || text == "baseline")
        return 0.0;
    if (text == "super")
        return 0.4 * fontSize;
    if (text == "sub")
        return -0.2 * fontSize;
    return parseLengthPx(std::string(text), fontSize).value_or(0.0);
}

double lineHeightPx(const Style &style, double fontSize)
{
    if (!style.lineHeight)
        return kNormalLineHeight * fontSize;
    return lineHeightPxFromText(*style.lineHeight, fontSize);
}

}  // namespace text_engine
