#pragma once

// The CSS properties the text engine reads from SVG elements, as written
// (trimmed, never validated), and how they cascade down the tree. Numbers are
// resolved on demand (StyleValues.h).

#include "text_engine/Element.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace text_engine {

struct Style
{
    using Value = std::optional<std::string>;

    Value fontFamily;
    Value fontSize;
    Value fontStyle;
    Value fontWeight;
    Value textAnchor;
    Value textAlign;
    Value lineHeight;
    Value letterSpacing;
    Value wordSpacing;
    Value baselineShift;
    Value textDecoration;
    Value textDecorationLine;
    // Font size and line height of the nearest enclosing block that declares
    // them; they can't be declared themselves.
    Value blockFontSize;
    Value blockLineHeight;
    Value shapeInside;
    Value whiteSpace;
    Value fill;
    Value fillRule;
    Value stroke;
    Value strokeWidth;
    Value display;
    Value visibility;

    // The initial style ("sans-serif", "16px", block font size "12px", ...).
    Style();
    // Every field absent, as parsing and cascading start.
    static Style allAbsent();

    bool empty() const;

private:
    struct AbsentTag
    {
    };
    explicit Style(AbsentTag) { }
};

struct StyleProperty
{
    std::string_view name;
    Style::Value Style::*field;
    // Whether a presentation attribute of this name sets it.
    bool presentationAttribute;
};

inline constexpr std::array<StyleProperty, 20> kStyleProperties {{
    {"font-family", &Style::fontFamily, true},
    {"font-size", &Style::fontSize, true},
    {"font-style", &Style::fontStyle, true},
    {"font-weight", &Style::fontWeight, true},
    {"text-anchor", &Style::textAnchor, true},
    {"text-align", &Style::textAlign, true},
    {"line-height", &Style::lineHeight, true},
    {"letter-spacing", &Style::letterSpacing, true},
    {"word-spacing", &Style::wordSpacing, true},
    {"baseline-shift", &Style::baselineShift, true},
    {"text-decoration", &Style::textDecoration, true},
    {"text-decoration-line", &Style::textDecorationLine, true},
    {"fill", &Style::fill, true},
    {"fill-rule", &Style::fillRule, true},
    {"stroke", &Style::stroke, true},
    {"stroke-width", &Style::strokeWidth, true},
    {"display", &Style::display, true},
    {"visibility", &Style::visibility, true},
    {"shape-inside", &Style::shapeInside, false},
    {"white-space", &Style::whiteSpace, false},
}};

// Exact, case-sensitive; null for names the engine doesn't read.
const StyleProperty *lookupStyleProperty(std::string_view name);
// Stores the trimmed value; a blank value leaves the field as it was.
void setStyleValue(Style &style, const StyleProperty &property, std::string_view value);
// "name: value; ..." into an existing style; later declarations win,
// unknown names and declarations without ":" are ignored.
void parseStyleDeclarations(Style &style, std::string_view text);
Style parseStyleText(const std::string &text);
Style styleFromAttributeMap(const std::unordered_map<std::string, std::string> &attributes);
// The map's presentation attributes with the style text over them.
Style styleFromAttributes(
    const std::string &styleText, const std::unordered_map<std::string, std::string> &attributes);
// The element's own declarations: presentation attributes, then its "style"
// attribute over them whatever the attribute order.
Style parseNodeStyle(const Element &element);
// Every present field of `source` replaces the target's.
void overlayStyle(Style &target, const Style &source);

// The computed style of an element from its parent's computed style and its
// own declarations. With `block`, a declared font size or line height also
// becomes the block's. Baseline shift, decorations, shape-inside and
// white-space are never carried.
Style cascadeStyle(const Style &parent, const Style &own, bool block);
// The computed style `element` inherits, every ancestor cascaded as a block
// from `initial` down; re-read on every call.
Style ancestorStyle(const Element &element, const Style &initial);

}  // namespace text_engine
