#include "gcode/GCodeGenerator.h"

#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/ToolPass.h"
#include "gcodecore/paths/ClosedPathStarts.h"
#include "gcodecore/paths/ConnectNearbyEnds.h"
#include "gcodecore/paths/PathOrder.h"
#include "gcodecore/paths/ShapeFlattening.h"
#include "settings/PlotterConfig.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <utility>

namespace rv::gcode {

// What stays the same for every group of a run.
struct GCodeGenerator::PassPreparation
{
    rvsvgcore::MachineTransform transform;
    rvsvgcore::SubdivisionParams subdivision;
    rvsvgcore::PathOrderOptions order;
    rvsvgcore::ConnectEndsParams join;
};

namespace {

constexpr float kJoinTolerance = 0.3f;  // millimetres
constexpr float kRotaryPeriod = 360.0f;  // degrees
constexpr float kVerticalLeadAngle = 90.0f;
constexpr double kExtractionScale = 1000.0;

rvsvgcore::MachinePlacement placementOf(const GenerationSettings &s)
{
    rvsvgcore::MachinePlacement placement;
    placement.scale = s.artworkScale;
    placement.offset = {s.svgXoffset, s.svgYoffset};
    placement.origin = {s.halfDocumentWidth, s.halfDocumentHeight, false};
    placement.shift = {s.placementCentre.x, s.placementCentre.y, false};
    placement.rotation = {s.rotationCos, s.rotationSin};
    return placement;
}

// Modes other than "travel alone" order like the default tournament.
std::int32_t pathOrderMode(std::int32_t setting)
{
    if (setting == 0 || setting == 2)
        return setting;
    return 1;
}

// The extraction reads x' = t0·x + t2·y + t4, y' = t1·x + t3·y + t5 in single precision.
std::array<float, 6> extractionTransform(const rvsvgcore::MachineTransform &transform)
{
    const auto &m = transform.m;
    return {static_cast<float>(m[0]), static_cast<float>(m[2]), static_cast<float>(m[1]),
        static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5])};
}

// Machines whose pens go straight down and up: ramps and soft lifts would only cost time.
bool movesPenVertically(const GenerationSettings &s)
{
    if (!s.machineConfig)
        return false;
    return rv::settings::machineFacts(s.machineConfig->machineType).penMovesVertically;
}

// Groups prepared ahead of the one whose pass is written, one after another
// on helper threads, in slots that later groups reuse: a drawing of many
// groups keeps no more at hand than one of few.
class GroupsAhead
{
public:
    using Prepare = std::function<void(std::size_t group, rvsvgcore::ExtractionResult &paths)>;
    static constexpr std::size_t kMost = 2;  // ready or in the making beyond the one written

    explicit GroupsAhead(Prepare prepare)
        : m_prepare(std::move(prepare))
    { }
    GroupsAhead(const GroupsAhead &) = delete;
    GroupsAhead &operator=(const GroupsAhead &) = delete;
    // However the loop ends, no helper outlives what it fills.
    ~GroupsAhead()
    {
        for (Slot &slot : m_slots) {
            if (slot.done.valid())
                slot.done.wait();
        }
    }

    bool has(std::size_t group) const { return slotOf(group).group == group; }
    // Starts the group after the one before it, when that one is prepared ahead too.
    void start(std::size_t group)
    {
        Slot &slot = slotOf(group);
        const Slot &before = slotOf(group - 1);
        std::shared_future<void> previous
            = group > 0 && before.group == group - 1 ? before.done : std::shared_future<void> {};
        slot.group = group;
        slot.paths = {};
        slot.done = std::async(std::launch::async, [this, &slot, previous, group] {
            if (previous.valid())
                previous.wait();
            m_prepare(group, slot.paths);
        }).share();
    }
    // Waits for the group (started before) and hands its paths over.
    rvsvgcore::ExtractionResult take(std::size_t group)
    {
        Slot &slot = slotOf(group);
        slot.done.get();
        return std::exchange(slot.paths, {});
    }

private:
    struct Slot
    {
        std::size_t group = std::numeric_limits<std::size_t>::max();
        rvsvgcore::ExtractionResult paths;
        std::shared_future<void> done;
    };
    Slot &slotOf(std::size_t group) { return m_slots[group % m_slots.size()]; }
    const Slot &slotOf(std::size_t group) const { return m_slots[group % m_slots.size()]; }

