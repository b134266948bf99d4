/*
 * Tests seed placement by density: random first seeds, Lloyd steps that move them to weighted
 * centroids, and a spacing filter at the end. Small cases pin down single rules with numbers
 * worked out by hand. Larger ones compare the library with plain reference loops written here, and
 * demand exactly equal labels, seeds and random engine state. Because the comparisons are exact,
 * the order of random draws, of float additions and of tie-breaking is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <opencv2/core.hpp>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "image/SeedSpacing.h"
#include "tracewright/image/WeightedVoronoi.h"

using namespace tracewright::image;
using stage_test_support::printed;

namespace {

// Density 1 in the columns below width / 2 and 0 elsewhere. For width 40 these are columns 0 to
// 19.
cv::Mat left_half(int width, int height)
{
    cv::Mat density = cv::Mat::zeros(height, width, CV_32FC1);
    density(cv::Rect(0, 0, width / 2, height)).setTo(1.0f);
    return density;
}

}  // namespace

TEST(WeightedVoronoi, SeedsFollowTheDensity)
{
    ConsoleCapture console;
    WeightedVoronoiConfig config;
    config.max_iterations = 5;
    const WeightedVoronoiResult result = WeightedVoronoi::generate_seeds(left_half(40, 20), 30, config, 7);
    ASSERT_FALSE(result.seeds.empty());
    // A first seed is accepted only in a weighted column, so x is below 20, and a weighted
    // centroid of columns 0 to 19 is at most 19. Both therefore stay in the left half.
    for (const cv::Point2f &s : result.seeds)
        EXPECT_LT(s.x, 20.0f);
    EXPECT_TRUE(printed(console.out, "[WeightedVoronoi] Generating 30 seeds (40x20)"));
    // The same inputs give the same seeds.
    const WeightedVoronoiResult again = WeightedVoronoi::generate_seeds(left_half(40, 20), 30, config, 7);
    EXPECT_EQ(again.seeds, result.seeds);
}

TEST(WeightedVoronoi, AnEmptyDensityMakesCountTimesAThousandAttempts)
{
    std::mt19937 engine(3);
    std::mt19937 expected(3);
    EXPECT_TRUE(WeightedVoronoi::initial_seeds_rejection_sampling(cv::Mat::zeros(10, 10, CV_32FC1), 5, engine)
                    .empty());
    // Five seeds allow 5000 attempts, and each float draw takes one 32-bit number, so 15000
    // numbers are used up. The engine must be advanced by that amount even though no attempt can
    // succeed; otherwise later draws from it would change.
    expected.discard(5000 * 3);  // x, y and the acceptance draw per attempt
    EXPECT_EQ(engine, expected);

    ConsoleCapture console;
    const WeightedVoronoiResult result
        = WeightedVoronoi::generate_seeds(cv::Mat::zeros(10, 10, CV_32FC1), 5, WeightedVoronoiConfig(), 1);
    EXPECT_TRUE(result.seeds.empty());
    EXPECT_EQ(console.err, std::vector<std::string> {"[WeightedVoronoi] Failed to generate initial seeds"});
}

TEST(WeightedVoronoi, BadInputIsReportedAndGivesNothing)
{
    ConsoleCapture console;
    // The four calls fail in turn on a zero count, an empty density, an empty barrier map and a
    // barrier map one row taller than the density. Each adds one error line in that order, and
    // none gets as far as the normal progress output.
    const cv::Mat density = left_half(8, 8);
    EXPECT_TRUE(WeightedVoronoi::generate_seeds(density, 0, {}, 1).seeds.empty());
    EXPECT_TRUE(WeightedVoronoi::generate_seeds(cv::Mat(), 4, {}, 1).seeds.empty());
    EXPECT_TRUE(
        WeightedVoronoi::generate_seeds_with_separate_barriers(density, cv::Mat(), 4, {}, 1).seeds.empty());
    EXPECT_TRUE(WeightedVoronoi::generate_seeds_with_separate_barriers(density, left_half(8, 9), 4, {}, 1)
                    .seeds.empty());
    EXPECT_EQ(console.err,
        (std::vector<std::string> {"[WeightedVoronoi] Invalid input", "[WeightedVoronoi] Invalid input",
            "[WeightedVoronoi] Invalid input to generate_seeds_with_separate_barriers",
            "[WeightedVoronoi] Seed and barrier density dimensions mismatch"}));
    EXPECT_TRUE(console.out.empty());
}

TEST(WeightedVoronoi, DiagramLabelsTheNearestSeedFirstIndexOnTies)
{
    // Without seeds there is nothing to label, so every pixel keeps -1.
    EXPECT_EQ(cv::countNonZero(WeightedVoronoi::compute_diagram({}, 5, 4) != -1), 0);
    const cv::Mat one = WeightedVoronoi::compute_diagram({{2, 2}}, 5, 4);
    EXPECT_EQ(cv::countNonZero(one != 0), 0);
    // Two seeds at the same point tie at every pixel, so index 1 never appears.
    const cv::Mat same = WeightedVoronoi::compute_diagram({{2, 2}, {2, 2}}, 5, 4);
    EXPECT_EQ(cv::countNonZero(same != 0), 0);
    // Pixel 2 lies 2 from both seeds and goes to index 0; pixel 3 is 3 from the first and 1 from
    // the second.
    const cv::Mat two = WeightedVoronoi::compute_diagram({{0, 0}, {4, 0}}, 5, 1);
    EXPECT_EQ(two.at<int>(0, 1), 0);
    EXPECT_EQ(two.at<int>(0, 2), 0);  // equal distance: the lower index
    EXPECT_EQ(two.at<int>(0, 3), 1);
}

TEST(WeightedVoronoi, SearchStopsAtTheFirstRingHoldingASeed)
{
    // 48 × 1 with three seeds: cells of 8 pixels in one row.
    const std::vector<cv::Point2f> seeds {{8, 0}, {33, 0}, {47, 0}};
    SpatialGrid grid;
    grid.build(seeds, 48, 1);
    EXPECT_FLOAT_EQ(grid.cell_size, 8.0f);
    EXPECT_EQ(grid.grid_cols, 6);
    EXPECT_EQ(grid.grid_rows, 1);
    // 33 / 8 cut to a whole number is 4, so seed 1 sits in cell 4. Seeds 0 and 2 fall into cells 1
    // and 5.
    EXPECT_EQ(grid.cells[4], std::vector<int> {1});
    const cv::Mat labels = WeightedVoronoi::compute_diagram(seeds, 48, 1);
    // Pixel 23 (cell 2) finds seed 0 at 15 px in ring 1 and never looks at
    // seed 1, 10 px away in ring 2: approximate by design.
    EXPECT_EQ(labels.at<int>(0, 23), 0);
    // One pixel further on, the search starts from cell 3. Ring 1 now covers cells 2 to 4, which
    // leaves out seed 0 and takes in seed 1, so the label changes here.
    EXPECT_EQ(labels.at<int>(0, 24), 1);
    EXPECT_EQ(labels.at<int>(0, 3), 0);
}

TEST(WeightedVoronoi, SpacingKeepsSeedsClearOfEarlierOnes)
{
    // Earlier seeds win: the seed at 1 is closer than 2 to the one at 0 and is dropped, while the
    // seed at 3 is far enough away.
    EXPECT_EQ(keep_spaced({{0, 0}, {1, 0}, {3, 0}}, 2.0f), (std::vector<cv::Point2f> {{0, 0}, {3, 0}}));
    EXPECT_EQ(keep_spaced({{0, 0}, {2, 0}}, 2.0f).size(), 2u);  // exactly the spacing is enough
}

TEST(WeightedVoronoi, LloydMovesSeedsToWeightedCentroids)
{
    cv::Mat density = cv::Mat::zeros(5, 9, CV_32FC1);
    // Matrix access takes row before column, so the weight sits at x = 6, y = 2. It is nearest to
    // seed 0, whose centroid becomes (6, 2), one pixel from where it started.
    density.at<float>(2, 6) = 1.0f;
    std::vector<cv::Point2f> seeds {{5, 2}, {0, 0}};
    // Seed 1's cell carries no density: it stays and adds no movement.
    const float moved = WeightedVoronoi::lloyd_step(seeds, density);
    // The result is not averaged over the two seeds, which would give 0.5.
    EXPECT_FLOAT_EQ(moved, 1.0f);
    EXPECT_EQ(seeds[0], cv::Point2f(6, 2));
    EXPECT_EQ(seeds[1], cv::Point2f(0, 0));
    std::vector<cv::Point2f> none;
    EXPECT_EQ(WeightedVoronoi::lloyd_step(none, density), 0.0f);
}

TEST(WeightedVoronoi, EdgeBarriersAddAndCap)
{
    ConsoleCapture console;
    cv::Mat density(1, 2, CV_32FC1, cv::Scalar(0.8f));
    cv::Mat edges(1, 2, CV_32FC1);
    edges.at<float>(0, 0) = 1.0f;
    edges.at<float>(0, 1) = 0.2f;
    // The edge value times the strength is added: 0.8 + 1.0 × 0.5 = 1.3 is cut to 1, and 0.8 + 0.2
    // × 0.5 gives 0.9.
    WeightedVoronoi::apply_edge_barriers(density, edges, 0.5f);
    EXPECT_FLOAT_EQ(density.at<float>(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(density.at<float>(0, 1), 0.9f);
    WeightedVoronoi::apply_edge_barriers(density, cv::Mat::ones(2, 2, CV_32FC1), 0.5f);
    // The list has exactly one entry, so the matching call before it reported nothing.
    EXPECT_EQ(console.err, std::vector<std::string> {"[WeightedVoronoi] Edge map dimensions mismatch"});
}

TEST(WeightedVoronoi, NoStepsStillFiltersBySpacing)
{
    cv::Mat density = cv::Mat::zeros(1, 4, CV_32FC1);
    // Columns 0 and 1 are neighbours, so seeds drawn there can lie closer than 2 and have to be
    // thinned.
    density.at<float>(0, 0) = density.at<float>(0, 1) = density.at<float>(0, 3) = 1.0f;
    WeightedVoronoiConfig config;
    config.max_iterations = 0;
    config.min_spacing = 2.0f;
    ConsoleCapture console;
    const WeightedVoronoiResult result = WeightedVoronoi::generate_seeds(density, 3, config, 11);
    EXPECT_EQ(result.iterations, 0);
    // Convergence is not claimed when no step was taken, although the reported movement is 0.
    EXPECT_FALSE(result.converged);
    EXPECT_TRUE(printed(console.out, "[WeightedVoronoi]   Stopped after 0 iterations (max movement: 0)"));
    // Compares each pair once. With fewer than two seeds there is nothing to compare.
    for (size_t i = 0; i < result.seeds.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(cv::norm(result.seeds[i] - result.seeds[j]), 2.0);
}

namespace {

// The nearest-seed search pixel by pixel: the rings around the pixel's cell
// until one holds a seed, every seed of it tested in cell order.
cv::Mat labelsPixelByPixel(const std::vector<cv::Point2f> &seeds, int width, int height)
{
    // Pixels start at -1 and keep it if the search finds no seed.
    cv::Mat labels(height, width, CV_32SC1, cv::Scalar(-1));
    SpatialGrid grid;
    grid.build(seeds, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
            const int gx = grid.col_of(fx), gy = grid.row_of(fy);
            float best = 0.0f;
            int label = -1;
            // The label is tested between rings, not inside one, so a ring is always searched to
            // its end before the search stops. The larger grid dimension is enough rings to reach
            // the far side from any cell.
            for (int k = 1; k <= std::max(grid.grid_rows, grid.grid_cols) && label < 0; ++k) {
                for (int cy = gy - k; cy <= gy + k; ++cy) {
                    for (int cx = gx - k; cx <= gx + k; ++cx) {
                        // Ring 1 is the full 3 × 3 block including the pixel's own cell. From ring
                        // 2 on only the border is visited, because the inner cells were searched
                        // before and held no seed.
                        const bool border = cy == gy - k || cy == gy + k || cx == gx - k || cx == gx + k;
                        if ((k > 1 && !border) || cx < 0 || cy < 0 || cx >= grid.grid_cols
                            || cy >= grid.grid_rows)
                            continue;
                        // Cells are stored row by row, so the index is the column plus the row
                        // times the column count.
                        for (const int i : grid.cells[static_cast<size_t>(cx + grid.grid_cols * cy)]) {
                            const float dx = fx - seeds[i].x, dy = fy - seeds[i].y;
                            const float d2 = dx * dx + dy * dy;
                            // A strict comparison keeps the first seed found on equal distance.
                            // Across cells this is the seed in the cell visited first, which need
                            // not have the lower index.
                            if (label < 0 || d2 < best) {
                                best = d2;
                                label = i;
                            }
                        }
                    }
                }
            }
            labels.at<int>(y, x) = label;
        }
    }
    return labels;
}

}  // namespace

TEST(WeightedVoronoi, DiagramGivesThePixelByPixelRingSearch)
{
    // A fixed seed gives the same pictures on every run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Case
    {
        const char *name;
        int width, height;
        std::vector<cv::Point2f> seeds;
    };
    std::vector<Case> cases {{"scattered", 120, 90, {}}, {"one dense cluster", 200, 150, {}},
        {"whole-pixel seeds with equal distances", 64, 64, {}}, {"one row", 300, 1, {}}};
    for (int i = 0; i < 400; ++i)
        cases[0].seeds.emplace_back(unit(random) * 120, unit(random) * 90);
    // Most of the picture far from any seed: wide rings full of seeds.
    for (int i = 0; i < 600; ++i)
        cases[1].seeds.emplace_back(150 + unit(random) * 20, 20 + unit(random) * 15);
    // Coordinates are multiples of 4 from 0 to 60, so many pixels lie exactly between two seeds
    // and the tie order shows.
    for (int i = 0; i < 40; ++i)
        cases[2].seeds.emplace_back(std::floor(unit(random) * 16) * 4, std::floor(unit(random) * 16) * 4);
    // Repeats the first seed under the last index, so both are at the same distance from every
    // pixel.
    cases[2].seeds.push_back(cases[2].seeds.front());
    for (int i = 0; i < 30; ++i)
        cases[3].seeds.emplace_back(unit(random) * 300, 0.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat labels = WeightedVoronoi::compute_diagram(c.seeds, c.width, c.height);
        // Counts differing pixels; one different tie-break is enough to fail.
        EXPECT_EQ(cv::countNonZero(labels != labelsPixelByPixel(c.seeds, c.width, c.height)), 0);
    }
}

TEST(WeightedVoronoi, SamplingDrawsAsTheAttemptLoopDoes)
{
    // Mostly empty, with one dense corner, a NaN and an infinite cell.
    cv::Mat density = cv::Mat::zeros(70, 90, CV_32FC1);
    density(cv::Rect(60, 40, 25, 20)).setTo(0.8f);
    // Lies inside the patch and sets the largest value. The rest of the patch is then accepted
    // with a chance of 0.8 / 3, about 0.27, and the lone 0.3 cell with 0.1.
    density.at<float>(45, 70) = 3.0f;
    // A comparison with NaN is false, so the reference loop rejects each attempt that lands here.
    density.at<float>(10, 10) = std::numeric_limits<float>::quiet_NaN();
    density.at<float>(20, 20) = 0.3f;
    double largest = 0.0;
    cv::minMaxLoc(density, nullptr, &largest);
    for (const int count : {1, 50, 400}) {
        SCOPED_TRACE(count);
        std::mt19937 fast(11), plain(11);
        const std::vector<cv::Point2f> seeds
            = WeightedVoronoi::initial_seeds_rejection_sampling(density, count, fast);
        std::vector<cv::Point2f> expected;
        std::uniform_real_distribution<float> along_x(0.0f, 90.0f), along_y(0.0f, 70.0f), unit(0.0f, 1.0f);
        // Ends on whichever comes first, enough seeds or count × 1000 attempts. Every attempt
        // draws x, y and the acceptance number in this order, also when it is rejected.
        for (int a = 0; a < count * 1000 && static_cast<int>(expected.size()) < count; ++a) {
            const float x = along_x(plain), y = along_y(plain);
            const float u = unit(plain);
            // The coordinates are cut to a pixel and clamped, since a float draw can round up to
            // the upper limit: x = 90 would otherwise read column 90 of 0 to 89. The seed itself
            // keeps its fractional position.
            if (density.at<float>(std::clamp(int(y), 0, 69), std::clamp(int(x), 0, 89)) / largest > u)
                expected.emplace_back(x, y);
        }
        EXPECT_EQ(seeds, expected);
        // Drawing one more number from both engines shows whether they stopped at the same place.
        EXPECT_EQ(fast(), plain()) << "the engine is left where the loop leaves it";
    }
}

// Both seeding runs draw their first seeds from the standard Mersenne twister
// of their random seed, however they make its numbers: past one block of the
// engine (624 numbers) and over many, on a map so sparse that the attempts
// run out part way through a block, on a long map of many values (many
// block edges along x, shares of every size, a NaN), and on a map dense
// everywhere, where most draws pass a first look at their column.
TEST(WeightedVoronoi, SeedingRunsDrawTheStandardTwistersNumbers)
{
    cv::Mat blocks = cv::Mat::zeros(60, 80, CV_32FC1);
    blocks(cv::Rect(10, 5, 30, 40)).setTo(0.6f);
    blocks(cv::Rect(50, 30, 20, 20)).setTo(1.0f);
    cv::Mat sparse = cv::Mat::zeros(60, 80, CV_32FC1);
    // One full pixel out of 4800, with a neighbour at a hundredth of it. For count 3 the limit is
    // 3000 attempts or 9000 numbers, which is 14 blocks of 624 and 264 more.
    sparse.at<float>(30, 40) = 1.0f;
    sparse.at<float>(31, 40) = 0.01f;
    cv::Mat graded(21, 997, CV_32FC1);
    for (int y = 0; y < graded.rows; ++y)
        for (int x = 0; x < graded.cols; ++x)
            graded.at<float>(y, x)
                = x % 50 < 20 ? 0.0f : static_cast<float>((x * 131 + y * 71) % 1000) / 999.0f;
    graded.at<float>(7, 333) = std::numeric_limits<float>::quiet_NaN();
    cv::Mat dense(50, 70, CV_32FC1);
    for (int y = 0; y < dense.rows; ++y)
        for (int x = 0; x < dense.cols; ++x)
            dense.at<float>(y, x) = 0.9f + 0.1f * static_cast<float>((x * 7 + y * 13) % 11) / 10.0f;
    WeightedVoronoiConfig config;
    // No Lloyd step moves a seed and a spacing of 0 drops none, so the runs return their first
    // draws as they are.
    config.max_iterations = 0;
    config.min_spacing = 0.0f;
    ConsoleCapture console;
    for (const auto &[name, density] : {std::pair {"blocks", blocks}, std::pair {"sparse", sparse},
             std::pair {"graded", graded}, std::pair {"dense", dense}}) {
        // The last seed is above the range of a signed 32-bit number, so it must be carried as
        // unsigned throughout.
        for (const uint32_t seed : {0u, 7u, 4000000000u}) {
            for (const int count : {3, 300, 2000}) {
                SCOPED_TRACE(testing::Message() << name << ", seed " << seed << ", count " << count);
                std::mt19937 engine(seed);
                const std::vector<cv::Point2f> expected
                    = WeightedVoronoi::initial_seeds_rejection_sampling(density, count, engine);
                EXPECT_EQ(WeightedVoronoi::generate_seeds(density, count, config, seed).seeds, expected);
                // With the same map for both roles, the result must equal that of the single-map
                // run.
                EXPECT_EQ(WeightedVoronoi::generate_seeds_with_separate_barriers(
                              density, density, count, config, seed)
                              .seeds,
                    expected);
            }
        }
    }
}

TEST(WeightedVoronoi, SpacingKeepsWhatComparingWithEveryKeptSeedKeeps)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<cv::Point2f> seeds;
    for (int i = 0; i < 3000; ++i)
        seeds.emplace_back(unit(random) * 200, unit(random) * 120);
    // Pairs exactly at the spacing and a hair inside it.
    seeds.emplace_back(50.0f, 50.0f);
    // Exactly 3 from the point above, which is far enough for spacing 3. The next point is a hair
    // under 3 away and is too close wherever (50, 50) is kept.
    seeds.emplace_back(53.0f, 50.0f);
    seeds.emplace_back(50.0f, std::nextafter(53.0f, 0.0f));
    // The reference compares each seed with all kept ones in input order. Squared distances avoid
    // a root, and >= lets a seed exactly at the spacing through.
    const auto everyKept = [](const std::vector<cv::Point2f> &all, float spacing) {
        std::vector<cv::Point2f> kept;
        for (const cv::Point2f &s : all) {
            if (std::all_of(kept.begin(), kept.end(), [&](const cv::Point2f &k) {
                    const float dx = s.x - k.x, dy = s.y - k.y;
                    return dx * dx + dy * dy >= spacing * spacing;
                }))
                kept.push_back(s);
        }
        return kept;
    };
    for (const float spacing : {0.5f, 3.0f, 7.5f})
        EXPECT_EQ(keep_spaced(seeds, spacing), everyKept(seeds, spacing)) << spacing;
    // Every distance to NaN fails the >= test, so this last seed is dropped once another is kept.
    // Sizes are compared because NaN is not equal to itself, and a kept one would make equal lists
    // look different.
    seeds.emplace_back(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_EQ(keep_spaced(seeds, 3.0f).size(), everyKept(seeds, 3.0f).size());
}

namespace {

// One Lloyd step the plain way: the diagram's labels, then every pixel's
// weighted coordinates added in row-major order, zeros too.
void plainLloydStep(std::vector<cv::Point2f> &seeds, const cv::Mat &density)
{
    // Needs at least one seed: with none, the labels are -1 and could not serve as indices below.
    const cv::Mat labels = WeightedVoronoi::compute_diagram(seeds, density.cols, density.rows);
    // Sums are kept in float, where the result depends on the order of additions. Another order or
    // a wider type could change the last bits and break the exact comparison.
    std::vector<float> sx(seeds.size()), sy(seeds.size()), sw(seeds.size());
    for (int y = 0; y < density.rows; ++y) {
        for (int x = 0; x < density.cols; ++x) {
            const auto i = static_cast<size_t>(labels.at<int>(y, x));
            const float w = density.at<float>(y, x);
            sx[i] += static_cast<float>(x) * w;
            sy[i] += static_cast<float>(y) * w;
            sw[i] += w;
        }
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        // A cell with almost no weight leaves its seed in place, which also avoids a division by
        // zero.
        if (sw[i] > 1e-6f)
            seeds[i] = {std::clamp(sx[i] / sw[i], 0.0f, static_cast<float>(density.cols - 1)),
                std::clamp(sy[i] / sw[i], 0.0f, static_cast<float>(density.rows - 1))};
    }
}

}  // namespace

// A seeding run relaxes band by band and skips cells, tiles and rows without
// weight; its seeds must still be those of plain whole-map Lloyd steps from the
// same draws, and so must those of lloyd_step.
TEST(WeightedVoronoi, SeedingRunsRelaxAsPlainWholeMapLloydSteps)
{
    // Soft blobs with empty gaps, a hard-edged patch riddled with zeros
    // (alone, in runs, whole tile rows, −0), and a lone weighted pixel in an
    // empty stretch: cells with and without weight, bands cut by the grid's
    // rounding.
    cv::Mat density = cv::Mat::zeros(97, 131, CV_32FC1);
    // A cone of radius 30 around (40, 50): 1 at the centre, 0.5 at 15 pixels and 0 from 30 on.
    for (int y = 0; y < density.rows; ++y)
        for (int x = 0; x < density.cols; ++x)
            density.at<float>(y, x) = std::max(0.0f, 1.0f - std::hypot(x - 40.0f, y - 50.0f) / 30.0f);
    density(cv::Rect(90, 10, 25, 70)).setTo(0.4f);
    // Punches holes into the patch: scattered pixels, every ninth row, and part of every fourth
    // row. Zeros of both signs are used, and both must count as no weight.
    for (int y = 10; y < 80; ++y)
        for (int x = 90; x < 115; ++x)
            if ((x * 7 + y * 3) % 5 == 0 || (y % 9 == 4) || (x > 100 && x < 110 && y % 4 == 1))
                density.at<float>(y, x) = (x + y) % 2 == 0 ? 0.0f : -0.0f;
    density.at<float>(5, 125) = 0.7f;
    WeightedVoronoiConfig config;
    config.max_iterations = 6;
    config.convergence_threshold = 0.0f;
    // No seed is dropped for spacing, so the lists can be compared one to one.
    config.min_spacing = 0.0f;
    ConsoleCapture console;
    for (const int count : {5, 120, 900}) {
        SCOPED_TRACE(count);
        // The same number is passed to the seeding runs below, so they start from these very
        // draws.
        std::mt19937 engine(3);
        const std::vector<cv::Point2f> drawn
            = WeightedVoronoi::initial_seeds_rejection_sampling(density, count, engine);
        // Both copies start from the same draws; one takes the plain steps and the other the
        // library's, in lockstep.
        std::vector<cv::Point2f> expected = drawn, stepped = drawn;
        for (int step = 0; step < config.max_iterations; ++step) {
            plainLloydStep(expected, density);
            WeightedVoronoi::lloyd_step(stepped, density);
        }
        EXPECT_EQ(stepped, expected);
        EXPECT_EQ(WeightedVoronoi::generate_seeds(density, count, config, 3).seeds, expected);
        EXPECT_EQ(
            WeightedVoronoi::generate_seeds_with_separate_barriers(density, density, count, config, 3).seeds,
            expected);
    }
}
