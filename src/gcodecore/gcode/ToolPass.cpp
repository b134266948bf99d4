/*
 * Writes the G-code of a tool's strokes, deciding before each command whether the pen must lift,
 * travel, refill or just go on drawing. generateToolPass turns each subpath into commands, cuts
 * long lines on request and gives them to one SubpathWriter, which appends to a single block.
 * Everything depends on the GCodeState passed in: pen position, pen up or down, last direction,
 * and the distance and counters that make refills due. It outlives the pass, so strokes must be
 * written in drawing order. Refills go through emitRefill, where resolveRefillActions advances the
 * counters before the block is written.
 */
#include "gcodecore/gcode/ToolPass.h"

#include "gcodecore/paths/SubpathWalk.h"

#include <cmath>

namespace rvsvgcore {

namespace {

// Closer than this to the start of a command, the pen needs no travel before a refill cut.
constexpr float kRefillCutNear = 0.001f;
// A rest of a cut command shorter than this fraction is not drawn.
constexpr float kMinRestFraction = 0.001f;

// Counter 0 is due, so an interval of 3 hits at 0, 3, 6. An interval of 0 is never due and must be
// tested first, as it would divide by zero. The 64-bit cast keeps the remainder signed; otherwise
// a negative interval would turn into a huge unsigned one.
bool dueEvery(std::uint32_t counter, std::int32_t interval)
{
    return interval != 0 && static_cast<std::int64_t>(counter) % interval == 0;
}

// Writes subpaths' commands on the running state, appending to one block:
// a whole pass writes into a single text instead of one per stroke. The
// moves go to `record` as values too, when given.
class SubpathWriter
{
public:
    SubpathWriter(const ToolParams &toolParams, const ToolPassConfig &passConfig,
        const RefillPlan &refillPlan, float tolerance, GCodeState &state, GCodeBlock &block,
        WrittenLines *record)
        : m_toolParams(toolParams)
        , m_passConfig(passConfig)
        , m_plan(refillPlan)
        , m_tolerance(tolerance)
        , m_state(state)
        , m_block(block)
        , m_record(record)
    { }

    // Writes one stroke and leaves the pen down at its end, so that a next stroke starting there
    // can join on without a lift. Lifting after the last stroke is up to the caller.
    void write(const CommandList &commands)
    {
        m_block.text += workOffsetOnce(m_state.workOffset);
        bool strokeRefillDue = false;
        if (m_plan.mode == 2 && m_plan.strokeInterval != 0) {
            // The count is tested before it is raised, so the very first stroke already gets a
            // refill; with an interval of 3, strokes 0, 3 and 6 do.
            strokeRefillDue = dueEvery(m_state.strokeCount, m_plan.strokeInterval);
            ++m_state.strokeCount;
        }
        const XYPoint &offset = m_passConfig.drawOffset;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            MetaCommand &command = *commands[i];
            // Moves the shared command itself, so writing the same list twice would shift it
            // twice. It must come before start and direction are read.
            if (offset.x != 0.0f || offset.y != 0.0f)
                command.translate(offset.x, offset.y);
            const CommandPoint start = command.start();
            const float length = command.travelLength(start, true);
            const bool first = i == 0;
            if (refillByDistanceApplies(length)) {
                drawWithRefills(command, start, length);
            } else if (strokeRefillDue && first) {
                drawAfterRefill(command, start, length);
                strokeRefillDue = false;
            } else {
                draw(command, start, length, first);
            }
            // The branches above rely on these two values for the next command: the position tells
            // whether it joins on, the direction shapes the next lift.
            m_state.position = command.end();
            m_state.lastDirection = command.direction(true);
        }
    }

private:
    // A command of no length cannot be cut: it would put NaN coordinates into the G-code.
    bool refillByDistanceApplies(float length) const
    {
        // Strictly greater: with a refill distance of 100 and 90 already drawn, a command of 10 is
        // drawn whole, and the next one is cut at its very start.
        return m_plan.mode == 1 && m_plan.refillDistance > 0.0f && length > 0.0f
            && m_state.distanceSinceRefill + length > m_plan.refillDistance;
    }

