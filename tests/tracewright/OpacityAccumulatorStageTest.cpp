/*
 * Runs the opacity accumulator stage on small stroke plans and checks what it leaves behind: the
 * plan itself, statistics, console lines, and the timing and metadata entries stored under its
 * name. Strokes carry both points and segments, because the checks sample points while paint is
 * laid along segments; several tests use one without the other. Two switches shape a run: colour
 * validation records an error per stroke, and mud rejection removes refused strokes from the plan.
 * Console text is captured around process(), so the wording of the messages is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "base/NumberText.h"
#include "stages/OpacityAccumulatorStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <cmath>
#include <vector>

using namespace tracewright;
using stage_test_support::a4Context;
using watercolor::OpacityAccumulatorV2;
using watercolor::PlannedStroke;

namespace {

constexpr Color kRed {220, 30, 30, 255};
constexpr Color kWhite {255, 255, 255, 255};

// A red stroke along `points`, painted (by its segment) from the first point to
// the last, standing for `target`.
PlannedStroke strokeThrough(std::vector<Point> points, int32_t id, Color target = kRed)
{
    PlannedStroke stroke;
    // Control points equal to the end points make the cubic a straight line. An empty list gets no
    // segment, as front() and back() need an element.
    if (!points.empty())
        stroke.path.segments.push_back({points.front(), points.front(), points.back(), points.back()});
    // Moved only after the segment has read its ends from the list.
    stroke.path.points = std::move(points);
    stroke.color = kRed;
    stroke.target_color = target;
    stroke.opacity = 0.6f;
    stroke.width = 1.0f;
    stroke.stroke_id = id;
    return stroke;
}

// Points lie 1 mm apart from x = 10, well inside an A4 sheet for the counts used here.
std::vector<Point> row(int count, double y)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i)
        points.push_back({10.0 + i, y});
    return points;
}

// Settings not named here keep their defaults, among them the 0.5 mm cell that the grid sizes
// below depend on.
OpacityAccumulatorStage::Config settings(bool validate, bool rejectMud, bool verbose = false)
{
    OpacityAccumulatorStage::Config config;
    config.validate_colors = validate;
    config.reject_mud = rejectMud;
    config.verbose = verbose;
    return config;
}

}  // namespace

TEST(OpacityAccumulatorStage, NamesSettingsAndTheAccumulatorConfiguration)
{
    const OpacityAccumulatorStage stage({});
    EXPECT_EQ(stage.get_name(), "Opacity Accumulator");
    EXPECT_EQ(stage.get_description(), "Simulates physical paint accumulation and validates mixing");
    const OpacityAccumulatorStage::Config &c = stage.get_config();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.max_opacity, 0.95f);
    EXPECT_EQ(c.max_layers, 5);
    EXPECT_EQ(c.cell_size, 0.5);
    EXPECT_TRUE(c.wet_blending);
    EXPECT_TRUE(c.kubelka_munk_mixing);
    EXPECT_TRUE(c.validate_colors);
    EXPECT_EQ(c.max_delta_e, 15.0f);
    EXPECT_FALSE(c.reject_mud);
    EXPECT_FALSE(c.verbose);
    const OpacityAccumulatorStage::Statistics &s = stage.get_statistics();
    // One sum covers three counters, as they start at zero and only count upwards.
    EXPECT_EQ(s.total_strokes + s.validated_strokes + s.rejected_strokes, 0);
    EXPECT_TRUE(s.all_valid);
    EXPECT_TRUE(s.stroke_errors.empty());

    // Each value differs from its default, so a setting that isn't handed on to the accumulator
    // shows up.
    OpacityAccumulatorStage::Config other;
    other.max_opacity = 0.5f;
    other.max_layers = 2;
    other.cell_size = 1.5;
    other.wet_blending = false;
    other.kubelka_munk_mixing = false;
    const OpacityAccumulatorV2::Config a = OpacityAccumulatorStage(other).create_accumulator_config();
    EXPECT_EQ(a.max_opacity, 0.5f);
    EXPECT_EQ(a.max_layers, 2);
    EXPECT_EQ(a.cell_size, 1.5);
    EXPECT_FALSE(a.wet_blending);
    EXPECT_FALSE(a.kubelka_munk_mixing);
}

TEST(OpacityAccumulatorStage, DisabledOrWithoutStrokesRecordsNothing)
{
    OpacityAccumulatorStage::Config off;
    off.enabled = false;
    struct Case
    {
        OpacityAccumulatorStage::Config config;
        bool withStrokes;
        const char *line;
    };
    // Both cases succeed, since having nothing to do is no error for the pipeline, but they print
    // one line and leave neither timing nor metadata.
    for (const Case &c : std::vector<Case> {{off, true, "[Opacity Accumulator] Skipped (disabled)"},
             {{}, false, "[Opacity Accumulator] Warning: No planned strokes to simulate"}}) {
        SCOPED_TRACE(c.line);
        RenderContext context = a4Context();
        if (c.withStrokes)
            context.planned_strokes.push_back(strokeThrough(row(3, 10), 0));
        ConsoleCapture console;
        EXPECT_TRUE(OpacityAccumulatorStage(c.config).process(context));
        EXPECT_EQ(console.out, std::vector<std::string> {c.line});
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
    }
}

TEST(OpacityAccumulatorStage, TheGridCoversTheDocumentInWholeCells)
{
    struct Case
    {
        double width, height;
        const char *line;
    };
    // Part cells round up so that the edge of the sheet is covered: 210.2 / 0.5 = 420.4 gives 421
    // cells, and 10.01 / 0.5 = 20.02 gives 21. A negative or NaN side gives 0 cells, and the run
    // still succeeds.
    for (const Case &c :
        std::vector<Case> {
            {210, 297, "[Opacity Accumulator] Creating accumulator grid: 420x594 cells (0.5 mm/cell)"},
            {210.2, 10.01, "[Opacity Accumulator] Creating accumulator grid: 421x21 cells (0.5 mm/cell)"},
            {-5, std::nan(""), "[Opacity Accumulator] Creating accumulator grid: 0x0 cells (0.5 mm/cell)"}}) {
        SCOPED_TRACE(c.line);
        RenderContext context = a4Context();
        context.metadata.width_mm = c.width;
        context.metadata.height_mm = c.height;
        context.planned_strokes.push_back(strokeThrough(row(3, 5), 0));
        ConsoleCapture console;
        // Verbose is on because the grid line is wanted; the size check below guards the two
        // indexed reads.
        EXPECT_TRUE(OpacityAccumulatorStage(settings(true, false, true)).process(context));
        ASSERT_GE(console.out.size(), 2u);
        EXPECT_EQ(console.out[0], "[Opacity Accumulator] Simulating 1 strokes");
        EXPECT_EQ(console.out[1], c.line);
    }
}

TEST(OpacityAccumulatorStage, TheMudTestSamplesAtMostFivePoints)
{
    const OpacityAccumulatorStage stage({});
    // A4 in 0.5 mm cells: 210 / 0.5 = 420 by 297 / 0.5 = 594. No paint is laid, so a refusal can
    // only come from the point off the sheet.
    const OpacityAccumulatorV2 accumulator(420, 594, stage.create_accumulator_config());
    // One point off the sheet, where no paint can go: refused only where sampled.
    for (int count : {12, 4}) {
        for (int outside = 0; outside < count; ++outside) {
            SCOPED_TRACE(testing::Message() << count << " points, point " << outside << " off the sheet");
            std::vector<Point> points = row(count, 10);
            points[static_cast<std::size_t>(outside)] = {-10, 10};
            // Of twelve points the even indexes 0 to 10 are read, so an odd one may lie off the
            // sheet unnoticed. Of four points each one is read.
            const bool sampled = count == 4 || outside % 2 == 0;
            EXPECT_EQ(stage.is_stroke_acceptable(accumulator, strokeThrough(points, 0), 210, 297), !sampled);
        }
    }
    // Without points there is nothing to refuse and nothing to measure. The near-black target
    // would be far from white paper, so the 0 below shows that no comparison took place.
    EXPECT_TRUE(stage.is_stroke_acceptable(accumulator, strokeThrough({}, 0), 210, 297));
    EXPECT_EQ(stage.validate_stroke_color(accumulator, strokeThrough({}, 0, {1, 2, 3, 255}), 210, 297), 0.0f);
}

TEST(OpacityAccumulatorStage, MeasuresTheColourUnderEachStroke)
{
    // Strokes without segments leave no paint (the accumulator lays segments),
    // so each is measured against white paper.
    const Color pink = stage_test_support::colorAtDeltaE(kWhite, 20, 30);
    RenderContext context = a4Context();
    // The second stroke has a single point, which is enough to measure.
    context.planned_strokes = {strokeThrough(row(5, 10), 0, pink), strokeThrough({{100, 100}}, 1, kRed)};
    for (PlannedStroke &stroke : context.planned_strokes)
        stroke.path.segments.clear();
    const float first = static_cast<float>(watercolor::deltaE(kWhite, pink));
    const float second = static_cast<float>(watercolor::deltaE(kWhite, kRed));
    // The checks below take the second error as the maximum, which holds only in this order.
    ASSERT_GT(second, first);

    struct Case
    {
        float limit;
        bool allValid;
    };
    // The limit itself still passes: with max_delta_e equal to the worst error all_valid holds,
    // and one float step lower it fails.
    for (const Case &c : std::vector<Case> {{second, true}, {std::nextafter(second, 0.0f), false}}) {
        SCOPED_TRACE(c.limit);
        OpacityAccumulatorStage::Config config;
        config.max_delta_e = c.limit;
        const OpacityAccumulatorStage stage(config);
        ConsoleCapture console;
        // Both cases can share the context, because without mud rejection the strokes stay in the
        // plan.
        EXPECT_TRUE(stage.process(context));
        const OpacityAccumulatorStage::Statistics &s = stage.get_statistics();
        EXPECT_EQ(s.total_strokes, 2);
        // Going over the limit only clears all_valid; the stroke still counts as validated and
        // isn't rejected.
        EXPECT_EQ(s.validated_strokes, 2);
        EXPECT_EQ(s.rejected_strokes, 0);
        ASSERT_EQ(s.stroke_errors.size(), 2u);
        EXPECT_FLOAT_EQ(s.stroke_errors[0], first);
        EXPECT_FLOAT_EQ(s.stroke_errors[1], second);
        EXPECT_FLOAT_EQ(s.max_error, second);
        EXPECT_FLOAT_EQ(s.average_error, (first + second) / 2);
        EXPECT_EQ(s.all_valid, c.allValid);
        // Built from the stage's own statistics, so this checks the wording and the six decimals;
        // the numbers were checked above.
        EXPECT_EQ(context.stage_metadata.at("Opacity Accumulator"),
            "Validated: 2/2 strokes, Avg error: " + rv::base::formatFixedDecimals(6, s.average_error)
                + " Delta-E, Max error: " + rv::base::formatFixedDecimals(6, s.max_error) + " Delta-E");
    }
}

TEST(OpacityAccumulatorStage, WithoutValidationOrMudRejectionThePlanStaysAsItWas)
{
    RenderContext context = a4Context();
    // The third stroke lies off the sheet and would be refused by the mud test, so its survival
    // shows that the test wasn't applied.
    context.planned_strokes
        = {strokeThrough(row(5, 10), 4), strokeThrough(row(5, 10), 2), strokeThrough({{-10, -10}}, 9)};
    const OpacityAccumulatorStage stage(settings(false, false));
    ConsoleCapture console;
    EXPECT_TRUE(stage.process(context));
    // Strokes count as validated even when nothing is measured, and an average over no errors is
    // written as 0, not NaN.
    const char summary[] = "Validated: 3/3 strokes, Avg error: 0.000000 Delta-E, Max error: 0.000000 Delta-E";
    EXPECT_EQ(context.stage_metadata.at("Opacity Accumulator"), summary);
    // Comparing the whole output shows that a quiet run prints its summary and nothing else.
    EXPECT_EQ(console.out, std::vector<std::string> {std::string("[Opacity Accumulator] ") + summary});
    EXPECT_EQ(context.stage_timings.count("Opacity Accumulator"), 1u);
    ASSERT_EQ(context.planned_strokes.size(), 3u);
    EXPECT_EQ(context.planned_strokes[2].stroke_id, 9);
    EXPECT_TRUE(stage.get_statistics().stroke_errors.empty());
}

TEST(OpacityAccumulatorStage, MudRejectionDropsTheRefusedStrokes)
{
    RenderContext context = a4Context();
    // Stroke 7 lies wholly off the sheet and is refused. The other two are 30 mm apart, so neither
    // meets the other's paint.
    context.planned_strokes = {
        strokeThrough(row(5, 10), 4), strokeThrough({{-10, -10}, {-5, -5}}, 7), strokeThrough(row(5, 40), 2)};
    const OpacityAccumulatorStage stage(settings(false, true, true));
    ConsoleCapture console;
    EXPECT_TRUE(stage.process(context));
    ASSERT_EQ(context.planned_strokes.size(), 2u);
    // The strokes that are kept stay in plan order, here 4 before 2, and aren't renumbered.
    EXPECT_EQ(context.planned_strokes[0].stroke_id, 4);
    EXPECT_EQ(context.planned_strokes[1].stroke_id, 2);
    const OpacityAccumulatorStage::Statistics &s = stage.get_statistics();
    EXPECT_EQ(s.total_strokes, 3);
    EXPECT_EQ(s.validated_strokes, 2);
    EXPECT_EQ(s.rejected_strokes, 1);
    // Verbose runs print other lines too, so this one is searched for among them.
    EXPECT_TRUE(stage_test_support::printed(
        console.out, "[Opacity Accumulator] Rejected stroke 7 (would create mud)"));
    // The rejected count is added at the end; the second run below, which rejects nothing, has no
    // such part.
    EXPECT_EQ(context.stage_metadata.at("Opacity Accumulator"),
        "Validated: 2/3 strokes, Avg error: 0.000000 Delta-E, Max error: 0.000000 Delta-E, Rejected: 1");

    // A second run starts its statistics afresh.
    EXPECT_TRUE(stage.process(context));
    // The first run took stroke 7 out of the context's plan, so the second sees two strokes.
    // Counters carried over would give 5 in total and 1 rejected.
    EXPECT_EQ(stage.get_statistics().total_strokes, 2);
    EXPECT_EQ(stage.get_statistics().rejected_strokes, 0);
    EXPECT_EQ(context.stage_metadata.at("Opacity Accumulator"),
        "Validated: 2/2 strokes, Avg error: 0.000000 Delta-E, Max error: 0.000000 Delta-E");
}
