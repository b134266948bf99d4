/*
 * Checks blocks with a probe code for an axis word, a feed, real travel, a single axis when P is
 * used, and a probe input in the profile. Each function tests for the probe code itself and does
 * nothing without one. The feed rule hands its work to the shared checkFeedRequired, and the
 * travel rule compares targets with the position held before the block.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

#include "gcode/MachineProfile.h"

#include <cmath>

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;

// Absorbs rounding in the computed target, so tiny differences still count as no travel.
constexpr double kZeroTravel = 1e-9;
constexpr std::string_view kXYZ = "XYZ";

void axisRequired(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Rotary words do not count, and neither does an X, Y or Z without a valid number.
    if (hasProbeCode(block) && !hasValidWordOf(block, kXYZ))
        sink.report("G38.x requires at least one axis word (X, Y, or Z)");
}

void feedRequired(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (hasProbeCode(block))
        checkFeedRequired(block, modal, sink, "G38.x under G93 requires F on every block",
            "G38.x requires a feed rate (no F and no prior F to inherit)");
}

// Reports only if at least one axis could be compared and none of those compared moves. With X at
// 10 in absolute mode, "G38.2 X10" is reported; "G38.2 X10 Y5" with Y at 0 is not.
void targetNotCurrent(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (!hasProbeCode(block))
        return;
    int compared = 0;
    for (const GCodeWord &word : block.words) {
        // This filter must come before the position lookup, because axisIndex gives a usable index
        // only for X, Y and Z.
        if (!word.valid || kXYZ.find(word.letter) == std::string_view::npos)
            continue;
        const GCodeAxisPosition &before = modal.positionBefore[axisIndex(word.letter)];
        if (!before.known)
            continue;
        // One moving axis is enough to make the probe travel, so the search ends without a report.
        if (std::fabs(target(word, modal) - before.value) > kZeroTravel)
            return;
        ++compared;
    }
    if (compared > 0)
        sink.report("Probe target position equals current position; probe would execute with zero travel");
}

void pSingleAxis(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    // Counts words rather than distinct letters, so two X words also reach the limit of 2.
    if (hasProbeCode(block) && hasWord(block, 'P') && countValidWordsOf(block, kXYZ) >= 2)
        sink.report("P word on G38.x is only valid with a single axis word");
}

void pinConfigured(const GCodeBlock &block, const Modal &, const Profile &profile, GCodeRuleSink &sink)
{
    if (hasProbeCode(block) && !profile.probeInput)
        sink.report("G38.x requires a probe input configured on the machine profile");
}

constexpr GCodeRule kRules[] = {
    {"probe-axis-required", kGCodeError, kPhaseCommands, axisRequired, kProbeCodes},
    {"probe-feed-required", kGCodeError, kPhaseCommands, feedRequired, kProbeCodes},
    {"probe-target-not-current", kGCodeError, kPhaseCommands, targetNotCurrent, kProbeCodes},
    {"probe-p-single-axis", kGCodeError, kPhaseCommands, pSingleAxis, kProbeCodes},
    {"probe-pin-configured", kGCodeError, kPhaseCommands, pinConfigured, kProbeCodes},
};

}  // namespace

std::span<const GCodeRule> probeRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