    // A command that starts within the tolerance of the pen's position is joined on without a
    // travel; otherwise the pen lifts, travels and lowers first. Later commands of a stroke find
    // the pen already down, so only the first may need lowering in the joined case.
    void draw(const MetaCommand &command, const CommandPoint &start, float length, bool first)
    {
        addDrawn(length);
        if (isNear(start, m_state.position, m_tolerance)) {
            if (first && !m_state.penDown)
                lower(command.direction(false));
            drawLine(command, first);
            return;
        }
        if (m_state.penDown)
            lift(m_state.lastDirection);
        travel(start);
        m_state.position = start;
        lower(command.direction(false));
        // The feed is asked for again because pen moves and travel came in between.
        drawLine(command, true);
    }

    void drawAfterRefill(const MetaCommand &command, const CommandPoint &start, float length)
    {
        if (m_state.penDown)
            lift(m_state.lastDirection);
        refillAndReturn(command, start);
        drawLine(command, true);
        // Counted after the refill, which sets the distance to zero; counted earlier, this
        // command's length would be lost.
        addDrawn(length);
    }

    // Refills with the pen up at `point` and lowers the pen there again.
    void refillAndReturn(const MetaCommand &command, const CommandPoint &point)
    {
        m_state.position = point;
        emitRefill(m_block, m_plan, m_toolParams, m_passConfig, m_state);
        travel(point);
        // Back from the park or the palette, the position is known again.
        m_state.position = point;
        if (!m_state.penDown)
            lower(command.direction(false));
    }

    // Cuts the command where the drawn distance reaches the refill distance,
    // refills there and carries on from the cut.
    void drawWithRefills(const MetaCommand &command, const CommandPoint &start, float length)
    {
        // Example: 30 drawn since the last refill, a refill distance of 100 and a line of 250 give
        // 280 / 100 = 2 refills. The cuts fall at t = 70 / 250 = 0.28 and 0.28 + 100 / 250 = 0.68,
        // and the remaining 80 are drawn after the loop.
        const float refillDistance = m_plan.refillDistance;
        const auto events
            = static_cast<std::int64_t>((m_state.distanceSinceRefill + length) / refillDistance);
        float t = 0.0f;
        for (std::int64_t i = 0; i < events; ++i) {
            // Only the first cut may need a travel; after that refillAndReturn has put the pen
            // down at the previous cut.
            if (i == 0 && !isNear(start, m_state.position, kRefillCutNear)) {
                if (m_state.penDown)
                    lift(m_state.lastDirection);
                travel(start);
                m_state.position = start;
            }
            // The refill restarts the distance, so later cuts are refillDistance apart.
            t += (refillDistance - static_cast<float>(m_state.distanceSinceRefill)) / length;
            const CommandPoint cut = command.pointAlong(true, t);
            if (!m_state.penDown)
                lower(command.direction(false));
            // Must run before the position changes, as drawTo takes the start of the piece from
            // it.
            drawTo(command, cut);
            m_state.position = cut;
            m_state.lastDirection = command.direction(true);
            if (m_state.penDown)
                lift(m_state.lastDirection);
            refillAndReturn(command, cut);
        }
        // Skips the tiny rest that remains when a cut falls on the end of the command or rounding
        // puts it just beside it.
        if (1.0f - t > kMinRestFraction)
            drawLine(command, true);
        const CommandPoint cut = command.pointAlong(true, t);
        const CommandPoint end = command.end();
        const float dx = end.x - cut.x;
        const float dy = end.y - cut.y;
        // Replaces the zero left by the last refill with the straight distance from the cut to the
        // end. The total takes the full length once, as the pieces drawn in the loop are not
        // counted there.
        m_state.distanceSinceRefill = std::sqrt(dx * dx + dy * dy);
        m_state.totalDrawn += length;
    }

