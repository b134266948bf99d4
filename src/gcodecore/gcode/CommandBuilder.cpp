/*
 * Builds the motion commands of a stroke, holding back runs of lines and arcs so that neighbours
 * can be joined. buildCommands cuts the points into lines or cubics, fitSegmentCommands turns a
 * curved cubic into commands, and StrokeBuilder gathers the results. Lines wait as points to be
 * thinned, arcs wait in an ArcRun for as long as mergeWithRun finds one circle for them. A command
 * of another kind ends the pending run, so at most one run waits at a time and the output keeps
 * the drawing order. finish must come last, as it writes out what is still waiting.
 */
#include "gcodecore/gcode/CommandBuilder.h"

#include "gcodecore/paths/PolylineSimplify.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rvsvgcore {

namespace {

// π/2 + 0.001: merged arcs stay within about a quarter turn.
constexpr double kMaxMergedSweep = 1.5717963267948964;
// Fitted arcs continue one another when they meet within this in x and y.
constexpr float kArcJoinGap = 0.00001f;
// A run of 31 still accepts one more, so a merged arc replaces at most 32. The cap also bounds the
// work of rechecking the whole run for each new arc.
constexpr std::size_t kMaxPendingArcsToJoin = 31;
// Shorter chords are flattened instead of fitted with arcs.
constexpr double kMinFittedChord = 0.001;

double centreDistance(const ArcCommand &arc, double x, double y)
{
    const double dx = arc.centreX - x;
    const double dy = arc.centreY - y;
    return std::sqrt(dx * dx + dy * dy);
}

struct MergedCircle
{
    double sweep = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0;
};

// The circle of the run extended by `arc`, when every arc keeps close to it.
// The chord from the run's start to the new end fixes the circle's bisector;
// the average centre picks the point on it.
std::optional<MergedCircle> mergeWithRun(ArcRun &run, const ArcCommand &arc)
{
    // An empty run has nothing to merge with; the refusal makes addArcToRun start a new run with
    // this arc.
    if (run.arcs.empty() || run.arcs.size() > kMaxPendingArcsToJoin)
        return std::nullopt;
    const ArcCommand &first = *run.arcs.front();
    const ArcCommand &last = *run.arcs.back();
    if (arc.clockwise != first.clockwise)
        return std::nullopt;
    if (std::fabs(arc.startPoint.x - last.endPoint.x) > kArcJoinGap
        || std::fabs(arc.startPoint.y - last.endPoint.y) > kArcJoinGap)
        return std::nullopt;
    // Cheap comparisons with the first arc reject most mismatches early; the exact test against
    // the merged circle follows at the end.
    if (std::fabs(arc.radius - first.radius) > run.mergeTolerance)
        return std::nullopt;
    if (centreDistance(arc, first.centreX, first.centreY) > run.mergeTolerance)
        return std::nullopt;
    // The first arc's sweep is worked out only when a second arc gets this far, so lone arcs
    // usually skip it. This cached value is all that a refused merge may change in the run.
    if (run.sweep == -1.0)
        run.sweep = arcSweep(first);
    MergedCircle merged;
    merged.sweep = run.sweep + arcSweep(arc);
    if (merged.sweep > kMaxMergedSweep)
        return std::nullopt;

    const double startX = first.startPoint.x;
    const double startY = first.startPoint.y;
    const double chordX = arc.endPoint.x - startX;
    const double chordY = arc.endPoint.y - startY;
    const double chordLength = std::sqrt(chordX * chordX + chordY * chordY);
    // A run that returns to its start has no chord direction, and the division below would fail.
    if (chordLength == 0.0)
        return std::nullopt;
    const double midX = startX + chordX / 2.0;
    const double midY = startY + chordY / 2.0;
    const double normalX = -chordY / chordLength;
    const double normalY = chordX / chordLength;
    const double count = static_cast<double>(run.arcs.size() + 1);
    const double averageX = (run.centreSum[0] + arc.centreX) / count;
    const double averageY = (run.centreSum[1] + arc.centreY) / count;
    // Projects the average centre onto the chord's bisector, so that the circle passes through
    // both ends exactly. From (1, 0) to (0, 1) the middle is (0.5, 0.5) and the normal (-0.707,
    // -0.707); an average centre of (0, 0) gives along = 0.707, hence centre (0, 0) and radius 1.
    const double along = (averageX - midX) * normalX + (averageY - midY) * normalY;
    merged.centreX = midX + along * normalX;
    merged.centreY = midY + along * normalY;
    const double dx = startX - merged.centreX;
    const double dy = startY - merged.centreY;
    merged.radius = std::sqrt(dx * dx + dy * dy);

    // The radius difference plus the centre offset bounds how far a member's circle can stray from
    // the merged one: 0.004 + 0.005 passes a tolerance of 0.01. Earlier arcs are tested again
    // because the merged circle moves with each addition.
    const auto keepsClose = [&](const ArcCommand &member) {
        return std::fabs(member.radius - merged.radius)
            + centreDistance(member, merged.centreX, merged.centreY)
            <= run.mergeTolerance;
    };
    if (!keepsClose(arc)
        || !std::all_of(run.arcs.begin(), run.arcs.end(), [&](const auto &a) { return keepsClose(*a); }))
        return std::nullopt;
    return merged;
}

// The working state of one stroke: the output, the pending line run and the pending arc run.
class StrokeBuilder
{
public:
    explicit StrokeBuilder(float simplifyTolerance)
        : simplifyTolerance_(simplifyTolerance)
    { }
    // Room for a stroke of `points` points, so that its lists are made once
    // instead of growing by doubling.
    void reserve(std::size_t points)
    {
        lineRun_.reserve(points);
        output_.reserve(points);
    }
    // arcRun_ holds a reference to output_, so a copy would go on writing into the other builder's
    // list.
    StrokeBuilder(const StrokeBuilder &) = delete;
    StrokeBuilder &operator=(const StrokeBuilder &) = delete;

