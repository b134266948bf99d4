/*
 * Tests how an image is split into flat, gradient and edge regions by its gradient magnitude, and
 * how that split steers the mapping of colours onto a palette. The magnitude is computed first,
 * two thresholds turn it into classes, and the quantisation treats a cell according to its class.
 * A second group covers the OpenCV-based edge strength map, which is scaled to its own maximum and
 * then graded by a high and a low threshold. Synthetic step images make the expected magnitudes
 * easy to work out by hand.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "TestImages.h"
#include "image/EdgeStrengthGrading.h"
#include "image/GradientMaps.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

// Black left of step_at and white from that column on, so the single vertical edge lies between
// step_at - 1 and step_at.
Image step_image(int width, int height, int step_at)
{
    Image image = test_images::uniform(width, height, {0, 0, 0, 255});
    for (int y = 0; y < height; ++y)
        for (int x = step_at; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] = {255, 255, 255, 255};
    return image;
}

}  // namespace

TEST(GradientMaps, MagnitudeIsComputedOnlyInsideTheBorder)
{
    // A 3 × 3 image has one interior pixel; 2 pixels across has none.
    Image small = step_image(3, 3, 2);
    // The white right column gives the centre pixel a Sobel response of (1 + 2 + 1) × 255 per
    // channel. The other eight pixels lack a full neighbourhood and stay 0.
    const GradientField field = computeGradientMagnitude(small);
    ASSERT_EQ(field.size(), 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(field[y][x] > 0.0f, x == 1 && y == 1) << x << "," << y;
    EXPECT_FLOAT_EQ(field[1][1], 1.0f);  // 4 × 255 / 765 capped at 1

    // With two pixels across, each pixel touches the border, so the field is zero despite the step
    // in the image.
    for (const GradientField &flat :
        {computeGradientMagnitude(step_image(2, 6, 1)), computeGradientMagnitude(step_image(6, 2, 3))})
        for (const auto &row : flat)
            for (const float v : row)
                EXPECT_EQ(v, 0.0f);
}

TEST(GradientMaps, ThresholdsBoundTheClassesFromBelow)
{
    // A value equal to a threshold belongs to the class above it.
    Image image = test_images::uniform(3, 3, {0, 0, 0, 255});
    const auto set_column = [&](int x, uint8_t grey) {
        for (int y = 0; y < 3; ++y)
            image.pixels[static_cast<size_t>(y) * 3 + x] = {grey, grey, grey, 255};
    };
    set_column(2, 255);
    // The threshold is taken from the computed value, so the equality cases below compare
    // identical floats and do not depend on rounding.
    const float interior = computeGradientMagnitude(image)[1][1];
    // The centre equals the edge threshold and becomes an edge; the corner's magnitude of 0 is
    // below 0.1 and stays flat.
    const RegionMap at_value = classifyImageRegions(image, 0.1f, interior);
    EXPECT_EQ(at_value.regions[1][1], image::RegionType::EDGE);
    EXPECT_EQ(at_value.regions[0][0], image::RegionType::FLAT);
    // Magnitudes are capped at 1, so an edge threshold of 2 cannot be reached. This leaves the
    // flat threshold alone to decide: equal gives gradient, 0.01 above gives flat.
    EXPECT_EQ(classifyImageRegions(image, interior, 2.0f).regions[1][1], image::RegionType::GRADIENT);
    EXPECT_EQ(classifyImageRegions(image, interior + 0.01f, 2.0f).regions[1][1], image::RegionType::FLAT);
    EXPECT_EQ(at_value.width, 3);
    EXPECT_EQ(at_value.height, 3);
}

TEST(GradientMaps, GradientCellsBlendTheTwoNearestPaletteColours)
{
    // Thresholds 0 and 2 make every cell a gradient cell.
    GradientAwareQuantizationConfig config;
    // Even a magnitude of 0 is not below 0, so a one-cell grid, which is all border, still counts
    // as gradient.
    config.flat_threshold = 0.0f;
    config.edge_threshold = 2.0f;
    config.dither_edges = false;
    const std::vector<Color> palette {{10, 20, 30, 255}, {21, 31, 30, 255}, {250, 250, 250, 255}};
    // (21, 20, 30) lies 11 from each of the first two: their mean, truncated,
    // with the cell's own alpha.
    const ColorGrid midway {{{21, 20, 30, 77}}};
    // Equal weights give red (10 + 21) / 2 = 15.5 and green (20 + 31) / 2 = 25.5, cut to 15 and
    // 25. Rounding would give 16 and 26.
    EXPECT_EQ(applyGradientAwareQuantization(midway, palette, config)[0][0], (Color {15, 25, 30, 77}));
    // On a palette colour the weight is 1: that colour, with the cell's alpha.
    const ColorGrid on_palette {{{250, 250, 250, 9}}};
    EXPECT_EQ(applyGradientAwareQuantization(on_palette, palette, config)[0][0], (Color {250, 250, 250, 9}));
    // Only with both distances 0 (a one-colour palette) is the colour taken whole.
    EXPECT_EQ(applyGradientAwareQuantization(on_palette, {palette[2]}, config)[0][0], palette[2]);
}

TEST(GradientMaps, QuantisationKeepsWhatTheSwitchesKeep)
{
    const Image image = test_images::disc(12, 12);
    // Rebuilds the flat pixel array as rows of 12, because the quantisation takes a grid while the
    // region classifier below takes an image.
    ColorGrid grid(12);
    for (int y = 0; y < 12; ++y)
        grid[y].assign(image.pixels.begin() + y * 12, image.pixels.begin() + (y + 1) * 12);
    const std::vector<Color> palette {{0, 0, 0, 255}, {255, 255, 255, 255}};
    // With these switches both flats and edges keep their source colours, and the gradient cells
    // must come through unchanged as well.
    GradientAwareQuantizationConfig keep {0.05f, 0.25f, true, true, false};
    EXPECT_EQ(applyGradientAwareQuantization(grid, palette, keep), grid);
    EXPECT_TRUE(applyGradientAwareQuantization({}, palette, keep).empty());
    // An empty palette offers nothing to map onto, so the grid is returned as it was.
    EXPECT_EQ(applyGradientAwareQuantization(grid, {}, GradientAwareQuantizationConfig()), grid);

    // Dithered edges and quantised flats are palette colours; flats far from
    // any edge are the nearest colour.
    const ColorGrid q = applyGradientAwareQuantization(grid, palette, {0.05f, 0.25f, false, false, true});
    // Uses the same two thresholds as the quantisation above, so these regions tell which branch a
    // cell went through.
    const RegionMap regions = classifyImageRegions(image, 0.05f, 0.25f);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Gradient cells are left out because they may be blends of two palette colours, which
            // need not be in the palette.
            if (regions.regions[y][x] != image::RegionType::GRADIENT)
                EXPECT_TRUE(q[y][x] == palette[0] || q[y][x] == palette[1]) << x << "," << y;
        }
    }
    // The corner is a border cell with magnitude 0, hence flat, and its nearest palette colour is
    // white.
    EXPECT_EQ(q[0][0], palette[1]);
}

TEST(GradientMaps, EdgeStrengthSpansZeroToOne)
{
    EXPECT_TRUE(computeEdgeStrengthMap(cv::Mat()).empty());
    // A uniform image has a maximum strength of 0. The map must come out as zeros, not as the NaN
    // of a division by that maximum; countNonZero would count a NaN.
    const cv::Mat flat = computeEdgeStrengthMap(test_images::uniform(8, 8, {90, 90, 90, 255}));
    ASSERT_EQ(flat.type(), CV_32FC1);
    EXPECT_EQ(cv::countNonZero(flat), 0);

    const cv::Mat step = computeEdgeStrengthMap(step_image(8, 6, 4));
    double lo = 0, hi = 0;
    cv::minMaxLoc(step, &lo, &hi);
    EXPECT_EQ(step.size(), cv::Size(8, 6));
    EXPECT_DOUBLE_EQ(hi, 1.0);
    // Matrix access is row first: this is column 3, the last black one, whose right neighbour is
    // white. Column 0 has equal neighbours and stays 0.
    EXPECT_FLOAT_EQ(step.at<float>(2, 3), 1.0f);
    EXPECT_FLOAT_EQ(step.at<float>(2, 0), 0.0f);
}

TEST(GradientMaps, EdgeGradesBetweenTheThresholds)
{
    struct Case
    {
        float strength;
        float graded;
    };
    // From the high threshold up the grade is 1. Between the thresholds it climbs from 0.5 to 1:
    // 0.4 is halfway from 0.2 to 0.6 and gives 0.75. Below the low threshold it falls to 0 in
    // proportion: 0.1 / 0.2 × 0.5 = 0.25.
    const Case cases[] {{0.6f, 1.0f}, {0.9f, 1.0f}, {0.4f, 0.75f}, {0.2f, 0.5f}, {0.1f, 0.25f}, {0.0f, 0.0f}};
    cv::Mat strength(1, static_cast<int>(std::size(cases)), CV_32FC1);
    for (size_t i = 0; i < std::size(cases); ++i)
        strength.at<float>(0, static_cast<int>(i)) = cases[i].strength;
    const cv::Mat graded = grade_edge_strength(strength, 0.6f, 0.2f);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(graded.at<float>(0, static_cast<int>(i)), cases[i].graded, 1e-6) << cases[i].strength;

    // A uniform single-channel 8-bit matrix is accepted directly and has no edges to grade.
    const cv::Mat step = classifyEdgeStrength(cv::Mat(6, 8, CV_8UC1, cv::Scalar(7)), 0.6f, 0.2f);
    EXPECT_EQ(cv::countNonZero(step), 0);
    EXPECT_TRUE(classifyEdgeStrength(cv::Mat(), 0.6f, 0.2f).empty());
}
