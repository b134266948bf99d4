#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace rv::gcode {

// Cuts text after every `linesPerChunk`-th line feed (the line feed stays in its
// chunk); what follows the last cut, possibly unterminated, is the last chunk.
// Empty text gives no chunk.
std::vector<std::string_view> splitAfterLineFeeds(std::string_view text, std::size_t linesPerChunk);

}  // namespace rv::gcode
