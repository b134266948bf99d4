#pragma once

// Writers of single G-code moves and short move sequences: travel, pen down
// and up with their ramps and Z profiles, the job preamble and the work-offset
// lines. Each returns whole lines ending in "\n"; the caller decides where the
// text goes and moves the running state along.

#include "gcodecore/gcode/MotionCommands.h"
#include "gcodecore/gcode/ToolParams.h"
#include "gcodecore/gcode/WrittenLines.h"
#include "gcodecore/gcode/ZMovePlanner.h"
#include "gcodecore/paths/MachineTransform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// Two floats: an offset, a palette location or a park position.
struct XYPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct ParkPosition
{
    float x = 0.0f;
    float y = 0.0f;
    bool present = false;
};

// The machine side of one tool pass.
struct ToolPassConfig
{
    // 0 rapid moves allowed, 1 none in Z, 2 none at all.
    std::uint8_t rapidMode = 0;
    bool dwellAfterPenMove = false;  // "G4 P0.1" after every pen move
    float machineSafeZ = 0.0f;  // machine Z to lift to before parking; 0 or less: none
    float paperWidth = 0.0f;
    float paperHeight = 0.0f;  // also the period of a Y wrap-around
    std::string xAxisName = "X";
    std::string yAxisName = "Y";
    std::string zAxisName = "Z";
    DrawBounds drawBounds;  // the drawable area
    DrawBounds travelBounds;  // the machine's whole travel area
    ParkPosition parkPosition;  // machine coordinates
    bool parkUsesY = false;
    bool wrapEnabled = false;  // one axis is rotary
    bool wrapAxisIsX = false;  // else Y wraps
    XYPoint drawOffset;  // added to every drawing command
    double zFeedLimit = 0.0;  // 0 or less: none
};

// The running machine state of a job, carried across passes and operations.
struct GCodeState
{
    // Work coordinates; NaN after a palette visit or a park, where the XY
    // position in drawing coordinates is unknown.
    CommandPoint position;
    Direction lastDirection;  // travel direction at the end of the last drawing command
    bool penDown = false;
    // 0 "G54", 1 "G55", 2 machine coordinates after a "G53" park, 3 palette "G59".
    std::int32_t workOffset = 2;
    double totalDrawn = 0.0;
    double distanceSinceRefill = 0.0;
    std::uint32_t strokeCount = 0;
    std::uint32_t refillCount = 0;
    std::uint32_t postRefillCount = 0;
    // The next pen-down caps its first Z step at ToolPassConfig::zFeedLimit.
    bool slowTouchdownPending = false;
};

struct PreambleSettings
{
    std::string xAxisName = "X";
    std::string yAxisName = "Y";
    std::string zAxisName = "Z";
    float workOffsetX = 0.0f;  // the G54 origin
    float workOffsetY = 0.0f;
    float paletteOffsetX = 0.0f;  // the G59 origin
    float paletteOffsetY = 0.0f;
    bool writePaletteOffset = false;
};

struct PenUpResult
{
    std::string text;
    CommandPoint position;  // where the pen ends up: the start or the end of the lead-out
};

// One travel line (clamped into drawBounds), plus a "G92" line after a
// wrap-around on the Y axis.
std::string writeTravelMove(const CommandPoint &target, bool rapidAllowed, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, const CommandPoint &current);
// The same appended to `out`, the travel line recorded in `record` when given.
void appendTravelMove(std::string &out, const CommandPoint &target, bool rapidAllowed,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const CommandPoint &current,
    WrittenLines *record);

// Lowers the pen at the state's position; direction (may be null) is where the stroke leaves.
std::string writePenDown(const ToolParams &toolParams, const ToolPassConfig &passConfig,
    const GCodeState &state, const Direction *direction);

// Lifts the pen at the state's position; direction (may be null) is where the stroke arrived.
PenUpResult writePenUp(const ToolParams &toolParams, const ToolPassConfig &passConfig,
    const GCodeState &state, const Direction *direction);