    // Draws from the current position to a point on the command: straight for
    // a line, along the same circle for an arc, so an arc stays an arc.
    void drawTo(const MetaCommand &command, const CommandPoint &point)
    {
        if (command.kind != MetaCommand::kArc) {
            appendTravelMove(
                m_block.text, point, false, m_toolParams, m_passConfig, m_state.position, m_record);
            return;
        }
        const auto &arc = static_cast<const ArcCommand &>(command);
        // The position must lie on the arc's circle, which holds because it is the arc's start or
        // an earlier cut. Centre, radius and sense are carried over unchanged.
        const ArcCommand piece(m_state.position, point, arc.centreX, arc.centreY, arc.radius, arc.clockwise);
        drawLine(piece, true);
    }

    void drawLine(const MetaCommand &command, bool withFeed)
    {
        appendCommandMove(m_block.text, command, true, withFeed, m_passConfig.xAxisName,
            m_passConfig.yAxisName, m_toolParams.xyFeed, m_passConfig.rapidMode, false, m_record);
    }

    void addDrawn(float length)
    {
        m_state.distanceSinceRefill += length;
        m_state.totalDrawn += length;
    }

    // The position is taken from appendUp, as the pen may end the lift away from where it began.
    // The direction is that of the stroke just drawn.
    void lift(Direction direction)
    {
        m_state.position = m_penMoves.appendUp(m_block.text, m_state, direction, m_record);
        m_state.penDown = false;
        m_state.slowTouchdownPending = false;
    }

    void lower(Direction direction)
    {
        m_penMoves.appendDown(m_block.text, m_state, direction, m_record);
        m_state.penDown = true;
        m_state.slowTouchdownPending = false;
    }

    // Leaves m_state.position as it was, since the move is written from it; callers set the new
    // position afterwards.
    void travel(const CommandPoint &target)
    {
        appendTravelMove(m_block.text, target, true, m_toolParams, m_passConfig, m_state.position, m_record);
    }

    const ToolParams &m_toolParams;
    const ToolPassConfig &m_passConfig;
    const RefillPlan &m_plan;
    float m_tolerance;
    GCodeState &m_state;
    GCodeBlock &m_block;
    WrittenLines *m_record;
    // Built from the two references above, so it must stay declared after them.
    PenMoves m_penMoves {m_toolParams, m_passConfig};
};

}  // namespace

ToolPassResult generateToolPass(const ExtractionResult &group, const SubdivisionParams &subdivisionParams,
    const ToolParams &toolParams, const ToolPassConfig &passConfig, const RefillPlan &refillPlan,
    float tolerance, bool splitLongMoves, GCodeState &state, const CancelFlag *cancel,
    const PassTextSink &handOver)
{
    ToolPassResult result;
    // The state counts over the whole job, so the pass's own figures are differences from these
    // starting values.
    const double drawnBefore = state.totalDrawn;
    const std::uint32_t refillsBefore = state.refillCount;
    CancelPoll cancelled(cancel);
    GCodeBlock written;
    SubpathWriter writer(toolParams, passConfig, refillPlan, tolerance, state, written, &result.lines);
    forEachSubpath(
        group,
        [&](WorkingSubpath &&subpath) {
            // Asked once per subpath, before anything of it is written, so a cancelled pass ends
            // with a whole stroke. Returning false stops the walk.
            if (cancelled())
                return false;
            CommandList commands
                = buildCommands(subpath.points, group.polyline, subdivisionParams, tolerance);
            // The qualified name is needed because the bool parameter hides the function.
            if (splitLongMoves)
                rvsvgcore::splitLongMoves(commands, kLongMoveLimit);
            if (commands.empty())
                return true;
            ++result.subpathCount;
            writer.write(commands);
            // Text and record go together and between strokes, because the recorded line starts
            // are offsets into this very text. The writer keeps referring to both objects, so the
            // sink may empty or swap their contents.
            if (handOver && written.text.size() >= kPassPieceBytes)
                handOver(written.text, result.lines);
            return true;
        },
        tolerance);
    result.text = std::move(written.text);
    result.outOfBounds = written.outOfBounds;
    result.drawnLength = state.totalDrawn - drawnBefore;
    result.refillCount = static_cast<std::int32_t>(state.refillCount - refillsBefore);
    return result;
}

