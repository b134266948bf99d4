/*
 * Exercises the layers that the Paint Shades fill puts over a region: tonal levels, painterly base
 * strokes, and the washes, detail lines and bleed of a full conversion. The early cases hand-build
 * a run with a label image, a palette and a grey ramp, call one phase on region 0, and read back
 * the run's output, its counters and the captured console lines. The phase helpers pass in the
 * region's path counter, which the phases add to and the subdivision budget looks at. The last
 * cases convert whole pictures, sort the resulting paths by their stroke_type metadata and hold
 * them against the numbers in the stage summary.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/PaintShadesRun.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;
using namespace tracewright::fill;
using testing::Contains;
using testing::HasSubstr;

namespace {

const std::string kPaintShadesLayersPrefix = "[Fill Generation (Paint Shades)] ";

// Region 0 fills the box (10, 5, 60, 20) of an 80 × 30 image at one
// millimetre per pixel; label 1 lies around it. Its grey is a ramp 180 + 2x
// over the first 20 columns, then 250.
struct LevelFixture
{
    PipelineConfig config;
    Image image = test_images::uniform(80, 30, {200, 200, 200, 255});
    // As a cv::Rect this is x, y, width, height, so the region covers columns 10 to 69 and rows 5
    // to 24. The corner coordinates expected below follow from these last columns and rows.
    const cv::Rect box {10, 5, 60, 20};

    LevelFixture()
    {
        PipelineConfig::PaintShadesConfig &s = config.paint_shades;
        // With these three off, a level's outline keeps the plain edges of its mask, so the level
        // test can compare corners exactly. The jitter test switches its own setting back on.
        s.enable_anti_banding = false;
        s.enable_soft_edges = false;
        s.enable_layer_jitter = false;
        s.min_region_size_mm2 = 4.0;  // outlines of one square pixel or more
        s.smoothing_epsilon = 1.0;
    }

    // Pixels outside the box stay 0. They are darker than the whole ramp, so a phase that took its
    // mean or thresholds from the full image instead of the region's mask would give other levels.
    // With low 180 and slope 2 the columns run from 180 to 218 before the jump to 250.
    cv::Mat ramp(int low, int slope) const
    {
        cv::Mat grey(30, 80, CV_8UC1, cv::Scalar(0));
        for (int x = 0; x < box.width; ++x)
            grey(box).col(x).setTo(x < 20 ? low + slope * x : 250);
        return grey;
    }

    PaintShadesRun run(const cv::Mat &grey) const
    {
        PaintShadesRun run(config, image, 80, 30);
        // A region's label is its index in this palette: label 0 paints in the brown, label 1 is
        // the surroundings.
        run.base.palette = {{90, 60, 40, 255}, {10, 10, 10, 255}};
        cv::Mat labels(30, 80, CV_32SC1, cv::Scalar(1));
        labels(box).setTo(0);
        run.base.label_image = labels;
        run.grey = grey;
        return run;
    }
};

std::vector<cv::Point2f> cornersOf(const Path &path)
{
    // Collecting the start points is enough for a closed outline, since the end of one piece is
    // the start of the next. The cast to float lets the corners be compared with cv::Point2f
    // values.
    std::vector<cv::Point2f> corners;
    for (const BezierSegment &s : path.segments)
        corners.emplace_back(static_cast<float>(s.start.x), static_cast<float>(s.start.y));
    return corners;
}

bool closes(const Path &path)
{
    // Exact comparison, with no tolerance: a closed path must come back to the very same point. A
    // path without segments counts as not closed.
    return !path.segments.empty() && path.segments.back().end == path.segments.front().start;
}

// One phase of region 0 painted with a preparation of its own.
void tonalLevels(PaintShadesRun &run, int &region_paths)
{
    RegionReferences references;
    append_tonal_levels(run, 0, region_paths, references);
}

void hertzmannBase(PaintShadesRun &run, int &region_paths)
{
    RegionReferences references;
    append_hertzmann_base(run, 0, region_paths, references);
}

}  // namespace

TEST(PaintShadesLayers, LevelOpacityCurvesAndSoftEdgeKernel)
{
    PipelineConfig::PaintShadesConfig s;  // 0.15 to 0.45
    struct Case
    {
        int curve, level, levels;
        float expected;
    };
    // With t = level / levels, each expected value is 0.15 + 0.3 · f(t). Curve 1 is t², so 0.5
    // gives 0.25; curve 2 is 1 − (1 − t)², so 0.5 gives 0.75; curve 3 joins 2t² and 1 − 2(1 − t)²,
    // so 0.25 gives 0.125 and 0.75 gives 0.875.
    const Case cases[] = {
        {3, 1, 2, 0.30f},  // ease in and out: 0.5 at the middle
        {3, 1, 4, 0.15f + 0.3f * 0.125f}, {3, 3, 4, 0.15f + 0.3f * 0.875f}, {1, 1, 2, 0.15f + 0.3f * 0.25f},
        {2, 1, 2, 0.15f + 0.3f * 0.75f}, {4, 1, 2, 0.15f + 0.3f * std::pow(0.5f, 0.45454544f)},
        {7, 1, 4, 0.15f + 0.3f * 0.25f},  // unknown: linear
        {1, 1, 1, 0.3f},  // a single level paints at the layer opacity
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " level " << c.level << "/" << c.levels);
        s.opacity_curve = c.curve;
        EXPECT_FLOAT_EQ(tonal_level_opacity(s, c.level, c.levels, 0.3f), c.expected);
    }
    // The sizes fit 2 · floor(width / pixel size) + 1: 1.5 / 0.5 = 3 pixels give 7, and 1.5 / 1.0
    // is cut to 1 pixel and gives 3. The result is odd in each case, as a centred OpenCV kernel
    // has to be.
    EXPECT_EQ(soft_edge_kernel_size(1.5, 0.5), 7);
    EXPECT_EQ(soft_edge_kernel_size(1.5, 1.0), 3);
    EXPECT_EQ(soft_edge_kernel_size(0.2, 0.5), 1);  // under a pixel: no blur
}

TEST(PaintShadesLayers, RegionMaskAndSubImage)
{
    cv::Mat labels = (cv::Mat_<uint8_t>(2, 3) << 0, 1, 1, 255, 1, 0);
    EXPECT_EQ(cv::countNonZero(region_mask(labels, 1)), 3);
    EXPECT_EQ(cv::countNonZero(region_mask(labels, 255)), 1);
    // 511 and 255 share their low eight bits, so narrowing the label to a byte would wrongly
    // select the one pixel holding 255.
    EXPECT_EQ(cv::countNonZero(region_mask(labels, 511)), 0) << "no wrap into the byte range";
    cv::Mat wide;
    labels.convertTo(wide, CV_32S);
    EXPECT_EQ(cv::countNonZero(region_mask(wide, 0)), 2);
    // Only 8-bit and 32-bit labels are exercised as readable. For 16-bit ones the mask is empty,
    // although each pixel here holds the label asked for.
    EXPECT_EQ(cv::countNonZero(region_mask(cv::Mat(2, 3, CV_16U, cv::Scalar(1)), 1)), 0);

    const Image image = test_images::quadrants(4);
    // The rectangle covers columns 3 and 4 of rows 1 and 2, while the image ends at column 3. The
    // part keeps its full 2 × 2 size, row by row, so index 1 is the overhanging pixel (4, 1) and
    // index 2 is (3, 2).
    const Image part = sub_image(image, {3, 1, 2, 2});
    ASSERT_EQ(part.pixels.size(), 4u);
    EXPECT_EQ(part.pixels[0], image.pixels[1 * 4 + 3]);
    EXPECT_EQ(part.pixels[1], (Color {0, 0, 0, 0})) << "outside the image";
    EXPECT_EQ(part.pixels[2], image.pixels[2 * 4 + 3]);
}

TEST(PaintShadesLayers, LevelsFollowThresholdsBelowTheMean)
{
    // Mean 233.7, deviation 24.9: the two levels of the default budget end at
    // columns 11 and 5 of the ramp. Both are light: outlines only.
    LevelFixture fixture;
    PaintShadesRun run = fixture.run(fixture.ramp(180, 2));
    ASSERT_EQ(run.subdivision_levels, 5);
    // Five levels follow from the opacity, but the budget leaves room for two, which is why two
    // outlines are expected below. These are assertions because the later numbers mean nothing
    // with another level count.
    ASSERT_EQ(run.subdivision_budget, 2);
    ConsoleCapture console;
    int region_paths = 0;
    tonalLevels(run, region_paths);
    // The counter goes up once for the region, not once per level. Two paths for a budget of two
    // do not count as a limit hit either.
    EXPECT_EQ(run.subdivisions, 1);
    EXPECT_EQ(run.budget_limits_hit, 0);
    ASSERT_EQ(run.output.size(), 2u);
    EXPECT_EQ(region_paths, 2);
    // Outlines run through the outermost pixels themselves, so a level whose last ramp column is
    // 11 has its right edge at 10 + 11 = 21, and the bottom edge is at 5 + 20 − 1 = 24.
    const float right[] = {10 + 11, 10 + 5};
    // Level 1 of 2 lies halfway along the default curve, 0.15 + 0.3 · 0.5 = 0.30; level 2 of 2
    // reaches the upper end, 0.45.
    const float opacity[] = {0.30f, 0.45f};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Path &path = run.output[i];
        EXPECT_TRUE(closes(path));
        // Where the outline starts and which way round it runs are left open; only the set of four
        // corners counts.
        EXPECT_THAT(cornersOf(path),
            testing::UnorderedElementsAre(cv::Point2f(10, 5), cv::Point2f(10, 24), cv::Point2f(right[i], 24),
                cv::Point2f(right[i], 5)));
        EXPECT_FLOAT_EQ(path.opacity, opacity[i]);
        EXPECT_EQ(path.color, (Color {90, 60, 40, 255}));
        EXPECT_EQ(path.stroke_width, 3.0);
    }
    EXPECT_EQ(std::count_if(console.out.begin(), console.out.end(),
                  [](const std::string &line) {
                      return line.find("Skipping infill for light area") != std::string::npos;
                  }),
        2);
    // The grey in column 11, the rim of the outer level, is 180 + 2 · 11 = 202, and 202 / 255 =
    // 0.79. The mean over columns 0 to 11 would be 191, or 0.75, so the logged brightness is not
    // the mean of the level.
    EXPECT_THAT(console.out, Contains(HasSubstr("(brightness 0.79")));
}

TEST(PaintShadesLayers, SubdivisionNeedsDeviationOrRangeAndStaysWithinTheBudget)
{
    LevelFixture fixture;
    // Deviation 10, range 40: two eighths of the region at 90 and 130, the rest 110.
    cv::Mat flatish(30, 80, CV_8UC1, cv::Scalar(110));
    // The ranges are views on the same pixels, so setTo writes through to the picture. Each of the
    // two greys covers 7 · 10 + 8 · 10 = 150 of the 1200 pixels and lies 20 from the mean 110,
    // which makes the deviation √(300 · 400 / 1200) = 10.
    flatish(cv::Rect(10, 5, 60, 20)).colRange(0, 7).rowRange(0, 10).setTo(90);
    flatish(cv::Rect(10, 5, 60, 20)).colRange(0, 8).rowRange(10, 20).setTo(90);
    flatish(cv::Rect(10, 5, 60, 20)).colRange(30, 37).rowRange(0, 10).setTo(130);
    flatish(cv::Rect(10, 5, 60, 20)).colRange(30, 38).rowRange(10, 20).setTo(130);
    {
        PaintShadesRun run = fixture.run(flatish);
        cv::Scalar mean, sd;
        // The mask keeps the statistics to the region. Over the whole image the flat surroundings
        // would pull the deviation down to about 7.
        cv::meanStdDev(flatish, mean, sd, run.base.label_image == 0);
        ASSERT_NEAR(sd[0], 10.0, 0.5);
    }
    ConsoleCapture console;
    struct Case
    {
        const char *name;
        bool tonal_range;
        int paths_before;
        int subdivisions;
        int limits_hit;  // -1: whatever the first level's paths leave
        bool painted;
    };
    // The budget is 2 here as well. Three earlier paths exceed it: the region still counts as
    // subdivided, but one limit hit is recorded and nothing is painted. Two earlier paths do not
    // stop the first level yet. With the range test off, a deviation of 10 alone does not start a
    // subdivision.
    const Case cases[] = {
        {"range above its threshold", true, 0, 1, -1, true},
        {"range test off", false, 0, 0, 0, false},
        {"outlines already spent the budget", true, 3, 1, 1, false},
        {"budget reached exactly", true, 2, 1, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture.config.paint_shades.use_tonal_range = c.tonal_range;
        PaintShadesRun run = fixture.run(flatish);
        int region_paths = c.paths_before;
        tonalLevels(run, region_paths);
        EXPECT_EQ(run.subdivisions, c.subdivisions);
        if (c.limits_hit >= 0)
            EXPECT_EQ(run.budget_limits_hit, c.limits_hit);
        EXPECT_LE(run.budget_limits_hit, 1);
        EXPECT_EQ(!run.output.empty(), c.painted);
        // The counter has to grow by exactly the paths appended, because the budget is judged by
        // it across the phases of a region.
        EXPECT_EQ(region_paths, c.paths_before + static_cast<int>(run.output.size()));
    }

    // Without labels or grey image nothing runs.
    PaintShadesRun run = fixture.run(cv::Mat());
    int region_paths = 0;
    tonalLevels(run, region_paths);
    EXPECT_EQ(run.subdivisions, 0);
    // The base strokes do without a grey image, as their own test further down shows, so it is the
    // lack of labels that keeps the output empty here.
    run.base.label_image = cv::Mat();
    hertzmannBase(run, region_paths);
    EXPECT_TRUE(run.output.empty());
}

TEST(PaintShadesLayers, DarkLevelsAreFilledAndCrossHatchedOnlyWithoutHertzmann)
{
    LevelFixture fixture;
    fixture.config.paint_shades.infill_spacing_mm = 3.0;
    // The ramp runs from 20 to 96. Column 13, the last one of the wider level, holds 20 + 4 · 13 =
    // 72, or 0.28 of full brightness.
    const cv::Mat grey = fixture.ramp(20, 4);  // dark levels
    for (const bool hertzmann : {false, true}) {
        SCOPED_TRACE(hertzmann);
        fixture.config.paint_shades.use_hertzmann_mode = hertzmann;
        PaintShadesRun run = fixture.run(grey);
        ConsoleCapture console;
        int region_paths = 0;
        tonalLevels(run, region_paths);
        ASSERT_EQ(run.subdivisions, 1);
        const auto logged = [&](const char *text) {
            // rfind with position 0 can only match at the start of the line, so this is a prefix
            // test.
            return std::any_of(console.out.begin(), console.out.end(),
                [&](const std::string &line) { return line.rfind(kPaintShadesLayersPrefix + text, 0) == 0; });
        };
        EXPECT_EQ(logged("Cross-hatch: added "), !hertzmann);
        EXPECT_EQ(logged("Hertzmann mode: "), hertzmann);
        EXPECT_FALSE(logged("Skipping infill"));
        // Level outlines are closed, hence open paths are taken as infill strokes.
        const size_t open
            = std::count_if(run.output.begin(), run.output.end(), [](const Path &p) { return !closes(p); });
        EXPECT_GT(open, 0u) << "level infill";
        for (const Path &path : run.output) {
            // Shifted back into the image, within a brush reach of the level (columns 0 to 13).
            for (const BezierSegment &s : path.segments) {
                // The wider level covers columns 10 to 23 and rows 5 to 24 of the image; the
                // limits add two or three pixels around that. Strokes left in the coordinates of
                // the cut-out level would start near 0 and miss the lower limits.
                EXPECT_GE(s.start.x, 8.0);
                EXPECT_LE(s.start.x, 26.0);
                EXPECT_GE(s.start.y, 3.0);
                EXPECT_LE(s.start.y, 27.0);
            }
        }
        // Cross-hatch paths carry four fifths of the level opacity.
        const bool hatched = std::any_of(run.output.begin(), run.output.end(),
            [](const Path &p) { return std::abs(p.opacity - 0.30f * 0.8f) < 1e-6f; });
        // The value looked for is 0.30 · 0.8 = 0.24, from the first of the two levels.
        EXPECT_EQ(hatched, !hertzmann);
    }
}

TEST(PaintShadesLayers, JitterShiftsEachLayerPathAsAWhole)
{
    LevelFixture fixture;
    PaintShadesRun still = fixture.run(fixture.ramp(180, 2));
    fixture.config.paint_shades.enable_layer_jitter = true;
    // At one millimetre per pixel this is also 0.75 pixels, the bound on both shifts below.
    fixture.config.paint_shades.layer_jitter_mm = 0.75;
    PaintShadesRun shaken = fixture.run(fixture.ramp(180, 2));
    ConsoleCapture console;
    int a = 0, b = 0;
    tonalLevels(still, a);
    tonalLevels(shaken, b);
    ASSERT_EQ(still.output.size(), shaken.output.size());
    ASSERT_FALSE(still.output.empty());
    for (size_t i = 0; i < still.output.size(); ++i) {
        const std::vector<BezierSegment> &from = still.output[i].segments, &to = shaken.output[i].segments;
        ASSERT_EQ(from.size(), to.size());
        const double dx = to[0].start.x - from[0].start.x, dy = to[0].start.y - from[0].start.y;
        EXPECT_LE(std::abs(dx), 0.75);
        EXPECT_LE(std::abs(dy), 0.75);
        // Without this check a run with no jitter at all would pass, as a shift of 0 satisfies the
        // other conditions.
        EXPECT_NE(dx, 0.0);
        // Each end point must move by the shift of the path's first point. Points shifted one by
        // one would distort the outline and pull its closing point away from the start.
        for (size_t k = 0; k < from.size(); ++k) {
            EXPECT_NEAR(to[k].end.x - from[k].end.x, dx, 1e-4);
            EXPECT_NEAR(to[k].end.y - from[k].end.y, dy, 1e-4);
        }
    }
}

TEST(PaintShadesLayers, HertzmannBaseStrokesCoverTheRegionInImageCoordinates)
{
    LevelFixture fixture;
    PaintShadesRun run = fixture.run(cv::Mat());
    ConsoleCapture console;
    // Starts at 1, as if an outline had been drawn before, to show that the phase adds to the
    // counter and does not reset it, while the logged number counts its own strokes alone.
    int region_paths = 1;
    hertzmannBase(run, region_paths);
    ASSERT_FALSE(run.output.empty());
    EXPECT_EQ(region_paths, 1 + static_cast<int>(run.output.size()));
    EXPECT_THAT(console.out,
        Contains(kPaintShadesLayersPrefix
            + "Hertzmann base infill for region 0: " + std::to_string(run.output.size()) + " strokes"));
    for (const Path &path : run.output) {
        EXPECT_GE(path.opacity, 0.2f);
        EXPECT_LE(path.opacity, 1.0f);
        EXPECT_EQ(path.color, (Color {90, 60, 40, 255}));
        EXPECT_TRUE(path.metadata.empty());
        for (const BezierSegment &s : path.segments) {
            // The region spans columns 10 to 69 and rows 5 to 24; the limits allow one pixel
            // beyond it on each side.
            EXPECT_GE(s.start.x, 9.0);
            EXPECT_LE(s.end.x, 70.0);
            EXPECT_GE(s.start.y, 4.0);
            EXPECT_LE(s.end.y, 25.0);
        }
    }
    // Switched off by either setting.
    for (const bool hertzmann : {false, true}) {
        fixture.config.paint_shades.use_hertzmann_mode = hertzmann;
        // Exactly one of the two settings is off in each round, so the strokes need both of them
        // on.
        fixture.config.paint_shades.generate_infill = !hertzmann;
        PaintShadesRun off = fixture.run(cv::Mat());
        hertzmannBase(off, region_paths);
        EXPECT_TRUE(off.output.empty());
    }
}

namespace {

// A face-like picture: a shaded oval under dark hair, two eyes and a mouth
// on a pale background.
Image portrait(int width, int height)
{
    Image image = test_images::uniform(width, height, {200, 210, 220, 255});
    const double cx = width / 2.0, cy = height * 0.55, rx = width * 0.32, ry = height * 0.36;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color &pixel = image.pixels[static_cast<size_t>(y) * width + x];
            // Distances are scaled by the oval's half axes, so d ≤ 1 is inside it. The parts below
            // are painted in order and the later ones win: hair over the face, then eyes, then
            // mouth.
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            const double d = dx * dx + dy * dy;
            if (d <= 1.0) {
                // Falls from 1.0 at the top of the oval to 0.55 at its bottom, taking red from 235
                // to 129. This slow change within the face gives the tonal subdivision something
                // to work on.
                const double shade = 1.0 - 0.45 * (y - (cy - ry)) / (2 * ry);  // darker towards the chin
                pixel = {static_cast<uint8_t>(235 * shade), static_cast<uint8_t>(190 * shade),
                    static_cast<uint8_t>(160 * shade), 255};
            }
            if (y < cy - ry * 0.5 && d <= 1.25 && d > 0.0 && dy < -0.4)
                pixel = {70, 45, 30, 255};
            // Distance to the nearer of two eye centres, which lie 0.4 of the half width to either
            // side of the middle and slightly above it.
            const double eye = std::min(std::hypot(x - (cx - rx * 0.4), y - cy + ry * 0.1),
                std::hypot(x - (cx + rx * 0.4), y - cy + ry * 0.1));
            if (eye < width * 0.05)
                pixel = {25, 25, 30, 255};
            if (std::abs(y - (cy + ry * 0.5)) < height * 0.02 && std::abs(x - cx) < rx * 0.35)
                pixel = {170, 50, 55, 255};
        }
    }
    return image;
}

// The numbers follow the painting order, so the caller can both test that they never fall and use
// them as an index into its four counters.
int phaseOf(const Path &path)
{
    const auto type = path.metadata.find("stroke_type");
    if (type == path.metadata.end() || type->second == "adaptive_boundary")
        return 0;  // the region pass: outlines, painterly strokes, levels
    if (type->second == "water")
        return 1;
    if (type->second.rfind("detail_", 0) == 0)
        return 2;
    // An unknown stroke type fails the test here but still returns 3, so the caller's array index
    // stays in range.
    EXPECT_EQ(type->second, "gradient_bleed");
    return 3;
}

}  // namespace

TEST(PaintShadesLayers, DefaultConversionDrawsEveryPhaseInOrder)
{
    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        PipelineConfig config;
        config.enable_fill_generation = true;
        config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES;
        // With this stage off, the paths are checked in the order in which the fill left them.
        config.enable_path_optimization = false;
        config.paint_shades.enable_overlap_detail = detail;
        DocumentMetadata metadata;
        metadata.width_mm = 120;
        metadata.height_mm = 150;
        const std::vector<Color> palette {{235, 190, 160, 255}, {70, 45, 30, 255}, {25, 25, 30, 255},
            {170, 50, 55, 255}, {200, 210, 220, 255}, {255, 255, 255, 255}};
        ProcessingPipeline pipeline
            = PipelineBuilder::build_from_config(config, portrait(120, 150), metadata, palette);
        ConsoleCapture console;
        ASSERT_TRUE(pipeline.run());

        const RenderContext &context = pipeline.get_context();
        const std::string message = context.stage_metadata.at("Fill Generation (Paint Shades)");
        // The match keeps iterators into message, which is why message is a named string that
        // outlives it. Groups 1 to 5 are paths, subdivisions, washes, detail strokes and bleed
        // strokes; the budget part is optional.
        std::smatch match;
        ASSERT_TRUE(std::regex_match(message, match,
            std::regex(
                R"(Generated (\d+) paint-shades paths, \d+ regions, \d+ colors, (\d+) subdivisions )"
                R"(\(levels=5\), (\d+) water washes, (\d+) detail strokes, (\d+) bleed strokes, )"
                R"(opacity=0\.300000 -> 4 max strokes( \(([1-9]\d*) budget limits hit\))? )"
                R"(\[adaptive boundaries ON, threshold=20\.000000\] \[gradient bleed ON, max=4\.000000mm\])")))
            << message;
        const std::vector<Path> &paths = context.generated_paths;
        EXPECT_EQ(match[1].str(), std::to_string(paths.size()));
        EXPECT_GT(std::stoi(match[2].str()), 0) << "the shaded face is subdivided";

        int counts[4] = {0, 0, 0, 0};
        int previous = 0;
        for (const Path &path : paths) {
            const int phase = phaseOf(path);
            EXPECT_GE(phase, previous) << "regions, then washes, detail lines and bleed";
            previous = phase;
            ++counts[phase];
        }
        EXPECT_GT(
            std::count_if(paths.begin(), paths.end(), [](const Path &p) { return p.metadata.empty(); }), 0)
            << "painterly base strokes";
        EXPECT_GT(counts[1], 0);
        EXPECT_EQ(match[3].str(), std::to_string(counts[1]));
        EXPECT_EQ(match[4].str(), std::to_string(counts[2]));
        // Detail lines appear exactly when they are switched on; washes and bleed must be there in
        // both rounds.
        EXPECT_EQ(counts[2] > 0, detail);
        EXPECT_GT(counts[3], 0);
        EXPECT_EQ(match[5].str(), std::to_string(counts[3]));
    }
}

TEST(PaintShadesLayers, DefaultConversionOfDegenerateImages)
{
    struct Case
    {
        const char *name;
        Image image;
        bool painted;
    };
    // Processing succeeds and leaves a summary in all four cases, even without pixels. A fully
    // transparent image is still painted, whereas a single pixel yields no path.
    const Case cases[] = {
        {"flat colour", test_images::uniform(40, 40, {90, 60, 40, 255}), true},
        {"one pixel", test_images::uniform(1, 1, {90, 60, 40, 255}), false},
        {"fully transparent", test_images::uniform(40, 40, {0, 0, 0, 0}), true},
        {"no pixels", Image {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentMetadata metadata;
        metadata.width_mm = 40;
        metadata.height_mm = 40;
        RenderContext context(c.image, metadata, {{90, 60, 40, 255}, {0, 0, 0, 255}});
        ConsoleCapture console;
        ASSERT_TRUE(create_fill_algorithm(FillGenerationAlgorithm::PAINT_SHADES)
                        ->process(context, PipelineConfig {}));
        // The space before the 0 in the expected text matters: without it, 10 subdivisions would
        // match too.
        const std::string &summary = context.stage_metadata.at("Fill Generation (Paint Shades)");
        // One flat region: no tonal levels; the image border bleeds at no contrast.
        EXPECT_THAT(summary, HasSubstr(" 0 subdivisions (levels=5)"));
        EXPECT_EQ(!context.generated_paths.empty(), c.painted) << summary;
        if (c.painted) {
            EXPECT_THAT(summary, testing::ContainsRegex(" [1-9][0-9]* water washes"));
            EXPECT_THAT(summary, testing::ContainsRegex(" [1-9][0-9]* bleed strokes"));
        }
    }
}
