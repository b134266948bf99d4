/*
 * Composes the refill and tool-change blocks of a job as G-code text and prepares the macro texts
 * they run. Both block writers select G59 for palette work, pass each action to writeLocationVisit
 * and go back to G54 afterwards. The GCodeState handed along changes while text is written, so
 * calls must run in the order their text reaches the machine. Parking and visits leave its
 * position unknown, which keeps later moves from ramping or wrapping from a stale point. A visit
 * beyond the travel area is still written and is reported through outOfBounds.
 */
#include "gcodecore/gcode/GCodeBlocks.h"

#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/CommentText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace rvsvgcore {

namespace {

constexpr const char *kNoLocations = "; -- Macro conditions met, but no locations defined --\n";

// A limit of 0 or less means no limit: feed 1200 with limit 800 gives 800, with limit 0 it stays
// 1200.
double cappedFeed(double feed, double limit)
{
    return limit > 0.0 ? std::min(feed, limit) : feed;
}

// A line in machine coordinates to machine Z `value`.
std::string machineZLine(float value, int rapidMode, double zFeed)
{
    std::string text = machineCoordinatePrefix();
    // Z turns into a feed move in every rapid mode but 0, while machineParkLine keeps XY rapid
    // until mode 2. A feed move carries its own F so that it does not inherit the feed of an
    // earlier line.
    text += rapidMode == 0 ? "G0" : "G1";
    text += " Z";
    text += gcodeShortest(value);
    if (rapidMode != 0) {
        text += " F";
        text += formatFeed(zFeed);
    }
    text += '\n';
    return text;
}

// The axis names are views, so the strings behind them must outlive the park move; the callers
// pass names held by the pass configuration or the tool-change info.
struct ParkMove
{
    std::string_view xAxisName;
    std::string_view yAxisName;
    float x = 0.0f;
    float y = 0.0f;
    bool withY = false;
    int rapidMode = 0;
    double xyFeed = 0.0;
};

std::string machineParkLine(const ParkMove &park)
{
    std::string text = machineCoordinatePrefix();
    text += park.rapidMode == 2 ? "G1 " : "G0 ";
    text += park.xAxisName;
    text += gcodeShortest(park.x);
    // Without withY the line has no Y word and the machine keeps its current Y while parking.
    if (park.withY) {
        text += ' ';
        text += park.yAxisName;
        text += gcodeShortest(park.y);
    }
    if (park.rapidMode == 2) {
        text += " F";
        text += formatFeed(park.xyFeed);
    }
    text += '\n';
    return text;
}

bool hasLocations(const RefillAction &action)
{
    return action.count != 0 && !action.locations.empty();
}

// Adds the palette offset and the macro's reach to the location. With x 10, offset 5 and a reach
// of 3 to the right, 18 is compared with xMax; landing exactly on the limit still counts as
// inside.
bool outsideTravel(const XYPoint &location, float offsetX, float offsetY, const MacroExtent &extent,
    const DrawBounds &travel)
{
    const float qx = location.x + offsetX;
    const float qy = location.y + offsetY;
    return qx + extent.maxX > travel.xMax || qx + extent.minX < travel.xMin || qy + extent.maxY > travel.yMax
        || qy + extent.minY < travel.yMin;
}

// Writes the visits of one action. The arguments are kept by reference and must outlive the
// object; the travel configuration and the lifting tool are copies because the constructor changes
// a value in each.
class LocationVisit
{
public:
    LocationVisit(const RefillAction &action, const ToolParams &toolParams, const ToolPassConfig &passConfig,
        GCodeState &state)
        : m_action(action)
        , m_toolParams(toolParams)
        , m_passConfig(passConfig)
        , m_travelConfig(passConfig)
        , m_liftTool(toolParams)
        , m_state(state)
        , m_dipFeed(cappedFeed(action.zFeed, action.zFeedLimit))
    {
        // Moves to the palette may go anywhere the machine reaches, not only over the paper.
        m_travelConfig.drawBounds = passConfig.travelBounds;
        // The lifts obey the action's Z limit too, so they need their own copy of the tool.
        m_liftTool.zFeed = cappedFeed(toolParams.zFeed, action.zFeedLimit);
    }

