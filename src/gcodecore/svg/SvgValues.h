#pragma once

// Value readers of the SVG parser: numbers, lengths, transforms and fill
// rules (colours: SvgColors.h). Pure functions of the text; no locale is involved.

#include <cstdint>

namespace rvsvgcore::svgparse {

// Longest number text kept by the number reader (plus the terminator).
constexpr int kNumberBufferSize = 64;

// Copies the number at text (at most 63 characters) into buffer and returns
// the position after it; returns text itself when there are no digits.
const char *nsvgParseNumber(const char *text, char *buffer);
// Value of the number at the start of text; 0 when there is none.
float nsvgAtof(const char *text);
// Reads the number at text into value and returns the position after it;
// returns text itself (value untouched) when there is no number.
const char *nsvgReadNumber(const char *text, float &value);

// A length in pixels: "%" is a share of length added to origin, physical
// units go through dpi, "em" and "ex" read 0, anything else is a bare number.
// The font size em and ex are read against when no element gives one, as renderers take it.
inline constexpr float kDefaultFontSize = 16.0f;  // pixels
// ex is half the font size, as renderers take it for lack of a font's own.
float nsvgParseCoordinate(
    const char *text, float origin, float length, float dpi, float fontSize = kDefaultFontSize);
// Output-unit factor of a unit name ("px" and unknown names give 1).
float nsvgUnitFactor(const char *units, float dpi);

uint8_t nsvgParseFillRule(const char *text);

// x' = a x + c y + e, y' = b x + d y + f.
void nsvgXformIdentity(float *t);
// inherited becomes inherited x own: own applies to points first.
void nsvgXformPremultiply(float *inherited, const float *own);
// Inline: a parse transforms every point it keeps.
inline void nsvgXformPoint(const float *t, float x, float y, float &outX, float &outY)
{
    outX = t[0] * x + t[2] * y + t[4];
    outY = t[1] * x + t[3] * y + t[5];
}
void nsvgParseTransform(float *xform, const char *text);

}  // namespace rvsvgcore::svgparse
