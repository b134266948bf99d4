/*
 * Runs short programs through the checker and compares the findings on their last line; the lines
 * before it set up modes, feed and position. The tables share one test body, and the name of a
 * case also picks the machine profile, so renaming a case can change what it tests. A case lists
 * findings that must show and ids that must not, or claims the exact list in order. The tests at
 * the end look at the rule table itself and at long or alternating programs, because the checker
 * keeps its choice of rules for lines with the same codes and letters.
 */
#include "CheckerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace rv {
namespace {

using test::checkLines;
using test::diagnosticsOnLine;

struct Finding
{
    std::string_view ruleId;
    std::string message;  // empty: any message
};

struct RuleCase
{
    // More than a label: `ruleProfile` reads its beginning to build the machine the case runs on.
    const char *name;
    std::vector<std::string> lines;  // findings are read on the last line
    std::vector<Finding> present;
    // Needed where `exact` is false, since further findings on the line are then accepted in
    // silence.
    std::vector<std::string_view> absent;
    bool exact = false;  // the present findings are all there is, in this order
};

// Goes by the start of the name. `LaserRapid` gets laser mode while `NoLaserRapid` does not, and
// `NoPin` keeps the default profile, without the probe input that its neighbours named Probe...
// receive. A new case whose name happens to start with one of these words gets the changed machine
// too.
gcode::MachineProfile ruleProfile(std::string_view name)
{
    gcode::MachineProfile profile;
    if (name.starts_with("Laser"))
        profile.laserMode = true;
    if (name.starts_with("Preset")) {
        profile.a.present = false;
        profile.b.present = false;
    }
    if (name.starts_with("Probe"))
        profile.probeInput = true;
    return profile;
}

class CheckerRules : public testing::TestWithParam<RuleCase>
{
};

TEST_P(CheckerRules, FindingsOnTheLastLine)
{
    const RuleCase &c = GetParam();
    const gcode::GCodeCheckReport report = checkLines(c.lines, ruleProfile(c.name));
    // Lines are numbered from 1, so the count of lines is the number of the last one.
    const std::vector<gcode::GCodeDiagnostic> found
        = diagnosticsOnLine(report, static_cast<int>(c.lines.size()));
    std::vector<std::string_view> foundIds;
    for (const gcode::GCodeDiagnostic &diagnostic : found)
        foundIds.push_back(diagnostic.ruleId);
    SCOPED_TRACE(testing::PrintToString(foundIds));
    if (c.exact) {
        // Leaves the test on a different count, which keeps `found[i]` below within the vector.
        ASSERT_EQ(found.size(), c.present.size());
    }
    for (std::size_t i = 0; i < c.present.size(); ++i) {
        const Finding &want = c.present[i];
        // Takes the first finding of that rule. If a rule reports twice on the line, the message
        // is compared with the earlier one.
        auto it = std::find_if(
            found.begin(), found.end(), [&](const auto &d) { return d.ruleId == want.ruleId; });
        // Has to be an assertion that ends the test, because `it` is dereferenced next.
        ASSERT_NE(it, found.end()) << want.ruleId;
        if (!want.message.empty()) {
            EXPECT_EQ(it->message, want.message);
        }
        if (c.exact) {
            EXPECT_EQ(found[i].ruleId, want.ruleId);
        }
    }
    for (const std::string_view id : c.absent)
        EXPECT_EQ(std::count(foundIds.begin(), foundIds.end(), id), 0) << id;
}

// Two parentheses around 253 letters make 255 characters, the shortest line the length rule
// reports. The second string is one shorter and passes.
const std::string kLine255 = "(" + std::string(253, 'a') + ")";
const std::string kLine254 = "(" + std::string(252, 'a') + ")";

// A `/` is reported at the start of the line and accepted later in it. Columns count from 1, so
// the `#` at index 6 of `G1 X5 #` is column 7. The last case first runs a plain move with the same
// words: the rules kept for that line must not hide the stray character, which is no word and so
// does not show in codes or letters.
INSTANTIATE_TEST_SUITE_P(Lexical, CheckerRules,
    testing::Values(RuleCase {"Length255", {kLine255},
                        {{"lex-line-length", "line exceeds maximum length of 255 characters"}}, {}, true},
        RuleCase {"Length254", {kLine254}, {}, {}, true},
        // After a line of the same words, cut short: the rules kept for it must not serve.
        RuleCase {"Length255AfterShorter", {kLine254, kLine255}, {{"lex-line-length"}}, {}, true},
        RuleCase {"BlockDelete", {"/G1 X5"},
            {{"lex-block-delete", "block delete '/' prefix is not supported"}}, {}, true},
        RuleCase {"SlashElsewhere", {"G1 X5 /"}, {}, {}, true},
        RuleCase {"Percent", {"%"}, {{"lex-percent-ignored", "'%' character is silently dropped"}}, {}, true},
        RuleCase {"Unexpected", {"G1 X5 #"},
            {{"lex-unexpected-char", "unexpected character '#' at column 7"}}, {}, true},
        RuleCase {"UnexpectedAfterPlainMove", {"G1 X4", "G1 X5 #"},
            {{"lex-unexpected-char", "unexpected character '#' at column 7"}}, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Numbers, CheckerRules,
    testing::Values(RuleCase {"Malformed", {"G1 X1.2.3"},
                        {{"num-format", "word 'X' has malformed numeric value '1.2.3'"}}, {}},
        RuleCase {"NoValue", {"G1 X"}, {{"num-letter-no-value", "word 'X' requires a numeric value"}}, {}},
        RuleCase {"NineDigits", {"G1 X123456789"},
            {{"num-int-digits", "word 'X' has more than 8 integer digits; value may overflow"}}, {}},
        RuleCase {"NineDigitsNegative", {"G1 X-123456789"}, {{"num-int-digits", ""}}, {}},
        RuleCase {"EightDigits", {"G1 X12345678", "G1 X1234.56789"}, {}, {"num-int-digits"}},
        RuleCase {
            "Negative", {"G1 X1 F-5"}, {{"num-no-negative-fnpst", "word 'F' must be non-negative"}}, {}},
        RuleCase {"LInteger", {"G10 L2.5 P1 X0"}, {{"num-l-integer", "word 'L' must be an integer"}},
            {"g10-l-supported"}},
        RuleCase {"EInteger", {"E1.5"}, {{"num-e-integer", "word 'E' must be an integer"}}, {}},
        RuleCase {"NAtMax", {"N10000000"}, {}, {"num-n-max"}},
        RuleCase {
            "NAboveMax", {"N10000001"}, {{"num-n-max", "word 'N' exceeds maximum permitted value"}}, {}},
        RuleCase {"TAtMax", {"T99999999"}, {}, {"num-t-max"}},
        RuleCase {
            "TAboveMax", {"T100000000"}, {{"num-t-max", "word 'T' exceeds maximum permitted value"}}, {}},
        RuleCase {"FeedZeroRetained", {"G1 X1 F1000", "G1 X2 F0"},
            {{"num-f-zero-retained", "F <= 0 with prior positive feed rate; prior value is retained"}}, {}},
        RuleCase {"FirstFeedZero", {"G1 X2 F0"}, {}, {"num-f-zero-retained"}},
        RuleCase {"ArcPInteger", {"G1 X0 Y0 F100", "G2 X2 Y0 I1 P1.5"},
            {{"num-g23-p-integer", "P in G2/G3 must be a non-negative integer"}}, {}},
        RuleCase {"ArcPWhole", {"G1 X0 Y0 F100", "G2 X2 Y0 I1 P2"}, {}, {"num-g23-p-integer"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Two G words are fine as long as their groups differ, as in `G90 G21`; two of one group give both
// the repeat and the conflict finding. M words are treated more strictly: `M3 M8` reports the
// repeat although there is no group conflict. Axis C is missing on the default machine, whereas A
// is there and goes away with the Preset profile.
INSTANTIATE_TEST_SUITE_P(Words, CheckerRules,
    testing::Values(RuleCase {"TwoMotionCodes", {"G0 G1 X1"},
                        {{"word-no-repeat", "word 'G' appears more than once in the block"},
                            {"block-modal-conflict", ""}},
                        {}},
        RuleCase {"TwoMCodes", {"M3 M8"},
            {{"word-no-repeat", "word 'M' appears more than once in the block"}}, {"block-modal-conflict"}},
        RuleCase {"DifferentGroups", {"G90 G21"}, {}, {"word-no-repeat", "block-modal-conflict"}, true},
        // One code twice sets one bit of the block's codes, yet is two words of a group.
        RuleCase {"OneCodeTwice", {"G1 G1 X1 F100"}, {{"block-modal-conflict", ""}}, {}},
        RuleCase {"RepeatedAxis", {"G1 X1 X2"},
            {{"word-no-repeat", "word 'X' appears more than once in the block"}}, {}},
        RuleCase {
            "Unsupported", {"G1 X1 H2"}, {{"word-unsupported", "letter 'H' is not a recognized word"}}, {}},
        RuleCase {
            "AxisC", {"G1 C1"}, {{"axis-not-configured", "axis 'C' is not configured on this machine"}}, {}},
        RuleCase {"PresetAxisA", {"G1 A1"},
            {{"axis-not-configured", "axis 'A' is not configured on this machine"}}, {}},
        RuleCase {"DefaultAxisA", {"G1 A1"}, {}, {"axis-not-configured"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Separate rules answer for a missing word and for a bad value, so `G10 X0` gives two findings,
// one for L and one for P, while `G10 L3 P1 X0` is about the value of L. P7 lies just above the
// accepted 0 to 6. `G10 L20 P1 X0` has to come through with no finding at all. G53 needs its
// motion code in the same block.
INSTANTIATE_TEST_SUITE_P(Commands, CheckerRules,
    testing::Values(RuleCase {"G4NoP", {"G4"}, {{"g4-p-required", "G4 requires a P word"}}, {}},
        RuleCase {"G4PZero", {"G4 P0"}, {{"g4-p-zero", "G4 with P <= 0 silently skips the dwell"}}, {}},
        RuleCase {
            "G10NoAxis", {"G10 L2 P1"}, {{"g10-axis-required", "G10 requires at least one axis word"}}, {}},
        RuleCase {"G10NoLNoP", {"G10 X0"},
            {{"g10-l-required", "G10 requires an L word"}, {"g10-p-required", "G10 requires a P word"}}, {}},
        RuleCase {"G10L3", {"G10 L3 P1 X0"}, {{"g10-l-supported", "G10 L value must be 2 or 20"}}, {}},
        RuleCase {"G10P7", {"G10 L2 P7 X0"}, {{"g10-p-range", "G10 P must be in the range 0..6"}}, {}},
        RuleCase {"G10L20", {"G10 L20 P1 X0"}, {}, {}, true},
        RuleCase {"G10R", {"G10 L2 P1 X0 R1"}, {{"g10-no-r", "R is not supported with G10"}}, {}},
        RuleCase {"G53Alone", {"G53 X1"},
            {{"g53-motion-required", "G53 must be paired with G0, G1, or G38.x in the same block"}}, {}},
        RuleCase {"G92NoAxis", {"G92"}, {{"g92-axis-required", "G92 requires at least one axis word"}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// G43.1 wants exactly the Z word: X alone and Z with X are both a mismatch, while no axis word at
// all gives the required finding and not the mismatch. For `G41 G42` the message names the first
// of the two codes. Under G93 the feed is demanded again on each feed move, but a G0 goes without
// it. Most codes that are unsupported or do nothing are checked as exact, so the rest of the rules
// must stay silent on them.
INSTANTIATE_TEST_SUITE_P(Modal, CheckerRules,
    testing::Values(
        RuleCase {"G0NoAxis", {"G0 F100"}, {{"g0-no-axis-noop", "G0 with no axis word is a no-op"}}, {}},
        RuleCase {"G1NoAxis", {"G1 F100"}, {{"g1-no-axis-noop", "G1 with no axis word is a no-op"}}, {}},
        RuleCase {"CutterCompensation", {"G41 G42"},
            {{"g41-g42-unsupported", "G41 (cutter radius compensation) is not supported"}}, {}},
        RuleCase {
            "G43", {"G43 Z1"}, {{"g43-no-static-form", "G43 (without .1) is not supported; use G43.1"}}, {}},
        RuleCase {"G43_1Z", {"G43.1 Z1"}, {}, {}, true},
        RuleCase {"G43_1X", {"G43.1 X1"},
            {{"g43-1-axis-mismatch",
                "G43.1 axis word must match the configured tool-length-offset axis (Z)"}},
            {}},
        RuleCase {"G43_1ZX", {"G43.1 Z1 X1"}, {{"g43-1-axis-mismatch", ""}}, {}},
        RuleCase {"G43_1None", {"G43.1"}, {{"g43-1-axis-required", "G43.1 requires exactly one axis word"}},
            {"g43-1-axis-mismatch"}},
        RuleCase {"G61", {"G61"}, {{"g61-noop", "G61 is accepted but does nothing"}}, {}, true},
        RuleCase {
            "G61_1", {"G61.1"}, {{"g61-1-unsupported", "G61.1 (exact stop) is not supported"}}, {}, true},
        RuleCase {
            "G64", {"G64"}, {{"g64-unsupported", "G64 (continuous/blending) is not supported"}}, {}, true},
        RuleCase {"G80Axis", {"G80 X1"},
            {{"g80-no-axis-words", "Axis words are forbidden when G80 sets motion mode to None"}}, {}},
        RuleCase {"G90_1", {"G90.1"}, {{"g90-1-unsupported", "G90.1 (absolute arc IJK) is not supported"}},
            {}, true},
        RuleCase {"G91_1", {"G91.1"},
            {{"g91-1-noop", "G91.1 is the only supported MG4 state; accepted as a no-op"}}, {}, true},
        RuleCase {"InverseTimeNoFeed", {"G93", "G1 X10"},
            {{"g93-f-required-per-block", "Under G93, F must appear on every motion block"}}, {}},
        RuleCase {"InverseTimeRapid", {"G93", "G0 X10"}, {}, {"g93-f-required-per-block"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The first `G1` line gives the probe a known position and a feed to inherit, which is why
// `ProbeMoves` has no finding. Under G93 nothing is inherited and F0 counts as no feed. Zero
// travel needs the known start: the tool stands at Z0 and the target is Z0. `NoPin` runs the same
// two lines as `ProbeMoves`, and the missing probe input alone makes the difference.
INSTANTIATE_TEST_SUITE_P(Probe, CheckerRules,
    testing::Values(RuleCase {"ProbeNoAxis", {"G38.2 F50"},
                        {{"probe-axis-required", "G38.x requires at least one axis word (X, Y, or Z)"}}, {}},
        RuleCase {"ProbeNoFeed", {"G38.2 Z-5"},
            {{"probe-feed-required", "G38.x requires a feed rate (no F and no prior F to inherit)"}}, {}},
        RuleCase {"ProbeInverseTime", {"G93", "G38.2 Z-5 F0"},
            {{"probe-feed-required", "G38.x under G93 requires F on every block"}}, {}},
        RuleCase {"ProbeZeroTravel", {"G1 X0 Y0 Z0 F100", "G38.2 Z0"},
            {{"probe-target-not-current",
                "Probe target position equals current position; probe would execute with zero travel"}},
            {}},
        RuleCase {"ProbeMoves", {"G1 X0 Y0 Z0 F100", "G38.2 Z-5"}, {}, {}, true},
        RuleCase {"ProbePTwoAxes", {"G1 X0 Y0 Z0 F100", "G38.2 X1 Z-5 P1"},
            {{"probe-p-single-axis", "P word on G38.x is only valid with a single axis word"}}, {}},
        RuleCase {"NoPin", {"G1 X0 Y0 Z0 F100", "G38.2 Z-5"},
            {{"probe-pin-configured", "G38.x requires a probe input configured on the machine profile"}},
            {}}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Arcs, CheckerRules,
    testing::Values(
        RuleCase {"FormConflict", {"G1 X0 Y0 F100", "G2 X10 Y0 R5 I5"},
            {{"g2-form-conflict", "G2/G3 block has both R and I/J/K; arc forms are mutually exclusive"}}, {}},
        RuleCase {"NoInPlaneAxis", {"G1 X0 Y0 F100", "G2 Z1 I5"},
            {{"arcs-axis-words-present", "G2/G3 requires at least one in-plane axis word"},
                {"arcs-axis-in-plane", "G2/G3 has out-of-plane axis word 'Z' (not in active plane)"}},
            {}},
        RuleCase {"ZxPlaneOutOfPlane", {"G1 X0 Y0 Z0 F100", "G18 G2 X2 Y1 J1 I1"},
            {{"arcs-axis-in-plane", "G2/G3 has out-of-plane axis word 'Y' (not in active plane)"},
                {"arcs-ijk-offset-in-plane",
                    "G2/G3 has out-of-plane IJK offset word 'J' (not in active plane)"}},
            {}},
        RuleCase {"ArcNoFeed", {"G2 X10 Y0 I5"},
            {{"arcs-feed-required", "G2/G3 requires a feed rate (no F and no prior F to inherit)"}}, {}},
        RuleCase {"ArcInverseTime", {"G93", "G2 X10 Y0 I5"},
            {{"arcs-feed-required", "G2/G3 under G93 requires F on every block"}}, {}},
        RuleCase {"RZeroChord", {"G1 X0 Y0 F100", "G2 X0 Y0 R5"},
            {{"g2-r-chord-nonzero",
                "G2/G3 R-form arc has zero in-plane chord (target equals current position)"}},
            {"arcs-r-radius-feasible"}},
        RuleCase {"RNegativeInfeasible", {"G1 X0 Y0 F100", "G2 X10 Y0 R-3"},
            {{"arcs-r-radius-feasible", "G2/G3 R-form arc: |R| < chord/2; no such arc exists"},
                {"arcs-r-negative-long-arc",
                    "G2/G3 R-form arc: negative R selects the greater-than-180-degree arc; rarely intended"}},
            {}},
        RuleCase {"RChordUndefined", {"G1 X0 Y0 F100", "G2 X10 R3"}, {},
            {"arcs-r-radius-feasible", "g2-r-chord-nonzero"}},
        // Relative before the block: the target is X15, a chord of 10 that R4 cannot span.
        RuleCase {"RelativeTargetsUseModeBefore", {"G1 X5 Y0 F100", "G91", "G90 G2 X10 Y0 R4"},
            {{"arcs-r-radius-feasible", ""}}, {}},
        RuleCase {"IjkRadiiMatch", {"G1 X0 Y0 F100", "G2 X2 Y0 I1 J0"}, {}, {}, true},
        RuleCase {
            "IjkRadiiWithinTolerance", {"G1 X0 Y0 F100", "G2 X2.005 Y0 I1"}, {}, {"arcs-ijk-radius-match"}},
        RuleCase {"IjkRadiiDiffer", {"G1 X0 Y0 F100", "G2 X2.006 Y0 I1"},
            {{"arcs-ijk-radius-match",
                "G2/G3 IJK-form arc: distance from arc center to start and end positions differ beyond "
                "tolerance"}},
            {}},
        RuleCase {"IjkLargeRadiusRelative", {"G1 X0 Y0 F100", "G2 X2000.4 Y0 I1000"}, {},
            {"arcs-ijk-radius-match"}},
        RuleCase {"IjkLargeRadiusAbsolute", {"G1 X0 Y0 F100", "G2 X2000.6 Y0 I1000"},
            {{"arcs-ijk-radius-match", ""}}, {}},
        RuleCase {"IjkMillimetres", {"G1 X0 Y0 F100", "G2 X2.0011 Y0 I1"}, {}, {"arcs-ijk-radius-match"}},
        RuleCase {
            "IjkInches", {"G20", "G1 X0 Y0 F100", "G2 X2.0011 Y0 I1"}, {{"arcs-ijk-radius-match", ""}}, {}},
        RuleCase {"IjkZeroChord", {"G1 X0 Y0 F100", "G2 X0 Y0 I0 J0"},
            {{"arcs-ijk-zero-chord",
                "G2/G3 IJK-form arc: all in-plane IJK offsets are zero and target equals current position "
                "(degenerate arc)"}},
            {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Several cases depend on the line before: after G54 a bare X5 reports the context shift, and
// after G93 then G94 a move without F has no defined feed. An unknown code such as M100 silences
// the unused-word rule, as it may be the one that takes the L. A reversal from M3 to M4 is
// accepted after M5, and also when M4 brings S0 on the same line. In laser mode a rapid reports
// even behind G53, while `G53 G1` does not.
INSTANTIATE_TEST_SUITE_P(Block, CheckerRules,
    testing::Values(RuleCase {"AxisCommandConflict", {"G1 G92 X1"},
                        {{"block-axis-command-conflict",
                            "Axis-consuming commands from two different categories coexist in one block"}},
                        {"block-modal-conflict", "word-no-repeat"}},
        RuleCase {
            "MotionAndToolLengthWithoutAxis", {"G1 G49 F100"}, {{"block-axis-command-conflict", ""}}, {}},
        RuleCase {"UnusedWord", {"G0 X1 I5"},
            {{"block-unused-words", "Word 'I' is not consumed by any command in this block"}}, {}},
        RuleCase {"UnusedWordWithoutMotion", {"G4 P1 L2"},
            {{"block-unused-words", "Word 'L' is not consumed by any command in this block"}}, {}},
        RuleCase {"UnknownCodeSilencesUnused", {"G4 P1 L2 M100"}, {}, {"block-unused-words"}},
        RuleCase {"SpindleSpeedConsumed", {"M3 S1000"}, {}, {}, true},
        RuleCase {"FirstMotionImplicit", {"X10"},
            {{"block-first-motion-default-rapid",
                "First motion-bearing block has no explicit motion code; defaults to G0 (rapid) which is "
                "almost "
                "never intended"}},
            {}},
        RuleCase {"ImplicitAfterNonMotion", {"G1 X0 F100", "G54", "X5"},
            {{"block-implicit-motion-context-shift",
                "Axis-only block immediately follows a non-motion modal command; implicit motion mode is "
                "retained "
                "but easy to misread"}},
            {"block-first-motion-default-rapid"}},
        RuleCase {"AxisConsumerNotImplicit", {"G92 X5"}, {}, {"block-first-motion-default-rapid"}},
        RuleCase {"FeedModeTransition", {"G93", "G1 X1 F2", "G94", "G1 X3"},
            {{"block-feed-mode-transition",
                "Feed rate is undefined after G93->G94 transition; this motion block requires an explicit F "
                "word"}},
            {}},
        RuleCase {"LaserRapid", {"G0 X1"},
            {{"laser-auto-disable-non-feedrate",
                "On a laser-mode machine, this non-feedrate motion silently sets laser power to 0; laser "
                "power is "
                "NOT automatically restored on the next feedrate move"}},
            {}},
        RuleCase {"LaserMachineFeed", {"G53 G1 X0 F100"}, {}, {"laser-auto-disable-non-feedrate"}},
        RuleCase {"LaserMachineRapid", {"G53 G0 X0"}, {{"laser-auto-disable-non-feedrate", ""}}, {}},
        RuleCase {"NoLaserRapid", {"G0 X1"}, {}, {"laser-auto-disable-non-feedrate"}},
        RuleCase {"SpindleReversal", {"M3", "M4"},
            {{"block-spindle-direction-no-stop",
                "Spindle direction change (M3<->M4) without an intervening M5 or speed-zero; direction "
                "reversal "
                "while spinning may cause electrical fault or mechanical damage"}},
            {}},
        RuleCase {"SpindleStopFirst", {"M3", "M5", "M4"}, {}, {"block-spindle-direction-no-stop"}},
        RuleCase {"SpindleSpeedZero", {"M3", "M4 S0"}, {}, {"block-spindle-direction-no-stop"}}),
    [](const auto &info) { return std::string(info.param.name); });

// These lines are commands, not blocks of words, and all cases are exact, so no word rule may add
// a finding. For `[ESP420]pwd` the message stops at the bracket and leaves out what follows.
// ESP420 and ESP721 are rejected while ESP800 passes, and without its closing bracket `[ESP420`
// gives no finding. An indented `$H` reports the leading blanks alone, not the privilege as well.
INSTANTIATE_TEST_SUITE_P(Dispatch, CheckerRules,
    testing::Values(RuleCase {"Home", {"$H"},
                        {{"dispatch-auth-ceiling",
                            "settings command '$H' requires elevated privilege and is rejected in files"}},
                        {}, true},
        RuleCase {"HomeX", {"$HX"},
            {{"dispatch-auth-ceiling",
                "settings command '$HX' requires elevated privilege and is rejected in files"}},
            {}, true},
        RuleCase {"EspPassword", {"[ESP420]pwd"},
            {{"dispatch-auth-ceiling",
                "settings command '[ESP420]' requires elevated privilege and is rejected in files"}},
            {}, true},
        RuleCase {"EspRange", {"[ESP721]"}, {{"dispatch-auth-ceiling", ""}}, {}, true},
        RuleCase {"EspOpen", {"[ESP800]"}, {}, {}, true}, RuleCase {"EspUnclosed", {"[ESP420"}, {}, {}, true},
        RuleCase {"Unlock", {"$X"}, {}, {}, true}, RuleCase {"Settings", {"$$"}, {}, {}, true},
        RuleCase {"SetValue", {"$10=5"}, {}, {}, true},
        RuleCase {"Reset", {"$RST=*"}, {{"dispatch-auth-ceiling", ""}}, {}, true},
        RuleCase {"IndentedHome", {"  $H"},
            {{"dispatch-leading-whitespace",
                "settings commands must begin at column 0; leading whitespace breaks dispatch"}},
            {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// What follows `$J=` has rules of its own. All cases are exact: a jog with X5 and no motion code
// gives no finding, although a bare `X10` as the first move of a program is reported as an implied
// rapid. In the same way G53 may stand here without G0 or G1. The feed must be on the jog line
// itself.
INSTANTIATE_TEST_SUITE_P(Jog, CheckerRules,
    testing::Values(RuleCase {"Allowed", {"$J=G91 X5 F100"}, {}, {}, true},
        RuleCase {"LowerCaseJog", {"$j=G21 G53 X5 F100"}, {}, {}, true},
        RuleCase {"MotionCode", {"$J=G1 X5 F100"},
            {{"jog-allowed-modals",
                "G-code 'G1' is not permitted in a jog block (allowed: G90, G91, G20, G21, G53)"}},
            {}, true},
        RuleCase {"NoFeed", {"$J=X5"},
            {{"jog-feed-required",
                "jog block requires F (feed rate is not inherited from prior modal state)"}},
            {}, true},
        RuleCase {"Spindle", {"$J=X5 F100 M3"},
            {{"jog-no-spindle-coolant",
                "word 'M3' is not permitted in a jog block (S, T, and M-codes are rejected)"}},
            {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RuleRegistry, SixtyEightRulesInTableOrder)
{
    const std::span<const gcode::GCodeRule> rules = gcode::GCodeChecker::rules();
    // Ends the test on a different count, because the fixed positions read below reach up to 63.
    ASSERT_EQ(rules.size(), 68u);
    // These positions pin the order of the table, on which the order of findings rests. A rule
    // added in the middle moves the later ones, so the positions after it have to be raised along
    // with the count.
    EXPECT_EQ(rules.front().id, "lex-line-length");
    EXPECT_EQ(rules[4].id, "num-format");
    EXPECT_EQ(rules[14].id, "word-no-repeat");
    EXPECT_EQ(rules[17].id, "g4-p-required");
    EXPECT_EQ(rules[27].id, "g0-no-axis-noop");
    EXPECT_EQ(rules[40].id, "probe-axis-required");
    EXPECT_EQ(rules[45].id, "g2-form-conflict");
    EXPECT_EQ(rules[55].id, "block-modal-conflict");
    EXPECT_EQ(rules[63].id, "dispatch-leading-whitespace");
    EXPECT_EQ(rules.back().id, "jog-no-spindle-coolant");
    std::set<std::string_view> ids;
    for (const gcode::GCodeRule &rule : rules) {
        // `second` is false when the id is already in the set, so a repeated id fails here.
        EXPECT_TRUE(ids.insert(rule.id).second) << rule.id;
        EXPECT_NE(rule.check, nullptr);
        EXPECT_NE(rule.phase, 5);
    }
    EXPECT_EQ(gcode::GCodeChecker::rules().data(), rules.data());  // built once
}

TEST(RuleRegistry, BlockRulesRunAfterArcRules)
{
    // "G2" with an R and I word and a repeated X: arc finding first, then the block finding.
    const gcode::GCodeCheckReport report = checkLines({"G1 X0 Y0 F100", "G2 X1 Y0 R1 I1 Q2"});
    const std::vector<gcode::GCodeDiagnostic> found = diagnosticsOnLine(report, 2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].ruleId, "g2-form-conflict");
    EXPECT_EQ(found[1].ruleId, "block-unused-words");
    EXPECT_EQ(found[0].severity, gcode::kGCodeError);
}

// The rules a line runs are picked per shape of line (codes, letters) and
// kept; past a thousand shapes the kept picks start over, and every finding
// still shows, before and after.
TEST(RuleRegistry, FindingsHoldPastAThousandShapesOfLine)
{
    // Eleven letters, one per bit of `shape`. Shape 5 has bits 0 and 2 set and becomes `G1 X1 Z1`;
    // from 1024 on the last letter, R, takes part as well.
    const std::string_view letters = "XYZIJKLNPQR";
    std::vector<std::string> lines {"G4"};
    for (unsigned shape = 1; shape < 1100; ++shape) {
        std::string line = "G1";
        for (std::size_t bit = 0; bit < letters.size(); ++bit) {
            if ((shape >> bit) & 1u)
                line.append(" ").append(1, letters[bit]).append("1");
        }
        lines.push_back(line);
    }
    lines.insert(lines.end(), {"G4", "G4 P-1", "G1 X5 L2.5"});
    const gcode::GCodeCheckReport report = checkLines(lines);
    const auto ruleIds = [&report](int line) {
        std::set<std::string_view> ids;
        for (const gcode::GCodeDiagnostic &diagnostic : diagnosticsOnLine(report, line))
            ids.insert(diagnostic.ruleId);
        return ids;
    };
    EXPECT_TRUE(ruleIds(1).contains("g4-p-required"));
    EXPECT_TRUE(ruleIds(1101).contains("g4-p-required"));
    EXPECT_TRUE(ruleIds(1102).contains("g4-p-zero"));
    EXPECT_TRUE(ruleIds(1102).contains("num-no-negative-fnpst"));
    // A line with the letters X and L came by earlier with L1 and had nothing wrong with L. The
    // picks must go by codes and letters and not by what an earlier line reported, or 2.5 would
    // slip through here.
    EXPECT_TRUE(ruleIds(1103).contains("num-l-integer"));
}

// Travel and drawing moves take turns, and the picks of the last shapes are
// kept at hand: a third shape in between still runs its own rules.
TEST(RuleRegistry, FindingsHoldWhileShapesTakeTurns)
{
    const gcode::GCodeCheckReport report
        = checkLines({"G4", "G1 X1 F100", "G4", "G1 X2 F100 L2.5", "G1 X3 F100", "G4", "G1 X4 F100"});
    const auto hasRule = [&report](int line, std::string_view id) {
        const std::vector<gcode::GCodeDiagnostic> found = diagnosticsOnLine(report, line);
        return std::any_of(found.begin(), found.end(), [id](const auto &d) { return d.ruleId == id; });
    };
    for (const int line : {1, 3, 6})
        EXPECT_TRUE(hasRule(line, "g4-p-required")) << line;
    EXPECT_TRUE(hasRule(4, "num-l-integer"));
    // The plain moves stay without findings before and after the line with the L word.
    for (const int line : {2, 5, 7})
        EXPECT_TRUE(diagnosticsOnLine(report, line).empty()) << line;
}

TEST(RuleRegistry, WarningsCarryTheirSeverity)
{
    const gcode::GCodeCheckReport report = checkLines({"%"});
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].severity, gcode::kGCodeWarning);
    EXPECT_EQ(report.diagnostics[0].line, 1);
}

}  // namespace
}  // namespace rv