    void visit(const XYPoint &location, const std::string &macro, std::string &text)
    {
        // The lift comes before the travel so that the pen does not cross the work at drawing
        // height, and it also settles the state position that the travel move reads.
        lift(text);
        const CommandPoint target {location.x, location.y, false};
        // The location is written without the palette offset, which the selected work offset
        // supplies on the machine.
        text += writeTravelMove(
            target, m_passConfig.rapidMode != 2, m_toolParams, m_travelConfig, m_state.position);
        // The first dip is a feed move in every rapid mode; dipAgainLine may use a rapid one.
        text += "G1 Z" + gcodeCoordinate(m_action.z) + " F" + formatFeed(m_dipFeed) + '\n';
        // From here the macro's coordinates count from the dipped point, so one macro text serves
        // every location.
        text += "G91\n";
        if (m_action.count == 1)
            text += macro;
        // With a count other than 1, each run is followed by a return to the location and its dip
        // height, since a macro may end elsewhere. Count 3 gives three macros and three returns,
        // the last return included. The return needs G90 because its coordinates are absolute, and
        // the next run needs G91 again.
        for (std::int32_t run = 0; m_action.count != 1 && run < m_action.count; ++run) {
            text += macro;
            text += "G90\n";
            text += returnLine(location);
            text += dipAgainLine();
            text += "G91\n";
            // The return lines may have left the dip feed in force; this sets the XY feed again
            // for macro lines without an F of their own.
            text += "F" + formatFeed(m_action.xyFeed) + '\n';
        }
        // The lift writes an absolute height. Under G91 that number would be added to the current
        // Z instead.
        text += "G90\n";
        lift(text);
    }

private:
    // Lifts straight up, as no direction is passed, and then updates the state. The flags are
    // cleared after writePenUp because it reads penDown to choose a two-stage lift. Clearing
    // slowTouchdownPending also ends a slow touchdown left waiting by a held tool change.
    void lift(std::string &text)
    {
        const PenUpResult up = writePenUp(m_liftTool, m_passConfig, m_state, nullptr);
        text += up.text;
        m_state.position = up.position;
        m_state.penDown = false;
        m_state.slowTouchdownPending = false;
    }

    std::string returnLine(const XYPoint &location) const
    {
        const bool feedMove = m_passConfig.rapidMode == 2;
        std::string text = feedMove ? "G1 " : "G0 ";
        text += gcodeXYWords(m_passConfig, location.x, location.y);
        if (feedMove)
            text += " F" + formatFeed(m_action.xyFeed);
        text += '\n';
        return text;
    }

    std::string dipAgainLine() const
    {
        if (m_passConfig.rapidMode == 0)
            return "G0 Z" + gcodeCoordinate(m_action.z) + '\n';
        return "G1 Z" + gcodeCoordinate(m_action.z) + " F" + formatFeed(m_dipFeed) + '\n';
    }

