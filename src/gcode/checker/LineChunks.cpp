/*
 * Cuts text into runs of whole lines without copying: the chunks are views, so the text has to
 * outlive them.
 */
#include "gcode/checker/LineChunks.h"

namespace rv::gcode {

std::vector<std::string_view> splitAfterLineFeeds(std::string_view text, std::size_t linesPerChunk)
{
    std::vector<std::string_view> chunks;
    std::size_t start = 0;
    std::size_t lines = 0;
    for (std::size_t pos = text.find('\n'); pos != std::string_view::npos; pos = text.find('\n', pos + 1)) {
        // With two lines per chunk, three lines give chunks of two and one; 0 cuts like 1.
        if (++lines < linesPerChunk)
            continue;
        chunks.push_back(text.substr(start, pos + 1 - start));
        start = pos + 1;
        lines = 0;
    }
    if (start < text.size())
        chunks.push_back(text.substr(start));
    return chunks;
}

}  // namespace rv::gcode
