#pragma once

// The SVG page a text document reaches the text engine as: a head that sizes
// the page in millimetres and declares the text rectangle "text-bounds", and
// a body that carries the paragraphs as tspans of the flowed text element
// "imported-text". Head and body are written apart: the document handler
// keeps only the body and adds the head from the current settings.

#include "text/TextContent.h"

#include <optional>
#include <string>
#include <string_view>

namespace rv::text {

// Millimetres per point.
inline constexpr double kMmPerPoint = 0.35277777777777775;

// Fixed notation with `decimals` digits and "." whatever the locale,
// trailing zeros and a bare point dropped, "-0" written as "0": the numbers
// of the SVG the text and template areas write.
std::string formatFixedTrimmed(double value, int decimals);

// Four decimals: 210 → "210", 4.233333 → "4.2333", 0.00001 → "0".
inline std::string formatSvgNumber(double value)
{
    return formatFixedTrimmed(value, 4);
}

// Text from outside as XML character data or an attribute value: "&", "<",
// ">", both quotes and the carriage return as references; what XML 1.0 can't
// hold at all is cleaned: control characters other than tab and line feed
// dropped, and malformed UTF-8, surrogates, U+FFFE and U+FFFF each become
// U+FFFD. Every other byte unchanged.
std::string xmlEscape(std::string_view text);

// A CSS string in single quotes. The quote, the backslash, ";" and the control
// bytes become hex escapes, so the value stays one token even for readers
// that split a style at every ";".
std::string quoteCssString(std::string_view text);

// A font family for a style declaration: a name of letters, digits, blanks,
// "-", "_" and non-ASCII characters as it is, anything else as a CSS string,
// so a name can't end the declaration and add others. Not yet XML-escaped.
std::string cssFontFamily(std::string_view family);

// The page head for paper W × H and margins left, top, right, bottom (mm) and
// a font size in points; it stops inside the text element's open style
// attribute, which the body continues.
std::string svgDocument(
    double width, double height, double left, double top, double right, double bottom, double fontSizePt);

// The rest of the text element and the page's end. Only "left", "center" and
// "right" are written as alignment: the word may come from a project file.
std::string textElement(const TextContent &content, const std::optional<std::string> &alignment);

// The alignment all paragraphs with visible characters share, unless it is
// left; absent when none has visible characters or two differ.
std::optional<std::string> commonAlignment(const TextContent &content);

}  // namespace rv::text
