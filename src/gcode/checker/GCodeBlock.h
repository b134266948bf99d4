#pragma once

#include "gcode/checker/CodeId.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rv {

// Views point into the text the block was parsed from.
struct GCodeWord
{
    char letter = 0;  // upper case
    std::string_view text;  // the number text after the letter, possibly empty
    double value = 0.0;  // 0 when not valid
    bool valid = false;  // the text is non-empty and parses completely as a number
    CodeId code = CodeId::Unknown;  // codeOf the word, worked out once when parsed
};

enum GCodeCommentKind : int { kParenthesisedComment = 0, kSemicolonComment = 1 };

struct GCodeComment
{
    int kind = kParenthesisedComment;
    std::string_view text;  // body without its delimiters
};

struct GCodeStrayChar
{
    char ch = 0;
    std::int32_t column = 0;  // 1-based
};

struct GCodeBlock
{
    std::int32_t line = 0;
    std::uint32_t length = 0;
    std::vector<GCodeWord> words;
    std::uint64_t codes = 0;  // codeBit of every word's code
    std::vector<GCodeComment> comments;
    std::vector<GCodeStrayChar> strayChars;
    std::string_view text;
};

}  // namespace rv
