/*
 * Implements the queries the rules share over a block's words and its code and letter masks.
 * Presence questions are answered from the bit masks, and the word list is walked only when a
 * value, a count or a word itself is needed. The target and feed helpers also read the modal state
 * as it stood before the block, so words in the block do not change the mode they are judged by.
 */
#include "gcode/checker/rules/RuleSupport.h"

#include <cmath>

namespace rv::gcode::rules {

// The offsets line up with the axes, so offset1 belongs to axis1. Any value other than the two
// named planes gets the XY letters.
PlaneLetters planeLetters(int plane)
{
    switch (plane) {
    case kPlaneZX:
        return {'X', 'Z', 'Y', 'I', 'K', 'J'};
    case kPlaneYZ:
        return {'Y', 'Z', 'X', 'J', 'K', 'I'};
    default:
        return {'X', 'Y', 'Z', 'I', 'J', 'K'};
    }
}

// The result points into block.words, so it is valid only while that list is unchanged. Null means
// the letter is absent; an invalid word is still returned.
const GCodeWord *firstWord(const GCodeBlock &block, char letter)
{
    for (const GCodeWord &word : block.words) {
        if (word.letter == letter)
            return &word;
    }
    return nullptr;
}

const GCodeWord *lastWord(const GCodeBlock &block, char letter)
{
    for (auto it = block.words.rbegin(); it != block.words.rend(); ++it) {
        if (it->letter == letter)
            return &*it;
    }
    return nullptr;
}

// Counts repeats too: "X1 X2 Y3" against "XYZ" gives 3.
int countValidWordsOf(const GCodeBlock &block, std::string_view letters)
{
    const std::uint32_t mask = letterMask(letters);
    if ((block.validLetters & mask) == 0)
        return 0;
    int count = 0;
    for (const GCodeWord &word : block.words) {
        if (word.valid && (letterMask(std::string_view(&word.letter, 1)) & mask) != 0)
            ++count;
    }
    return count;
}

// An empty list yields an empty mask and therefore false.
bool hasAnyCode(const GCodeBlock &block, std::initializer_list<CodeId> codes)
{
    std::uint64_t wanted = 0;
    for (const CodeId code : codes)
        wanted |= codeBit(code);
    return (block.codes & wanted) != 0;
}

bool hasMotionCode(const GCodeBlock &block)
{
    return (block.codes & kMotionCodes) != 0;
}

bool hasProbeCode(const GCodeBlock &block)
{
    return (block.codes & kProbeCodes) != 0;
}

bool hasArcCode(const GCodeBlock &block)
{
    return (block.codes & kArcCodes) != 0;
}

// One zero among several S words is enough, so "S100 S0" gives true.
bool hasValidZeroS(const GCodeBlock &block)
{
    if (!hasValidWordOf(block, "S"))
        return false;
    for (const GCodeWord &word : block.words) {
        if (word.letter == 'S' && word.valid && word.value == 0.0)
            return true;
    }
    return false;
}

bool isWhole(double value)
{
    // Truncation also works for negatives: -3.0 is whole, -2.5 becomes -2 and is not.
    return std::trunc(value) == value;
}

// With X at 10, a word X2.5 gives 2.5 in absolute mode and 12.5 in incremental mode. The
// incremental case needs an X, Y or Z word and does not check that the position is known, so
// callers must.
double target(const GCodeWord &word, const GCodeModalState &modal)
{
    if (modal.absoluteBefore)
        return word.value;
    return modal.positionBefore[axisIndex(word.letter)].value + word.value;
}

// A block with both R and an offset letter, or with neither, fits neither this form nor isIjkForm.
bool isRForm(const GCodeBlock &block)
{
    return hasArcCode(block) && hasWord(block, 'R') && !hasWordOf(block, "IJK");
}

bool isIjkForm(const GCodeBlock &block)
{
    return hasArcCode(block) && !hasWord(block, 'R') && hasWordOf(block, "IJK");
}

std::string wordMessage(char letter, std::string_view rest)
{
    std::string message = "word '";
    message.push_back(letter);
    message.push_back('\'');
    message.append(rest);
    return message;
}

void checkFeedRequired(const GCodeBlock &block, const GCodeModalState &modal, GCodeRuleSink &sink,
    std::string_view inverseTimeMessage, std::string_view noFeedMessage)
{
    if (modal.inverseTimeBefore) {
        for (const GCodeWord &word : block.words) {
            // Inverse time accepts no inherited feed and no zero: the block needs its own valid,
            // positive F.
            if (word.letter == 'F' && word.valid && word.value > 0.0)
                return;
        }
        sink.report(std::string(inverseTimeMessage));
        return;
    }
    // Otherwise an F letter in the block or a feed known from earlier suffices. The value of the F
    // is not examined here.
    if (!hasWord(block, 'F') && !modal.feedKnown)
        sink.report(std::string(noFeedMessage));
}

}  // namespace rv::gcode::rules
