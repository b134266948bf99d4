#pragma once

// The G-code of one tool group: every stroke in the group's order with the
// travel, pen moves and refills between them, on the job's running state.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/gcode/CommandBuilder.h"
#include "gcodecore/gcode/GCodeBlocks.h"
#include "gcodecore/gcode/GCodeLineWriters.h"
#include "gcodecore/gcode/WrittenLines.h"
#include "gcodecore/paths/ExtractionResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rvsvgcore {

// The refill schedule of the current tool.
struct RefillPlan
{
    // 0 no refills, 1 by drawn distance, 2 by stroke count.
    std::int32_t mode = 0;
    float refillDistance = 0.0f;  // mm drawn between refills (mode 1)
    std::int32_t strokeInterval = 0;  // subpaths between refills (mode 2); 0 never
    // The pre and post actions run at every n-th refill event.
    std::int32_t preRefillInterval = 1;
    std::int32_t postRefillInterval = 1;
    bool hasPalette = false;
    bool enableMacros = false;
    RefillAction preRefill;
    RefillAction refill;
    RefillAction postRefill;
    XYPoint paletteOffset;
};

struct ToolPassResult
{
    std::string text;  // what was not handed over on the way
    WrittenLines lines;  // the moves of `text` as values
    bool outOfBounds = false;  // a refill's palette visit left the travel area
    double drawnLength = 0.0;  // mm drawn in this pass
    std::int32_t subpathCount = 0;  // subpaths that produced at least one command
    std::int32_t refillCount = 0;  // refill events written in this pass
};

// Long straight moves are cut to this length when the user asks for it.
constexpr float kLongMoveLimit = 12.7f;

// Takes the pass's text written so far (whole strokes) with the record of its
// moves and leaves both empty, their buffers free to be swapped for others.
using PassTextSink = std::function<void(std::string &text, WrittenLines &lines)>;

// A pass's text goes to `handOver` in pieces of about this size as it is written.
constexpr std::size_t kPassPieceBytes = 128 * 1024;

// group is not changed; tolerance is the curve tolerance, min(precision, 0.01).
// A set `cancel` stops the pass between strokes, leaving a partial result.
// Without `handOver` the whole text comes in the result.
ToolPassResult generateToolPass(const ExtractionResult &group, const SubdivisionParams &subdivisionParams,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const RefillPlan &refillPlan,
    float tolerance, bool splitLongMoves, GCodeState &state, const CancelFlag *cancel = nullptr,
    const PassTextSink &handOver = {});

// One stroke's commands, first to last (direction 0). The commands are moved
// by the configuration's drawOffset in place.
GCodeBlock writeSubpathGCode(const CommandList &commands, int direction, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, const RefillPlan &refillPlan, float tolerance, GCodeState &state);

// Lines longer than limit become pieces of limit (the last shorter); arcs stay whole.
void splitLongMoves(CommandList &commands, float limit);

// Writes one refill event into block.
void emitRefill(GCodeBlock &block, const RefillPlan &refillPlan, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, GCodeState &state);

// The actions of this refill event, chosen by the counters as they were; raises
// both counters and restarts the distance since the last refill.
RefillActions resolveRefillActions(const RefillPlan &refillPlan, GCodeState &state);

}  // namespace rvsvgcore