    const RefillAction &m_action;
    const ToolParams &m_toolParams;
    const ToolPassConfig &m_passConfig;
    // Its draw bounds are replaced by the travel bounds, which is what travel moves are clamped
    // to.
    ToolPassConfig m_travelConfig;
    ToolParams m_liftTool;
    GCodeState &m_state;
    double m_dipFeed;
};

// Visits the action, or notes in the G-code that it had nowhere to go.
void visitOrNote(GCodeBlock &block, const XYPoint &offset, const RefillAction &action,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state)
{
    if (!hasLocations(action)) {
        block.text += kNoLocations;
        return;
    }
    const LocationVisitResult visit
        = writeLocationVisit(offset.x, offset.y, action, toolParams, passConfig, state);
    block.text += visit.text;
    // One visit out of bounds marks the whole block, so a later visit that fits must not reset the
    // flag.
    block.outOfBounds = block.outOfBounds || visit.outOfBounds;
}

// Parks the machine and pauses it for a refill by hand. Z rises to the safe height before the XY
// move, so that the pen is clear of the work on its way to the park position.
void writeDefaultRefill(
    GCodeBlock &block, const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state)
{
    block.text += "; -- Default refill behavior --\n";
    block.text += "; -- Paused at refill distance. Click to resume --\n";
    if (passConfig.machineSafeZ > 0.0f) {
        block.text += machineZLine(passConfig.machineSafeZ, passConfig.rapidMode,
            cappedFeed(toolParams.zFeed, passConfig.zFeedLimit));
        // The pen now starts from the machine's safe height, so the first step of the next
        // pen-down is capped at zFeedLimit.
        state.slowTouchdownPending = true;
    }
    const ParkPosition &park = passConfig.parkPosition;
    block.text += machineParkLine({passConfig.xAxisName, passConfig.yAxisName, park.x, park.y,
        passConfig.parkUsesY, passConfig.rapidMode, toolParams.xyFeed});
    block.text += "M0\n";
    // Offset 2 stands for machine coordinates: a pen move written in this state gets the G53
    // prefix, and the closing workOffsetOnce is sure to write G54.
    state.workOffset = 2;
    state.position = unknownPosition();
}

void writeToolChangeHeader(std::string &text, const ToolChangeInfo &info)
{
    text += "\n;  Tool " + std::to_string(info.toolNumber) + ": " + commentSafe(info.toolName, false) + '\n';
    text += "\n(## Install " + commentSafe(info.toolName, true) + ")\n";
    text += "(Park Height: " + formatCoordinate(2, info.parkHeight) + ")\n";
    text += "(Accel" + info.xAxisName + ": " + formatCoordinate(2, info.xAccel) + ")\n";
    text += "(Accel" + info.yAxisName + ": " + formatCoordinate(2, info.yAccel) + ")\n";
    if (info.writeZAccel)
        text += "(Accel" + info.zAxisName + ": " + formatCoordinate(2, info.zAccel) + ")\n";
}

// Parks and pauses for the change. With removePrevious there are two M0 stops, one to take the old
// pen out and one to install the new one at installZ; otherwise just the second. The caller passes
// zFeed already capped.
void writeHeldChange(std::string &text, const ToolChangeInfo &info, const ToolPassConfig &passConfig,
    double zFeed, GCodeState &state)
{
    if (passConfig.machineSafeZ > 0.0f)
        text += machineZLine(passConfig.machineSafeZ, info.rapidMode, zFeed);
    text += machineParkLine({info.xAxisName, info.yAxisName, info.parkX, info.parkY,
        passConfig.parkUsesY || info.forceParkY, info.rapidMode, info.xyFeed});
    // The park position is in machine coordinates and cannot serve as a position on the drawing.
    state.position = unknownPosition();
    if (info.removePrevious) {
        text += "(## Remove this pen)\nM0\n(CLEAR)\n";
        text += "(## Install " + commentSafe(info.toolName, true) + ")\n";
    }
    text += machineZLine(info.installZ, info.rapidMode, zFeed);
    text += "M0\n(CLEAR)\n";
}

}  // namespace

// The whole text is the key, so it must be normalised first, or the same macro with other line
// endings gets a second entry. The returned reference stays valid: nothing is erased, and an
// unordered_map does not move its elements when it grows.
const MacroExtent &cachedMacroExtent(const std::string &normalizedText)
{
    static std::unordered_map<std::string, MacroExtent> table;
    const auto found = table.find(normalizedText);
    if (found != table.end())
        return found->second;
    return table.emplace(normalizedText, macroExtent(normalizedText)).first->second;
}

LocationVisitResult writeLocationVisit(float paletteOffsetX, float paletteOffsetY, const RefillAction &action,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state)
{
    LocationVisitResult result;
    // An action that is off or has no locations leaves the state untouched and returns an empty
    // text.
    if (!hasLocations(action))
        return result;
    // Normalising a prepared text again changes nothing, and it guarantees the final line feed
    // that keeps the following G90 on its own line.
    const std::string macro = normalizeLineEndings(action.text);
    const MacroExtent extent = cachedMacroExtent(macro);
    LocationVisit visit(action, toolParams, passConfig, state);
    for (const XYPoint &location : action.locations) {
        if (outsideTravel(location, paletteOffsetX, paletteOffsetY, extent, passConfig.travelBounds))
            result.outOfBounds = true;
        visit.visit(location, macro, result.text);
        result.lastLocation = location;
    }
    // The pen is over the palette now, not at the drawing point.
    state.position = unknownPosition();
    return result;
}

GCodeBlock writeRefillBlock(const RefillActions &actions, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, GCodeState &state)
{
    GCodeBlock block;
    block.text = "; BEGINNING REFILL\n";
    if (actions.enabled)
        block.text += workOffsetG59Once(state.workOffset);
    if (actions.enabled && actions.doPre) {
        block.text += "; -- Pre Refill Action --\n";
        visitOrNote(block, actions.paletteOffset, actions.pre, toolParams, passConfig, state);
    }
    // The default refill also runs when palette actions are enabled but doRefill is not, so pre
    // and post actions can surround a manual pause.
    if (actions.enabled && actions.doRefill) {
        block.text += "; -- Palette modified refill --\n";
        visitOrNote(block, actions.paletteOffset, actions.refill, toolParams, passConfig, state);
    } else {
        writeDefaultRefill(block, toolParams, passConfig, state);
    }
    if (actions.enabled && actions.doPost) {
        block.text += "; -- Post Refill Action --\n";
        visitOrNote(block, actions.paletteOffset, actions.post, toolParams, passConfig, state);
    }
    block.text += workOffsetOnce(state.workOffset);
    block.text += "; END REFILL\n";
    return block;
}

