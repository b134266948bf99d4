/*
 * Feeds small images of one flat colour through the spiral and squares generators and compares the
 * resulting paths with fixed millimetre values. Each test starts from a config's defaults and
 * changes only the settings it is about. The page size in millimetres goes in last, so the ratio
 * of page to pixels sets the scale. Because a flat image makes its cells alike, a look at the
 * first path or two can stand for the rest. The last test collects inputs that must give an empty
 * result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "TestImages.h"
#include "fill/PatternModes.h"

using namespace tracewright;

namespace {

const Color kPatternModesBlack {0, 0, 0, 255};
const Color kPatternModesWhite {255, 255, 255, 255};

// Takes the side from the first edge, which works only while that edge runs along x towards larger
// values; another starting corner or direction would give zero or a negative side.
double sideOf(const Path &square)
{
    return square.points[1].x - square.points[0].x;
}

}  // namespace

TEST(SpiralMode, OneSpiralPerCellOfABlackImage)
{
    SpiralModeConfig config;
    config.grid_size = 5;
    config.stroke_width = 0.5;
    // 100 × 50 px on 200 × 100 mm: cells of 10 px, 5 rows of 10, 2 mm per pixel.
    const std::vector<Path> paths
        = generate_spiral_mode(test_images::uniform(100, 50, kPatternModesBlack), config, 200, 100);
    ASSERT_EQ(paths.size(), 50u);
    for (const Path &path : paths) {
        // The one point beyond 9 × 60 = 540 is the centre that the spiral starts from.
        ASSERT_EQ(path.points.size(), 541u);  // 9 turns × 60 segments
        EXPECT_EQ(path.color, kPatternModesBlack);
        EXPECT_EQ(path.stroke_width, 0.5);
        EXPECT_TRUE(path.segments.empty());
    }
    // Row by row, left to right; a spiral starts at its cell's centre.
    EXPECT_EQ(paths[0].points[0], (Point {10.0, 10.0}));
    EXPECT_EQ(paths[1].points[0], (Point {30.0, 10.0}));
    EXPECT_EQ(paths[10].points[0], (Point {10.0, 30.0}));
    // Outer radius min(0.45 × 10 × 2, 0.5 / 2 × 9) = 2.25 mm, reached after nine whole turns.
    EXPECT_NEAR(paths[0].points.back().x, 12.25, 1e-9);
    EXPECT_NEAR(paths[0].points.back().y, 10.0, 1e-9);
}

TEST(SpiralMode, LightCellsGetACircleOrNothing)
{
    SpiralModeConfig config;
    // Gives four cells of 10 px at 1 mm per pixel, so the first centre lies at 5 mm and the
    // circle's radius is 0.07 × 10 = 0.7 mm.
    config.grid_size = 2;
    const Image white = test_images::uniform(20, 20, kPatternModesWhite);
    EXPECT_TRUE(generate_spiral_mode(white, config, 20, 20).empty());
    config.skip_white = false;
    const std::vector<Path> circles = generate_spiral_mode(white, config, 20, 20);
    ASSERT_EQ(circles.size(), 4u);
    // Sixteen segments take seventeen points, because the first point is repeated to close the
    // ring.
    ASSERT_EQ(circles[0].points.size(), 17u);
    EXPECT_EQ(circles[0].points.front(), circles[0].points.back());
    EXPECT_NEAR(circles[0].points[0].x - 5.0, 0.07 * 10.0, 1e-12);

    config.turn_spacing = 0.0;  // every spiral collapses onto its centre
    const std::vector<Path> collapsed
        = generate_spiral_mode(test_images::uniform(20, 20, kPatternModesBlack), config, 20, 20);
    ASSERT_EQ(collapsed.size(), 4u);
    for (const Point &p : collapsed[0].points)
        EXPECT_EQ(p, (Point {5.0, 5.0}));
}

TEST(SquaresMode, SidesGrowByTheSpacingUpToTheCap)
{
    SquaresModeConfig config;
    config.grid_size = 1;
    config.spacing = 0.5;
    // One black cell of 4 mm.
    const std::vector<Path> squares
        = generate_squares_mode(test_images::uniform(8, 8, kPatternModesBlack), config, 4, 4);
    std::vector<double> sides;
    for (const Path &square : squares) {
        ASSERT_EQ(square.points.size(), 5u);
        EXPECT_EQ(square.points.front(), square.points.back());
        // ElementsAre compares doubles exactly, so rounding noise has to go first.
        sides.push_back(std::round(sideOf(square) * 1e9) / 1e9);
    }
    // From 0.1 × 4 = 0.4 mm each square gains 1 mm, the spacing on both sides. The fifth would be
    // 4.4 mm, so it and its successors stay at 0.9 × 4 = 3.6 mm; squares repeated at the cap are
    // kept.
    EXPECT_THAT(sides, testing::ElementsAre(0.4, 1.4, 2.4, 3.4, 3.6, 3.6, 3.6, 3.6, 3.6, 3.6));
}

TEST(SquaresMode, ALightCellGetsOneSquareOnlyWhenWhiteIsDrawn)
{
    SquaresModeConfig config;
    config.grid_size = 1;
    const Image light = test_images::uniform(10, 10, {240, 240, 240, 255});
    EXPECT_TRUE(generate_squares_mode(light, config, 10, 10).empty());
    // A light cell now gets its smallest square, while pure white still gives none.
    config.skip_white = false;
    const std::vector<Path> one = generate_squares_mode(light, config, 10, 10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(sideOf(one[0]), 0.1 * 10, 1e-12);
    EXPECT_TRUE(
        generate_squares_mode(test_images::uniform(10, 10, kPatternModesWhite), config, 10, 10).empty());
}

TEST(PatternModes, UnusableSettingsGiveNothing)
{
    const Image black = test_images::uniform(20, 20, kPatternModesBlack);
    // Applies the change to a fresh default config, so an empty result can be put down to that one
    // setting.
    const auto spiral = [&](auto change) {
        SpiralModeConfig c;
        change(c);
        return generate_spiral_mode(black, c, 20, 20).size();
    };
    const auto squares = [&](auto change) {
        SquaresModeConfig c;
        change(c);
        return generate_squares_mode(black, c, 20, 20).size();
    };
    EXPECT_EQ(spiral([](SpiralModeConfig &c) { c.grid_size = 0; }), 0u);
    EXPECT_EQ(spiral([](SpiralModeConfig &c) { c.max_turns = 0; }), 0u);
    EXPECT_EQ(spiral([](SpiralModeConfig &c) { c.stroke_width = 0; }), 0u);
    EXPECT_EQ(spiral([](SpiralModeConfig &c) { c.min_turns = -1; }), 0u);
    EXPECT_EQ(squares([](SquaresModeConfig &c) { c.max_squares = 0; }), 0u);
    EXPECT_EQ(squares([](SquaresModeConfig &c) { c.min_size_ratio = c.max_size_ratio; }), 0u);
    EXPECT_EQ(squares([](SquaresModeConfig &c) { c.min_size_ratio = 0; }), 0u);
    EXPECT_EQ(generate_spiral_mode(Image(), SpiralModeConfig(), 20, 20).size(), 0u);
    EXPECT_EQ(generate_squares_mode(black, SquaresModeConfig(), 0, 20).size(), 0u);
    // More cells than pixels across: cells without pixels draw nothing.
    SpiralModeConfig fine;
    fine.grid_size = 40;
    const std::vector<Path> paths = generate_spiral_mode(black, fine, 20, 20);
    EXPECT_LT(paths.size(), 40u * 40u);
    EXPECT_FALSE(paths.empty());
}
