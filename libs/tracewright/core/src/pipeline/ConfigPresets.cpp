/*
 * Builds ready-made pipeline configurations, each starting from the defaults or from another
 * preset and changing just the fields it names. A lambda makes the changes, and validate() then
 * clamps ranges and fills in derived fields, so the returned object is already validated. Fields a
 * preset does not name keep their PipelineConfig defaults or the base preset's values, so a change
 * to either reaches the presets built on it. Each call returns a fresh object by value, with no
 * shared state.
 */
#include "tracewright/pipeline/ConfigPresets.h"

namespace tracewright {

namespace {

// The default configuration with `change` applied, then validated.
template <typename Change> PipelineConfig preset(Change &&change)
{
    PipelineConfig config;
    // Changes go in before validation because validate() copies some fields into others; a value
    // set afterwards would leave those copies stale.
    change(config);
    config.validate();
    return config;
}

// `base` (already validated) with `change` applied, validated again.
template <typename Change> PipelineConfig preset_on(PipelineConfig base, Change &&change)
{
    // The second validation brings copied fields up to date. With a layer_limit of 3 in the base
    // and 4 set here, accumulator_max_layers moves from 3 to 4 when watercolor v2 is on.
    change(base);
    base.validate();
    return base;
}

void use_fill(PipelineConfig &c, FillGenerationAlgorithm algorithm)
{
    // Flag and algorithm are set together: validate() and the stage table look at the algorithm
    // only when the flag is on.
    c.enable_fill_generation = true;
    c.fill_algorithm = algorithm;
}

void use_form(PipelineConfig &c, FormGenerationAlgorithm algorithm)
{
    c.enable_form_generation = true;
    c.form_algorithm = algorithm;
}

// The portrait-tones settings the painted portraits share.
void soft_portrait_tones(PipelineConfig &c)
{
    c.portrait_tones.num_tonal_levels = 4;
    c.portrait_tones.paint_opacity = 0.4f;
}

// Coherent lines with more smoothing passes over the tangent field.
void smooth_coherent_lines(PipelineConfig &c)
{
    use_form(c, FormGenerationAlgorithm::COHERENT_LINES);
    c.coherent_line_config.etf_iterations = 4;
}

}  // namespace

PipelineConfig ConfigPresets::minimal()
{
    // Even with no change the defaults pass through validate(), so this equals a default
    // configuration after clamping.
    return preset([](PipelineConfig &) {});
}

PipelineConfig ConfigPresets::watercolor_portrait_v2()
{
    return preset([](PipelineConfig &c) {
        c.enable_bilateral_filter = true;
        smooth_coherent_lines(c);
        c.coherent_line_config.stroke_width_mm = 0.25;
        use_fill(c, FillGenerationAlgorithm::PORTRAIT_TONES);
        soft_portrait_tones(c);
        c.portrait_tones.stroke_width_mm = 3.0;
        c.enable_overlap_planning = true;
        c.enable_path_smoothing = true;
        c.enable_path_culling = true;
        // This flag lets validate() fill the overlap and accumulator fields, and it also adds the
        // four watercolour stages to a pipeline built from this preset.
        c.enable_watercolor_v2 = true;
        c.watercolor_preset = true;
        // layer_limit becomes accumulator_max_layers during validation, while culling.max_layers
        // below is a separate limit with its own value, so 3 and 4 can stand side by side.
        c.layer_limit = 3;
        c.smoothing.base_radius = 0.2;
        c.culling.stroke_opacity = 0.4;
        c.culling.max_layers = 4;
    });
}

PipelineConfig ConfigPresets::watercolor_portrait_v2_max_palette()
{
    return preset_on(watercolor_portrait_v2(), [](PipelineConfig &c) {
        c.watercolor_optimization_goal = 0;
        c.layer_limit = 4;
        c.overlap_min_percent = 20.0f;
    });
}

PipelineConfig ConfigPresets::watercolor_portrait_v2_min_strokes()
{
    return preset_on(watercolor_portrait_v2(), [](PipelineConfig &c) {
        c.watercolor_optimization_goal = 1;
        c.overlap_accuracy_target_percent = 80.0f;
        c.layer_limit = 2;
        // Validation copies this to overlap_water_strokes, and the description then leaves out its
        // water strokes line.
        c.enable_water_strokes = false;
    });
}

PipelineConfig ConfigPresets::watercolor_portrait_v2_max_smoothness()
{
    return preset_on(watercolor_portrait_v2(), [](PipelineConfig &c) {
        c.watercolor_optimization_goal = 2;
        c.enable_water_strokes = true;
        c.opacity = 0.3f;
        c.layer_limit = 5;
    });
}

PipelineConfig ConfigPresets::stippling()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.5;
        c.enable_color_quantization = true;
        c.num_colors = 8;
        c.stippling_preset = true;
        use_fill(c, FillGenerationAlgorithm::STIPPLING);
    });
}