GCodeBlock writeToolChangeBlock(const ToolChangeInfo &info, const RefillAction *prime,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state)
{
    GCodeBlock block;
    const double zFeed = cappedFeed(info.zFeed, info.zFeedLimit);
    writeToolChangeHeader(block.text, info);
    if (info.holdForChange)
        writeHeldChange(block.text, info, passConfig, zFeed, state);
    // The safe height applies after a held change only; otherwise the machine goes to resumeZ. The
    // slow touchdown follows the same choice, and a flag left from before is overwritten.
    const bool safeZ = passConfig.machineSafeZ > 0.0f && info.holdForChange;
    block.text += machineZLine(safeZ ? passConfig.machineSafeZ : info.resumeZ, info.rapidMode, zFeed);
    state.slowTouchdownPending = safeZ;
    // Tested here as well, so that an empty prime action causes no switch to G59 and no note.
    if (prime != nullptr && hasLocations(*prime)) {
        block.text += workOffsetG59Once(state.workOffset);
        block.text += "; -- Prime/Wash --\n";
        const LocationVisitResult visit = writeLocationVisit(
            info.primeOffset.x, info.primeOffset.y, *prime, toolParams, passConfig, state);
        block.text += visit.text;
        block.outOfBounds = visit.outOfBounds;
        block.text += workOffsetOnce(state.workOffset);
    }
    block.text += "; END TOOL CHANGE\n";
    return block;
}

std::string normalizeLineEndings(std::string_view text)
{
    std::string normalized;
    normalized.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            normalized += text[i];
            continue;
        }
        // A "\r\n" pair is consumed as one ending: "a\r\nb\rc" becomes "a\nb\nc\n". An empty text
        // stays empty.
        normalized += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (!normalized.empty() && normalized.back() != '\n')
        normalized += '\n';
    return normalized;
}

std::string rewriteMacroText(std::string_view text, int rapidMode, double xyFeed, double zFeed)
{
    std::string normalized = normalizeLineEndings(text);
    if (rapidMode == 0 || normalized.empty())
        return normalized;
    std::string rewritten;
    rewritten.reserve(normalized.size() + 16);
    std::size_t begin = 0;
    while (begin < normalized.size()) {
        // The search cannot fail, because the normalised text ends in a line feed. Without that,
        // end + 1 would wrap to 0 and the loop would start over.
        const std::size_t end = normalized.find('\n', begin);
        rewritten += rewriteMacroLine(
            std::string_view(normalized).substr(begin, end - begin), rapidMode, xyFeed, zFeed);
        begin = end + 1;
    }
    return rewritten;
}

std::string rewriteMacroLine(std::string_view line, int rapidMode, double xyFeed, double zFeed)
{
    const auto contains = [line](char lower, char upper) {
        return line.find(lower) != std::string_view::npos || line.find(upper) != std::string_view::npos;
    };
    // "G0" followed by anything but a digit: G00, G01 and G04 stay as written.
    const bool rapidMove = line.size() >= 2 && (line[0] == 'G' || line[0] == 'g') && line[1] == '0'
        && (line.size() == 2 || !std::isdigit(static_cast<unsigned char>(line[2])));
    const bool hasZ = contains('z', 'Z');
    // Mode 2 turns every rapid line into a feed move, mode 1 just those with a Z: in mode 1 "G0
    // Z5" becomes G1 with the Z feed added, while "G0 X5" stays.
    const bool rewrite = rapidMove && (rapidMode == 2 || (rapidMode == 1 && hasZ));
    std::string result(line);
    if (rewrite) {
        result[1] = '1';
        // A feed already in the line is kept. A move with Z takes the Z feed even if it has X or Y
        // as well.
        if (!contains('f', 'F'))
            result += " F" + formatFeed(hasZ ? zFeed : xyFeed);
    }
    result += '\n';
    return result;
}

}  // namespace rvsvgcore
