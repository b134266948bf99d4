/*
 * Checks the planner from the whole image down to single strokes. planOverlappingStrokes samples
 * the image, reduces colours to coarse keys, keeps the most frequent ones, covers the area of each
 * with rows of strokes, then records overlaps and puts the strokes in painting order. Colours are
 * traced through target_color, the image colour a stroke stands for, because color holds the
 * pigment instead. Areas are given in pixels, while pages, brush widths and finished strokes are
 * in millimetres, with a scale between them. A counter passed by the caller hands out stroke ids
 * and must not move when nothing is produced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "PlannedStrokeFixtures.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

using namespace tracewright;
using namespace tracewright::watercolor;
namespace fixtures = planned_stroke_fixtures;

namespace {

Image flatImage(int width, int height, Color color)
{
    // Pixels are stored row by row. The cast makes the product a size_t, so it isn't computed in
    // int.
    return {width, height, std::vector<Color>(static_cast<std::size_t>(width) * height, color)};
}

// The position isn't checked, so x and y must lie inside the image: pixel (1, 1) of an image 40
// wide is entry 41.
void setPixel(Image &image, int x, int y, Color color)
{
    image.pixels[static_cast<std::size_t>(y) * image.width + x] = color;
}

// Plain single-pigment rows: no mixing, no water.
StrokeOverlapPlanConfig plainConfig()
{
    StrokeOverlapPlanConfig config;
    config.enable_mixing = false;
    config.generate_water_strokes = false;
    return config;
}

// The image colours the pigment strokes stand for.
std::set<Color> targetsOf(const StrokeOverlapPlanResult &result)
{
    std::set<Color> targets;
    // Water strokes are skipped because their target is a fixed black that need not occur in the
    // image.
    for (const PlannedStroke &stroke : result.strokes)
        if (!stroke.is_water_stroke)
            targets.insert(stroke.target_color);
    return targets;
}

// Numbers are compared exactly, not within a tolerance, since repeated plans must be identical.
// The ASSERT on the sizes keeps the loop from indexing past the shorter list; it leaves this
// helper only, not the calling test.
void expectSameStroke(const PlannedStroke &a, const PlannedStroke &b)
{
    EXPECT_EQ(a.path.points, b.path.points);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.sequence_order, b.sequence_order);
    EXPECT_EQ(a.is_water_stroke, b.is_water_stroke);
    EXPECT_EQ(a.stroke_id, b.stroke_id);
    EXPECT_EQ(a.target_color, b.target_color);
    EXPECT_EQ(a.mixing_confidence, b.mixing_confidence);
    ASSERT_EQ(a.overlaps.size(), b.overlaps.size());
    for (std::size_t i = 0; i < a.overlaps.size(); ++i) {
        EXPECT_EQ(a.overlaps[i].other_stroke, b.overlaps[i].other_stroke);
        EXPECT_EQ(a.overlaps[i].overlap_percent, b.overlaps[i].overlap_percent);
        EXPECT_EQ(a.overlaps[i].distance, b.overlaps[i].distance);
        EXPECT_EQ(a.overlaps[i].wet_on_wet, b.overlaps[i].wet_on_wet);
        EXPECT_EQ(a.overlaps[i].mixed_color, b.overlaps[i].mixed_color);
    }
}

}  // namespace

// Other tests build on these defaults, such as the 6 mm brush behind the row positions. A result
// starts as not successful, so success has to be set explicitly by a plan that went through.
TEST(StrokeOverlapPlanner, DefaultsOfConfigAndResult)
{
    const StrokeOverlapPlanConfig config;
    EXPECT_EQ(config.stroke_width, 6.0f);
    EXPECT_TRUE(config.wet_on_wet);
    EXPECT_EQ(config.min_overlap_percent, 10.0f);
    EXPECT_TRUE(config.enable_mixing);
    EXPECT_TRUE(config.generate_water_strokes);
    EXPECT_EQ(config.water_stroke_width, 2.0f);
    EXPECT_EQ(config.water_color, (Color {227, 242, 253, 255}));
    EXPECT_EQ(config.detail_level, 3);
    const StrokeOverlapPlanResult result;
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.strokes.empty());
    EXPECT_EQ(result.planning_time_ms, 0.0);
}

TEST(StrokeOverlapPlanner, SamplesEveryPixelBelowAHundredAndEverySecondFromThere)
{
    // One odd pixel at (1, 1): seen only when every pixel is sampled. With a
    // 1 mm brush at 1 mm per pixel the single pixel still gets a row.
    constexpr Color kOdd {0, 0, 248, 255};
    StrokeOverlapPlanConfig config = plainConfig();
    config.stroke_width = 1.0f;
    // At 99 pixels every one is sampled, at 100 only columns and rows 0, 2, 4, …, which pass over
    // (1, 1). The odd pixel's blue of 248 is a multiple of 8, so the colour is its own key and can
    // be looked up unchanged.
    for (const auto &[side, seen] : {std::pair {99, true}, std::pair {100, false}}) {
        SCOPED_TRACE(side);
        Image image = flatImage(side, side, fixtures::kWhite);
        setPixel(image, 1, 1, kOdd);
        StrokeOverlapPlanner planner;
        const StrokeOverlapPlanResult result
            = planner.planOverlappingStrokes(image, {fixtures::kWhite, fixtures::kBlue}, config, side, side);
        ASSERT_TRUE(result.success);
        EXPECT_EQ(targetsOf(result).count(kOdd), seen ? 1u : 0u);
    }
}

TEST(StrokeOverlapPlanner, KeysClearTheThreeLowBits)
{
    // The values 8 to 15 differ in their lowest three bits only, so both halves fall into the key
    // {8, 8, 8}. The alpha of 17 isn't kept either: the key is opaque.
    Image image = flatImage(40, 20, {8, 9, 15, 17});
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            setPixel(image, x, y, {15, 8, 8, 255});
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanResult result
        = planner.planOverlappingStrokes(image, {fixtures::kRed, fixtures::kBlue}, plainConfig(), 40, 20);
    EXPECT_EQ(targetsOf(result), (std::set<Color> {{8, 8, 8, 255}}));
}

TEST(StrokeOverlapPlanner, PlansTheMostFrequentColoursByDetailLevel)
{
    // 40 vertical bands, band i (i + 2) pixels wide, each its own key.
    std::vector<Color> bands;
    int width = 0;
    for (int i = 0; i < 40; ++i) {
        // Multiples of 8 pass through the key reduction unchanged, and the second channel keeps
        // bands 32 to 39 apart from 0 to 7: band 33 is {8, 8, 0}, band 1 is {8, 0, 0}.
        bands.push_back({static_cast<uint8_t>(8 * (i % 32)), static_cast<uint8_t>(8 * (i / 32)), 0, 255});
        width += i + 2;
    }
    Image image = flatImage(width, 10, fixtures::kWhite);
    for (int i = 0, x = 0; i < 40; ++i)
        for (int end = x + i + 2; x < end; ++x)
            for (int y = 0; y < 10; ++y)
                setPixel(image, x, y, bands[i]);

    // Level 1 keeps 15 keys, bands 25 to 39 with widths from 27 to 41 pixels. Levels 2 and 3 keep
    // 30, bands 10 to 39.
    for (const auto &[level, kept] : {std::pair {1, 15}, std::pair {2, 30}, std::pair {3, 30}}) {
        SCOPED_TRACE(level);
        StrokeOverlapPlanConfig config = plainConfig();
        // One millimetre is one pixel here, and the narrowest band is 2 pixels wide, so no band is
        // lost for being narrower than the brush.
        config.stroke_width = 1.0f;
        config.detail_level = level;
        StrokeOverlapPlanner planner;
        const StrokeOverlapPlanResult result
            = planner.planOverlappingStrokes(image, {fixtures::kRed, fixtures::kBlue}, config, width, 10);
        // The widest bands, the last ones, are the most frequent keys.
        const std::set<Color> expected(bands.end() - kept, bands.end());
        EXPECT_EQ(targetsOf(result), expected);
        for (const PlannedStroke &stroke : result.strokes)
            EXPECT_FLOAT_EQ(stroke.opacity, level == 1 ? 0.6f : 0.4f);
    }
}

TEST(StrokeOverlapPlanner, InvalidInputGivesNoSuccess)
{
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanConfig config;
    Image shortImage = flatImage(10, 10, fixtures::kRed);
    // The size says 100 pixels but only 50 are there; a loop over width and height would read past
    // the end.
    shortImage.pixels.resize(50);
    EXPECT_FALSE(
        planner.planOverlappingStrokes(flatImage(10, 10, fixtures::kRed), {}, config, 10, 10).success);
    EXPECT_FALSE(planner.planOverlappingStrokes({0, 10, {}}, {fixtures::kRed}, config, 10, 10).success);
    EXPECT_FALSE(planner.planOverlappingStrokes({10, 10, {}}, {fixtures::kRed}, config, 10, 10).success);
    EXPECT_FALSE(planner.planOverlappingStrokes(shortImage, {fixtures::kRed}, config, 10, 10).success);
    // A page without width or height gives no brush to step rows by.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a test for width <= 0 alone lets it through, and
    // infinity passes such a test as well.
    for (const auto &[width, height] : std::vector<std::pair<double, double>> {
             {0, 10}, {10, 0}, {nan, 10}, {10, nan}, {-10, 10}, {inf, 10}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        EXPECT_FALSE(planner
                         .planOverlappingStrokes(
                             flatImage(10, 10, fixtures::kRed), {fixtures::kRed}, config, width, height)
                         .success);
    }
    // Nor does a scale of 0 or a brush of no width: no rows, rather than rows without end.
    StrokeOverlapPlanConfig noBrush;
    noBrush.stroke_width = 0.0f;
    int counter = 0;
    EXPECT_TRUE(planner
                    .generateStrokesForColorRegion(
                        {{20, 20}}, fixtures::kRed, {fixtures::kRed}, 0.0, 100, 100, config, counter)
                    .empty());
    EXPECT_TRUE(planner
                    .generateStrokesForColorRegion(
                        {{20, 20}}, fixtures::kRed, {fixtures::kRed}, 0.5, 100, 100, noBrush, counter)
                    .empty());
    // No id may be used up by a call that yields no stroke.
    EXPECT_EQ(counter, 0);
}

TEST(StrokeOverlapPlanner, RowsOfTheNearestPigmentCoverAColourArea)
{
    // 6 mm at 0.5 mm per pixel: a 12 px brush, rows 9.6 px (4.8 mm) apart.
    const Color target {250, 5, 5, 255};
    StrokeOverlapPlanner planner;
    for (const int level : {1, 3}) {
        SCOPED_TRACE(level);
        StrokeOverlapPlanConfig config;
        config.detail_level = level;
        // A start other than 0 shows that ids continue from the caller's counter: four strokes
        // take 5 to 8 and leave it at 9.
        int counter = 5;
        // The box around the points, 20 to 60 by 20 to 40 px, grows by half a brush, 6 px, on each
        // side. It becomes 14 to 66 by 14 to 46 px, so rows run from 7 to 33 mm. The point (30,
        // 30) lies inside and changes nothing.
        const std::vector<PlannedStroke> strokes
            = planner.generateStrokesForColorRegion({{20, 20}, {60, 40}, {30, 30}}, target,
                {fixtures::kBlue, fixtures::kRed, fixtures::kRed}, 0.5, 100, 100, config, counter);
        ASSERT_EQ(strokes.size(), 4u);  // rows 14, 23.6, 33.2 and 42.8 px up to 46
        EXPECT_EQ(counter, 9);
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const PlannedStroke &stroke = strokes[i];
            const double y = (14.0 + 9.6 * i) * 0.5;
            ASSERT_EQ(stroke.path.points.size(), 2u);
            EXPECT_DOUBLE_EQ(stroke.path.points[0].x, 7.0);
            EXPECT_DOUBLE_EQ(stroke.path.points[1].x, 33.0);
            EXPECT_NEAR(stroke.path.points[0].y, y, 1e-9);
            EXPECT_EQ(stroke.path.points[1].y, stroke.path.points[0].y);
            // Blue comes first in the palette, so red is chosen by closeness, not by position.
            // Listing red twice makes no difference.
            EXPECT_EQ(stroke.color, fixtures::kRed);
            EXPECT_EQ(stroke.path.color, fixtures::kRed);
            EXPECT_EQ(stroke.width, 6.0f);
            EXPECT_EQ(stroke.path.stroke_width, 6.0);
            // The detail level changes the opacity here, not the number or place of the rows.
            EXPECT_FLOAT_EQ(stroke.opacity, level == 1 ? 0.6f : 0.4f);
            EXPECT_EQ(stroke.stroke_id, 5 + static_cast<int>(i));
            EXPECT_EQ(stroke.sequence_order, stroke.stroke_id);
            EXPECT_EQ(stroke.target_color, target);
            EXPECT_LT(stroke.mixing_confidence, 1.0f);
            EXPECT_GT(stroke.mixing_confidence, 0.9f);
            EXPECT_TRUE(stroke.overlaps.empty());
        }
    }
    // A target far from every paint gets a negative confidence.
    int counter = 0;
    const std::vector<PlannedStroke> far = planner.generateStrokesForColorRegion(
        {{20, 20}}, fixtures::kYellow, {fixtures::kBlue}, 0.5, 100, 100, StrokeOverlapPlanConfig {}, counter);
    ASSERT_FALSE(far.empty());
    // Confidence isn't held to the range 0 to 1, which code that uses it must allow for.
    EXPECT_LT(far[0].mixing_confidence, 0.0f);
}

TEST(StrokeOverlapPlanner, AreasThatGiveNoStrokes)
{
    struct Case
    {
        const char *name;
        std::vector<Point> points;
        std::vector<Color> palette;
        // Page size in millimetres; at 0.5 mm per pixel a width of 2 is the 4 px named below.
        double documentWidth;
        double documentHeight;
    };
    // The last area would start at 300 - 6 = 294 px, while a page of 100 mm ends at 200 px, so no
    // row fits.
    const Case cases[] {
        {"no points", {}, {fixtures::kRed}, 100, 100},
        {"empty palette", {{20, 20}}, {}, 100, 100},
        // A tall area on a page 4 px wide: 3 px across, narrower than the 12 px brush.
        {"narrower than the brush", {{0, 0}, {2, 150}}, {fixtures::kRed}, 2, 100},
        {"below the page", {{20, 300}}, {fixtures::kRed}, 100, 100},
    };
    StrokeOverlapPlanner planner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int counter = 3;
        EXPECT_TRUE(planner
                        .generateStrokesForColorRegion(c.points, fixtures::kRed, c.palette, 0.5,
                            c.documentWidth, c.documentHeight, StrokeOverlapPlanConfig {}, counter)
                        .empty());
        EXPECT_EQ(counter, 3);
    }
}

TEST(StrokeOverlapPlanner, MixingPairsShiftTheSecondRowByTheUncoveredShare)
{
    // A ratio of 1 lays both pigments on the same line; at 0.25 the second row moves by 0.75 × 12
    // px = 9 px, or 4.5 mm.
    for (const float ratio : {1.0f, 0.25f}) {
        SCOPED_TRACE(ratio);
        const ColorMixingEngine::MixingPair recipe {
            fixtures::kRed, fixtures::kBlue, ratio, 0.3f, 0.7f, {90, 0, 90, 255}, 0.8f, 4.0f};
        StrokeOverlapPlanConfig config;
        config.wet_on_wet = false;
        StrokeOverlapPlanner planner;
        int counter = 0;
        const std::vector<PlannedStroke> strokes = planner.generateMixingStrokesForRegion(
            {{20, 20}, {60, 30}}, fixtures::kYellow, recipe, 0.5, 100, 100, config, counter);
        ASSERT_EQ(strokes.size(), 6u);  // rows 14, 23.6 and 33.2 px
        EXPECT_EQ(counter, 6);
        const double shift = (1.0 - ratio) * 12.0 * 0.5;  // millimetres
        for (std::size_t i = 0; i < strokes.size(); i += 2) {
            const PlannedStroke &a = strokes[i];
            const PlannedStroke &b = strokes[i + 1];
            EXPECT_EQ(a.color, fixtures::kRed);
            EXPECT_EQ(b.color, fixtures::kBlue);
            EXPECT_EQ(a.path.color, fixtures::kRed);
            EXPECT_EQ(b.path.color, fixtures::kBlue);
            // Each stroke takes the concentration of its own pigment, where plain rows get an
            // opacity set by the detail level.
            EXPECT_FLOAT_EQ(a.opacity, 0.3f);
            EXPECT_FLOAT_EQ(b.opacity, 0.7f);
            EXPECT_EQ(a.stroke_id, static_cast<int>(i));
            EXPECT_EQ(b.stroke_id, static_cast<int>(i + 1));
            EXPECT_EQ(b.sequence_order, b.stroke_id);
            EXPECT_NEAR(b.path.points[0].y - a.path.points[0].y, shift, 1e-6);
            EXPECT_FLOAT_EQ(a.mixing_confidence, 0.8f);
            EXPECT_EQ(a.target_color, fixtures::kYellow);
            // Only the first of the two strokes holds the record, so a pair is recorded once.
            ASSERT_EQ(a.overlaps.size(), 1u);
            EXPECT_TRUE(b.overlaps.empty());
            const PlannedStroke::OverlapRegion &overlap = a.overlaps[0];
            EXPECT_EQ(overlap.other_stroke, b.stroke_id);
            EXPECT_FLOAT_EQ(overlap.overlap_percent, ratio * 100.0f);
            EXPECT_NEAR(overlap.distance, shift, 1e-6);
            EXPECT_FALSE(overlap.wet_on_wet);
            // This is the colour the recipe predicts, not the yellow being aimed at.
            EXPECT_EQ(overlap.mixed_color, (Color {90, 0, 90, 255}));
        }
    }
}

TEST(StrokeOverlapPlanner, OverlapTestRejectsFarFirstPointsWater)
{
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanConfig config;
    // The first points alone decide whether a pair is measured at all: starting at 20.001, the
    // second stroke still shares about 80 mm with this one and is refused.
    const PlannedStroke a = fixtures::strokeAlong({{0, 0}, {100, 0}}, fixtures::kRed);
    // First points exactly 10 × (1 + 1) apart are still measured; a hair further not.
    EXPECT_TRUE(
        planner.shouldOverlap(a, fixtures::strokeAlong({{20, 0}, {100, 0}}, fixtures::kBlue), config));
    EXPECT_FALSE(
        planner.shouldOverlap(a, fixtures::strokeAlong({{20.001, 0}, {100, 0}}, fixtures::kBlue), config));
    // These first points are 5 apart and pass that check, but the strokes are 1 wide and don't
    // touch.
    EXPECT_FALSE(
        planner.shouldOverlap(a, fixtures::strokeAlong({{0, 5}, {100, 5}}, fixtures::kBlue), config));
    PlannedStroke water = a;
    water.is_water_stroke = true;
    EXPECT_FALSE(planner.shouldOverlap(a, water, config));
    EXPECT_FALSE(planner.shouldOverlap(water, a, config));
    EXPECT_FALSE(planner.shouldOverlap(a, fixtures::strokeAlong({}, fixtures::kBlue), config));
}

TEST(StrokeOverlapPlanner, OverlapRecordOfTwoStrokes)
{
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanConfig config;
    PlannedStroke a = fixtures::strokeAlong({{0, 0}, {10, 0}, {20, 0}}, fixtures::kRed, 2.0f);
    PlannedStroke b = fixtures::strokeAlong({{0, 0.5}, {20, 0.5}}, fixtures::kBlue, 2.0f);
    // Different opacities show that they go into the mix as the two concentrations, in the order
    // of the strokes.
    a.opacity = 0.3f;
    b.opacity = 0.7f;
    // The 7 is passed in and ends up in other_stroke; it isn't read from b.
    const PlannedStroke::OverlapRegion region = planner.calculateOverlapRegion(a, b, 7, config);
    EXPECT_EQ(region.other_stroke, 7);
    // Stays false although the default config allows wet on wet. The flag depends on the painting
    // order, so optimizeStrokeSequence sets it later.
    EXPECT_FALSE(region.wet_on_wet);
    // Both 2 mm wide with round caps, 0.5 mm apart: a band 1.5 mm high plus the
    // lens where the end discs meet, of a's 40 + π mm².
    const double lens = 2.0 * std::acos(0.25) - 0.25 * std::sqrt(3.75);
    // About (30 + 2.15) / 43.14, or 74.5 %. The tolerance of 1.5 points leaves room for an
    // approximate area.
    EXPECT_NEAR(region.overlap_percent, 100.0 * (20.0 * 1.5 + lens) / (40.0 + M_PI), 1.5);
    EXPECT_FLOAT_EQ(region.distance, 0.5f);
    EXPECT_EQ(region.mixed_color,
        ColorMixingEngine {}
            .predictWatercolorMix(
                fixtures::kRed, fixtures::kBlue, region.overlap_percent / 100.0f, 0.3f, 0.7f)
            .color);

    const PlannedStroke pointless = fixtures::strokeAlong({}, fixtures::kRed, 2.0f);
    // Without points there is no gap to measure; the value then equals the width of both strokes,
    // 2.
    EXPECT_FLOAT_EQ(planner.calculateOverlapRegion(pointless, b, 0, config).distance, 2.0f);
}

TEST(StrokeOverlapPlanner, PaintingOrder)
{
    struct Case
    {
        const char *name;
        PlannedStroke first;  // given first, painted second
        PlannedStroke second;
    };
    // Wider and lighter than the blue stroke it meets, so both other rules would put it first;
    // being water outweighs them.
    PlannedStroke water = fixtures::rowAt(0, 0, fixtures::kWhite, 9.0f);
    water.is_water_stroke = true;
    const Case cases[] {
        {"widths within 0.1: lighter first", fixtures::rowAt(0, 0, fixtures::kBlue, 6.0f),
            fixtures::rowAt(0, 0, fixtures::kYellow, 6.05f)},
        {"widths 0.2 apart: wider first", fixtures::rowAt(0, 0, fixtures::kYellow, 6.0f),
            fixtures::rowAt(0, 0, fixtures::kBlue, 6.2f)},
        {"water last", water, fixtures::rowAt(0, 0, fixtures::kBlue, 1.0f)},
    };
    StrokeOverlapPlanner planner;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlannedStroke> strokes {c.first, c.second};
        // The input order is the wrong one in each case, so a sort that does nothing fails.
        strokes[0].stroke_id = 0;
        strokes[1].stroke_id = 1;
        planner.optimizeStrokeSequence(strokes, StrokeOverlapPlanConfig {});
        EXPECT_EQ(strokes[0].stroke_id, 1);
        EXPECT_EQ(strokes[0].sequence_order, 0);
        EXPECT_EQ(strokes[1].sequence_order, 1);
    }
}

TEST(StrokeOverlapPlanner, WetOnWetMarksOverlapsWithinThreePositions)
{
    std::vector<PlannedStroke> strokes(8, fixtures::rowAt(0, 0, fixtures::kRed));
    // Stroke 0 stays first (lightest); its records name positions from before the sort.
    strokes[0].color = fixtures::kWhite;
    // Position 3 is within three places of stroke 0 and position 4 is not. Position 0 is the
    // stroke itself, at distance 0, which counts as near.
    for (const int other : {3, 4, 0})
        strokes[0].overlaps.push_back({other, 50.0f, 0.0f, false, fixtures::kRed});
    for (const bool wet : {true, false}) {
        SCOPED_TRACE(wet);
        std::vector<PlannedStroke> ordered = strokes;
        StrokeOverlapPlanConfig config;
        config.wet_on_wet = wet;
        StrokeOverlapPlanner planner;
        planner.optimizeStrokeSequence(ordered, config);
        ASSERT_EQ(ordered[0].color, fixtures::kWhite);
        EXPECT_EQ(ordered[0].overlaps[0].wet_on_wet, wet);
        EXPECT_FALSE(ordered[0].overlaps[1].wet_on_wet);
        EXPECT_EQ(ordered[0].overlaps[2].wet_on_wet, wet);
    }
}

TEST(StrokeOverlapPlanner, WidthsThatChainWithinTheToleranceStayInsideTheList)
{
    // 6.0, 6.08, 6.16, …: each within 0.1 of its neighbours but not of the next one.
    std::vector<PlannedStroke> strokes;
    // 7 and 40 share no factor, so i * 7 % 40 runs through 40 widths from 6.0 to 9.12 in mixed
    // order.
    for (int i = 0; i < 600; ++i) {
        PlannedStroke stroke = fixtures::rowAt(0, 0, {static_cast<uint8_t>(i * 37 % 256), 0, 0, 255},
            6.0f + 0.08f * static_cast<float>(i * 7 % 40));
        stroke.stroke_id = i;
        strokes.push_back(stroke);
    }
    StrokeOverlapPlanner planner;
    // Being within 0.1 isn't transitive: 6.0 matches 6.08 and 6.08 matches 6.16, but 6.0 and 6.16
    // differ. Used directly as a std::sort comparison, that breaks strict weak ordering, and the
    // sort may then run outside the list. The ids checked below must therefore be a permutation of
    // 0 to 599.
    planner.optimizeStrokeSequence(strokes, StrokeOverlapPlanConfig {});
    ASSERT_EQ(strokes.size(), 600u);
    std::vector<int> ids;
    for (std::size_t p = 0; p < strokes.size(); ++p) {
        EXPECT_EQ(strokes[p].sequence_order, static_cast<int>(p));
        ids.push_back(strokes[p].stroke_id);
    }
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(ids[i], i);
}

TEST(StrokeOverlapPlanner, PathBecomesAPlannedStroke)
{
    Path path;
    path.points = {{1, 2}, {3, 4}};
    path.segments = {{{1, 2}, {2, 2}, {3, 3}, {3, 4}}};
    path.color = {10, 20, 30, 255};
    // Below 0.1 the path's own width is passed over and the config's 4.5 is used; exactly 0.1 is
    // kept, as the last check shows.
    path.stroke_width = 0.05;
    path.metadata = {{"layer", "sky"}};
    path.opacity = 0.25f;
    path.sort_order = 1;
    StrokeOverlapPlanner planner;
    StrokeOverlapPlanConfig config;
    config.stroke_width = 4.5f;
    const PlannedStroke thin = planner.pathToPlannedStroke(path, 9, config);
    EXPECT_EQ(thin.width, 4.5f);
    EXPECT_EQ(thin.path.points, path.points);
    EXPECT_EQ(thin.path.segments.size(), 1u);
    EXPECT_EQ(thin.path.metadata, path.metadata);
    // The copied path keeps its opacity of 0.25, while the stroke gets 0.5 of its own.
    EXPECT_EQ(thin.path.opacity, 0.25f);
    EXPECT_EQ(thin.path.sort_order, 1);
    EXPECT_EQ(thin.color, path.color);
    EXPECT_EQ(thin.target_color, path.color);
    EXPECT_FLOAT_EQ(thin.opacity, 0.5f);
    EXPECT_EQ(thin.stroke_id, 9);
    EXPECT_EQ(thin.sequence_order, 9);
    EXPECT_FALSE(thin.is_water_stroke);
    path.stroke_width = 0.1;
    EXPECT_FLOAT_EQ(planner.pathToPlannedStroke(path, 0, config).width, 0.1f);
}

TEST(StrokeOverlapPlanner, PlansThreeColourBandsReproducibly)
{
    // Three flat bands, 120 × 80 px on a 60 × 40 mm page, nine paints.
    Image image = flatImage(120, 80, {230, 200, 40, 255});
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Rows 0 to 26 stay yellow, 27 to 53 turn blue and 54 to 79 dark red, at 0.5 mm per
            // pixel on this page.
            if (y >= 27 && y < 54)
                setPixel(image, x, y, {40, 120, 200, 255});
            else if (y >= 54)
                setPixel(image, x, y, {120, 40, 60, 255});
        }
    }
    const std::vector<Color> palette {fixtures::kRed, fixtures::kBlue, fixtures::kYellow, {0, 128, 0, 255},
        {255, 128, 0, 255}, {128, 0, 128, 255}, {139, 69, 19, 255}, {0, 0, 0, 255}, {0, 255, 255, 255}};
    const StrokeOverlapPlanConfig config;
    StrokeOverlapPlanner planner;
    const StrokeOverlapPlanResult first = planner.planOverlappingStrokes(image, palette, config, 60, 40);
    const StrokeOverlapPlanResult again = planner.planOverlappingStrokes(image, palette, config, 60, 40);
    // A new planner must match one that has already planned, so a plan can't depend on state left
    // by earlier calls.
    const StrokeOverlapPlanResult fresh
        = StrokeOverlapPlanner {}.planOverlappingStrokes(image, palette, config, 60, 40);

    ASSERT_TRUE(first.success);
    ASSERT_FALSE(first.strokes.empty());
    EXPECT_EQ(first.physical_color_count, 9);
    EXPECT_EQ(first.virtual_color_count, static_cast<int>(first.virtual_palette.size()));
    EXPECT_GT(first.virtual_color_count, 0);
    EXPECT_EQ(first.total_strokes, static_cast<int>(first.strokes.size()));
    EXPECT_EQ(targetsOf(first).size(), 3u);
    // The time differs from run to run, so it is only bounded here and left out of the comparison.
    EXPECT_GE(first.planning_time_ms, 0.0);
    for (const StrokeOverlapPlanResult *other : {&again, &fresh}) {
        ASSERT_EQ(other->strokes.size(), first.strokes.size());
        EXPECT_EQ(other->overlap_count, first.overlap_count);
        EXPECT_EQ(other->water_stroke_count, first.water_stroke_count);
        EXPECT_EQ(other->average_overlap, first.average_overlap);
        for (std::size_t i = 0; i < first.strokes.size(); ++i)
            expectSameStroke(other->strokes[i], first.strokes[i]);
    }

    int withOverlaps = 0;
    bool waterSeen = false;
    for (std::size_t p = 0; p < first.strokes.size(); ++p) {
        const PlannedStroke &stroke = first.strokes[p];
        EXPECT_EQ(stroke.sequence_order, static_cast<int>(p));
        for (const Point &point : stroke.path.points) {
            EXPECT_GE(point.x, 0.0);
            EXPECT_LE(point.x, 60.0);
            EXPECT_GE(point.y, 0.0);
            EXPECT_LE(point.y, 40.0);
        }
        // Once a water stroke has come, no pigment may follow.
        EXPECT_FALSE(waterSeen && !stroke.is_water_stroke) << "pigment after water at " << p;
        waterSeen = waterSeen || stroke.is_water_stroke;
        // Widths may only fall along the order, apart from differences within 0.1, where lightness
        // decides.
        if (p > 0 && !stroke.is_water_stroke && std::abs(stroke.width - first.strokes[p - 1].width) > 0.1f)
            EXPECT_LT(stroke.width, first.strokes[p - 1].width);
        withOverlaps += stroke.overlaps.empty() ? 0 : 1;
    }
    EXPECT_EQ(first.overlap_count, withOverlaps);
}

TEST(StrokeOverlapPlanner, PlansFromPaths)
{
    StrokeOverlapPlanner planner;
    // No paths make a valid plan with nothing in it, while planOverlappingStrokes refuses an empty
    // image.
    const StrokeOverlapPlanResult none
        = planner.planOverlapsForPaths({}, {fixtures::kRed}, StrokeOverlapPlanConfig {}, 10, 10);
    EXPECT_TRUE(none.success);
    EXPECT_TRUE(none.strokes.empty());

    // Two crossing red and blue strokes and a far yellow one.
    std::vector<Path> paths;
    for (const PlannedStroke &s :
        {fixtures::rowAt(0, 0, fixtures::kRed, 2.0f), fixtures::rowAt(0, 0.5, fixtures::kBlue, 2.0f),
            fixtures::rowAt(50, 50, fixtures::kYellow, 2.0f)})
        paths.push_back(s.path);
    StrokeOverlapPlanConfig config;
    config.generate_water_strokes = false;
    const StrokeOverlapPlanResult mixed
        = planner.planOverlapsForPaths(paths, {fixtures::kRed, fixtures::kBlue}, config, 100, 100);
    ASSERT_TRUE(mixed.success);
    EXPECT_EQ(mixed.total_strokes, 3);
    EXPECT_EQ(mixed.overlap_count, 1);
    // The paints offered are counted, not the three colours in the paths.
    EXPECT_EQ(mixed.physical_color_count, 2);
    EXPECT_GT(mixed.virtual_color_count, 0);
    EXPECT_GT(mixed.average_overlap, 50.0f);

    config.enable_mixing = false;
    config.generate_water_strokes = true;
    const StrokeOverlapPlanResult plain
        = planner.planOverlapsForPaths(paths, {fixtures::kRed, fixtures::kBlue}, config, 100, 100);
    EXPECT_TRUE(plain.virtual_palette.empty());
    // Stays 0 without mixing, though two paints were passed.
    EXPECT_EQ(plain.physical_color_count, 0);
    // Red against blue is a strong boundary: one water stroke, painted last.
    EXPECT_EQ(plain.water_stroke_count, 1);
    ASSERT_EQ(plain.total_strokes, 4);
    EXPECT_TRUE(plain.strokes.back().is_water_stroke);
}

TEST(StrokeOverlapPlanner, EmptyPaletteGivesAnEmptyRecipe)
{
    StrokeOverlapPlanner planner;
    const ColorMixingEngine::MixingPair recipe
        = planner.findBestMix(fixtures::kRed, {}, StrokeOverlapPlanConfig {});
    // A delta_e of 0 here means no recipe, not a perfect match, so callers must look at the
    // palette before they use it.
    EXPECT_EQ(recipe.color1, Color {});
    EXPECT_EQ(recipe.color2, Color {});
    EXPECT_EQ(recipe.ratio, 0.0f);
    EXPECT_EQ(recipe.delta_e, 0.0f);
    EXPECT_TRUE(
        planner.synthesizeGradient({0, 0}, {10, 0}, fixtures::kRed, fixtures::kBlue, 2.0f, {}).empty());
}