    Prepare m_prepare;
    // A group's slot is free again once its paths are taken, before the group
    // `kMost` on from it starts.
    std::array<Slot, kMost> m_slots;
};

}  // namespace

std::int32_t GCodeGenerator::generateGCode()
{
    PassPreparation preparation;
    preparation.transform = rvsvgcore::makeMachineTransform(placementOf(settings));
    preparation.subdivision
        = {settings.curveTolerance, settings.precision, settings.useCurves, subdivisionCount};
    // Hidden-line pieces have no drawing direction of their own worth keeping.
    const bool allowReverse = !settings.keepOrientation || settings.hiddenLineRemoval;
    preparation.order.mode = pathOrderMode(settings.pathReorderMode);
    preparation.order.allowReverse = allowReverse;
    preparation.order.wrap = rv::settings::machineFacts(settings.machineType).drawsOnRotaryAxes ? 1 : 0;
    preparation.order.wrapPeriod = preparation.order.wrap != 0 && rotaryWrap ? kRotaryPeriod : 0.0f;
    preparation.join = {kJoinTolerance, allowReverse, &cancelRequested};
    preparation.order.cancel = &cancelRequested;
    const std::int32_t result
        = settings.hiddenLineRemoval ? drawPenGroups(preparation) : drawShapeGroups(preparation);
    if (!m_checkWorker.running())
        return result;
    // A write that failed behind the last group ends the loop as it would have within it.
    finishQueuedOutput();
    return cancelRequested ? kCancelled : result;
}

double GCodeGenerator::marginCutAt(const GenerationSettings &placed)
{
    std::vector<const rvsvgcore::NSVGshape *> drawn;
    for (const rvsvgcore::NSVGshape *shape : shapes) {
        if (drawsShape(shape))
            drawn.push_back(shape);
    }
    const MediaBox box = mediaBoxFor(placed);
    rvsvgcore::ExtractionResult paths;
    rvsvgcore::flattenShapes(paths, drawn, rvsvgcore::makeMachineTransform(placementOf(placed)), box.left,
        box.right, box.bottom, box.top);
    return paths.clippedLength;
}

std::int32_t GCodeGenerator::drawShapeGroups(const PassPreparation &preparation)
{
    const std::vector<ShapeGroup> groups = groupShapesLegacy();
    const auto prepare = [this, &preparation](const ShapeGroup &group, rvsvgcore::ExtractionResult &paths) {
        rvsvgcore::flattenShapes(paths, group.shapes, preparation.transform, mediaBox.left, mediaBox.right,
            mediaBox.bottom, mediaBox.top, &cancelRequested);
        preparePaths(paths, preparation);
    };
    // Large groups are flattened, joined and ordered ahead of the one whose
    // pass is written: each depends on its shapes and the settings alone. The
    // first group is prepared here while a helper prepares the second; the
    // helpers go on with the third while the first pass is written, when the
    // check worker leaves them a core.
    GroupsAhead ahead([&prepare, &groups](std::size_t group, rvsvgcore::ExtractionResult &paths) {
        prepare(groups[group], paths);
    });
    const auto prepareAhead = [&](std::size_t next) {
        if (useWorkerThreads && next < groups.size() && !ahead.has(next)
            && groups[next].shapes.size() >= shapesPreparedAhead)
            ahead.start(next);
    };
    rvsvgcore::ExtractionResult paths;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (cancelRequested)
            return kCancelled;
        const ShapeGroup &group = groups[i];
        representativeShape = group.shapes.front();
        previousGroupShape = i > 0 ? groups[i - 1].shapes.back() : nullptr;
        nextGroupShape = i + 1 < groups.size() ? groups[i + 1].shapes.front() : nullptr;
        openGroup(group.tool, group.outputKey);
        const bool preparedAhead = ahead.has(i);
        if (preparedAhead)
            paths = ahead.take(i);
        for (std::size_t next = i + 1; next <= i + GroupsAhead::kMost; ++next)
            prepareAhead(next);
        if (!preparedAhead)
            prepare(group, paths);
        clippedLength += paths.clippedLength;
        writePass(paths, preparation);
    }
    return cancelRequested ? kCancelled : kDone;
}

