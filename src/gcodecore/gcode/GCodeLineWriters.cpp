/*
 * Writes the single moves and offset commands that larger blocks are built from: travel, pen down
 * and up, Z steps, and work offsets. Pen moves try a ramp first when a direction and the tool
 * settings allow it, and fall back to vertical Z steps. The writers read the GCodeState but do not
 * change it, so the caller must store the new position and flags; the functions ending in Once do
 * update the offset number given to them. PenMoves keeps the text of vertical pen moves for reuse,
 * as it depends on few state values.
 */
#include "gcodecore/gcode/GCodeLineWriters.h"

#include "base/NumberText.h"
#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/paths/PathOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rvsvgcore {

namespace {

// Ramps are used only below this angle; at 89 and above the pen moves vertically.
constexpr float kMaxRampAngle = 89.0f;
// A ramp may start this far beyond each draw bound and still be accepted.
constexpr float kLeadInBoundsMargin = 0.1f;
// A lead-out clipped shorter than this is dropped.
constexpr float kMinLeadOut = 0.001f;
constexpr const char *kDwell = "G4 P0.1\n";

// A null direction means a vertical move, which is how palette visits get their straight lifts. A
// true result also tells the callers that the pointer may be dereferenced.
bool rampsEnabled(const ToolParams &toolParams, const Direction *direction)
{
    return direction != nullptr && toolParams.enableLeadInOut && toolParams.leadAngle < kMaxRampAngle;
}

// Horizontal ramp length per millimetre of Z.
float rampSlope(const ToolParams &toolParams)
{
    // The angle is measured from the paper: 45 degrees gives 1 mm along per mm of Z, 30 degrees
    // about 1.73, and the ramp grows steeply as the angle nears 0.
    return std::tan((90.0f - toolParams.leadAngle) * 3.1415927f / 180.0f);
}

void appendRampStep(
    std::string &text, const ToolPassConfig &passConfig, const CommandPoint &point, float z, double feed)
{
    text += "G1 ";
    text += gcodeXYWords(passConfig, point.x, point.y);
    text += " Z";
    text += gcodeCoordinate(z);
    text += " F";
    text += formatFeed(feed);
    text += '\n';
}

// A staged lift needs the pen to be down and at least one zone, near the paper or near the engaged
// height, with both a height and a speed above 0. A canvasZ that is not finite switches the paper
// zone off.
bool twoStageLift(const ToolParams &toolParams, const GCodeState &state)
{
    if (!toolParams.enableTwoStageLift || !state.penDown)
        return false;
    const bool paperZone = std::isfinite(toolParams.canvasZ) && toolParams.approachAbovePaper > 0.0f
        && toolParams.touchdownSpeed > 0.0;
    const bool topZone = toolParams.liftApproachHeight > 0.0f && toolParams.liftTouchdownSpeed > 0.0;
    return paperZone || topZone;
}

// The counterpart of unknownPosition, whose coordinates are NaN.
bool isFinitePoint(const CommandPoint &point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// Gives a result even when low is above high, where std::clamp would be undefined: with low 10 and
// high 0, a value of 5 becomes 10 and a value of 12 becomes 0.
float clampInto(float value, float low, float high)
{
    return value < low ? low : std::min(value, high);
}

// Writes the ramp down, or returns false when its start lies outside the bounds.
bool writeLeadIn(std::string &text, const ToolParams &toolParams, const ToolPassConfig &passConfig,
    const CommandPoint &p, const Direction &direction, double firstStepCap)
{
    const float k = rampSlope(toolParams);
    const float h = toolParams.zTravel - toolParams.zEngage;
    // The ramp starts behind the point and lands on it. At 45 degrees, a height of 5 and direction
    // (1, 0), a pen-down at (20, 10) starts from (15, 10). The bounds are tested before anything
    // is appended, so a refusal lets the caller go on with a vertical move.
    const CommandPoint start {p.x - direction.x * (h * k), p.y - direction.y * (h * k), false};
    if (!insideDrawBounds(start, passConfig))
        return false;
    // The ramp start is approached rapidly whatever the rapid mode says.
    text += "G0 ";
    text += gcodeXYWords(passConfig, start.x, start.y);
    text += '\n';
    // X, Y and Z move together here, so the slower of the two feeds governs.
    const double feed = std::min(toolParams.zFeed, toolParams.xyFeed);
    const auto steps = planZMoveSegments(toolParams, PenDown, {feed, firstStepCap});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The last step uses the exact point and engage height instead of computed ones, so the
        // stroke begins where it should.
        if (i + 1 == steps.size()) {
            appendRampStep(text, passConfig, p, toolParams.zEngage, steps[i].feed);
            continue;
        }
        // A step that ends 2 mm above the engage height still has 2 * k mm to go; at 45 degrees
        // that puts it 2 mm before the point.
        const float along = (steps[i].z - toolParams.zEngage) * k;
        appendRampStep(text, passConfig, {p.x - direction.x * along, p.y - direction.y * along, false},
            steps[i].z, steps[i].feed);
    }
    return true;
}

// Writes the ramp up and returns where it ends, or returns nothing when the
// clipped ramp is too short.
std::optional<CommandPoint> writeLeadOut(std::string &text, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, const GCodeState &state, const Direction &direction)
{
    const CommandPoint p = state.position;
    const float k = rampSlope(toolParams);
    const float h = toolParams.zTravel - toolParams.zEngage;
    const CommandPoint target {p.x + direction.x * (h * k), p.y + direction.y * (h * k), false};
    // The end is clipped to the draw bounds, while the ramp still climbs to the full travel
    // height, so a clipped ramp is steeper than the lead angle.
    const CommandPoint end = clipMoveToBox(p, target, passConfig.drawBounds);
    const float dx = end.x - p.x;
    const float dy = end.y - p.y;
    if (dx * dx + dy * dy <= kMinLeadOut * kMinLeadOut)
        return std::nullopt;

    const double feed = std::min(toolParams.zFeed, toolParams.xyFeed);
    // Without a staged lift the whole ramp is a single step to the travel height.
    const std::vector<ZMoveSegment> steps = twoStageLift(toolParams, state)
        ? planZMoveSegments(toolParams, PenUp, {feed, 0.0})
        : std::vector<ZMoveSegment> {{toolParams.zTravel, feed}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i + 1 == steps.size()) {
            appendRampStep(text, passConfig, end, toolParams.zTravel, steps[i].feed);
            continue;
        }
        // Steps are spread along the clipped ramp by their share of the height. With a height of 5
        // and a ramp clipped to 2 mm, a step 1 mm up has share 0.2 and lies 0.4 mm along.
        const float share = (steps[i].z - toolParams.zEngage) / h;
        appendRampStep(
            text, passConfig, {p.x + dx * share, p.y + dy * share, false}, steps[i].z, steps[i].feed);
    }
    return end;
}

