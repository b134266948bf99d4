/*
 * Checks how a paint-by-numbers result turns into drawable paths, from single conversion functions
 * up to a whole pipeline run. Settings are first translated into a mode configuration; the
 * resulting contours and infill lines then become paths in a fixed order: all outlines, then
 * infill, then optional water washes. Most path tests use a small hand-built result, so that
 * counts and colours can be worked out on paper.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "fill/PaintByNumbersFill.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;

namespace {

const std::vector<Color> &kFourColours = test_images::kQuadrantColours;
using test_images::quadrants;

image::Contour contourOf(std::vector<cv::Point_<float>> points)
{
    image::Contour contour;
    contour.points = std::move(points);
    return contour;
}

// The corners are listed without repeating the first one. The conversion adds the closing side, so
// four points give four segments.
const std::vector<cv::Point_<float>> kSquare {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

// Eleven colours: index 10 painted, index 5 near-white, index 0 painted.
modes::PaintByNumbersV5Result handBuiltResult()
{
    modes::PaintByNumbersV5Result result;
    result.palette.assign(11, Color {100, 100, 100, 255});
    result.palette[0] = {10, 20, 30, 255};
    result.palette[5] = {251, 252, 253, 255};
    result.palette[10] = {40, 50, 60, 255};
    result.contours = {
        {10, {contourOf(kSquare), contourOf({{1, 1}, {5, 5}})}, 100},
        {0, {contourOf(kSquare)}, 100},
        {5, {contourOf(kSquare)}, 100},
    };
    // Infills pair with contours by position, not by palette index: the first belongs to colour
    // 10, the empty one to colour 0 and the last to the near-white colour 5. Each filled entry has
    // three points, which makes two segments.
    image::InfillResult infill;
    infill.paths.push_back({{{1, 1}, {2, 2}, {3, 1}}, 0.0, 0, false});
    result.infills = {infill, image::InfillResult {}, infill};
    return result;
}

}  // namespace

TEST(PaintByNumbersFill, RunsFromTheFactoryThroughAPipeline)
{
    PipelineConfig config;
    config.enable_fill_generation = true;
    config.fill_algorithm = FillGenerationAlgorithm::PAINT_BY_NUMBERS;
    // Left off so that the order checked below is the one the fill itself produced.
    config.enable_path_optimization = false;
    config.paint_by_numbers.infill_spacing_mm = 5.0;
    DocumentMetadata metadata;
    metadata.width_mm = 200;
    metadata.height_mm = 200;
    const Image image = quadrants(80);
    ProcessingPipeline pipeline = PipelineBuilder::build_from_config(config, image, metadata, kFourColours);
    ConsoleCapture console;
    ASSERT_TRUE(pipeline.run());

    const RenderContext &context = pipeline.get_context();
    // The match results point into this string, so it has to be a named variable that outlives
    // them.
    const std::string message = context.stage_metadata.at("Fill Generation (Paint-by-Numbers)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(message, match,
        std::regex(R"(Generated (\d+) paint-by-numbers paths \(0 water washes\), (\d+) regions, 4 colors)")))
        << message;
    EXPECT_EQ(match[2], "4");
    const std::vector<Path> &paths = context.generated_paths;
    ASSERT_EQ(std::to_string(paths.size()), match[1].str());
    ASSERT_GT(paths.size(), 4u);

    // One closed outline per quadrant in palette order, then the infill lines.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paths[i].color, kFourColours[i]);
        EXPECT_EQ(paths[i].segments.back().end, paths[i].segments.front().start);
    }
    // Infill starts only after all four outlines and begins again with the first palette colour.
    EXPECT_EQ(paths[4].color, kFourColours[0]);
    for (const Path &path : paths) {
        EXPECT_EQ(path.stroke_width, 3.0);
        EXPECT_TRUE(path.metadata.empty());
        for (const BezierSegment &segment : path.segments) {
            // Pixels of the 80-pixel image (streamlines may overshoot the edge a little), not millimetres.
            EXPECT_TRUE(std::abs(segment.start.x - 40) <= 42 && std::abs(segment.start.y - 40) <= 42)
                << segment.start.x << "," << segment.start.y;
            // Control points equal to the segment's ends make the cubic curve a straight line.
            EXPECT_EQ(segment.control1, segment.start);
            EXPECT_EQ(segment.control2, segment.end);
        }
    }
}

TEST(PaintByNumbersFill, DerivesTheModeSettings)
{
    PipelineConfig config;
    // 800 pixels over 200 mm is 4 pixels per mm, or 16 per square mm, so a minimum region of 800
    // pixels stands for 50 square mm.
    modes::PaintByNumbersV5Config mode
        = fill::paint_by_numbers_mode_config(config, kFourColours, 200, 150, 800);
    EXPECT_EQ(mode.min_region_size, 800);
    EXPECT_EQ(mode.palette_method, 4);
    EXPECT_EQ(mode.predefined_palette, kFourColours);
    EXPECT_EQ(static_cast<int>(mode.color_space), 2);
    EXPECT_EQ(mode.contour_config.epsilon, 2.0);
    EXPECT_EQ(mode.infill_config.brush_width_mm, 3.0);
    EXPECT_EQ(mode.height_mm, 150.0);
    EXPECT_FALSE(mode.generate_svg);
    EXPECT_EQ(mode.infill_config.max_layers, 0);

    // 49.9999 * 16 is 799.9984, which is cut to 799 and not rounded up.
    config.paint_by_numbers.min_region_size_mm2 = 49.9999;
    // The stroke limit has no effect on the layers until the virtual palette is switched on; until
    // then max_layers stays 0.
    config.paint_by_numbers.max_strokes = 3;
    EXPECT_EQ(fill::paint_by_numbers_mode_config(config, kFourColours, 200, 150, 800).min_region_size, 799);
    EXPECT_EQ(
        fill::paint_by_numbers_mode_config(config, kFourColours, 200, 150, 800).infill_config.max_layers, 0);
    config.paint_by_numbers.use_virtual_palette = true;
    mode = fill::paint_by_numbers_mode_config(config, kFourColours, 200, 150, 800);
    EXPECT_EQ(mode.infill_config.max_layers, 6);
    EXPECT_TRUE(mode.virtual_palette_config.enabled);
    EXPECT_EQ(mode.virtual_palette_config.max_strokes, 3);
}

TEST(PaintByNumbersFill, TurnsContoursAndInfillIntoPathsWithWashes)
{
    PipelineConfig config;
    config.paint_by_numbers.enable_water_washes = true;
    const fill::PaintByNumbersPaths built = fill::paint_by_numbers_paths(handBuiltResult(), config);

    // Outlines (square, two-point line, square), then the one paired infill
    // line, then a wash per painted contour of more than two points.
    ASSERT_EQ(built.paths.size(), 6u);
    EXPECT_EQ(built.water_washes, 2u);
    // The two-point contour stays an open line of one segment and gets no wash. Near-white colour
    // 5 is skipped, outline and infill alike, and colour 0 has an empty infill, which leaves 3
    // outlines, 1 infill line and 2 washes.
    const std::vector<size_t> segments {4, 1, 4, 2, 4, 4};
    for (size_t i = 0; i < segments.size(); ++i)
        EXPECT_EQ(built.paths[i].segments.size(), segments[i]) << i;
    EXPECT_EQ(built.paths[1].segments.front().end, (Point {5, 5}));
    EXPECT_EQ(built.paths[3].color, (Color {40, 50, 60, 255}));

    const Path &wash10 = built.paths[4];
    EXPECT_EQ(wash10.color, (Color {177, 207, 226, 255}));
    EXPECT_FLOAT_EQ(wash10.opacity, 0.12f);
    // Order -1 puts the wash ahead of the colour, and 1 further down puts it after. The sort
    // colour is that of the region, not the pale wash colour, so the wash can still be grouped
    // with the region it belongs to.
    EXPECT_EQ(wash10.sort_order, -1);
    EXPECT_TRUE(wash10.has_sort_color);
    EXPECT_EQ(wash10.sort_color, (Color {40, 50, 60, 255}));
    const std::map<std::string, std::string> metadata {{"stroke_type", "water"},
        {"purpose", "blend_boundary"}, {"water_family", "true"}, {"sequence_index", "0"},
        {"region_color_r", "40"}, {"region_color_g", "50"}, {"region_color_b", "60"},
        {"water_wash_id_color_r", "180"}, {"water_wash_id_color_g", "210"}, {"water_wash_id_color_b", "230"}};
    EXPECT_EQ(wash10.metadata, metadata);
    EXPECT_EQ(wash10.segments.back().end, wash10.segments.front().start);
    // The drawn wash colour varies a little with the region: 177, 207, 226 for colour 10 but 176,
    // 206, 226 for the darker colour 0. The metadata keeps the common 180, 210, 230 as an id.
    EXPECT_EQ(built.paths[5].color, (Color {176, 206, 226, 255}));
    EXPECT_EQ(built.paths[5].metadata.at("sequence_index"), "1");

    config.opacity = 0.6f;
    config.paint_by_numbers.water_wash_before_color = false;
    // Keeping near-white adds one path of each kind: 4 outlines, 2 infill lines and 3 washes make
    // 9.
    config.paint_by_numbers.skip_white = false;
    const fill::PaintByNumbersPaths all = fill::paint_by_numbers_paths(handBuiltResult(), config);
    EXPECT_EQ(all.paths.size(), 9u);  // the near-white outline, infill line and wash too
    EXPECT_FLOAT_EQ(all.paths.back().opacity, 0.15f);
    EXPECT_EQ(all.paths.back().sort_order, 1);
}

TEST(PaintByNumbersFill, RoundsOnlyCornersSharperThanARightAngleTurn)
{
    PipelineConfig config;
    config.paint_by_numbers.corner_smoothing_radius = 1.0;
    modes::PaintByNumbersV5Result result = handBuiltResult();
    // The square has only 90-degree turns and keeps its four segments. The second shape also turns
    // by 45 degrees at (10, 0) and (20, 10), and ends up with more segments than its five sides.
    result.contours
        = {{10, {contourOf(kSquare), contourOf({{0, 0}, {10, 0}, {20, 10}, {20, 20}, {0, 20}})}, 100}};
    // Contours without a matching infill entry are accepted, and washes are off by default, so
    // only the two outlines remain.
    result.infills.clear();
    const fill::PaintByNumbersPaths built = fill::paint_by_numbers_paths(result, config);
    ASSERT_EQ(built.paths.size(), 2u);
    EXPECT_EQ(built.paths[0].segments.size(), 4u);
    EXPECT_GT(built.paths[1].segments.size(), 5u);
}

TEST(PaintByNumbersFill, AnEmptyPaletteGivesNoPaths)
{
    // The image has content but there is no paint to give it. That counts as success: the stage
    // returns true and still records its message, with zeros throughout.
    RenderContext context(quadrants(40), DocumentMetadata(), {});
    ConsoleCapture console;
    ASSERT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::PAINT_BY_NUMBERS)
                    ->process(context, PipelineConfig()));
    EXPECT_TRUE(context.generated_paths.empty());
    EXPECT_EQ(context.stage_metadata.at("Fill Generation (Paint-by-Numbers)"),
        "Generated 0 paint-by-numbers paths (0 water washes), 0 regions, 0 colors");
}
