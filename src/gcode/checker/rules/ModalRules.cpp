/*
 * Reports G codes that are unsupported, have no effect, or are missing the axis or feed words they
 * need. Most rules are a single call to reportIfCode, some behind a test for axis words. Those
 * that need more context read the tool length axis from the machine profile or the inverse time
 * flag from the modal state. kRules pairs each function with the bits of the codes it tests, so
 * the function and its mask have to be changed together.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

#include "gcode/MachineProfile.h"

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;
using C = CodeId;

// Reports at most once per call, however often the code occurs in the block. The message is copied
// into a string only when the code is present.
void reportIfCode(const GCodeBlock &block, CodeId code, GCodeRuleSink &sink, std::string_view message)
{
    if (GCodeChecker::blockHasCode(block, code))
        sink.report(std::string(message));
}

void g0NoAxis(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Any axis letter counts here, even one whose value is malformed, so a bad number is not also
    // reported as a missing axis.
    if (!hasWordOf(block, kAxisLetters))
        reportIfCode(block, C::G0, sink, "G0 with no axis word is a no-op");
}

void g1NoAxis(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (!hasWordOf(block, kAxisLetters))
        reportIfCode(block, C::G1, sink, "G1 with no axis word is a no-op");
}

void cutterCompensation(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Two separate calls, so a block with both codes gets two reports, each naming its own code.
    reportIfCode(block, C::G41, sink, "G41 (cutter radius compensation) is not supported");
    reportIfCode(block, C::G42, sink, "G42 (cutter radius compensation) is not supported");
}

void g43Static(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G43, sink, "G43 (without .1) is not supported; use G43.1");
}

void g43_1AxisRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Unlike the G0 and G1 rules this asks for a valid word, so "G43.1 Z" without a number is
    // reported. Too many axis words are left to g43_1AxisMismatch.
    if (!hasValidWordOf(block, kAxisLetters))
        reportIfCode(block, C::G43_1, sink, "G43.1 requires exactly one axis word");
}

// Passes only a single valid axis word on the expected axis. With no axis set in the profile Z is
// expected: "G43.1 Z5" passes, while "G43.1 X5" and "G43.1 X1 Z5" are reported.
void g43_1AxisMismatch(const GCodeBlock &block, const Modal &, const Profile &profile, GCodeRuleSink &sink)
{
    if (!GCodeChecker::blockHasCode(block, C::G43_1))
        return;
    const char expected = profile.toolLengthAxis.value_or('Z');
    int count = 0;
    // Holds the last axis letter seen, so it identifies the axis only when count is 1.
    char letter = 0;
    for (const GCodeWord &word : block.words) {
        if (word.valid && kAxisLetters.find(word.letter) != std::string_view::npos) {
            ++count;
            letter = word.letter;
        }
    }
    // A count of zero is skipped because g43_1AxisRequired already reports it; without this the
    // block would get two errors for one cause.
    if (count == 0 || (count == 1 && letter == expected))
        return;
    std::string message = "G43.1 axis word must match the configured tool-length-offset axis (";
    message.push_back(expected);
    message.push_back(')');
    sink.report(std::move(message));
}

void g61Noop(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G61, sink, "G61 is accepted but does nothing");
}

void g61_1Unsupported(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G61_1, sink, "G61.1 (exact stop) is not supported");
}

void g64Unsupported(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G64, sink, "G64 (continuous/blending) is not supported");
}

void g80NoAxis(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // The reverse of the G0 and G1 tests: here the presence of an axis word is the error, so "G80"
    // alone passes and "G80 X1" is reported.
    if (hasWordOf(block, kAxisLetters))
        reportIfCode(block, C::G80, sink, "Axis words are forbidden when G80 sets motion mode to None");
}

void g90_1Unsupported(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G90_1, sink, "G90.1 (absolute arc IJK) is not supported");
}

void g91_1Noop(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    reportIfCode(block, C::G91_1, sink, "G91.1 is the only supported MG4 state; accepted as a no-op");
}

// Under inverse time the F letter alone satisfies this rule, whatever its value: "G1 X5" is
// reported, "G1 X5 F0" is not.
void g93FeedPerBlock(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (!modal.inverseTime || hasWord(block, 'F'))
        return;
    // Blocks without a feed motion code need no F, so a lone "G21" under inverse time passes.
    if ((block.codes & kFeedMotionCodes) != 0)
        sink.report("Under G93, F must appear on every motion block");
}

constexpr GCodeRule kRules[] = {
    {"g0-no-axis-noop", kGCodeWarning, kPhaseCommands, g0NoAxis, codeBit(C::G0)},
    {"g1-no-axis-noop", kGCodeWarning, kPhaseCommands, g1NoAxis, codeBit(C::G1)},
    {"g41-g42-unsupported", kGCodeError, kPhaseCommands, cutterCompensation,
        codeBit(C::G41) | codeBit(C::G42)},
    {"g43-no-static-form", kGCodeError, kPhaseCommands, g43Static, codeBit(C::G43)},
    {"g43-1-axis-required", kGCodeError, kPhaseCommands, g43_1AxisRequired, codeBit(C::G43_1)},
    {"g43-1-axis-mismatch", kGCodeError, kPhaseCommands, g43_1AxisMismatch, codeBit(C::G43_1)},
    {"g61-noop", kGCodeWarning, kPhaseCommands, g61Noop, codeBit(C::G61)},
    {"g61-1-unsupported", kGCodeError, kPhaseCommands, g61_1Unsupported, codeBit(C::G61_1)},
    {"g64-unsupported", kGCodeError, kPhaseCommands, g64Unsupported, codeBit(C::G64)},
    {"g80-no-axis-words", kGCodeError, kPhaseCommands, g80NoAxis, codeBit(C::G80)},
    {"g90-1-unsupported", kGCodeError, kPhaseCommands, g90_1Unsupported, codeBit(C::G90_1)},
    {"g91-1-noop", kGCodeWarning, kPhaseCommands, g91_1Noop, codeBit(C::G91_1)},
    {"g93-f-required-per-block", kGCodeError, kPhaseCommands, g93FeedPerBlock, kFeedMotionCodes},
};

}  // namespace

std::span<const GCodeRule> modalRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
