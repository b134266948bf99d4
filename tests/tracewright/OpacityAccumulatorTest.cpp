/*
 * Paints strokes on tiny grids and compares single cells with values worked out by hand. A
 * stroke's segments are mapped to cells, each cell decides whether it admits the paint, and
 * admitted paint is mixed into its colour, opacity, layer count and stroke ids. Water follows the
 * same path but changes wetness and dilutes what is there. Cells keep their state between calls,
 * so the order of strokes within a test matters. Most tests use 1 mm cells on a 4 × 4 mm document,
 * where the point (0.5, 0.5) is the middle of cell 0, 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tracewright/watercolor/OpacityAccumulatorV2.h"

using tracewright::Color;
using tracewright::Image;
using tracewright::Path;
using tracewright::Point;
using tracewright::watercolor::OpacityAccumulatorV2;
using tracewright::watercolor::PlannedStroke;
using PaintState = OpacityAccumulatorV2::PaintState;

namespace {

constexpr Color kOpacityAccumulatorWhite {255, 255, 255, 255};
constexpr Color kOpacityAccumulatorRed {255, 0, 0, 255};
constexpr Color kOpacityAccumulatorCyan {0, 255, 255, 255};

// A 4 × 4 grid over a 4 × 4 mm document with 1 mm cells: a 1 mm brush paints
// one-cell lines.
OpacityAccumulatorV2::Config unitConfig(bool kubelkaMunk = true)
{
    // The ceiling and the layer limit keep their defaults, which the admission test relies on.
    OpacityAccumulatorV2::Config config;
    config.cell_size = 1.0;
    config.kubelka_munk_mixing = kubelkaMunk;
    return config;
}

PlannedStroke stroke(int id, Color color, float opacity, Point from, Point to, float width = 1.0f)
{
    PlannedStroke planned;
    planned.stroke_id = id;
    planned.color = color;
    planned.opacity = opacity;
    planned.width = width;
    // A straight line, since the control points sit on the ends. Equal ends make a dab that
    // touches a single cell at the default width.
    planned.path.segments.push_back({from, from, to, to});
    return planned;
}

PlannedStroke water(Point from, Point to)
{
    // The id -1 must never turn up in a cell, which the id lists in expectCell would reveal.
    PlannedStroke planned = stroke(-1, kOpacityAccumulatorWhite, 0.0f, from, to);
    planned.is_water_stroke = true;
    return planned;
}

void expectCell(const OpacityAccumulatorV2 &accumulator, int x, int y, Color color, float opacity, int layers,
    std::vector<int32_t> ids)
{
    SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
    // Ids are compared in order, oldest paint first, so a swapped or doubled entry fails as well.
    const PaintState &cell = accumulator.getPaintState(x, y);
    EXPECT_EQ(cell.color, color);
    EXPECT_FLOAT_EQ(cell.opacity, opacity);
    EXPECT_EQ(cell.layer_count, layers);
    EXPECT_EQ(cell.stroke_ids, ids);
}

}  // namespace

// Worked by hand with straight blending: a blue row, a red column across it,
// water along the bottom row, then blue again on the wet red cell.
TEST(OpacityAccumulator, StraightBlendingOnAFourByFourGrid)
{
    // The trailing 4.0, 4.0 of the calls below is the document size in mm; with four cells a side,
    // one cell is 1 mm.
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig(false));
    accumulator.accumulateStroke(stroke(7, {0, 0, 200, 255}, 0.4f, {0.5, 0.5}, {3.5, 0.5}), 4.0, 4.0);
    accumulator.accumulateStroke(stroke(8, {200, 0, 0, 255}, 0.4f, {1.5, 0.5}, {1.5, 3.5}), 4.0, 4.0);
    accumulator.accumulateStroke(water({0.5, 3.5}, {3.5, 3.5}), 4.0, 4.0);
    accumulator.accumulateStroke(stroke(9, {0, 0, 200, 255}, 0.4f, {1.5, 3.5}, {1.5, 3.5}), 4.0, 4.0);

    expectCell(accumulator, 0, 0, {0, 0, 200, 255}, 0.4f, 1, {7});
    expectCell(accumulator, 3, 0, {0, 0, 200, 255}, 0.4f, 1, {7});
    // Red at 0.4 over blue at 0.4: 200 × 0.4 = 80 red, 200 × 0.6 = 120 blue, and opacity 0.4 + 0.4
    // × 0.6 = 0.64.
    expectCell(accumulator, 1, 0, {80, 0, 120, 255}, 0.64f, 2, {7, 8});
    expectCell(accumulator, 1, 2, {200, 0, 0, 255}, 0.4f, 1, {8});
    // Water on paper: white, no opacity, but wet.
    expectCell(accumulator, 0, 3, kOpacityAccumulatorWhite, 0.0f, 0, {});
    // One water stroke adds 0.5 wetness, but no layer and no id.
    EXPECT_FLOAT_EQ(accumulator.getPaintState(0, 3).wetness, 0.5f);
    EXPECT_TRUE(accumulator.getPaintState(0, 3).is_wet);
    // Red diluted to (216, 76, 76) at 0.364, blended with blue to (129, 45, 125)
    // at 0.6184, then run by the water: toward white by 0.25, opacity × 0.925.
    expectCell(accumulator, 1, 3, {160, 97, 157, 255}, 0.6184f * 0.925f, 2, {8, 9});
    expectCell(accumulator, 2, 2, kOpacityAccumulatorWhite, 0.0f, 0, {});
    EXPECT_FALSE(accumulator.getPaintState(2, 2).is_wet);
}

TEST(OpacityAccumulator, AdmissionRespectsCeilingLayersAndMud)
{
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig());
    accumulator.accumulateStroke(stroke(3, {200, 30, 30, 255}, 0.4f, {0.5, 0.5}, {0.5, 0.5}), 4.0, 4.0);
    expectCell(accumulator, 0, 0, {200, 30, 30, 255}, 0.4f, 1, {3});
    EXPECT_TRUE(accumulator.getPaintState(0, 0).is_wet);
    // Fresh paint marks the cell as wet without adding wetness, so is_wet can't be derived from
    // wetness alone.
    EXPECT_FLOAT_EQ(accumulator.getPaintState(0, 0).wetness, 0.0f);

    // The ceiling is inclusive: 0.95 fits on bare paper and 0.96 doesn't.
    EXPECT_FALSE(accumulator.canAddPaintWithMixing(2, 2, kOpacityAccumulatorRed, 0.96f));
    EXPECT_TRUE(accumulator.canAddPaintWithMixing(2, 2, kOpacityAccumulatorRed, 0.95f));
    // Columns run from 0 to 3, so column 4 is outside and refuses paint.
    EXPECT_FALSE(accumulator.canAddPaintWithMixing(4, 0, kOpacityAccumulatorRed, 0.1f));

    // Six dabs of 0.1 add up to 0.6 at most, below the ceiling of 0.95, so it is the limit of five
    // layers that keeps id 15 out.
    for (int i = 0; i < 6; ++i)
        accumulator.accumulateStroke(
            stroke(10 + i, kOpacityAccumulatorRed, 0.1f, {3.5, 3.5}, {3.5, 3.5}), 4.0, 4.0);
    EXPECT_EQ(accumulator.getPaintState(3, 3).layer_count, 5);
    EXPECT_EQ(accumulator.getPaintState(3, 3).stroke_ids, (std::vector<int32_t> {10, 11, 12, 13, 14}));

    accumulator.accumulateStroke(stroke(20, kOpacityAccumulatorCyan, 0.4f, {2.5, 0.5}, {2.5, 0.5}), 4.0, 4.0);
    // Red over its complement cyan makes mud. The cell below is bare paper, where the same red is
    // welcome.
    EXPECT_TRUE(accumulator.willCreateMudAtLocation(2, 0, kOpacityAccumulatorRed));
    EXPECT_FALSE(accumulator.canAddPaintWithMixing(2, 0, kOpacityAccumulatorRed, 0.4f));
    EXPECT_TRUE(accumulator.canAddPaintWithMixing(2, 1, kOpacityAccumulatorRed, 0.4f));
    accumulator.accumulateStroke(stroke(21, kOpacityAccumulatorRed, 0.4f, {2.5, 0.5}, {2.5, 0.5}), 4.0, 4.0);
    // accumulateStroke passes over a cell that refuses the paint and reports nothing; the cell
    // keeps its single layer.
    EXPECT_EQ(accumulator.getPaintState(2, 0).layer_count, 1);

    OpacityAccumulatorV2 lenient(4, 4, unitConfig(false));
    lenient.accumulateStroke(stroke(20, kOpacityAccumulatorCyan, 0.4f, {2.5, 0.5}, {2.5, 0.5}), 4.0, 4.0);
    // With straight blending the mud check plays no part in admission, so the same red over cyan
    // goes through.
    EXPECT_TRUE(lenient.canAddPaintWithMixing(2, 0, kOpacityAccumulatorRed, 0.4f));
}

TEST(OpacityAccumulator, KubelkaMunkMixWeighsTheCellByItsWetness)
{
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig());
    PaintState painted;
    painted.color = {200, 200, 40, 255};
    painted.opacity = 0.5f;
    painted.layer_count = 1;
    const Color blue {40, 40, 200, 255};
    // The last argument says whether the cell is wet. A dry cell weighs 0.7 in the mix and a wet
    // one 0.5, which the direct engine calls below repeat.
    const PaintState dry = accumulator.mixPaint(painted, blue, 0.4f, false);
    const PaintState wet = accumulator.mixPaint(painted, blue, 0.4f, true);
    tracewright::watercolor::ColorMixingEngine engine;
    const auto dryMix = engine.predictWatercolorMix(painted.color, blue, 0.7f, 0.5f, 0.4f);
    const auto wetMix = engine.predictWatercolorMix(painted.color, blue, 0.5f, 0.5f, 0.4f);
    EXPECT_EQ(dry.color, dryMix.color);
    EXPECT_EQ(wet.color, wetMix.color);
    // New paint adds its opacity times that of the mix to the 0.5 already there, capped at 0.95.
    EXPECT_FLOAT_EQ(dry.opacity, std::min(0.4f * dryMix.opacity + 0.5f, 0.95f));
    // mixPaint leaves the layer count alone; it goes up when a stroke is accumulated.
    EXPECT_EQ(dry.layer_count, 1);

    // Paint on soaked paper runs: paler and thinner.
    PaintState soaked;
    soaked.wetness = 0.6f;
    const PaintState run = accumulator.mixPaint(soaked, {0, 0, 0, 255}, 0.5f, false);
    // Half the wetness, 0.3, is the share of white: 255 × 0.3 = 76.5, cut to 76. Opacity loses 0.3
    // × 0.3 = 0.09, hence the factor 0.91.
    EXPECT_EQ(run.color, (Color {76, 76, 76, 255}));
    EXPECT_FLOAT_EQ(run.opacity, 0.5f * 0.91f);
}

TEST(OpacityAccumulator, WaterWetsAndDryingTakesItAway)
{
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig());
    const PlannedStroke wash = water({0.5, 0.5}, {0.5, 0.5});
    accumulator.accumulateStroke(wash, 4.0, 4.0);
    // Wets the same cell again through the direct call, bringing it to 1.0.
    accumulator.applyWaterStroke(wash.path, 1.0f, 4.0, 4.0);
    EXPECT_FLOAT_EQ(accumulator.getPaintState(0, 0).wetness, 1.0f);
    accumulator.simulateDrying(0.45f);
    EXPECT_FLOAT_EQ(accumulator.getPaintState(0, 0).wetness, 0.55f);
    EXPECT_TRUE(accumulator.getPaintState(0, 0).is_wet);
    accumulator.simulateDrying(0.5f);
    EXPECT_NEAR(accumulator.getPaintState(0, 0).wetness, 0.05f, 1e-6f);
    // A cell stops counting as wet before its wetness reaches 0: at 0.05 some water is left but
    // the flag is off.
    EXPECT_FALSE(accumulator.getPaintState(0, 0).is_wet);

    PaintState painted;
    painted.color = {0, 0, 0, 255};
    painted.opacity = 0.5f;
    const PaintState diluted = accumulator.diluteWithWater(painted, 2.0f);
    EXPECT_EQ(diluted.color, kOpacityAccumulatorWhite);
    // Colour stops at white even for an amount of 2, while opacity loses 0.3 × 2 = 0.6 of its
    // value.
    EXPECT_FLOAT_EQ(diluted.opacity, (1.0f - 0.6f) * 0.5f);
}

TEST(OpacityAccumulator, CoverageComesFromSegmentsAndRepeatsCount)
{
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig());
    // Path points without segments paint nothing, however opaque the stroke.
    PlannedStroke pointsOnly;
    pointsOnly.path.points = {{0.5, 0.5}, {3.5, 3.5}};
    pointsOnly.color = kOpacityAccumulatorRed;
    pointsOnly.opacity = 0.4f;
    accumulator.accumulateStroke(pointsOnly, 4.0, 4.0);
    EXPECT_EQ(accumulator.getPaintState(0, 0).layer_count, 0);
    EXPECT_EQ(accumulator.calculateStrokeContribution(pointsOnly, 4.0, 4.0), 0.0);

    const PlannedStroke outside = stroke(1, kOpacityAccumulatorRed, 0.4f, {-3.5, 0.5}, {-1.5, 0.5});
    EXPECT_EQ(accumulator.calculateStrokeContribution(outside, 4.0, 4.0), 0.0);
    const PlannedStroke row = stroke(1, kOpacityAccumulatorRed, 0.4f, {0.5, 0.5}, {3.5, 0.5});
    // The share of the stroke's cells that would take paint: all four are bare, so 1.0. Nothing is
    // painted by asking.
    EXPECT_EQ(accumulator.calculateStrokeContribution(row, 4.0, 4.0), 1.0);

    // A two-cell brush stamps crosses: neighbouring steps list each other's cells.
    const PlannedStroke wide = stroke(5, {30, 30, 200, 255}, 0.2f, {1.5, 1.5}, {2.5, 1.5}, 2.0f);
    accumulator.accumulateStroke(wide, 4.0, 4.0);
    // The steps at cells (1, 1) and (2, 1) each stamp a cross, and both crosses hold (1, 1), so
    // the one stroke gives it two layers and its id twice. Cell (1, 0) belongs to the first cross
    // only.
    EXPECT_EQ(accumulator.getPaintState(1, 1).layer_count, 2);
    EXPECT_EQ(accumulator.getPaintState(1, 1).stroke_ids, (std::vector<int32_t> {5, 5}));
    EXPECT_EQ(accumulator.getPaintState(1, 0).layer_count, 1);
}

TEST(OpacityAccumulator, ReadersOutsideTheGridSeeWhitePaper)
{
    OpacityAccumulatorV2 accumulator(4, 4, unitConfig());
    EXPECT_EQ(accumulator.getAccumulatedColor(-1, 0), kOpacityAccumulatorWhite);
    const PaintState &outside = accumulator.getPaintState(-1, 0);
    // Positions off the grid share one blank state, so the same address comes back for both.
    EXPECT_EQ(&outside, &accumulator.getPaintState(9, 9));
    EXPECT_EQ(outside.layer_count, 0);
    EXPECT_FALSE(outside.is_wet);
    // The cell comes from the last two arguments, not from the stroke's path. Column 7 is off the
    // grid, so no paint is predicted.
    EXPECT_EQ(
        accumulator.predictAccumulation(stroke(1, kOpacityAccumulatorRed, 0.4f, {0, 0}, {0, 0}), 7, 0).color,
        kOpacityAccumulatorWhite);

    accumulator.accumulateStroke(stroke(1, kOpacityAccumulatorRed, 0.4f, {0.5, 0.5}, {0.5, 0.5}), 4.0, 4.0);
    // A prediction carries the cell's present layer count, and the cell itself stays as it was.
    EXPECT_EQ(accumulator.predictAccumulation(stroke(2, kOpacityAccumulatorRed, 0.4f, {0, 0}, {0, 0}), 0, 0)
                  .layer_count,
        1);
    EXPECT_EQ(accumulator.getPaintState(0, 0).layer_count, 1);

    // A 2 × 1 image covers two cells; the rest stay 0.
    Image image;
    // The map has the size of the grid, not of the image, and is indexed row first. Red against
    // white gives a large error at [0][0], and bare paper against white gives 0 at [0][1].
    image.width = 2;
    image.height = 1;
    image.pixels = {kOpacityAccumulatorWhite, kOpacityAccumulatorWhite};
    const auto accuracy = accumulator.getColorAccuracyMap(image);
    ASSERT_EQ(accuracy.size(), 4u);
    ASSERT_EQ(accuracy[0].size(), 4u);
    EXPECT_GT(accuracy[0][0], 20.0f);
    EXPECT_EQ(accuracy[0][1], 0.0f);
    EXPECT_EQ(accuracy[1][0], 0.0f);
    Image short_image = image;
    // Claims three rows while holding pixels for one. Cells whose pixel isn't there must stay 0
    // instead of reading past the end of the list.
    short_image.height = 3;
    EXPECT_EQ(accumulator.getColorAccuracyMap(short_image)[1][0], 0.0f);

    accumulator.reset();
    EXPECT_EQ(accumulator.getPaintState(0, 0).layer_count, 0);
    EXPECT_TRUE(accumulator.getPaintState(0, 0).stroke_ids.empty());
    EXPECT_EQ(accumulator.getAccumulatedColor(0, 0), kOpacityAccumulatorWhite);
}

// Cells live in tiles made on first paint; a state handed out by reference
// follows its cell, ids beyond the tile's slots stay in order, and grids
// whose sides aren't whole tiles paint up to their last cell.
TEST(OpacityAccumulator, StoredCellsKeepWhatTheyWereGiven)
{
    OpacityAccumulatorV2::Config config = unitConfig(false);
    // Room for 12 layers, so that one cell collects a long list of ids.
    config.max_layers = 12;
    OpacityAccumulatorV2 accumulator(11, 9, config);
    // Taken before any paint exists and never fetched again: the checks below read through these
    // references, so they must keep following their cells when paint is laid and after reset().
    const PaintState &corner = accumulator.getPaintState(10, 8);
    const PaintState &other = accumulator.getPaintState(0, 0);
    EXPECT_EQ(corner.layer_count, 0);
    std::vector<int32_t> ids;
    for (int i = 0; i < 12; ++i) {
        // Twelve coats of 0.05 reach an opacity of about 0.46 (1 - 0.95¹²), so the ceiling doesn't
        // cut the series short.
        accumulator.accumulateStroke(
            stroke(100 + i, {0, 0, 200, 255}, 0.05f, {10.5, 8.5}, {10.5, 8.5}), 11.0, 9.0);
        ids.push_back(100 + i);
    }
    EXPECT_EQ(corner.layer_count, 12);
    EXPECT_EQ(corner.stroke_ids, ids);
    EXPECT_EQ(other.layer_count, 0);
    accumulator.accumulateStroke(stroke(200, {0, 0, 200, 255}, 0.05f, {10.5, 8.5}, {10.5, 8.5}), 11.0, 9.0);
    // The thirteenth stroke meets the limit of 12 and leaves no layer.
    EXPECT_EQ(accumulator.getPaintState(10, 8).layer_count, 12);

    // Drying by a negative amount wets paper no stroke has reached.
    accumulator.simulateDrying(-0.5f);
    // Bare paper starts at 0, and taking away -0.5 gives 0.5, also in cells that were never
    // painted.
    EXPECT_FLOAT_EQ(other.wetness, 0.5f);
    EXPECT_FLOAT_EQ(accumulator.getPaintState(5, 4).wetness, 0.5f);
    accumulator.reset();
    EXPECT_EQ(corner.layer_count, 0);
    EXPECT_TRUE(corner.stroke_ids.empty());
}
