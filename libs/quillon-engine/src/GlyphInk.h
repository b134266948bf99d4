#pragma once

// Cheap measures of glyph drawings: whether a glyph is a real drawing rather
// than a placeholder, the height of capitals, and scaled path data.

#include "text_engine/StrokeFont.h"

#include <string>
#include <string_view>

namespace text_engine {

// The first glyph filed under "a", else under "3", else null.
const Glyph *referenceGlyph(const StrokeFont &font);

// Mode 1 uses the stricter thresholds of initials; any other value those of
// signatures.
bool glyphLooksRealAgainst(const Glyph &candidate, const Glyph &reference, int mode);
// False when the font has no reference glyph.
bool glyphLooksReal(const StrokeFont &font, const Glyph &glyph, int mode);

// The length of the polyline through the path's numbers taken in pairs;
// commands are not interpreted.
double polylineLength(std::string_view pathData);

// In font units: the top of "M", else the font's cap height, ascent or 0.7 em.
double capHeightUnits(const StrokeFont &font);

// Every number multiplied by the factor; empty when the path holds anything
// but separators, numbers and the commands C H L M Q S T V Z, or when a
// product isn't finite.
std::string scalePathData(std::string_view pathData, double factor);

}  // namespace text_engine
