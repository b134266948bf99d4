/*
 * Checks the Paint Shades fill from its derived numbers up to whole conversions. Opacity is turned
 * into strokes, levels and a budget; the settings are mapped onto the base generation; contrast
 * across a label edge then decides which outline segments are drawn. The outline and infill cases
 * build a run by hand, fill its base with palette, labels and contours, call one append function
 * and inspect the output and the counters. The final cases go through the factory or the pipeline
 * with the later layers off, so that the paths, the stage summary and the log lines can be checked
 * against each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "fill/PaintShadesRun.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;
using namespace tracewright::fill;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

const std::vector<Color> &kFourColours = test_images::kQuadrantColours;
using test_images::quadrants;

// The fill with the layers of later phases switched off.
PipelineConfig baseLayersOnly()
{
    // What remains is the outline of each region and its base infill. Overlap detail needs no
    // switch here: the summaries below show 0 detail strokes with the default. Turning Hertzmann
    // mode off also brings the base infill back, since the two exclude each other.
    PipelineConfig config;
    PipelineConfig::PaintShadesConfig &s = config.paint_shades;
    s.use_hertzmann_mode = false;
    s.enable_tonal_subdivision = false;
    s.enable_water_washes = false;
    s.gradient_bleed = false;
    return config;
}

// Expected contrasts come from the library's own colour conversion and CIEDE2000 difference, so
// the cases check which two pixels are compared, not the formula. Alpha plays no part.
double deltaE(const Color &a, const Color &b)
{
    double l1, a1, b1, l2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(a.r, a.g, a.b, l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(b.r, b.g, b.b, l2, a2, b2);
    return ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2);
}

using Pieces = std::vector<std::pair<Point, Point>>;

// Besides collecting the ends, this expects each segment to be straight, with its control points
// lying on its ends. Some callers use it for that check alone.
Pieces piecesOf(const Path &path)
{
    Pieces pieces;
    for (const BezierSegment &s : path.segments) {
        EXPECT_EQ(s.control1, s.start);
        EXPECT_EQ(s.control2, s.end);
        pieces.emplace_back(s.start, s.end);
    }
    return pieces;
}

}  // namespace

TEST(PaintShades, DerivesStrokesLevelsAndBudgetFromTheLayerOpacity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float opacity;
        bool tonal, washes, detail;
        int max_strokes, levels, budget;
    };
    // The budget is what the strokes leave after one for the base, one for washes and one for
    // detail, if those are on, and it never drops below 0. Opacity 0.3 gives 4 − 1 − 1 = 2, or 3
    // without washes; opacity 0.5 with detail gives 2 − 3, held at 0. Turning tonal subdivision
    // off sets the levels to 0 but leaves the budget alone.
    const Case cases[] = {
        {0.3f, true, true, false, 4, 5, 2},
        {1.0f, true, true, false, 1, 2, 0},
        {0.1f, true, true, false, 6, 8, 4},
        {0.75f, true, true, false, 2, 2, 0},
        {0.5f, true, true, true, 2, 3, 0},
        {0.3f, false, false, false, 4, 0, 3},
        // Opacities without a stroke count take the thinnest paint.
        {0.0f, true, true, false, 6, 8, 4},
        {-0.5f, true, true, false, 6, 8, 4},
        {nan, true, true, false, 6, 8, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.opacity << " tonal " << c.tonal << " washes " << c.washes << " detail " << c.detail);
        PipelineConfig::PaintShadesConfig s;
        s.enable_tonal_subdivision = c.tonal;
        s.enable_water_washes = c.washes;
        s.enable_overlap_detail = c.detail;
        // The budget is computed from the stroke count, while the levels come straight from the
        // opacity, so both functions have to treat zero, negative and NaN opacities alike.
        const int strokes = paint_shades_max_strokes(c.opacity);
        EXPECT_EQ(strokes, c.max_strokes);
        EXPECT_EQ(paint_shades_subdivision_levels(c.opacity, s), c.levels);
        EXPECT_EQ(paint_shades_subdivision_budget(strokes, s), c.budget);
    }
    // These values fit half the canvas diagonal divided by the brush width, truncated and held
    // between 3 and 20. For 30 × 20 that is 36.06 / 6 = 6.01, so 6; 200 × 200 gives 47 and is cut
    // to 20; 10 × 10 gives 2.4 and is raised to 3.
    EXPECT_EQ(paint_shades_infill_layer_limit(200, 200, 3), 20);
    EXPECT_EQ(paint_shades_infill_layer_limit(30, 20, 3), 6);
    EXPECT_EQ(paint_shades_infill_layer_limit(10, 10, 3), 3);
}

TEST(PaintShades, BaseGenerationSettings)
{
    PipelineConfig config;
    config.palette_bias.hue_bias_weight = 0.25f;
    // The canvas is 200 mm wide at 400 pixels, so a pixel covers 0.5 · 0.5 = 0.25 mm² and the
    // minimum becomes 99.99 / 0.25 = 399.96 pixels. The odd value shows truncation, where rounding
    // would give 400.
    config.paint_shades.min_region_size_mm2 = 99.99;
    const modes::PaintByNumbersV5Config mode = paint_shades_mode_config(config, kFourColours, 200, 150, 400);
    EXPECT_EQ(mode.palette_method, 4);
    EXPECT_EQ(mode.num_colors, 8);
    EXPECT_EQ(static_cast<int>(mode.color_space), 2);
    EXPECT_EQ(mode.predefined_palette, kFourColours);
    EXPECT_EQ(mode.mmcq_config.quality, 15.0f);
    EXPECT_TRUE(mode.virtual_palette_config.enabled);
    EXPECT_EQ(mode.virtual_palette_config.opacity, 0.3f);
    // The same count that paint_shades_max_strokes gives for opacity 0.3, so the virtual palette
    // mixes with as many layers as the budget is based on.
    EXPECT_EQ(mode.virtual_palette_config.max_strokes, 4);
    EXPECT_EQ(mode.virtual_palette_config.hue_bias_weight, 0.25f);
    EXPECT_EQ(mode.min_region_size, 399);  // 99.99 mm² at 0.5 mm per pixel, truncated
    EXPECT_EQ(mode.contour_config.epsilon, 4.0);
    EXPECT_EQ(mode.infill_config.spacing_mm, 1.5);
    EXPECT_EQ(mode.infill_config.brush_width_mm, 3.0);
    EXPECT_EQ(mode.infill_config.narrow_threshold_mm, 12.0);
    EXPECT_EQ(mode.infill_config.max_layers, 20);
    EXPECT_FALSE(mode.generate_infill);  // the Hertzmann strokes replace it
    EXPECT_FALSE(mode.generate_svg);
    EXPECT_FALSE(mode.include_legend);
    config.paint_shades.use_hertzmann_mode = false;
    EXPECT_TRUE(paint_shades_mode_config(config, kFourColours, 200, 150, 400).generate_infill);
}

TEST(PaintShades, BoundaryContrastSamplesBothSidesOfASegment)
{
    // Left half label 0, right half label 1; one pixel of 255 in the corner.
    cv::Mat labels = (cv::Mat_<uint8_t>(4, 4) << 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 255, 0, 1, 1);
    const std::vector<Color> palette {{0, 0, 0, 255}, {255, 255, 255, 255}};
    const double full = deltaE(palette[0], palette[1]);
    struct Case
    {
        const char *name;
        cv::Point2f point, normal;
        double offset;
        double expected;
    };
    // The two samples lie at point ± offset · normal, cut to whole pixels and clamped to the
    // image. From x = 1.5 an offset of 1 reads columns 0 and 2, one on each side of the edge. From
    // 1.6 an offset of 0.3 reads 1.3 and 1.9, both column 1, where rounding would have crossed to
    // column 2. From 3.5 an offset of 5 is clamped to columns 0 and 3.
    const Case cases[] = {
        {"across the edge", {1.5f, 1.5f}, {1, 0}, 1.0, full},
        {"along the edge", {1.5f, 1.5f}, {0, 1}, 1.0, 0.0},
        {"outside the image, clamped", {3.5f, 1.0f}, {1, 0}, 5.0, full},
        {"truncated, not rounded", {1.6f, 0.0f}, {1, 0}, 0.3, 0.0},
        {"truncated across", {1.9f, 0.0f}, {1, 0}, 0.5, full},
        {"a label beyond the palette", {0.5f, 3.0f}, {1, 0}, 1.0, -1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(
            calculate_boundary_contrast(c.point, c.normal, c.offset, labels, palette), c.expected);
    }
    // −1 means that no contrast could be determined, unlike 0, which means equal colours. The
    // outline code draws a segment in the first case and skips it in the second.
    EXPECT_EQ(calculate_boundary_contrast({1.5f, 1.5f}, {1, 0}, 1.0, cv::Mat(), palette), -1.0);
    cv::Mat wide;
    labels.convertTo(wide, CV_32S);
    // Only the pixel at (0, 0) becomes negative. The first call samples row 1 and is not affected;
    // the second samples columns 0 and 2 of row 0 and meets the bad label.
    wide.at<int32_t>(0, 0) = -1;
    EXPECT_DOUBLE_EQ(calculate_boundary_contrast({1.5f, 1.5f}, {1, 0}, 1.0, wide, palette), full);
    EXPECT_EQ(calculate_boundary_contrast({1.0f, 0.0f}, {1, 0}, 1.0, wide, palette), -1.0);
    cv::Mat other;
    labels.convertTo(other, CV_16U);
    // A label type that is not supported gives 0, not −1, so it reads as equal colours and not as
    // missing pigment.
    EXPECT_EQ(calculate_boundary_contrast({1.5f, 1.5f}, {1, 0}, 1.0, other, palette), 0.0);
}

// The pair cache answers exactly what the direct computation does, over a
// fixed image of scattered labels, and starts afresh for another palette.
TEST(PaintShades, CachedBoundaryContrastAgreesWithTheDirectOne)
{
    cv::Mat labels(30, 40, CV_32S);
    // The fixed seed gives the same labels on each run, so a failure can be repeated. The upper
    // bound of uniform is exclusive, so the noise adds 0 or 1 and mixes neighbouring labels along
    // the block edges.
    cv::RNG rng(12345);
    for (int y = 0; y < labels.rows; ++y) {
        for (int x = 0; x < labels.cols; ++x)
            labels.at<int32_t>(y, x) = (x / 7 + y / 5 + rng.uniform(0, 2)) % 6;
    }
    std::vector<Color> palette {{0, 0, 0, 255}, {255, 255, 255, 255}, {200, 30, 40, 255}, {20, 160, 60, 255},
        {30, 40, 210, 255}, {250, 220, 0, 255}};
    // One cache serves both passes. In the second, the palette has shrunk, so entries kept from
    // the first would answer for labels 4 and 5, where the direct computation gives −1.
    PaletteContrast cache;
    // All four have length 1, the slanted ones since 0.6² + 0.8² = 1, so the offset is the real
    // sampling distance in pixels.
    const cv::Point2f normals[] = {{1, 0}, {0, 1}, {0.6f, 0.8f}, {-0.8f, 0.6f}};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            palette.resize(4);  // labels 4 and 5 now lie outside the palette
        for (int y = 0; y < labels.rows; ++y) {
            for (int x = 0; x < labels.cols; ++x) {
                for (const cv::Point2f &normal : normals) {
                    for (double offset : {1.0, 2.5}) {
                        const cv::Point2f point(x + 0.5f, y + 0.5f);
                        // Compared without tolerance: the cached value must be the same double. An
                        // assertion stops at the first mismatch instead of reporting thousands of
                        // them.
                        ASSERT_EQ(calculate_boundary_contrast(point, normal, offset, labels, palette, &cache),
                            calculate_boundary_contrast(point, normal, offset, labels, palette))
                            << "pass " << pass << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PaintShades, DominantBasePigmentOfAVirtualColour)
{
    image::VirtualPaletteResult palette;
    palette.base_colors = {{10, 0, 0, 255}, {0, 10, 0, 255}};
    // The first number of a shade is its pigment and the second its layer count. A recipe lists
    // pairs of shade index and number of uses, so the weight of a pigment is the sum of layers
    // times uses. The second recipe uses shade 1 once, 2 · 1 = 2 for pigment 0, and shade 2 three
    // times, 1 · 3 = 3 for pigment 1.
    palette.shades = {{0, 1, 0.3f, {}}, {0, 2, 0.6f, {}}, {1, 1, 0.3f, {}}, {1, 2, 0.6f, {}}};
    palette.recipes = {
        {{}, {{0, 1}}, 1}, {{}, {{1, 1}, {2, 3}}, 5},  // 2 layers of pigment 0 against 3 of pigment 1
        {{}, {{1, 1}, {3, 1}}, 4},  // equal totals: the lower pigment
        {{}, {{4, 1}, {-1, 2}}, 3},  // no known shade
    };
    struct Case
    {
        int index;
        int expected;
    };
    // The last three answers are all −1: a recipe whose shades are out of range, a negative index,
    // and an index just past the four recipes.
    for (const Case c : {Case {0, 0}, Case {1, 1}, Case {2, 0}, Case {3, -1}, Case {-1, -1}, Case {4, -1}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(get_dominant_base_pigment(c.index, palette), c.expected);
    }
}

TEST(PaintShades, SortColourFollowsTheVirtualPalette)
{
    const PipelineConfig config;
    const Image image = test_images::uniform(4, 4, {0, 0, 0, 255});
    PaintShadesRun run(config, image, 4, 4);
    run.base.palette = {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}};
    EXPECT_FALSE(region_path(run, 1, 0.3f).has_sort_color);  // no virtual colours

    run.base.virtual_palette.base_colors = {{100, 0, 0, 255}, {0, 100, 0, 255}};
    run.base.virtual_palette.shades = {{0, 1, 0.3f, {}}, {1, 1, 0.3f, {}}};
    // The third recipe names shade 9, which does not exist, so region 2 has no dominant pigment
    // and must come back without a sort colour.
    run.base.virtual_palette.recipes = {{{}, {{0, 1}}, 1}, {{}, {{1, 1}}, 1}, {{}, {{9, 1}}, 1}};
    Path path = region_path(run, 1, 0.3f);
    EXPECT_TRUE(path.has_sort_color);
    // Sorting goes by the dominant pigment, here the second base colour, while the path is still
    // painted in the mixed palette colour.
    EXPECT_EQ(path.sort_color, (Color {0, 100, 0, 255}));
    EXPECT_EQ(path.color, (Color {2, 2, 2, 255}));
    EXPECT_FALSE(region_path(run, 2, 0.3f).has_sort_color);  // no dominant pigment

    // Now there are as many palette colours as pigments, two of each. The region's own colour
    // becomes its sort colour, although its recipe still points to the second base colour.
    run.base.palette.resize(2);  // one region per pigment
    path = region_path(run, 1, 0.3f);
    EXPECT_TRUE(path.has_sort_color);
    EXPECT_EQ(path.sort_color, (Color {2, 2, 2, 255}));
}

namespace {

// A 10-pixel square of label 0 at (5, 5) in a 20-pixel image, surrounded by
// label 1 (far in colour) except where `near` says label 2 (near in colour)
// or 255 (no pigment) lies: rows from 15 down, and columns from 15 right.
struct OutlineFixture
{
    PipelineConfig config;
    Image image = test_images::uniform(20, 20, {0, 0, 0, 255});
    image::ContourResult region {0, {}, 100};

    OutlineFixture()
    {
        // A radius of 0 keeps the corners sharp, so the pieces can be compared with the exact
        // points of the square.
        config.paint_shades.corner_smoothing_radius = 0.0;
        image::Contour square;
        // The first point is not repeated at the end; the closing piece from (5, 15) back to (5,
        // 5) has to be added by the outline code.
        square.points = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
        region.contours = {square};
    }

    PaintShadesRun run(int below, int right)
    {
        PaintShadesRun run(config, image, 20, 20);  // one pixel per mm: samples 3 px out
        // Label 2 differs from label 0 by at most 2 in a channel, far below the contrast threshold
        // of 20, while label 1 lies well above it. Label 255 is past the end of the palette.
        run.base.palette = {{120, 120, 120, 255}, {200, 30, 30, 255}, {122, 121, 120, 255}};
        cv::Mat labels(20, 20, CV_8UC1, cv::Scalar(1));
        // The order of the three writes matters. The right columns overwrite the corner they share
        // with the bottom rows, and the square goes last so that it stays whole.
        labels.rowRange(15, 20).setTo(below);
        labels.colRange(15, 20).setTo(right);
        labels(cv::Rect(5, 5, 10, 10)).setTo(0);
        run.base.label_image = labels;
        return run;
    }
};

const Point P0 {5, 5}, P1 {15, 5}, P2 {15, 15}, P3 {5, 15};

}  // namespace

TEST(PaintShades, AdaptiveOutlinesDrawOnlyTheVisibleEdges)
{
    // Segments run top, right, bottom, left; each is tested at its midpoint.
    struct Case
    {
        const char *name;
        int below, right;
        std::vector<Pieces> paths;
        int drawn;
    };
    // In the second case, top and right form one path and left forms another, although left ends
    // at (5, 5), where top begins: drawn segments are joined only while they follow each other in
    // the list. In the last case, the bottom edge has no measurable contrast because of label 255
    // and is drawn, so it joins the left one.
    const Case cases[] = {
        {"all edges high", 1, 1, {{{P0, P1}, {P1, P2}, {P2, P3}, {P3, P0}}}, 4},
        {"bottom soft: never joined across the list's end", 2, 1, {{{P0, P1}, {P1, P2}}, {{P3, P0}}}, 3},
        {"high, low, low, high", 2, 2, {{{P0, P1}}, {{P3, P0}}}, 2},
        {"no pigment outside is drawn", 255, 2, {{{P0, P1}}, {{P2, P3}, {P3, P0}}}, 3},
    };
    OutlineFixture fixture;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintShadesRun run = fixture.run(c.below, c.right);
        // The return value counts paths, not segments: the second case draws three segments in two
        // paths.
        EXPECT_EQ(append_region_outlines(run, fixture.region), static_cast<int>(c.paths.size()));
        ASSERT_EQ(run.output.size(), c.paths.size());
        for (size_t i = 0; i < c.paths.size(); ++i) {
            const Path &path = run.output[i];
            EXPECT_EQ(piecesOf(path), c.paths[i]) << i;
            EXPECT_EQ(
                path.metadata, (std::map<std::string, std::string> {{"stroke_type", "adaptive_boundary"}}));
            EXPECT_EQ(path.opacity, 0.3f);
            EXPECT_EQ(path.stroke_width, 3.0);
            EXPECT_EQ(path.color, (Color {120, 120, 120, 255}));
        }
        EXPECT_EQ(run.boundaries.analyzed, 4);
        EXPECT_EQ(run.boundaries.drawn, c.drawn);
        EXPECT_EQ(run.boundaries.skipped, 4 - c.drawn);
        EXPECT_EQ(run.boundaries.paths, static_cast<int>(c.paths.size()));
        // A region is full only when all four segments are drawn; one skipped segment makes it
        // partial. A region with none is counted separately, as checked after the loop.
        EXPECT_EQ(run.boundaries.full_regions, c.drawn == 4 ? 1 : 0);
        EXPECT_EQ(run.boundaries.partial_regions, c.drawn == 4 ? 0 : 1);
    }

    // Soft everywhere: no path, and the region counts as without boundaries.
    PaintShadesRun run = fixture.run(2, 2);
    // The fixture softens only the right and bottom sides. Setting the whole image to label 2
    // softens the top and left as well, and then the square needs its own label back.
    run.base.label_image.setTo(2);
    run.base.label_image(cv::Rect(5, 5, 10, 10)).setTo(0);
    EXPECT_EQ(append_region_outlines(run, fixture.region), 0);
    EXPECT_EQ(run.boundaries.empty_regions, 1);

    ConsoleCapture console;
    log_adaptive_boundary_summary(run);
    // Both percentages are shares of the analyzed segments, here 0 and 4 out of 4.
    EXPECT_THAT(console.out,
        ElementsAre("[Fill Generation (Paint Shades)] ========== ADAPTIVE BOUNDARY SUMMARY ==========",
            "[Fill Generation (Paint Shades)]   Total boundary segments analyzed: 4",
            "[Fill Generation (Paint Shades)]   High-contrast segments (drawn): 0 (0%)",
            "[Fill Generation (Paint Shades)]   Low-contrast segments (skipped): 4 (100%)",
            "[Fill Generation (Paint Shades)]   Boundary paths created: 0",
            "[Fill Generation (Paint Shades)]   Region breakdown:",
            "[Fill Generation (Paint Shades)]     - Full boundaries (all high-contrast): 0",
            "[Fill Generation (Paint Shades)]     - Partial boundaries (mixed): 0",
            "[Fill Generation (Paint Shades)]     - No boundaries (all low-contrast): 1",
            "[Fill Generation (Paint Shades)]   Contrast threshold: 20 Delta-E",
            "[Fill Generation (Paint Shades)] ================================================"));
}

TEST(PaintShades, WholeOutlinesWithoutLabelsOrAdaptiveBoundaries)
{
    OutlineFixture fixture;
    for (bool adaptive : {true, false}) {
        SCOPED_TRACE(adaptive);
        fixture.config.paint_shades.adaptive_boundaries = adaptive;
        // The right and bottom sides are soft here, so an adaptive outline would leave them out.
        // Getting all four pieces shows that the contrast test did not run.
        PaintShadesRun run = fixture.run(2, 2);
        if (adaptive)
            run.base.label_image = cv::Mat();
        EXPECT_EQ(append_region_outlines(run, fixture.region), 1);
        ASSERT_EQ(run.output.size(), 1u);
        EXPECT_EQ(piecesOf(run.output[0]), (Pieces {{P0, P1}, {P1, P2}, {P2, P3}, {P3, P0}}));
        EXPECT_TRUE(run.output[0].metadata.empty());
        // With no segment analyzed, the summary below has nothing to report and prints no line at
        // all, not even its heading.
        EXPECT_EQ(run.boundaries.analyzed, 0);
        ConsoleCapture console;
        log_adaptive_boundary_summary(run);
        EXPECT_TRUE(console.out.empty());
    }
}

TEST(PaintShades, ImportantRegionsAreOutlinedStrongerAndSmoothedLess)
{
    OutlineFixture fixture;
    fixture.config.paint_shades.adaptive_boundaries = false;
    fixture.config.paint_shades.corner_smoothing_radius = 2.0;
    // A hexagon: corners of 60 degrees, below the smoothing threshold.
    const SmoothPoints hexagon {{5, 10}, {8, 5}, {12, 5}, {15, 10}, {12, 15}, {8, 15}};
    fixture.region.contours[0].points = hexagon;
    struct Case
    {
        bool important;
        float opacity;
        double radius, ratio;
    };
    // An important region gets 1.3 times the opacity, 0.3 · 1.3 = 0.39, and 0.3 times the
    // smoothing radius, 2.0 · 0.3 = 0.6, with the radius ratio lowered from 0.5 to 0.2.
    for (const Case &c : {Case {false, 0.3f, 2.0, 0.5}, Case {true, 0.39f, 0.6, 0.2}}) {
        SCOPED_TRACE(c.important);
        PaintShadesRun run = fixture.run(1, 1);
        if (c.important)
            run.important_colors = {0};
        append_region_outlines(run, fixture.region);
        ASSERT_EQ(run.output.size(), 1u);
        EXPECT_FLOAT_EQ(run.output[0].opacity, c.opacity);

        // The expected points come from the same smoothing function with the parameters written
        // out, so this fixes which parameters the outline code passes and not the shape of the
        // curve.
        PathSmoothingConfig smoothing;
        smoothing.base_radius = c.radius;
        smoothing.width_factor = 0.8;
        smoothing.angle_threshold = 90.0;
        smoothing.max_radius_ratio = c.ratio;
        const SmoothPoints expected = smooth_path_angles(hexagon, 3.0, smoothing);
        // Makes sure that smoothing really adds points; otherwise an outline left unsmoothed would
        // pass the comparison below.
        ASSERT_GT(expected.size(), hexagon.size());
        const Pieces pieces = piecesOf(run.output[0]);
        ASSERT_EQ(pieces.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Piece i ends at point i + 1, and the remainder leads the last piece back to point 0,
            // which checks the closing piece too.
            EXPECT_FLOAT_EQ(pieces[i].second.x, expected[(i + 1) % expected.size()].x) << i;
            EXPECT_FLOAT_EQ(pieces[i].second.y, expected[(i + 1) % expected.size()].y) << i;
        }
    }
    // Opaque paint stays at most 1.
    fixture.config.paint_shades.layer_opacity = 0.9f;
    PaintShadesRun run = fixture.run(1, 1);
    run.important_colors = {0};
    append_region_outlines(run, fixture.region);
    EXPECT_EQ(run.output[0].opacity, 1.0f);
}

namespace {

// Returns count lines beginning with the first one equal to the given text, that line included. If
// the text is missing or too few lines follow, the result is empty, so the matcher at the call
// fails and nothing is read past the end.
std::vector<std::string> linesBetween(
    const std::vector<std::string> &lines, const std::string &first, size_t count)
{
    const auto start = std::find(lines.begin(), lines.end(), first);
    if (start == lines.end() || lines.end() - start < static_cast<std::ptrdiff_t>(count))
        return {};
    return {start, start + static_cast<std::ptrdiff_t>(count)};
}

const std::string kPrefix = "[Fill Generation (Paint Shades)] ";

}  // namespace

TEST(PaintShades, RunsFromTheFactoryThroughAPipeline)
{
    PipelineConfig config = baseLayersOnly();
    config.enable_fill_generation = true;
    config.fill_algorithm = FillGenerationAlgorithm::PAINT_SHADES;
    config.enable_path_optimization = false;
    config.paint_shades.infill_spacing_mm = 5.0;
    DocumentMetadata metadata;
    metadata.width_mm = 80;  // a millimetre per pixel: contrast samples 3 px to either side
    metadata.height_mm = 80;
    ProcessingPipeline pipeline
        = PipelineBuilder::build_from_config(config, quadrants(80), metadata, kFourColours);
    ConsoleCapture console;
    ASSERT_TRUE(pipeline.run());

    const RenderContext &context = pipeline.get_context();
    // The match refers to characters of this string, so it must stay alive and unchanged while the
    // groups are read.
    const std::string message = context.stage_metadata.at("Fill Generation (Paint Shades)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(message, match,
        std::regex(
            R"(Generated (\d+) paint-shades paths, (\d+) regions, (\d+) colors, 0 subdivisions \(levels=0\), )"
            R"(0 water washes, 0 detail strokes, 0 bleed strokes, opacity=0\.300000 -> 4 max strokes )"
            R"(\[adaptive boundaries ON, threshold=20\.000000\])")))
        << message;
    EXPECT_THAT(console.out, testing::Contains(kPrefix + message));
    const std::vector<Path> &paths = context.generated_paths;
    // Ties the logged total to the paths that really arrived in the context.
    ASSERT_EQ(std::to_string(paths.size()), match[1].str());

    // Outline runs first, region by region, then the base infill.
    const auto firstInfill
        = std::find_if(paths.begin(), paths.end(), [](const Path &p) { return p.metadata.empty(); });
    // Both kinds of path must be present, or the loops below would have nothing to tell apart:
    // outline runs carry a stroke_type, infill paths carry no metadata.
    ASSERT_NE(firstInfill, paths.begin());
    ASSERT_NE(firstInfill, paths.end());
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        // Once the first infill path has appeared, no outline may follow, so the infill of all
        // regions lies behind the last outline.
        EXPECT_EQ(it->metadata.empty(), it >= firstInfill);
        EXPECT_EQ(it->stroke_width, 3.0);
        EXPECT_TRUE(it->points.empty());
        EXPECT_TRUE(it->has_sort_color);
        EXPECT_EQ(it->sort_order, 0);
        // Called for its own checks that the segments are straight; the returned pieces are not
        // needed.
        piecesOf(*it);
        for (const BezierSegment &s : it->segments)  // pixels of the 80-pixel image, not millimetres
            EXPECT_TRUE(std::abs(s.start.x - 40) <= 42 && std::abs(s.start.y - 40) <= 42);
    }
    for (auto it = paths.begin(); it != firstInfill; ++it)
        EXPECT_EQ(it->metadata.at("stroke_type"), "adaptive_boundary");

    EXPECT_THAT(linesBetween(console.out, kPrefix + "Configuration:", 15),
        ElementsAreArray({kPrefix + "Configuration:", kPrefix + "  Layer opacity: 0.3",
            kPrefix + "  Calculated max strokes: 4 (from opacity)",
            kPrefix + "  Calculated subdivision levels: 0 (from opacity)", kPrefix + "  Palette size: 8",
            kPrefix + "  Tonal subdivision: disabled", kPrefix + "  Gradient threshold: 15",
            kPrefix + "  Water washes: disabled",
            kPrefix + "  Adaptive boundaries: enabled (threshold: 20 Delta-E)",
            kPrefix + "  Gradient bleed: disabled (max: 4 mm, threshold: 25 Delta-E)",
            kPrefix + "  ETF orientation: enabled", kPrefix + "  Voronoi seeds: enabled",
            kPrefix + "  Cross-hatching: enabled", kPrefix + "    - Angle offset: 90 degrees",
            kPrefix + "    - Brightness threshold: 0.4"}));
    EXPECT_THAT(linesBetween(console.out, kPrefix + "  Flow-aligned infill: disabled", 2),
        ElementsAre(kPrefix + "  Flow-aligned infill: disabled", kPrefix + "  Hertzmann mode: disabled"));
    // The limit of 18 is half the diagonal of the 80 × 80 canvas over the brush width, 113.1 / 6 =
    // 18.9, cut to a whole number. It does not depend on the 4 strokes derived from the opacity.
    EXPECT_THAT(linesBetween(console.out, kPrefix + "Virtual palette ENABLED - Kubelka-Munk mixing", 9),
        ElementsAreArray({kPrefix + "Virtual palette ENABLED - Kubelka-Munk mixing",
            kPrefix + "  expand_layers_for_render = TRUE (hardcoded in Paint Shades)",
            kPrefix + "  Base palette: 4 colors", kPrefix + "  Paint opacity: 0.3 -> 4 max strokes",
            kPrefix + "  Hue bias weight: 0",
            kPrefix + "Infill layer limit: 18 (based on canvas size, not opacity)",
            kPrefix + "  Min region area: 100 mm²", kPrefix + "  Generate infill: 1",
            kPrefix + "  Smoothing epsilon: 4 mm"}));
    // Washes and detail are off and reserve nothing, so only the base layer is taken away: 4 − 1 =
    // 3.
    EXPECT_THAT(linesBetween(console.out, kPrefix + "Stroke budget:", 6),
        ElementsAre(kPrefix + "Stroke budget:", kPrefix + "  Total max strokes: 4",
            kPrefix + "  Base layer: 1", kPrefix + "  Water wash reserve: 0",
            kPrefix + "  Detail lines reserve: 0", kPrefix + "  Available for subdivisions: 3"));
    EXPECT_THAT(console.out, testing::Contains(kPrefix + "Layer jitter: 0.75 mm (0.75 px)"));
    EXPECT_THAT(console.out, testing::Contains(kPrefix + "Running feature importance detection..."));
    // The edges between quadrants are drawn, those on the image border compare a label with itself.
    EXPECT_THAT(linesBetween(console.out, kPrefix + "  Total boundary segments analyzed: 16", 3),
        ElementsAre(kPrefix + "  Total boundary segments analyzed: 16",
            kPrefix + "  High-contrast segments (drawn): 8 (50%)",
            kPrefix + "  Low-contrast segments (skipped): 8 (50%)"));
}

TEST(PaintShades, BaseInfillFollowsTheInfillLines)
{
    const PipelineConfig config;
    const Image image = test_images::uniform(10, 10, {0, 0, 0, 255});
    PaintShadesRun run(config, image, 10, 10);
    run.base.palette = {{10, 20, 30, 255}, {251, 252, 253, 255}};
    image::Contour square;
    square.points = {{1, 1}, {1, 5}, {5, 5}};
    // Regions are matched to infill results by position in the list, so label 0 may appear twice.
    // The middle region has the almost white colour and is the one that skip_white_regions drops.
    run.base.contours = {{0, {square}, 16}, {1, {square}, 16}, {0, {square}, 16}};
    image::InfillResult lines;
    // The last value marks a line as closed. With three points that adds a piece back to the
    // start; with two it would only retrace the same line, so a single piece is expected. Of the
    // two lines with fewer than two points, one still yields a path, which has no pieces.
    lines.paths = {
        {{{1, 1}, {2, 2}, {3, 1}}, 0.0, 0, true},
        {{{1, 1}, {2, 2}}, 0.0, 0, true},  // too short to close
        {{{4, 4}}, 0.0, 0, false},
        {{}, 0.0, 0, false},
    };
    // The third entry has no colour region to pair with.
    run.base.infills = {lines, lines, lines, lines};

    append_base_infill(run);
    const Point a {1, 1}, b {2, 2}, c {3, 1};
    const std::vector<Pieces> expected {{{a, b}, {b, c}, {c, a}}, {{a, b}}, {}};
    ASSERT_EQ(run.output.size(), 6u);  // the white region is skipped
    for (size_t i = 0; i < run.output.size(); ++i) {
        SCOPED_TRACE(i);
        // Each painted region gives three paths in the order of its lines, so the expectation
        // repeats every three.
        EXPECT_EQ(piecesOf(run.output[i]), expected[i % 3]);
        EXPECT_EQ(run.output[i].color, (Color {10, 20, 30, 255}));
        EXPECT_EQ(run.output[i].opacity, 0.3f);
        EXPECT_TRUE(run.output[i].metadata.empty());
    }

    PipelineConfig painted = config;
    painted.paint_shades.skip_white_regions = false;
    PaintShadesRun all(painted, image, 10, 10);
    // Same input as before, with only the white setting changed. Three regions of three paths make
    // nine, and index 3 is the first path of the region that was skipped above.
    all.base = run.base;
    append_base_infill(all);
    EXPECT_EQ(all.output.size(), 9u);
    EXPECT_EQ(all.output[3].color, (Color {251, 252, 253, 255}));
}

TEST(PaintShades, ImagesWithoutPaintedRegionsGiveOnlyTheSummary)
{
    struct Case
    {
        const char *name;
        Image image;
        const char *summary;
    };
    // A null summary means that only the beginning of the message is checked. The white paper does
    // yield one region, which is found but not painted, while the empty image has none.
    const Case cases[] = {
        {"no pixels", Image {},
            "Generated 0 paint-shades paths, 0 regions, 2 colors, 0 subdivisions (levels=0), 0 water washes, "
            "0 detail strokes, 0 bleed strokes, opacity=0.300000 -> 4 max strokes "
            "[adaptive boundaries ON, threshold=20.000000]"},
        {"white paper", test_images::uniform(40, 40, {255, 255, 255, 255}), nullptr},
    };
    const std::vector<Color> palette {{255, 255, 255, 255}, {20, 20, 20, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentMetadata metadata;
        metadata.width_mm = 40;
        metadata.height_mm = 40;
        RenderContext context(c.image, metadata, palette);
        ConsoleCapture console;
        // An image with nothing to paint is no failure: processing returns true and still leaves
        // its summary.
        ASSERT_TRUE(
            create_fill_algorithm(FillGenerationAlgorithm::PAINT_SHADES)->process(context, baseLayersOnly()));
        EXPECT_TRUE(context.generated_paths.empty());
        const std::string &summary = context.stage_metadata.at("Fill Generation (Paint Shades)");
        if (c.summary)
            EXPECT_EQ(summary, c.summary);
        else
            EXPECT_THAT(summary, testing::StartsWith("Generated 0 paint-shades paths, 1 regions, "));
    }
}

TEST(PaintShades, HertzmannModeLeavesOutTheBaseInfill)
{
    PipelineConfig config = baseLayersOnly();
    // Only this setting differs from the base layers, so any path without metadata must come from
    // the painterly strokes or from an infill that should have been left out.
    config.paint_shades.use_hertzmann_mode = true;
    DocumentMetadata metadata;
    metadata.width_mm = 80;
    metadata.height_mm = 80;
    RenderContext context(quadrants(80), metadata, kFourColours);
    ConsoleCapture console;
    ASSERT_TRUE(create_fill_algorithm(FillGenerationAlgorithm::PAINT_SHADES)->process(context, config));
    ASSERT_FALSE(context.generated_paths.empty());
    // Each region: its outline runs, then its painterly strokes in place of the infill rings.
    int logged = 0;
    const std::regex strokes(
        R"(\[Fill Generation \(Paint Shades\)\] Hertzmann base infill for region \d: (\d+) strokes)");
    for (const std::string &line : console.out) {
        std::smatch match;
        if (std::regex_match(line, match, strokes))
            logged += std::stoi(match[1].str());
    }
    int painted = 0;
    for (const Path &path : context.generated_paths) {
        if (path.metadata.empty())
            ++painted;
        else
            EXPECT_EQ(path.metadata.at("stroke_type"), "adaptive_boundary");
    }
    EXPECT_GT(painted, 0);
    // The strokes logged for the regions add up to all paths without a stroke type. Infill rings
    // painted in addition would make the painted count the larger one.
    EXPECT_EQ(painted, logged);
    EXPECT_FALSE(context.generated_paths.front().metadata.empty()) << "a region starts with its outlines";
    EXPECT_THAT(console.out, testing::Contains(kPrefix + "  Generate infill: 0"));
    EXPECT_THAT(console.out, testing::Contains(kPrefix + "  Hertzmann mode: ENABLED"));
}
