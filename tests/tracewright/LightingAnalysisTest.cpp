/*
 * Feeds the lighting analysis pictures whose figures can be worked out by hand and checks spread,
 * range, mean, contrast and the decision whether the light is flat. halves draws two greys side by
 * side and threshold sets the one config value that varies. The single-purpose functions run on
 * the same pictures as the full analysis, so the two ways to an answer have to agree.
 */
#include <gtest/gtest.h>

#include "TestImages.h"
#include "image/LightingAnalysis.h"

using namespace tracewright;
using image::LightingAnalysis;
using image::LightingAnalysisConfig;

namespace {

// Left half one grey, right half another.
Image halves(uint8_t left, uint8_t right)
{
    // The width of 8 is even, so both greys cover equally many pixels; the mean is then their
    // midpoint and the deviation half their difference.
    Image image = test_images::uniform(8, 4, {left, left, left, 255});
    for (int y = 0; y < image.height; ++y)
        for (int x = image.width / 2; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] = {right, right, right, 255};
    return image;
}

LightingAnalysisConfig threshold(double value)
{
    LightingAnalysisConfig config;
    config.std_dev_threshold = value;
    return config;
}

}  // namespace

TEST(LightingAnalysis, HalfBlackHalfWhiteSpreadsFully)
{
    const auto result = LightingAnalysis::analyze_lighting(halves(0, 255), threshold(30));
    // Each pixel is 127.5 from the mean. This is the deviation over all 32 pixels; dividing by 31
    // instead would give about 129.5.
    EXPECT_DOUBLE_EQ(result.std_dev, 127.5);
    EXPECT_DOUBLE_EQ(result.dynamic_range, 255.0);
    EXPECT_DOUBLE_EQ(result.mean_brightness, 127.5);
    EXPECT_DOUBLE_EQ(result.contrast, 1.0);
    EXPECT_FALSE(result.is_flat_lit);
    // 500 is cut to 100, which 127.5 still exceeds.
    EXPECT_FALSE(LightingAnalysis::is_flat_lit(halves(0, 255), threshold(500)));
}

TEST(LightingAnalysis, UniformGreyIsFlatWhateverTheThreshold)
{
    const Image grey = test_images::uniform(5, 5, {120, 120, 120, 255});
    // A deviation of 0 is flat even at threshold 0, where a strict 0 < 0 would fail, because the
    // threshold is raised to 5 first.
    for (double t : {0.0, 2.0, 30.0, 500.0}) {
        SCOPED_TRACE(t);
        const auto result = LightingAnalysis::analyze_lighting(grey, threshold(t));
        EXPECT_TRUE(result.is_flat_lit);
        EXPECT_EQ(result.std_dev, 0.0);
        EXPECT_EQ(result.dynamic_range, 0.0);
        EXPECT_EQ(result.contrast, 0.0);
        EXPECT_DOUBLE_EQ(result.mean_brightness, 120.0);
    }
}

// Two grey halves a distance 2·s apart have a standard deviation of exactly s.
TEST(LightingAnalysis, ThresholdIsClampedAndStrict)
{
    struct Case
    {
        uint8_t left, right;
        double threshold;
        bool flat;
    };
    const Case cases[] = {
        {100, 108, 2.0, true},  // std 4: a threshold of 2 acts as 5
        {100, 112, 2.0, false},  // std 6
        {100, 160, 30.0, false},  // std exactly 30 is not flat
        {100, 158, 30.0, true},  // std 29
        {0, 198, 500.0, true},  // std 99: 500 acts as 100
        {0, 202, 500.0, false},  // std 101
    };
    for (const Case &c : cases) {
        // uint8_t would print as a character without the int().
        SCOPED_TRACE(testing::Message() << int(c.left) << "/" << int(c.right) << " at " << c.threshold);
        const Image image = halves(c.left, c.right);
        EXPECT_DOUBLE_EQ(LightingAnalysis::compute_histogram_std_dev(image), (c.right - c.left) / 2.0);
        EXPECT_EQ(LightingAnalysis::is_flat_lit(image, threshold(c.threshold)), c.flat);
        EXPECT_EQ(LightingAnalysis::analyze_lighting(image, threshold(c.threshold)).is_flat_lit, c.flat);
    }
}

TEST(LightingAnalysis, GreyUsesLumaWeightsAndIgnoresAlpha)
{
    Image image;
    image.width = 3;
    image.height = 1;
    image.pixels = {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    const cv::Mat grey = LightingAnalysis::to_grayscale(image);
    ASSERT_EQ(grey.type(), CV_8UC1);
    ASSERT_EQ(grey.rows, 1);
    ASSERT_EQ(grey.cols, 3);
    // 0.299 × 255 = 76.2, 0.587 × 255 = 149.7 and 0.114 × 255 = 29.1, rounded to the nearest.
    EXPECT_EQ(grey.at<uint8_t>(0, 0), 76);
    EXPECT_EQ(grey.at<uint8_t>(0, 1), 150);
    EXPECT_EQ(grey.at<uint8_t>(0, 2), 29);

    const cv::Mat histogram = LightingAnalysis::compute_histogram(grey);
    ASSERT_EQ(histogram.rows, 256);
    EXPECT_EQ(histogram.at<float>(76), 1.0f);
    EXPECT_EQ(cv::sum(histogram)[0], 3.0);
    EXPECT_DOUBLE_EQ(LightingAnalysis::compute_dynamic_range(image), 150.0 - 29.0);
}

TEST(LightingAnalysis, ImageWithoutPixelsGivesTheZeroResult)
{
    // Width and height promise 16 pixels that are not there, so the test for an empty image has to
    // look at the pixel list.
    Image missing;
    missing.width = 4;
    missing.height = 4;  // no pixels to go with the size
    for (const Image &image : {Image {}, missing}) {
        EXPECT_TRUE(LightingAnalysis::to_grayscale(image).empty());
        const auto result = LightingAnalysis::analyze_lighting(image, threshold(30));
        // An image without pixels does not count as flat, unlike the even grey above, whose
        // deviation is also 0.
        EXPECT_FALSE(result.is_flat_lit);
        EXPECT_EQ(result.std_dev, 0.0);
        EXPECT_EQ(result.dynamic_range, 0.0);
        EXPECT_EQ(result.mean_brightness, 0.0);
        EXPECT_EQ(result.contrast, 0.0);
        EXPECT_FALSE(LightingAnalysis::is_flat_lit(image, threshold(30)));
        EXPECT_EQ(LightingAnalysis::compute_contrast_metric(image), 0.0);
    }
}
