/*
 * Checks three edge-preserving filters and a few image helpers on tiny synthetic pictures whose
 * right answer can be worked out by hand. One local helper builds a noisy dark-to-bright step,
 * another reduces two images to their largest pixel difference. Limits on settings are tested by
 * running a filter once with an out-of-range value and once with the limit itself, and asking for
 * a difference of exactly zero.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "image/FilterUtils.h"
#include "tracewright/image/EdgePreservingFilters.h"

using namespace tracewright::image;

namespace {

// A dark left half and a bright right half with a little noise on both.
cv::Mat stepImage(int type = CV_8UC1)
{
    cv::Mat image(24, 24, CV_8UC1);
    // The fixed seed gives every call the same pixels. The upper bound of uniform() is exclusive,
    // so the noise runs from -12 to 12: the left half holds 48 to 72, the right 178 to 202, and
    // saturate_cast has nothing to clip.
    cv::RNG rng(7);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            image.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>((x < 12 ? 60 : 190) + rng.uniform(-12, 13));
    if (type == CV_8UC3)
        cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
    if (type == CV_32FC1)
        image.convertTo(image, CV_32F, 1.0 / 255.0);
    return image;
}

double maxDifference(const cv::Mat &a, const cv::Mat &b)
{
    // cv::norm throws when size or type differ, so a result of 0.0 also vouches for the shape of
    // both images.
    return cv::norm(a, b, cv::NORM_INF);
}

}  // namespace

TEST(EdgePreservingFilters, TypesComeBackAndUniformImagesStay)
{
    const cv::Mat grey8(10, 12, CV_8UC1, cv::Scalar(100));
    const cv::Mat colour8(10, 12, CV_8UC3, cv::Scalar(100, 40, 200));
    const cv::Mat grey32(10, 12, CV_32FC1, cv::Scalar(0.5));  // never rescaled by 255
    for (const cv::Mat &image : {grey8, colour8, grey32}) {
        SCOPED_TRACE(image.type());
        const cv::Mat guided = GuidedFilter::filter(image, image, {});
        const cv::Mat diffused = AnisotropicDiffusion::filter(image, {});
        const cv::Mat transformed = DomainTransformFilter::filter(image, {});
        for (const cv::Mat &out : {guided, diffused, transformed}) {
            EXPECT_EQ(out.type(), image.type());
            EXPECT_EQ(out.size(), image.size());
            // Uniform input leaves nothing to smooth, so a change can only be arithmetic error:
            // one grey level for 8-bit rounding, 1e-4 for floats.
            EXPECT_LE(maxDifference(out, image), image.depth() == CV_8U ? 1.0 : 1e-4);
        }
    }
}

TEST(EdgePreservingFilters, SmoothNoiseButKeepTheStep)
{
    const cv::Mat image = stepImage(CV_32FC1);
    const cv::Mat outputs[] = {GuidedFilter::filter(image, image, {4, 0.01, 1}),
        AnisotropicDiffusion::filter(
            image, {20, 0.2, 1.0, AnisotropicDiffusionConfig::ConductionType::Quadratic}),
        DomainTransformFilter::filter(image, {10.0, 0.1, 3})};
    cv::Scalar before_mean, before_sd;
    // Columns 2 to 9 and rows 2 to 21 stay clear of the image border and of the step at column 12,
    // so the deviation measures noise alone.
    cv::meanStdDev(image(cv::Rect(2, 2, 8, 20)), before_mean, before_sd);
    for (const cv::Mat &out : outputs) {
        cv::Scalar mean, sd;
        cv::meanStdDev(out(cv::Rect(2, 2, 8, 20)), mean, sd);
        EXPECT_LT(sd[0], before_sd[0]);  // noise of the flat half went down
        const double step = cv::mean(out(cv::Rect(16, 2, 6, 20)))[0] - mean[0];
        EXPECT_GT(step, 0.4);  // (190 − 60) / 255 ≈ 0.51 survives
    }
}

TEST(EdgePreservingFilters, GuidedFilterClampsRadiusAndSubsamplesTheBox)
{
    const cv::Mat image = stepImage(CV_32FC1);
    // The first setting is the radius: 0 acts like 1 here, and in the next check 80 acts like 50.
    EXPECT_EQ(maxDifference(GuidedFilter::filter(image, image, {0, 0.01, 1}),
                  GuidedFilter::filter(image, image, {1, 0.01, 1})),
        0.0);
    EXPECT_EQ(maxDifference(GuidedFilter::filter(image, image, {80, 0.01, 1}),
                  GuidedFilter::filter(image, image, {50, 0.01, 1})),
        0.0);

    // Subsample 4 and radius 3: a box of side 1 averages nothing, so a = 0 and
    // the output is the input shrunk and enlarged again.
    cv::Mat small, expected;
    cv::resize(image, small, cv::Size(), 0.25, 0.25, cv::INTER_LINEAR);
    cv::resize(small, expected, image.size(), 0, 0, cv::INTER_LINEAR);
    EXPECT_LT(maxDifference(GuidedFilter::filter(image, image, {3, 0.01, 4}), expected), 1e-6);

    const cv::Mat a = (cv::Mat_<float>(1, 3) << 1, 2, 3);
    // The window of radius 1 around the middle sees 1, 2 and 3: mean of squares 14/3 minus squared
    // mean 4 leaves 2/3.
    EXPECT_NEAR(GuidedFilter::compute_covariance(a, a, 1).at<float>(0, 1), 2.0f / 3.0f, 1e-6);
    EXPECT_THROW(GuidedFilter::filter(image, cv::Mat(5, 5, CV_32FC1, 0.0f), {}), cv::Exception);
}

TEST(EdgePreservingFilters, DiffusionStepsAtLeastOnceAndKeepsTheBorder)
{
    const cv::Mat image = stepImage(CV_32FC1);
    AnisotropicDiffusionConfig none;
    none.iterations = 0;
    AnisotropicDiffusionConfig one;
    one.iterations = 1;
    const cv::Mat out = AnisotropicDiffusion::filter(image, none);
    EXPECT_EQ(maxDifference(out, AnisotropicDiffusion::filter(image, one)), 0.0);
    EXPECT_GT(maxDifference(out, image), 0.0);
    EXPECT_EQ(maxDifference(out.row(0), image.row(0)), 0.0);
    EXPECT_EQ(maxDifference(out.col(23), image.col(23)), 0.0);

    // With the constant at 2.0, gradient 2 gives a ratio of 1: exp(-1) in one form, 1 / (1 + 1) =
    // 0.5 in the other. Gradient 0 gives full conduction, 1.
    const cv::Mat g = (cv::Mat_<float>(1, 2) << 0.0f, 2.0f);
    const cv::Mat exponential = AnisotropicDiffusion::compute_conduction_coefficient(
        g, 2.0, AnisotropicDiffusionConfig::ConductionType::Exponential);
    const cv::Mat quadratic = AnisotropicDiffusion::compute_conduction_coefficient(
        g, 2.0, AnisotropicDiffusionConfig::ConductionType::Quadratic);
    EXPECT_FLOAT_EQ(exponential.at<float>(0, 0), 1.0f);
    EXPECT_NEAR(exponential.at<float>(0, 1), std::exp(-1.0), 1e-6);
    EXPECT_FLOAT_EQ(quadratic.at<float>(0, 1), 0.5f);
}

TEST(EdgePreservingFilters, DomainTransformClampsItsSettings)
{
    const cv::Mat image = stepImage(CV_32FC1);
    struct Case
    {
        DomainTransformConfig given, used;
    };
    // Each row breaks one limit and keeps the rest valid: 0.5 rises to 1.0, 0.0 rises to 0.01, and
    // 20 drops to 10.
    const Case cases[] = {
        {{0.5, 0.2, 2}, {1.0, 0.2, 2}},
        {{5.0, 0.0, 2}, {5.0, 0.01, 2}},
        {{5.0, 0.2, 20}, {5.0, 0.2, 10}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(maxDifference(DomainTransformFilter::filter(image, c.given),
                      DomainTransformFilter::filter(image, c.used)),
            0.0);
    }
    const cv::Mat row = (cv::Mat_<float>(1, 3) << 0.0f, 0.5f, 1.0f);
    const cv::Mat dt = DomainTransformFilter::compute_domain_transform(row, 10.0, 0.5);
    // The factor 20 is 10.0 / 0.5, and the difference is not halved, giving 21; a one-sided
    // difference of 0.5 would give 11.
    EXPECT_FLOAT_EQ(dt.at<float>(0, 1), 1.0f + 20.0f * 1.0f);  // central difference 1 − 0
}

TEST(FilterUtils, ConversionsAndStructureTensor)
{
    const cv::Mat floats(2, 2, CV_32FC1, cv::Scalar(0.5));
    // Float input is divided by 255 just like bytes, while to_8bit multiplies by 255: 0.5 becomes
    // 127.5, rounded to 128, and 2.0 becomes 510, cut to 255.
    EXPECT_FLOAT_EQ(filter_utils::to_normalized_float(floats).at<float>(0, 0), 0.5f / 255.0f);
    EXPECT_EQ(filter_utils::to_8bit(floats).at<uint8_t>(0, 0), 128);
    EXPECT_EQ(filter_utils::to_8bit(cv::Mat(1, 1, CV_32FC1, cv::Scalar(2.0))).at<uint8_t>(0, 0), 255);

    const cv::Mat tensor = filter_utils::compute_structure_tensor(stepImage(CV_8UC3), 5);
    ASSERT_EQ(tensor.type(), CV_32FC1);
    // Column 12 lies on the step, column 3 in the flat half. The added 1 keeps the check
    // meaningful when the flat response is near zero.
    EXPECT_GT(tensor.at<float>(12, 12), 100.0f * tensor.at<float>(12, 3) + 1.0f);
    EXPECT_THROW(filter_utils::compute_structure_tensor(stepImage(), 4), cv::Exception);
}

TEST(FilterUtils, AutoCannyThresholdsFollowTheMedian)
{
    // Grey levels 100 on most of the image, a soft and a hard edge.
    cv::Mat image(30, 30, CV_8UC1, cv::Scalar(100));
    image(cv::Rect(20, 0, 10, 30)).setTo(cv::Scalar(200));
    image(cv::Rect(0, 0, 8, 30)).setTo(cv::Scalar(90));
    cv::Mat expected;
    // With 240 pixels of 90 and 360 of 100, the median of the 900 is 100, so 0.33 gives 100 × 0.67
    // = 67 and 100 × 1.33 = 133. Sobel makes 40 of the soft step and 400 of the hard one, so only
    // the hard edge survives.
    cv::Canny(image, expected, 67.0, 133.0, 3, false);
    EXPECT_EQ(maxDifference(filter_utils::auto_canny(image, 0.33), expected), 0.0);
    // Two empty edge maps would also match, so the reference must hold edges.
    EXPECT_GT(cv::countNonZero(expected), 0);

    const cv::Mat black(10, 10, CV_8UC1, cv::Scalar(0));
    cv::Mat zero;
    cv::Canny(black, zero, 0.0, 0.0, 3, false);
    EXPECT_EQ(maxDifference(filter_utils::auto_canny(black, 0.33), zero), 0.0);
    EXPECT_THROW(filter_utils::auto_canny(cv::Mat(5, 5, CV_32FC1, 0.0f), 0.33), cv::Exception);
}
