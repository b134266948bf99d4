/*
 * Exercises the stage that puts clear water strokes between painted strokes lying close together
 * in strongly different colours. Most tests fill a plan in a RenderContext, run process() and read
 * back the strokes appended behind the planned ones, the metadata text and the captured console
 * lines. Water comes from two sources that share one cap: the overlap planner, whose strokes name
 * no affected strokes, and the stage's own boundary water, which names its pair and takes ids from
 * 10000 up. The console capture has to exist before process() is called.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "stages/WaterStrokeGenerationStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <cmath>
#include <random>
#include <vector>

using namespace tracewright;
using stage_test_support::a4Context;
using stage_test_support::colorAtDeltaE;
using watercolor::PlannedStroke;

namespace {

constexpr Color kGrey {128, 128, 128, 255};
constexpr Color kBlack {0, 0, 0, 255};
constexpr Color kWaterStrokeGenerationStageWhite {255, 255, 255, 255};
constexpr Color kWater {227, 242, 253, 255};

// A thin stroke 10 mm long at height y, so thin that the planner finds no
// boundary of its own between strokes a few millimetres apart.
PlannedStroke rowStroke(double y, Color color, int32_t id, int32_t order, float width = 0.1f)
{
    PlannedStroke stroke;
    stroke.path.points = {{0, y}, {10, y}};
    stroke.color = color;
    stroke.width = width;
    stroke.stroke_id = id;
    stroke.sequence_order = order;
    return stroke;
}

// Sets the mode alone, so the other settings keep the defaults that the first test pins down.
WaterStrokeGenerationStage::Config blendMode(int32_t mode)
{
    WaterStrokeGenerationStage::Config config;
    config.blend_mode = mode;
    return config;
}

}  // namespace

TEST(WaterStrokeGenerationStage, NamesSettingsAndThePlannerConfiguration)
{
    const WaterStrokeGenerationStage stage({});
    EXPECT_EQ(stage.get_name(), "Water Stroke Generation");
    EXPECT_EQ(stage.get_description(), "Generates clear water strokes for smooth blending");
    const WaterStrokeGenerationStage::Config &c = stage.get_config();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.water_stroke_width, 2.0f);
    EXPECT_EQ(c.min_color_difference, 20.0f);
    EXPECT_EQ(c.max_boundary_distance, 10.0f);
    EXPECT_EQ(c.water_color, kWater);
    EXPECT_EQ(c.water_opacity, 0.3f);
    EXPECT_EQ(c.blend_mode, 1);
    EXPECT_EQ(c.max_water_strokes, 100);
    EXPECT_TRUE(c.boundary_water);
    EXPECT_FALSE(c.verbose);

    // Modes 0, 1 and 2 map to detail levels 1, 3 and 2, so the level does not rise with the mode.
    // Values outside the list, here 3 and -1, get level 3 like the default mode.
    for (const auto &[mode, level] :
        std::vector<std::pair<int32_t, int32_t>> {{0, 1}, {1, 3}, {2, 2}, {3, 3}, {-1, 3}}) {
        WaterStrokeGenerationStage::Config config = blendMode(mode);
        config.water_stroke_width = 3.5f;
        config.water_color = kGrey;
        const watercolor::StrokeOverlapPlanConfig planner
            = WaterStrokeGenerationStage(config).create_planner_config();
        EXPECT_EQ(planner.detail_level, level) << mode;
        EXPECT_EQ(planner.water_stroke_width, 3.5f);
        EXPECT_EQ(planner.water_color, kGrey);
        EXPECT_EQ(planner.stroke_width, 6.0f);
        EXPECT_TRUE(planner.wet_on_wet);
        EXPECT_EQ(planner.min_overlap_percent, 10.0f);
        EXPECT_TRUE(planner.enable_mixing);
        EXPECT_TRUE(planner.generate_water_strokes);
    }
}

TEST(WaterStrokeGenerationStage, DisabledOrWithoutStrokesRecordsNothing)
{
    WaterStrokeGenerationStage::Config off;
    off.enabled = false;
    struct Case
    {
        WaterStrokeGenerationStage::Config config;
        bool withStrokes;
        const char *line;
    };
    // Both early exits report success and print a single line. The strokes of the disabled case
    // are black and white and 1 mm apart, so they would otherwise earn water; the unchanged count
    // of 2 shows that the switch prevents it.
    for (const Case &c : std::vector<Case> {{off, true, "[Water Stroke Generation] Skipped (disabled)"},
             {{}, false, "[Water Stroke Generation] Warning: No planned strokes to enhance"}}) {
        SCOPED_TRACE(c.line);
        RenderContext context = a4Context();
        if (c.withStrokes)
            context.planned_strokes
                = {rowStroke(0, kBlack, 0, 0), rowStroke(1, kWaterStrokeGenerationStageWhite, 1, 1)};
        ConsoleCapture console;
        EXPECT_TRUE(WaterStrokeGenerationStage(c.config).process(context));
        EXPECT_EQ(console.out, std::vector<std::string> {c.line});
        EXPECT_EQ(context.planned_strokes.size(), c.withStrokes ? 2u : 0u);
        // A skipped stage leaves neither entry, unlike one that ran and added 0 strokes, which
        // records both.
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
    }
}

TEST(WaterStrokeGenerationStage, WaterBetweenCloseStronglyDifferentPairs)
{
    struct Case
    {
        double deltaE;
        double distance;
        int32_t blendMode;
        bool water;
        Color base = kGrey;
    };
    const std::vector<Case> cases {
        {19, 2, 1, false},  // colours too close
        {30, 12, 1, false},  // too far apart
        {30, 5, 1, true}, {30, 10, 1, true},  // the distance limit itself still gets water
        {30, 5, 2, true}, {30, 5, 0, false},  // the gentlest mode wants more than ΔE 40
        {45, 5, 0, true, kWaterStrokeGenerationStageWhite},
        {30, 5, 3, false},  // modes outside the list add none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << "ΔE " << c.deltaE << " at " << c.distance << " mm, mode " << c.blendMode);
        // The second colour may miss the wanted ΔE by 0.5, so the 19 row stays at or below 19.5,
        // under the default limit of 20, and the 45 row stays above 40.
        const Color other = colorAtDeltaE(c.base, c.deltaE - 0.5, c.deltaE + 0.5);
        RenderContext context = a4Context();
        // Ids 3 and 8 differ from the positions 0 and 1 and from the orders 6 and 7, so a mix-up
        // of id, index and order shows in the checks below.
        context.planned_strokes = {rowStroke(20, c.base, 3, 6), rowStroke(20 + c.distance, other, 8, 7)};
        const WaterStrokeGenerationStage stage(blendMode(c.blendMode));
        EXPECT_EQ(
            stage.should_add_water_between(context.planned_strokes[0], context.planned_strokes[1]), c.water);

        ConsoleCapture console;
        EXPECT_TRUE(stage.process(context));
        // An ASSERT, because index 2 is read further down and must exist.
        ASSERT_EQ(context.planned_strokes.size(), c.water ? 3u : 2u);
        EXPECT_EQ(context.stage_metadata.at("Water Stroke Generation"),
            c.water ? "Added 1 water strokes, Total strokes: 3" : "Added 0 water strokes, Total strokes: 2");
        EXPECT_EQ(context.stage_timings.count("Water Stroke Generation"), 1u);
        if (!c.water)
            continue;
        const PlannedStroke &water = context.planned_strokes[2];
        EXPECT_EQ(water.stroke_id, 10000);
        EXPECT_TRUE(water.is_water_stroke);
        EXPECT_EQ(water.opacity, 0.3f);
        EXPECT_EQ(water.width, 2.0f);
        EXPECT_EQ(water.color, kWater);
        EXPECT_EQ(water.path.color, kWater);
        EXPECT_EQ(water.affected_strokes, (std::vector<int32_t> {3, 8}));
        EXPECT_EQ(water.sequence_order, 7) << "painted right after the first stroke of its pair";
        ASSERT_EQ(water.path.points.size(), 2u);
        EXPECT_DOUBLE_EQ(water.path.points[1].x, 10.0);
        // The water runs halfway between the pair: for rows at y 20 and 25 it lies at 22.5.
        EXPECT_DOUBLE_EQ(water.path.points[1].y, 20 + c.distance / 2);
        EXPECT_EQ(water.target_color, (Color {0, 0, 0, 255}));
        EXPECT_EQ(water.mixing_confidence, 1.0f);
    }
}

TEST(WaterStrokeGenerationStage, WaterAndEmptyStrokesAreNeverPaired)
{
    RenderContext context = a4Context();
    // White and 1 mm from the black stroke, this one meets both the colour and the distance limit,
    // so the water flag alone keeps it out of a pair.
    PlannedStroke wet = rowStroke(1, kWaterStrokeGenerationStageWhite, 1, 1);
    wet.is_water_stroke = true;
    PlannedStroke empty = rowStroke(1, kWaterStrokeGenerationStageWhite, 2, 2);
    empty.path.points.clear();
    context.planned_strokes = {rowStroke(0, kBlack, 0, 0), wet, empty};
    const WaterStrokeGenerationStage stage({});
    // A stroke without points counts as infinitely far away and so exceeds any finite distance
    // limit.
    EXPECT_EQ(stage.calculate_stroke_distance(context.planned_strokes[0], empty), INFINITY);
    ConsoleCapture console;
    stage.process(context);
    EXPECT_EQ(
        context.stage_metadata.at("Water Stroke Generation"), "Added 0 water strokes, Total strokes: 3");
}

TEST(WaterStrokeGenerationStage, TheCapCountsThePlannersWaterToo)
{
    // Overlapping black and white strokes: the planner finds a boundary for
    // every black-white pair, and every pair also qualifies for boundary water.
    const auto contrastingPlan = [](int blacks, int whites) {
        std::vector<PlannedStroke> plan;
        // Rows lie 0.1 mm apart, so even 13 strokes span just 1.2 mm and each black one is well
        // within the 10 mm limit of each white one. Id and order both equal the index i.
        for (int i = 0; i < blacks + whites; ++i)
            plan.push_back(
                rowStroke(20 + 0.1 * i, i < blacks ? kBlack : kWaterStrokeGenerationStageWhite, i, i, 1.0f));
        return plan;
    };
    struct Case
    {
        int blacks, whites;
        std::size_t plannerWater;
        std::vector<int32_t> boundaryIds;
    };
    // With a cap of 30, 5 blacks and 8 whites give 5 × 8 = 40 planner strokes, which use up the
    // cap and leave no room for boundary water. 4 and 7 give 28, so two places remain and take ids
    // 10000 and 10001.
    for (const Case &c : std::vector<Case> {{5, 8, 40, {}}, {4, 7, 28, {10000, 10001}}}) {
        SCOPED_TRACE(c.plannerWater);
        WaterStrokeGenerationStage::Config config;
        config.max_water_strokes = 30;
        const WaterStrokeGenerationStage stage(config);
        RenderContext context = a4Context();
        context.planned_strokes = contrastingPlan(c.blacks, c.whites);
        // Confirms the premise of the row by asking the planner directly, with the stage's own
        // configuration and no cap. It must come before process(), which appends to the same
        // vector.
        ASSERT_EQ(watercolor::StrokeOverlapPlanner()
                      .generateWaterStrokes(context.planned_strokes, stage.create_planner_config())
                      .size(),
            c.plannerWater);
        const std::size_t planned = context.planned_strokes.size();

        ConsoleCapture console;
        stage.process(context);
        ASSERT_EQ(context.planned_strokes.size(), planned + 30);
        std::vector<int32_t> boundaryIds;
        // For the row with 4 blacks and 7 whites this is 11 + 30 = 41, one order shared by the
        // planner's strokes.
        const auto total = static_cast<int32_t>(planned + 30);
        for (std::size_t i = planned; i < context.planned_strokes.size(); ++i) {
            const PlannedStroke &water = context.planned_strokes[i];
            EXPECT_TRUE(water.is_water_stroke);
            if (water.affected_strokes.empty()) {
                EXPECT_EQ(water.sequence_order, total) << "the planner's water comes last";
                continue;
            }
            boundaryIds.push_back(water.stroke_id);
            // Valid because ids equal orders in this plan: the first stroke's id plus one is also
            // its order plus one.
            EXPECT_EQ(water.sequence_order, water.affected_strokes[0] + 1);
        }
        EXPECT_EQ(boundaryIds, c.boundaryIds);
        EXPECT_EQ(context.stage_metadata.at("Water Stroke Generation"),
            "Added 30 water strokes, Total strokes: " + std::to_string(planned + 30));
    }
}

TEST(WaterStrokeGenerationStage, BoundaryAndEdgeStrokeHelpers)
{
    WaterStrokeGenerationStage::Config config;
    config.water_color = kGrey;
    config.water_opacity = 0.45f;
    config.water_stroke_width = 1.5f;
    const WaterStrokeGenerationStage stage(config);

    PlannedStroke ten = rowStroke(0, kBlack, 4, 0);
    ten.path.points.clear();
    for (int i = 0; i < 10; ++i)
        ten.path.points.push_back({double(i), 0});
    PlannedStroke four = rowStroke(0, kWaterStrokeGenerationStageWhite, 9, 1);
    four.path.points = {{0, 4}, {1, 4}, {2, 4}, {3, 4}};
    const Path boundary = stage.interpolate_boundary_path(ten, four);
    ASSERT_EQ(boundary.points.size(), 4u);
    // Points are averaged by index, for as many as the shorter stroke has: (3, 0) and (3, 4) give
    // (3, 2). Pairing the ends by proportion would match (9, 0) with (3, 4) and give x = 6.
    EXPECT_DOUBLE_EQ(boundary.points[3].x, 3.0);
    EXPECT_DOUBLE_EQ(boundary.points[3].y, 2.0);
    EXPECT_EQ(boundary.color, kGrey);
    EXPECT_EQ(boundary.stroke_width, 0.0);

    PlannedStroke none = four;
    none.path.points.clear();
    // Without points on one side the result is a default path that does not even carry the water
    // colour.
    const Path nothing = stage.interpolate_boundary_path(ten, none);
    EXPECT_TRUE(nothing.points.empty());
    EXPECT_EQ(nothing.color, Color());

    // The middles are 3 mm apart in x (4.5 and 1.5) and 4 mm in y, hence 5. The nearest points are
    // 4 mm apart, so this is not the shortest distance.
    EXPECT_FLOAT_EQ(stage.calculate_stroke_distance(ten, four), static_cast<float>(std::hypot(3.0, 4.0)));

    ten.path.metadata["k"] = "v";
    const PlannedStroke edge = stage.generate_edge_water_stroke(ten, 77);
    EXPECT_EQ(edge.stroke_id, 77);
    EXPECT_EQ(edge.path.points.size(), 10u);
    EXPECT_EQ(edge.path.metadata, ten.path.metadata);
    EXPECT_EQ(edge.color, kGrey);
    EXPECT_EQ(edge.opacity, 0.45f);
    EXPECT_EQ(edge.width, 1.5f);
    EXPECT_TRUE(edge.is_water_stroke);
    EXPECT_EQ(edge.affected_strokes, std::vector<int32_t> {4});

    const PlannedStroke water = stage.generate_boundary_water_stroke(ten, four, 12);
    EXPECT_EQ(water.affected_strokes, (std::vector<int32_t> {4, 9}));
    EXPECT_EQ(water.path.points.size(), 4u);
    // The helper leaves the order at 0, where process() gives the first stroke's order plus one,
    // here 1. Code that calls the helper directly has to set the order itself.
    EXPECT_EQ(water.sequence_order, 0);
}

TEST(WaterStrokeGenerationStage, VerboseLinesNameThePairs)
{
    WaterStrokeGenerationStage::Config config;
    config.verbose = true;
    RenderContext context = a4Context();
    context.planned_strokes
        = {rowStroke(20, kBlack, 3, 0), rowStroke(25, kWaterStrokeGenerationStageWhite, 8, 1)};
    ConsoleCapture console;
    WaterStrokeGenerationStage(config).process(context);
    // The pair is named by stroke ids 3 and 8, not by positions 0 and 1. Comparing whole vectors
    // also fixes the order of the lines and rules out extra ones.
    const std::vector<std::string> expected {
        "[Water Stroke Generation] Analyzing 2 strokes for water stroke opportunities",
        "[Water Stroke Generation] Adding boundary water between strokes 3 and 8",
        "[Water Stroke Generation] Added 1 water strokes, Total strokes: 3",
    };
    EXPECT_EQ(console.out, expected);
}

TEST(WaterStrokeGenerationStage, BoundaryWaterPairsEveryQualifyingPairInOrder)
{
    // Scattered short strokes in strongly different colours, a few at the
    // very distance limit, a repeated stroke id and one stroke without points.
    std::mt19937 random(3);
    // The seed is fixed, but the standard leaves the exact values of this distribution to the
    // library, so the expected pairs have to be computed and not written down.
    std::uniform_real_distribution<double> across(0.0, 120.0);
    const std::vector<Color> colors {kBlack, kWaterStrokeGenerationStageWhite, {200, 30, 30, 255}};
    std::vector<PlannedStroke> plan;
    for (int i = 0; i < 300; ++i) {
        const double x = across(random), y = across(random);
        // The modulo gives strokes 250 to 299 the ids 0 to 49 again, while the order i stays
        // unique.
        PlannedStroke stroke = rowStroke(y, colors[i % 3], i % 250, i);
        stroke.path.points = {{x, y}, {x + 1.0, y}};
        plan.push_back(stroke);
    }
    // Stroke 7 becomes a copy of stroke 6 moved 10 mm along x, which puts a black and a white
    // stroke at the default distance limit. Both points have to move, or the distance would
    // change.
    plan[7].path.points
        = {{plan[6].path.points[0].x + 10.0, plan[6].path.points[0].y}, plan[6].path.points[1]};
    plan[7].path.points[1].x += 10.0;
    plan[9].path.points.clear();
    WaterStrokeGenerationStage::Config config;
    // 300 strokes form 44,850 pairs, so boundary water alone cannot reach this cap.
    config.max_water_strokes = 100000;
    const WaterStrokeGenerationStage stage(config);

    std::vector<std::vector<int32_t>> expected;
    // Asks the stage's own predicate about each pair with i < j. The result fixes both which pairs
    // process() must find and the order in which it must add them, however it searches.
    for (std::size_t i = 0; i < plan.size(); ++i)
        for (std::size_t j = i + 1; j < plan.size(); ++j)
            if (stage.should_add_water_between(plan[i], plan[j]))
                expected.push_back({plan[i].stroke_id, plan[j].stroke_id});
    ASSERT_GT(expected.size(), 100u);

    RenderContext context = a4Context();
    context.planned_strokes = plan;
    ConsoleCapture console;
    ASSERT_TRUE(stage.process(context));
    std::vector<std::vector<int32_t>> pairs;
    for (std::size_t i = plan.size(); i < context.planned_strokes.size(); ++i) {
        const PlannedStroke &water = context.planned_strokes[i];
        if (water.affected_strokes.empty())
            continue;  // the planner's own
        pairs.push_back(water.affected_strokes);
        // The pair has already been pushed, hence the minus one: the first pair gets
        // kFirstBoundaryId itself. The planner's strokes skipped above use up none of these ids.
        EXPECT_EQ(water.stroke_id,
            WaterStrokeGenerationStage::kFirstBoundaryId + static_cast<int>(pairs.size()) - 1);
        // Painted right after the first stroke holding the pair's first id.
        const int32_t first = water.affected_strokes.front();
        // An id first occurs at the index of the same number, which is also the order there. A
        // pair led by stroke 260, with id 10, is therefore painted at 11 and not at 261.
        EXPECT_EQ(water.sequence_order, first + 1);
    }
    EXPECT_EQ(pairs, expected);
}
