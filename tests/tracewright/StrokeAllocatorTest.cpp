/*
 * Checks how candidate strokes are scored and chosen for painting. Each case pairs a target image
 * with a GlobalWetnessBuffer of the same size, which select_strokes reads for penalties and paints
 * accepted strokes into, so later candidates meet what earlier ones left behind. Selection also
 * empties strokes in the candidate list, so cases that select from the same strokes more than once
 * hand in copies. Images are built as rows by columns in blue, green, red order, while the buffers
 * take width first and Color takes red first.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <limits>

#include "ConsoleCapture.h"
#include "image/StrokeAllocator.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

const Color kWhite {255, 255, 255, 255};

// The points run from x - 2 to x + 2 on one row, so a centre of 5 covers 3 to 7. The seed stays at
// the centre and later serves to recognise which stroke was selected.
TracedStroke stroke_at(int x, int y, Color color, float density = 1.0f)
{
    TracedStroke s;
    for (int i = -2; i <= 2; ++i)
        s.points.emplace_back(static_cast<float>(x + i), static_cast<float>(y));
    s.seed = {static_cast<float>(x), static_cast<float>(y)};
    s.color = color;
    s.avg_density = density;
    return s;
}

}  // namespace

TEST(StrokeAllocator, ChromaIsZeroForGreys)
{
    // The expected values follow 0.3 × (max - min) / 255 over the channels: {200, 100, 150} has a
    // spread of 100 and gives about 0.118, while equal channels give 0.
    EXPECT_FLOAT_EQ(StrokeAllocator::get_oklch_chroma({0, 0, 255}), 0.3f);
    EXPECT_FLOAT_EQ(StrokeAllocator::get_oklch_chroma({128, 128, 128}), 0.0f);
    EXPECT_NEAR(StrokeAllocator::get_oklch_chroma({0, 128, 255}), 0.3f, 1e-6);
    EXPECT_NEAR(StrokeAllocator::get_oklch_chroma({200, 100, 150}), 0.3f * 100 / 255, 1e-6);
    EXPECT_FLOAT_EQ(StrokeAllocator::ciede2000_distance({1, 2, 3}, {1, 2, 3}), 0.0f);
}

TEST(StrokeAllocator, PenaltiesGrowQuadraticallyPastTheSoftLimitAndEdgesForgiveThem)
{
    ConsoleCapture console;
    GlobalWetnessBuffer wetness(4, 4, 0.5f, kWhite);  // soft limit 5
    const cv::Mat target(4, 4, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::Mat edges = cv::Mat::zeros(4, 4, CV_32FC1);
    edges.at<float>(1, 1) = 0.6f;
    edges.at<float>(2, 2) = 0.5f;
    StrokeAllocationConfig config;
    config.fidelity_weight = 0.0f;  // the score is the penalty alone
    // Four diagonal cells get five strokes, and (3, 3) then gets a sixth. One more stroke would
    // stand 1 over the limit of 5, or 2 over at (3, 3), which fits 50 × 1² and 50 × 2².
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            wetness.applyStroke(c, c, {0, 0, 0}, 0.5f);
    wetness.applyStroke(3, 3, {0, 0, 0}, 0.5f);
    // Adding 0.9 shows that coordinates are cut, not rounded: rounding would send (0.9, 0.9) to
    // the edge cell (1, 1) and give -10 instead of -50.
    const auto score = [&](int x, int y) {
        return StrokeAllocator::compute_stroke_priority(
            {x + 0.9f, y + 0.9f}, kWhite, target, wetness, edges, 1.0f, config);
    };
    EXPECT_FLOAT_EQ(score(0, 0), -50.0f);
    EXPECT_FLOAT_EQ(score(1, 1), -10.0f);
    EXPECT_FLOAT_EQ(score(2, 2), -50.0f);  // 0.5 is not above the edge threshold
    EXPECT_FLOAT_EQ(score(3, 3), -200.0f);
    EXPECT_FLOAT_EQ(score(0, 1), 0.0f);
    // Outside the image the point clamps onto the nearest cell.
    EXPECT_FLOAT_EQ(
        StrokeAllocator::compute_stroke_priority({-7, 40}, kWhite, target, wetness, edges, 1.0f, config),
        0.0f);
    // A density of 0.05 replaces the score altogether, since the cell alone would give -50. The
    // empty edge map is accepted too.
    EXPECT_FLOAT_EQ(
        StrokeAllocator::compute_stroke_priority({0, 0}, kWhite, target, wetness, cv::Mat(), 0.05f, config),
        -1000.0f);
}

TEST(StrokeAllocator, AcceptsStrokesThatBringThePaperCloserToTheTarget)
{
    ConsoleCapture console;
    GlobalWetnessBuffer wetness(12, 12, 0.5f, kWhite);
    cv::Mat target(12, 12, CV_8UC3, cv::Scalar(255, 255, 255));
    target.rowRange(0, 6).setTo(cv::Scalar(40, 40, 200));  // red in the upper half
    const Color red {200, 40, 40, 255};
    // One stroke for each outcome: a match, no points, red over white, and a density too low.
    std::vector<TracedStroke> candidates {
        stroke_at(5, 2, red), TracedStroke(), stroke_at(5, 9, red), stroke_at(5, 3, red, 0.05f)};
    const StrokeAllocationResult result = StrokeAllocator::select_strokes(
        candidates, target, cv::Mat(), {}, wetness, StrokeAllocationConfig());
    EXPECT_EQ(result.total_candidates, 4);
    EXPECT_EQ(result.accepted, 1);
    EXPECT_EQ(result.rejected, 3);
    ASSERT_EQ(result.selected.size(), 1u);
    EXPECT_EQ(result.selected[0].seed, cv::Point2f(5, 2));
    EXPECT_GT(result.avg_score, 0.0f);
    // One of the two is the default-constructed candidate; the other was emptied by the call.
    EXPECT_EQ(std::count_if(candidates.begin(), candidates.end(),
                  [](const TracedStroke &s) { return s.points.empty(); }),
        2);
    EXPECT_EQ(wetness.getStrokeCount(5, 2), 1);
    EXPECT_EQ(wetness.getStrokeCount(5, 9), 0);
    EXPECT_EQ(console.out.at(1), "[StrokeAllocator] Processing 4 candidate strokes");

    // On paper that already matches the target nothing helps.
    GlobalWetnessBuffer fresh(12, 12, 0.5f, kWhite);
    std::vector<TracedStroke> on_white {stroke_at(5, 9, red), stroke_at(5, 10, {0, 0, 0, 255})};
    EXPECT_EQ(StrokeAllocator::select_strokes(on_white, target, cv::Mat(), {}, fresh, {}).accepted, 0);
    std::vector<TracedStroke> none;
    EXPECT_EQ(StrokeAllocator::select_strokes(none, target, cv::Mat(), {}, fresh, {}).total_candidates, 0);
}

TEST(StrokeAllocator, TheSeedDecidesTheOrderAndTheOrderDecidesTheWinner)
{
    // Overlapping strokes of two reds on a red target at a soft limit of 1:
    // whichever comes first takes the cells and the rest pay the penalty.
    const cv::Mat target(10, 30, CV_8UC3, cv::Scalar(40, 40, 200));
    std::vector<TracedStroke> all;
    // Centres lie 2 apart and each stroke is 5 points long, so neighbours share three points.
    for (int i = 0; i < 8; ++i)
        all.push_back(stroke_at(5 + 2 * i, 5, i % 2 ? Color {210, 30, 30, 255} : Color {190, 50, 50, 255}));
    const auto accepted_seeds = [&](uint32_t seed) {
        ConsoleCapture console;
        GlobalWetnessBuffer wetness(30, 10, 1.0f, kWhite);
        StrokeAllocationConfig config;
        config.random_seed = seed;
        config.stroke_limit_offset = -3;
        config.brush_width_px = 3.0f;
        std::vector<TracedStroke> candidates = all;
        std::vector<cv::Point2f> seeds;
        for (const TracedStroke &s :
            StrokeAllocator::select_strokes(candidates, target, cv::Mat(), {}, wetness, config).selected)
            seeds.push_back(s.seed);
        return seeds;
    };
    EXPECT_EQ(accepted_seeds(1), accepted_seeds(1));
    EXPECT_LT(accepted_seeds(1).size(), all.size());

    // One candidate is never shuffled.
    std::vector<TracedStroke> single {all[0]};
    ConsoleCapture console;
    GlobalWetnessBuffer wetness(30, 10, 1.0f, kWhite);
    EXPECT_EQ(StrokeAllocator::select_strokes(single, target, cv::Mat(), {}, wetness, {}).selected.at(0).seed,
        all[0].seed);
}

// A coverage limit ends the selection once the paper is covered that far:
// the strokes after the one that reached it are rejected unpainted.
TEST(StrokeAllocator, StopsAcceptingAtTheCoverageLimit)
{
    ConsoleCapture console;
    const cv::Mat target(10, 42, CV_8UC3, cv::Scalar(40, 40, 200));
    // Six strokes of equal size that don't touch.
    std::vector<TracedStroke> apart;
    // Centres 3, 10, … 38 leave gaps between the strokes. Their equal size makes the accepted
    // count independent of the order they are taken in.
    for (int i = 0; i < 6; ++i)
        apart.push_back(stroke_at(3 + 7 * i, 5, {200, 40, 40, 255}));
    const auto select = [&](float limit, GlobalWetnessBuffer &wetness) {
        StrokeAllocationConfig config;
        config.coverage_limit = limit;
        std::vector<TracedStroke> candidates = apart;
        return StrokeAllocator::select_strokes(candidates, target, cv::Mat(), {}, wetness, config);
    };

    GlobalWetnessBuffer unlimited(42, 10, 0.5f, kWhite);
    EXPECT_EQ(select(std::numeric_limits<float>::infinity(), unlimited).accepted, 6);
    const float perStroke = unlimited.getGlobalCoverage() / 6;

    GlobalWetnessBuffer limited(42, 10, 0.5f, kWhite);
    // After two strokes the coverage is 2 units, below 2.5, so a third is painted and overshoots
    // to 3. The limit is compared with what is already covered, not with what a stroke would add.
    const StrokeAllocationResult result = select(2.5f * perStroke, limited);
    EXPECT_EQ(result.accepted, 3);
    EXPECT_EQ(result.rejected, 3);
    EXPECT_FLOAT_EQ(limited.getGlobalCoverage(), 3 * perStroke);

    EXPECT_EQ(select(0.0f, limited).accepted, 0) << "a limit already reached accepts nothing";
}
