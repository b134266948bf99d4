/*
 * Checks the arithmetic that turns a region's widths into statistics, a class, a confidence, a
 * number of infill passes and a brush suggestion. The tests pass literal numbers straight to the
 * functions, so no image is involved. Their tables concentrate on the values where one answer
 * gives way to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tracewright/analysis/RegionClassifier.h"
#include "analysis/Statistics.h"

using namespace tracewright::analysis;

TEST(WidthStatistics, SummarisesSamples)
{
    const Statistics four = Statistics::calculate({4, 1, 3, 2});
    EXPECT_EQ(four.min, 1.0);
    EXPECT_EQ(four.max, 4.0);
    EXPECT_EQ(four.mean, 2.5);
    // The squared deviations from 2.5 add up to 5; dividing by the count of 4, not by 3, gives
    // 1.25.
    EXPECT_DOUBLE_EQ(four.std_dev, std::sqrt(1.25));
    EXPECT_EQ(four.median, 2.5);
    EXPECT_EQ(Statistics::calculate({5, 1, 3}).median, 3.0);
    const Statistics none = Statistics::calculate({});
    EXPECT_EQ(none.min + none.max + none.mean + none.std_dev + none.median, 0.0);
}

TEST(RegionClassifier, ClassFollowsTheMeanWidthInBrushWidths)
{
    WidthAnalysisConfig config;
    config.single_stroke_factor = 2.0;
    config.multi_stroke_factor = 4.5;
    struct Case
    {
        double mean;
        RegionType expected;
    };
    // With a brush of 2 the classes change at 2, 4 and 9, that is 1, 2 and 4.5 brushes. A mean
    // exactly on an edge belongs to the wider class.
    const Case cases[]
        = {{1.9, RegionType::TOO_SMALL}, {2.0, RegionType::SINGLE_STROKE}, {3.9, RegionType::SINGLE_STROKE},
            {4.0, RegionType::MULTI_STROKE}, {5.0, RegionType::MULTI_STROKE}, {9.0, RegionType::INFILL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mean);
        // min and max play no part.
        EXPECT_EQ(RegionClassifier::classify_by_width(0.0, c.mean, 100.0, 2.0, config), c.expected);
    }
}

TEST(RegionClassifier, ConfidenceDropsWithSpreadAndNearClassEdges)
{
    struct Case
    {
        RegionType type;
        double min, mean, max;
        double expected;
    };
    // Half the spread, (max - min) / mean, comes off 1: widths 2, 5, 8 give 1 - 1.2 / 2 = 0.4.
    // Without spread, a mean outside the given class's band leaves 0.8.
    const Case cases[] = {
        {RegionType::MULTI_STROKE, 2, 5, 8, 0.4},  // spread 1.2; mean inside 4 … 9
        {RegionType::MULTI_STROKE, 10, 10, 10, 0.8},  // above 4.5 brushes
        {RegionType::MULTI_STROKE, 3, 3, 3, 0.8},  // below 2 brushes
        {RegionType::SINGLE_STROKE, 3, 3, 3, 1.0}, {RegionType::SINGLE_STROKE, 5, 5, 5, 0.8},
        {RegionType::INFILL, 8, 8, 8, 0.8}, {RegionType::INFILL, 10, 10, 10, 1.0},
        {RegionType::TOO_SMALL, 1, 1.5, 2, 1.0 - 0.5 / 1.5},  // spread 2/3
        {RegionType::UNCLASSIFIED, 0, 1, 5, 0.0},  // spread 5: limited to 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mean);
        EXPECT_NEAR(
            RegionClassifier::calculate_confidence(c.type, c.min, c.mean, c.max, 2.0), c.expected, 1e-12);
    }
}

TEST(RegionClassifier, InfillPassesCoverTheWidth)
{
    struct Case
    {
        double width, brush, overlap;
        int expected;
    };
    // Part passes round up, so a width of 0.1 still needs one. Raising the overlap from 0.5 to
    // 0.75 doubles the passes, an overlap of 1 or more gives a single pass, and a huge quotient
    // stops at the largest int.
    const Case cases[] = {{10, 2, 0.5, 5}, {0.1, 2, 0.5, 1}, {0, 2, 0.5, 0}, {10, 0, 0.5, 0}, {-1, 2, 0.5, 0},
        {10, 2, 0.75, 10}, {10, 2, 1.0, 1}, {10, 2, 3.0, 1}, {1e300, 1, 0, 2147483647}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(RegionClassifier::calculate_infill_paths(c.width, c.brush, c.overlap), c.expected);
    }
}

TEST(RegionClassifier, SuggestsTheBrushNearestAThirdOfTheMeanWidth)
{
    WidthAnalysisResult result;
    result.mean_width = 9.0;
    EXPECT_EQ(RegionClassifier::suggest_optimal_brush(result, {2, 4, 3.5}), 3.5);
    // The target is 9 / 3 = 3, and 2 and 4 are equally near: the first one listed wins. Without
    // candidates the target itself comes back.
    EXPECT_EQ(RegionClassifier::suggest_optimal_brush(result, {2, 4}), 2.0);
    EXPECT_EQ(RegionClassifier::suggest_optimal_brush(result, {}), 3.0);
}
