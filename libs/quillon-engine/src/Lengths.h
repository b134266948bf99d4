#pragma once

// CSS lengths and their conversion to px at 96 px per inch, and the mapping
// of a root viewBox into its viewport.

#include <cstdint>
#include <optional>
#include <string>

namespace text_engine {

enum class LengthUnit : std::uint8_t { Px, Pt, Mm, In, Cm, Pc, Percent, Em, Ex };

struct CssLength
{
    double value = 0.0;
    LengthUnit unit = LengthUnit::Px;
};

// A number with an optional sign and point (no exponent), then an optional
// unit, blanks allowed between; case is ignored in the unit.
std::optional<CssLength> parseLength(const std::string &text);
std::optional<LengthUnit> parseLengthUnit(const std::string &text);

// Percentages, em and ex are relative to the font size, taken as 16 when
// it is not positive.
double lengthToPx(LengthUnit unit, double value, double fontSize);
double lengthToPx(const CssLength &length, double fontSize);
// px per unit for the absolute units; 1 for px, % and em, 0.5 for ex.
double unitToPxFactor(LengthUnit unit);
std::optional<double> parseLengthPx(const std::string &text, double fontSize);
// Relative units use the font size 16.
std::optional<double> parseLengthInches(const std::string &text);

// (x, y) in viewBox units maps to (sx · (x + tx), sy · (y + ty)).
struct ViewBoxMapping
{
    double sx = 1.0;
    double sy = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

// The neutral mapping for a missing, short or non-positive viewBox or viewport.
ViewBoxMapping parsePreserveAspectRatio(
    const std::string &viewBox, const std::string &preserveAspectRatio, double width, double height);

}  // namespace text_engine
