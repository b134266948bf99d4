// The tool change between operations and the header of every operation.

#include "gcode/GCodeGenerator.h"

#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/CommentText.h"
#include "settings/PlotterConfig.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"

#include <algorithm>
#include <optional>

namespace rv::gcode {

namespace {

constexpr int kPrimeAction = 0;  // the action id of prime/wash among a tool's palette actions

// Within [0, the tool's highest Z]; NaN counts as 0.
float clampToTool(const rv::tools::RvTool &tool, float z)
{
    // The test is negated on purpose: a comparison with NaN is false, so NaN takes this branch
    // too, while `z <= 0.0f` would let it through to std::min.
    if (!(z > 0.0f))
        return 0.0f;
    return std::min(z, tool.machineZMax());
}

// Counts as 0 on a machine whose facts name no setup block, so a height stored in the tool can't
// raise the setup height there.
float setupBlockOf(const rv::tools::RvTool &tool)
{
    return rv::settings::machineFacts(tool.machineID()).hasSetupBlock ? tool.setupBlockHeight() : 0.0f;
}

// With the canvas at 10, a pen-up height of 5 and a highest Z of 12, this gives 12, not 15. The
// tool change, zMove() and macroContext() all take the height from here, so they agree on it.
float penUpZOf(const rv::tools::RvTool &tool)
{
    return clampToTool(tool, tool.userCanvasZ() + tool.penUpHeight());
}

// Various-marked heights of an edit copy count as 0.
double definite(float value)
{
    return rv::tools::isVariousValue(value) ? 0.0 : value;
}

// The tool as it was when the operation started, for the time estimate and the summaries.
void takeToolValues(OperationRecord &record, const rv::tools::RvTool &tool)
{
    // Heights are copied raw, a various mark included; only the reach worked out at the end reads
    // marked pen-up heights and draw depths as 0.
    record.refillDistance = tool.refillDist();
    record.xyFeedrate = tool.xyFeedrate();
    record.xAccel = tool.xAccel();
    record.penUpHeight = tool.penUpHeight();
    record.setupBlockHeight = tool.setupBlockHeight();
    record.drawDepth = tool.drawDepth();
    record.zOffset = tool.zOffset();
    record.zFeedrate = tool.zFeedrate();
    record.zAccel = tool.zAccel();
    record.refillsByDistance = tool.refillDist() > 0.0f;
    record.pressureDepthModel = tool.pressureDepthModel();
    record.installBaseZ = tool.installBaseZ();
    record.escapeMargin = tool.escapeMargin();
    record.zGeometryOverridden = tool.zGeometryOverridden();
    record.zCeilingWarning = tool.zCeilingWarning();
    // How far the installed pen reaches down and how deep it presses.
    const double depth = tool.isBrushTool() ? 0.0 : definite(tool.drawDepth());
    // The smallest of three limits counts: the escape limit, the travel left once the pen-up
    // height is set aside, and the install base plus the draw depth. With 30, 40 - 5 and 20 + 2
    // the reach is 22. The outer max keeps a negative limit from becoming a reach.
    record.pressReach = std::max(0.0,
        std::min({double(tool.escapeLimit()), tool.machineZMax() - definite(tool.penUpHeight()),
            tool.installBaseZ() + depth}));
    // With the reach of 22 and an install base of 20 this is 2. When another limit holds the reach
    // at 18, below the base, it is 0 and not -2.
    record.pressDepth = std::max(0.0, record.pressReach - tool.installBaseZ());
}

// Needs settings.machineConfig to be set. Positions come from the settings, feeds and
// accelerations from the tool, axis names and the Z feed limit from the machine.
rvsvgcore::ToolChangeInfo toolChangeInfo(const GenerationSettings &settings, const rv::tools::RvTool &tool,
    std::int32_t toolNumber, bool firstChange)
{
    const rv::settings::PlotterConfig &machine = *settings.machineConfig;
    const float canvas = tool.userCanvasZ();
    const float penUpZ = penUpZOf(tool);
    const float setupZ = clampToTool(tool, canvas + setupBlockOf(tool));
    // A machine that installs at the pen-up height has no setup height to park at.
    const bool parkAtPenUp
        = tool.isBrushTool() || !machine.useInstallHeight || settings.parkHeightSource == 0;

    rvsvgcore::ToolChangeInfo info;
    info.toolName = tool.name().toStdString();
    info.toolNumber = toolNumber;
    // With the canvas at 10, a pen-up height of 5 and a setup block of 20, setupZ is 30 and penUpZ
    // 15, if the tool reaches that high. The pen then installs at 30 on a machine with an install
    // height and at 15 on others, and work resumes at 15 either way.
    info.installZ = machine.useInstallHeight ? setupZ : penUpZ;
    info.resumeZ = penUpZ;
    info.parkHeight = parkAtPenUp ? penUpZ : setupZ;
    info.xAccel = tool.xAccel();
    info.yAccel = tool.yAccel();
    info.zAccel = tool.zAccel();
    info.writeZAccel = machine.configurableZAccel;
    info.xAxisName = machine.axis1;
    info.yAxisName = machine.axis2;
    info.zAxisName = machine.axis3;
    info.parkX = settings.toolChangePosition.x;
    info.parkY = settings.toolChangePosition.y;
    info.xyFeed = tool.xyFeedrate();
    info.zFeed = tool.zFeedrate();
    info.rapidMode = settings.rapidMode;
    // The first pen of a run always goes in by hand and nothing has to come out.
    info.holdForChange = tool.holdOnToolchange() || firstChange;
    info.removePrevious = settings.toolChangePauseBeforeInstall && !firstChange;
    info.primeOffset = {settings.paletteXoffset, settings.paletteYoffset};
    // The first change is exempt: the machine setting speaks of later changes only.
    info.forceParkY = machine.laterToolChangesUseSecondAxis && !firstChange;
    info.zFeedLimit = static_cast<double>(machine.zFeedrateCap);
    return info;
}

}  // namespace

// Counters are reset and the lift is written even when there is no shape or no tool; only the
// steps after that need both. The order from there is change block, start macro, pen up, refill.
void GCodeGenerator::writeToolChange()
{
    // A shape of no pen leaves the number as it was (-1 before the first pen).
    if (representativeShape) {
        const std::int32_t pen = groupIndexOfShape(representativeShape);
        if (pen != -1)
            toolNumber = pen;
    }
    // The new pen starts with nothing drawn, so the last pen's distance and strokes must not count
    // towards its first refill. This has to come before the block and the refill below, which work
    // with the same state.
    state.distanceSinceRefill = 0.0;
    state.strokeCount = 0;
    state.refillCount = 0;
    state.postRefillCount = 0;

    const rv::settings::PlotterConfig &machine = *settings.machineConfig;
    if (machine.zEscapeHeight <= 0.0f)
        emitText(zMove(), currentKeys);
    if (!representativeShape || !currentTool)
        return;

    const rv::tools::RvTool &tool = *currentTool;
    // Read before the flag is set, or no change would count as the first. Both lines stand after
    // the early return, so a change without a tool doesn't use up the first one.
    const bool firstChange = !toolInstalled;
    toolInstalled = true;
    const rvsvgcore::ToolChangeInfo info = toolChangeInfo(settings, tool, toolNumber, firstChange);

    std::optional<rvsvgcore::RefillAction> prime;
    rv::tools::RvPaletteWrapper *palette = selectedPalette();
    const QUuid paletteId = palette ? palette->uuid() : QUuid();
    // The palette test comes first, so the null id made above is never asked about. If one
    // condition fails, `prime` stays empty and the block is written without a prime action.
    if (palette && tool.enableMacros() && !tool.storedPrimeAction().isEmpty()
        && tool.hasPaletteMacroLocationsForAction(paletteId, kPrimeAction) && tool.primeActionCount() >= 1
        && !tool.getPalettePrimeLocations(paletteId).isEmpty()) {
        prime = resolveLocations([&tool] { return tool.primeAction(); }, tool.primeActionCount(),
            [&tool, paletteId] { return tool.getPalettePrimeLocations(paletteId); }, tool.primeZ());
    }

    // The pointer leads into the local optional, which therefore has to stay alive until the block
    // is written.
    rvsvgcore::GCodeBlock block = rvsvgcore::writeToolChangeBlock(
        info, prime ? &*prime : nullptr, paletteVisitProfile(), paletteVisitConfig(), state);
    if (block.outOfBounds)
        resultFlags |= MacroOutOfBounds;

    // The lookup's result may be null, so it is tested before use. The macro's text is appended to
    // the block and goes out with it, after the change itself.
    const MachineMacro *startMacro = machineMacroById(machineMacros(), settings.startMacroId);
    if (firstChange && startMacro && startMacro->runsAtJobStart) {
        block.text += runMachineMacro(
            machineMacros(), startMacro->id, machine, settings, macroContext(&state.workOffset));
        // The load leaves the pen at the safe height: the next touchdown starts slowly.
        if (startMacro->id == ManualLoadMacro && machine.zEscapeHeight > 0.0f)
            state.slowTouchdownPending = true;
    }

    emitText(block.text, currentKeys);
    // Tested only after the block and the macro, so that a pen still marked as down is lifted
    // before the refill travels.
    if (state.penDown)
        emitText(penUpText(), currentKeys);
    // A tool that refills by stroke gets no refill here, even when it asks for one after install.
    if (tool.refillAfterInstall() && tool.getRefillMode() != rv::tools::RefillMode::ByStroke)
        writeRefill();
}

// Adds the record, makes it the current operation and writes its header. Without a tool the name
// is "Unknown Tool", hasTool is false and the tool's values keep the record's defaults.
void GCodeGenerator::beginOperation(std::string_view key, std::string_view name, std::string_view toolId,
    std::int32_t penNumber, const rv::tools::RvTool *tool, std::string_view label, std::string_view colorHex)
{
    OperationRecord record;
    record.number = static_cast<std::int32_t>(operations.size()) + 1;
    record.groupName = name;
    record.toolId = toolId;
    record.toolNumber = penNumber;
    record.toolName = tool ? tool->name().toStdString() : "Unknown Tool";
    record.groupLabel = label;
    record.colorHex = colorHex;
    record.hasTool = tool != nullptr;
    record.groupKey = key;
    record.zAccelConfigurable = settings.machineConfig->configurableZAccel;
    const rv::settings::PlotterConfig &facts = rv::settings::machineFacts(settings.machineType);
    // Both facts are needed: a setup block means nothing to the record on a machine that doesn't
    // install at its own height.
    record.setupBlockApplies = facts.hasSetupBlock && facts.useInstallHeight;
    if (tool)
        takeToolValues(record, *tool);

    // The list gets a copy, so all fields must be filled before this line; later changes have to
    // go through the list.
    operations.push_back(record);
    // The index counts from 0 and the record's number from 1: the third operation has number 3 and
    // index 2.
    currentOperation = static_cast<std::int32_t>(operations.size()) - 1;
    currentOperationKey = key;
    emitText(operationComment(record.number, record.toolName), currentKeys);
}

// The name passes through commentSafe because it lands inside the parentheses of a comment line.
std::string GCodeGenerator::operationComment(std::int32_t number, std::string_view toolName)
{
    return "\n;  Begin Operation " + std::to_string(number)
        + "\n;    (Tool: " + rvsvgcore::commentSafe(toolName, true) + ")\n\n";
}

// Rapid mode 0 moves with G0 and needs no feed; other modes use G1 with the limited Z feed.
// Without a tool the height is the settings' pen lift, which is not clamped.
std::string GCodeGenerator::zMove() const
{
    const float z = currentTool ? penUpZOf(*currentTool) : settings.penLift;
    if (settings.rapidMode == 0)
        return "G0 Z" + rvsvgcore::formatCoordinate(5, z) + '\n';
    return "G1 Z" + rvsvgcore::formatCoordinate(5, z) + " F" + rvsvgcore::formatFeed(limitedZFeed()) + '\n';
}

// Besides returning text this moves `state` to the lifted position and cancels a pending slow
// touchdown. Call it only when the text is emitted, or the state and the program drift apart.
std::string GCodeGenerator::penUpText(const rvsvgcore::Direction *direction)
{
    const rvsvgcore::PenUpResult up
        = rvsvgcore::writePenUp(toolParamsForPass(), toolPassConfig(), state, direction);
    state.position = up.position;
    state.penDown = false;
    state.slowTouchdownPending = false;
    return up.text;
}

// 0 stands for no limit, which is also the answer without a machine configuration.
double GCodeGenerator::machineZFeedLimit() const
{
    return settings.machineConfig ? static_cast<double>(settings.machineConfig->zFeedrateCap) : 0.0;
}

// Starts from fresh parameters and takes over just the heights and feeds, so what else the tool
// sets for drawing doesn't reach a palette visit. Without a tool the pass's own parameters serve.
rvsvgcore::ToolParams GCodeGenerator::paletteVisitProfile() const
{
    if (!currentTool)
        return toolParamsForPass();
    const rvsvgcore::ToolParams tool = currentTool->toToolParams();
    rvsvgcore::ToolParams params;
    params.zEngage = tool.zEngage;
    params.zTravel = tool.zTravel;
    params.zFeed = tool.zFeed;
    params.xyFeed = tool.xyFeed;
    params.leadAngle = 90.0f;
    return params;
}

rvsvgcore::ToolPassConfig GCodeGenerator::paletteVisitConfig() const
{
    // The rest of the drawing pass's configuration stays as it is; only the travel bounds are
    // replaced.
    rvsvgcore::ToolPassConfig pass = toolPassConfig();
    // Palette wells lie anywhere the machine reaches, not only over the paper.
    pass.travelBounds = {0.0f, settings.paperXmax, settings.paperYmax, 0.0f};
    return pass;
}

double GCodeGenerator::limitedZFeed() const
{
    const double feed = currentTool ? currentTool->zFeedrate() : settings.zFeedrate;
    const double limit = machineZFeedLimit();
    // A feed of 3000 under a limit of 1000 gives 1000; with a limit of 0 it stays 3000.
    return limit > 0.0 ? std::min(feed, limit) : feed;
}

// Without a tool the feeds and the pen-up height keep the context's defaults. The Z feed goes in
// uncapped, with its limit beside it. The flag is kept as a pointer, so its target must outlive
// the context.
MacroContext GCodeGenerator::macroContext(std::int32_t *workOffsetFlag) const
{
    MacroContext context;
    if (currentTool) {
        context.xyFeed = currentTool->xyFeedrate();
        context.zFeed = currentTool->zFeedrate();
        context.penUpZ = penUpZOf(*currentTool);
    }
    context.zFeedLimit = machineZFeedLimit();
    context.workOffsetFlag = workOffsetFlag;
    return context;
}

rv::tools::RvPaletteWrapper *GCodeGenerator::selectedPalette() const
{
    // Null when there is no library; writeToolChange() takes null as having no palette to prime
    // from.
    return toolLibrary ? toolLibrary->getSelectedPalette() : nullptr;
}

}  // namespace rv::gcode
