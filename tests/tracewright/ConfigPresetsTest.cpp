/*
 * Compares every configuration preset in a table with a hand-written expectation. Each row pairs a
 * preset function with a function that edits a default PipelineConfig, and the test requires the
 * two results to be equal as a whole. The expectation is never validated itself, so values that
 * validation derives in the preset have to be written out in the row. A field missing from a row
 * is thereby expected to keep its default.
 */
#include <gtest/gtest.h>

#include "tracewright/pipeline/ConfigPresets.h"

#include <functional>
#include <string>
#include <vector>

using namespace tracewright;

namespace {

using Form = FormGenerationAlgorithm;
using Fill = FillGenerationAlgorithm;

// Each preset as the default configuration with the values it must hold once
// validated, the copies validate makes included.
struct PresetCase
{
    const char *name;
    PipelineConfig (*preset)();
    // Receives a freshly constructed configuration and changes it in place, so a row lists just
    // the differences from the defaults.
    std::function<void(PipelineConfig &)> expected;
};

// Sets the switch and the algorithm together, since choosing an algorithm alone would leave the
// switch at its default and the comparison would fail. Form settings are untouched, so a row may
// call both helpers.
void fill(PipelineConfig &c, Fill algorithm)
{
    c.enable_fill_generation = true;
    c.fill_algorithm = algorithm;
}

void form(PipelineConfig &c, Form algorithm)
{
    c.enable_form_generation = true;
    c.form_algorithm = algorithm;
}

// Shared base of the four watercolor_portrait_v2 rows. The variants call it first and then
// overwrite fields; calling it afterwards would put back values such as layer_limit = 3.
void watercolorPortraitV2(PipelineConfig &c)
{
    c.enable_bilateral_filter = true;
    form(c, Form::COHERENT_LINES);
    c.coherent_line_config.etf_iterations = 4;
    c.coherent_line_config.stroke_width_mm = 0.25;
    fill(c, Fill::PORTRAIT_TONES);
    c.portrait_tones.num_tonal_levels = 4;
    c.portrait_tones.paint_opacity = 0.4f;
    c.portrait_tones.stroke_width_mm = 3.0;
    c.enable_overlap_planning = true;
    c.enable_path_smoothing = true;
    c.enable_path_culling = true;
    c.enable_watercolor_v2 = true;
    c.watercolor_preset = true;
    c.layer_limit = 3;
    c.smoothing.base_radius = 0.2;
    // The literals differ on purpose in type: 0.4f widened to double is not equal to 0.4, so
    // adding or dropping a suffix can break an exact comparison.
    c.culling.stroke_opacity = 0.4;
    c.culling.max_layers = 4;
    // Copies validate makes.
    c.culling.consolidated_width = 3.0;
    c.overlap_stroke_width = 3.0f;
    c.accumulator_max_opacity = 0.9f;
    c.accumulator_max_layers = 3;
}

// Base of the three line-hatching rows. In the table the unqualified name means this function,
// while ConfigPresets::lines is the preset under test.
void lines(PipelineConfig &c)
{
    fill(c, Fill::HATCHING);
    c.hatching.stroke_width_mm = 3.0;
}

// The table is built on the first call and kept, so later calls return a reference to the same
// rows.
const std::vector<PresetCase> &presetCases()
{
    // The first row changes nothing: the minimal preset must equal a default-constructed
    // configuration, which also means that validation leaves the defaults as they are.
    static const std::vector<PresetCase> cases {
        {"minimal", ConfigPresets::minimal, [](PipelineConfig &) {}},
        {"watercolor_portrait_v2", ConfigPresets::watercolor_portrait_v2, watercolorPortraitV2},
        {"watercolor_portrait_v2_max_palette", ConfigPresets::watercolor_portrait_v2_max_palette,
            [](PipelineConfig &c) {
                watercolorPortraitV2(c);
                // The goal appears twice because the overlap settings hold their own copy; the
                // variants below follow the same pattern with 1 and 2.
                c.watercolor_optimization_goal = 0;
                c.overlap_optimization_goal = 0;
                c.layer_limit = 4;
                // Follows the raised layer_limit: the base left 3 here, which would no longer
                // match. The separate culling.max_layers keeps its 4 from the base.
                c.accumulator_max_layers = 4;
                c.overlap_min_percent = 20.0f;
            }},
        {"watercolor_portrait_v2_min_strokes", ConfigPresets::watercolor_portrait_v2_min_strokes,
            [](PipelineConfig &c) {
                watercolorPortraitV2(c);
                c.watercolor_optimization_goal = 1;
                c.overlap_optimization_goal = 1;
                c.overlap_accuracy_target_percent = 80.0f;
                c.layer_limit = 2;
                c.accumulator_max_layers = 2;
                // Switching water strokes off has to show in the overlap settings as well, so the
                // two flags go together.
                c.enable_water_strokes = false;
                c.overlap_water_strokes = false;
            }},
        {"watercolor_portrait_v2_max_smoothness", ConfigPresets::watercolor_portrait_v2_max_smoothness,
            [](PipelineConfig &c) {
                watercolorPortraitV2(c);
                c.watercolor_optimization_goal = 2;
                c.overlap_optimization_goal = 2;
                // Only the general opacity drops to 0.3; portrait_tones.paint_opacity and
                // culling.stroke_opacity keep 0.4 from the base.
                c.opacity = 0.3f;
                c.layer_limit = 5;
                c.accumulator_max_layers = 5;
            }},
        {"stippling", ConfigPresets::stippling,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.5;
                c.enable_color_quantization = true;
                c.stippling_preset = true;
                fill(c, Fill::STIPPLING);
            }},
        {"stippling_high_detail", ConfigPresets::stippling_high_detail,
            [](PipelineConfig &c) {
                // Repeats the stippling row instead of sharing a helper, so a change to the common
                // values has to be made in both rows.
                c.stroke_width_mm = 0.5;
                c.enable_color_quantization = true;
                c.stippling_preset = true;
                fill(c, Fill::STIPPLING);
                c.stipple_options.num_stipples = 5000;
                c.stipple_options.min_dot_size = 1.0;
                c.stipple_options.relaxation_iterations = 100;
            }},
        {"simple_lines", ConfigPresets::simple_lines,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.3;
                form(c, Form::SIMPLE_LINES);
                // The line settings carry the same width as the general setting, 0.3.
                c.lines.stroke_width_mm = 0.3;
                c.enable_path_smoothing = true;
            }},
        {"coherent_lines", ConfigPresets::coherent_lines,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.3;
                form(c, Form::COHERENT_LINES);
                // No stroke width is listed for coherent_line_config, so it must keep its default
                // even though the general width is 0.3.
                c.coherent_line_config.etf_iterations = 4;
                c.enable_path_smoothing = true;
            }},
        {"paint_by_numbers", ConfigPresets::paint_by_numbers,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.5;
                c.enable_color_quantization = true;
                c.num_colors = 16;
                fill(c, Fill::PAINT_BY_NUMBERS);
                c.enable_path_smoothing = true;
            }},
        {"portrait_tones", ConfigPresets::portrait_tones,
            [](PipelineConfig &c) {
                c.enable_bilateral_filter = true;
                fill(c, Fill::PORTRAIT_TONES);
                c.portrait_tones.num_tonal_levels = 4;
                c.portrait_tones.paint_opacity = 0.4f;
                c.portrait_tones.max_strokes = 3;
                c.portrait_tones.stroke_width_mm = 3.0;
                c.enable_path_smoothing = true;
                c.smoothing.base_radius = 1.5;
            }},
        {"watercolor_portrait", ConfigPresets::watercolor_portrait,
            [](PipelineConfig &c) {
                // Stands apart from watercolorPortraitV2 despite the many shared values: overlap
                // planning and the v2 switch stay at their defaults, the smoothing radius is 1.5
                // instead of 0.2, and max_strokes and path_opacity are set.
                c.enable_bilateral_filter = true;
                form(c, Form::COHERENT_LINES);
                c.coherent_line_config.etf_iterations = 4;
                c.coherent_line_config.stroke_width_mm = 0.25;
                fill(c, Fill::PORTRAIT_TONES);
                c.portrait_tones.num_tonal_levels = 4;
                c.portrait_tones.paint_opacity = 0.4f;
                c.portrait_tones.max_strokes = 3;
                c.portrait_tones.stroke_width_mm = 3.0;
                c.portrait_tones.path_opacity = 0.4f;
                c.enable_path_smoothing = true;
                c.enable_path_culling = true;
                c.smoothing.base_radius = 1.5;
                // The culling opacity and width repeat the portrait tone values, 0.4 and 3.0.
                c.culling.stroke_opacity = 0.4;
                c.culling.max_layers = 4;
                c.culling.consolidated_width = 3.0;
            }},
        {"watercolor_layers", ConfigPresets::watercolor_layers,
            [](PipelineConfig &c) {
                // Neither form nor fill is set here, so both must remain at their defaults; the
                // row relies on quantization to nine colours.
                c.stroke_width_mm = 6.0;
                c.opacity = 0.5f;
                c.enable_color_quantization = true;
                c.num_colors = 9;
                c.enable_path_smoothing = true;
                c.smoothing.base_radius = 0.2;
            }},
        {"paint_by_numbers_v5", ConfigPresets::paint_by_numbers_v5,
            [](PipelineConfig &c) {
                // Unlike paint_by_numbers, this row sets the opacity and a smoothing radius but no
                // stroke width.
                c.opacity = 1.0f;
                c.enable_color_quantization = true;
                c.num_colors = 16;
                fill(c, Fill::PAINT_BY_NUMBERS);
                c.enable_path_smoothing = true;
                c.smoothing.base_radius = 1.0;
            }},
        {"tonal_contour", ConfigPresets::tonal_contour,
            [](PipelineConfig &c) {
                // Uses the portrait tone algorithm with its default number of levels and paint
                // opacity; only the stroke width is changed.
                fill(c, Fill::PORTRAIT_TONES);
                c.portrait_tones.stroke_width_mm = 3.0;
                c.enable_path_smoothing = true;
                c.smoothing.base_radius = 1.5;
            }},
        {"lines", ConfigPresets::lines, lines},
        {"tinted_lines", ConfigPresets::tinted_lines,
            [](PipelineConfig &c) {
                lines(c);
                c.hatching.multi_layer = true;
                // The test at the end of the file resets exactly these three multi-layer fields,
                // so another difference from lines added here would make it fail.
                c.hatching.layer_count = 3;
                c.hatching.layer_angle_step = 45.0;
            }},
        {"solid_lines", ConfigPresets::solid_lines,
            [](PipelineConfig &c) {
                lines(c);
                c.hatching.density_variation = true;
                c.hatching.density_levels = 5;
            }},
        {"spiral", ConfigPresets::spiral,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.5;
                fill(c, Fill::SPIRAL_PATTERN);
            }},
        {"squares", ConfigPresets::squares,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.5;
                fill(c, Fill::SQUARES_PATTERN);
                c.squares.min_size_ratio = 0.15;
            }},
        {"trace", ConfigPresets::trace,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 0.3;
                form(c, Form::TRACE);
            }},
        {"paint_shades", ConfigPresets::paint_shades,
            [](PipelineConfig &c) {
                c.stroke_width_mm = 6.0;
                // The same opacity returns below as opacity_percent = 30, so the fraction and the
                // percentage have to be changed together.
                c.opacity = 0.3f;
                c.enable_bilateral_filter = true;
                c.bilateral.sigma_spatial = 5.0;
                c.bilateral.sigma_color = 50.0;
                fill(c, Fill::PAINT_SHADES);
                c.enable_overlap_planning = true;
                c.enable_path_smoothing = true;
                // The same 2.5 is expected in smoothing.base_radius further down.
                c.paint_shades.smoothing = 2.5;
                c.paint_shades.smoothing_multiplier = 1.5;
                c.enable_watercolor_v2 = true;
                c.watercolor_optimization_goal = 2;
                c.overlap_layer_limit = 5;
                c.overlap_min_percent = 15.0f;
                c.overlap_accuracy_target_percent = 85.0f;
                // Not a copy of water_stroke_width_mm: that one is 3.0 while this stays at 4.0.
                c.overlap_water_stroke_width = 4.0f;
                c.overlap_optimization_goal = 2;
                c.water_stroke_width_mm = 3.0;
                c.water_stroke_spacing_mm = 8.0;
                c.water_color = {180, 210, 230, 255};
                c.watercolor_preset = true;
                c.preset_blend = 0.6f;
                c.layer_limit = 5;
                c.smoothing.base_radius = 2.5;
                c.sort_by_luminance = true;
                c.opacity_percent = 30;
                c.line_cap = "round";
                c.line_join = "round";
                // Copies validate makes.
                c.overlap_stroke_width = 6.0f;
                c.overlap_water_color = {180, 210, 230, 255};
                c.accumulator_max_opacity = 0.9f;
                c.accumulator_max_layers = 5;
            }},
    };
    return cases;
}

}  // namespace

