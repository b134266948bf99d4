#pragma once

// One character after placement: where it sits, how it is scaled and the
// strokes it draws.

#include "text_engine/InkBounds.h"

#include <cstdint>
#include <optional>
#include <string>

namespace text_engine {

struct PlacedGlyph
{
    // Horizontal advance in px, spacing and size variation included.
    double advance = 0.0;
    // Px per font unit, size variation included.
    double scale = 1.0;
    double stroke_scale = 1.0;
    // Horizontal squeeze factor; only the line squeezer changes it.
    double squeeze = 1.0;
    bool is_blank = false;
    // Pen position after the glyph, and the baseline.
    double x_end = 0.0;
    double y = 0.0;
    bool positioned = false;
    std::optional<double> explicit_x;
    std::optional<double> explicit_y;
    std::optional<double> explicit_rotate;
    // Offsets of the spacing and baseline variations, in px.
    double jitter_x = 0.0;
    double jitter_y = 0.0;
    // Size variation factor minus 1.
    double size_jitter = 0.0;
    // The character as UTF-8.
    std::string text;
    // The glyph alternate used; 0 is the default glyph.
    std::int32_t variant = 0;
    // Path data in font units, possibly distorted; empty for blanks.
    std::string path_data;
    // Ink box of path_data in font units.
    InkBounds ink;
    std::uint64_t char_index = 0;
};

}  // namespace text_engine
