/*
 * Tests the portrait generator from its settings to its finished strokes. The configuration tests
 * check how validate() clamps values and copies them into the nested configurations, and what the
 * presets set. The generator tests run small synthetic images and judge the result together with
 * the captured console lines, which show which layers ran. Switching layers off one by one
 * isolates the paint that each remaining source contributes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ConsoleCapture.h"
#include "TestImages.h"
#include "tracewright/modes/WatercolorPortraitV2.h"

using namespace tracewright;

namespace {

// Three paints from dark to light; the reported palette size of 3 comes from this list.
const std::vector<Color> kPaints {{40, 25, 15, 255}, {150, 90, 60, 255}, {230, 200, 180, 255}};

bool hasLine(const ConsoleCapture &console, const std::string &prefix)
{
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that does not scan the rest.
    return std::any_of(console.out.begin(), console.out.end(),
        [&prefix](const std::string &line) { return line.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(WatercolorPortraitV2Config, ValidateClampsAndCopies)
{
    WatercolorPortraitV2Config config;
    // Even kernel sizes move up to the next odd number: 4 becomes 5 and 2 becomes 3.
    config.coherent_line_config.sobel_kernel_size = 4;
    config.coherent_line_config.etf_kernel_size = 2;
    config.max_layers = 0;
    // The goal ends at 3 and is copied into the overlap configuration as its detail level. The
    // layer count is raised from 0 to 1 before it is copied, so the accumulator sees the clamped
    // value.
    config.optimization_goal = 7;
    config.paint_opacity = 0.0f;
    config.brush_size_mm = 4.5f;
    config.culling_config.consolidated_width = 9.0;
    config.validate();
    EXPECT_EQ(config.coherent_line_config.sobel_kernel_size, 5);
    EXPECT_EQ(config.coherent_line_config.etf_kernel_size, 3);
    EXPECT_EQ(config.max_layers, 1);
    EXPECT_EQ(config.accumulator_config.max_layers, 1);
    EXPECT_EQ(config.overlap_config.detail_level, 3);
    EXPECT_FLOAT_EQ(config.paint_opacity, 0.1f);
    EXPECT_EQ(config.overlap_config.stroke_width, 4.5f);
    EXPECT_EQ(config.portrait_tones_config.stroke_width_mm, 4.5);
    EXPECT_EQ(config.culling_config.consolidated_width, 5.0);
    EXPECT_FLOAT_EQ(config.accumulator_config.max_opacity, 0.9f);

    // With a feature switched off, its nested settings pass through unclamped: kernel 9 and width
    // 9.0 stay. The goal is still clamped and copied, since it belongs to neither feature.
    WatercolorPortraitV2Config off;
    off.use_coherent_lines = false;
    off.enable_path_culling = false;
    off.coherent_line_config.sobel_kernel_size = 9;
    off.culling_config.consolidated_width = 9.0;
    off.optimization_goal = -1;  // compared unsigned: the largest
    off.validate();
    EXPECT_EQ(off.coherent_line_config.sobel_kernel_size, 9);
    EXPECT_EQ(off.culling_config.consolidated_width, 9.0);
    EXPECT_EQ(off.overlap_config.detail_level, 3);
    // Validating the same object again with lines switched on now applies the upper limit, so
    // kernel 9 becomes 7.
    off.use_coherent_lines = true;
    off.validate();
    EXPECT_EQ(off.coherent_line_config.sobel_kernel_size, 7);
}

TEST(WatercolorPortraitV2Config, PresetsDifferOnlyWhereTheyShould)
{
    // The presets are read without a call to validate() here, so the brush size must already have
    // reached the nested configurations when the preset is returned.
    const auto portrait = WatercolorPortraitV2Config::portraitOptimized();
    EXPECT_EQ(portrait.brush_size_mm, 3.0f);
    EXPECT_EQ(portrait.overlap_config.stroke_width, 3.0f);
    EXPECT_EQ(portrait.portrait_tones_config.stroke_width_mm, 3.0);
    EXPECT_EQ(portrait.portrait_tones_config.num_tonal_levels, 4);
    EXPECT_EQ(portrait.culling_config.stroke_opacity, 0.4);
    EXPECT_EQ(portrait.coherent_line_config.etf_iterations, 4);
    EXPECT_EQ(portrait.overlap_config.min_overlap_percent, 15.0f);

    // The three goal presets give detail levels 0, 1 and 2 in this order, which are the values
    // that validate() copies from the goal.
    const auto palette = WatercolorPortraitV2Config::maxPalette();
    EXPECT_EQ(palette.overlap_config.detail_level, 0);
    EXPECT_EQ(palette.accumulator_config.max_layers, 4);
    EXPECT_EQ(palette.overlap_config.min_overlap_percent, 20.0f);
    const auto strokes = WatercolorPortraitV2Config::minStrokes();
    EXPECT_EQ(strokes.overlap_config.detail_level, 1);
    EXPECT_FALSE(strokes.overlap_config.generate_water_strokes);
    EXPECT_EQ(strokes.accuracy_target_percent, 80.0f);
    const auto smooth = WatercolorPortraitV2Config::maxSmoothness();
    EXPECT_EQ(smooth.overlap_config.detail_level, 2);
    EXPECT_EQ(smooth.max_layers, 5);
    EXPECT_FLOAT_EQ(smooth.paint_opacity, 0.3f);
}

TEST(WatercolorPortraitV2, PortraitRunsThroughAndReports)
{
    ConsoleCapture console;
    const Image image = test_images::disc(60, 60);
    const WatercolorPortraitV2Result result = generate_watercolor_portrait_v2(
        image, kPaints, WatercolorPortraitV2Config::portraitOptimized(), 120.0, 120.0);
    ASSERT_TRUE(result.success);
    EXPECT_FALSE(result.paths.empty());
    EXPECT_EQ(result.validated_stroke_count, static_cast<int>(result.strokes.size()));
    EXPECT_EQ(result.palette_size, 3);
    EXPECT_EQ(result.mixing_opportunity_count, static_cast<int>(result.mixing_recipes.size()));
    EXPECT_GE(result.color_accuracy, 0.0f);
    EXPECT_LE(result.color_accuracy, 1.0f);
    // The analysis is one part of the whole run, so its time cannot exceed the total.
    EXPECT_GE(result.total_time_ms, result.analysis_time_ms);
    for (const Path &path : result.paths)
        EXPECT_EQ(path.metadata.count("stroke_id"), 1u);

    // Prefixes are compared because the counts and times that follow them depend on the run. The
    // two banners start with a line break inside the same captured entry, so the prefix must carry
    // it too.
    for (const char *prefix :
        {"\n=== Watercolor Portrait V2 (Architecture B - Hybrid) ===", "V2 Analysis: Found ",
            "V1 Form: Generated ", "V1 Fill: Generated ", "V2 Planning: Converting ", "V2 Synthesis: Added ",
            "V2 Water: Added ", "V2 Validation: Separating ", "Path smoothing: Processing ",
            "Path culling: ", "Layer order: Form → Fill", "\n=== V2 Complete ===", "Total paths: ",
            "Color accuracy: ", "Architecture: Hybrid (V1 artistic + V2 physics)", "  - V1 Form: Yes (",
            "  - V1 Fill: Yes (", "  - V2 Enhancement: "}) {
        EXPECT_TRUE(hasLine(console, prefix)) << prefix;
    }
    EXPECT_EQ(console.out.back(), "==========================================\n");
    EXPECT_TRUE(hasLine(console, "Total paths: " + std::to_string(result.paths.size())));
    // Tonal washes are point paths: they must have reached the accumulator.
    const auto fillLine = std::find_if(console.out.begin(), console.out.end(),
        [](const std::string &line) { return line.rfind("V1 Fill: Generated ", 0) == 0; });
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(fillLine, console.out.end());
    // The space after the zero ends the number, so the check refuses a count of exactly zero.
    EXPECT_EQ(fillLine->find("Generated 0 "), std::string::npos);
}

TEST(WatercolorPortraitV2, ArtisticStrokesStaySynthesisedOnesMustAddPaint)
{
    // Without the V1 layers only synthesised strokes (ids above 999) remain,
    // each of which had to add paint.
    WatercolorPortraitV2Config config = WatercolorPortraitV2Config::portraitOptimized();
    // These two switches remove the artistic layers; the planning line below confirms that 0
    // artistic paths were converted.
    config.use_coherent_lines = false;
    config.use_tonal_fill = false;
    config.enable_path_culling = false;
    ConsoleCapture console;
    const std::vector<Color> primaries {{255, 230, 0, 255}, {0, 60, 200, 255}, {200, 20, 30, 255}};
    const WatercolorPortraitV2Result result
        = generate_watercolor_portrait_v2(test_images::disc(40, 40), primaries, config, 80.0, 80.0);
    ASSERT_TRUE(result.success);
    EXPECT_TRUE(hasLine(console, "V2 Planning: Converting 0 artistic paths"));
    EXPECT_TRUE(hasLine(console, "  - V1 Form: No (0 paths)"));
    for (const watercolor::PlannedStroke &stroke : result.strokes)
        EXPECT_GT(stroke.stroke_id, 999);

    // Flat lighting drops the fill layer only.
    WatercolorPortraitV2Config flat = WatercolorPortraitV2Config::portraitOptimized();
    // Lines are off and the image is one even grey, so its brightness deviation is 0. The fill is
    // skipped with a warning, yet the run still counts as a success.
    flat.use_coherent_lines = false;
    ConsoleCapture flatConsole;
    const WatercolorPortraitV2Result grey = generate_watercolor_portrait_v2(
        test_images::uniform(30, 30, {128, 128, 128, 255}), kPaints, flat, 30.0, 30.0);
    EXPECT_TRUE(grey.success);
    EXPECT_TRUE(hasLine(flatConsole,
        "WARNING: Flat lighting detected (std_dev = 0). Skipping tonal fill to prevent artifacts."));
    EXPECT_TRUE(hasLine(flatConsole, "  - V1 Fill: No (0 paths)"));
}

// Tonal washes are point paths; the accumulator must still receive their paint,
// so the accuracy measured after them differs from that of bare paper.
TEST(WatercolorPortraitV2, PointStrokesReachTheAccumulator)
{
    WatercolorPortraitV2Config config = WatercolorPortraitV2Config::portraitOptimized();
    config.use_coherent_lines = false;
    // Mixing and water strokes are off as well, which leaves the tonal washes as the sole source
    // of strokes.
    config.enable_mixing = false;
    config.enable_water_strokes = false;
    ConsoleCapture console;
    const Image image = test_images::disc(60, 60);
    const WatercolorPortraitV2Result painted
        = generate_watercolor_portrait_v2(image, kPaints, config, 60.0, 60.0);
    // The second run differs from the first in this switch alone, so a change in accuracy can come
    // only from the washes.
    config.use_tonal_fill = false;
    const WatercolorPortraitV2Result bare
        = generate_watercolor_portrait_v2(image, kPaints, config, 60.0, 60.0);
    ASSERT_FALSE(painted.strokes.empty());
    EXPECT_TRUE(bare.strokes.empty());
    EXPECT_NE(painted.color_accuracy, bare.color_accuracy);
}

TEST(WatercolorPortraitV2, EmptyImageGivesTheDefaultResultSilently)
{
    // The run must end before its first banner is printed, so the captured output stays empty and
    // the result keeps its default values.
    ConsoleCapture console;
    const WatercolorPortraitV2Result result
        = generate_watercolor_portrait_v2(Image {}, kPaints, WatercolorPortraitV2Config(), 10.0, 10.0);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.paths.empty());
    EXPECT_TRUE(console.out.empty());
}
