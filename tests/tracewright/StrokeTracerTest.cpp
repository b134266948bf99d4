#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/core.hpp>

#include "ConsoleCapture.h"
#include "image/StrokeTracer.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

// A field whose tangent at (x, y) is f(x, y), over a 20 × 20 image.
template <typename F> EdgeTangentField field(F f, int size = 20)
{
    EdgeTangentField etf;
    etf.width = etf.height = size;
    etf.tangent_x.create(size, size, CV_32F);
    etf.tangent_y.create(size, size, CV_32F);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const cv::Point2f t = f(x, y);
            etf.tangent_x.at<float>(y, x) = t.x;
            etf.tangent_y.at<float>(y, x) = t.y;
        }
    }
    return etf;
}

EdgeTangentField uniform(float tx, float ty)
{
    return field([=](int, int) { return cv::Point2f(tx, ty); });
}

PigmentDensityBuffer buffer(float density = 1.0f, int size = 20)
{
    PigmentDensityBuffer b;
    b.density = cv::Mat(size, size, CV_32FC1, cv::Scalar(density));
    b.pigment_index = 2;
    b.color = {10, 20, 30, 255};
    return b;
}

StrokeTracingConfig config(int max_steps = 500, int min_length = 5)
{
    StrokeTracingConfig c;
    c.max_steps = max_steps;
    c.min_length = min_length;
    return c;
}

}  // namespace

TEST(StrokeTracer, ABudgetOfOneStepGivesNoBidirectionalStroke)
{
    const PigmentDensityBuffer b = buffer();
    const EdgeTangentField etf = uniform(1, 0);
    EXPECT_EQ(StrokeTracer::trace_direction({5, 5}, b, etf, 1.0f, config(1)).size(), 1u);
    EXPECT_TRUE(StrokeTracer::trace_from_seed({5, 5}, b, etf, config(1)).points.empty());
    StrokeTracingConfig one_way = config(6, 1);
    one_way.bidirectional = false;
    EXPECT_EQ(StrokeTracer::trace_from_seed({5, 5}, b, etf, one_way).points.size(), 7u);
}

TEST(StrokeTracer, AFlatFieldStopsAtTheSeed)
{
    const PigmentDensityBuffer b = buffer();
    const EdgeTangentField etf = uniform(0, 0);
    EXPECT_EQ(StrokeTracer::trace_direction({5, 5}, b, etf, 1.0f, config()).size(), 1u);
    EXPECT_TRUE(StrokeTracer::trace_from_seed({5, 5}, b, etf, config(500, 2)).points.empty());
    EXPECT_EQ(StrokeTracer::trace_from_seed({5, 5}, b, etf, config(500, 1)).points.size(), 1u);
}

TEST(StrokeTracer, ALoopingWalkStopsWhenItClosesOnItself)
{
    // A square loop through (10, 10) and (16, 16), clockwise on screen.
    const EdgeTangentField etf = field([](int x, int y) {
        if (y == 10 && x >= 10 && x < 16)
            return cv::Point2f(1, 0);
        if (x == 16 && y >= 10 && y < 16)
            return cv::Point2f(0, 1);
        if (y == 16 && x > 10 && x <= 16)
            return cv::Point2f(-1, 0);
        if (x == 10 && y > 10 && y <= 16)
            return cv::Point2f(0, -1);
        return cv::Point2f(0, 0);
    });
    const std::vector<cv::Point2f> walk
        = StrokeTracer::trace_direction({10, 10}, buffer(), etf, 1.0f, config());
    // Round the square to (10, 13); the step to (10, 12) comes within 3 px of the seed.
    ASSERT_EQ(walk.size(), 22u);
    EXPECT_EQ(walk.back(), cv::Point2f(10, 13));
}

TEST(StrokeTracer, AWalkNeverReentersACellAndTheDirectionsKeepTheirOwnCells)
{
    const PigmentDensityBuffer b = buffer();
    const EdgeTangentField etf = uniform(1, 0);
    StrokeTracingConfig half_steps = config();
    half_steps.step_size = 0.5f;
    // 5 → 5.5 (cell 6) → 6.0 is cell 6 again: the walk ends there.
    EXPECT_EQ(StrokeTracer::trace_direction({5, 5}, b, etf, 1.0f, half_steps),
        (std::vector<cv::Point2f> {{5, 5}, {5.5f, 5}, {6, 5}}));

    // Both walks start on the seed's cell; the backward one still runs.
    const TracedStroke stroke = StrokeTracer::trace_from_seed({5, 5}, b, etf, config());
    ASSERT_FALSE(stroke.points.empty());
    EXPECT_EQ(stroke.points.front(), cv::Point2f(-1, 5));
    EXPECT_EQ(stroke.points.back(), cv::Point2f(20, 5));
    EXPECT_EQ(std::count(stroke.points.begin(), stroke.points.end(), cv::Point2f(5, 5)), 1);
    EXPECT_FLOAT_EQ(stroke.length, 21.0f);
    EXPECT_EQ(stroke.seed, cv::Point2f(5, 5));
    EXPECT_EQ(stroke.pigment_index, 2);
    EXPECT_EQ(stroke.color, (Color {10, 20, 30, 255}));
}

