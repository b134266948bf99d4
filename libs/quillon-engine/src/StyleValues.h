#pragma once

// Numbers read from style text on demand, in px. Text that isn't a length
// falls back as each function says; nothing throws.

#include "text_engine/Element.h"
#include "text_engine/Style.h"

namespace text_engine {

// The font size `element` inherits: `base` resolved through every
// ancestor's declared font size; 16 where one isn't a length.
double inheritedFontSize(const Element &element, double base);
// The declared font size against the inherited one (em, ex and % relative
// to it); 16 when the text is not a length.
double resolveFontSize(const Style &own, double inherited);
// 0 when absent, empty, "normal" or not a length.
double letterSpacingPx(const Style &style, double fontSize);
double wordSpacingPx(const Style &style, double fontSize);
// "underline" among the words of text-decoration-line when present, else of
// text-decoration.
bool hasUnderline(const Style &style);
// "super" and "sub", or a length (% of the font size); 0 otherwise.
double baselineShiftPx(const Style &style, double fontSize);
// A plain number is a factor of the font size; 1.25 × the size when absent,
// "normal" or not a length.
double lineHeightPx(const Style &style, double fontSize);

}  // namespace text_engine
