/*
 * Carries the modal state across one block. applyBlock saves the old values in the "before"
 * fields, lets the words with known codes change the modes, and only then reads axis and F words.
 * Coordinates are thus taken under the G90 or G91 of their own block, wherever it stands in the
 * line. The state is changed in place, so blocks have to be applied in program order.
 */
#include "gcode/checker/GCodeChecker.h"

#include "gcode/checker/rules/RuleSupport.h"

namespace rv::gcode {

namespace {

bool setsNonMotionCommand(CodeId code)
{
    switch (code) {
    case CodeId::G10:
    case CodeId::G28:
    case CodeId::G28_1:
    case CodeId::G30:
    case CodeId::G30_1:
    case CodeId::G92:
    case CodeId::G92_1:
    case CodeId::G54:
    case CodeId::G55:
    case CodeId::G56:
    case CodeId::G57:
    case CodeId::G58:
    case CodeId::G59:
    case CodeId::M6:
        return true;
    default:
        return false;
    }
}

void applyCode(CodeId code, bool zeroSpeed, GCodeModalState &modal, bool &motionBlock)
{
    if (setsNonMotionCommand(code))
        modal.nonMotionCommand = true;
    if (isMotionCode(code)) {
        modal.motionSeen = true;
        motionBlock = true;
    }
    switch (code) {
    case CodeId::G90:
        modal.absolute = true;
        break;
    case CodeId::G91:
        modal.absolute = false;
        break;
    case CodeId::G93:
        modal.inverseTime = true;
        break;
    case CodeId::G94:
        modal.inverseTime = false;
        break;
    case CodeId::G17:
        modal.plane = kPlaneXY;
        break;
    case CodeId::G18:
        modal.plane = kPlaneZX;
        break;
    case CodeId::G19:
        modal.plane = kPlaneYZ;
        break;
    case CodeId::G20:
        modal.inch = true;
        break;
    case CodeId::G21:
        modal.inch = false;
        break;
    case CodeId::M3:
        // A start at zero speed counts as stopped: after "M3 S0" the spindle is off, so a later M4
        // is no reversal.
        modal.spindle = zeroSpeed ? kSpindleOff : kSpindleClockwise;
        break;
    case CodeId::M4:
        modal.spindle = zeroSpeed ? kSpindleOff : kSpindleCounterClockwise;
        break;
    case CodeId::M5:
        modal.spindle = kSpindleOff;
        break;
    default:
        break;
    }
}

int axisIndex(char letter)
{
    // The result indexes the position array, X 0 to Z 2; -1 tells the caller to skip the word.
    return letter >= 'X' && letter <= 'Z' ? letter - 'X' : -1;
}

}  // namespace

void GCodeChecker::applyBlock(const GCodeBlock &block, GCodeModalState &modal)
{
    modal.positionBefore = modal.position;
    modal.absoluteBefore = modal.absolute;
    modal.inverseTimeBefore = modal.inverseTime;
    modal.spindleBefore = modal.spindle;
    modal.nonMotionCommandBefore = modal.nonMotionCommand;
    // Cleared for each block, so a G92 is visible as nonMotionCommandBefore in the very next block
    // and no longer.
    modal.nonMotionCommand = false;

    // Only known codes change the state, and only a spindle start asks for the speed.
    bool motionBlock = false;
    if ((block.codes & ~codeBit(CodeId::Unknown)) != 0) {
        const bool zeroSpeed
            = (block.codes & (codeBit(CodeId::M3) | codeBit(CodeId::M4))) != 0 && rules::hasValidZeroS(block);
        for (const GCodeWord &word : block.words) {
            if (word.code != CodeId::Unknown)
                applyCode(word.code, zeroSpeed, modal, motionBlock);
        }
    }

    const GCodeWord *firstValidFeed = nullptr;
    bool hasFeedWord = false;
    for (const GCodeWord &word : block.words) {
        if (word.letter == 'F') {
            hasFeedWord = true;
            if (word.valid && !firstValidFeed)
                firstValidFeed = &word;
        }
        const int axis = axisIndex(word.letter);
        if (!motionBlock || axis < 0 || !word.valid)
            continue;
        GCodeAxisPosition &position = modal.position[static_cast<std::size_t>(axis)];
        // An absolute word makes the axis known. An incremental one can only shift a known
        // position: from X10, G91 X5 gives 15, while an unknown axis stays unknown.
        if (modal.absolute)
            position = {word.value, true};
        else if (position.known)
            position.value += word.value;
    }
    // Zero or negative feeds leave the previous feed in force.
    if (firstValidFeed && firstValidFeed->value > 0.0) {
        modal.feed = firstValidFeed->value;
        modal.feedKnown = true;
    }
    // Both sides of the switch are needed here, hence the saved mode. Once set, the flag survives
    // until a motion block brings an F word.
    if (modal.inverseTimeBefore && !modal.inverseTime && !hasFeedWord)
        modal.feedUndefined = true;
    if (motionBlock && hasFeedWord)
        modal.feedUndefined = false;
}

}  // namespace rv::gcode
