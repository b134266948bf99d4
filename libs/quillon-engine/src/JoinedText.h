#pragma once

// The texts of a sequence of pieces (element texts and tails, styled runs)
// joined into one, so fields that straddle pieces can be found and replaced,
// then cut back into the same pieces.

#include "text_engine/MergeRecords.h"

#include <cstddef>
#include <string>
#include <vector>

namespace text_engine {

struct JoinedText
{
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lengths;
};

JoinedText joinSegmentTexts(const std::vector<std::string> &pieces);

// One new text per piece, in the same number and order. A replacing text goes
// to the piece that holds the last byte of the stretch it replaces; a piece
// lying wholly inside a replaced stretch otherwise becomes empty, so whatever
// a caller keeps per piece (element, font, underline) stays with its piece.
// A replacement that starts before the previous one ends is skipped, and one
// reaching past the end of the text is cut there.
std::vector<std::string> applyReplacements(
    const JoinedText &joined, std::vector<TextReplacement> replacements);

}  // namespace text_engine