// The unnamed direction is ignored. An empty list gives an empty block and leaves the state alone,
// so it does not count as a stroke.
GCodeBlock writeSubpathGCode(const CommandList &commands, int, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, const RefillPlan &refillPlan, float tolerance, GCodeState &state)
{
    GCodeBlock block;
    if (!commands.empty())
        SubpathWriter(toolParams, passConfig, refillPlan, tolerance, state, block, nullptr).write(commands);
    return block;
}

void splitLongMoves(CommandList &commands, float limit)
{
    CommandList split;
    split.reserve(commands.size());
    for (const auto &command : commands) {
        // The negated test also keeps a line whose length is NaN. The limit must be positive, as
        // split returns no pieces otherwise and the line would vanish. With 12.7, a line of 30
        // becomes 12.7, 12.7 and 4.6.
        if (command->kind != MetaCommand::kLine || !(command->length() > limit)) {
            split.push_back(command);
            continue;
        }
        for (auto &piece : command->split(limit))
            split.push_back(std::move(piece));
    }
    commands = std::move(split);
}

void emitRefill(GCodeBlock &block, const RefillPlan &refillPlan, const ToolParams &toolParams,
    const ToolPassConfig &passConfig, GCodeState &state)
{
    // Resolved first, so writeRefillBlock receives the state with raised counters and a distance
    // of zero.
    const RefillActions actions = resolveRefillActions(refillPlan, state);
    const GCodeBlock refill = writeRefillBlock(actions, toolParams, passConfig, state);
    block.text += refill.text;
    // Once set, the flag stays set for the rest of the block.
    block.outOfBounds = block.outOfBounds || refill.outOfBounds;
}

RefillActions resolveRefillActions(const RefillPlan &refillPlan, GCodeState &state)
{
    const std::uint32_t refillEvent = state.refillCount;
    const std::uint32_t postRefillEvent = state.postRefillCount;
    // Raised even when the mode is 0 or no action results, so the intervals count refill events
    // and not palette visits. drawWithRefills also relies on the distance being zeroed here.
    ++state.refillCount;
    ++state.postRefillCount;
    state.distanceSinceRefill = 0.0;

    RefillActions actions;
    if (refillPlan.mode == 0)
        return actions;
    if (refillPlan.enableMacros) {
        actions.doPre
            = dueEvery(refillEvent, refillPlan.preRefillInterval) && refillPlan.preRefill.count != 0;
        actions.doPost
            = dueEvery(postRefillEvent, refillPlan.postRefillInterval) && refillPlan.postRefill.count != 0;
        // A visit needs a palette and at least one action with content. With a pre interval of 2
        // and an empty main refill, an event of odd number has only a due post action to enable
        // it.
        actions.enabled
            = refillPlan.hasPalette && (actions.doPre || actions.doPost || refillPlan.refill.count != 0);
        actions.doRefill = actions.enabled && refillPlan.refill.count != 0;
    }
    actions.paletteOffset = refillPlan.paletteOffset;
    if (!actions.enabled)
        return actions;
    if (actions.doPre)
        actions.pre = refillPlan.preRefill;
    if (actions.doRefill)
        actions.refill = refillPlan.refill;
    if (actions.doPost)
        actions.post = refillPlan.postRefill;
    return actions;
}

}  // namespace rvsvgcore
