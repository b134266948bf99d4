/*
 * Checks the steps that turn planned strokes into overlapping ones: pairing strokes and recording
 * overlaps, taking over mixing recipes, building stroke pairs and gradients from colours, and
 * laying water along strong colour boundaries. The overlap analysis looks at a limited number of
 * strokes and pairs and prints its counts, which the tests read back from the captured console.
 * Rows spaced 100 apart serve as filler that can't overlap. Where a result depends on pigment
 * mixing, the expected value is computed with a ColorMixingEngine instead of being written down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "PlannedStrokeFixtures.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

using namespace tracewright;
using namespace tracewright::watercolor;
namespace fixtures = planned_stroke_fixtures;

namespace {

// A colour of its own for every index below 65536.
Color distinct(int i)
{
    // Index 300 gives {44, 1, 77}: the low byte goes to red and the high byte to green.
    return {static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 256), 77, 255};
}

// Strokes of distinct colours, each far from every other.
std::vector<PlannedStroke> scattered(int count)
{
    std::vector<PlannedStroke> strokes;
    for (int i = 0; i < count; ++i)
        strokes.push_back(fixtures::rowAt(0, 100.0 * i, distinct(i)));
    return strokes;
}

// The mix colour {100, 0, 100} is none of the targets used below, so a record shows whether it
// holds the mix or the target. The 0.75 is the confidence that strokes built from the recipe must
// carry.
ColorMixingEngine::MixingPair recipeFor(Color a, Color b, float ratio)
{
    return {a, b, ratio, 0.5f, 0.5f, {100, 0, 100, 255}, 0.75f, 3.0f};
}

}  // namespace

TEST(StrokeOverlapEnhancement, LooksAtTheFirstFiveHundredStrokes)
{
    // Twice the limit of 500. Starts 166, 177, … 496 make 31 strokes: the first 27 have four
    // partners ahead, the last ones 3, 2, 1 and none, giving 114 pairs on top of the 300.
    const std::vector<PlannedStroke> strokes = scattered(1000);
    StrokeOverlapPlanner planner;
    ConsoleCapture console;
    const StrokeOverlapPlanResult result
        = planner.enhanceWithOverlaps(strokes, {}, StrokeOverlapPlanConfig {});
    // Of 500: 300 pairs across the first third (166) and the rest, then 27 × 4 + 3 + 2 + 1
    // between neighbours 11 apart.
    ASSERT_EQ(console.out.size(), 2u);
    EXPECT_EQ(console.out[0], "V2 Debug: Found 500 unique colors in first 500 strokes");
    EXPECT_EQ(console.out[1], "V2 Overlap analysis: Checking 414 candidate pairs from 1000 strokes");
    EXPECT_TRUE(result.success);
    // The limit applies to the analysis alone. Strokes past 500 still come back in order, without
    // records, and their colours are counted in the result though not on the console.
    EXPECT_EQ(result.total_strokes, 1000);
    EXPECT_EQ(result.physical_color_count, 1000);
    EXPECT_EQ(result.overlap_count, 0);
    EXPECT_EQ(result.water_stroke_count, 0);
    EXPECT_EQ(result.planning_time_ms, 0.0);
    ASSERT_EQ(result.strokes.size(), 1000u);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_EQ(result.strokes[i].stroke_id, strokes[i].stroke_id);
        EXPECT_EQ(result.strokes[i].path.points, strokes[i].path.points);
        EXPECT_TRUE(result.strokes[i].overlaps.empty());
    }
}

TEST(StrokeOverlapEnhancement, ListsPairsOfDifferentColoursOnly)
{
    struct Case
    {
        const char *name;
        std::vector<PlannedStroke> strokes;
        const char *checking;
    };
    const Case cases[] {
        {"two colours", {fixtures::rowAt(0, 0, fixtures::kRed), fixtures::rowAt(0, 50, fixtures::kBlue)},
            "V2 Overlap analysis: Checking 1 candidate pairs from 2 strokes"},
        {"one colour", {fixtures::rowAt(0, 0, fixtures::kRed), fixtures::rowAt(0, 50, fixtures::kRed)},
            "V2 Overlap analysis: Checking 0 candidate pairs from 2 strokes"},
        {"nothing", {}, "V2 Overlap analysis: Checking 0 candidate pairs from 0 strokes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        StrokeOverlapPlanner planner;
        EXPECT_TRUE(planner.enhanceWithOverlaps(c.strokes, {}, StrokeOverlapPlanConfig {}).success);
        ASSERT_EQ(console.out.size(), 2u);
        EXPECT_EQ(console.out[1], c.checking);
    }
}

TEST(StrokeOverlapEnhancement, ChecksOnlyTheFirst501ListedPairs)
{
    // 88 strokes: a third of 29 and steps of 1. Part a lists 300 pairs; strokes 29
    // and 30 share a colour, so stroke 29 lists 3 neighbours and every later one
    // 4, until stroke 79 starts at 499 and lists 4 more: 503 pairs, of which
    // (79, 80) and (79, 81) are the 500th and 501st.
    std::vector<PlannedStroke> strokes = scattered(88);
    // Dropping the pair (29, 30) sets the count right: with a colour of its own, stroke 29 would
    // list four, the total would reach 500 with stroke 78, and stroke 79 would not start.
    strokes[30].color = strokes[29].color;
    // Stroke 80 stays far away, so the 500th pair finds nothing and the 501st, (79, 81), is
    // recorded. Strokes 82 and 83 lie on the same spot but come after the limit, which is why a
    // single record is expected.
    for (const int i : {79, 81, 82, 83})
        strokes[i].path.points = {{0, 5000}, {10, 5000}};
    StrokeOverlapPlanner planner;
    ConsoleCapture console;
    const StrokeOverlapPlanResult result
        = planner.enhanceWithOverlaps(strokes, {}, StrokeOverlapPlanConfig {});
    ASSERT_EQ(console.out.size(), 2u);
    EXPECT_EQ(console.out[1], "V2 Overlap analysis: Checking 503 candidate pairs from 88 strokes");
    ASSERT_EQ(result.strokes[79].overlaps.size(), 1u);
    EXPECT_EQ(result.strokes[79].overlaps[0].other_stroke, 81);
    EXPECT_EQ(result.overlap_count, 1);
}

TEST(StrokeOverlapEnhancement, CountsOverlapRecordsAndTakesOverRecipes)
{
    // Three strokes on one spot: pairs (0, 1), (0, 2) and (1, 2), three records on two strokes.
    const std::vector<PlannedStroke> strokes {fixtures::rowAt(0, 0, fixtures::kRed, 2.0f),
        fixtures::rowAt(0, 0.2, fixtures::kBlue, 2.0f), fixtures::rowAt(0, 0.4, fixtures::kYellow, 2.0f)};
    MixingOpportunities opportunities;
    opportunities.recipes[{1, 2, 3, 255}] = {
        recipeFor(fixtures::kRed, fixtures::kBlue, 0.5f), recipeFor(fixtures::kRed, fixtures::kYellow, 0.5f)};
    opportunities.recipes[{4, 5, 6, 255}] = {};
    opportunities.recipes[{7, 8, 9, 255}] = {recipeFor(fixtures::kBlue, fixtures::kYellow, 0.25f)};
    StrokeOverlapPlanner planner;
    ConsoleCapture console;
    const StrokeOverlapPlanResult result
        = planner.enhanceWithOverlaps(strokes, opportunities, StrokeOverlapPlanConfig {});
    // Each record sits on the earlier stroke of its pair, so stroke 2 has none of its own.
    EXPECT_EQ(result.strokes[0].overlaps.size(), 2u);
    EXPECT_EQ(result.strokes[1].overlaps.size(), 1u);
    // Here the field counts records; planOverlappingStrokes fills it with the number of strokes
    // that have at least one.
    EXPECT_EQ(result.overlap_count, 3);
    EXPECT_GT(result.average_overlap, 50.0f);
    // The target with no recipe is left out, and of two recipes for one target the first wins,
    // hence kBlue and not kYellow below.
    EXPECT_EQ(result.virtual_color_count, 2);
    ASSERT_EQ(result.virtual_palette.size(), 2u);
    EXPECT_EQ(result.virtual_palette.at({1, 2, 3, 255}).color2, fixtures::kBlue);
    EXPECT_EQ(result.virtual_palette.at({7, 8, 9, 255}).ratio, 0.25f);

    // Recipes are taken over even when there is no stroke to use them.
    const StrokeOverlapPlanResult empty
        = planner.enhanceWithOverlaps({}, opportunities, StrokeOverlapPlanConfig {});
    EXPECT_TRUE(empty.success);
    EXPECT_EQ(empty.virtual_color_count, 2);
}

TEST(StrokeOverlapEnhancement, SynthesizesAnOverlappingPairPerRecipe)
{
    MixingOpportunities opportunities;
    const Color targets[] {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}};
    opportunities.recipes[targets[0]] = {recipeFor(fixtures::kRed, fixtures::kBlue, 0.5f)};
    // Lies between the first two targets but has no recipe. It must use up neither ids nor a row,
    // so the next pair still starts at id 1002 and y = 20.
    opportunities.recipes[{15, 0, 0, 255}] = {};
    opportunities.recipes[targets[1]] = {recipeFor(fixtures::kRed, fixtures::kYellow, 0.25f)};
    opportunities.recipes[targets[2]] = {recipeFor(fixtures::kBlue, fixtures::kYellow, 0.75f)};
    StrokeOverlapPlanConfig config;
    config.wet_on_wet = false;
    StrokeOverlapPlanner planner;
    const std::vector<PlannedStroke> strokes = planner.synthesizeMixingStrokes(opportunities, config, 150, 0);
    ASSERT_EQ(strokes.size(), 6u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const PlannedStroke &a = strokes[2 * k];
        const PlannedStroke &b = strokes[2 * k + 1];
        const ColorMixingEngine::MixingPair &recipe = opportunities.recipes.at(targets[k]).front();
        EXPECT_EQ(a.stroke_id, 1000 + 2 * k);
        EXPECT_EQ(b.stroke_id, 1001 + 2 * k);
        EXPECT_EQ(a.sequence_order, a.stroke_id);
        EXPECT_EQ(a.path.points, (std::vector<Point> {{0, 20.0 * k}, {150, 20.0 * k}}));
        ASSERT_EQ(b.path.points.size(), 2u);
        EXPECT_EQ(b.path.points[1].x, 150.0);
        // The second row is 0.3 of the default width of 6 away, whatever the ratio: 0.5, 0.25 and
        // 0.75 all give 1.8.
        for (const Point &p : b.path.points)
            EXPECT_NEAR(p.y, 20.0 * k + 1.8, 1e-9);
        EXPECT_EQ(a.color, recipe.color1);
        EXPECT_EQ(b.path.color, recipe.color2);
        EXPECT_EQ(a.width, 6.0f);
        EXPECT_EQ(b.path.stroke_width, 6.0);
        EXPECT_FLOAT_EQ(a.opacity, 0.4f);
        EXPECT_EQ(b.target_color, targets[k]);
        EXPECT_FLOAT_EQ(b.mixing_confidence, 0.75f);
        EXPECT_TRUE(a.overlaps.empty());
        // The record is on the second stroke and points back to the first;
        // generateMixingStrokesForRegion does it the other way round. It names the target as mixed
        // colour, not the recipe's own mix.
        ASSERT_EQ(b.overlaps.size(), 1u);
        EXPECT_EQ(b.overlaps[0].other_stroke, a.stroke_id);
        EXPECT_FLOAT_EQ(b.overlaps[0].overlap_percent, recipe.ratio * 100.0f);
        EXPECT_FLOAT_EQ(b.overlaps[0].distance, 1.8f);
        EXPECT_FALSE(b.overlaps[0].wet_on_wet);
        EXPECT_EQ(b.overlaps[0].mixed_color, targets[k]);
    }
}

TEST(StrokeOverlapEnhancement, BoundariesNeedStronglyDifferentNeighbours)
{
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanConfig config;
    // Red and blue differ by about 53, red and orange by far less.
    EXPECT_EQ(planner
                  .detectBlendingBoundaries(
                      {fixtures::rowAt(0, 0, fixtures::kRed), fixtures::rowAt(0, 1, fixtures::kBlue)}, config)
                  .size(),
        1u);
    EXPECT_TRUE(
        planner
            .detectBlendingBoundaries(
                {fixtures::rowAt(0, 0, fixtures::kRed), fixtures::rowAt(0, 1, {255, 80, 0, 255})}, config)
            .empty());
    // More than the two widths apart.
    EXPECT_TRUE(
        planner
            .detectBlendingBoundaries(
                {fixtures::rowAt(0, 0, fixtures::kRed), fixtures::rowAt(0, 2.1, fixtures::kBlue)}, config)
            .empty());
    PlannedStroke water = fixtures::rowAt(0, 1, fixtures::kBlue);
    water.is_water_stroke = true;
    EXPECT_TRUE(
        planner.detectBlendingBoundaries({fixtures::rowAt(0, 0, fixtures::kRed), water}, config).empty());

    // Only the first 100 strokes take part, and 50 paths at most.
    std::vector<PlannedStroke> many(100, fixtures::rowAt(500, 500, fixtures::kYellow));
    // These two would form a boundary, but the yellow strokes fill the first 100 places.
    many.push_back(fixtures::rowAt(0, 0, fixtures::kRed));
    many.push_back(fixtures::rowAt(0, 1, fixtures::kBlue));
    EXPECT_TRUE(planner.detectBlendingBoundaries(many, config).empty());
    std::vector<PlannedStroke> alternating;
    // Fifty red and fifty blue strokes on one spot make 2500 unlike pairs, far above the cap.
    for (int i = 0; i < 100; ++i)
        alternating.push_back(fixtures::rowAt(0, 0, i % 2 ? fixtures::kRed : fixtures::kBlue));
    EXPECT_EQ(planner.detectBlendingBoundaries(alternating, config).size(), 50u);
}

TEST(StrokeOverlapEnhancement, BoundaryPathPairsPointsByIndexShare)
{
    std::vector<Point> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({static_cast<double>(i), 0});
    // Point 3 of the short stroke lies beyond the reach of 0 + 0 + 5 from point 7.
    const PlannedStroke a = fixtures::strokeAlong(ten, fixtures::kRed, 0.0f);
    // Each of the 4 points pairs with point i × 10 / 4 of the ten, rounded down: 0, 2, 5 and 7.
    // The midpoint of (1, 1) and (2, 0) is (1.5, 0.5), that of (2, 1) and (5, 0) is (3.5, 0.5).
    // The last pair is about 10.8 apart and is dropped.
    const PlannedStroke b = fixtures::strokeAlong({{0, 1}, {1, 1}, {2, 1}, {3, 10}}, fixtures::kBlue, 0.0f);
    StrokeOverlapPlanner planner;
    const Path boundary = planner.generateBoundaryPath(a, b);
    EXPECT_EQ(boundary.points, (std::vector<Point> {{0, 0.5}, {1.5, 0.5}, {3.5, 0.5}}));
    // The path is bare geometry; generateWaterStrokes gives its strokes width and colour from the
    // config.
    EXPECT_EQ(boundary.stroke_width, 0.0);
    EXPECT_EQ(boundary.color, Color {});
    EXPECT_TRUE(planner.generateBoundaryPath(a, fixtures::strokeAlong({}, fixtures::kBlue)).points.empty());
}

TEST(StrokeOverlapEnhancement, WaterStrokesContinueTheIds)
{
    // Eight strokes with no neighbour in reach plus two close red and blue pairs make 12 strokes,
    // so the new ids start at 12.
    std::vector<PlannedStroke> strokes = scattered(8);
    for (const double y : {1000.0, 2000.0}) {
        strokes.push_back(fixtures::rowAt(0, y, fixtures::kRed));
        strokes.push_back(fixtures::rowAt(0, y + 1, fixtures::kBlue));
    }
    StrokeOverlapPlanConfig config;
    config.water_stroke_width = 3.5f;
    config.water_color = {1, 2, 3, 255};
    StrokeOverlapPlanner planner;
    const std::vector<PlannedStroke> water = planner.generateWaterStrokes(strokes, config);
    ASSERT_EQ(water.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(water[i].stroke_id, 12 + i);
        // A number far past the pigment strokes, replaced once optimizeStrokeSequence gives every
        // stroke its position.
        EXPECT_EQ(water[i].sequence_order, 1000 + i);
        EXPECT_TRUE(water[i].is_water_stroke);
        EXPECT_FLOAT_EQ(water[i].opacity, 0.9f);
        EXPECT_EQ(water[i].width, 3.5f);
        EXPECT_EQ(water[i].color, (Color {1, 2, 3, 255}));
        // Water stands for no image colour and carries opaque black here, not its own colour.
        EXPECT_EQ(water[i].target_color, (Color {0, 0, 0, 255}));
        EXPECT_EQ(water[i].path.points.front().y, 1000.0 * (i + 1) + 0.5);
    }
}

TEST(StrokeOverlapEnhancement, DetailStrokesFromPaths)
{
    Path path;
    path.points = {{1, 1}, {2, 2}};
    path.color = fixtures::kBlue;
    path.stroke_width = 9.0;
    StrokeOverlapPlanner planner;
    const std::vector<PlannedStroke> strokes = planner.enhanceDetailsWithOverlap({path, path}, {}, 1.5f);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[1].stroke_id, 1);
    // The id counts up per path while the order stays 0.
    EXPECT_EQ(strokes[1].sequence_order, 0);
    // The brush width comes from the argument, while the copied path keeps its own 9.0.
    EXPECT_EQ(strokes[1].width, 1.5f);
    EXPECT_EQ(strokes[1].path.stroke_width, 9.0);
    EXPECT_FLOAT_EQ(strokes[1].opacity, 0.4f);
    EXPECT_EQ(strokes[1].color, fixtures::kBlue);
    EXPECT_EQ(strokes[1].target_color, fixtures::kBlue);
}

TEST(StrokeOverlapEnhancement, GradientOfShortStrokesAcrossTheLine)
{
    StrokeOverlapPlanner planner;
    const std::vector<Color> palette {fixtures::kRed, fixtures::kBlue};
    const std::vector<PlannedStroke> strokes
        = planner.synthesizeGradient({0, 0}, {2, 0}, fixtures::kRed, fixtures::kBlue, 2.0f, palette);
    ASSERT_EQ(strokes.size(), 3u);  // t = 0, 0.5, 1
    // Halfway, 255 × 0.5 = 127.5 is cut to 127.
    const Color blends[] {fixtures::kRed, {127, 0, 127, 255}, fixtures::kBlue};
    ColorMixingEngine engine;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ColorMixingEngine::MixingPair recipe = engine.getBestMixingStrategy(blends[i], palette);
        EXPECT_EQ(strokes[i].target_color, blends[i]);
        // Each stroke crosses the line at a right angle and reaches half the width to either side:
        // at i = 1 it runs from (1, 1) to (1, -1).
        EXPECT_EQ(strokes[i].path.points, (std::vector<Point> {{1.0 * i, 1.0}, {1.0 * i, -1.0}}));
        // Only the first pigment of the best recipe is laid down, at its own concentration.
        EXPECT_EQ(strokes[i].color, recipe.color1);
        EXPECT_EQ(strokes[i].path.color, recipe.color1);
        EXPECT_FLOAT_EQ(strokes[i].opacity, recipe.concentration1);
        EXPECT_EQ(strokes[i].width, 2.0f);
        EXPECT_EQ(strokes[i].stroke_id, i);
        EXPECT_EQ(strokes[i].sequence_order, i);
    }
    // A line of length 0.0005 counts as having no direction, so there is no stroke at all.
    EXPECT_TRUE(
        planner.synthesizeGradient({1, 1}, {1, 1.0005}, fixtures::kRed, fixtures::kBlue, 2.0f, palette)
            .empty());
    EXPECT_EQ(
        planner.synthesizeGradient({0, 0}, {0, 10}, fixtures::kRed, fixtures::kBlue, 2.0f, palette).size(),
        10u);
}

TEST(StrokeOverlapEnhancement, OptimalOverlapTriesEightRatios)
{
    // Two muted pigments whose mixes differ at every tenth.
    const Color warm {200, 50, 50, 255};
    const Color cool {50, 50, 200, 255};
    StrokeOverlapPlanner planner;
    ColorMixingEngine engine;
    // The target is an exact mix, so the ratio 0.3 has no colour error, and the answer is the
    // ratio times the width: 0.3 × 10 = 3.
    const Color at03 = engine.predictWatercolorMix(warm, cool, 0.3f, 0.5f, 0.5f).color;
    EXPECT_NEAR(planner.calculateOptimalOverlap(warm, at03, cool, 10.0f), 3.0f, 1e-5f);
    // The mix at 0.9 is best reached by 0.8: 0.9 is never tried.
    const Color at09 = engine.predictWatercolorMix(warm, cool, 0.9f, 0.5f, 0.5f).color;
    EXPECT_NEAR(planner.calculateOptimalOverlap(warm, at09, cool, 10.0f), 8.0f, 1e-5f);
}

TEST(StrokeOverlapEnhancement, BestMixIsTheEnginesStrategy)
{
    StrokeOverlapPlanner planner;
    const std::vector<Color> palette {fixtures::kRed, fixtures::kBlue, fixtures::kYellow};
    const ColorMixingEngine::MixingPair mine = planner.findBestMix({200, 100, 30, 255}, palette, {});
    const ColorMixingEngine::MixingPair engines
        = ColorMixingEngine {}.getBestMixingStrategy({200, 100, 30, 255}, palette);
    EXPECT_EQ(mine.color1, engines.color1);
    EXPECT_EQ(mine.color2, engines.color2);
    EXPECT_EQ(mine.ratio, engines.ratio);
    EXPECT_EQ(mine.delta_e, engines.delta_e);
}