PipelineConfig ConfigPresets::stippling_high_detail()
{
    return preset_on(stippling(), [](PipelineConfig &c) {
        // Only the stipple options change; width, colour count and the stippling fill come from
        // stippling(), so an edit there shows up here too.
        c.stipple_options.num_stipples = 5000;
        c.stipple_options.min_dot_size = 1.0;
        c.stipple_options.relaxation_iterations = 100;
    });
}

PipelineConfig ConfigPresets::simple_lines()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.3;
        use_form(c, FormGenerationAlgorithm::SIMPLE_LINES);
        // Set apart from the general width, because validate() does not copy stroke_width_mm into
        // lines; the two have to be kept equal by hand.
        c.lines.stroke_width_mm = 0.3;
        c.enable_path_smoothing = true;
    });
}

PipelineConfig ConfigPresets::coherent_lines()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.3;
        smooth_coherent_lines(c);
        c.enable_path_smoothing = true;
    });
}

PipelineConfig ConfigPresets::paint_by_numbers()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.5;
        c.enable_color_quantization = true;
        c.num_colors = 16;
        use_fill(c, FillGenerationAlgorithm::PAINT_BY_NUMBERS);
        c.enable_path_smoothing = true;
    });
}

PipelineConfig ConfigPresets::portrait_tones()
{
    return preset([](PipelineConfig &c) {
        c.enable_bilateral_filter = true;
        use_fill(c, FillGenerationAlgorithm::PORTRAIT_TONES);
        soft_portrait_tones(c);
        c.portrait_tones.max_strokes = 3;
        c.portrait_tones.stroke_width_mm = 3.0;
        c.enable_path_smoothing = true;
        c.smoothing.base_radius = 1.5;
    });
}

// Shares the coherent lines, tonal levels and culling values of watercolor_portrait_v2, but does
// not set enable_watercolor_v2 and smooths with a base_radius of 1.5 instead of 0.2.
PipelineConfig ConfigPresets::watercolor_portrait()
{
    return preset([](PipelineConfig &c) {
        c.enable_bilateral_filter = true;
        smooth_coherent_lines(c);
        c.coherent_line_config.stroke_width_mm = 0.25;
        use_fill(c, FillGenerationAlgorithm::PORTRAIT_TONES);
        soft_portrait_tones(c);
        c.portrait_tones.max_strokes = 3;
        c.portrait_tones.stroke_width_mm = 3.0;
        c.portrait_tones.path_opacity = 0.4f;
        c.enable_path_smoothing = true;
        c.enable_path_culling = true;
        c.smoothing.base_radius = 1.5;
        c.culling.stroke_opacity = 0.4;
        c.culling.max_layers = 4;
    });
}

PipelineConfig ConfigPresets::watercolor_layers()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 6.0;
        c.opacity = 0.5f;
        c.enable_color_quantization = true;
        c.num_colors = 9;
        c.enable_path_smoothing = true;
        c.smoothing.base_radius = 0.2;
    });
}

