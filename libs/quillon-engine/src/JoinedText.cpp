/*
 * Joins pieces of text into one string, so that edits can cross piece boundaries, and cuts the
 * edited string back into as many pieces. Byte offsets recorded while joining are translated
 * through a table from old to new positions. Edits all refer to the old text, so they are sorted
 * and filtered before being applied in one pass.
 */
#include "JoinedText.h"

#include <algorithm>

namespace text_engine {

namespace {

// Sorted by position, overlaps dropped, ranges held within the text.
std::vector<TextReplacement> orderedReplacements(
    std::vector<TextReplacement> replacements, std::size_t textLength)
{
    // Stability decides ties: of two overlapping edits at one position, the one given first wins.
    std::stable_sort(replacements.begin(), replacements.end(),
        [](const TextReplacement &a, const TextReplacement &b) { return a.position < b.position; });
    std::vector<TextReplacement> kept;
    kept.reserve(replacements.size());
    std::size_t end = 0;
    for (auto &replacement : replacements) {
        // A position equal to the text length is allowed and appends.
        if (replacement.position < end || replacement.position > textLength)
            continue;
        // Subtracting from the text length avoids the overflow that position + length could cause.
        replacement.length = std::min(replacement.length, textLength - replacement.position);
        end = replacement.position + replacement.length;
        kept.push_back(std::move(replacement));
    }
    return kept;
}

}  // namespace

JoinedText joinSegmentTexts(const std::vector<std::string> &pieces)
{
    JoinedText joined;
    joined.starts.reserve(pieces.size());
    joined.lengths.reserve(pieces.size());
    for (const auto &piece : pieces) {
        joined.starts.push_back(joined.text.size());
        joined.lengths.push_back(piece.size());
        joined.text += piece;
    }
    return joined;
}

std::vector<std::string> applyReplacements(
    const JoinedText &joined, std::vector<TextReplacement> replacements)
{
    const std::string &oldText = joined.text;
    const std::size_t oldLength = oldText.size();
    const std::size_t pieceCount = std::min(joined.starts.size(), joined.lengths.size());
    std::vector<std::string> pieces;
    pieces.reserve(pieceCount);

    if (replacements.empty()) {
        for (std::size_t i = 0; i < pieceCount; ++i) {
            const std::size_t start = std::min(joined.starts[i], oldLength);
            pieces.push_back(oldText.substr(start, joined.lengths[i]));
        }
        return pieces;
    }

    const auto ordered = orderedReplacements(std::move(replacements), oldLength);

    // The new text, and for every old offset 0..oldLength where it lands: a
    // replaced stretch maps to where its replacing text begins.
    std::string newText;
    // One extra entry, because a piece may end at oldLength.
    std::vector<std::size_t> newOffset(oldLength + 1);
    std::size_t oldPos = 0;
    for (const auto &replacement : ordered) {
        for (; oldPos < replacement.position; ++oldPos) {
            newOffset[oldPos] = newText.size();
            newText += oldText[oldPos];
        }
        // With "ab" and "cd", replacing two bytes at 1 by "XY" gives "aXYd" and maps offsets 1 and
        // 2 to 1. The pieces become "a" and "XYd": text replaced across a boundary goes to the
        // later piece.
        std::fill_n(
            newOffset.begin() + static_cast<std::ptrdiff_t>(oldPos), replacement.length, newText.size());
        newText += replacement.text;
        oldPos += replacement.length;
    }
    for (; oldPos < oldLength; ++oldPos) {
        // Overwrites nothing but the offset after an edit. An insertion between two pieces
        // therefore lands before this offset and joins the earlier piece.
        newOffset[oldPos] = newText.size();
        newText += oldText[oldPos];
    }
    newOffset[oldLength] = newText.size();

    for (std::size_t i = 0; i < pieceCount; ++i) {
        const std::size_t startOld = std::min(joined.starts[i], oldLength);
        const std::size_t endOld = joined.starts[i] + joined.lengths[i];
        const std::size_t start = newOffset[startOld];
        // A piece reaching past the old text takes the rest; the maximum keeps end - start from
        // wrapping.
        const std::size_t end = endOld > oldLength ? newText.size() : std::max(newOffset[endOld], start);
        pieces.push_back(newText.substr(start, end - start));
    }
    return pieces;
}

}  // namespace text_engine
