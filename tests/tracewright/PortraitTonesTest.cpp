/*
 * Exercises the portrait tone mode end to end, its path collection on a hand-built decomposition,
 * and the portrait and stippling fills as pipeline stages. The mode tests pass an image, paints
 * and a page size in millimetres and read the returned result. The fill tests go through a render
 * context instead and check what the stage appends to the shared path list, the metadata it
 * records and the console text. Small helpers build configurations, contours and pages, so
 * expected counts and colours can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <regex>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/PortraitTonesSteps.h"
#include "fill/StipplingAlgorithm.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/modes/PortraitTonesMode.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

// Labels 0 to 2 index this palette, so label 7 further down is deliberately out of range. Expected
// counts of 3 depend on its size.
const std::vector<Color> kPaints {{40, 25, 15, 255}, {150, 90, 60, 255}, {230, 200, 180, 255}};

// Switches off the optional colour steps so the working palette is the given paints, one for one.
// The remaining settings, culling among them, keep their defaults.
PortraitTonesConfig plainConfig()
{
    PortraitTonesConfig config;
    config.apply_bilateral = false;
    config.use_virtual_palette = false;
    config.gradient_aware_quantization = false;
    return config;
}

image::Contour contourFrom(std::vector<cv::Point_<float>> points)
{
    image::Contour contour;
    contour.points = std::move(points);
    return contour;
}

// Adds one path even when the list is empty, so infillOf({}) is an infill holding a path without
// points, not an infill without paths.
image::InfillResult infillOf(std::vector<cv::Point_<float>> points)
{
    image::InfillResult infill;
    infill.paths.push_back({std::move(points)});
    return infill;
}

DocumentMetadata pageOf(double width_mm, double height_mm)
{
    DocumentMetadata page;
    page.width_mm = width_mm;
    page.height_mm = height_mm;
    return page;
}

}  // namespace

TEST(PortraitTonesMode, EmptyPaletteGivesTheEmptyResult)
{
    // With no paints the call returns before it has anything to report: even the processing time
    // is exactly 0, not a small measured value.
    const PortraitTonesResult result
        = generate_portrait_tones(test_images::disc(40, 40), {}, PortraitTonesConfig(), 100.0, 100.0);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_TRUE(result.tonal_levels.empty());
    EXPECT_TRUE(result.palette.empty());
    EXPECT_EQ(result.base_color_count, 0);
    EXPECT_EQ(result.path_count, 0);
    EXPECT_EQ(result.region_count, 0);
    EXPECT_EQ(result.processing_time_ms, 0.0);
}

TEST(PortraitTonesMode, ImageWithoutPixelsDrawsNothing)
{
    PortraitTonesConfig gradient = plainConfig();
    gradient.gradient_aware_quantization = true;
    Image sizedOnly;
    // The size announces 64 pixels while the pixel list is empty, so code that trusted the size
    // would read past the end.
    sizedOnly.width = 8;
    sizedOnly.height = 8;  // a size without the pixels to go with it
    for (const PortraitTonesConfig &config : {PortraitTonesConfig(), plainConfig(), gradient}) {
        for (const Image &image : {Image {}, sizedOnly}) {
            const PortraitTonesResult result = generate_portrait_tones(image, kPaints, config, 10.0, 10.0);
            EXPECT_EQ(result.path_count, 0);
            // The paints are still counted and listed one level each, although no pixel was
            // assigned to them.
            EXPECT_EQ(result.base_color_count, 3);
            EXPECT_EQ(result.tonal_levels.size(), 3u);
        }
    }
}

// Point-only paths used to measure a contribution of 0 against the opacity map,
// so culling dropped every one of them.
TEST(PortraitTonesMode, CullingKeepsPointPathsThatAddPaint)
{
    // 60 pixels on 120 mm make 2 mm per pixel. The opacity grid follows the image and not the
    // page, hence its 60 rows.
    const Image image = test_images::disc(60, 60);
    const PortraitTonesResult result
        = generate_portrait_tones(image, kPaints, PortraitTonesConfig(), 120.0, 120.0);
    ASSERT_GT(result.path_count, 0);
    EXPECT_EQ(result.path_count, static_cast<int>(result.paths.size()));
    EXPECT_GT(result.region_count, 0);
    EXPECT_EQ(result.base_color_count, 3);
    EXPECT_EQ(result.working_color_count, result.virtual_palette.total_virtual_colors);
    EXPECT_EQ(result.tonal_levels.size(), static_cast<size_t>(result.working_color_count));
    ASSERT_EQ(result.opacity_grid.size(), 60u);
    // Takes the strongest cell of the grid: some paint must have been laid, and overlapping
    // strokes may not take a cell beyond 0.95.
    float laid = 0.0f;
    for (const auto &row : result.opacity_grid)
        for (float cell : row)
            laid = std::max(laid, cell);
    EXPECT_GT(laid, 0.0f);
    EXPECT_LE(laid, 0.95f);
    for (const Path &path : result.paths) {
        // The output keeps its points; the segments only served the measurement.
        EXPECT_FALSE(path.points.empty());
        EXPECT_TRUE(path.segments.empty());
        EXPECT_EQ(path.stroke_width, 0.5);
        EXPECT_FLOAT_EQ(path.opacity, 0.3f);
        // The page spans 0 to 120 across, so 60 ± 65 admits x from −5 to 125.
        for (const Point &p : path.points)
            EXPECT_NEAR(p.x, 60.0, 65.0);  // millimetres; infill may reach a little past the outline
    }

    // Without culling the opacity grid is left empty, and since culling can only remove paths, the
    // count must be at least as high.
    PortraitTonesConfig uncull;
    uncull.opacity_culling = false;
    const PortraitTonesResult all = generate_portrait_tones(image, kPaints, uncull, 120.0, 120.0);
    EXPECT_TRUE(all.opacity_grid.empty());
    EXPECT_GE(all.path_count, result.path_count);
}

TEST(PortraitTonesMode, PlainPaletteTiesTakeTheEarlierColour)
{
    // Exactly between the two paints: the whole image goes to paint 0.
    const Image grey = test_images::uniform(30, 30, {100, 100, 100, 255});
    const std::vector<Color> paints {{90, 90, 90, 255}, {110, 110, 110, 255}};
    const PortraitTonesResult result = generate_portrait_tones(grey, paints, plainConfig(), 30.0, 30.0);
    ASSERT_EQ(result.tonal_levels.size(), 2u);
    EXPECT_EQ(result.working_color_count, 2);
    EXPECT_GE(result.tonal_levels[0].region_count, 1);
    // A paint that wins no pixel keeps its level with a count of 0, so levels can still be indexed
    // by paint.
    EXPECT_EQ(result.tonal_levels[1].region_count, 0);
    EXPECT_DOUBLE_EQ(result.tonal_levels[1].tone, 0.25);  // 1 / (5 − 1)
}

TEST(PortraitTonesMode, ToneDivisorsWithoutRoomGiveToneZero)
{
    const Image image = test_images::disc(30, 30);
    // The tone is the paint index over levels − 1. For paint 0 and one level that is 0 / 0, which
    // must come out as 0 and not NaN.
    for (int levels : {5, 1, 0}) {
        SCOPED_TRACE(levels);
        PortraitTonesConfig config = plainConfig();
        config.num_tonal_levels = levels;
        const PortraitTonesResult result = generate_portrait_tones(image, {kPaints[0]}, config, 30.0, 30.0);
        ASSERT_EQ(result.tonal_levels.size(), 1u);
        EXPECT_EQ(result.tonal_levels[0].tone, 0.0);
    }
    PortraitTonesConfig two = plainConfig();
    // With three paints, indices 1 and 2 would put a nonzero number over 0, so the rule is checked
    // beyond paint 0.
    two.num_tonal_levels = 1;
    // The loop binds to a data member of the returned temporary, which keeps the whole result
    // alive until the loop ends.
    for (const PortraitTonalLevel &level :
        generate_portrait_tones(image, kPaints, two, 30.0, 30.0).tonal_levels)
        EXPECT_EQ(level.tone, 0.0);
}

TEST(PortraitTonesMode, OtherRenderMethodsDrawNothing)
{
    // Neither value draws anything, yet the call still returns normally with one level per paint.
    for (int method : {2, -1}) {
        SCOPED_TRACE(method);
        PortraitTonesConfig config = plainConfig();
        config.render_method = method;
        const PortraitTonesResult result
            = generate_portrait_tones(test_images::disc(30, 30), kPaints, config, 30.0, 30.0);
        EXPECT_EQ(result.path_count, 0);
        EXPECT_EQ(result.region_count, 0);
        EXPECT_TRUE(result.opacity_grid.empty());
        ASSERT_EQ(result.tonal_levels.size(), 3u);
        for (const PortraitTonalLevel &level : result.tonal_levels)
            EXPECT_EQ(level.region_count, 0);
    }
}

// Each infill takes the colour of the region it pairs with by position: the
// decomposition lists only labels that have pixels.
TEST(PortraitTonesSteps, OutlinesThenInfillColouredByTheirRegion)
{
    modes::PaintByNumbersV5Result decomposition;
    // Four infills face three regions, so the last has no partner. The empty contour of label 1
    // and the pointless infill of label 7 give no path, which leaves two outlines and three infill
    // paths.
    decomposition.contours = {
        {1, {contourFrom({{0, 0}, {10, 0}, {10, 10}}), contourFrom({})}, 100},
        {7, {contourFrom({{2, 2}, {4, 4}})}, 50},  // outside the working palette
        {0, {}, 25},  // no drawable outline, still a region
    };
    decomposition.infills
        = {infillOf({{1, 1}, {2, 2}}), infillOf({}), infillOf({{3, 3}}), infillOf({{5, 5}, {6, 6}})};

    PortraitTonesConfig config = plainConfig();
    config.stroke_width_mm = 0.7;
    config.path_opacity = 0.4f;
    std::vector<Path> paths;
    std::vector<portrait_tones::PaintRegion> regions;
    // The 0.5 is millimetres per pixel: lengths scale by 0.5 and areas by 0.25.
    portrait_tones::collect_paths(decomposition, kPaints, config, 0.5, paths, regions);

    // Black stands in wherever no paint can be looked up: a label outside the palette, or an
    // infill without a region.
    const Color black {0, 0, 0, 255};
    // Outlines of labels 1 and 7; infill of labels 1 and 0, then one without a region.
    const std::vector<Color> expected {kPaints[1], black, kPaints[1], kPaints[0], black};
    ASSERT_EQ(paths.size(), expected.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paths[i].color, expected[i]);
        EXPECT_EQ(paths[i].stroke_width, 0.7);
        EXPECT_FLOAT_EQ(paths[i].opacity, 0.4f);
    }
    // Pixel x = 10 becomes 5 mm here, and y = 5 of the unpaired infill becomes 2.5 mm below.
    EXPECT_EQ(paths[0].points[1].x, 5.0);
    EXPECT_EQ(paths[4].points[0].y, 2.5);

    // Region ids count from 1 in list order, so index 2 has id 3. The region of label 7 keeps that
    // label as its colour index although it is drawn black.
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[1].color_index, 7);
    EXPECT_EQ(regions[2].region_id, 3);
    // 100 pixels × 0.25 = 25 mm².
    EXPECT_DOUBLE_EQ(regions[0].area_mm2, 25.0);

    const auto levels = portrait_tones::tone_levels(regions, kPaints, config, false);
    ASSERT_EQ(levels.size(), 3u);
    // Only labels within the palette reach a level. Label 7 with its 12.5 mm² is counted nowhere,
    // so the areas add up to 6.25 + 25.
    EXPECT_EQ(levels[0].region_count, 1);
    EXPECT_EQ(levels[1].region_count, 1);
    EXPECT_EQ(levels[2].region_count, 0);
    EXPECT_DOUBLE_EQ(levels[0].total_area_mm2 + levels[1].total_area_mm2, 25.0 * 0.25 + 25.0);

    config.generate_infill = false;
    // Emptied so the count below covers this call alone: the two outlines, with no infill.
    paths.clear();
    regions.clear();
    portrait_tones::collect_paths(decomposition, kPaints, config, 0.5, paths, regions);
    EXPECT_EQ(paths.size(), 2u);
}

TEST(PortraitTonesFill, AppendsWashPathsBehindEarlierOnes)
{
    RenderContext context(test_images::disc(60, 60), pageOf(120.0, 120.0), kPaints);
    // A path already in the context, recognisable by its two points; the fill must append behind
    // it and leave it first.
    Path earlier;
    earlier.points = {{1, 1}, {2, 2}};
    context.generated_paths.push_back(earlier);
    ConsoleCapture console;

    PipelineConfig config;
    const auto fill = fill::create_fill_algorithm(FillGenerationAlgorithm::PORTRAIT_TONES);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->get_name(), "Fill Generation (Portrait Tones)");
    ASSERT_TRUE(fill->process(context, config));

    ASSERT_GT(context.generated_paths.size(), 1u);
    EXPECT_EQ(context.generated_paths.front().points.size(), 2u);
    // The reported number covers only the paths this stage added, hence the size minus the earlier
    // one. The same text goes to the metadata and, with the stage name in front, to the console.
    const std::string expected
        = "Generated " + std::to_string(context.generated_paths.size() - 1) + " tonal wash paths";
    EXPECT_EQ(context.stage_metadata.at("Fill Generation (Portrait Tones)"), expected);
    ASSERT_FALSE(console.out.empty());
    EXPECT_EQ(console.out.back(), "[Fill Generation (Portrait Tones)] " + expected);
}

TEST(PortraitTonesFill, FlatLightingSkipsTheFill)
{
    // A uniform image has a standard deviation of 0.
    RenderContext context(test_images::uniform(30, 30, {128, 128, 128, 255}), DocumentMetadata(), kPaints);
    ConsoleCapture console;
    // Skipping counts as success, so a pipeline would carry on; what shows the skip is the absent
    // metadata and the single warning line.
    ASSERT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::PORTRAIT_TONES)->process(context, {}));
    EXPECT_TRUE(context.generated_paths.empty());
    EXPECT_TRUE(context.stage_metadata.empty());
    ASSERT_EQ(console.out.size(), 1u);
    EXPECT_EQ(console.out[0],
        "[Fill Generation (Portrait Tones)] WARNING: Flat lighting detected (std_dev=0). Skipping tonal fill "
        "to "
        "prevent artifacts.");
}

TEST(StipplingFill, StippleBecomesAClosedCircle)
{
    stippling::Stipple stipple;
    stipple.position = {10, 20};
    // The size is a diameter: 2 around (10, 20) gives radius 1, with x from 9 to 11. It is also
    // used unchanged as the stroke width.
    stipple.size = 2.0;
    stipple.color = {10, 20, 30, 255};
    const Path path = fill::stipple_circle_path(stipple);
    const double k = 0.5522847498;
    // Four quarter arcs start at the right-hand point and pass (10, 21), (9, 20) and (10, 19);
    // each begins where the one before ended, and the last returns to (11, 20). With radius 1 the
    // handle length is k itself.
    const std::vector<BezierSegment> expected {
        {{11, 20}, {11, 20 + k}, {10 + k, 21}, {10, 21}},
        {{10, 21}, {10 - k, 21}, {9, 20 + k}, {9, 20}},
        {{9, 20}, {9, 20 - k}, {10 - k, 19}, {10, 19}},
        {{10, 19}, {10 + k, 19}, {11, 20 - k}, {11, 20}},
    };
    EXPECT_EQ(path.segments, expected);
    EXPECT_TRUE(path.points.empty());
    EXPECT_EQ(path.stroke_width, 2.0);
    EXPECT_EQ(path.opacity, 1.0f);
    EXPECT_EQ(path.color, stipple.color);
}

TEST(StipplingFill, ImageShortOfPixelsGivesNoDots)
{
    Image sizedOnly;
    sizedOnly.width = 20;
    sizedOnly.height = 20;
    RenderContext context(sizedOnly, DocumentMetadata(), kPaints);
    ConsoleCapture console;
    ASSERT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::STIPPLING)->process(context, {}));
    EXPECT_TRUE(context.generated_paths.empty());
    // Unlike the flat lighting case, a run without dots still records its metadata.
    EXPECT_EQ(context.stage_metadata.at("Fill Generation (Stippling)"), "Generated 0 stipple dots");
}

TEST(StipplingFill, OneCirclePerDotInPixels)
{
    // 50 pixels on 500 mm make 10 mm per pixel, so coordinates converted to millimetres would soon
    // exceed the bound of about 50 checked below.
    RenderContext context(test_images::disc(50, 50), pageOf(500.0, 500.0), kPaints);
    context.generated_paths.push_back(Path {});
    PipelineConfig config;
    config.stipple_options.num_stipples = 60;
    config.stipple_options.relaxation_iterations = 2;
    ConsoleCapture console;
    const auto fill = fill::create_fill_algorithm(FillGenerationAlgorithm::STIPPLING);
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->process(context, config));

    // The number of dots is read back from the context and not assumed to equal the 60 requested.
    const size_t dots = context.generated_paths.size() - 1;
    ASSERT_GT(dots, 0u);
    // The path placed beforehand has no segments, while each dot has four, so this shows it is
    // still first.
    EXPECT_TRUE(context.generated_paths.front().segments.empty());
    for (size_t i = 1; i < context.generated_paths.size(); ++i) {
        const Path &dot = context.generated_paths[i];
        ASSERT_EQ(dot.segments.size(), 4u);
        EXPECT_EQ(dot.segments.front().start, dot.segments.back().end);
        // The first segment starts at the right edge of the circle, half a stroke width beyond its
        // centre, so the bound leaves room past the image edge.
        EXPECT_LE(dot.segments.front().start.x, 50.0 + dot.stroke_width);  // pixels, not millimetres
    }
    const std::string expected = "Generated " + std::to_string(dots) + " stipple dots";
    EXPECT_EQ(context.stage_metadata.at("Fill Generation (Stippling)"), expected);
    ASSERT_GE(console.out.size(), 2u);
    EXPECT_EQ(console.out.front(), "[Fill Generation (Stippling)] Generating stipple patterns");
    EXPECT_EQ(console.out.back(), "[Fill Generation (Stippling)] " + expected);
}
