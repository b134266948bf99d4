#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "analysis/Skeleton.h"
#include "tracewright/image/Thinning.h"

using namespace tracewright::analysis;
using namespace tracewright::analysis::detail;

namespace {

cv::Mat distanceOf(const cv::Mat &mask)
{
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
    return distance;
}

// A horizontal bar three pixels wide, rows 9 … 11, columns 5 … 34.
cv::Mat bar()
{
    cv::Mat mask = cv::Mat::zeros(21, 40, CV_8U);
    mask(cv::Rect(5, 9, 30, 3)).setTo(255);
    return mask;
}

}  // namespace

// A bar three pixels wide thins to its middle row; the walk starts at the
// first point (no end point has one neighbour within 2 pixels) and runs along it.
TEST(RegionSkeleton, BarGivesAOnePixelLineInOrder)
{
    const cv::Mat mask = bar();
    const cv::Mat distance = distanceOf(mask);
    const std::vector<SkeletonPoint> points
        = skeleton_to_points(tracewright::image::zhang_suen_thinning(mask), distance);
    ASSERT_GE(points.size(), 20U);
    for (const SkeletonPoint &p : points) {
        EXPECT_EQ(p.y, 10.0F);
        EXPECT_EQ(p.width, 2.0F * p.distance);
        EXPECT_GT(p.distance, 0.0F);
    }
    const std::vector<cv::Point2f> line = order_skeleton_points(points);
    ASSERT_EQ(line.size(), points.size());
    EXPECT_EQ(line.front(), cv::Point2f(points.front().x, points.front().y));
    for (std::size_t i = 1; i < line.size(); ++i)
        EXPECT_LE(cv::norm(line[i] - line[i - 1]), 2.0);
}

TEST(RegionSkeleton, OrderingStartsAtAnEndAndLeavesOutStrays)
{
    const auto at = [](float x, float y) { return SkeletonPoint {x, y, 1.0F, 2.0F}; };
    // Row-major, as a skeleton gives them: the stray (9, 0) first, then a
    // diagonal whose end (3, 3) is the first point with one neighbour.
    const std::vector<SkeletonPoint> points {at(9, 0), at(3, 3), at(4, 4), at(5, 5), at(6, 6)};
    const std::vector<cv::Point2f> line = order_skeleton_points(points);
    const std::vector<cv::Point2f> expected {{3, 3}, {4, 4}, {5, 5}, {6, 6}};
    EXPECT_EQ(line, expected);
    EXPECT_EQ(order_skeleton_points({at(9, 0), at(1, 1)}), (std::vector<cv::Point2f> {{9, 0}, {1, 1}}));
}

// A ridge pixel must stand 5 % above all eight neighbours, so ridge pixels
// never touch each other, and the opening with a cross then clears them all.
TEST(RegionSkeleton, DistanceRidgeLeavesNothingAfterTheOpening)
{
    cv::Mat band = cv::Mat::zeros(40, 60, CV_8U);
    band(cv::Rect(5, 10, 50, 9)).setTo(255);
    cv::Mat disc = cv::Mat::zeros(60, 60, CV_8U);
    cv::circle(disc, {30, 30}, 20, 255, cv::FILLED);
    for (const cv::Mat &mask : {band, disc}) {
        const cv::Mat ridge = extract_skeleton_distance_ridge(distanceOf(mask));
        ASSERT_EQ(ridge.type(), CV_8UC1);
        ASSERT_EQ(ridge.size(), mask.size());
        EXPECT_EQ(cv::countNonZero(ridge), 0);
    }
}

TEST(RegionSkeleton, SimplificationMeasuresToTheChordSegment)
{
    struct Case
    {
        const char *name;
        std::vector<cv::Point2f> path;
        double tolerance;
        std::vector<cv::Point2f> expected;
    };
    const std::vector<cv::Point2f> straight {{0, 0}, {1, 0.1F}, {2, 0}, {3, -0.1F}, {4, 0}};
    const std::vector<cv::Point2f> zigzag {{0, 0}, {1, 3}, {2, 0}, {3, 3}, {4, 0}};
    const Case cases[] = {
        {"nearly straight", straight, 0.5, {{0, 0}, {4, 0}}},
        {"zigzag kept", zigzag, 1.0, zigzag},
        // 3 from the line through the ends, √13 from the segment's end.
        {"beyond the segment end", {{0, 0}, {12, 3}, {10, 0}}, 3.3, {{0, 0}, {12, 3}, {10, 0}}},
        {"closed path measures to the start", {{0, 0}, {2, 0}, {0, 0.5F}, {0, 0}}, 1.0,
            {{0, 0}, {2, 0}, {0, 0}}},
        {"negative tolerance acts as 0", straight, -1.0, {{0, 0}, {1, 0.1F}, {3, -0.1F}, {4, 0}}},
        {"two points unchanged", {{0, 0}, {5, 5}}, 10.0, {{0, 0}, {5, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(simplify_path(c.path, c.tolerance), c.expected);
    }
}
