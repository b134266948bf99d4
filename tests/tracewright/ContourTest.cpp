/*
 * Runs contour extraction and distance fields on small drawn masks whose results can be worked out
 * by hand. The masks come from two helpers, and the tests then vary a config and check counts,
 * coordinates and measures. Masks are 8-bit with one channel, while a distance field is 32-bit
 * float, so a matrix that suits one stage is refused by the other. Where a field is measured, it
 * first comes out of compute and then goes to the maximum search or the threshold.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tracewright/image/contour.h"
#include "tracewright/image/distance_field.h"

using namespace tracewright::image;

namespace {

cv::Mat blank(int width = 40, int height = 40)
{
    // OpenCV takes rows before columns, so height comes first here although the helper takes width
    // first.
    return cv::Mat::zeros(height, width, CV_8UC1);
}

// A 20 × 20 square with a 10 × 10 hole and a dot inside the hole.
cv::Mat ringWithDot()
{
    cv::Mat mask = blank();
    mask(cv::Rect(10, 10, 20, 20)).setTo(255);
    mask(cv::Rect(15, 15, 10, 10)).setTo(0);
    mask.at<uint8_t>(20, 20) = 255;
    return mask;
}

// Checks the error code, the asserted expression and the function name of the exception. The name
// matters: a failed check deeper inside OpenCV would carry the same code but another function.
// FAIL returns from the enclosing function, so this helper has to return void.
template <typename Call>
void expectAssertion(Call call, const std::string &expression, const std::string &function)
{
    try {
        call();
        FAIL() << "no error for " << function;
    } catch (const cv::Exception &error) {
        EXPECT_EQ(error.code, cv::Error::StsAssert);
        EXPECT_NE(error.err.find(expression), std::string::npos) << error.err;
        EXPECT_EQ(error.func, function);
    }
}

}  // namespace

TEST(ContourExtractor, SmallSquareIsTracedThenDroppedByTheDefaultFilter)
{
    cv::Mat mask = blank();
    mask(cv::Rect(5, 6, 3, 3)).setTo(255);
    EXPECT_TRUE(ContourExtractor::extract(mask, {}).empty());

    ContourConfig keep;
    keep.filter_small = false;
    const auto contours = ContourExtractor::extract(mask, keep);
    ASSERT_EQ(contours.size(), 1U);
    EXPECT_EQ(contours[0].points.size(), 4U);
    // The contour runs through pixel centres, so a square 3 pixels wide measures 2 × 2 = 4 in area
    // and 4 × 2 = 8 in perimeter. The bounding box counts whole pixels and stays 3 × 3.
    EXPECT_DOUBLE_EQ(contours[0].area, 4.0);
    EXPECT_DOUBLE_EQ(contours[0].perimeter, 8.0);
    EXPECT_EQ(contours[0].bounding_box, cv::Rect(5, 6, 3, 3));

    // Exactly at both minimums stays.
    keep.filter_small = true;
    keep.min_area = 4.0;
    keep.min_perimeter = 8.0;
    EXPECT_EQ(ContourExtractor::extract(mask, keep).size(), 1U);
}

TEST(ContourExtractor, RingGivesOneContourWithItsHoleAndNoIsland)
{
    const cv::Mat mask = ringWithDot();
    const auto contours = ContourExtractor::extract(mask, {});
    // The dot is a white region of its own inside the hole, yet it must not come back as a second
    // contour.
    ASSERT_EQ(contours.size(), 1U);
    ASSERT_EQ(contours[0].holes.size(), 1U);
    EXPECT_GE(contours[0].holes[0].size(), 4U);
    EXPECT_EQ(contours[0].bounding_box, cv::Rect(10, 10, 20, 20));

    ContourConfig external;
    external.external_only = true;
    const auto outer = ContourExtractor::extract(mask, external);
    ASSERT_EQ(outer.size(), 1U);
    EXPECT_TRUE(outer[0].holes.empty());

    ContourConfig withoutHoles;
    withoutHoles.include_holes = false;
    EXPECT_TRUE(ContourExtractor::extract(mask, withoutHoles)[0].holes.empty());
}

TEST(ContourExtractor, MethodsAndSimplifications)
{
    const cv::Mat mask = ringWithDot();
    ContourConfig config;
    config.method = 1;  // every boundary pixel
    const size_t everyPixel = ContourExtractor::extract(mask, config)[0].points.size();
    // A 20-pixel side has 19 steps from corner to corner, and four sides give 4 × 19 = 76 boundary
    // pixels without counting a corner twice.
    EXPECT_EQ(everyPixel, 76U);
    config.method = 2;
    EXPECT_EQ(ContourExtractor::extract(mask, config)[0].points.size(), everyPixel);
    // Method 3 yields no contours at all, whatever the mask holds here.
    config.method = 3;
    EXPECT_TRUE(ContourExtractor::extract(mask, config).empty());

    // Douglas-Peucker brings the traced square back to its corners, holes too;
    // the measures keep their traced values.
    config.method = 1;
    config.simplification = 2;
    const auto simplified = ContourExtractor::extract(mask, config);
    ASSERT_EQ(simplified.size(), 1U);
    EXPECT_EQ(simplified[0].points.size(), 4U);
    EXPECT_EQ(simplified[0].holes[0].size(), 4U);
    // 76 is the length of the traced outline, measured before the points were reduced to four.
    EXPECT_DOUBLE_EQ(simplified[0].perimeter, 76.0);

    // Smoothing works on a copy: the caller's mask keeps its dot.
    config.method = 0;
    config.simplification = 1;
    const cv::Mat before = mask.clone();
    EXPECT_EQ(ContourExtractor::extract(mask, config).size(), 1U);
    EXPECT_EQ(cv::countNonZero(before != mask), 0);

    // A path of two points has nothing to leave out, so even a tolerance far above its length
    // keeps both.
    std::vector<cv::Point2f> two {{0, 0}, {5, 5}};
    ContourExtractor::simplify_douglas_peucker(two, 100.0);
    EXPECT_EQ(two.size(), 2U);
}

TEST(ContourExtractor, SvgTextsInSixDecimalsWithHoles)
{
    Contour triangle;
    triangle.points = {{0, 0}, {10, 0}, {10, 10}};
    Contour withHole = triangle;
    withHole.holes = {{{1, 1}, {2, 1}, {2, 2}}, {}};
    // The scale multiplies each coordinate, so 10 becomes 5 at 0.5. An empty contour still gets a
    // text, which keeps the result's indices in step with the input. Holes follow the outline as
    // further subpaths in the same text, and an empty hole leaves its bare M and Z as well.
    const auto texts = ContourExtractor::to_svg_paths({triangle, Contour {}, withHole}, 0.5);
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_EQ(texts[0], "M 0.000000,0.000000 L 5.000000,0.000000 L 5.000000,5.000000 Z");
    EXPECT_EQ(texts[1], "M  Z");
    EXPECT_EQ(texts[2], texts[0] + " M 0.500000,0.500000 L 1.000000,0.500000 L 1.000000,1.000000 Z M  Z");
}

TEST(ContourAndDistanceField, WrongMatrixTypesRaiseOpenCvAssertions)
{
    const cv::Mat colour(10, 10, CV_8UC3, cv::Scalar::all(0));
    // This type is valid for a mask but not for a distance field, so the last two calls fail on
    // the type alone.
    const cv::Mat bytes = blank(10, 10);
    expectAssertion([&] { ContourExtractor::extract(colour, {}); }, "mask.type() == CV_8UC1", "extract");
    expectAssertion([&] { DistanceField::compute(colour, {}); }, "mask.type() == CV_8UC1", "compute");
    expectAssertion([&] { DistanceField::find_max_distance(bytes); }, "distance_field.type() == CV_32FC1",
        "find_max_distance");
    expectAssertion(
        [&] { DistanceField::threshold(bytes, 1.0); }, "distance_field.type() == CV_32FC1", "threshold");
}

TEST(DistanceField, EmptyAndAllZeroMasks)
{
    EXPECT_TRUE(ContourExtractor::extract(cv::Mat(0, 0, CV_8UC1), {}).empty());
    EXPECT_TRUE(DistanceField::compute(cv::Mat(0, 0, CV_8UC1), {}).empty());

    const cv::Mat field = DistanceField::compute(blank(), {});
    ASSERT_EQ(field.type(), CV_32FC1);
    EXPECT_EQ(cv::countNonZero(field), 0);
    // Starts outside the field to show that the position is written even when the maximum is 0.
    cv::Point where(-1, -1);
    EXPECT_EQ(DistanceField::find_max_distance(field, &where), 0.0);
    EXPECT_EQ(where, cv::Point(0, 0));
    EXPECT_TRUE(ContourExtractor::extract(blank(), {}).empty());
}

TEST(DistanceField, MetricsAndMaskSizes)
{
    // One background pixel at the origin; pixel (3, 4) lies 5 away in
    // Euclidean, 7 in Manhattan and 4 in chessboard distance.
    cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(255));
    mask.at<uint8_t>(0, 0) = 0;
    struct Case
    {
        int metric, maskSize;
        float expected, tolerance;
    };
    const Case cases[] = {
        {0, 0, 5.0F, 0.0F},  // Euclidean, precise
        {3, 0, 5.0F, 0.0F},  // 3 measures like Euclidean
        {7, 0, 5.0F, 0.0F},
        {0, 9, 5.0F, 0.1F},  // any other size: the 5 × 5 approximation
        {1, 3, 7.0F, 0.0F},
        {2, 3, 4.0F, 0.0F},
        {2, 5, 4.0F, 0.0F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "metric " << c.metric << ", mask " << c.maskSize);
        const cv::Mat field = DistanceField::compute(mask, {c.metric, c.maskSize});
        // The matrix is indexed by row and then column, so pixel (3, 4) is read as at(4, 3).
        EXPECT_NEAR(field.at<float>(4, 3), c.expected, c.tolerance);
        EXPECT_EQ(field.at<float>(0, 0), 0.0F);
    }
}

TEST(DistanceField, MaximumAndStrictThreshold)
{
    cv::Mat mask = blank(21, 21);
    mask(cv::Rect(6, 6, 9, 9)).setTo(255);
    const cv::Mat field = DistanceField::compute(mask, {0, 0});
    cv::Point where;
    // The square covers columns 6 to 14, so its centre at 10 is 5 away from the nearest background
    // column, 5.
    EXPECT_FLOAT_EQ(static_cast<float>(DistanceField::find_max_distance(field, &where)), 5.0F);
    EXPECT_EQ(where, cv::Point(10, 10));
    const cv::Mat inset = DistanceField::threshold(field, 2.0);
    ASSERT_EQ(inset.type(), CV_8UC1);
    EXPECT_EQ(inset.at<uint8_t>(7, 10), 0);  // exactly 2: cleared
    EXPECT_EQ(inset.at<uint8_t>(8, 10), 255);  // 3
    // Distances of 3 or more start at column 8 and end at column 12, and likewise for rows, which
    // leaves 5 × 5 = 25 pixels.
    EXPECT_EQ(cv::countNonZero(inset), 25);  // the 5 × 5 core at distance 3 or more
}
