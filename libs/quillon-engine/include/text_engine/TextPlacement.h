#pragma once

// What a render reports per text block: a short status for every block and,
// when asked for, the editing map that lets an editor put a caret into the
// drawn text (lines, glyph positions and their source characters).

#include "text_engine/Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace text_engine {

enum BlockStatus : std::int32_t {
    BlockFits = 0,
    BlockScaledDown = 1,
    BlockTruncated = 2,
    BlockOverflowing = 3,
};

struct BlockReport
{
    // The block element's id; empty when the id is not one a caller can find.
    std::string id;
    std::int32_t status = BlockFits;
    double scale = 1.0;
    bool scaled_down = false;
    bool overflowing = false;
};

// One glyph of a measured line, in block coordinates.
struct PlacementGlyph
{
    double x = 0.0;
    // To the next glyph's origin.
    double advance = 0.0;
    double y = 0.0;
    double font_size = 0.0;
    double squeeze = 1.0;
    // Not blank and has path data.
    bool drawn = false;
    std::int32_t source_index = 0;
};

struct PlacementLine
{
    // Character indices into the block text, end one past the last.
    std::int32_t first_char = 0;
    std::int32_t end_char = 0;
    // The same through the source map.
    std::int32_t source_first = 0;
    std::int32_t source_end = 0;
    // 0 start, 1 middle, 2 end.
    std::uint8_t alignment = 0;
    double x = 0.0;
    double baseline_y = 0.0;
    // 0 the paragraph ends with a break, 1 wrapped, 2 the text's last line.
    std::uint8_t kind = 0;
    // Font ascent and descent times the line's largest font size.
    double ascent = 0.0;
    double descent = 0.0;
    std::vector<PlacementGlyph> glyphs;
};

struct TextPlacement
{
    std::string id;
    std::u32string text;
    std::vector<std::int32_t> source_index;
    std::vector<std::int32_t> source_count;
    std::vector<PlacementLine> lines;
    // The fit applied to the block's strips.
    Matrix strips_transform;
    Matrix block_transform;
    double scale = 1.0;
    std::int32_t status = BlockFits;
    bool truncated = false;
    // Source index just after the last laid-out character.
    std::int32_t end_index = 0;
    double ascent = 0.0;
    double descent = 0.0;
    double caret_x = 0.0;
    double caret_y = 0.0;
};

}  // namespace text_engine
