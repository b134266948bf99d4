/*
 * Checks which letters a block uses: repeats, letters that are not supported, and axes the machine
 * profile does not have. Each rule reports the first offending word and then stops. Repeats of G
 * are judged by modal group instead of by letter, since one block may carry several G codes from
 * different groups. The unsupported letter list and the axis letters also supply the masks in
 * kRules.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

#include "gcode/MachineProfile.h"

#include <array>
#include <cstdint>

namespace rv::gcode::rules {

namespace {

using Profile = MachineProfile;

// Modal groups in which a second G word counts as a repeat: unknown, non-modal, motion.
bool repeatableGroup(int group)
{
    return group <= 2;
}

void noRepeat(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    // One slot per letter with A at 0, which relies on word letters being uppercase A to Z.
    std::array<bool, 26> seen {};
    for (const GCodeWord &word : block.words) {
        if (word.letter == 'G')
            continue;
        // A reference, so that setting it below updates the array. Every letter but G is limited
        // to one use, so "M3 M8" is reported for M.
        bool &letterSeen = seen[static_cast<std::size_t>(word.letter - 'A')];
        if (letterSeen) {
            sink.report(wordMessage(word.letter, " appears more than once in the block"));
            return;
        }
        letterSeen = true;
    }
    // Sized for groups 0 to 2, the ones repeatableGroup lets through. Raising the limit there
    // requires a larger array here.
    std::array<bool, 3> groupSeen {};
    for (const GCodeWord &word : block.words) {
        if (word.letter != 'G')
            continue;
        const int group = codeInfo(word.code).modalGroup;
        // Must come before the array access, since a higher group number would index past the end.
        // Repeats within those higher groups are not reported by this rule.
        if (!repeatableGroup(group))
            continue;
        if (groupSeen[static_cast<std::size_t>(group)]) {
            sink.report("word 'G' appears more than once in the block");
            return;
        }
        groupSeen[static_cast<std::size_t>(group)] = true;
    }
}

constexpr std::string_view kUnsupportedLetters = "DHOUVW";

void unsupported(const GCodeBlock &block, const GCodeModalState &, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        if (kUnsupportedLetters.find(word.letter) != std::string_view::npos) {
            std::string message = "letter '";
            message.push_back(word.letter);
            message.append("' is not a recognized word");
            sink.report(std::move(message));
            return;
        }
    }
}

// C is refused whatever the profile says. Letters that are not axes return true, so callers can
// pass any word letter without having it reported as a missing axis.
bool axisConfigured(const Profile &profile, char letter)
{
    switch (letter) {
    case 'X':
        return profile.x.present;
    case 'Y':
        return profile.y.present;
    case 'Z':
        return profile.z.present;
    case 'A':
        return profile.a.present;
    case 'B':
        return profile.b.present;
    case 'C':
        return false;
    default:
        return true;
    }
}

void axisNotConfigured(
    const GCodeBlock &block, const GCodeModalState &, const Profile &profile, GCodeRuleSink &sink)
{
    // Bit 0 stands for A, so X is bit 23. On a machine without A, the bits for A and C are set,
    // and a block using only X and Y leaves at the mask test below.
    std::uint32_t unconfigured = 0;
    for (std::size_t at = 0; at < kAxisLetters.size(); ++at) {
        if (!axisConfigured(profile, kAxisLetters[at]))
            unconfigured |= 1u << (kAxisLetters[at] - 'A');
    }
    if ((block.letters & unconfigured) == 0)
        return;
    // The mask shows only that an offending letter exists; this pass finds the first such word in
    // block order to name it.
    for (const GCodeWord &word : block.words) {
        if (!axisConfigured(profile, word.letter)) {
            std::string message = "axis '";
            message.push_back(word.letter);
            message.append("' is not configured on this machine");
            sink.report(std::move(message));
            return;
        }
    }
}

constexpr GCodeRule kRules[] = {
    {"word-no-repeat", kGCodeError, kPhaseWords, noRepeat, 0, 0, kRepeatedLetterTrait},
    {"word-unsupported", kGCodeError, kPhaseWords, unsupported, 0, letterMask(kUnsupportedLetters)},
    {"axis-not-configured", kGCodeError, kPhaseWords, axisNotConfigured, 0, letterMask(kAxisLetters)},
};

}  // namespace

// The span stays valid for the whole run because kRules has static storage.
std::span<const GCodeRule> wordRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