// The coordinates arrive as text because the callers format them differently.
std::string workOffsetLine(std::string_view head, std::string_view xAxisName, const std::string &x,
    std::string_view yAxisName, const std::string &y, std::string_view tail)
{
    std::string text(head);
    text += xAxisName;
    text += x;
    text += ' ';
    text += yAxisName;
    text += y;
    text += tail;
    return text;
}

}  // namespace

std::string gcodeCoordinate(double value)
{
    return formatCoordinate(5, value);
}

std::string gcodeShortest(double value)
{
    std::string text;
    rv::base::appendGeneral(text, 6, value);
    return text;
}

std::string gcodeXYWords(const ToolPassConfig &passConfig, float x, float y)
{
    std::string text = passConfig.xAxisName;
    text += gcodeCoordinate(x);
    text += ' ';
    text += passConfig.yAxisName;
    text += gcodeCoordinate(y);
    return text;
}

// Comparisons with NaN are false, so from this position isNear reports no match, a travel move
// does not wrap and writePenUp does not ramp.
CommandPoint unknownPosition()
{
    constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
    return {kUnknown, kUnknown, false};
}

// Compares squares to spare the root. A distance equal to the tolerance is not near, so with
// tolerance 0 even identical points fail.
bool isNear(const CommandPoint &a, const CommandPoint &b, float tolerance)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < tolerance * tolerance;
}

std::string writeTravelMove(const CommandPoint &target, bool rapidAllowed, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, const CommandPoint &current)
{
    std::string text;
    appendTravelMove(text, target, rapidAllowed, toolParams, passConfig, current, nullptr);
    return text;
}

