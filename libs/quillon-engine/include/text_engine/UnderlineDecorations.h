#pragma once

// The records of underlined stretches: one item per underlined glyph, cut
// into segments per laid-out line, each drawn as one wavering pen stroke.

#include "text_engine/PlacedGlyph.h"
#include "text_engine/TextLayoutConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

// One underlined glyph, in px with y growing downwards.
struct DecorationItem
{
    // Pen position after the glyph minus its advance.
    double left = 0.0;
    // left plus the advance times the glyph's horizontal squeeze.
    double right = 0.0;
    // The baseline as placed, after baseline shift and variations.
    double baseline = 0.0;
    // Font size of the glyph's character.
    double size = 0.0;
    // The character's style shifts its baseline.
    bool shifted = false;
    bool blank = false;
};

// The items of one underlined stretch in text order; the layout gives each
// segment its seed before its stroke is drawn.
struct DecorationSegment
{
    std::vector<DecorationItem> items;
    std::uint32_t seed = 0;
};

struct PolylinePoint
{
    double x = 0.0;
    double y = 0.0;
};

using Polyline = std::vector<PolylinePoint>;

// Cuts the underlined glyphs of one laid-out line (the pieces in which the
// layout holds them) into stretches, each with seed 0. A glyph is underlined
// when its character index has a style with the underline flag. Piece
// boundaries never close a stretch; blanks at the line's end get no stroke,
// and with trimLeading neither do blanks at its start.
std::vector<DecorationSegment> collectDecorationSegments(const std::vector<std::vector<PlacedGlyph>> &pieces,
    const std::vector<CharStyle> &styles, bool trimLeading);

// The lowest baseline of the segment's glyphs, leaving out blanks and, unless
// all are, raised or lowered glyphs; 0 for an empty segment.
double decorationBaselineY(const DecorationSegment &segment);

// The lowest y the segment's stroke may reach; 0 for an empty segment.
// amount is the variation from 0 to 1; maxDrop the room below the baseline,
// NaN for none.
double underlineOffset(const DecorationSegment &segment, double amount, double maxDrop);

// The segment's stroke, empty when nothing is drawn. The same segment and
// seed always give the same points; xMin and xMax bound it horizontally
// (minus and plus infinity for no bound).
Polyline buildUnderlinePolylines(
    const DecorationSegment &segment, double amount, double maxDrop, double xMin, double xMax);

// "M x y L x y …" with the ground floor's number text; "" for no points.
std::string polylinePathData(const Polyline &points);

}  // namespace text_engine
