/*
 * Checks the words of a jog block: which G codes it may carry, that it names its own feed, and
 * that it has no S, T or M word. The rules look only at the block and ignore the modal state and
 * machine profile. Each is independent of the others, so one block can draw reports from several
 * of them.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;
using C = CodeId;

bool allowedInJog(CodeId code)
{
    return code == C::G90 || code == C::G91 || code == C::G20 || code == C::G21 || code == C::G53;
}

void allowedModals(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // There is no early return, so each G word outside the list gets its own report: "G1 G90 G2"
    // yields two.
    for (const GCodeWord &word : block.words) {
        if (word.letter != 'G' || allowedInJog(word.code))
            continue;
        std::string message = "G-code 'G";
        message.append(word.text).append(
            "' is not permitted in a jog block (allowed: G90, G91, G20, G21, G53)");
        sink.report(std::move(message));
    }
}

void feedRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Tests that the letter is present, not that its value is valid, and does not consult the
    // modal feed.
    if (!hasWord(block, 'F'))
        sink.report("jog block requires F (feed rate is not inherited from prior modal state)");
}

void noSpindleCoolant(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    for (const GCodeWord &word : block.words) {
        if (word.letter != 'M' && word.letter != 'S' && word.letter != 'T')
            continue;
        std::string message = "word '";
        message.push_back(word.letter);
        message.append(word.text).append(
            "' is not permitted in a jog block (S, T, and M-codes are rejected)");
        sink.report(std::move(message));
        // One report per block is enough here: "S1000 M3" names only the S word.
        return;
    }
}

constexpr GCodeRule kRules[] = {
    {"jog-allowed-modals", kGCodeError, kPhaseJog, allowedModals},
    {"jog-feed-required", kGCodeError, kPhaseJog, feedRequired},
    {"jog-no-spindle-coolant", kGCodeError, kPhaseJog, noSpindleCoolant},
};

}  // namespace

std::span<const GCodeRule> jogRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
