/*
 * Checks the pictures drawn from width analysis: a heatmap, skeleton dots and a map of region
 * classes. Tiny inputs are drawn and single pixels compared, with colours in OpenCV's order of
 * blue, green, red.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tracewright/analysis/WidthVisualization.h"

using namespace tracewright::analysis;

namespace {

cv::Vec3b jet(uchar value)
{
    // Colours one pixel with OpenCV itself, so the expected heatmap colours are not written out as
    // constants.
    cv::Mat one(1, 1, CV_8U, cv::Scalar(value));
    cv::Mat colored;
    cv::applyColorMap(one, colored, cv::COLORMAP_JET);
    return colored.at<cv::Vec3b>(0, 0);
}

}  // namespace

TEST(WidthVisualization, HeatmapStretchesTheMapToItsOwnRange)
{
    const cv::Mat map = (cv::Mat_<float>(1, 3) << 2.0F, 4.0F, 6.0F);
    // The map runs from 2 to 6, so 2 becomes 0 and 6 becomes 255 whichever maximum width is
    // passed.
    for (const double maxWidth : {1.0, 100.0}) {
        const cv::Mat heat = WidthVisualization::create_width_heatmap(map, maxWidth);
        ASSERT_EQ(heat.type(), CV_8UC3);
        EXPECT_EQ(heat.at<cv::Vec3b>(0, 0), jet(0));
        EXPECT_EQ(heat.at<cv::Vec3b>(0, 2), jet(255));
    }
    EXPECT_TRUE(WidthVisualization::create_width_heatmap(cv::Mat(), 1.0).empty());
}

TEST(WidthVisualization, SkeletonDotsAreGreenOrGradedByWidth)
{
    const cv::Mat grey(20, 20, CV_8U, cv::Scalar(200));
    // Both widths are 2, so there is no range to grade by and the dots stay green although
    // colouring is requested.
    const std::vector<SkeletonPoint> even {{5.7F, 5.2F, 1, 2}, {12, 12, 1, 2}};
    const cv::Mat plain = WidthVisualization::draw_skeleton(grey, even, true);
    ASSERT_EQ(plain.type(), CV_8UC3);
    EXPECT_EQ(plain.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 255, 0));  // centre cut toward zero
    EXPECT_EQ(plain.at<cv::Vec3b>(6, 5), cv::Vec3b(0, 255, 0));  // radius 1
    EXPECT_EQ(plain.at<cv::Vec3b>(0, 0), cv::Vec3b(200, 200, 200));

    const std::vector<SkeletonPoint> graded {{3, 3, 1, 2}, {10, 10, 2, 3}, {16, 16, 3, 6}};
    const cv::Mat colored = WidthVisualization::draw_skeleton(grey, graded, true);
    EXPECT_EQ(colored.at<cv::Vec3b>(3, 3), cv::Vec3b(255, 0, 0));
    // Width 3 between 2 and 6 gives (3 - 2) / (6 - 2) = 0.25. Red is 255 × 0.25 and blue 255 ×
    // 0.75, both cut to whole numbers.
    EXPECT_EQ(colored.at<cv::Vec3b>(10, 10), cv::Vec3b(191, 0, 63));  // c = 0.25
    EXPECT_EQ(colored.at<cv::Vec3b>(16, 16), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(
        WidthVisualization::draw_skeleton(grey, graded, false).at<cv::Vec3b>(16, 16), cv::Vec3b(0, 255, 0));
}

TEST(WidthVisualization, ClassificationColoursByLabel)
{
    // A label is an index into the type list. -1 and 7 lie outside its five entries and stay
    // black.
    const cv::Mat labels = (cv::Mat_<int>(1, 7) << 0, 1, 2, -1, 7, 3, 4);
    const std::vector<RegionType> types {RegionType::SINGLE_STROKE, RegionType::MULTI_STROKE,
        RegionType::INFILL, RegionType::TOO_SMALL, RegionType::UNCLASSIFIED};
    const cv::Mat picture = WidthVisualization::visualize_classifications(labels, types);
    const cv::Vec3b expected[]
        = {{255, 0, 0}, {0, 255, 255}, {0, 255, 0}, {0, 0, 0}, {0, 0, 0}, {128, 128, 128}, {0, 0, 255}};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(picture.at<cv::Vec3b>(0, x), expected[x]) << x;

    // With three types, label 3 falls outside the list too and turns from grey to black.
    const std::vector<RegionType> three(3, RegionType::INFILL);
    const cv::Mat short_list = WidthVisualization::visualize_classifications(labels, three);
    EXPECT_EQ(short_list.at<cv::Vec3b>(0, 3), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(short_list.at<cv::Vec3b>(0, 4), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(short_list.at<cv::Vec3b>(0, 5), cv::Vec3b(0, 0, 0));
    // A value outside the named types is drawn black as well.
    const std::vector<RegionType> unknown {static_cast<RegionType>(9)};
    EXPECT_EQ(WidthVisualization::visualize_classifications(labels, unknown).at<cv::Vec3b>(0, 0),
        cv::Vec3b(0, 0, 0));
}