// The pen moves of one pass. Without ramps a pen move's text follows from
// the tool, the pass and the state's work offset and pen flags alone, and a
// pass writes a pen-down and a pen-up per stroke: each such text is made
// once and then copied. Ramped moves depend on the position and are written
// anew each time. The tool and the pass must outlive this and not change.
class PenMoves
{
public:
    PenMoves(const ToolParams &toolParams, const ToolPassConfig &passConfig)
        : m_toolParams(toolParams)
        , m_passConfig(passConfig)
    { }

    // writePenDown's text, appended; its plain lines go to `record` when given.
    void appendDown(
        std::string &out, const GCodeState &state, const Direction &direction, WrittenLines *record);
    // writePenUp's text, appended; returns where the pen ends up.
    CommandPoint appendUp(
        std::string &out, const GCodeState &state, const Direction &direction, WrittenLines *record);

private:
    // A pen move's text with the record of its plain lines, made once.
    struct Made
    {
        std::string text;
        WrittenLines record;
    };
    // Per work offset (0 to 3) and flag (slow touchdown for a pen-down, pen
    // down for a pen-up); empty until made.
    using Texts = std::array<std::array<std::optional<Made>, 2>, 4>;
    std::optional<Made> *slot(Texts &texts, const GCodeState &state, bool flag) const;
    static void appendMade(std::string &out, const Made &made, WrittenLines *record);

    const ToolParams &m_toolParams;
    const ToolPassConfig &m_passConfig;
    Texts m_down;
    Texts m_up;
};

// The vertical part of a pen-up.
std::string writeZMove(
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const GCodeState &state);

// One "G1 Z… F…" line per step, the last one at finalZ; every line but the
// first carries "G53 " in machine coordinates (the first gets it from the pen writer).
std::string writeZSteps(const std::vector<ZMoveSegment> &steps, const GCodeState &state, float finalZ);

std::string writePreamble(const PreambleSettings &settings);
std::string writeWorkOffsetP1(float x, float y, std::string_view xAxisName, std::string_view yAxisName);
std::string writeWorkOffsetP6(
    float x, float y, std::string_view xAxisName, std::string_view yAxisName, std::string_view zAxisName);
std::string writeWorkOffsetP2(
    float x, float y, float z, std::string_view xAxisName, std::string_view yAxisName);

// One-shot coordinate-system selectors: the line only when the system changes.
std::string workOffsetOnce(std::int32_t &workOffset);
std::string workOffsetG55Once(std::int32_t &workOffset);
std::string workOffsetG59Once(std::int32_t &workOffset);

std::string writeHomeAxes(float value, std::string_view axisName);
std::string machineCoordinatePrefix();

// The lead-in start test: drawBounds widened by 0.1, the wrapping axis unbounded.
bool insideDrawBounds(const CommandPoint &point, const ToolPassConfig &passConfig);

std::string writeCommandMove(const MetaCommand &command, bool forward, bool withFeed,
    std::string_view xAxisName, std::string_view yAxisName, double feed, int rapidMode, bool rapid);
// The same line appended to `out`, and recorded in `record` when given.
void appendCommandMove(std::string &out, const MetaCommand &command, bool forward, bool withFeed,
    std::string_view xAxisName, std::string_view yAxisName, double feed, int rapidMode, bool rapid,
    WrittenLines *record);

// A coordinate or Z value: up to 5 decimals, near-zero written "0".
std::string gcodeCoordinate(double value);
// The shortest form (6 significant digits) of travel feeds, offsets and park positions.
std::string gcodeShortest(double value);

// The machine's X and Y words of a point: "X10 Y20", or "A10 B20" on a machine with axes A and B.
std::string gcodeXYWords(const ToolPassConfig &passConfig, float x, float y);

// NaN coordinates: where the pen is after a palette visit or a park, in
// drawing coordinates, is not known.
CommandPoint unknownPosition();

// Strictly nearer than tolerance; a NaN (unknown) point is never near.
bool isNear(const CommandPoint &a, const CommandPoint &b, float tolerance);

}  // namespace rvsvgcore