// Clamps the target into the draw bounds and, with wrapping on, may go around the paper instead of
// back across it. For a paper height of 300, a pen at Y 290 and a target of Y 10, the direct way
// is 280 but the way around is 20, so the line goes to Y 310 and a G92 then names that place Y 10.
void appendTravelMove(std::string &out, const CommandPoint &target, bool rapidAllowed,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const CommandPoint &current,
    WrittenLines *record)
{
    const DrawBounds &bounds = passConfig.drawBounds;
    const float x = clampInto(target.x, bounds.xMin, bounds.xMax);
    const float clampedY = clampInto(target.y, bounds.yMin, bounds.yMax);
    float y = clampedY;
    bool wrapped = false;
    if (passConfig.wrapEnabled) {
        const double aroundDistance = wrapDistance({current.x, current.y}, {target.x, target.y},
            passConfig.wrapAxisIsX ? 1 : 0, 0.0f, passConfig.paperHeight);
        // With an unknown current position this test is false and the direct move is written.
        if (std::fabs(clampedY - current.y) > aroundDistance) {
            wrapped = true;
            const float above = clampedY + passConfig.paperHeight;
            const float below = clampedY - passConfig.paperHeight;
            // Of the two copies of the target, one period up or down, the nearer one is taken: 310
            // is 20 away from 290, -290 is 580 away.
            y = std::fabs(above - current.y) < std::fabs(below - current.y) ? above : below;
        }
    }

    // The caller's permission is not enough: in mode 2 travel is a feed move whatever was asked.
    const bool rapid = rapidAllowed && passConfig.rapidMode != 2;
    if (record)
        record->beginLine(out);
    appendMotionCode(out, rapid ? 0 : 1, record);
    appendCoordinateWord(out, passConfig.xAxisName, 5, x, record);
    out += ' ';
    appendCoordinateWord(out, passConfig.yAxisName, 5, y, record);
    if (!rapid) {
        out += ' ';
        appendShortestWord(out, "F", toolParams.xyFeed, record);
    }
    out += '\n';
    if (record)
        record->endLine(out);
    if (wrapped) {
        // The machine's Y is declared to be the target again, one period on.
        out += "G92 ";
        out += passConfig.yAxisName;
        out += gcodeCoordinate(target.y);
        out += '\n';
    }
}

// Returns the text alone; marking the pen as down and clearing a pending slow touchdown is left to
// the caller.
std::string writePenDown(const ToolParams &toolParams, const ToolPassConfig &passConfig,
    const GCodeState &state, const Direction *direction)
{
    std::string text;
    // G53 acts on a single line, so this covers the first line and writeZSteps repeats it for the
    // later ones.
    if (state.workOffset == 2)
        text += machineCoordinatePrefix();
    // A cap of 0 means none. It is set just for the first descent after a move to the machine's
    // safe height, and only if the pass has a Z limit.
    const double firstStepCap
        = state.slowTouchdownPending && passConfig.zFeedLimit > 0.0 ? passConfig.zFeedLimit : 0.0;
    const bool ramped = rampsEnabled(toolParams, direction)
        && writeLeadIn(text, toolParams, passConfig, state.position, *direction, firstStepCap);
    // Reached when ramps are off and also when the ramp would have started outside the bounds.
    if (!ramped) {
        const auto steps = planZMoveSegments(toolParams, PenDown, {toolParams.zFeed, firstStepCap});
        text += writeZSteps(steps, state, toolParams.zEngage);
    }
    if (passConfig.dwellAfterPenMove)
        text += kDwell;
    return text;
}

// Returns the lift and the place where it ends. A vertical lift ends at the given position; a ramp
// moves the pen in XY, so a caller that ignored the result would plan its next move from the wrong
// place.
PenUpResult writePenUp(const ToolParams &toolParams, const ToolPassConfig &passConfig,
    const GCodeState &state, const Direction *direction)
{
    PenUpResult result {{}, state.position};
    if (state.workOffset == 2)
        result.text += machineCoordinatePrefix();
    // At an unknown position (after a visit or a park) there is nowhere to ramp from.
    std::optional<CommandPoint> rampEnd;
    if (rampsEnabled(toolParams, direction) && isFinitePoint(state.position))
        rampEnd = writeLeadOut(result.text, toolParams, passConfig, state, *direction);
    if (rampEnd)
        result.position = *rampEnd;
    else
        result.text += writeZMove(toolParams, passConfig, state);
    if (passConfig.dwellAfterPenMove)
        result.text += kDwell;
    return result;
}

