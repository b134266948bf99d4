#pragma once

// Finding "{{body}}" fields in text: the body holds no "}", matches are taken
// leftmost first without overlap, and the literal-backslash token "{{\}}" is
// never a field.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

struct MergeFieldMatch
{
    // Byte offset of "{{".
    std::size_t position = 0;
    // Bytes up to and including "}}".
    std::size_t length = 0;
    std::string body;
};

// Linear in the text's length, whatever the text holds.
std::vector<MergeFieldMatch> findMergeFields(std::string_view text);

}  // namespace text_engine
