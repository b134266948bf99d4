/*
 * Tests a painterly stroke generator that works from coarse to fine over an image pyramid. At a
 * level, the canvas is compared with the reference, seeds are placed where the error is large, and
 * strokes are traced from them along an orientation field until length, mask or colour ends them.
 * The first tests drive these steps on their own with tiny matrices; the later ones run the whole
 * generation for repeatability, degenerate input, reuse of a prepared picture and conversion to
 * infill paths. Lengths are given in millimetres and turned into pixels by a scale argument.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "image/HertzmannRenderer.h"

using namespace tracewright;
using namespace tracewright::image;

namespace {

constexpr float kPi = 3.14159265f;

// Common starting point: the function returns a fresh copy, so a test can change fields without
// affecting another.
HertzmannConfig settings()
{
    HertzmannConfig config;
    config.brush_size_mm = 3.0;
    config.min_stroke_mm = 4.0;
    config.max_stroke_mm = 75.0;
    config.num_scales = 3;
    config.base_opacity = 0.3f;
    config.opacity_variation = 0.3f;
    return config;
}

// Takes width first, while the cv::Mat constructor expects rows, that is height, first.
cv::Mat fullMask(int width, int height)
{
    return cv::Mat(height, width, CV_8UC1, cv::Scalar(255));
}

// A horizontal corridor: orientation 0 everywhere, one colour, every pixel in the mask.
struct Corridor
{
    cv::Mat image = cv::Mat(5, 20, CV_32FC3, cv::Scalar(10, 20, 30));
    cv::Mat orientation = cv::Mat(5, 20, CV_32F, cv::Scalar(0));
    cv::Mat mask = cv::Mat(5, 20, CV_8UC1, cv::Scalar(255));
    HertzmannConfig config = settings();

    // With the minimum length at 0 a colour difference may end a stroke at its first step, so
    // tests that need the minimum set it themselves.
    Corridor()
    {
        config.brush_size_mm = 2.0;  // one pixel per step at 1 mm per pixel
        config.min_stroke_mm = 0.0;
    }

    // Traces one stroke and returns the x coordinates in point order. Orientation 0 keeps y
    // constant, so x alone describes the walk.
    std::vector<float> xs(const cv::Point2f &seed) const
    {
        std::vector<float> result;
        for (const cv::Point2f &p :
            HertzmannRenderer::trace_stroke(seed, image, orientation, mask, config, 1.0).points)
            result.push_back(p.x);
        return result;
    }
};

}  // namespace

TEST(HertzmannRenderer, StrokesWalkForwardThenBackwardWithinTheirBudget)
{
    using testing::ElementsAre;
    Corridor c;
    // 6 mm at one pixel per step allows six steps in total, shared by both directions.
    c.config.max_stroke_mm = 6.0;
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(10, 11, 12, 13, 14, 15, 16)) << "the budget is spent forward";

    // The forward walk now stops at 13 after three steps, and the three left over lead back to 7.
    // The backward points are put in front in reversed order, so the seed is no longer the first
    // point.
    c.mask.colRange(14, 20).setTo(0);
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(7, 8, 9, 10, 11, 12, 13)) << "the rest of the budget backward";

    // The first forward step would land on a cleared column. The stroke then stays a lone seed
    // although the pixels to its left are in the mask.
    c.mask.colRange(11, 20).setTo(0);
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(10)) << "no forward step: no backward part";

    // A colour change ends a stroke only once it has walked the shortest length.
    c.mask.setTo(255);
    // Columns from 12 on differ by a single level in one channel, which is enough. The walk stops
    // at 11 after one step and spends the other five backward, down to 5.
    c.image.colRange(12, 20).setTo(cv::Scalar(10, 20, 31));
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(5, 6, 7, 8, 9, 10, 11));
    // The change at 12 is now ignored until 3 mm have been walked: forward reaches 13, then three
    // steps remain for the way back to 7.
    c.config.min_stroke_mm = 3.0;
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(7, 8, 9, 10, 11, 12, 13));

    // A brush without width cannot advance: the seed alone, instead of an endless walk.
    c.config.brush_size_mm = 0.0;
    EXPECT_THAT(c.xs({10, 2}), ElementsAre(10));
}

TEST(HertzmannRenderer, CurvatureFilterTurnsHalfWayTheShortWayRound)
{
    Corridor c;
    c.config.max_stroke_mm = 2.0;  // two steps
    // Everywhere but at the seed the angle is -3, so the first step follows 3 and the second meets
    // the new angle.
    c.orientation.setTo(cv::Scalar(-3.0));
    c.orientation.at<float>(2, 10) = 3.0f;  // the seed: the short way to -3 crosses ±π
    for (const double filter : {1.0, 0.5}) {
        SCOPED_TRACE(filter);
        c.config.curvature_filter = filter;
        const HertzmannStroke stroke
            = HertzmannRenderer::trace_stroke({10, 2}, c.image, c.orientation, c.mask, c.config, 1.0);
        ASSERT_EQ(stroke.points.size(), 3u);
        // The second step, one pixel long, whose components are the cosine and sine of the
        // filtered direction.
        const cv::Point2f turn = stroke.points[2] - stroke.points[1];
        // From 3 to -3 the short way is 2π - 6, about 0.283. Filter 0.5 turns half of it, to about
        // 3.142. Averaging the raw angles would give 0 and send the stroke backwards.
        const double expected = filter == 1.0 ? -3.0 : 3.0 + (2.0 * kPi - 6.0) * 0.5;
        EXPECT_NEAR(turn.x, std::cos(expected), 1e-5);
        EXPECT_NEAR(turn.y, std::sin(expected), 1e-5);
    }
}

TEST(HertzmannRenderer, ErrorMapAndSeeds)
{
    const cv::Mat canvas(2, 2, CV_32FC3, cv::Scalar(1, 0, 0));
    const cv::Mat reference(2, 2, CV_32FC3, cv::Scalar(1, 3, 4));
    // The channel differences are 0, 3 and 4, a vector of length 5, which is then scaled by a
    // constant factor.
    const cv::Mat error = HertzmannRenderer::compute_error_map(canvas, reference);
    ASSERT_EQ(error.type(), CV_32FC1);
    EXPECT_FLOAT_EQ(error.at<float>(1, 1), static_cast<float>(5.0 * 0.5773672077680958));
    // Single-channel input takes another route: the plain absolute difference 9 - 4 = 5, still in
    // 8 bits and without the factor.
    const cv::Mat grey
        = HertzmannRenderer::compute_error_map(cv::Mat(1, 1, CV_8U, 9), cv::Mat(1, 1, CV_8U, 4));
    EXPECT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(grey.at<uint8_t>(0, 0), 5);

    // Grid of 4: cells centred on 2 and 6. The largest error of a cell's window wins.
    cv::Mat map(8, 8, CV_32F, cv::Scalar(0));
    map.at<float>(1, 3) = 0.5f;  // top left cell, exactly the threshold: no seed
    // Matrix access is (row, column) but seeds are (x, y), so this entry is expected as the point
    // (7, 3).
    map.at<float>(3, 7) = 0.6f;  // top right cell
    map.at<float>(5, 1) = 0.9f;  // bottom left cell, but outside the mask
    map.at<float>(6, 6) = 0.7f;  // bottom right cell
    cv::Mat mask = fullMask(8, 8);
    // The mask must be applied before the largest error is picked or accepted; the rest of this
    // cell is 0, so it yields no seed.
    mask.at<uint8_t>(5, 1) = 0;
    // The generator is passed by the caller and advances with use. With jitter 0 the expected
    // positions are exact whatever it returns.
    std::mt19937 random(1);
    EXPECT_THAT(HertzmannRenderer::find_stroke_seeds(map, mask, random, 0.5, 4.0, 0.0),
        testing::ElementsAre(cv::Point2f(7, 3), cv::Point2f(6, 6)));
    // Jitter moves a seed within its reach, clamped into the image.
    for (const cv::Point2f &seed : HertzmannRenderer::find_stroke_seeds(map, mask, random, 0.5, 4.0, 0.5)) {
        // Jitter 0.5 on a grid of 4 reaches 2 pixels. Seed (6, 6) can go down to x = 4 and seed
        // (7, 3) down to y = 1, while x = 7 is the last column.
        EXPECT_LE(seed.x, 7.0f);
        EXPECT_GE(seed.x, 4.0f);
        EXPECT_GE(seed.y, 1.0f);
    }
}

TEST(HertzmannRenderer, PaintsRepeatablyWithinTheRegion)
{
    const Image image = test_images::disc(64, 64);
    cv::Mat mask(64, 64, CV_8UC1, cv::Scalar(0));
    cv::circle(mask, {32, 32}, 20, cv::Scalar(255), cv::FILLED);
    HertzmannConfig config = settings();
    config.opacity_variation = 50.0f;  // pushes opacities against both bounds

    ConsoleCapture console;
    // Two calls with identical arguments must agree exactly, so random state may not carry over
    // from one call to the next.
    const HertzmannResult first = HertzmannRenderer::generate_strokes(image, mask, 0.5, config);
    const HertzmannResult second = HertzmannRenderer::generate_strokes(image, mask, 0.5, config);
    ASSERT_GT(first.total_strokes, 0u);
    EXPECT_EQ(first.total_strokes, first.strokes.size());
    ASSERT_EQ(first.strokes_per_scale.size(), 3u);
    EXPECT_EQ(first.strokes_per_scale[0] + first.strokes_per_scale[1] + first.strokes_per_scale[2],
        first.total_strokes);
    EXPECT_GT(first.strokes_per_scale[2], 0u) << "the coarsest level paints first";
    // Level numbers grow towards coarser images, so painting starts at the highest and later,
    // finer strokes lie on top.
    EXPECT_EQ(first.strokes.front().scale_level, 2);

    ASSERT_EQ(second.strokes.size(), first.strokes.size());
    // Record whether both opacity limits were actually hit; otherwise the range checks could pass
    // without testing the clamping.
    bool low = false, high = false;
    for (size_t i = 0; i < first.strokes.size(); ++i) {
        const HertzmannStroke &a = first.strokes[i], &b = second.strokes[i];
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.opacity, b.opacity);
        EXPECT_GE(a.opacity, 0.2f);
        EXPECT_LE(a.opacity, 1.0f);
        low = low || a.opacity == 0.2f;
        high = high || a.opacity == 1.0f;
        // A lone seed draws no line, so strokes with fewer than two points must not reach the
        // result.
        EXPECT_GE(a.points.size(), 2u);
        // Points are in full-size pixels at all levels. The slack grows with the level: 20 + 2 × 1
        // = 22 from the centre at level 0, and 20 + 2 × 4 = 28 at level 2, where one mask pixel
        // covers 4 × 4.
        for (const cv::Point2f &p : a.points) {
            // Each point lies in the mask of its level, which the full mask contains up to reduction.
            EXPECT_LT(std::hypot(p.x - 32, p.y - 32), 20 + 2.0 * (1 << a.scale_level)) << p;
        }
    }
    EXPECT_TRUE(low && high);
    EXPECT_EQ(first.final_error, second.final_error);
    EXPECT_THAT(console.out, testing::Contains("[Hertzmann] Starting multi-scale stroke generation"));
    EXPECT_THAT(console.out, testing::Contains("[Hertzmann] Scales: 3, error_threshold: 0.1"));
    EXPECT_THAT(console.out, testing::Contains("[Hertzmann] Built 3 pyramid levels"));
    // Two halvings take 64 to 16, so the coarsest of three levels is 16 × 16.
    EXPECT_THAT(console.out, testing::Contains("[Hertzmann] Processing scale 2 (16x16)"));

    // Sobel orientation runs too and is just as repeatable.
    config.use_etf_orientation = false;
    const HertzmannResult sobel = HertzmannRenderer::generate_strokes(image, mask, 0.5, config);
    EXPECT_GT(sobel.total_strokes, 0u);
    EXPECT_EQ(
        HertzmannRenderer::generate_strokes(image, mask, 0.5, config).strokes.size(), sobel.strokes.size());
}

// A picture prepared once paints every mask as a fresh call would; a mask of
// another size is refused like any unusable one.
TEST(HertzmannRenderer, APreparedPictureServesSeveralMasks)
{
    const Image image = test_images::disc(64, 64);
    const HertzmannConfig config = settings();
    ConsoleCapture console;
    // Preparation depends on picture and settings but takes neither a mask nor a pixel scale,
    // which is why one result can serve several regions.
    const HertzmannReference prepared = HertzmannRenderer::prepare_reference(image, config);
    for (const int radius : {12, 24}) {
        SCOPED_TRACE(radius);
        cv::Mat mask(64, 64, CV_8UC1, cv::Scalar(0));
        cv::circle(mask, {32, 32}, radius, cv::Scalar(255), cv::FILLED);
        // Both radii use the same prepared object in turn. Equal points and opacities show that
        // the first run left no trace in it and that the random sequence starts anew per call.
        const HertzmannResult fresh = HertzmannRenderer::generate_strokes(image, mask, 0.5, config);
        const HertzmannResult reused = HertzmannRenderer::generate_strokes(prepared, mask, 0.5, config);
        ASSERT_GT(fresh.total_strokes, 0u);
        ASSERT_EQ(reused.strokes.size(), fresh.strokes.size());
        for (size_t i = 0; i < fresh.strokes.size(); ++i) {
            EXPECT_EQ(reused.strokes[i].points, fresh.strokes[i].points);
            EXPECT_EQ(reused.strokes[i].opacity, fresh.strokes[i].opacity);
        }
        EXPECT_EQ(reused.final_error, fresh.final_error);
    }
    // The prepared picture is 64 × 64, so a 32 × 32 mask cannot be matched to it and gives an
    // empty result instead of an exception.
    EXPECT_EQ(HertzmannRenderer::generate_strokes(prepared, fullMask(32, 32), 0.5, config).total_strokes, 0u);
    EXPECT_TRUE(HertzmannRenderer::prepare_reference(Image(), config).image.empty());
}

TEST(HertzmannRenderer, TheCanvasStartsBlueNotWhite)
{
    ConsoleCapture console;
    const HertzmannConfig config = settings();
    // (1, 0, 0) in blue, green, red is the canvas itself: nothing to paint.
    const HertzmannResult blue = HertzmannRenderer::generate_strokes(
        test_images::uniform(32, 32, {0, 0, 1, 255}), fullMask(32, 32), 1.0, config);
    // Coverage is 100 although no stroke was drawn, so it does not tell how many pixels were
    // painted.
    EXPECT_EQ(blue.total_strokes, 0u);
    EXPECT_EQ(blue.final_error, 0.0);
    EXPECT_EQ(blue.coverage, 100.0);  // green and red stay 0

    // Black (or fully transparent black) differs from it by one blue level.
    for (const Color color : {Color {0, 0, 0, 255}, Color {0, 0, 0, 0}}) {
        const HertzmannResult black = HertzmannRenderer::generate_strokes(
            test_images::uniform(32, 32, color), fullMask(32, 32), 1.0, config);
        ASSERT_GT(black.total_strokes, 0u);
        EXPECT_FLOAT_EQ(static_cast<float>(black.strokes.front().seed_error), 0.5773672077680958f);
    }
}

TEST(HertzmannRenderer, SmallAndDegenerateRegions)
{
    ConsoleCapture console;
    HertzmannConfig config = settings();
    const Image disc = test_images::disc(14, 14);
    struct Case
    {
        const char *name;
        Image image;
        cv::Mat mask;
        int scales;
        // The expected number of per-level counters follows the requested scales, with at least
        // one, not the levels really built. Callers can index by requested level even when a small
        // image uses fewer.
        size_t counters;
        double coverage;
    };
    const Case cases[] = {
        {"7 pixels after one reduction: one level", disc, fullMask(14, 14), 3, 3, 100.0},
        {"no scale requested counts as one", disc, fullMask(14, 14), 0, 1, 100.0},
        {"a single pixel", test_images::uniform(1, 1, {255, 255, 255, 255}), fullMask(1, 1), 3, 3, 100.0},
        {"an empty mask", disc, cv::Mat::zeros(14, 14, CV_8UC1), 3, 3, 0.0},
        {"a mask of another size", disc, fullMask(5, 5), 3, 3, 0.0},
        {"no pixels", Image {}, cv::Mat(), 3, 3, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config.num_scales = c.scales;
        // None of these inputs may throw. An empty or mismatched mask and a missing image report
        // coverage 0, while the usable ones report 100.
        const HertzmannResult result = HertzmannRenderer::generate_strokes(c.image, c.mask, 0.5, config);
        ASSERT_EQ(result.strokes_per_scale.size(), c.counters);
        // With a single level in use, strokes can be booked under level 0 only, and the remaining
        // counters stay 0.
        for (size_t level = 1; level < c.counters; ++level)
            EXPECT_EQ(result.strokes_per_scale[level], 0u);
        EXPECT_EQ(result.strokes_per_scale[0], result.total_strokes);
        EXPECT_EQ(result.coverage, c.coverage);
    }
    // A further level needs at least 8 pixels on its shorter side. 16 halves to 8 and is accepted,
    // the next would be 4. 15 halves to 7 and is refused, however long the other side is.
    EXPECT_EQ(HertzmannRenderer::build_pyramid(cv::Mat(16, 17, CV_8U), 3, 2.0).size(), 2u);
    EXPECT_EQ(HertzmannRenderer::build_pyramid(cv::Mat(15, 40, CV_8U), 3, 2.0).size(), 1u);
    EXPECT_EQ(HertzmannRenderer::build_pyramid(cv::Mat(64, 64, CV_8U), 3, 0.0).size(), 1u)
        << "no division by zero";
}

// Conversion drops strokes with fewer than two points and keeps the order of the rest, which
// matters because later strokes cover earlier ones.
TEST(HertzmannRenderer, InfillResultKeepsStrokeOrder)
{
    HertzmannResult result;
    result.strokes_per_scale = {1, 0, 2};
    HertzmannStroke a, b, single;
    a.points = {{0, 0}, {1, 1}};
    a.seed_error = 7.5;
    a.scale_level = 2;
    // Placed between two valid strokes, so that dropping it would expose indices that slip: b has
    // to arrive as path 1 with its own values.
    single.points = {{5, 5}};
    b.points = {{2, 2}, {3, 3}, {4, 4}};
    b.seed_error = 1.25;
    result.strokes = {a, single, b};
    const InfillResult infill = HertzmannRenderer::to_infill_result(result);
    ASSERT_EQ(infill.paths.size(), 2u);
    EXPECT_EQ(infill.paths[0].points, a.points);
    // Infill paths have no field for an error, so offset_mm carries the seed error here and is not
    // a distance; layer carries the scale level.
    EXPECT_EQ(infill.paths[0].offset_mm, 7.5);
    EXPECT_EQ(infill.paths[0].layer, 2);
    EXPECT_EQ(infill.paths[1].points, b.points);
    EXPECT_EQ(infill.paths[1].offset_mm, 1.25);
    EXPECT_FALSE(infill.paths[1].closed);
    // Equals the number of entries in strokes_per_scale, the one with no strokes included.
    EXPECT_EQ(infill.num_layers, 3);
    EXPECT_TRUE(infill.boundary.points.empty());
}
