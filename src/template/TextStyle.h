#pragma once

// The CSS-like text properties of imported SVG text (font, alignment, white
// space), inherited from the root down, and the line records that cut plain
// text into paragraphs.

#include "template/TemplateSvgImport.h"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::tmpl {

using PropertyMap = std::map<std::string, std::string>;

// Points per millimetre.
inline constexpr double kPtPerMm = 2.834645669291339;

struct ResolvedTextStyle
{
    std::optional<std::string> fontFamily;
    // User units; > 0 and finite when set.
    std::optional<double> fontSize;
    // Lower-cased values.
    std::optional<std::string> textAlign;
    std::optional<std::string> textAnchor;
    std::optional<std::string> whiteSpace;
    // xml:space preserve in force.
    bool preserveSpaces = false;
};

// The text presentation attributes, then every declaration of the style
// attribute (names lower-cased, "!important" cut off), later ones winning.
PropertyMap readStyleProperties(const pugi::xml_node &element);
// None for a missing or empty value and for "inherit".
std::optional<std::string> styleValue(const PropertyMap &properties, std::string_view name);
// Flowed text is aligned by text-align, point text by its anchor: the flag
// says which one wins when both are given.
Align resolveAlignment(const ResolvedTextStyle &style, bool prefersTextAlign);
bool preservesLineBreaks(const ResolvedTextStyle &style);
// A line-height value as a multiple of the font size (user units).
std::optional<double> lineHeightRatio(std::string_view value, double fontSize);
// The first item of a coordinate list attribute, in user units.
std::optional<double> firstListLength(std::string_view text);
// "font-family" value to one family name without quotes; empty when none.
std::string firstFontFamily(std::string_view value);

struct SplitLine
{
    Paragraph paragraph;
    ResolvedTextStyle style;
    bool alignSet = false;
    bool hasContent = false;
    std::optional<double> lineHeight;
    bool collapseSpaces = false;
};

// Plain text cut into lines, each of which becomes a paragraph.
struct LineSplitter
{
    const ImportOptions &options;
    double mmPerUserUnit = 1.0;
    double defaultSize = 1.0;
    // The text has a shape-inside frame: only breaks and line tspans cut.
    bool framed = false;
    std::vector<SplitLine> lines;
    // The current baseline in the text's user units.
    std::optional<double> currentY;

    Span spanFont(const ResolvedTextStyle &style) const;
    void startLine(const ResolvedTextStyle &style);
    void finishLine();
    void appendByte(char byte, const ResolvedTextStyle &style, bool keepSpaces, bool lineHeightPending);
};

}  // namespace rv::tmpl
