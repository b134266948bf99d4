/*
 * Runs the fill part of the pipeline at three levels: single algorithms made by the factory, the
 * stage that wraps one of them, and whole runs from a preset to an SVG. A context built from a
 * small image and a palette goes in; the tests then read back the paths, the timing and metadata
 * entries keyed by stage name, and the captured console lines. The stage appends to the paths
 * already in the context, and an optional detail trace follows the fill.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <regex>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "TestImages.h"
#include "fill/FillGenerationStage.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/config/RenderContext.h"

using namespace tracewright;
using stage_test_support::printed;

namespace {

const std::vector<Color> kFillStageBlackWhite {{0, 0, 0, 255}, {255, 255, 255, 255}};

RenderContext fillStageContextOver(
    const Image &image, std::vector<Color> palette = kFillStageBlackWhite, double w = 100, double h = 100)
{
    // The default page is 100 × 100 mm whatever the pixel size, so a 200 × 200 image has two
    // pixels per millimetre.
    DocumentMetadata metadata;
    metadata.width_mm = w;
    metadata.height_mm = h;
    return RenderContext(image, metadata, palette);
}

double angleOf(const Path &path)
{
    // The direction runs from the start to the end of the first segment, in degrees from -180 to
    // 180, so the path must have a segment. Rounding to whole degrees removes arctangent error and
    // lets angles be compared with ==.
    const BezierSegment &s = path.segments.front();
    return std::round(std::atan2(s.end.y - s.start.y, s.end.x - s.start.x) * 180.0 / M_PI);
}

}  // namespace

TEST(FillAlgorithmFactory, MakesTheBuiltInFillsAndNothingElse)
{
    struct Case
    {
        int32_t value;
        const char *name;
    };
    // A null name marks a value for which the factory must return null, such as 0, 9 or -1.
    const Case cases[]
        = {{0, nullptr}, {1, "Fill Generation (Portrait Tones)"}, {2, "Fill Generation (Stippling)"},
            {4, "Fill Generation (Paint Shades)"}, {5, "Fill Generation (Paint Shades V2)"},
            {6, "Fill Generation (Hatching)"}, {7, "Fill Generation (Spiral Pattern)"},
            {8, "Fill Generation (Squares Pattern)"}, {9, nullptr}, {-1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const auto algorithm = fill::create_fill_algorithm(static_cast<FillGenerationAlgorithm>(c.value));
        if (!c.name) {
            EXPECT_EQ(algorithm, nullptr);
            continue;
        }
        // ASSERT ends the test here, before a null algorithm could be dereferenced.
        ASSERT_NE(algorithm, nullptr);
        EXPECT_EQ(algorithm->get_name(), c.name);
    }
}

TEST(FillGenerationStage, WithoutAnAlgorithmFailsAndLeavesTheContextAlone)
{
    const PipelineConfig config;
    for (int32_t value : {0, 9, -1}) {
        SCOPED_TRACE(value);
        const FillGenerationStage stage(static_cast<FillGenerationAlgorithm>(value), config);
        RenderContext context = fillStageContextOver(test_images::uniform(10, 10, {0, 0, 0, 255}));
        // Two empty paths stand for earlier work: a failing process() must neither clear nor
        // extend them, nor record a timing.
        context.generated_paths.resize(2);
        ConsoleCapture console;
        // Of these values only 0 may be skipped. An unknown number such as 9 has to run, so that
        // process() can report it and fail the pipeline instead of letting it pass unnoticed.
        EXPECT_EQ(stage.can_skip(context), value == 0);
        EXPECT_EQ(stage.get_name(), "Fill Generation");
        EXPECT_EQ(stage.get_description(), "Generates color wash/fill paths");
        EXPECT_FALSE(stage.process(context));
        EXPECT_THAT(
            console.err, testing::ElementsAre("[Fill Generation] Unknown or NONE algorithm specified"));
        EXPECT_EQ(context.generated_paths.size(), 2u);
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
    }
}

TEST(FillGenerationStage, AppendsAfterEarlierPathsAndTimesItselfUnderTheAlgorithmsName)
{
    PipelineConfig config;
    const FillGenerationStage stage(FillGenerationAlgorithm::HATCHING, config);
    EXPECT_EQ(stage.get_name(), "Fill Generation (Hatching)");
    EXPECT_EQ(stage.get_description(), "Generates crosshatch/line fills");
    RenderContext context = fillStageContextOver(test_images::uniform(20, 20, {0, 0, 0, 255}));
    Path earlier;
    // The mark identifies the path put in beforehand, so finding it at the front proves that the
    // stage appended and did not replace the list.
    earlier.metadata["mark"] = "form";
    context.generated_paths.push_back(earlier);
    ConsoleCapture console;
    ASSERT_TRUE(stage.process(context));
    ASSERT_GT(context.generated_paths.size(), 1u);
    EXPECT_EQ(context.generated_paths.front().metadata.at("mark"), "form");
    // ElementsAre allows no further key: the time is filed once, under the algorithm's own name.
    EXPECT_THAT(context.stage_timings, testing::ElementsAre(testing::Key("Fill Generation (Hatching)")));
    EXPECT_EQ(context.stage_metadata.count("Detail Trace"), 0u);
}

TEST(FillGenerationStage, LaysTheDetailTraceOverTheFill)
{
    PipelineConfig config;
    config.detail_trace_enabled = true;
    const FillGenerationStage stage(FillGenerationAlgorithm::SQUARES_PATTERN, config);
    RenderContext context = fillStageContextOver(test_images::disc(200, 200));
    // The fill draws the working image, the trace the input image.
    context.working_image = test_images::uniform(200, 200, {0, 0, 0, 255});
    ConsoleCapture console;
    ASSERT_TRUE(stage.process(context));

    // The fill reports its own 6250 paths and leaves out the trace paths that follow them.
    EXPECT_EQ(context.stage_metadata.at("Fill Generation (Squares Pattern)"),
        "Generated 6250 squares pattern paths");
    ASSERT_GT(context.generated_paths.size(), 6250u);
    for (size_t k = 0; k < context.generated_paths.size(); ++k) {
        const Path &path = context.generated_paths[k];
        // The first 6250 entries are the fill with sort order 0; the rest must be trace paths,
        // whose 9999 ranks them above the fill.
        if (k < 6250) {
            EXPECT_EQ(path.sort_order, 0);
            continue;
        }
        EXPECT_EQ(path.sort_order, 9999);
        EXPECT_EQ(path.metadata.at("layer_type"), "detail_trace");
        EXPECT_EQ(path.metadata.at("stroke_type"), "detail_trace");
    }
    // Dropping the fill paths leaves the trace alone, so the size is now the number that both the
    // metadata and the log must name.
    context.generated_paths.erase(context.generated_paths.begin(), context.generated_paths.begin() + 6250);
    const std::string n = std::to_string(context.generated_paths.size());
    // A point whatever the locale the suite runs under.
    EXPECT_TRUE(std::regex_match(
        context.stage_metadata.at("Detail Trace"), std::regex("paths=" + n + R"( time_ms=\d+\.\d{6})")))
        << context.stage_metadata.at("Detail Trace");
    bool logged = false;
    // The metadata time has exactly six decimals, while the log may print an exponent, hence the
    // looser pattern here.
    for (const std::string &line : console.out)
        logged = logged
            || std::regex_match(
                line, std::regex(R"(\[Detail Trace\] Generated )" + n + R"( paths in [0-9.e+-]+ ms)"));
    EXPECT_TRUE(logged);
    EXPECT_EQ(context.stage_timings.count("Fill Generation (Squares Pattern)"), 1u);
}

TEST(HatchingAlgorithm, LayersAtSteppedAnglesInOrder)
{
    PipelineConfig config;
    // Both modes are switched on to show that multi-layer wins: the density message must not
    // appear.
    config.hatching.multi_layer = true;
    config.hatching.density_variation = true;
    config.hatching.layer_count = 3;
    config.hatching.layer_angle_step = 45.0;
    RenderContext context = fillStageContextOver(test_images::uniform(60, 60, {20, 20, 20, 255}));
    ConsoleCapture console;
    ASSERT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::HATCHING)->process(context, config));

    std::vector<double> angles;
    for (const Path &path : context.generated_paths) {
        const double a = angleOf(path);
        // Only neighbouring repeats are merged, so the list checks the order too: mixed layers
        // would show up as 0, 45, 0, and a line drawn backwards as 180.
        if (angles.empty() || angles.back() != a)
            angles.push_back(a);
        EXPECT_EQ(path.stroke_width, 0.5);
    }
    EXPECT_THAT(angles, testing::ElementsAre(0.0, 45.0, 90.0));
    EXPECT_TRUE(printed(console.out, "[Fill Generation (Hatching)] Multi-layer hatching with 3 layers"));
    EXPECT_FALSE(printed(console.out, "[Fill Generation (Hatching)] Density-variation hatching"));
    EXPECT_TRUE(printed(console.out,
        "[Fill Generation (Hatching)] Generated " + std::to_string(context.generated_paths.size())
            + " hatching paths"));
}

TEST(HatchingAlgorithm, NothingToDrawStillSucceeds)
{
    struct Case
    {
        const char *name;
        int32_t layers;
        std::vector<Color> palette;
        bool paletteError;
    };
    // One colour more than the 256 a palette may hold.
    std::vector<Color> tooMany(257, Color {0, 0, 0, 255});
    const Case cases[] = {
        {"no layers", 0, kFillStageBlackWhite, false},
        {"empty palette", 1, {}, true},
        {"257 colours", 1, tooMany, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PipelineConfig config;
        // The case without layers needs multi-layer mode for its count of 0 to matter; the palette
        // cases use one plain layer, so that only the palette can stop them.
        config.hatching.multi_layer = c.layers != 1;
        config.hatching.layer_count = c.layers;
        RenderContext context = fillStageContextOver(test_images::uniform(30, 30, {0, 0, 0, 255}), c.palette);
        ConsoleCapture console;
        // Drawing nothing counts as success: process() returns true and reports 0 paths even when
        // the palette is refused, and the error line must appear in exactly those cases.
        EXPECT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::HATCHING)->process(context, config));
        EXPECT_TRUE(context.generated_paths.empty());
        EXPECT_EQ(context.stage_metadata.at("Fill Generation (Hatching)"), "Generated 0 hatching paths");
        EXPECT_EQ(printed(console.err, "[Fill Generation (Hatching)] Palette must hold 1 to 256 colors"),
            c.paletteError);
    }
}

TEST(HatchingAlgorithm, DrawsTheWorkingImageWhenThereIsOne)
{
    const PipelineConfig config;
    // White input against a black working image: hatching the input would leave no lines, so the
    // paths found must come from the working image.
    RenderContext context = fillStageContextOver(test_images::uniform(30, 30, {255, 255, 255, 255}));
    context.working_image = test_images::uniform(30, 30, {0, 0, 0, 255});
    ConsoleCapture console;
    ASSERT_TRUE(fill::create_fill_algorithm(FillGenerationAlgorithm::HATCHING)->process(context, config));
    EXPECT_FALSE(context.generated_paths.empty());
}

// The long fills poll the caller's flag: a cancelled one returns false
// (the pipeline then fails the stage) and leaves no paths behind.
TEST(FillCancellation, LongFillsStopWithoutPaths)
{
    struct Case
    {
        FillGenerationAlgorithm algorithm;
        PipelineConfig (*make)();
    };
    const Case cases[] = {
        {FillGenerationAlgorithm::PAINT_BY_NUMBERS, ConfigPresets::paint_by_numbers_v5},
        {FillGenerationAlgorithm::PAINT_SHADES, ConfigPresets::paint_shades},
        {FillGenerationAlgorithm::PAINT_SHADES_V2, ConfigPresets::paint_shades},
    };
    const std::vector<Color> palette {{10, 10, 10, 255}, {200, 40, 30, 255}, {255, 255, 255, 255}};
    for (const Case &c : cases) {
        const auto algorithm = fill::create_fill_algorithm(c.algorithm);
        SCOPED_TRACE(algorithm->get_name());
        const PipelineConfig config = c.make();
        RenderContext context = fillStageContextOver(test_images::disc(90, 60), palette, 90, 60);
        // The flag is set before the call, so a poll finds it at once and no thread or timing is
        // involved. The context keeps only a pointer, so the flag must stay alive through
        // process().
        std::atomic<bool> cancel {true};
        context.cancel_flag = &cancel;
        ConsoleCapture console;
        EXPECT_FALSE(algorithm->process(context, config));
        EXPECT_TRUE(context.generated_paths.empty());
        // Both containers are checked, because a fill stopped halfway could also leave paths
        // grouped by brush.
        EXPECT_TRUE(context.paths_by_brush.empty());
        EXPECT_TRUE(std::any_of(console.out.begin(), console.out.end(), [](const std::string &line) {
            return line.find("Cancellation requested") != std::string::npos;
        }));
    }
}

TEST(FillPresets, RunFromAPresetToAnSvg)
{
    struct Case
    {
        PipelineConfig (*make)();
        const char *stage;
        const char *what;
    };
    const Case cases[] = {
        {ConfigPresets::lines, "Fill Generation (Hatching)", "hatching paths"},
        {ConfigPresets::tinted_lines, "Fill Generation (Hatching)", "hatching paths"},
        {ConfigPresets::spiral, "Fill Generation (Spiral Pattern)", "spiral pattern paths"},
        {ConfigPresets::squares, "Fill Generation (Squares Pattern)", "squares pattern paths"},
    };
    const Image image = test_images::disc(120, 90);
    const std::vector<Color> palette {{10, 10, 10, 255}, {90, 60, 40, 255}, {255, 255, 255, 255}};
    DocumentMetadata metadata;
    // Page and image are both 120 × 90, which makes one pixel one millimetre.
    metadata.width_mm = 120;
    metadata.height_mm = 90;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stage);
        const PipelineConfig config = c.make();
        ProcessingPipeline pipeline = PipelineBuilder::build_from_config(config, image, metadata, palette);
        ConsoleCapture console;
        ASSERT_TRUE(pipeline.run());
        const RenderContext &context = pipeline.get_context();
        EXPECT_FALSE(context.generated_paths.empty());
        EXPECT_NE(pipeline.get_final_svg().find("<path"), std::string::npos);
        const std::string summary = pipeline.get_processing_summary();
        EXPECT_NE(summary.find(c.stage), std::string::npos);
        // The summary must name the count held by the context, so this also shows that no other
        // stage in these presets changes the number of paths.
        EXPECT_NE(summary.find("Generated " + std::to_string(context.generated_paths.size()) + " " + c.what),
            std::string::npos)
            << summary;
    }
}

TEST(FillPresets, AnUnknownAlgorithmFailsTheRun)
{
    PipelineConfig config = ConfigPresets::lines();
    // Replaces the preset's fill with a number no algorithm has. As can_skip() is false for it,
    // the stage runs and fails, and the error shows the plain stage name because no algorithm
    // supplies a longer one.
    config.fill_algorithm = static_cast<FillGenerationAlgorithm>(9);
    ProcessingPipeline pipeline = PipelineBuilder::build_from_config(
        config, test_images::disc(40, 40), DocumentMetadata(), kFillStageBlackWhite);
    ConsoleCapture console;
    EXPECT_FALSE(pipeline.run());
    EXPECT_EQ(pipeline.get_context().error_message, "Stage 'Fill Generation' failed");
    EXPECT_TRUE(printed(console.err, "[Fill Generation] Unknown or NONE algorithm specified"));
}