// Revisits are caught however long the walk already is, and cells 64 apart
// (which look alike at first sight) are told apart.
TEST(StrokeTracer, ALongWalkStopsAtItsFirstRevisit)
{
    constexpr int kSide = 200;
    const PigmentDensityBuffer b = buffer(1.0f, kSide);
    for (const int turn : {3, 40, 64, 65, 150}) {
        SCOPED_TRACE(turn);
        // Right along row 5 up to the turning column, then back left.
        const EdgeTangentField etf
            = field([turn](int x, int) { return x < turn ? cv::Point2f(1, 0) : cv::Point2f(-1, 0); }, kSide);
        const std::vector<cv::Point2f> walk
            = StrokeTracer::trace_direction({0, 5}, b, etf, 1.0f, config(1000));
        ASSERT_EQ(walk.size(), static_cast<size_t>(turn) + 2);
        EXPECT_EQ(walk.back(), cv::Point2f(static_cast<float>(turn - 1), 5));
    }
}

TEST(StrokeTracer, TheBorderAndTheMaskEndAWalk)
{
    const PigmentDensityBuffer b = buffer();
    StrokeTracingConfig small_steps = config();
    small_steps.step_size = 0.2f;
    // (−0.4, 5) rounds to column 0 and is traced; the step to −0.6 is the last.
    const std::vector<cv::Point2f> walk
        = StrokeTracer::trace_direction({-0.4f, 5}, b, uniform(-1, 0), 1.0f, small_steps);
    ASSERT_EQ(walk.size(), 2u);
    EXPECT_FLOAT_EQ(walk[1].x, -0.6f);

    StrokeTracingConfig masked = config();
    masked.mask = cv::Mat(20, 20, CV_8UC1, cv::Scalar(255));
    masked.mask.colRange(9, 20).setTo(0);
    const std::vector<cv::Point2f> stopped
        = StrokeTracer::trace_direction({5, 5}, b, uniform(1, 0), 1.0f, masked);
    EXPECT_EQ(stopped.back(), cv::Point2f(9, 5));
}

TEST(StrokeTracer, SeedsBelowTheDensityGiveNoStrokeAndTheMeanSkipsOutsidePoints)
{
    const EdgeTangentField etf = uniform(1, 0);
    EXPECT_TRUE(StrokeTracer::trace_from_seed({5, 5}, buffer(0.05f), etf, config()).points.empty());
    EXPECT_TRUE(StrokeTracer::trace_from_seed({5, 5}, PigmentDensityBuffer(), etf, config()).points.empty());

    PigmentDensityBuffer ramp = buffer();
    for (int x = 0; x < 20; ++x)
        ramp.density.col(x).setTo(x / 20.0f + 0.1f);
    StrokeTracingConfig forward_only = config(4, 2);
    forward_only.bidirectional = false;
    const TracedStroke stroke = StrokeTracer::trace_from_seed({17, 3}, ramp, etf, forward_only);
    // Points 17, 18, 19 and 20; the last lies outside and is left out of the mean.
    ASSERT_EQ(stroke.points.size(), 4u);
    EXPECT_NEAR(stroke.avg_density, (17 + 18 + 19) / 60.0f + 0.1f, 1e-6);

    ConsoleCapture console;
    const std::vector<TracedStroke> all
        = StrokeTracer::trace_all_seeds({{5, 5}, {5, 5}, {-50, 5}}, buffer(), uniform(0, 0), config(500, 1));
    EXPECT_EQ(all.size(), 3u);
    const std::vector<TracedStroke> none
        = StrokeTracer::trace_all_seeds({{5, 5}, {6, 6}}, buffer(), uniform(0, 0), config());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(console.out.back(), "[StrokeTracer] Pigment 2 (RGB 10,20,30): 0/2 valid strokes");
}

// Seeds traced together give, in seed order, the strokes each traces alone:
// walks of every kind side by side (long ones round a swirl that close on
// themselves, ones cut short by the mask, the border or a flat patch of the
// field, seeds on too little density, one-point strokes), over many groups.
TEST(StrokeTracer, AllSeedsTraceAsEachSeedAlone)
{
    const EdgeTangentField swirl = field(
        [](int x, int y) {
            if (x > 30 && y < 8)
                return cv::Point2f(0, 0);
            return cv::Point2f(
                -(y - 20.0f) + 0.3f * std::sin(x * 0.7f), (x - 20.0f) + 0.2f * std::cos(y * 0.5f));
        },
        40);
    PigmentDensityBuffer b = buffer(0.5f, 40);
    b.density(cv::Rect(2, 25, 10, 10)).setTo(0.0f);
    StrokeTracingConfig c = config(300, 3);
    c.mask = cv::Mat(40, 40, CV_8UC1, cv::Scalar(255));
    c.mask(cv::Rect(20, 0, 3, 12)).setTo(0);
    std::vector<cv::Point2f> seeds;
    for (int i = 0; i < 53; ++i)
        seeds.emplace_back(
            static_cast<float>((i * 17) % 41) - 0.5f, static_cast<float>((i * 29) % 43) - 1.0f);
    ConsoleCapture console;
    for (const bool both_ways : {true, false}) {
        SCOPED_TRACE(both_ways);
        c.bidirectional = both_ways;
        std::vector<TracedStroke> alone;
        for (const cv::Point2f &seed : seeds) {
            TracedStroke stroke = StrokeTracer::trace_from_seed(seed, b, swirl, c);
            if (!stroke.points.empty())
                alone.push_back(std::move(stroke));
        }
        const std::vector<TracedStroke> together = StrokeTracer::trace_all_seeds(seeds, b, swirl, c);
        ASSERT_EQ(together.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(together[i].seed, alone[i].seed);
            EXPECT_EQ(together[i].points, alone[i].points);
            EXPECT_EQ(together[i].length, alone[i].length);
            EXPECT_EQ(together[i].avg_density, alone[i].avg_density);
        }
    }
}
