#include "text_engine/Style.h"

#include "AsciiText.h"
#include "base/NumberText.h"
#include "text_engine/CssEscapes.h"

#include <vector>

namespace text_engine {

namespace {

enum class Carry { Inherited, NotCarried, Block };

struct StyleField
{
    Style::Value Style::*field;
    // Null when the initial style leaves the field absent.
    const char *initial;
    Carry carry;
};

constexpr std::array<StyleField, 22> kStyleFields {{
    {&Style::fontFamily, "sans-serif", Carry::Inherited},
    {&Style::fontSize, "16px", Carry::Inherited},
    {&Style::fontStyle, nullptr, Carry::Inherited},
    {&Style::fontWeight, nullptr, Carry::Inherited},
    {&Style::textAnchor, "start", Carry::Inherited},
    {&Style::textAlign, "start", Carry::Inherited},
    {&Style::lineHeight, "1.25", Carry::Inherited},
    {&Style::letterSpacing, "0", Carry::Inherited},
    {&Style::wordSpacing, "0", Carry::Inherited},
    {&Style::baselineShift, nullptr, Carry::NotCarried},
    {&Style::textDecoration, nullptr, Carry::NotCarried},
    {&Style::textDecorationLine, nullptr, Carry::NotCarried},
    {&Style::blockFontSize, "12px", Carry::Block},
    {&Style::blockLineHeight, "1.25", Carry::Block},
    {&Style::shapeInside, nullptr, Carry::NotCarried},
    {&Style::whiteSpace, nullptr, Carry::NotCarried},
    {&Style::fill, nullptr, Carry::Inherited},
    {&Style::fillRule, nullptr, Carry::Inherited},
    {&Style::stroke, nullptr, Carry::Inherited},
    {&Style::strokeWidth, nullptr, Carry::Inherited},
    {&Style::display, nullptr, Carry::Inherited},
    {&Style::visibility, nullptr, Carry::Inherited},
}};

// One pair of matching outer quotes is dropped, and the escapes inside read.
void unquoteFontFamily(Style::Value &family)
{
    if (!family || family->size() < 2)
        return;
    const char first = family->front();
    if ((first == '\'' || first == '"') && family->back() == first)
        *family = unescapeCss(std::string_view(*family).substr(1, family->size() - 2));
}

bool isWholeNumber(std::string_view text)
{
    std::size_t consumed = 0;
    return rv::base::tryParseDouble(text, &consumed) && consumed == text.size();
}

// em and ex line heights become plain factors ("1.5em" gives "1.500000");
// other text stays as written.
void rewriteLineHeight(Style::Value &lineHeight)
{
    if (!lineHeight)
        return;
    const std::string_view text = detail::trimBlanks(*lineHeight);
    std::string rewritten(text);
    if (!isWholeNumber(text) && text.size() > 2) {
        const std::string_view unit = text.substr(text.size() - 2);
        const double factor = unit == "em" ? 1.0 : unit == "ex" ? 0.5 : 0.0;
        if (factor != 0.0) {
            if (const std::optional<double> number
                = rv::base::tryParseDouble(text.substr(0, text.size() - 2)))
                rewritten = rv::base::formatFloatDefault(*number * factor);
        }
    }
    *lineHeight = std::move(rewritten);
}

}  // namespace

Style::Style()
{
    for (const StyleField &field : kStyleFields) {
        if (field.initial)
            this->*field.field = field.initial;
    }
}

Style Style::allAbsent()
{
    return Style(AbsentTag {});
}

bool Style::empty() const
{
    for (const StyleField &field : kStyleFields) {
        if (this->*field.field)
            return false;
    }
    return true;
}

const StyleProperty *lookupStyleProperty(std::string_view name)
{
    for (const StyleProperty &property : kStyleProperties) {
        if (property.name == name)
            return &property;
    }
    return nullptr;
}

void setStyleValue(Style &style, const StyleProperty &property, std::string_view value)
{
    const std::string_view trimmed = detail::trimBlanks(value);
    if (!trimmed.empty())
        style.*property.field = std::string(trimmed);
}

void parseStyleDeclarations(Style &style, std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view declaration = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (const StyleProperty *property
            = lookupStyleProperty(detail::trimBlanks(declaration.substr(0, colon))))
            setStyleValue(style, *property, declaration.substr(colon + 1));
    }
}

Style parseStyleText(const std::string &text)
{
    Style style = Style::allAbsent();
    parseStyleDeclarations(style, text);
    return style;
}

Style styleFromAttributeMap(const std::unordered_map<std::string, std::string> &attributes)
{
    Style style = Style::allAbsent();
    for (const StyleProperty &property : kStyleProperties) {
        if (!property.presentationAttribute)
            continue;
        const auto found = attributes.find(std::string(property.name));
        if (found != attributes.end())
            setStyleValue(style, property, found->second);
    }
    return style;
}

Style styleFromAttributes(
    const std::string &styleText, const std::unordered_map<std::string, std::string> &attributes)
{
    Style style = styleFromAttributeMap(attributes);
    if (!styleText.empty())
        overlayStyle(style, parseStyleText(styleText));
    return style;
}

Style parseNodeStyle(const Element &element)
{
    Style style = Style::allAbsent();
    std::string styleText;
    element.for_each_attribute([&](std::string_view name, std::string_view value) {
        if (name == "style") {
            styleText = value;
            return;
        }
        const StyleProperty *property = lookupStyleProperty(name);
        if (property && property->presentationAttribute)
            setStyleValue(style, *property, value);
    });
    parseStyleDeclarations(style, styleText);
    return style;
}

void overlayStyle(Style &target, const Style &source)
{
    for (const StyleField &field : kStyleFields) {
        if (source.*field.field)
            target.*field.field = source.*field.field;
    }
}

Style cascadeStyle(const Style &parent, const Style &own, bool block)
{
    Style computed = Style::allAbsent();
    for (const StyleField &field : kStyleFields) {
        if (field.carry != Carry::Inherited)
            continue;
        const Style::Value &declared = own.*field.field;
        Style::Value &result = computed.*field.field;
        if (declared && detail::equalsIgnoringAsciiCase(*declared, "normal"))
            result = std::string(field.initial ? field.initial : "");
        else if (declared && !detail::equalsIgnoringAsciiCase(*declared, "inherit"))
            result = declared;
        else
            result = parent.*field.field;
    }
    unquoteFontFamily(computed.fontFamily);
    rewriteLineHeight(computed.lineHeight);
    computed.blockFontSize = block && own.fontSize ? computed.fontSize : parent.blockFontSize;
    computed.blockLineHeight = block && own.lineHeight ? computed.lineHeight : parent.blockLineHeight;
    return computed;
}

Style ancestorStyle(const Element &element, const Style &initial)
{
    std::vector<Element> ancestors;
    for (Element parent = element.parent(); parent.is_valid(); parent = parent.parent())
        ancestors.push_back(parent);

    Style computed = initial;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        computed = cascadeStyle(computed, parseNodeStyle(*it), true);
    return computed;
}

}  // namespace text_engine