std::int32_t GCodeGenerator::drawPenGroups(const PassPreparation &preparation)
{
    if (!document)
        return kDone;
    const std::array<float, 6> transform = extractionTransform(preparation.transform);
    const rvsvgcore::ExtractionParams params {settings.precision, kExtractionScale, mediaBox.left,
        mediaBox.bottom, mediaBox.right, mediaBox.top, true};
    // Every shape of the document takes part, in painting order: what hides what depends on it.
    const std::vector<rvsvgcore::ExtractedPath> pieces = rvsvgcore::extractShapes(
        *document, [this](const rvsvgcore::NSVGshape *shape) { return drawsShape(shape); },
        [this](const rvsvgcore::NSVGshape *shape) { return groupIndexOfShape(shape); }, transform.data(),
        params, &cancelRequested, &clippedLength);
    std::vector<PenGroup> pens = groupExtraction(pieces);
    if (cancelRequested)
        return kCancelled;

    for (std::size_t i = 0; i < pens.size(); ++i) {
        if (cancelRequested)
            return kCancelled;
        PenGroup &pen = pens[i];
        if (!pen.tool || !pen.representative)
            continue;
        representativeShape = pen.representative;
        previousGroupShape = i > 0 ? pens[i - 1].representative : nullptr;
        nextGroupShape = i + 1 < pens.size() ? pens[i + 1].representative : nullptr;
        openGroup(pen.tool, pen.outputKey);
        preparePaths(pen.paths, preparation);
        writePass(pen.paths, preparation);
    }
    return cancelRequested ? kCancelled : kDone;
}

// Continues the current operation when key and tool stay, else opens a new one.
void GCodeGenerator::openGroup(rv::tools::RvTool *tool, const std::string &outputKey)
{
    currentKeys.assign(1, outputKey);
    const std::string key
        = rv::tools::RvToolAssignmentManager::groupingKeyOf(representativeShape, settings.groupingMode)
              .toStdString();
    const bool sameTool = currentTool && currentTool->uniqueID() == tool->uniqueID();
    if (key == currentOperationKey && sameTool && currentOperation != -1)
        return;

    if (std::find(allKeys.begin(), allKeys.end(), outputKey) == allKeys.end())
        allKeys.push_back(outputKey);
    if (!sameTool) {
        if (state.penDown)
            emitText(penUpText(), currentKeys);
        currentTool = tool;
        writeToolChange();
    }

    const std::string name = groupName(representativeShape);
    const std::string colorHex
        = rvsvgcore::colorToHex(static_cast<int>(representativeShape->stroke.color & 0xFFFFFFu));
    beginOperation(key, name, tool->uniqueID().toStdString(), toolNumber, tool, name, colorHex);
}

// Each step polls the cancel flag.
void GCodeGenerator::preparePaths(
    rvsvgcore::ExtractionResult &paths, const PassPreparation &preparation) const
{
    if (settings.connectNearbyEnds)
        rvsvgcore::connectNearbyEnds(paths.paths, preparation.join);
    // The same seed for every group: a repeated drawing gets the same starts.
    if (settings.randomSeed != 0)
        rvsvgcore::randomizeClosedPathStarts(paths.paths, paths, paths.polyline, settings.randomSeed);
    if (settings.pathReorderMode != 0)
        rvsvgcore::optimizePathOrder(paths.paths, preparation.order);
}

