#pragma once

// The refill, tool-change and palette-visit blocks of a job, and the
// preparation of macro texts for the machine's rapid-move setting.

#include "gcodecore/gcode/GCodeLineWriters.h"
#include "gcodecore/gcode/MacroExtent.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rvsvgcore {

// One palette action: a macro run at each of its locations.
struct RefillAction
{
    std::string text;  // already prepared by rewriteMacroText
    std::int32_t count = 0;  // runs per location; 0 switches the action off
    float z = 0.0f;  // dip height
    std::vector<XYPoint> locations;  // palette coordinates, in visiting order
    double xyFeed = 0.0;
    double zFeed = 0.0;  // dip feed
    double zFeedLimit = 0.0;  // caps zFeed and the tool's Z feed when above 0
};

// The actions one refill event runs.
struct RefillActions
{
    bool enabled = false;
    bool doPre = false;
    bool doRefill = false;
    bool doPost = false;
    RefillAction pre;
    RefillAction refill;
    RefillAction post;
    XYPoint paletteOffset;
};

struct ToolChangeInfo
{
    std::string toolName;
    std::int32_t toolNumber = 0;
    float installZ = 0.0f;  // machine Z for installing during a held change
    float resumeZ = 0.0f;  // machine Z after the change when no safe Z applies
    float parkHeight = 0.0f;  // comment only
    std::int32_t xAccel = 0;  // comments only
    std::int32_t yAccel = 0;
    std::int32_t zAccel = 0;
    bool writeZAccel = false;
    std::string xAxisName = "X";
    std::string yAxisName = "Y";
    std::string zAxisName = "Z";
    float parkX = 0.0f;  // machine coordinates
    float parkY = 0.0f;
    double xyFeed = 0.0;
    double zFeed = 0.0;
    std::uint8_t rapidMode = 0;
    bool holdForChange = false;  // park and pause for a manual change
    bool removePrevious = false;  // a previous tool must come out first
    XYPoint primeOffset;  // palette origin of the prime visit
    bool forceParkY = false;
    double zFeedLimit = 0.0;  // 0 or less: none
};

struct LocationVisitResult
{
    std::string text;
    bool outOfBounds = false;  // a location plus the macro's reach leaves the travel area
    XYPoint lastLocation;
};

// Text of a block together with whether one of its visits left the travel area.
struct GCodeBlock
{
    std::string text;
    bool outOfBounds = false;
};

// The extent of a macro text (line endings normalised), computed on the first
// visit and kept for the life of the program. Not locked: G-code is written on
// one thread.
const MacroExtent &cachedMacroExtent(const std::string &normalizedText);

// Visits every location of the action: lift, travel, dip, run the macro in
// relative coordinates (count times), lift. The state's position is unknown afterwards.
LocationVisitResult writeLocationVisit(float paletteOffsetX, float paletteOffsetY, const RefillAction &action,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state);

GCodeBlock writeRefillBlock(const RefillActions &actions, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, GCodeState &state);

// prime may be null.
GCodeBlock writeToolChangeBlock(const ToolChangeInfo &info, const RefillAction *prime,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, GCodeState &state);

// Line endings normalised; with rapid moves restricted, rapid macro lines
// become feed moves.
std::string rewriteMacroText(std::string_view text, int rapidMode, double xyFeed, double zFeed);
// One line without its end, returned with "\n".
std::string rewriteMacroLine(std::string_view line, int rapidMode, double xyFeed, double zFeed);
// "\r\n" and lone "\r" become "\n"; a non-empty text ends in "\n".
std::string normalizeLineEndings(std::string_view text);

}  // namespace rvsvgcore
