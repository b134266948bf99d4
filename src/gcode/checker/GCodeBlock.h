#pragma once

#include "gcode/checker/CodeId.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rv::gcode {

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

// Bit (letter - 'A') of every upper-case letter in the text.
constexpr std::uint32_t letterMask(std::string_view letters)
{
    std::uint32_t mask = 0;
    for (const char letter : letters) {
        if (letter >= 'A' && letter <= 'Z')
            mask |= 1u << (letter - 'A');
    }
    return mask;
}

struct GCodeBlock
{
    std::int32_t line = 0;
    std::uint32_t length = 0;
    std::vector<GCodeWord> words;
    std::uint64_t codes = 0;  // codeBit of every word's code
    // letterMask of the words' letters, and of the valid words' letters: the
    // rules ask "is there a word of these letters" many times per line.
    std::uint32_t letters = 0;
    std::uint32_t validLetters = 0;
    // What the rules ask of every line, kept by the parse as it adds words so
    // that most rules pass a plain move by. The defaults claim nothing: a
    // block made otherwise meets every rule.
    bool everyWordValid = false;  // a letter twice may hide an invalid word from the masks
    bool repeatsLetter = true;
    std::uint32_t codeWords = UINT32_MAX;  // words of a known code
    std::size_t longestText = SIZE_MAX;  // of the words' number texts
    std::vector<GCodeComment> comments;
    std::vector<GCodeStrayChar> strayChars;
    std::string_view text;
};

}  // namespace rv::gcode
