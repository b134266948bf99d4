#pragma once

// Crowds the letters of a line that is still too wide, the way a hand-writer
// who runs out of room does: first the tail with a growing compression, then,
// when that is not enough, the whole line.

#include "text_engine/PlacedGlyph.h"

#include <cstdint>
#include <vector>

namespace text_engine {

class LineSqueezer
{
public:
    // Amount 0..100; 0 or less switches squeezing off.
    explicit LineSqueezer(std::int32_t amount);

    // Squeezes one line's glyphs in place (their x_end and squeeze). True when
    // the line fits afterwards or needed nothing; the new width is the last
    // glyph's x_end.
    bool squeezeLine(std::vector<PlacedGlyph> &glyphs, double lineWidth, double available);

    std::int32_t amount = 0;
    // Smallest factor: 0.8 up to amount 25, down to 0.5 from amount 75.
    double minSqueeze = 0.8;
    // Outcome of the last call: where squeezing began, the compression
    // growth per glyph, the width handed in, and 0 none, 1 tail, 2 whole line.
    double startX = 0.0;
    double rate = 0.0;
    double width = 0.0;
    std::int32_t status = 0;

private:
    double factorAt(std::size_t i, double r) const;
    double findRate(double start, const std::vector<double> &advances, double target) const;
    void applyRate(std::vector<PlacedGlyph> &glyphs, std::size_t first, const std::vector<double> &advances,
        double r) const;
};

}  // namespace text_engine