// A cancelled group writes nothing more.
void GCodeGenerator::writePass(const rvsvgcore::ExtractionResult &paths, const PassPreparation &preparation)
{
    if (cancelRequested)
        return;
    const rvsvgcore::ToolParams toolParams = toolParamsForPass();
    const rvsvgcore::ToolPassConfig passConfig = toolPassConfig();
    const rvsvgcore::RefillPlan refillPlan = buildRefillPlan();

    // The pass hands its text over in pieces as it goes: checked and written
    // alongside, a pass's text is never held whole.
    const auto handOver
        = [this](std::string &text, rvsvgcore::WrittenLines &lines) { handOverPassText(text, lines); };
    rvsvgcore::ToolPassResult pass
        = rvsvgcore::generateToolPass(paths, preparation.subdivision, toolParams, passConfig, refillPlan,
            settings.curveTolerance, settings.splitLongMoves, state, &cancelRequested, handOver);
    if (cancelRequested)
        return;
    handOverPassText(pass.text, pass.lines);

    const bool validOperation
        = currentOperation >= 0 && static_cast<std::size_t>(currentOperation) < operations.size();
    if (!std::isnan(pass.drawnLength) && validOperation)
        operations[static_cast<std::size_t>(currentOperation)].drawnDistance += std::abs(pass.drawnLength);
    if (pass.outOfBounds)
        resultFlags |= MacroOutOfBounds;
}

rvsvgcore::ToolParams GCodeGenerator::toolParamsForPass() const
{
    rvsvgcore::ToolParams params;
    if (!currentTool) {
        params.zEngage = settings.zEngage;
        params.zTravel = settings.penLift;
        params.zFeed = settings.zFeedrate;
        params.xyFeed = settings.xyFeedrate;
        params.leadAngle = kVerticalLeadAngle;
        return params;
    }
    params = currentTool->toToolParams();
    if (movesPenVertically(settings)) {
        params.enableLeadInOut = false;
        params.leadAngle = kVerticalLeadAngle;
        params.approachAbovePaper = 0.0f;
        params.enableTwoStageLift = false;
    }
    return params;
}

rvsvgcore::ToolPassConfig GCodeGenerator::toolPassConfig() const
{
    rvsvgcore::ToolPassConfig config;
    config.rapidMode = settings.rapidMode;
    config.dwellAfterPenMove = settings.penDebounce;
    config.paperWidth = settings.paperWidth;
    config.paperHeight = settings.paperHeight;
    if (rv::settings::machineFacts(settings.machineType).drawsOnRotaryAxes)
        config.drawOffset = {-0.5f * settings.paperWidth, -0.5f * settings.paperHeight};
    const rvsvgcore::XYPoint &offset = config.drawOffset;
    config.drawBounds = {mediaBox.left + offset.x, mediaBox.right + offset.x, mediaBox.top + offset.y,
        mediaBox.bottom + offset.y};
    config.travelBounds = {offset.x, settings.paperXmax + offset.x, settings.paperYmax + offset.y, offset.y};
    config.wrapEnabled = rotaryWrap;
    config.wrapAxisIsX = rotaryDegrees;
    if (const rv::settings::PlotterConfig *machine = settings.machineConfig.get()) {
        config.machineSafeZ = machine->zEscapeHeight;
        config.xAxisName = machine->axis1;
        config.yAxisName = machine->axis2;
        config.zAxisName = machine->axis3;
        config.parkPosition
            = {machine->refillPositionX, machine->refillPositionY, machine->hasRefillPosition};
        config.parkUsesY = machine->parkMovesUseSecondAxis;
        config.zFeedLimit = machine->zFeedrateCap;
    }
    return config;
}

}  // namespace rv::gcode
