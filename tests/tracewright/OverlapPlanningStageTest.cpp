/*
 * Checks how generated paths and a paint palette become an ordered list of planned strokes. A
 * path's target colour is looked up in the virtual palette: a direct entry gives one stroke, a
 * recipe gives two strokes on the same geometry with the overlap recorded on the second, and a
 * colour with no entry takes the nearest paint. Full runs through process check the plan, the
 * metadata and the console lines together, while the helper methods are also called alone to check
 * values a full run would hide.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "stages/OverlapPlanningStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <vector>

using namespace tracewright;
using stage_test_support::a4Context;
using watercolor::PlannedStroke;
using Strategy = OverlapPlanningStage::Config::Strategy;

namespace {

constexpr Color kOverlapPlanningStageRed {255, 0, 0, 255};
constexpr Color kGreen {0, 160, 0, 255};
constexpr Color kBlue {0, 0, 255, 255};
constexpr Color kPurple {128, 0, 128, 255};

// The path width of 0.7 differs from the 4.0 and 6.0 used in the stage settings, so a test can
// tell which of the two a planned stroke took.
Path pathOf(Color color, std::vector<Point> points = {{1, 1}, {5, 1}})
{
    Path path;
    path.points = std::move(points);
    path.color = color;
    path.stroke_width = 0.7;
    return path;
}

// A recipe of red and blue for purple: a quarter of red.
VirtualPaletteEntry mixedPurple()
{
    // The recipe's result differs slightly from the entry's own colour, so the plan's mixed_color
    // and target_color can't be confused. The unequal concentrations likewise show which paint
    // each stroke's opacity came from.
    VirtualPaletteEntry entry;
    entry.color = kPurple;
    entry.recipe.color1 = kOverlapPlanningStageRed;
    entry.recipe.color2 = kBlue;
    entry.recipe.ratio = 0.25f;
    entry.recipe.concentration1 = 0.7f;
    entry.recipe.concentration2 = 0.9f;
    entry.recipe.result = {120, 10, 140, 255};
    entry.confidence = 0.8f;
    return entry;
}

VirtualPaletteEntry direct(Color color)
{
    VirtualPaletteEntry entry;
    entry.color = color;
    entry.confidence = 1.0f;
    entry.is_direct = true;
    return entry;
}

}  // namespace

TEST(OverlapPlanningStage, NamesSettingsAndThePlannerConfiguration)
{
    const OverlapPlanningStage stage({});
    EXPECT_EQ(stage.get_name(), "Overlap Planning");
    EXPECT_EQ(stage.get_description(), "Plans stroke overlaps for physical paint mixing");
    const OverlapPlanningStage::Config &c = stage.get_config();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.stroke_width, 6.0f);
    EXPECT_TRUE(c.wet_on_wet);
    EXPECT_EQ(c.min_overlap_percent, 10.0f);
    EXPECT_TRUE(c.enable_mixing);
    EXPECT_EQ(c.strategy, Strategy::BALANCED);
    EXPECT_FALSE(c.verbose);

    // Values outside the four known strategies, such as -1 and 1000, are cast in on purpose: they
    // have to fall back to level 3 and not fail.
    for (const auto &[strategy, level] :
        std::vector<std::pair<int32_t, int32_t>> {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {-1, 3}, {1000, 3}})
        EXPECT_EQ(stage.convert_strategy(static_cast<Strategy>(strategy)), level) << strategy;

    OverlapPlanningStage::Config config;
    config.stroke_width = 4.0f;
    config.wet_on_wet = false;
    config.min_overlap_percent = 20.0f;
    config.enable_mixing = false;
    config.strategy = Strategy::MINIMIZE_STROKES;
    // Switching mixing off doesn't switch off water strokes: the planner configuration still asks
    // for them, with their own width and colour.
    const watercolor::StrokeOverlapPlanConfig planner = OverlapPlanningStage(config).create_planner_config();
    EXPECT_EQ(planner.stroke_width, 4.0f);
    EXPECT_FALSE(planner.wet_on_wet);
    EXPECT_EQ(planner.min_overlap_percent, 20.0f);
    EXPECT_FALSE(planner.enable_mixing);
    EXPECT_TRUE(planner.generate_water_strokes);
    EXPECT_EQ(planner.water_stroke_width, 2.0f);
    EXPECT_EQ(planner.water_color, (Color {227, 242, 253, 255}));
    EXPECT_EQ(planner.detail_level, 1);
}

TEST(OverlapPlanningStage, DisabledOrWithoutPathsKeepsTheEarlierPlan)
{
    OverlapPlanningStage::Config off;
    off.enabled = false;
    struct Case
    {
        OverlapPlanningStage::Config config;
        bool withPaths;
        const char *line;
    };
    // Both early exits count as success, so process returns true. They leave no timing or metadata
    // behind, and only the printed line tells them apart.
    for (const Case &c : std::vector<Case> {{off, true, "[Overlap Planning] Skipped (disabled)"},
             {{}, false, "[Overlap Planning] Warning: No paths to plan"}}) {
        SCOPED_TRACE(c.line);
        RenderContext context = a4Context({kOverlapPlanningStageRed});
        if (c.withPaths)
            context.generated_paths.push_back(pathOf(kOverlapPlanningStageRed));
        // Three placeholder strokes stand for an earlier plan; an early exit that cleared the list
        // would show up as a size of 0.
        context.planned_strokes.resize(3);
        ConsoleCapture console;
        EXPECT_TRUE(OverlapPlanningStage(c.config).process(context));
        EXPECT_EQ(console.out, std::vector<std::string> {c.line});
        EXPECT_EQ(context.planned_strokes.size(), 3u);
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
    }
}

TEST(OverlapPlanningStage, DirectMixedAndNearestPaintStrokes)
{
    // Green has a direct entry and purple a recipe, while orange has no entry, so the three paths
    // take the three different routes and give 1 + 2 + 1 strokes.
    RenderContext context = a4Context({kOverlapPlanningStageRed, kBlue, kGreen});
    context.virtual_palette[kGreen] = direct(kGreen);
    context.virtual_palette[kPurple] = mixedPurple();
    const Color orange {250, 120, 0, 255};  // analysed by nobody: the nearest paint
    context.generated_paths = {pathOf(kGreen), pathOf(kPurple, {{2, 2}, {8, 3}, {9, 9}}), pathOf(orange)};
    // Five old strokes against four new ones show that a real run replaces the plan: appending
    // would leave nine.
    context.planned_strokes.resize(5);

    ConsoleCapture console;
    EXPECT_TRUE(OverlapPlanningStage({}).process(context));

    const std::vector<PlannedStroke> &plan = context.planned_strokes;
    ASSERT_EQ(plan.size(), 4u);
    // Ids and sequence numbers run on across paths. The purple pair takes 1 and 2, so the orange
    // stroke gets 3 although its path has index 2.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plan[i].stroke_id, i);
        EXPECT_EQ(plan[i].sequence_order, i);
        EXPECT_EQ(plan[i].width, 6.0f);
        EXPECT_FALSE(plan[i].is_water_stroke);
        EXPECT_TRUE(plan[i].affected_strokes.empty());
    }

    EXPECT_EQ(plan[0].color, kGreen);
    EXPECT_EQ(plan[0].target_color, kGreen);
    EXPECT_EQ(plan[0].opacity, 0.6f);
    EXPECT_EQ(plan[0].mixing_confidence, 1.0f);
    EXPECT_TRUE(plan[0].overlaps.empty());

    // The mixed colour: two strokes on the same geometry, the second over the first.
    for (int i : {1, 2}) {
        EXPECT_EQ(plan[i].path.points.size(), 3u);
        EXPECT_EQ(plan[i].path.points[2].y, 9.0);
        EXPECT_EQ(plan[i].target_color, kPurple);
        EXPECT_EQ(plan[i].mixing_confidence, 0.8f);
    }
    // The recipe's color1 is laid first and color2 over it, each at its own concentration.
    // Swapping the two would also move the overlap record, which belongs to the upper stroke and
    // points back to the lower one.
    EXPECT_EQ(plan[1].color, kOverlapPlanningStageRed);
    EXPECT_EQ(plan[1].opacity, 0.7f);
    EXPECT_TRUE(plan[1].overlaps.empty());
    EXPECT_EQ(plan[2].color, kBlue);
    EXPECT_EQ(plan[2].opacity, 0.9f);
    ASSERT_EQ(plan[2].overlaps.size(), 1u);
    const PlannedStroke::OverlapRegion &overlap = plan[2].overlaps[0];
    EXPECT_EQ(overlap.other_stroke, 1);
    // Percentage and distance both follow from the recipe ratio: 0.25 gives 25 percent, and 0.25
    // of the 6.0 stroke width gives 1.5.
    EXPECT_FLOAT_EQ(overlap.overlap_percent, 25.0f);
    EXPECT_FLOAT_EQ(overlap.distance, 1.5f);
    EXPECT_TRUE(overlap.wet_on_wet);
    EXPECT_EQ(overlap.mixed_color, (Color {120, 10, 140, 255}));

    // Red is the closest of the three paints to orange. The stroke is painted red but keeps orange
    // as its target, and the confidence of 0.5 marks it as an approximation.
    EXPECT_EQ(plan[3].color, kOverlapPlanningStageRed);
    EXPECT_EQ(plan[3].target_color, orange);
    EXPECT_EQ(plan[3].opacity, 0.6f);
    EXPECT_EQ(plan[3].mixing_confidence, 0.5f);

    // A nearest-paint stroke counts as a direct match, so green and orange make 2. Mixed strokes
    // counts strokes, not pairs.
    const char summary[] = "Planned strokes: 4, Direct matches: 2, Mixed strokes: 2, Total overlaps: 1";
    EXPECT_EQ(context.stage_metadata.at("Overlap Planning"), summary);
    EXPECT_EQ(context.stage_timings.count("Overlap Planning"), 1u);
    EXPECT_EQ(console.out, std::vector<std::string> {std::string("[Overlap Planning] ") + summary});
}

TEST(OverlapPlanningStage, UnanalysedColoursTakeTheNearestPaintOrTheirOwn)
{
    struct Case
    {
        std::vector<Color> palette;
        Color target;
        Color painted;
    };
    const Color darkRed {250, 0, 0, 255};
    // 251 is 1 away from the dark red and 4 from the full red, so the darker paint wins; (255, 2,
    // 0) is 2 from the full red and goes the other way. Listing a paint twice does no harm, and
    // with an empty palette the target colour is used as the paint, still at confidence 0.5.
    for (const Case &c : std::vector<Case> {{{kOverlapPlanningStageRed, darkRed}, {251, 0, 0, 255}, darkRed},
             {{kOverlapPlanningStageRed, darkRed}, {255, 2, 0, 255}, kOverlapPlanningStageRed},
             {{kBlue, kBlue}, kPurple, kBlue}, {{}, kPurple, kPurple}}) {
        SCOPED_TRACE(c.target.to_hex());
        RenderContext context = a4Context(c.palette);
        context.generated_paths = {pathOf(c.target), pathOf(c.target)};
        ConsoleCapture console;
        OverlapPlanningStage({}).process(context);
        ASSERT_EQ(context.planned_strokes.size(), 2u);
        EXPECT_EQ(context.planned_strokes[0].color, c.painted);
        EXPECT_EQ(context.planned_strokes[0].mixing_confidence, 0.5f);
        EXPECT_EQ(context.stage_metadata.at("Overlap Planning"),
            "Planned strokes: 2, Direct matches: 2, Mixed strokes: 0, Total overlaps: 0");
    }
}

// Each colour keeps its own nearest paint however often the colours alternate.
TEST(OverlapPlanningStage, AlternatingUnanalysedColoursEachTakeTheirNearestPaint)
{
    const Color darkRed {250, 0, 0, 255};
    const Color nearDark {251, 0, 0, 255};
    const Color nearRed {255, 2, 0, 255};
    RenderContext context = a4Context({kOverlapPlanningStageRed, darkRed});
    // Neighbouring paths need different paints, so an answer carried over from the path before
    // would already give index 1 the wrong colour.
    context.generated_paths = {pathOf(nearDark), pathOf(nearRed), pathOf(nearDark), pathOf(nearRed)};
    ConsoleCapture console;
    OverlapPlanningStage({}).process(context);
    ASSERT_EQ(context.planned_strokes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(context.planned_strokes[i].color, i % 2 == 0 ? darkRed : kOverlapPlanningStageRed) << i;
        EXPECT_EQ(context.planned_strokes[i].target_color, i % 2 == 0 ? nearDark : nearRed) << i;
    }
}

TEST(OverlapPlanningStage, TargetColourOfAPathWithoutAlpha)
{
    // A 4 × 3 image whose pixel (x, y) has r = x and g = y.
    Image image;
    image.width = 4;
    image.height = 3;
    // Pixels are pushed row by row, which puts (x, y) at index y * width + x. Since red and green
    // hold the coordinates, a returned colour names the pixel it was read from.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.pixels.push_back({uint8_t(x), uint8_t(y), 9, 255});
    struct Case
    {
        const char *name;
        Color color;
        std::vector<Point> points;
        bool withImage;
        std::vector<Color> palette;
        Color expected;
    };
    // Only the alpha of 0 matters here; the red, green and blue values must not reach the result.
    // An alpha of 1 is already enough for a path to keep its own colour.
    const Color clear {200, 100, 50, 0};
    // The mean of (1, 0) and (2.9, 2.9) is (1.95, 1.45), truncated to pixel (1, 1); rounding would
    // give (2, 1). Without points the first paint is taken, not the nearest: blue leads the
    // palette although red is closer to the clear colour.
    const std::vector<Case> cases {
        {"its own colour when it has alpha", {200, 100, 50, 1}, {{1, 1}}, true, {kOverlapPlanningStageRed},
            {200, 100, 50, 1}},
        {"the pixel under the mean of its points", clear, {{1, 0}, {2.9, 2.9}}, true,
            {kOverlapPlanningStageRed}, {1, 1, 9, 255}},
        {"clamped into the image", clear, {{40, 40}}, true, {kOverlapPlanningStageRed}, {3, 2, 9, 255}},
        {"clamped from below", clear, {{-7, -0.5}}, true, {kOverlapPlanningStageRed}, {0, 0, 9, 255}},
        {"the first paint without points", clear, {}, true, {kBlue, kOverlapPlanningStageRed}, kBlue},
        {"the first paint without an image", clear, {{1, 1}}, false, {kGreen}, kGreen},
        {"black without anything", clear, {}, false, {}, {0, 0, 0, 255}},
    };
    const OverlapPlanningStage stage({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderContext context = a4Context(c.palette);
        if (c.withImage)
            context.working_image = image;
        Path path;
        path.color = c.color;
        path.points = c.points;
        EXPECT_EQ(stage.determine_target_color(path, context), c.expected);
    }
}

TEST(OverlapPlanningStage, StrokeOfAPathAndTheOverlapRegionHelper)
{
    OverlapPlanningStage::Config config;
    config.stroke_width = 4.0f;
    config.wet_on_wet = false;
    const OverlapPlanningStage stage(config);
    Path path = pathOf(kGreen);
    path.segments.push_back({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    path.metadata["k"] = "v";
    path.opacity = 0.3f;
    path.sort_order = -1;
    // The whole path is carried over with its own opacity, width and sort order, while the
    // stroke's width comes from the settings and its opacity is 0.6. The id is the one passed in,
    // but sequence_order stays 0: the conversion doesn't place the stroke in the plan.
    const PlannedStroke stroke = stage.path_to_planned_stroke(path, 7);
    EXPECT_EQ(stroke.stroke_id, 7);
    EXPECT_EQ(stroke.path.points.size(), 2u);
    EXPECT_EQ(stroke.path.segments.size(), 1u);
    EXPECT_EQ(stroke.path.metadata, path.metadata);
    EXPECT_EQ(stroke.path.opacity, 0.3f);
    EXPECT_EQ(stroke.path.sort_order, -1);
    EXPECT_EQ(stroke.path.stroke_width, 0.7);
    EXPECT_EQ(stroke.width, 4.0f);
    EXPECT_EQ(stroke.opacity, 0.6f);
    EXPECT_EQ(stroke.color, kGreen);
    EXPECT_EQ(stroke.target_color, kGreen);
    EXPECT_EQ(stroke.sequence_order, 0);
    EXPECT_EQ(stroke.mixing_confidence, 1.0f);

    PlannedStroke other;
    other.color = kBlue;
    // The helper knows no recipe, so it reports an even overlap: 50 percent, and half of the 4.0
    // width as distance. The mixed colour is that of the other stroke, and the id is the argument,
    // not read from that stroke.
    const PlannedStroke::OverlapRegion region = stage.calculate_overlap_region(stroke, other, 5);
    EXPECT_EQ(region.other_stroke, 5);
    EXPECT_EQ(region.overlap_percent, 50.0f);
    EXPECT_EQ(region.distance, 2.0f);
    EXPECT_FALSE(region.wet_on_wet);
    EXPECT_EQ(region.mixed_color, kBlue);

    // The counter is advanced by the call, once per stroke, so 10 and 11 are used and 12 is left
    // for the next path. A caller must pass the same variable on to keep ids unique.
    int32_t counter = 10;
    const std::vector<PlannedStroke> pair
        = stage.create_mixing_strokes(path, kPurple, mixedPurple(), counter);
    EXPECT_EQ(counter, 12);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].stroke_id, 10);
    EXPECT_EQ(pair[1].stroke_id, 11);
    EXPECT_EQ(pair[1].overlaps.at(0).other_stroke, 10);
    EXPECT_FLOAT_EQ(pair[1].overlaps[0].distance, 1.0f);
    EXPECT_FALSE(pair[1].overlaps[0].wet_on_wet);
}

TEST(OverlapPlanningStage, VerboseLinesNameTheMixingPairs)
{
    OverlapPlanningStage::Config config;
    config.verbose = true;
    RenderContext context = a4Context({kOverlapPlanningStageRed, kBlue});
    context.virtual_palette[kPurple] = mixedPurple();
    context.generated_paths = {pathOf(kPurple)};
    ConsoleCapture console;
    OverlapPlanningStage(config).process(context);
    // Order matters: the opening line, the pair, the total for that path, then the summary that is
    // printed without verbose too. Adjacent literals join into one string, so the pair is a single
    // line.
    const std::vector<std::string> expected {
        "[Overlap Planning] Planning overlaps for 1 paths",
        "[Overlap Planning] Created mixing pair: Stroke 0 (R:255 G:0 B:0) + Stroke 1 (R:0 G:0 B:255) with "
        "25% "
        "overlap",
        "[Overlap Planning] Created 2 overlapping strokes for mixed color (R:128 G:0 B:128)",
        "[Overlap Planning] Planned strokes: 2, Direct matches: 0, Mixed strokes: 2, Total overlaps: 1",
    };
    EXPECT_EQ(console.out, expected);
}