PipelineConfig ConfigPresets::paint_by_numbers_v5()
{
    return preset([](PipelineConfig &c) {
        // Differs from paint_by_numbers() in setting opacity and base_radius itself and in leaving
        // stroke_width_mm at its default.
        c.opacity = 1.0f;
        c.enable_color_quantization = true;
        c.num_colors = 16;
        use_fill(c, FillGenerationAlgorithm::PAINT_BY_NUMBERS);
        c.enable_path_smoothing = true;
        c.smoothing.base_radius = 1.0;
    });
}

PipelineConfig ConfigPresets::tonal_contour()
{
    return preset([](PipelineConfig &c) {
        use_fill(c, FillGenerationAlgorithm::PORTRAIT_TONES);
        c.portrait_tones.stroke_width_mm = 3.0;
        c.enable_path_smoothing = true;
        c.smoothing.base_radius = 1.5;
    });
}

PipelineConfig ConfigPresets::lines()
{
    return preset([](PipelineConfig &c) {
        use_fill(c, FillGenerationAlgorithm::HATCHING);
        c.hatching.stroke_width_mm = 3.0;
    });
}

PipelineConfig ConfigPresets::tinted_lines()
{
    return preset_on(lines(), [](PipelineConfig &c) {
        // Layer settings go on top of lines(), which has already chosen hatching and its 3.0
        // width.
        c.hatching.multi_layer = true;
        c.hatching.layer_count = 3;
        c.hatching.layer_angle_step = 45.0;
    });
}

PipelineConfig ConfigPresets::solid_lines()
{
    return preset_on(lines(), [](PipelineConfig &c) {
        c.hatching.density_variation = true;
        c.hatching.density_levels = 5;
    });
}

PipelineConfig ConfigPresets::spiral()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.5;
        use_fill(c, FillGenerationAlgorithm::SPIRAL_PATTERN);
    });
}

PipelineConfig ConfigPresets::squares()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.5;
        use_fill(c, FillGenerationAlgorithm::SQUARES_PATTERN);
        c.squares.min_size_ratio = 0.15;
    });
}

PipelineConfig ConfigPresets::trace()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 0.3;
        use_form(c, FormGenerationAlgorithm::TRACE);
    });
}

PipelineConfig ConfigPresets::paint_shades()
{
    return preset([](PipelineConfig &c) {
        c.stroke_width_mm = 6.0;
        c.opacity = 0.3f;
        c.enable_bilateral_filter = true;
        // Both sigmas lie inside the ranges validate() enforces, 0.5 to 10 and 10 to 200, so they
        // come through unchanged.
        c.bilateral.sigma_spatial = 5.0;
        c.bilateral.sigma_color = 50.0;
        use_fill(c, FillGenerationAlgorithm::PAINT_SHADES);
        c.enable_overlap_planning = true;
        c.enable_path_smoothing = true;
        c.paint_shades.smoothing = 2.5;
        c.paint_shades.smoothing_multiplier = 1.5;
        c.enable_watercolor_v2 = true;
        c.enable_water_strokes = true;
        c.watercolor_optimization_goal = 2;
        c.overlap_layer_limit = 5;
        c.overlap_min_percent = 15.0f;
        c.overlap_accuracy_target_percent = 85.0f;
        c.overlap_water_stroke_width = 4.0f;
        // Validation overwrites this with watercolor_optimization_goal, so a different goal has to
        // be set there, not just here.
        c.overlap_optimization_goal = 2;
        c.water_stroke_width_mm = 3.0;
        c.water_stroke_spacing_mm = 8.0;
        c.water_color = {180, 210, 230, 255};
        c.watercolor_preset = true;
        c.preset_blend = 0.6f;
        c.layer_limit = 5;
        c.smoothing.base_radius = 2.5;
        c.sort_by_luminance = true;
        c.preserve_order = false;
        // A separate field from opacity, which is a fraction: the SVG export settings take this
        // percentage, so 0.3 and 30 have to be changed together.
        c.opacity_percent = 30;
        c.line_cap = "round";
        c.line_join = "round";
    });
}

}  // namespace tracewright