// Finds the cache entry for a work offset and one flag, the state values on which a vertical pen
// move depends. An offset outside the table gives null, and the move is then written without the
// cache.
std::optional<PenMoves::Made> *PenMoves::slot(Texts &texts, const GCodeState &state, bool flag) const
{
    if (state.workOffset < 0 || state.workOffset >= static_cast<std::int32_t>(texts.size()))
        return nullptr;
    return &texts[static_cast<std::size_t>(state.workOffset)][flag ? 1 : 0];
}

void PenMoves::appendMade(std::string &out, const Made &made, WrittenLines *record)
{
    // The record must be appended before the text, because out.size() is where the text is going
    // to start.
    if (record)
        record->append(made.record, out.size());
    out += made.text;
}

void PenMoves::appendDown(
    std::string &out, const GCodeState &state, const Direction &direction, WrittenLines *record)
{
    // A ramp depends on the position and direction of each stroke, so with ramps enabled the text
    // is made anew every time. A vertical descent varies with the pending slow touchdown, which
    // serves as the flag.
    std::optional<Made> *made
        = rampsEnabled(m_toolParams, &direction) ? nullptr : slot(m_down, state, state.slowTouchdownPending);
    if (!made) {
        out += writePenDown(m_toolParams, m_passConfig, state, &direction);
        return;
    }
    if (!*made) {
        std::string text = writePenDown(m_toolParams, m_passConfig, state, &direction);
        // The lines are recorded before the text is moved into the entry. Entries are not made
        // again, so they hold only while the tool parameters and the pass configuration stay the
        // same.
        WrittenLines lines = recordPlainLines(text);
        made->emplace(Made {std::move(text), std::move(lines)});
    }
    appendMade(out, **made, record);
}

CommandPoint PenMoves::appendUp(
    std::string &out, const GCodeState &state, const Direction &direction, WrittenLines *record)
{
    // The flag is penDown here, since a staged lift is written just for a pen that is down.
    std::optional<Made> *made
        = rampsEnabled(m_toolParams, &direction) ? nullptr : slot(m_up, state, state.penDown);
    if (!made) {
        const PenUpResult up = writePenUp(m_toolParams, m_passConfig, state, &direction);
        out += up.text;
        return up.position;
    }
    // Without a lead-out the pen stays where it is.
    if (!*made) {
        std::string text = writePenUp(m_toolParams, m_passConfig, state, &direction).text;
        WrittenLines lines = recordPlainLines(text);
        made->emplace(Made {std::move(text), std::move(lines)});
    }
    appendMade(out, **made, record);
    return state.position;
}

std::string writeZMove(
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const GCodeState &state)
{
    // A staged lift is made of feed moves in every rapid mode; only the plain lift below may be
    // rapid.
    if (twoStageLift(toolParams, state)) {
        const auto steps = planZMoveSegments(toolParams, PenUp, {toolParams.zFeed, 0.0});
        return writeZSteps(steps, state, toolParams.zTravel);
    }
    if (passConfig.rapidMode == 0)
        return "G0 Z" + gcodeCoordinate(toolParams.zTravel) + '\n';
    return "G1 Z" + gcodeCoordinate(toolParams.zTravel) + " F" + formatFeed(toolParams.zFeed) + '\n';
}

// Writes one feed line per step. The last line takes finalZ instead of the planned height, so the
// move ends exactly there, and no steps give an empty text.
std::string writeZSteps(const std::vector<ZMoveSegment> &steps, const GCodeState &state, float finalZ)
{
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && state.workOffset == 2)
            text += machineCoordinatePrefix();
        text += "G1 Z";
        text += gcodeCoordinate(i + 1 == steps.size() ? finalZ : steps[i].z);
        text += " F";
        text += formatFeed(steps[i].feed);
        text += '\n';
    }
    return text;
}

