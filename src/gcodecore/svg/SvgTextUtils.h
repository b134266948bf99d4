#pragma once

// Reading and rewriting SVG documents held as UTF-8 text, without an element
// tree: the root start tag behind the XML prolog, one attribute of it, the
// root size classified by its units, and the root start tag rebuilt. Offsets
// are bytes; a position not found is npos. Nothing here logs or keeps state.

#include <cstddef>
#include <string>
#include <string_view>

namespace rvsvgcore {

enum class RootSizeClass : int {
    // Unitless or "px" sizes with a usable viewBox, not from Illustrator.
    PixelSize = 0,
    // Both sizes carry an absolute unit.
    PhysicalSize = 1,
    Undetermined = 2,
    // As PixelSize, and written by Illustrator (and not by Inkscape).
    IllustratorPixelSize = 3,
};

enum class LengthClass : int {
    Absolute = 0,  // "in", "mm", "cm", "pt", "pc" or "q"
    PixelOrUnitless = 1,
    OtherUnit = 2,  // "%", "em", ...
    Missing = 3,
};

struct RootTagScan
{
    // Between "<svg" and the tag's ">", leading white space kept, the "/" of a
    // self-closing tag dropped.
    std::string attributes;
    // Between the tag's ">" and the last "</svg>"; empty for a self-closing root.
    std::string content;
    bool found = false;
};

struct ByteRange
{
    std::size_t begin = std::string_view::npos;
    std::size_t end = std::string_view::npos;

    bool found() const { return begin != std::string_view::npos; }
};

struct ParsedLength
{
    bool ok = false;
    // Set only for a percentage (then ok is false).
    bool percent = false;
    // CSS pixels (96 per inch) when ok; the bare number for a percentage; else 0.
    double value = 0.0;
};

// Locates the root svg element behind comments, processing instructions,
// CDATA sections and a DOCTYPE. A byte-order mark or a prefixed root fails.
RootTagScan scanProlog(std::string_view text);
// When the text at `position` starts with `open`, moves `position` just past
// the next `close` (or to the end) and returns true.
bool skipDelimited(
    std::string_view text, std::size_t &position, std::string_view open, std::string_view close);
std::string rootContent(std::string_view text);
// From the root start tag's "<" to one past its ">".
ByteRange findRootSvgTagRange(std::string_view text);
// The value of one attribute inside the text of a start tag, without quotes.
ByteRange findAttributeValue(std::string_view tagText, std::string_view name);
// Empty when the root tag or the attribute is missing.
std::string rootAttribute(std::string_view text, std::string_view name);

LengthClass classifyLength(std::string_view value);
RootSizeClass classifyRootSize(std::string_view text);
// Writes "pt" in place of the unit of a pixel-sized root's width and height
// (800px -> 800pt); other texts come back unchanged.
std::string markRootSizeAsPoints(std::string_view text);

// A length with an optional unit of px, mm, cm, in, pt or pc; null allowed.
ParsedLength parseLength(const char *text);

// "<svg", the default SVG namespace declaration unless the attributes carry
// one, the attributes, ">".
std::string ensureSvgNamespace(std::string_view attributes);

}  // namespace rvsvgcore
