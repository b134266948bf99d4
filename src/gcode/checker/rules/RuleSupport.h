#pragma once

// Small queries the rule tables share.

#include "gcode/checker/GCodeChecker.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rv::gcode::rules {

inline constexpr std::string_view kAxisLetters = "ABCXYZ";

struct PlaneLetters
{
    char axis1, axis2, outAxis;
    char offset1, offset2, outOffset;
};

PlaneLetters planeLetters(int plane);

// 0, 1, 2 for X, Y, Z.
inline std::size_t axisIndex(char letter)
{
    return static_cast<std::size_t>(letter - 'X');
}

// The offset letter of an axis: I for X, J for Y, K for Z.
inline char offsetLetterOf(char axis)
{
    return static_cast<char>('I' + (axis - 'X'));
}

const GCodeWord *firstWord(const GCodeBlock &block, char letter);
const GCodeWord *lastWord(const GCodeBlock &block, char letter);
// Inline, so that the mask of a literal set of letters folds away.
inline bool hasWord(const GCodeBlock &block, char letter)
{
    return (block.letters & letterMask(std::string_view(&letter, 1))) != 0;
}

inline bool hasWordOf(const GCodeBlock &block, std::string_view letters)
{
    return (block.letters & letterMask(letters)) != 0;
}

inline bool hasValidWordOf(const GCodeBlock &block, std::string_view letters)
{
    return (block.validLetters & letterMask(letters)) != 0;
}

int countValidWordsOf(const GCodeBlock &block, std::string_view letters);
bool hasAnyCode(const GCodeBlock &block, std::initializer_list<CodeId> codes);
bool hasMotionCode(const GCodeBlock &block);
bool hasProbeCode(const GCodeBlock &block);
bool hasArcCode(const GCodeBlock &block);
bool hasValidZeroS(const GCodeBlock &block);
bool isWhole(double value);

// Axis word target under the distance mode before the block.
double target(const GCodeWord &word, const GCodeModalState &modal);

bool isRForm(const GCodeBlock &block);
bool isIjkForm(const GCodeBlock &block);

// "word 'X'" followed by the rest.
std::string wordMessage(char letter, std::string_view rest);

// The feed rule shared by probe and arc blocks.
void checkFeedRequired(const GCodeBlock &block, const GCodeModalState &modal, GCodeRuleSink &sink,
    std::string_view inverseTimeMessage, std::string_view noFeedMessage);

}  // namespace rv::gcode::rules