// Sets the offsets first and then selects absolute coordinates, millimetres and G54, so the job
// starts in the state that offset number 0 stands for.
std::string writePreamble(const PreambleSettings &settings)
{
    std::string text = writeWorkOffsetP1(
        settings.workOffsetX, settings.workOffsetY, settings.xAxisName, settings.yAxisName);
    if (settings.writePaletteOffset) {
        text += writeWorkOffsetP6(settings.paletteOffsetX, settings.paletteOffsetY, settings.xAxisName,
            settings.yAxisName, settings.zAxisName);
    }
    text += "G90\nG21\nG54\n";
    return text;
}

std::string writeWorkOffsetP1(float x, float y, std::string_view xAxisName, std::string_view yAxisName)
{
    return workOffsetLine(
        "G10 L2 P1 ", xAxisName, gcodeCoordinate(x), yAxisName, gcodeCoordinate(y), " Z0\n");
}

// P6 is the G59 system, the one workOffsetG59Once selects for palette visits.
std::string writeWorkOffsetP6(
    float x, float y, std::string_view xAxisName, std::string_view yAxisName, std::string_view zAxisName)
{
    return workOffsetLine("G10 L2 P6 ", xAxisName, gcodeShortest(x), yAxisName, gcodeShortest(y),
        " " + std::string(zAxisName) + "0\n");
}

// P2 is the G55 system. Unlike the other two writers, this one sets a Z offset of its own.
std::string writeWorkOffsetP2(
    float x, float y, float z, std::string_view xAxisName, std::string_view yAxisName)
{
    return workOffsetLine("G10 L2 P2 ", xAxisName, gcodeShortest(x), yAxisName, gcodeShortest(y),
        " Z" + gcodeShortest(z) + "\n");
}

// The offset number is 0 for G54, 1 for G55, 3 for G59 and 2 for machine coordinates. The number
// changes along with the returned text, so the text must be written out; if it were dropped, later
// calls would take the switch as done and stay silent.
std::string workOffsetOnce(std::int32_t &workOffset)
{
    if (workOffset == 0)
        return {};
    workOffset = 0;
    return "G54\n";
}

std::string workOffsetG55Once(std::int32_t &workOffset)
{
    if (workOffset == 1)
        return {};
    workOffset = 1;
    return "G55\n";
}

std::string workOffsetG59Once(std::int32_t &workOffset)
{
    if (workOffset == 3)
        return {};
    workOffset = 3;
    return "G59\n";
}

std::string writeHomeAxes(float value, std::string_view axisName)
{
    std::string text = "G28.3 ";
    text += axisName;
    text += gcodeCoordinate(value);
    text += '\n';
    return text;
}

std::string machineCoordinatePrefix()
{
    return "G53 ";
}

// With wrapping on, only the axis that does not wrap is limited, as the other has no edge. For an
// xMax of 200, a point at 200.05 is accepted and one at 200.2 is not.
bool insideDrawBounds(const CommandPoint &point, const ToolPassConfig &passConfig)
{
    const DrawBounds &b = passConfig.drawBounds;
    const float m = kLeadInBoundsMargin;
    const bool insideX = b.xMin - m <= point.x && point.x <= b.xMax + m;
    const bool insideY = b.yMin - m <= point.y && point.y <= b.yMax + m;
    if (!passConfig.wrapEnabled)
        return insideX && insideY;
    return passConfig.wrapAxisIsX ? insideY : insideX;
}

std::string writeCommandMove(const MetaCommand &command, bool forward, bool withFeed,
    std::string_view xAxisName, std::string_view yAxisName, double feed, int rapidMode, bool rapid)
{
    std::string text;
    appendCommandMove(
        text, command, forward, withFeed, xAxisName, yAxisName, feed, rapidMode, rapid, nullptr);
    return text;
}

void appendCommandMove(std::string &out, const MetaCommand &command, bool forward, bool withFeed,
    std::string_view xAxisName, std::string_view yAxisName, double feed, int rapidMode, bool rapid,
    WrittenLines *record)
{
    if (record)
        record->beginLine(out);
    command.appendGCode(out, forward, rapid, xAxisName, yAxisName, rapidMode, record);
    // A feed stays in force on the machine until the next F, so a move may be written without one
    // once the feed is set.
    if (withFeed) {
        out += ' ';
        appendShortestWord(out, "F", feed, record);
    }
    out += '\n';
    if (record)
        record->endLine(out);
}

}  // namespace rvsvgcore