TEST(ConfigPresets, EachPresetHoldsItsValuesAfterValidation)
{
    // Adding or removing a row means changing this count too. It guards against a row lost by
    // accident, but cannot notice a new preset that has no row.
    ASSERT_EQ(presetCases().size(), 22u);
    for (const PresetCase &c : presetCases()) {
        SCOPED_TRACE(c.name);
        const PipelineConfig preset = c.preset();
        PipelineConfig expected;
        c.expected(expected);
        // The whole-object comparison covers fields the spot checks leave out, but can only say
        // that something differs, not what.
        EXPECT_TRUE(preset == expected) << "a field differs from the preset's table";

        // Spot checks that name the fields a mismatch most likely sits in.
        EXPECT_EQ(preset.stroke_width_mm, expected.stroke_width_mm);
        EXPECT_EQ(preset.opacity, expected.opacity);
        EXPECT_EQ(preset.enable_form_generation, expected.enable_form_generation);
        EXPECT_EQ(preset.form_algorithm, expected.form_algorithm);
        EXPECT_EQ(preset.enable_fill_generation, expected.enable_fill_generation);
        EXPECT_EQ(preset.fill_algorithm, expected.fill_algorithm);
        EXPECT_EQ(preset.enable_watercolor_v2, expected.enable_watercolor_v2);
        EXPECT_EQ(preset.layer_limit, expected.layer_limit);
        EXPECT_EQ(preset.smoothing.base_radius, expected.smoothing.base_radius);
        EXPECT_TRUE(preset.portrait_tones == expected.portrait_tones);
        EXPECT_TRUE(preset.culling == expected.culling);

        // Validated already: another validation changes nothing.
        PipelineConfig again = preset;
        // Validation copies values between fields, so a second pass must find them already in
        // place; a step that scaled or accumulated a value would show up here.
        again.validate();
        EXPECT_TRUE(again == preset);
    }
}

TEST(ConfigPresets, TintedLinesDifferFromLinesOnlyInTheMultiLayerSetting)
{
    // Held by value and not const, because the test edits this copy below.
    PipelineConfig tinted = ConfigPresets::tinted_lines();
    const PipelineConfig lines = ConfigPresets::lines();
    // Has to come before the fields are reset: if the presets were equal from the start, the final
    // comparison would prove nothing.
    EXPECT_FALSE(tinted == lines);
    EXPECT_TRUE(tinted.hatching.multi_layer);
    // Taking the three multi-layer fields from lines removes the allowed differences, so whatever
    // still differs makes the last check fail.
    tinted.hatching.multi_layer = lines.hatching.multi_layer;
    tinted.hatching.layer_count = lines.hatching.layer_count;
    tinted.hatching.layer_angle_step = lines.hatching.layer_angle_step;
    EXPECT_TRUE(tinted == lines);
}
