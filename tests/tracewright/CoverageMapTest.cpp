#include <gtest/gtest.h>

#include <stdexcept>

#include "tracewright/image/CoverageMap.h"

using tracewright::image::CoverageMap;

TEST(CoverageMap, GridFromBrushAndSpacing)
{
    struct Case
    {
        int width, height;
        double brush, spacing, cell;
        int gridWidth, gridHeight, threshold;
    };
    const Case cases[] = {
        {100, 50, 6, 3, 3.0, 34, 17, 3},
        {100, 50, 1, 3, 1.0, 100, 50, 2},  // cells never below a pixel
        {100, 50, 10, 10, 5.0, 20, 10, 2},
        {100, 50, 10, 2, 5.0, 20, 10, 6},
        {0, 0, 4, 2, 2.0, 0, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "brush " << c.brush << ", spacing " << c.spacing);
        const CoverageMap map(c.width, c.height, c.brush, c.spacing);
        EXPECT_EQ(map.cell_size(), c.cell);
        EXPECT_EQ(map.grid_width(), c.gridWidth);
        EXPECT_EQ(map.grid_height(), c.gridHeight);
        EXPECT_EQ(map.base_threshold(), c.threshold);
    }
}

TEST(CoverageMap, RefusesAGridOverTheCellLimit)
{
    try {
        CoverageMap map(20000, 20000, 2.0, 1.0);
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(),
            "Coverage grid too large (400000000 cells). Maximum supported: 100000000 cells. Consider using a "
            "larger "
            "brush width or smaller image resolution.");
    }
}

TEST(CoverageMap, DarknessRaisesTheSaturationThreshold)
{
    CoverageMap light(100, 50, 6.0, 3.0);
    CoverageMap dark(100, 50, 6.0, 3.0, cv::Mat(50, 100, CV_32FC1, cv::Scalar(1.0F)));
    // A density of another size is stretched over the region.
    CoverageMap stretched(100, 50, 6.0, 3.0, cv::Mat(5, 10, CV_32FC1, cv::Scalar(1.0F)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(light.is_covered(40.0F, 20.0F));
        light.mark_covered(40.0F, 20.0F);
        dark.mark_covered(40.0F, 20.0F);
        stretched.mark_covered(40.0F, 20.0F);
    }
    EXPECT_TRUE(light.is_covered(40.0F, 20.0F));
    EXPECT_TRUE(light.is_covered(43.0F, 23.0F));  // the neighbouring cells took a count too
    EXPECT_FALSE(light.is_covered(47.0F, 20.0F));
    EXPECT_FALSE(dark.is_covered(40.0F, 20.0F));  // threshold 6
    EXPECT_FALSE(stretched.is_covered(40.0F, 20.0F));
    for (int i = 0; i < 3; ++i)
        dark.mark_covered(40.0F, 20.0F);
    EXPECT_TRUE(dark.is_covered(40.0F, 20.0F));
}

TEST(CoverageMap, QueriesAtAndBeyondTheEdges)
{
    CoverageMap map(100, 50, 6.0, 3.0);
    EXPECT_TRUE(map.is_covered(-100.0F, -100.0F));
    EXPECT_TRUE(map.has_clearance(-100.0F, -100.0F));
    EXPECT_TRUE(map.is_covered(1.0e30F, 5.0F));
    EXPECT_EQ(map.overlap_fraction({}), 1.0);
    EXPECT_EQ(map.average_coverage({}), 0.0);

    // The corner block has 4 cells in the grid; all four saturated leave no clearance.
    EXPECT_TRUE(map.has_clearance(0.0F, 0.0F));
    for (int i = 0; i < 3; ++i)
        map.mark_covered(0.0F, 0.0F);
    EXPECT_FALSE(map.has_clearance(0.0F, 0.0F));
    // One cell of the block still open is clearance enough.
    EXPECT_TRUE(map.has_clearance(5.0F, 5.0F));
    EXPECT_EQ(map.count_overlapping_points({{0, 0}, {5, 5}, {8, 8}, {-1, -4}}), 3);
    EXPECT_EQ(map.overlap_fraction({{0, 0}, {8, 8}}), 0.5);
    EXPECT_EQ(map.average_coverage({{0, 0}, {8, 8}, {-9, 0}}), 1.0);
}

TEST(CoverageMap, StreamlinesAreMarkedEveryHalfBrushWidth)
{
    // Points one pixel apart, brush 6: marks at x = 0, 4 and 7 (the length
    // reaches 3 before points 4 and 7); the last point is not marked.
    CoverageMap map(100, 50, 6.0, 3.0);
    std::vector<cv::Point2f> line;
    for (int x = 0; x < 10; ++x)
        line.emplace_back(static_cast<float>(x), 10.0F);
    map.mark_streamline(line);
    const int expected[] = {2, 3, 2, 1, 0};  // cells 0 … 4 of row 3
    for (int cell = 0; cell < 5; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(map.average_coverage({{cell * 3.0F + 1.0F, 10.0F}}), expected[cell]);
    }
    map.mark_streamline({});
}
