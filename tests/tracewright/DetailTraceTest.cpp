/*
 * Draws simple pictures and checks the paths that detail tracing makes of them, from the complete
 * trace down to the white mask and the two converters from pixels to path points. The strategy in
 * the config selects organic tracing, which follows a skeleton, or geometric tracing, which gives
 * two-point lines. Image positions are in pixels and path points in millimetres, so the output
 * size passed to the trace sets the scale between them. Expected coordinates are exact only for
 * the converters; for full traces the tests check bounds, tags and agreement between entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "TestImages.h"
#include "image/DetailTraceMask.h"
#include "tracewright/image/DetailTrace.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

void expectDetailPath(const Path &path, const DetailTraceConfig &config)
{
    EXPECT_EQ(path.sort_order, 9999);
    // Looking up a missing key throws, and the size check below rules out further entries, so the
    // two tags must be the entire metadata.
    EXPECT_EQ(path.metadata.at("layer_type"), "detail_trace");
    EXPECT_EQ(path.metadata.at("stroke_type"), "detail_trace");
    EXPECT_EQ(path.metadata.size(), 2u);
    EXPECT_EQ(path.color, config.color);
    EXPECT_EQ(path.stroke_width, config.stroke_width_mm);
    EXPECT_TRUE(path.segments.empty());
    EXPECT_GE(path.points.size(), 2u);
}

// The picture, softened as a photograph's edges are (the trace looks for
// edges wider than a pixel).
Image fromSoftened(const cv::Mat &bgr)
{
    cv::Mat soft;
    // A kernel size of zero lets OpenCV derive the size from the sigma of 1.5.
    cv::GaussianBlur(bgr, soft, cv::Size(0, 0), 1.5);
    Image image = test_images::uniform(bgr.cols, bgr.rows, {0, 0, 0, 255});
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = soft.at<cv::Vec3b>(y, x);
            // OpenCV stores blue first, so the channels are reversed for the image's red, green,
            // blue order.
            image.pixels[y * bgr.cols + x] = {p[2], p[1], p[0], 255};
        }
    return image;
}

// A face-like figure: a head outline, two eyes and a mouth line, on white.
Image face(int w, int h)
{
    cv::Mat bgr(h, w, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::ellipse(bgr, {w / 2, h / 2}, {w / 4, h / 3}, 0, 0, 360, cv::Scalar(60, 70, 90), 3);
    // The figure scales with the picture but the eyes keep a radius of 6 pixels. At 400 × 200 they
    // sit at (160, 80) and (240, 80). Thickness -1 fills them.
    cv::circle(bgr, {w / 2 - w / 10, h / 2 - h / 10}, 6, cv::Scalar(20, 20, 20), -1);
    cv::circle(bgr, {w / 2 + w / 10, h / 2 - h / 10}, 6, cv::Scalar(20, 20, 20), -1);
    cv::line(
        bgr, {w / 2 - w / 10, h / 2 + h / 6}, {w / 2 + w / 10, h / 2 + h / 6}, cv::Scalar(40, 40, 120), 2);
    return fromSoftened(bgr);
}

}  // namespace

TEST(DetailTrace, WhiteGivesNothingAndAFigureGivesTaggedPaths)
{
    const DetailTraceConfig config;
    EXPECT_TRUE(
        generate_detail_trace(test_images::uniform(120, 80, {255, 255, 255, 255}), config, 60, 40).empty());

    DetailTraceConfig geometric;
    geometric.strategy = 1;
    for (const DetailTraceConfig &c : {config, geometric}) {
        SCOPED_TRACE(c.strategy);
        // 400 × 200 pixels go onto 200 × 100 mm, so a pixel is 0.5 mm and points beyond these
        // limits would show unscaled coordinates.
        const std::vector<Path> paths = generate_detail_trace(face(400, 200), c, 200, 100);
        ASSERT_FALSE(paths.empty());
        for (const Path &path : paths) {
            expectDetailPath(path, c);
            for (const Point &p : path.points) {
                EXPECT_GE(p.x, 0.0);
                EXPECT_LE(p.x, 200.0);
                EXPECT_LE(p.y, 100.0);
            }
            if (c.strategy == 1) {
                EXPECT_EQ(path.points.size(), 2u);
            }
        }
    }
}

TEST(DetailTrace, StrategyTwoIsOrganicInTheEntryAndGeometricInTheDebugEntry)
{
    const Image image = face(200, 160);
    DetailTraceConfig organic, geometric, two;
    geometric.strategy = 1;
    two.strategy = 2;
    // Only the points are compared, since they are what differs between the strategies.
    auto points = [](const std::vector<Path> &paths) {
        std::vector<std::vector<Point>> all;
        for (const Path &p : paths)
            all.push_back(p.points);
        return all;
    };
    EXPECT_EQ(points(generate_detail_trace(image, two, 100, 80)),
        points(generate_detail_trace(image, organic, 100, 80)));

    // The debug entry takes the geometric route for strategy 2, which builds neither a skeleton
    // nor a DoG image, so both stay empty.
    const DetailTraceResult debugTwo = generate_detail_trace_debug(image, two, 100, 80);
    EXPECT_EQ(points(debugTwo.paths), points(generate_detail_trace(image, geometric, 100, 80)));
    EXPECT_TRUE(debugTwo.skeleton.empty());
    EXPECT_TRUE(debugTwo.dog_image.empty());
    EXPECT_EQ(debugTwo.path_count, static_cast<int>(debugTwo.paths.size()));
    EXPECT_EQ(debugTwo.total_paths, debugTwo.path_count);

    const DetailTraceResult debugOrganic = generate_detail_trace_debug(image, organic, 100, 80);
    EXPECT_EQ(debugOrganic.skeleton.size(), cv::Size(200, 160));
    EXPECT_EQ(debugOrganic.dog_image.size(), cv::Size(200, 160));
    EXPECT_EQ(points(debugOrganic.paths), points(generate_detail_trace(image, organic, 100, 80)));
}

TEST(DetailTrace, WhiteIsStrictlyAboveTheThreshold)
{
    cv::Mat grey(5, 5, CV_8U, cv::Scalar(0));
    grey.at<uchar>(2, 2) = 255;
    grey.at<uchar>(0, 0) = 254;
    grey.at<uchar>(4, 4) = 253;
    DetailTraceConfig config;
    config.white_threshold = 254;
    const cv::Mat mask = white_background_mask(grey, config);
    // 254 equals the threshold and counts as picture, so only the pixel at 255 is masked.
    EXPECT_EQ(cv::countNonZero(mask), 1);
    EXPECT_EQ(mask.at<uchar>(2, 2), 255);

    // Grown by one pixel to the four neighbours.
    config.enable_white_dilation = true;
    const cv::Mat grown = white_background_mask(grey, config);
    // The centre and its four direct neighbours make 5, while the diagonal pixel at (1, 1) stays
    // clear.
    EXPECT_EQ(cv::countNonZero(grown), 5);
    EXPECT_EQ(grown.at<uchar>(1, 2), 255);
    EXPECT_EQ(grown.at<uchar>(1, 1), 0);
}

TEST(DetailTrace, ContoursToPaths)
{
    DetailTraceConfig config;
    config.smoothing_epsilon = 0.0;
    config.smoothing_iterations = 1;
    // Scale 0.5 mm per pixel, Lmin 4 px: a 4 px polyline is kept, a shorter one is not.
    const std::vector<std::vector<cv::Point>> contours {
        {{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {2, 0}, {2, 1}}, {{0, 0}, {4, 0}}};
    const std::vector<Path> paths = contours_to_paths(contours, config, 0.5, 0.5, 4.0, true);
    ASSERT_EQ(paths.size(), 2u);
    // One corner-cutting pass: three points become five, the end stays.
    EXPECT_THAT(paths[0].points,
        testing::ElementsAre(Point {0.5, 0}, Point {1.5, 0}, Point {2, 0.5}, Point {2, 1.5}, Point {2, 2}));
    EXPECT_THAT(paths[1].points, testing::ElementsAre(Point {0, 0}, Point {2, 0}));

    config.smoothing_iterations = 0;
    EXPECT_EQ(contours_to_paths(contours, config, 0.5, 0.5, 4.0, true)[0].points.size(), 3u);

    // Segments pass the length test in pixels before scaling.
    const std::vector<Path> lines = lines_to_paths({{0, 0, 3, 0}, {0, 0, 0, 4}}, config, 0.5, 0.25, 4.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].points, testing::ElementsAre(Point {0, 0}, Point {0, 1}));
}

TEST(DetailTrace, ContoursTouchingTheBorderBandAreDropped)
{
    // Lines running off the picture are dropped wherever they touch the 3 px
    // band; a line wholly inside stays.
    cv::Mat bgr(120, 120, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::line(bgr, {60, 30}, {60, 90}, cv::Scalar(0, 0, 0), 3);
    cv::line(bgr, {-5, 20}, {30, 20}, cv::Scalar(0, 0, 0), 3);
    cv::line(bgr, {100, 60}, {130, 60}, cv::Scalar(0, 0, 0), 3);
    DetailTraceConfig config;
    // Set far below a pixel's length, so that short paths are not removed for their length and the
    // border band is what decides.
    config.min_path_length_mm = 0.1;
    config.smoothing_iterations = 0;  // points stay on the skeleton
    // 120 pixels onto 120 mm makes one pixel one millimetre, so path points can be compared with
    // pixel positions directly.
    const std::vector<Path> paths = generate_detail_trace(fromSoftened(bgr), config, 120, 120);
    ASSERT_FALSE(paths.empty());
    bool middle = false;
    for (const Path &path : paths) {
        // A path counts as the middle line only if all its points stay within 5 of x = 60; without
        // this check, dropping every inner line could go unnoticed.
        bool alongMiddle = true;
        for (const Point &p : path.points) {
            EXPECT_TRUE(p.x >= 3 && p.x < 117 && p.y >= 3 && p.y < 117) << p.x << ", " << p.y;
            alongMiddle = alongMiddle && p.x > 55 && p.x < 65;
        }
        middle = middle || alongMiddle;
    }
    EXPECT_TRUE(middle);
}

TEST(DetailTrace, AnEmptyImageRaisesOpenCVsError)
{
    EXPECT_THROW(generate_detail_trace(Image(), DetailTraceConfig(), 10, 10), cv::Exception);
}
