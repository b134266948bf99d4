/*
 * Checks the words that G4, G10, G53 and G92 need or do not accept. Each check looks at a single
 * block and reads neither the modal state nor the machine profile. The table already filters by
 * code, yet every check tests for its code again, so it gives the same answer when called
 * directly. Missing words and bad values are separate rules, so an absent L or P is reported once
 * and not also as out of range.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;
using C = CodeId;

void g4PRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G4) && !hasWord(block, 'P'))
        sink.report("G4 requires a P word");
}

void g4PZero(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (!GCodeChecker::blockHasCode(block, C::G4))
        return;
    for (const GCodeWord &word : block.words) {
        // Any valid P at or below zero is enough, so "G4 P1 P0" is reported although its first P
        // is positive.
        if (word.letter == 'P' && word.valid && word.value <= 0.0) {
            sink.report("G4 with P <= 0 silently skips the dwell");
            return;
        }
    }
}

void g10AxisRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G10) && !hasWordOf(block, kAxisLetters))
        sink.report("G10 requires at least one axis word");
}

void g10LRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G10) && !hasWord(block, 'L'))
        sink.report("G10 requires an L word");
}

void g10PRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G10) && !hasWord(block, 'P'))
        sink.report("G10 requires a P word");
}

void g10LSupported(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (!GCodeChecker::blockHasCode(block, C::G10))
        return;
    const GCodeWord *l = lastWord(block, 'L');
    // A fractional L such as 2.5 is not reported by this rule. The exact comparison works because
    // 2 and 20 have exact double values.
    if (l && l->valid && isWhole(l->value) && l->value != 2.0 && l->value != 20.0)
        sink.report("G10 L value must be 2 or 20");
}

void g10PRange(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (!GCodeChecker::blockHasCode(block, C::G10))
        return;
    const GCodeWord *p = lastWord(block, 'P');
    // Both ends are allowed: P0 and P6 pass, while P-1 and P7 are reported. Fractions inside the
    // range, such as P1.5, pass here too.
    if (p && p->valid && (p->value < 0.0 || p->value > 6.0))
        sink.report("G10 P must be in the range 0..6");
}

void g10NoR(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G10) && hasWord(block, 'R'))
        sink.report("R is not supported with G10");
}

void g53MotionRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Only codes in the block itself count, so "G53 X0" is reported even while an earlier G1 is
    // still active, and arcs do not qualify as partners.
    if (GCodeChecker::blockHasCode(block, C::G53)
        && !hasAnyCode(block, {C::G0, C::G1, C::G38_2, C::G38_3, C::G38_4, C::G38_5}))
        sink.report("G53 must be paired with G0, G1, or G38.x in the same block");
}

void g92AxisRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (GCodeChecker::blockHasCode(block, C::G92) && !hasWordOf(block, kAxisLetters))
        sink.report("G92 requires at least one axis word");
}

// The code in each row has to match the one its check tests for; with another code the check would
// be called for blocks it ignores and miss its own. Only g4-p-zero is a warning.
constexpr GCodeRule kRules[] = {
    {"g4-p-required", kGCodeError, kPhaseCommands, g4PRequired, codeBit(C::G4)},
    {"g4-p-zero", kGCodeWarning, kPhaseCommands, g4PZero, codeBit(C::G4)},
    {"g10-axis-required", kGCodeError, kPhaseCommands, g10AxisRequired, codeBit(C::G10)},
    {"g10-l-required", kGCodeError, kPhaseCommands, g10LRequired, codeBit(C::G10)},
    {"g10-p-required", kGCodeError, kPhaseCommands, g10PRequired, codeBit(C::G10)},
    {"g10-l-supported", kGCodeError, kPhaseCommands, g10LSupported, codeBit(C::G10)},
    {"g10-p-range", kGCodeError, kPhaseCommands, g10PRange, codeBit(C::G10)},
    {"g10-no-r", kGCodeError, kPhaseCommands, g10NoR, codeBit(C::G10)},
    {"g53-motion-required", kGCodeError, kPhaseCommands, g53MotionRequired, codeBit(C::G53)},
    {"g92-axis-required", kGCodeError, kPhaseCommands, g92AxisRequired, codeBit(C::G92)},
};

}  // namespace

std::span<const GCodeRule> commandRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
