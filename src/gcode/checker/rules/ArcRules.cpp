/*
 * Finds faults in G2/G3 blocks: missing or clashing words, words outside the active plane, no feed
 * rate, and arcs that geometry does not allow. The checks take the plane and units as they stand
 * after the block, and positionBefore as the start of the arc. Those that need the distance from
 * start to end stay silent when inPlaneChord gives no value. arcRules hands out the table that
 * ties each check to its id, severity and code filter.
 */
#include "gcode/checker/rules/RuleSupport.h"
#include "gcode/checker/rules/RuleTables.h"

#include <cmath>

namespace rv::gcode::rules {

namespace {

using Modal = GCodeModalState;
using Profile = MachineProfile;

// Chords up to this length count as zero, since rounding in incremental moves can keep equal
// points from comparing equal.
constexpr double kZeroChord = 1e-9;
constexpr double kMillimetresPerInch = 25.4;
// These three limits work together in ijkRadiusMatch; the floor and the absolute limit are in
// millimetres, the relative one is a share of the start radius.
constexpr double kRadiusFloor = 0.005;
constexpr double kRadiusAbsolute = 0.5;
constexpr double kRadiusRelative = 0.001;

void formConflict(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (hasArcCode(block) && hasWord(block, 'R') && hasWordOf(block, "IJK"))
        sink.report("G2/G3 block has both R and I/J/K; arc forms are mutually exclusive");
}

void axisWordsPresent(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    const PlaneLetters plane = planeLetters(modal.plane);
    const char inPlane[] = {plane.axis1, plane.axis2};
    // The array has no terminating null, so its length must be passed along. With G17 active, a Z
    // word alone does not satisfy this rule.
    if (hasArcCode(block) && !hasValidWordOf(block, std::string_view(inPlane, 2)))
        sink.report("G2/G3 requires at least one in-plane axis word");
}

// The first valid word of the letter, reported with the message pieces around it.
void reportFirstValidOf(
    const GCodeBlock &block, char letter, GCodeRuleSink &sink, std::string_view head, std::string_view tail)
{
    // Stops at the first match, so a repeated letter still gives one report for the block.
    for (const GCodeWord &word : block.words) {
        if (word.letter == letter && word.valid) {
            std::string message(head);
            message.push_back(letter);
            message.append(tail);
            sink.report(std::move(message));
            return;
        }
    }
}

void axisInPlane(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (hasArcCode(block))
        reportFirstValidOf(block, planeLetters(modal.plane).outAxis, sink,
            "G2/G3 has out-of-plane axis word '", "' (not in active plane)");
}

void feedRequired(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (hasArcCode(block))
        checkFeedRequired(block, modal, sink, "G2/G3 under G93 requires F on every block",
            "G2/G3 requires a feed rate (no F and no prior F to inherit)");
}

void offsetInPlane(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (hasArcCode(block))
        reportFirstValidOf(block, planeLetters(modal.plane).outOffset, sink,
            "G2/G3 has out-of-plane IJK offset word '", "' (not in active plane)");
}

void rChordNonzero(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (!isRForm(block))
        return;
    const std::optional<double> chord = GCodeChecker::inPlaneChord(block, modal);
    // No chord value means no verdict, not a zero chord.
    if (chord && *chord <= kZeroChord)
        sink.report("G2/G3 R-form arc has zero in-plane chord (target equals current position)");
}

void rRadiusFeasible(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (!isRForm(block))
        return;
    const GCodeWord *r = firstWord(block, 'R');
    const std::optional<double> chord = GCodeChecker::inPlaneChord(block, modal);
    // A circle of radius R spans at most 2R, so a chord of 10 needs |R| of at least 5 and R4 is
    // reported. The sign plays no part here; rNegativeLongArc looks at it. Zero chords are left to
    // rChordNonzero, so the two never report the same block.
    if (r->valid && chord && *chord > kZeroChord && std::fabs(r->value) < *chord / 2.0)
        sink.report("G2/G3 R-form arc: |R| < chord/2; no such arc exists");
}

void rNegativeLongArc(const GCodeBlock &block, const Modal &, const Profile &, GCodeRuleSink &sink)
{
    if (!isRForm(block))
        return;
    const GCodeWord *r = firstWord(block, 'R');
    if (r->valid && r->value < 0.0)
        sink.report("G2/G3 R-form arc: negative R selects the greater-than-180-degree arc; rarely intended");
}

double validValueOr0(const GCodeWord *word)
{
    // A missing or invalid offset counts as 0, which leaves the centre level with the start on
    // that axis.
    return word && word->valid ? word->value : 0.0;
}

void ijkRadiusMatch(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    // The length of the chord is not used, only the fact that there is one: the loop below relies
    // on it when it dereferences the words of both in-plane axes and reads their start positions
    // without looking at the known flag.
    if (!isIjkForm(block) || !GCodeChecker::inPlaneChord(block, modal))
        return;
    const PlaneLetters plane = planeLetters(modal.plane);
    double startSquared = 0.0;
    double endSquared = 0.0;
    for (const char axis : {plane.axis1, plane.axis2}) {
        const double before = modal.positionBefore[axisIndex(axis)].value;
        // Offsets count from the start point, whether G90 or G91 is active; only the end point
        // goes through target, which is given the modal state.
        const double centre = before + validValueOr0(firstWord(block, offsetLetterOf(axis)));
        const double end = target(*firstWord(block, axis), modal);
        startSquared += (before - centre) * (before - centre);
        endSquared += (end - centre) * (end - centre);
    }
    double startRadius = std::sqrt(startSquared);
    double difference = std::fabs(startRadius - std::sqrt(endSquared));
    // The limits are metric, so inch results are scaled first: a difference of 0.001 inch is
    // compared as 0.0254.
    if (modal.inch) {
        difference *= kMillimetresPerInch;
        startRadius *= kMillimetresPerInch;
    }
    // The allowed difference grows with the radius, but never below the floor or above the
    // absolute limit. From X0 to X10.02 with I5 the radii are 5 and 5.02; 0.02 exceeds 0.005 and
    // is reported. From X0 to X100.02 with I50 the same 0.02 stays under 0.05 and passes.
    if (difference > kRadiusFloor
        && (difference > kRadiusAbsolute || difference > kRadiusRelative * startRadius))
        sink.report("G2/G3 IJK-form arc: distance from arc center to start and end positions differ beyond "
                    "tolerance");
}

void ijkZeroChord(const GCodeBlock &block, const Modal &modal, const Profile &, GCodeRuleSink &sink)
{
    if (!isIjkForm(block))
        return;
    const PlaneLetters plane = planeLetters(modal.plane);
    for (const char offset : {plane.offset1, plane.offset2}) {
        const GCodeWord *word = firstWord(block, offset);
        // One nonzero offset puts the centre away from the start, so a full circle such as "G2 X0
        // Y0 I5" from X0 Y0 is accepted.
        if (word && word->valid && word->value != 0.0)
            return;
    }
    const std::optional<double> chord = GCodeChecker::inPlaneChord(block, modal);
    if (chord && *chord <= kZeroChord)
        sink.report(
            "G2/G3 IJK-form arc: all in-plane IJK offsets are zero and target equals current position "
            "(degenerate arc)");
}

constexpr GCodeRule kRules[] = {
    {"g2-form-conflict", kGCodeError, kPhaseArcs, formConflict, kArcCodes},
    {"arcs-axis-words-present", kGCodeError, kPhaseArcs, axisWordsPresent, kArcCodes},
    {"arcs-axis-in-plane", kGCodeError, kPhaseArcs, axisInPlane, kArcCodes},
    {"arcs-feed-required", kGCodeError, kPhaseArcs, feedRequired, kArcCodes},
    {"arcs-ijk-offset-in-plane", kGCodeError, kPhaseArcs, offsetInPlane, kArcCodes},
    {"g2-r-chord-nonzero", kGCodeError, kPhaseArcs, rChordNonzero, kArcCodes},
    {"arcs-r-radius-feasible", kGCodeError, kPhaseArcs, rRadiusFeasible, kArcCodes},
    {"arcs-r-negative-long-arc", kGCodeWarning, kPhaseArcs, rNegativeLongArc, kArcCodes},
    {"arcs-ijk-radius-match", kGCodeError, kPhaseArcs, ijkRadiusMatch, kArcCodes},
    {"arcs-ijk-zero-chord", kGCodeError, kPhaseArcs, ijkZeroChord, kArcCodes},
};

}  // namespace

std::span<const GCodeRule> arcRules()
{
    return kRules;
}

}  // namespace rv::gcode::rules
