/*
 * Counts or extracts words by feeding code points one at a time to WordBoundaries, which calls
 * back with a start and a length. finish follows the last code point, so that a word running up to
 * the end is reported too.
 */
#include "text_engine/WordBreaks.h"

#include "text_engine/Utf8Text.h"

namespace text_engine {

// Adds to the counter without resetting it, so several texts can be summed.
void forEachWord(std::u32string_view text, int &counter)
{
    WordBoundaries words;
    const auto count = [&counter](std::size_t, std::size_t) { ++counter; };
    for (const char32_t c : text)
        words.add(c, count);
    words.finish(count);
}

std::vector<std::string> splitWords(std::string_view text)
{
    const std::u32string decoded = decodeUtf8(text);
    const std::u32string_view view = decoded;
    std::vector<std::string> result;
    WordBoundaries words;
    // Positions count code points, hence the slice of the decoded text.
    const auto keep = [&](std::size_t start, std::size_t length) {
        result.push_back(encodeUtf8(view.substr(start, length)));
    };
    for (const char32_t c : decoded)
        words.add(c, keep);
    words.finish(keep);
    return result;
}

int countWords(std::string_view text)
{
    int counter = 0;
    WordBoundaries words;
    const auto count = [&counter](std::size_t, std::size_t) { ++counter; };
    for (std::size_t position = 0; position < text.size();)
        words.add(decodeUtf8At(text, position), count);
    words.finish(count);
    return counter;
}

}  // namespace text_engine
