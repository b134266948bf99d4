/*
 * Runs superpixel merging, colour averaging, smoothing, polygon extraction and adaptive SLIC on
 * small synthetic images whose results can be worked out by hand. The merge tests build a strip of
 * labelled bands, pass it to the code under test and read back the first row of labels. The
 * adaptive tests instead compare whole label images with those of a plain SLICSegmenter given the
 * equivalent settings, so they rely on segmentation being repeatable for the same image and
 * config.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "segmentation/AdaptiveSLIC.h"
#include "segmentation/SuperpixelProcessor.h"
#include "tracewright/segmentation/SLICSegmenter.h"

using namespace tracewright::segmentation;

namespace {

bool sameLabels(const cv::Mat &a, const cv::Mat &b)
{
    // The size test must come first: comparing matrices of different sizes throws in OpenCV, and
    // the short circuit turns that case into a plain false.
    return a.size() == b.size() && cv::countNonZero(a != b) == 0;
}

// A strip of vertical bands, one label per band, with the given pixel counts
// and grey mean colours; neighbours are the adjacent bands.
SegmentationResult bands(const std::vector<int> &widths, const std::vector<float> &greys)
{
    SegmentationResult result;
    int cols = 0;
    for (const int w : widths)
        cols += w;
    // The strip is two rows high, so pixel counts are twice the widths: widths {1, 1, 5} give
    // counts 2, 2 and 10 over seven columns.
    result.labels = cv::Mat(2, cols, CV_32S);
    int x = 0;
    const int n = static_cast<int>(widths.size());
    for (int i = 0; i < n; ++i) {
        result.labels.colRange(x, x + widths[i]).setTo(i);
        x += widths[i];
        Superpixel sp;
        sp.id = i;
        sp.pixel_count = 2 * widths[i];
        sp.mean_color = cv::Vec3f::all(greys[i]);
        // The lower neighbour is pushed before the higher one, which keeps the list ascending; the
        // tie case below depends on that order.
        if (i > 0)
            sp.neighbors.push_back(i - 1);
        if (i + 1 < n)
            sp.neighbors.push_back(i + 1);
        result.superpixels.push_back(sp);
    }
    result.num_superpixels = n;
    result.success = true;
    return result;
}

// One row stands for the whole strip because both rows carry the same labels. The matrix must be
// CV_32S for the int pointer to be valid.
std::vector<int> firstRow(const cv::Mat &labels)
{
    return std::vector<int>(labels.ptr<int>(0), labels.ptr<int>(0) + labels.cols);
}

cv::Mat noise(int rows, int cols)
{
    cv::Mat image(rows, cols, CV_8UC3);
    // The fixed seed makes the pixels identical on every run for a given size. The upper bound of
    // fill is exclusive, so 256 still allows 255.
    cv::RNG rng(7);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

}  // namespace

TEST(SuperpixelMerge, SmallSegmentsJoinTheirNearestNeighbourWithoutFollowingChains)
{
    struct Case
    {
        const char *name;
        std::vector<int> widths;
        std::vector<float> greys;
        // Compared with pixel counts, not widths: with a minimum of 3, a band of width 1 has 2
        // pixels and is small, while one of width 3 has 6 and is not.
        int minimum;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"minimum 0 changes nothing", {1, 2, 3}, {0, 5, 9}, 0, {0, 1, 1, 2, 2, 2}},
        // 0 (small) picks 1, 1 (small) picks 2: 0's pixels end as 1, 1's as 2.
        {"chain not followed", {1, 1, 5}, {0, 3, 4}, 3, {1, 2, 2, 2, 2, 2, 2}},
        // Equal distances: the first neighbour in ascending order wins.
        {"tie keeps the lower neighbour", {3, 1, 3}, {10, 20, 30}, 3, {0, 0, 0, 0, 2, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SegmentationResult result = bands(c.widths, c.greys);
        SLICSegmenter::merge_small_segments(result, c.minimum);
        EXPECT_EQ(firstRow(result.labels), c.expected);
        // Merging rewrites only the label image. In the tie case label 1 disappears from the
        // pixels, yet the count and the list still hold three entries.
        EXPECT_EQ(result.num_superpixels, static_cast<int>(c.widths.size()));
        EXPECT_EQ(result.superpixels.size(), c.widths.size());
    }
    // Without neighbours a small superpixel keeps its label.
    SegmentationResult alone = bands({2}, {0});
    SLICSegmenter::merge_small_segments(alone, 100);
    EXPECT_EQ(firstRow(alone.labels), (std::vector<int> {0, 0}));
}

TEST(SuperpixelMerge, SimilarNeighboursMapToTheSmallerLabelInOnePass)
{
    // 0 ~ 1 and 1 ~ 2 under the threshold: the later pair overwrites, so 0 stays apart.
    const SegmentationResult input = bands({2, 2, 2}, {0, 5, 10});
    // Adjacent greys differ by 5 in each of three channels, a Euclidean distance of 5√3 ≈ 8.66,
    // just under 9. Pair (0, 1) first maps 1 to 0, then pair (1, 2) maps both 1 and 2 to 1.
    const SegmentationResult merged = SuperpixelProcessor::merge_similar_superpixels(input, 9.0);
    EXPECT_EQ(firstRow(merged.labels), (std::vector<int> {0, 0, 1, 1, 1, 1}));
    // Copying a cv::Mat shares its pixels, so this catches a merge that writes through to its
    // input.
    EXPECT_EQ(firstRow(input.labels), (std::vector<int> {0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(merged.num_superpixels, 3);

    const SegmentationResult untouched = SuperpixelProcessor::merge_similar_superpixels(input, 0.0);
    EXPECT_TRUE(sameLabels(untouched.labels, input.labels));
}

TEST(SuperpixelMeanColors, AveragesChannelsPerLabel)
{
    cv::Mat image(2, 2, CV_8UC3);
    image.at<cv::Vec3b>(0, 0) = {1, 2, 3};
    image.at<cv::Vec3b>(0, 1) = {2, 4, 6};
    image.at<cv::Vec3b>(1, 0) = {9, 9, 9};
    image.at<cv::Vec3b>(1, 1) = {200, 200, 200};
    // Label -1 belongs to no superpixel, so the bright pixel must not affect a mean. Label 2 has
    // no pixels and must yield zero rather than a division by zero.
    cv::Mat labels = (cv::Mat_<int>(2, 2) << 0, 0, 1, -1);
    const std::vector<cv::Vec3f> colors = SLICSegmenter::calculate_mean_colors(image, labels, 3);
    ASSERT_EQ(colors.size(), 3U);
    EXPECT_EQ(colors[0], cv::Vec3f(1.5F, 3.0F, 4.5F));
    EXPECT_EQ(colors[1], cv::Vec3f(9.0F, 9.0F, 9.0F));
    EXPECT_EQ(colors[2], cv::Vec3f(0.0F, 0.0F, 0.0F));
    EXPECT_TRUE(SLICSegmenter::calculate_mean_colors(image, labels, 0).empty());
    EXPECT_THROW(SLICSegmenter::calculate_mean_colors(image, labels, -1), std::length_error);
}

TEST(SuperpixelSmoothing, MedianOfIntegerLabelsKeepsTheirValues)
{
    const int big = (1 << 24) - 1;  // still exact through the float copy
    for (const int aperture : {3, 5}) {
        SCOPED_TRACE(aperture);
        cv::Mat labels(9, 9, CV_32S, cv::Scalar(big));
        // 70000 does not fit in 16 bits, so a narrower intermediate copy would change it.
        labels.colRange(5, 9).setTo(70000);
        labels.at<int>(2, 2) = 4;  // a lone speck
        const cv::Mat smoothed = SuperpixelProcessor::smooth_boundaries(labels, aperture);
        ASSERT_EQ(smoothed.type(), CV_32S);
        EXPECT_EQ(smoothed.at<int>(2, 2), big);
        EXPECT_EQ(smoothed.at<int>(4, 0), big);
        EXPECT_EQ(smoothed.at<int>(4, 8), 70000);
    }
    cv::Mat labels(9, 9, CV_32S, cv::Scalar(1));
    // OpenCV's median filter takes float images only with apertures 3 and 5; larger ones need
    // 8-bit data, which is why the byte labels below accept 7.
    EXPECT_THROW(SuperpixelProcessor::smooth_boundaries(labels, 7), cv::Exception);
    cv::Mat bytes(9, 9, CV_8U, cv::Scalar(3));
    EXPECT_EQ(SuperpixelProcessor::smooth_boundaries(bytes, 7).at<uchar>(4, 4), 3);
}

TEST(SuperpixelPolygon, RectangleGivesItsFourCorners)
{
    cv::Mat labels(10, 12, CV_32S, cv::Scalar(0));
    // The rectangle covers columns 2 to 6 and rows 3 to 6, so the expected corners are the last
    // pixels inside it, not one past the edge.
    labels(cv::Rect(2, 3, 5, 4)).setTo(7);
    const std::vector<cv::Point> polygon = SuperpixelProcessor::superpixel_to_polygon(labels, 7);
    ASSERT_EQ(polygon.size(), 4U);
    // Each corner is searched for, leaving the polygon's starting point and direction open.
    for (const cv::Point corner : {cv::Point(2, 3), cv::Point(6, 3), cv::Point(6, 6), cv::Point(2, 6)})
        EXPECT_NE(std::find(polygon.begin(), polygon.end(), corner), polygon.end()) << corner;
    EXPECT_TRUE(SuperpixelProcessor::superpixel_to_polygon(labels, 9).empty());
}

// A float ramp of slope a has gradient 8a inside and 0 on the two reflected
// edge columns: mean 6.4a over ten columns, so 3.125 and 7.8125 hit 20 and 50.
TEST(AdaptiveSlic, CompactnessFollowsTheMeanGradient)
{
    struct Case
    {
        float slope;
        double compactness;
    };
    // Both boundary slopes are exact in binary, so means of exactly 20 and 50 stay in the lower
    // band: the comparison is strict. Slope 3.2 gives 20.48 and drops to 20.0; slope 8 gives 51.2
    // and drops to 10.0.
    for (const Case c : {Case {0.0F, 40.0}, Case {3.125F, 40.0}, Case {3.2F, 20.0}, Case {7.8125F, 20.0},
             Case {8.0F, 10.0}}) {
        SCOPED_TRACE(c.slope);
        cv::Mat ramp(6, 10, CV_32F);
        for (int x = 0; x < 10; ++x)
            ramp.col(x).setTo(c.slope * static_cast<float>(x));
        const SLICConfig config = AdaptiveSLIC::determine_optimal_config(ramp, 123);
        EXPECT_EQ(config.compactness, c.compactness);
        EXPECT_EQ(config.num_superpixels, 123);
    }
    const SLICConfig grey
        = AdaptiveSLIC::determine_optimal_config(cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(128)), 5);
    EXPECT_EQ(grey.compactness, 40.0);
    EXPECT_EQ(grey.sigma, 1.0);
    EXPECT_EQ(grey.max_iterations, 10);
    EXPECT_EQ(grey.min_size_factor, 0.25);
}

TEST(AdaptiveSlic, AdaptiveRunIgnoresAllButTheCount)
{
    const cv::Mat image = noise(60, 80);
    SLICConfig given;
    given.num_superpixels = 20;
    given.sigma = 0.0;
    given.compactness = 1.0;
    given.max_iterations = 1;
    given.use_lab = 0;
    const SegmentationResult adaptive = AdaptiveSLIC::segment_adaptive(image, given);
    SLICSegmenter reference(AdaptiveSLIC::determine_optimal_config(image, 20));
    ASSERT_TRUE(adaptive.success);
    EXPECT_TRUE(sameLabels(adaptive.labels, reference.segment(image).labels));
    // Shows that the given settings do change the result; without this, the equality above could
    // hold even if they were used.
    EXPECT_FALSE(sameLabels(adaptive.labels, SLICSegmenter(given).segment(image).labels));

    EXPECT_EQ(AdaptiveSLIC::segment_adaptive(cv::Mat(), given).error_message,
        "Input must be a 3-channel BGR image");
}

TEST(AdaptiveSlic, MultiscaleRunsOneCountPerFactorInOrder)
{
    const cv::Mat image = noise(100, 100);
    SLICConfig config;
    config.enforce_connectivity = false;
    config.max_iterations = 2;
    const std::vector<SegmentationResult> results
        = AdaptiveSLIC::segment_multiscale(image, {0.5, 1.0, 2.0}, config);
    ASSERT_EQ(results.size(), 3U);
    // These are 250 times each factor, while config leaves num_superpixels at its default.
    const int counts[] = {125, 250, 500};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(counts[i]);
        // Copying config carries over the disabled connectivity and the two iterations, so only
        // the count differs between runs.
        SLICConfig single = config;
        single.num_superpixels = counts[i];
        EXPECT_TRUE(sameLabels(results[i].labels, SLICSegmenter(single).segment(image).labels));
    }
    EXPECT_LT(results[0].num_superpixels, results[1].num_superpixels);
    EXPECT_LT(results[1].num_superpixels, results[2].num_superpixels);
    EXPECT_TRUE(AdaptiveSLIC::segment_multiscale(image, {}, config).empty());
}
