/*
 * Tests a fill that paints an image with brush strokes, from its single calculations up to a whole
 * pipeline run. Synthetic sine-wave images and constant density buffers make the expected numbers
 * computable by hand. The first tests check brush sizes, shade weights, seeds and water strokes on
 * their own. The later ones run the full algorithm and check its paths, progress messages and
 * console lines. Those lines are matched as exact text or by regular expression, so rewording a
 * log message in the algorithm breaks tests here.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "TestImages.h"
#include "fill/FillGenerationStage.h"
#include "fill/PaintShadesV2Algorithm.h"
#include "fill/PaintShadesV2SeedTask.h"
#include "fill/PaintShadesV2Water.h"
#include "stages/SVGGenerationStage.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "tracewright/threading/ThreadPool.h"

using namespace tracewright;
using namespace tracewright::fill;
using stage_test_support::printed;

namespace {

const std::string kName = "[Fill Generation (Paint Shades V2)]";
// The same text as above with brackets and parentheses escaped for std::regex; the two must change
// together.
const std::string kNamePattern = R"(\[Fill Generation \(Paint Shades V2\)\])";

// A small painting with no bare paper and texture everywhere, so that the
// tangent field carries strokes across the whole image.
Image painting(int width, int height, double painted_share = 1.0)
{
    Image image = test_images::uniform(width, height, {0, 0, 0, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto wave = [](double base, double amplitude, double phase) {
                // The bases and amplitudes keep the channels within 90 to 210, 70 to 170 and 80 to
                // 200, so the cast to uint8_t cannot wrap and no painted pixel comes out white.
                return static_cast<uint8_t>(std::lround(base + amplitude * std::sin(phase)));
            };
            // The share cuts the image by columns: with a width of 90 and a share of 0.55 the
            // limit is 49.5, so columns 0 to 49 are painted and 50 to 89 are white.
            image.pixels[static_cast<size_t>(y) * width + x] = x < width * painted_share
                ? Color {wave(150, 60, x * 0.4), wave(120, 50, y * 0.3), wave(140, 60, (x + y) * 0.25), 255}
                : Color {255, 255, 255, 255};
        }
    }
    return image;
}

RenderContext painting_context(int width, int height, double width_mm, double painted_share = 1.0)
{
    DocumentMetadata document;
    document.width_mm = width_mm;
    // Keeps the pixels square: 90 × 60 pixels at 90 mm wide give 60 mm of height, one pixel per
    // millimetre.
    document.height_mm = width_mm * height / width;
    return RenderContext(painting(width, height, painted_share), document,
        {{120, 60, 30, 255}, {30, 60, 190, 255}, {20, 20, 20, 255}});
}

// With an empty brush list the algorithm falls back to a single brush of stroke_width_mm, which
// the seed count test relies on.
PipelineConfig v2_config(std::vector<double> brushes = {})
{
    PipelineConfig config;
    config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES_V2;
    config.paint_shades_v2.multi_brush_sizes = std::move(brushes);
    config.paint_shades_v2.base_seed_density = 300;
    config.paint_shades_v2.etf_smoothing_iterations = 3;
    return config;
}

using Progress = std::tuple<double, std::string, std::string>;

bool has_line(const std::vector<std::string> &lines, const std::string &pattern)
{
    const std::regex re(pattern);
    // regex_match needs the pattern to cover the whole line, so a pattern for only part of a line
    // finds nothing.
    for (const std::string &line : lines)
        if (std::regex_match(line, re))
            return true;
    return false;
}

// The written document without its time stamps.
std::string svg_of(RenderContext &context)
{
    ConsoleCapture console;
    SVGGenerationStage().process(context);
    // Two runs are compared as whole strings, and a clock tick between them would otherwise make
    // equal drawings differ.
    return std::regex_replace(context.final_svg, std::regex("- (Created|Modified): [^\n]*\n"), "");
}

// A pool of exactly `workers` threads; 0 means single-threaded mode.
std::unique_ptr<threading::ThreadPool> pool_of(size_t workers)
{
    if (workers > 0)
        return std::make_unique<threading::ThreadPool>(workers);
    // The mode is a process-wide switch, on only while the pool is constructed. The pool keeps
    // zero workers afterwards, and switching the mode off again keeps it from leaking into pools
    // made later.
    threading::set_single_threaded_mode(true);
    auto pool = std::make_unique<threading::ThreadPool>(1);
    threading::set_single_threaded_mode(false);
    return pool;
}

}  // namespace

TEST(PaintShadesV2Brushes, SizesTargetsBudgetsAndScales)
{
    // Sizes come back in descending order without repeats, and the second argument steps in when
    // the list is empty.
    EXPECT_EQ(paint_brush_sizes({2, 10, 5}, 3.0), (std::vector<double> {10, 5, 2}));
    EXPECT_EQ(paint_brush_sizes({5, 2, 5}, 3.0), (std::vector<double> {5, 2}));
    EXPECT_EQ(paint_brush_sizes({}, 3.0), (std::vector<double> {3}));

    // Targets are cumulative and weighted by the square of the size: 100, 25 and 4 add up to 129,
    // so the brushes stop at about 0.62, 0.775 and 0.8. A lone brush has nobody to leave room for
    // and gets 1.0.
    const std::vector<float> targets = brush_coverage_targets({10, 5, 2});
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_FLOAT_EQ(targets[0], 0.8f * 100 / 129);
    EXPECT_FLOAT_EQ(targets[1], 0.8f * 125 / 129);
    EXPECT_FLOAT_EQ(targets[2], 0.8f);
    EXPECT_EQ(brush_coverage_targets({4}), std::vector<float> {1.0f});

    // The budget is 50 steps per pixel of brush width, cut to an integer and held between 100 and
    // 10000. So 2.019 gives 100.95 and then 100, 3.999 gives 199.95 and then 199, and 300 would
    // give 15000 but stops at the upper limit.
    const std::pair<double, int> budgets[] {
        {1.0, 100}, {2.5, 125}, {2.019, 100}, {3.999, 199}, {300.0, 10000}};
    for (const auto &[px, steps] : budgets)
        EXPECT_EQ(brush_step_budget(px), steps) << px;
    // The scale is 4 divided by the brush size, held between 0.5 and 4: size 0.5 would give 8 and
    // is cut to 4, size 10 would give 0.4 and is raised to 0.5.
    EXPECT_DOUBLE_EQ(brush_seed_scale(1.0), 4.0);
    EXPECT_DOUBLE_EQ(brush_seed_scale(0.5), 4.0);
    EXPECT_DOUBLE_EQ(brush_seed_scale(10.0), 0.5);
    EXPECT_DOUBLE_EQ(brush_seed_scale(3.0), 4.0 / 3.0);
}

TEST(PaintShadesV2SeedTask, ShadeBandsSendLightShadesToLargeBrushes)
{
    // Brush 0 is the largest. Neighbouring bands overlap, here between 0.5 and 2/3, so shades in
    // the middle are open to both brushes at full weight.
    EXPECT_FLOAT_EQ(shade_band(0, 2).lo, 0.0f);
    EXPECT_FLOAT_EQ(shade_band(0, 2).hi, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(shade_band(1, 2).lo, 0.5f);
    EXPECT_FLOAT_EQ(shade_band(1, 2).hi, 1.0f);
    // Outside its band a weight falls off as exp(−4 × strength × distance²). Shade 0.2 lies 0.3
    // below the band's start at 0.5, so the exponent is 4 × 0.7 × 0.09 = 0.252.
    EXPECT_NEAR(shade_weight(0.2f, 1, 2, 0.7f), std::exp(-0.252f), 1e-6);
    EXPECT_NEAR(shade_weight(0.2f, 1, 2, 0.7f), 0.777f, 1e-3);
    EXPECT_FLOAT_EQ(shade_weight(0.9f, 0, 3, 4.0f), std::exp(-4.0f * 4.0f * 0.5f * 0.5f));  // band [0, 0.4]
    EXPECT_FLOAT_EQ(shade_weight(0.0f, 2, 3, 4.0f), 0.5f);  // the smallest brush keeps half
    // The edge of the band belongs to it, so a shade of exactly 0.5 is not weakened.
    EXPECT_FLOAT_EQ(shade_weight(0.5f, 1, 2, 0.7f), 1.0f);
    // Edges lift toward 1 above half the threshold.
    EXPECT_FLOAT_EQ(edge_lifted_weight(0.2f, 0.5f, 0.5f), 1.0f);
    // The lift is linear from half the threshold to the threshold: 0.375 lies midway between 0.25
    // and 0.5, so the weight goes half of the way from 0.2 to 1, which is 0.6.
    EXPECT_FLOAT_EQ(edge_lifted_weight(0.2f, 0.375f, 0.5f), 0.6f);
    EXPECT_FLOAT_EQ(edge_lifted_weight(0.2f, 0.25f, 0.5f), 0.2f);
}

namespace {

// Input for the seed functions: two pigments of equal, constant density on unpainted paper. The
// input points at the fixture's own buffers and settings, so a test can change those after
// construction and the next call sees it. For the same reason a fixture must not be copied, since
// the copy would still point into the first one.
struct SeedFixture
{
    SeedFixture(int size = 40, float density = 0.8f)
    {
        image::PigmentDensityBuffer buffer;
        buffer.density = cv::Mat(size, size, CV_32FC1, cv::Scalar(density));
        buffer.stroke_count = cv::Mat(size, size, CV_8UC1, cv::Scalar(2));
        buffer.shade_intensity = cv::Mat(size, size, CV_32FC1, cv::Scalar(0.2f));
        buffer.pigment_index = 0;
        // Copying a cv::Mat copies its header and shares the pixels, so writing into a matrix of
        // one pigment also changes the other. Assigning a new matrix, as some tests do, separates
        // them.
        buffers = {buffer, buffer};
        buffers[1].pigment_index = 1;
        input.buffers = &buffers;
        input.settings = &settings;
        input.stroke_counts = cv::Mat::zeros(size, size, CV_8UC1);
        input.seeds_per_pigment = 100;
        input.voronoi.max_iterations = 3;
        input.voronoi.min_spacing = 0.0f;
    }

    std::vector<image::PigmentDensityBuffer> buffers;
    PipelineConfig::PaintShadesV2Config settings;
    SeedTaskInput input;
};

}  // namespace

TEST(PaintShadesV2SeedTask, RemainingDensitySubtractsThePaperAndBiasesOnlyWithSeveralBrushes)
{
    SeedFixture f;
    f.input.stroke_counts.at<uint8_t>(3, 4) = 2;  // 0.8 − 2 × 0.5 stays at 0
    f.input.brush_count = 1;
    cv::Mat d = remaining_density(0, f.input);
    EXPECT_FLOAT_EQ(d.at<float>(3, 4), 0.0f);
    EXPECT_FLOAT_EQ(d.at<float>(0, 0), 0.8f);  // one brush: no bias whatever the switch says

    // With two brushes the bias applies: brush 1 is the smaller one, and shade 0.2 lies below its
    // band, which gives the factor exp(−0.252) worked out in the shade band test.
    f.input.brush_count = 2;
    f.input.brush = 1;
    d = remaining_density(0, f.input);
    EXPECT_NEAR(d.at<float>(0, 0), 0.8f * std::exp(-0.252f), 1e-6);
    f.buffers[0].shade_intensity = cv::Mat();  // every shade 0.5: inside the small brush's band
    EXPECT_FLOAT_EQ(remaining_density(0, f.input).at<float>(0, 0), 0.8f);
    f.settings.enable_shade_brush_bias = false;
    // Brings back the shade that was weakened to about 0.777 above, so an unweakened 0.8 can only
    // come from the switch being off.
    f.buffers[0].shade_intensity = cv::Mat(40, 40, CV_32FC1, cv::Scalar(0.2f));
    EXPECT_FLOAT_EQ(remaining_density(0, f.input).at<float>(0, 0), 0.8f);
}

TEST(PaintShadesV2SeedTask, AGivenWorkBufferIsRewrittenInPlaceWhateverItHeld)
{
    ConsoleCapture console;
    SeedFixture f;
    // One painted cell makes the density uneven, so a result that ignored the stroke counts would
    // not match.
    f.input.stroke_counts.at<uint8_t>(3, 4) = 1;
    const cv::Mat fresh = remaining_density(0, f.input);
    const std::vector<cv::Point2f> seeds = generate_pigment_seeds(0, f.input);

    // Left over from an earlier pass: stale values everywhere.
    cv::Mat work(40, 40, CV_32FC1, cv::Scalar(9.0f));
    // An unchanged data pointer after the call shows that the buffer was reused and not allocated
    // anew.
    const uchar *const data = work.data;
    EXPECT_EQ(generate_pigment_seeds(0, f.input, work), seeds);
    EXPECT_EQ(work.data, data);
    // After seeding, the buffer must still hold the plain remaining density, with no trace of the
    // 9.0 it started with.
    EXPECT_EQ(cv::norm(work, fresh, cv::NORM_INF), 0.0);

    // A buffer of another size is not written past: a new one is made.
    cv::Mat small(8, 8, CV_32FC1, cv::Scalar(9.0f));
    EXPECT_EQ(cv::norm(remaining_density(0, f.input, small), fresh, cv::NORM_INF), 0.0);
    EXPECT_EQ(small.at<float>(0, 0), 9.0f);
}

TEST(PaintShadesV2SeedTask, SmallPigmentsCancelledTasksAndSpentDensityGiveNoSeeds)
{
    ConsoleCapture console;
    SeedFixture f;
    EXPECT_FALSE(generate_pigment_seeds(0, f.input).empty());

    SeedFixture small;
    small.buffers[0].stroke_count.setTo(0);
    small.buffers[0].stroke_count(cv::Rect(0, 0, 3, 3)).setTo(1);  // 9 cells
    EXPECT_TRUE(generate_pigment_seeds(0, small.input).empty());
    small.buffers[0].stroke_count.at<uint8_t>(5, 5) = 1;  // 10 cells are enough
    EXPECT_FALSE(generate_pigment_seeds(0, small.input).empty());

    // A density of 0.04 is above zero in all 1600 cells, yet it counts as spent and yields no
    // seeds.
    SeedFixture spent(40, 0.04f);
    EXPECT_TRUE(generate_pigment_seeds(0, spent.input).empty());

    // The same input gave seeds at the top of this test, so the flag is the only reason for the
    // empty result here.
    std::atomic<bool> cancel {true};
    f.input.cancel_flag = &cancel;
    EXPECT_TRUE(generate_pigment_seeds(0, f.input).empty());
}

TEST(PaintShadesV2SeedTask, AskForAtLeastFiftySeedsAndScreenEachPigmentAtItsOwnAngle)
{
    SeedFixture f(80);
    f.input.seeds_per_pigment = 60;
    f.input.density_factor = 0.5f;  // 30 seeds wanted
    {
        ConsoleCapture console;
        generate_pigment_seeds(0, f.input);
        EXPECT_TRUE(
            printed(console.out, "[WeightedVoronoi] Generating 50 seeds with separate barriers (80x80)"));
    }
    // Pigment 1 in pass 2 (angle offset 30°): screened at 1 × 30 + 30 + 15 = 75°.
    f.input.seeds_per_pigment = 400;
    f.input.density_factor = 1.0f;
    f.input.angle_offset_deg = 30.0f;
    f.input.pass_seed = 2 * 12345;
    ConsoleCapture console;
    // The unjittered seeds serve as the reference. Both calls use the same pass seed, so seed i of
    // one run matches seed i of the other and their difference is the jitter alone.
    f.input.jitter_px = 0.5f;  // at most 0.5: no jitter at all
    const std::vector<cv::Point2f> plain = generate_pigment_seeds(1, f.input);
    f.input.jitter_px = 4.0f;
    const std::vector<cv::Point2f> screened = generate_pigment_seeds(1, f.input);
    ASSERT_EQ(plain.size(), screened.size());
    cv::Point2f shift(0, 0);
    int counted = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        // Seeds within 4 pixels of the border may be cut short by the clamp, which would pull the
        // average shift away from the true angle.
        if (plain[i].x < 4 || plain[i].y < 4 || plain[i].x > 75 || plain[i].y > 75)
            continue;  // clamped at the border
        shift += screened[i] - plain[i];
        ++counted;
    }
    ASSERT_GT(counted, 200);
    // Averaging cancels the part of the jitter that varies from seed to seed and leaves the fixed
    // shift along the screen angle.
    shift *= 1.0f / static_cast<float>(counted);
    const double angle = std::atan2(shift.y, shift.x) * 180.0 / CV_PI;
    // The tolerances agree with each other: at a shift of 2 pixels, 8 degrees sideways is about
    // 0.28 pixels, close to the 0.3 allowed for the length.
    EXPECT_NEAR(angle, 75.0, 8.0);
    EXPECT_NEAR(cv::norm(shift), 2.0, 0.3);  // half the jitter
    // The same inputs give the same seeds.
    EXPECT_EQ(generate_pigment_seeds(1, f.input), screened);
}

TEST(PaintShadesV2Water, WaterAvoidsEarlierWaterAndTakesItsParentsTint)
{
    EXPECT_EQ(WaterWicking::water_color_for({10, 20, 30, 255}), (Color {177, 208, 229, 255}));
    PipelineConfig::PaintShadesV2Config settings;
    WaterWicking water(30, 20, settings);
    // Water may run half as many steps as its parent, at most 180: 100 gives 50, while 1000 would
    // give 500 and is capped.
    EXPECT_EQ(water.water_max_steps(100), 50);
    EXPECT_EQ(water.water_max_steps(1000), 180);

    image::EdgeTangentField etf;
    etf.width = 30;
    etf.height = 20;
    // A tangent of (1, 0) everywhere makes strokes run straight along their row, which makes the
    // covered area countable.
    etf.tangent_x = cv::Mat(20, 30, CV_32F, cv::Scalar(1.0f));
    etf.tangent_y = cv::Mat::zeros(20, 30, CV_32F);
    image::TracedStroke parent;
    parent.points = {{10, 10}, {11, 10}};
    parent.seed = {10, 10};
    parent.color = {10, 20, 30, 255};
    // Two strokes already in the list stand in for painted ones, so the accepted water stroke is
    // appended at index 2, the index the parent record must hold.
    std::vector<image::TracedStroke> list(2);
    std::vector<WaterParentInfo> parents;
    ConsoleCapture console;
    // The same parent is passed twice, so both water strokes would take the same course and only
    // the first finds clear paper.
    const WaterWicking::Counts first
        = water.wick_pass({parent, parent}, etf, list, parents, 1.0, 1.0, 100, 1, "[T] ");
    // The second water stroke would lie wholly on the first.
    EXPECT_EQ(first.candidates, 2);
    EXPECT_EQ(first.accepted, 1);
    EXPECT_EQ(first.overlap_rejected, 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].water_index, 2);
    EXPECT_EQ(parents[0].parent_color, parent.color);
    EXPECT_EQ(list[2].color, (Color {177, 208, 229, 255}));
    EXPECT_FLOAT_EQ(list[2].brush_size_mm, 1.0f);
    // A brush 1 px wide stamps 3 × 3 squares along the whole row.
    EXPECT_EQ(cv::countNonZero(water.coverage()), 3 * 30);
    EXPECT_TRUE(
        printed(console.out, "[T]   [Wicking] candidates=2 trace_empty=0 overlap_rejected=1 accepted=1"));

    // Converted, the water stroke carries its parent's colour to sort by.
    list[0] = parent;
    list[0].brush_size_mm = 1.0f;
    // Removing an element moves the water stroke from index 2 to 1. The parent record refers to it
    // by index and has to be moved along, or the conversion would look up the wrong stroke.
    list.erase(list.begin() + 1);
    parents[0].water_index = 1;
    const std::vector<Path> paths
        = brush_strokes_to_paths(1.0, {{1.0, list}}, {{1.0, parents}}, settings, 0.5);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FLOAT_EQ(paths[0].opacity, settings.paint_opacity);
    EXPECT_FALSE(paths[0].has_sort_color);
    EXPECT_EQ(paths[0].sort_order, 0);
    // The last argument is the size of a pixel in millimetres: the parent's second point (11, 10)
    // times 0.5 is (5.5, 5).
    EXPECT_EQ(paths[0].points[1], (Point {5.5, 5.0}));
    EXPECT_FLOAT_EQ(paths[1].opacity, settings.water_stroke_opacity);
    EXPECT_TRUE(paths[1].has_sort_color);
    EXPECT_EQ(paths[1].sort_color, parent.color);
    // Sort order 0 marks paint and 1 marks water, and the later tests tell the two kinds apart by
    // it.
    EXPECT_EQ(paths[1].sort_order, 1);
    EXPECT_TRUE(paths[1].metadata.empty());
}

TEST(PaintShadesV2, ThreeBrushesPaintLargestFirstAndListTheSmallestFirst)
{
    // Bare paper on the right leaves the larger brushes short of their targets.
    RenderContext context = painting_context(90, 60, 90.0, 0.55);
    std::vector<Progress> progress;
    context.progress_callback = [&](double f, const std::string &stage, const std::string &message) {
        progress.emplace_back(f, stage, message);
    };
    ConsoleCapture console;
    auto pool = pool_of(2);
    ASSERT_TRUE(PaintShadesV2Algorithm(pool.get()).process(context, v2_config({10, 5, 2})));

    std::vector<double> keys;
    for (const auto &[size, paths] : context.paths_by_brush)
        keys.push_back(size);
    EXPECT_EQ(keys, (std::vector<double> {2, 5, 10}));
    ASSERT_FALSE(context.generated_paths.empty());
    ASSERT_FALSE(context.paths_by_brush.at(2).empty());
    // The flat list follows the map's ascending keys, so it opens with the 2 mm strokes although
    // the 10 mm brush painted first.
    EXPECT_DOUBLE_EQ(context.generated_paths.front().stroke_width, 2.0);
    EXPECT_DOUBLE_EQ(context.generated_paths.back().stroke_width, 10.0);
    // The total over the brushes must equal the flat list, so no path is lost or listed twice
    // between the two.
    size_t listed = 0;
    for (const auto &[size, paths] : context.paths_by_brush)
        listed += paths.size();
    EXPECT_EQ(listed, context.generated_paths.size());
    EXPECT_TRUE(has_line(console.out,
        kNamePattern + " Generated " + std::to_string(listed)
            + R"( total paths \(\d+ color \+ \d+ water\) across 3 brush size\(s\))"));
    EXPECT_TRUE(printed(console.out, kName + " Multi-brush mode: 3 brush size(s): 10mm, 5mm, 2mm"));
    EXPECT_TRUE(console.err.empty());
    for (const Path &path : context.generated_paths)
        EXPECT_TRUE(path.metadata.empty());

    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), Progress(0.0, "Paint Shades V2", "Initializing..."));
    // The size appears here with six decimals, while the console line above prints the same brush
    // as 10mm.
    EXPECT_EQ(progress[1], Progress(0.1, "Paint Shades V2", "Brush 1/3 (10.000000mm), Pass 1/3"));
    EXPECT_EQ(progress.back(), Progress(1.0, "Paint Shades V2", "Complete"));
}

// Paint everywhere: each brush stops at its cumulative target instead of
// covering the paper alone, so the next one finds room left.
TEST(PaintShadesV2, EachBrushStopsAtItsCoverageTarget)
{
    RenderContext context = painting_context(90, 60, 90.0);
    ConsoleCapture console;
    auto pool = pool_of(2);
    ASSERT_TRUE(PaintShadesV2Algorithm(pool.get()).process(context, v2_config({10, 5})));
    // Two brushes of 10 and 5 have targets of 0.8 × 100 / 125 = 0.64 and 0.8.
    ASSERT_EQ(context.paths_by_brush.size(), 2u);
    EXPECT_FALSE(context.paths_by_brush.at(5).empty());
    EXPECT_FALSE(context.paths_by_brush.at(10).empty());
    EXPECT_TRUE(printed(console.out, kName + "   Coverage target reached, ending brush"));

    const std::regex start(kNamePattern + R"( Global coverage: (\d+)%, target: (\d+)%)");
    int brushes = 0;
    for (const std::string &line : console.out) {
        std::smatch m;
        if (!std::regex_match(line, m, start))
            continue;
        ++brushes;
        // Coverage below the target at a brush's start means that it still has paper to fill.
        EXPECT_LT(std::stoi(m[1]), std::stoi(m[2])) << line;
    }
    // Without this count the loop would pass unnoticed if no line matched the pattern.
    EXPECT_EQ(brushes, 2);
}

TEST(PaintShadesV2, TheConversionWritesOneSvgPerBrush)
{
    // As the image tool's "paint-shades-v2" mode sets it up.
    PipelineConfig config = ConfigPresets::paint_shades();
    config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES_V2;
    config.enable_form_generation = false;
    config.enable_fill_generation = true;
    // Only the nested settings are taken over, so the algorithm has to be chosen separately above.
    config.paint_shades_v2 = v2_config({10, 5, 2}).paint_shades_v2;
    const RenderContext source = painting_context(90, 60, 90.0, 0.55);
    ProcessingPipeline pipeline = PipelineBuilder::build_from_config(
        config, source.input_image, source.metadata, source.physical_palette);
    ConsoleCapture console;
    ASSERT_TRUE(pipeline.run());
    std::vector<double> sizes;
    for (const auto &[size, svg] : pipeline.get_context().svgs_by_brush) {
        sizes.push_back(size);
        EXPECT_NE(svg.find("<svg"), std::string::npos);
    }
    EXPECT_EQ(sizes, (std::vector<double> {2, 5, 10}));
}

TEST(PaintShadesV2, PoolsOfAnySizeGiveTheSamePathsAndSvg)
{
    std::vector<std::vector<Path>> paths;
    std::vector<std::string> svgs;
    for (const size_t workers : {0u, 1u, 4u}) {
        SCOPED_TRACE(workers);
        // Here 80 pixels span 160 mm, so the 6 mm and 3 mm brushes are 3 and 1.5 pixels wide.
        RenderContext context = painting_context(80, 60, 160.0);
        ConsoleCapture console;
        auto pool = pool_of(workers);
        EXPECT_EQ(pool->worker_count(), workers);
        ASSERT_TRUE(PaintShadesV2Algorithm(pool.get()).process(context, v2_config({6, 3})));
        paths.push_back(context.generated_paths);
        svgs.push_back(svg_of(context));
    }
    // Two empty results would compare equal, so the first run must have produced something.
    ASSERT_FALSE(paths[0].empty());
    for (size_t run = 1; run < paths.size(); ++run) {
        ASSERT_EQ(paths[run].size(), paths[0].size());
        for (size_t i = 0; i < paths[0].size(); ++i) {
            // Points are compared exactly and in order, so results must be gathered in a fixed
            // order and not as the workers finish.
            EXPECT_EQ(paths[run][i].points, paths[0][i].points);
            EXPECT_EQ(paths[run][i].color, paths[0][i].color);
            EXPECT_EQ(paths[run][i].sort_order, paths[0][i].sort_order);
        }
        EXPECT_EQ(svgs[run], svgs[0]);
    }
}

TEST(PaintShadesV2, WaterPathsFollowTheirParentsAndCanBeSwitchedOff)
{
    RenderContext context = painting_context(60, 40, 60.0);
    ConsoleCapture console;
    PipelineConfig config = v2_config({3});
    // Without a pool argument the algorithm must still run to the end.
    ASSERT_TRUE(PaintShadesV2Algorithm().process(context, config));
    size_t water = 0;
    for (const Path &path : context.generated_paths) {
        if (path.sort_order != 1) {
            EXPECT_FLOAT_EQ(path.opacity, config.paint_shades_v2.paint_opacity);
            continue;
        }
        ++water;
        EXPECT_FLOAT_EQ(path.opacity, config.paint_shades_v2.water_stroke_opacity);
        ASSERT_TRUE(path.has_sort_color);
        // The sort colour is the parent's paint, so the water's own colour can be worked out from
        // it again.
        EXPECT_EQ(path.color, WaterWicking::water_color_for(path.sort_color));
    }
    EXPECT_GT(water, 0u);

    RenderContext dry = painting_context(60, 40, 60.0);
    config.paint_shades_v2.enable_water_blending = false;
    ASSERT_TRUE(PaintShadesV2Algorithm().process(dry, config));
    ASSERT_FALSE(dry.generated_paths.empty());
    for (const Path &path : dry.generated_paths) {
        EXPECT_EQ(path.sort_order, 0);
        EXPECT_FLOAT_EQ(path.opacity, config.paint_shades_v2.paint_opacity);
    }
}

TEST(PaintShadesV2, CancellingFromTheProgressCallbackFailsTheStageAndLeavesNoPaths)
{
    RenderContext context = painting_context(60, 40, 60.0);
    std::atomic<bool> cancel {false};
    context.cancel_flag = &cancel;
    context.progress_callback = [&](double, const std::string &, const std::string &message) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that fires on the first message of the first brush.
        if (message.rfind("Brush 1/", 0) == 0)
            cancel = true;
    };
    // A path left from before shows that cancelling clears the list, whereas bad input, tested
    // below, leaves it as it was.
    context.generated_paths.push_back(Path());
    ConsoleCapture console;
    const PipelineConfig config = v2_config({4, 2});  // the stage keeps a reference
    const FillGenerationStage stage(FillGenerationAlgorithm::PAINT_SHADES_V2, config);
    EXPECT_FALSE(stage.process(context));
    EXPECT_TRUE(context.generated_paths.empty());
    EXPECT_TRUE(context.paths_by_brush.empty());
    EXPECT_TRUE(printed(console.out, kName + " Cancellation requested during pass, aborting..."));
}

TEST(PaintShadesV2, BadInputFailsAndLeavesThePathsAlone)
{
    struct Case
    {
        Image image;
        std::vector<Color> palette;
        std::string error;
        // Stands last with a default, so only the case with a bad document has to name it.
        DocumentMetadata document = DocumentMetadata();
    };
    DocumentMetadata no_width;
    no_width.width_mm = 0.0;
    const Case cases[] {
        {Image(), {{0, 0, 0, 255}}, " Error: Empty input image"},
        {painting(20, 20), {}, " Error: No physical palette provided"},
        {painting(20, 20), {{0, 0, 0, 255}}, " Error: Invalid document width", no_width},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        RenderContext context(c.image, c.document, c.palette);
        context.generated_paths.push_back(Path());
        ConsoleCapture console;
        EXPECT_FALSE(PaintShadesV2Algorithm().process(context, v2_config()));
        // Comparing the whole list also demands that exactly one error line is written.
        EXPECT_EQ(console.err, std::vector<std::string> {kName + c.error});
        EXPECT_EQ(context.generated_paths.size(), 1u);
    }
}

TEST(PaintShadesV2, SeedCountsScaleWithTheCanvasAndDecayPerPass)
{
    // 250 × 250 mm with one 4 mm brush: 1000 seeds per pigment, then 800 and 640.
    RenderContext context = painting_context(50, 50, 250.0);
    PipelineConfig config = v2_config();
    // The brush list is empty, so this width becomes the only brush; at 4 mm its seed scale is 4 /
    // 4 = 1.
    config.stroke_width_mm = 4.0;
    config.paint_shades_v2.base_seed_density = 1000;
    config.paint_shades_v2.voronoi_relaxation_steps = 0;
    ConsoleCapture console;
    ASSERT_TRUE(PaintShadesV2Algorithm().process(context, config));
    EXPECT_TRUE(has_line(console.out,
        kNamePattern
            + R"( Seed density: base=1000, area_scale=1 \(canvas 62500 mm²\), brush_scale=1, scaled=1000 per pigment)"));
    // Each pass asks for 0.8 times the seeds of the one before: 1000, 800, 640.
    for (const int count : {1000, 800, 640})
        EXPECT_TRUE(has_line(console.out,
            "\\[WeightedVoronoi\\] Generating " + std::to_string(count)
                + " seeds with separate barriers \\(50x50\\)"))
            << count;
}

TEST(PaintShadesV2, DuplicateBrushSizesPaintOnceAndZeroPassesPaintNothing)
{
    RenderContext context = painting_context(40, 30, 40.0);
    PipelineConfig config = v2_config({4, 4});
    // Without passes the run still succeeds, and the brush keeps its entry in the map with an
    // empty list, so code that looks up a size finds its key.
    config.paint_shades_v2.num_fill_passes = 0;
    ConsoleCapture console;
    ASSERT_TRUE(PaintShadesV2Algorithm().process(context, config));
    EXPECT_TRUE(printed(console.out, kName + " Multi-brush mode: 1 brush size(s): 4mm"));
    EXPECT_TRUE(printed(console.out, kName + " Brush 4mm complete: 0 color + 0 water strokes"));
    EXPECT_TRUE(context.generated_paths.empty());
    ASSERT_EQ(context.paths_by_brush.size(), 1u);
    EXPECT_TRUE(context.paths_by_brush.at(4).empty());
}