    void addLineToRun(const CommandPoint &a, const CommandPoint &b)
    {
        // Only the first line contributes its start point; later ones add just their end.
        // Consecutive lines must therefore begin where the previous one ended. Pending arcs are
        // written first, since they were drawn earlier.
        if (lineRun_.empty()) {
            flushArcRun(arcRun_);
            lineRun_.push_back(a);
        }
        lineRun_.push_back(b);
    }

    void addCommand(const std::shared_ptr<MetaCommand> &command)
    {
        if (command->kind == MetaCommand::kLine) {
            addLineToRun(command->start(), command->end());
            return;
        }
        // Waiting lines precede this command in the stroke, so they must reach the output before
        // it does.
        flushLineRun();
        addArcToRun(arcRun_, command);
    }

    CommandList finish()
    {
        flushLineRun();
        flushArcRun(arcRun_);
        // Moves the list out, so the builder is spent after this call.
        return std::move(output_);
    }

private:
    void flushLineRun()
    {
        const std::vector<CommandPoint> *points = &lineRun_;
        // Two points are a single line with nothing to thin, so they skip the simplifier.
        if (lineRun_.size() > 2) {
            scratch_.clear();
            scratch_.reserve(lineRun_.size());
            simplifyPolyline(
                lineRun_.data(), lineRun_.data() + lineRun_.size(), scratch_, simplifyTolerance_);
            points = &scratch_;
        }
        // Neighbouring points share an end, so n points become n - 1 lines, and an empty run
        // writes nothing.
        for (std::size_t i = 1; i < points->size(); ++i)
            output_.push_back(std::make_shared<LineCommand>((*points)[i - 1], (*points)[i]));
        lineRun_.clear();
    }

    float simplifyTolerance_;
    CommandList output_;
    std::vector<CommandPoint> lineRun_;
    std::vector<CommandPoint> scratch_;
    // Bound to output_, so merged arcs land in the same list as the lines.
    ArcRun arcRun_ {output_};
};

CubicSegment segmentAt(const std::vector<float> &points, std::size_t firstPoint)
{
    CubicSegment segment;
    // firstPoint counts points, not floats: 3 reads floats 6 to 13. The caller must make sure that
    // four points are there.
    for (std::size_t i = 0; i < 4; ++i)
        segment[i] = {points[2 * (firstPoint + i)], points[2 * (firstPoint + i) + 1], false};
    return segment;
}

// The pieces of a segment between its inflections, in curve order.
std::vector<CubicSegment> inflectionFreePieces(const CubicSegment &segment)
{
    std::vector<float> parameters = inflectionParameters(segment);
    std::sort(parameters.begin(), parameters.end());
    if (parameters.empty())
        return {segment};
    const float t1 = parameters[0];
    const auto [before, after] = splitCubic(segment, t1);
    // Two equal parameters count as one inflection, which avoids an empty middle piece.
    if (parameters.size() < 2 || !(parameters[1] > t1))
        return {before, after};
    // The second parameter refers to the whole segment and has to be rescaled to the part after
    // t1: 0.25 and 0.75 give 0.5 / 0.75, about 0.667.
    const auto [middle, rest] = splitCubic(after, (parameters[1] - t1) / (1.0f - t1));
    return {before, middle, rest};
}

}  // namespace

double arcSweep(const ArcCommand &arc)
{
    const double dx = static_cast<double>(arc.endPoint.x) - arc.startPoint.x;
    const double dy = static_cast<double>(arc.endPoint.y) - arc.startPoint.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    // The clamp keeps asin in its domain when rounding makes the chord slightly longer than the
    // diameter. A chord of 1.414 at radius 1 gives a quarter turn; the result never exceeds a half
    // turn, so a longer arc would be read as its shorter counterpart.
    return 2.0 * std::asin(std::min(chord / (2.0 * arc.radius), 1.0));
}

