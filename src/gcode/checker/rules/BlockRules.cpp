/*
 * Judges the words of a block together: codes that clash, words that no code uses, axis words
 * without a motion code, and changes of feed mode or spindle direction. The checks keep nothing
 * between calls; what they need from earlier blocks comes through the modal state. The table names
 * the codes or traits that a block must have for a check to matter. The checks for unused words
 * and implicit motion name none, because a block without any code can concern them too.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

#include "gcode/MachineProfile.h"

#include <array>

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;
using C = CodeId;

constexpr int kModalGroups = 14;
// Moves without a feed rate, as a laser-mode machine sees them.
constexpr std::uint64_t kRapidLikeCodes = codeBit(C::G0) | codeBit(C::G28) | codeBit(C::G28_1)
    | codeBit(C::G30) | codeBit(C::G30_1) | codeBit(C::G80) | kProbeCodes;

void modalConflict(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Group numbers serve directly as indexes, so the array has one slot more than there are
    // groups; slot 0 stays unused.
    std::array<bool, kModalGroups + 1> seen {};
    for (const GCodeWord &word : block.words) {
        const int group = codeInfo(word.code).modalGroup;
        if (group == 0)
            continue;
        // The same code given twice, as in "G1 G1", clashes as well.
        if (seen[static_cast<std::size_t>(group)]) {
            sink.report("Two codes from the same modal group appear in one block");
            return;
        }
        seen[static_cast<std::size_t>(group)] = true;
    }
}

void axisCommandConflict(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Categories come from known codes only: with one code, however often, there is one at most.
    const std::uint64_t known = block.codes & ~codeBit(C::Unknown);
    // Clearing the lowest set bit leaves zero when there was at most one code: 0100 gives 0, while
    // 0110 leaves 0100 and the check goes on.
    if ((known & (known - 1)) == 0)
        return;
    bool motion = false;
    bool coordinate = false;
    bool toolLength = false;
    for (const GCodeWord &word : block.words) {
        switch (codeInfo(word.code).consumer) {
        case AxisConsumer::Motion:
            motion = true;
            break;
        case AxisConsumer::CoordinateCommand:
            coordinate = true;
            break;
        case AxisConsumer::ToolLengthCommand:
            toolLength = true;
            break;
        case AxisConsumer::None:
            break;
        }
    }
    // With a valid axis word, any two categories compete for it; the flags add up as 0 or 1 each.
    // Without one, only motion with tool length conflicts, so motion beside a coordinate command
    // passes.
    const bool conflict
        = hasValidWordOf(block, kAxisLetters) ? (motion + coordinate + toolLength) > 1 : motion && toolLength;
    if (conflict)
        sink.report("Axis-consuming commands from two different categories coexist in one block");
}

void unusedWords(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    std::uint32_t consumed = 0;
    for (const GCodeWord &word : block.words) {
        if (!word.valid || (word.letter != 'G' && word.letter != 'M'))
            continue;
        const CodeId code = word.code;
        // An unknown code might use any of the words, so nothing can be called unused.
        if (code == C::Unknown)
            return;
        consumed |= consumedLetterMask(code);
    }
    // Axis letters are candidates only beside a motion code. Without one, a line such as "X10" may
    // continue the previous motion, which the implicit motion checks deal with. Letters in neither
    // set, F and S among them, are never reported.
    constexpr std::uint32_t kWithMotion = letterMask("ABCEIJKLPQRXYZ");
    constexpr std::uint32_t kWithoutMotion = letterMask("EIJKLPQR");
    const std::uint32_t candidates = hasMotionCode(block) ? kWithMotion : kWithoutMotion;
    // The masks settle the question for the whole block; the words are walked again only to name
    // the first unused one.
    if ((block.validLetters & candidates & ~consumed) == 0)
        return;
    for (const GCodeWord &word : block.words) {
        const std::uint32_t bit = letterMask(std::string_view(&word.letter, 1));
        if (!word.valid || (bit & candidates) == 0 || (bit & consumed) != 0)
            continue;
        std::string message = "Word '";
        message.push_back(word.letter);
        message.append("' is not consumed by any command in this block");
        sink.report(std::move(message));
        return;
    }
}

bool isImplicitMotion(const GCodeBlock &block)
{
    // Such a block depends on a motion mode set earlier, or on the default if there was none.
    return hasValidWordOf(block, kAxisLetters) && !hasMotionCode(block)
        && GCodeChecker::noCodeConsumesAxes(block);
}

void firstMotionDefaultRapid(
    const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    // motionSeen already includes this block, but an implicit motion has no motion code that could
    // have set it. Blocks right after a non-motion command are left to implicitMotionContextShift,
    // so at most one of the two reports.
    if (!modal.motionSeen && !modal.nonMotionCommandBefore && isImplicitMotion(block))
        sink.report("First motion-bearing block has no explicit motion code; defaults to G0 (rapid) which is "
                    "almost never intended");
}

void implicitMotionContextShift(
    const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (modal.nonMotionCommandBefore && isImplicitMotion(block))
        sink.report("Axis-only block immediately follows a non-motion modal command; implicit motion mode is "
                    "retained but easy to misread");
}

void feedModeTransition(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    // After "G93" and a "G94" without F, each feed move is reported until one carries an F word,
    // since applyBlock keeps the flag set that long.
    if (!modal.feedUndefined || hasWord(block, 'F'))
        return;
    if ((block.codes & kFeedMotionCodes) != 0)
        sink.report(
            "Feed rate is undefined after G93->G94 transition; this motion block requires an explicit F "
            "word");
}

void laserAutoDisable(const GCodeBlock &block, const Modal &, const Profile &profile, GCodeRuleSink &sink)
{
    if (!profile.laserMode)
        return;
    const bool rapidLike = (block.codes & kRapidLikeCodes) != 0;
    // G53 without a feed code counts as a rapid: "G53 X0" is reported, "G53 G1 X0" is not, even if
    // G1 was active from an earlier block.
    const bool machineRapid
        = GCodeChecker::blockHasCode(block, C::G53) && !hasAnyCode(block, {C::G1, C::G2, C::G3});
    if (rapidLike || machineRapid)
        sink.report("On a laser-mode machine, this non-feedrate motion silently sets laser power to 0; laser "
                    "power is NOT automatically restored on the next feedrate move");
}

void spindleDirectionNoStop(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    // The direction must come from before the block, because applyBlock has already stored the new
    // one in spindle.
    const bool reverses
        = (GCodeChecker::blockHasCode(block, C::M4) && modal.spindleBefore == kSpindleClockwise)
        || (GCodeChecker::blockHasCode(block, C::M3) && modal.spindleBefore == kSpindleCounterClockwise);
    // Either an M5 or a zero speed in the block itself is enough: after M3 at speed, "M4 S1000" is
    // reported but "M4 S0" is not.
    if (reverses && !GCodeChecker::blockHasCode(block, C::M5) && !hasValidZeroS(block))
        sink.report("Spindle direction change (M3<->M4) without an intervening M5 or speed-zero; direction "
                    "reversal while spinning may cause electrical fault or mechanical damage");
}

// A filter must not be narrower than the test inside its check, or findings get lost; hence G53 is
// listed beside the rapid-like codes. The three numbers after the function are codes, letters and
// needs.
constexpr GCodeRule kRules[] = {
    {"block-modal-conflict", kGCodeError, kPhaseCommands, modalConflict, 0, 0, kTwoCodesTrait},
    {"block-axis-command-conflict", kGCodeError, kPhaseCommands, axisCommandConflict, 0, 0, kTwoCodesTrait},
    {"block-unused-words", kGCodeError, kPhaseCommands, unusedWords},
    {"block-first-motion-default-rapid", kGCodeError, kPhaseCommands, firstMotionDefaultRapid},
    {"block-implicit-motion-context-shift", kGCodeWarning, kPhaseCommands, implicitMotionContextShift},
    {"block-feed-mode-transition", kGCodeError, kPhaseCommands, feedModeTransition, kFeedMotionCodes},
    {"laser-auto-disable-non-feedrate", kGCodeWarning, kPhaseCommands, laserAutoDisable,
        kRapidLikeCodes | codeBit(C::G53)},
    {"block-spindle-direction-no-stop", kGCodeWarning, kPhaseCommands, spindleDirectionNoStop,
        codeBit(C::M3) | codeBit(C::M4)},
};

}  // namespace

std::span<const GCodeRule> blockRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
