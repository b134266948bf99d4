/*
 * Checks how the form stage turns a picture and a palette into coloured line paths, and what it
 * leaves in the context: paths, a metadata sentence and a timing entry. Most tests build a
 * RenderContext over three colour bands and call process directly. The LinesGenerator tests skip
 * the stage and pass a map of palette indices, one byte per pixel. The last two go through
 * PipelineBuilder, one running the whole pipeline and the other only reading the order of its
 * stages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "TestImages.h"
#include "fill/LinesGenerator.h"
#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;
using stage_test_support::printed;
using testing::HasSubstr;

namespace {

const Color kFormGenerationStageBlack {0, 0, 0, 255};
const Color kRed {200, 30, 30, 255};
const Color kFormGenerationStageWhite {255, 255, 255, 255};

// The size in mm is independent of the pixel size, and the ratio of the two sets the scale: 1000
// px over 250 mm is 0.25 mm per pixel. The order of the palette decides which index a colour gets.
RenderContext formStageContextOver(const Image &image, std::vector<Color> palette, double w, double h)
{
    DocumentMetadata metadata;
    metadata.width_mm = w;
    metadata.height_mm = h;
    return RenderContext(image, metadata, palette);
}

// Black left third, red middle third, white right third.
Image bands(int width, int height)
{
    Image image = test_images::uniform(width, height, kFormGenerationStageWhite);
    for (int y = 0; y < height; ++y) {
        // Integer division sets the edges: at width 60 black covers columns 0 to 19 and red 20 to
        // 39, while at width 1000 they end at 332 and 665. The rest keeps the white of the uniform
        // image.
        for (int x = 0; x < width * 2 / 3; ++x)
            image.pixels[static_cast<size_t>(y) * width + x]
                = x < width / 3 ? kFormGenerationStageBlack : kRed;
    }
    return image;
}

// Fill generation is off, so paths in the result come from the form stage alone. Tests that need a
// fill stage switch it on again.
PipelineConfig linesConversion(bool dithering)
{
    PipelineConfig config;
    config.enable_form_generation = true;
    config.form_algorithm = FormGenerationAlgorithm::SIMPLE_LINES;
    config.enable_fill_generation = false;
    config.lines.dithering_enabled = dithering;
    return config;
}

}  // namespace

TEST(FormGenerationStage, NamesAndSkipFollowTheAlgorithm)
{
    struct Case
    {
        int32_t value;
        const char *name;
        const char *description;
    };
    // 7 is no known algorithm: it shares the general name and description with 0, but only 0 may
    // be skipped. The context holds an empty image, as none of these three calls needs pixels.
    const Case cases[] = {
        {0, "Form Generation", "Generates detail/structure lines"},
        {1, "Form Generation (Coherent Lines)",
            "Generates flowing artistic lines using Edge Tangent Field (ETF)"},
        {2, "Form Generation (Simple Lines)", "Generates simple edge detection lines"},
        {3, "Form Generation (Trace)", "Generates brightness contour lines"},
        {7, "Form Generation", "Generates detail/structure lines"},
    };
    const PipelineConfig config;
    const RenderContext context = formStageContextOver(Image(), {}, 10, 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const FormGenerationStage stage(static_cast<FormGenerationAlgorithm>(c.value), config);
        EXPECT_EQ(stage.get_name(), c.name);
        EXPECT_EQ(stage.get_description(), c.description);
        EXPECT_EQ(stage.can_skip(context), c.value == 0);
    }
}

TEST(FormGenerationStage, AnUnknownAlgorithmFailsAndLeavesTheContext)
{
    PipelineConfig config;
    // Even with this switch on, 0 and 7 draw nothing. Processing 0 is an error and not a silent
    // no-op, so whoever runs the stages has to ask can_skip first. A failed run must leave no
    // timing or metadata behind.
    config.detail_trace_enabled = true;
    for (int32_t value : {0, 7}) {
        SCOPED_TRACE(value);
        RenderContext context = formStageContextOver(
            bands(30, 30), {kFormGenerationStageBlack, kFormGenerationStageWhite}, 30, 30);
        const FormGenerationStage stage(static_cast<FormGenerationAlgorithm>(value), config);
        ConsoleCapture console;
        EXPECT_FALSE(stage.process(context));
        EXPECT_EQ(console.err, std::vector<std::string> {"[Form Generation] Unknown algorithm"});
        EXPECT_TRUE(context.generated_paths.empty());
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
    }
}

TEST(SimpleLines, PaletteColoursMapToTheirIndices)
{
    PipelineConfig config = linesConversion(false);
    RenderContext context = formStageContextOver(
        bands(60, 30), {kFormGenerationStageBlack, kRed, kFormGenerationStageWhite}, 60, 30);
    const FormGenerationStage stage(FormGenerationAlgorithm::SIMPLE_LINES, config);
    ConsoleCapture console;
    ASSERT_TRUE(stage.process(context));
    // 5 mm vertical lines: four in each of the black and red bands, white skipped.
    std::multiset<std::vector<uint8_t>> colours;
    for (const Path &path : context.generated_paths) {
        colours.insert({path.color.r, path.color.g, path.color.b});
        const BezierSegment &s = path.segments.front();
        EXPECT_NEAR(s.start.x, s.end.x, 1e-9);
        // White begins at x = 40 mm, so a line at or beyond that would mean the background was
        // drawn.
        EXPECT_LT(s.start.x, 40.0);
    }
    EXPECT_EQ(colours.count({0, 0, 0}), 4u);
    EXPECT_EQ(colours.count({200, 30, 30}), 4u);
    EXPECT_EQ(context.stage_metadata.at("Form Generation (Simple Lines)"),
        "Generated 8 line segments at 90.000000° angle");
    EXPECT_TRUE(printed(console.out, "[Form Generation (Simple Lines)] Dithering enabled: NO"));
    EXPECT_TRUE(printed(console.out, "[Form Generation (Simple Lines)] Performing image quantization"));
    // The log prints the angle in short form, while the metadata carries six decimals; a change to
    // either format breaks one of these checks.
    EXPECT_TRUE(printed(console.out, "[Form Generation (Simple Lines)] Angle: 90°"));
    EXPECT_EQ(context.stage_timings.count("Form Generation (Simple Lines)"), 1u);
}

TEST(SimpleLines, DitherBlockFollowsTheStrokeWidth)
{
    struct Case
    {
        double stroke;
        const char *block;
        const char *downsampled;
    };
    // At 0.25 mm per pixel a 5 mm stroke is 20 px and gets blocks of 10 px, while a 1 mm stroke is
    // 4 px and gets blocks of 3. The reduced size is the image size divided by the block, rounded
    // down: 1000 / 10 = 100 and 1000 / 3 = 333.
    const Case cases[]
        = {{5.0, "  - Calculated pixel size: 10 pixels", "  - Downsampled dimensions: 100x100"},
            {1.0, "  - Calculated pixel size: 3 pixels", "  - Downsampled dimensions: 333x333"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stroke);
        PipelineConfig config = linesConversion(true);
        config.lines.stroke_width_mm = c.stroke;
        config.lines.dithering_algorithm = "atkinson";
        RenderContext context = formStageContextOver(
            bands(1000, 1000), {kFormGenerationStageBlack, kRed, kFormGenerationStageWhite}, 250, 250);
        ConsoleCapture console;
        ASSERT_TRUE(FormGenerationStage(FormGenerationAlgorithm::SIMPLE_LINES, config).process(context));
        EXPECT_TRUE(printed(console.out,
            "[Form Generation (Simple Lines)] Applying pixelated dithering with atkinson algorithm"));
        EXPECT_TRUE(printed(console.out, "  - Pixel-to-mm ratio: 0.25"));
        EXPECT_TRUE(printed(console.out, c.block));
        EXPECT_TRUE(printed(console.out, "  - Image dimensions: 1000x1000"));
        EXPECT_TRUE(printed(console.out, c.downsampled));
        EXPECT_TRUE(
            printed(console.out, "[Form Generation (Simple Lines)] Creating color map from dithered image"));
        EXPECT_TRUE(printed(console.out,
            "[Form Generation (Simple Lines)] Unique colors after dithering: 3 (palette size: 3)"));
        // Only the ending is compared, as the number of segments depends on the dither pattern.
        EXPECT_THAT(context.stage_metadata.at("Form Generation (Simple Lines)"),
            testing::EndsWith("line segments at 90.000000° angle (with dithering)"));
        EXPECT_FALSE(context.generated_paths.empty());
    }
}

TEST(SimpleLines, AnUnusablePaletteDrawsNothing)
{
    // One below and one above the accepted range of 1 to 256. Palette indices are stored in
    // uint8_t, which can tell 256 colours apart and no more.
    for (size_t size : {size_t(0), size_t(257)}) {
        SCOPED_TRACE(size);
        PipelineConfig config = linesConversion(false);
        RenderContext context = formStageContextOver(
            bands(30, 30), std::vector<Color>(size, kFormGenerationStageBlack), 30, 30);
        ConsoleCapture console;
        // Unlike an unknown algorithm, a bad palette does not fail the stage: process returns
        // true, logs the error and records 0 segments, so the caller has to look at the paths or
        // the metadata to notice.
        EXPECT_TRUE(FormGenerationStage(FormGenerationAlgorithm::SIMPLE_LINES, config).process(context));
        EXPECT_TRUE(
            printed(console.err, "[Form Generation (Simple Lines)] Palette must hold 1 to 256 colors"));
        EXPECT_TRUE(context.generated_paths.empty());
        EXPECT_EQ(context.stage_metadata.at("Form Generation (Simple Lines)"),
            "Generated 0 line segments at 90.000000° angle");
    }
}

TEST(LinesGenerator, ReportsTheSpacing)
{
    struct Case
    {
        double width;
        double factor;
        const char *brush;
        const char *factorText;
        const char *spacing;
        const char *amount;  // null: no amount line
    };
    // Spacing is width × factor: 0.5 × 1.5 = 0.75 leaves a gap of 0.25, and 2 × 0.8 = 1.6 overlaps
    // by 0.4. The amount is printed without a sign, and a factor of 1 has no amount line.
    const Case cases[] = {{5.0, 1.0, "5", "1", "  Actual spacing: 5 mm (touching)", nullptr},
        {0.5, 1.5, "0.5", "1.5", "  Actual spacing: 0.75 mm (gap)", "  Gap/overlap amount: 0.25 mm"},
        {2.0, 0.8, "2", "0.8", "  Actual spacing: 1.6 mm (overlap)", "  Gap/overlap amount: 0.4 mm"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spacing);
        LinesModeConfig config;
        config.stroke_width_mm = c.width;
        config.spacing_factor = c.factor;
        ConsoleCapture console;
        LinesGenerator::generate_from_color_map(
            {0, 1, 1, 0}, 2, 2, {kFormGenerationStageBlack, kFormGenerationStageWhite}, config, 1.0, 1.0);
        std::vector<std::string> expected {
            "[LinesGenerator] Spacing calculation:", std::string("  Brush width: ") + c.brush + " mm",
            std::string("  Spacing factor: ") + c.factorText, c.spacing};
        if (c.amount)
            expected.emplace_back(c.amount);
        // The whole output is compared, so an extra line or a changed order fails as well.
        EXPECT_EQ(console.out, expected);
    }
}

TEST(LinesGenerator, RejectsMapsThatDoNotFitThePalette)
{
    const LinesModeConfig config;
    ConsoleCapture console;
    const std::vector<uint8_t> map(100, 0);
    // The same map is accepted first, so the empty results below come from the one thing changed
    // in each call.
    EXPECT_FALSE(LinesGenerator::generate_from_color_map(
        map, 10, 10, {kFormGenerationStageBlack, kFormGenerationStageWhite}, config, 5, 5)
                     .empty());
    EXPECT_TRUE(LinesGenerator::generate_from_color_map(map, 10, 10, {}, config, 5, 5).empty());
    // 10 × 11 asks for 110 entries, but the map holds 100.
    EXPECT_TRUE(LinesGenerator::generate_from_color_map(
        map, 10, 11, {kFormGenerationStageBlack, kFormGenerationStageWhite}, config, 5, 5)
                    .empty());
    std::vector<uint8_t> outside = map;
    // Two colours allow indices 0 and 1. A single 2 rejects the whole map, not just that pixel.
    outside[42] = 2;
    EXPECT_TRUE(LinesGenerator::generate_from_color_map(
        outside, 10, 10, {kFormGenerationStageBlack, kFormGenerationStageWhite}, config, 5, 5)
                    .empty());
}

TEST(LinesConversion, RunsThroughTheBuilder)
{
    for (bool dithering : {false, true}) {
        SCOPED_TRACE(dithering);
        const PipelineConfig config = linesConversion(dithering);
        ProcessingPipeline pipeline = PipelineBuilder::build_from_config(config, test_images::disc(200, 200),
            DocumentMetadata(), {{10, 10, 10, 255}, {90, 60, 40, 255}, kFormGenerationStageWhite});
        ConsoleCapture console;
        // The summary, metadata and SVG read below are results of the run, so a failed run ends
        // the test here.
        ASSERT_TRUE(pipeline.run());
        const std::string summary = pipeline.get_processing_summary();
        EXPECT_THAT(summary, HasSubstr("Form Generation (Simple Lines)"));
        const std::string ending
            = std::string(" line segments at 90.000000° angle") + (dithering ? " (with dithering)" : "");
        const std::string metadata
            = pipeline.get_context().stage_metadata.at("Form Generation (Simple Lines)");
        EXPECT_THAT(metadata, testing::StartsWith("Generated "));
        EXPECT_THAT(metadata, testing::EndsWith(ending));
        // The other two checks would also accept a run that drew nothing.
        EXPECT_THAT(metadata, testing::Not(testing::StartsWith("Generated 0 ")));
        EXPECT_THAT(summary, HasSubstr(ending));
        EXPECT_TRUE(printed(console.out, "[LinesGenerator] Spacing calculation:"));
        EXPECT_TRUE(printed(console.out, "  Actual spacing: 5 mm (touching)"));
        for (const std::string &line : console.out)
            EXPECT_THAT(line, testing::Not(HasSubstr("Gap/overlap amount")));
        EXPECT_NE(pipeline.get_final_svg().find("<path"), std::string::npos);
    }
}

// Builds the pipeline twice without running it, which is why an empty image will do. Form comes
// before fill by default order, and fill_before_form swaps just these two. Path smoothing is
// enabled as a third stage to show that what follows them keeps its place.
TEST(FormStageOrder, FillBeforeFormMovesOnlyTheFormStage)
{
    for (bool fillFirst : {false, true}) {
        SCOPED_TRACE(fillFirst);
        PipelineConfig config = linesConversion(false);
        config.enable_fill_generation = true;
        config.fill_algorithm = FillGenerationAlgorithm::HATCHING;
        config.enable_path_smoothing = true;
        config.fill_before_form = fillFirst;
        const ProcessingPipeline pipeline = PipelineBuilder::build_from_config(
            config, Image(), DocumentMetadata(), {kFormGenerationStageBlack, kFormGenerationStageWhite});
        const std::vector<std::string> names = pipeline.get_stage_names();
        const std::string form = "Form Generation (Simple Lines)";
        const std::string fill = "Fill Generation (Hatching)";
        // Both names.begin() + 2 and names[2] below need at least three entries.
        ASSERT_GE(names.size(), 3u);
        const std::vector<std::string> head(names.begin(), names.begin() + 2);
        const std::vector<std::string> expected
            = fillFirst ? std::vector {fill, form} : std::vector {form, fill};
        EXPECT_EQ(head, expected);
        EXPECT_EQ(names[2], "Path Smoothing");
    }
}