void addArcToRun(ArcRun &run, const std::shared_ptr<MetaCommand> &command)
{
    if (command->kind != MetaCommand::kArc) {
        // The pending arcs were drawn before this command, so they are written first.
        flushArcRun(run);
        run.output.push_back(command);
        return;
    }
    auto arc = std::static_pointer_cast<ArcCommand>(command);
    if (const std::optional<MergedCircle> merged = mergeWithRun(run, *arc)) {
        run.sweep = merged->sweep;
        // The sum covers the centres of all pending arcs; mergeWithRun divides it by their number,
        // counting the new one.
        run.centreSum[0] += arc->centreX;
        run.centreSum[1] += arc->centreY;
        run.mergedCentre = {merged->centreX, merged->centreY};
        run.mergedRadius = merged->radius;
        run.arcs.push_back(std::move(arc));
        return;
    }
    flushArcRun(run);
    // Restarts the totals from this arc alone, with its sweep marked as not computed.
    run.sweep = -1.0;
    run.centreSum = {arc->centreX, arc->centreY};
    run.mergedCentre = run.centreSum;
    run.mergedRadius = arc->radius;
    run.arcs.push_back(std::move(arc));
}

void flushArcRun(ArcRun &run)
{
    if (run.arcs.size() == 1) {
        // A lone arc is passed on as the same shared object, so its own centre and radius stay
        // untouched.
        run.output.push_back(run.arcs.front());
    } else if (run.arcs.size() > 1) {
        const ArcCommand &first = *run.arcs.front();
        run.output.push_back(std::make_shared<ArcCommand>(first.startPoint, run.arcs.back()->endPoint,
            run.mergedCentre[0], run.mergedCentre[1], run.mergedRadius, first.clockwise));
    }
    // Clearing the list is enough, because addArcToRun sets the totals anew when the next run
    // starts. Flushing an empty run does nothing.
    run.arcs.clear();
}

void fitSegmentCommands(const CubicSegment &segment, const SubdivisionParams &params, CommandList &out)
{
    if (isStraight(segment, params.curveTolerance)) {
        out.push_back(lineFromSegment(segment));
        return;
    }
    const double chordX = static_cast<double>(segment[3].x) - segment[0].x;
    const double chordY = static_cast<double>(segment[3].y) - segment[0].y;
    // Tested after straightness, so even with curves switched off a straight cubic becomes one
    // line instead of being subdivided.
    if (!params.useCurves || std::sqrt(chordX * chordX + chordY * chordY) < kMinFittedChord) {
        flattenSegmentToLines(segment, params.maxSubdivisionDepth, out, params.precision);
        return;
    }
    for (const CubicSegment &piece : inflectionFreePieces(segment)) {
        // Tested again per piece, since a curve that bends as a whole can have a nearly straight
        // stretch beside an inflection.
        if (isStraight(piece, params.curveTolerance))
            out.push_back(lineFromSegment(piece));
        else
            fitArcs(piece, 0, params.maxSubdivisionDepth, out, params.curveTolerance, params.precision);
    }
}

CommandList segmentCommands(const CubicSegment &segment, const SubdivisionParams &params)
{
    CommandList commands;
    fitSegmentCommands(segment, params, commands);
    return commands;
}

CommandList buildCommands(const std::vector<float> &points, bool isPolyline, const SubdivisionParams &params,
    float simplifyTolerance)
{
    StrokeBuilder builder(simplifyTolerance);
    // Integer division ignores an unpaired last float. Fewer than two polyline points, or four
    // cubic points, give an empty list.
    const std::size_t pointCount = points.size() / 2;
    builder.reserve(pointCount);
    if (isPolyline && points.size() >= 4) {
        for (std::size_t i = 1; i < pointCount; ++i) {
            builder.addLineToRun(
                {points[2 * i - 2], points[2 * i - 1], false}, {points[2 * i], points[2 * i + 1], false});
        }
    } else if (!isPolyline && points.size() >= 8) {
        CommandList segmentCommandList;
        // Adjacent cubics share an end point, hence the step of 3. Eight points give segments
        // starting at 0 and 3, and the last point is left over.
        for (std::size_t first = 0; first + 3 < pointCount; first += 3) {
            const CubicSegment segment = segmentAt(points, first);
            if (isStraight(segment, params.curveTolerance)) {
                // Goes directly into the line run, so straight cubics in a row are thinned
                // together without creating a command for each.
                builder.addLineToRun(segment[0], segment[3]);
                continue;
            }
            // The list is reused between segments and must be emptied, or earlier commands would
            // be added twice.
            segmentCommandList.clear();
            fitSegmentCommands(segment, params, segmentCommandList);
            for (const auto &command : segmentCommandList)
                builder.addCommand(command);
        }
    }
    return builder.finish();
}

CommandList compactCommands(const CommandList &commands, float tolerance)
{
    // Takes the same route as a new stroke, but tolerance only governs the thinning of lines; arcs
    // merge within the run's own mergeTolerance.
    StrokeBuilder builder(tolerance);
    for (const auto &command : commands)
        builder.addCommand(command);
    return builder.finish();
}

}  // namespace rvsvgcore
