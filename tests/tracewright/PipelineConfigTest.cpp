/*
 * Pins down the defaults of PipelineConfig, the text of get_pipeline_description() and what
 * validate() changes. The first test walks the record field by field through a table that compares
 * value, type and address order. The description tests set switches and algorithms and then
 * compare whole lines, since the text is matched literally. The validate() tests set values out of
 * range, call validate() once and read the fields back. They show it doing two jobs in a fixed
 * order: it clamps the global settings, then copies some of them into stage records, in part only
 * while the stage concerned is switched on.
 */
#include <gtest/gtest.h>

#include "rvtest/CommaLocale.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace tracewright;

namespace {

// Checks each default and that the fields come in declaration order within
// their record: the order is what stored configurations and presets rely on.
class DefaultsTable
{
public:
    // Both values must deduce the same T, which the FIELD macro ensures by converting the expected
    // value to the field's declared type. The comparison is therefore exact even for floats: 0.4f
    // is held against a float, not against the double 0.4, which is a different number. The
    // address of the field itself, not of a copy, goes on to place(), so the argument has to be a
    // reference into the record.
    template <typename T> void check(const void *owner, const char *name, const T &actual, const T &expected)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(actual == expected) << "unexpected default";
        place(owner, name, &actual);
        ++checked;
    }

    void place(const void *owner, const char *name, const void *address)
    {
        // Addresses become integers so that they have a plain numeric order; the built-in
        // less-than on pointers does not promise one for arbitrary pointers.
        const auto here = reinterpret_cast<std::uintptr_t>(address);
        const auto found = last.find(owner);
        // The first member seen for an owner has no predecessor and is only recorded. After that
        // the address must rise strictly, so a row given twice fails just like a row in the wrong
        // place. Gaps are accepted, as padding and nested records leave them; a new field
        // therefore needs its own row here, at its declared position, to be covered.
        if (found != last.end())
            EXPECT_LT(found->second, here) << name << " is declared out of order";
        // Recorded even after a failure, so one misplaced field does not drag the later ones with
        // it. With offsets 0, 16, 8, 24 only the step from 16 to 8 is reported, and 24 is compared
        // with 8.
        last[owner] = here;
    }

    int checked = 0;

private:
    // Holds the last address seen for each owning record. Keeping one entry per owner lets the
    // table go down into a nested record and then pick up the outer one where it left off: after
    // the rows of c.bilateral, num_colors is compared with the place of c.bilateral itself, which
    // GROUP noted under c.
    std::map<const void *, std::uintptr_t> last;
};

using Ints = std::vector<int32_t>;
using Doubles = std::vector<double>;

// One row per field: owner, member, its exact type and its default.
#define FIELD(owner, member, Type, value)                                                                    \
    static_assert(std::is_same_v<decltype(owner.member), Type>, #owner "." #member " has another type");     \
    table.check(&owner, #owner "." #member, owner.member, Type(value))
// A nested record's place among its owner's fields.
#define GROUP(owner, member) table.place(&owner, #owner "." #member, &owner.member)

}  // namespace

TEST(PipelineConfig, EveryDefaultInDeclarationOrder)
{
    // Leaving out the initializer on a const object compiles only because the type supplies its
    // own defaults. The const does not disturb the type check: decltype of a plain member access
    // gives the type the member was declared with, without the const of the object.
    const PipelineConfig c;
    DefaultsTable table;

    FIELD(c, stroke_width_mm, double, 3.0);
    FIELD(c, opacity, float, 0.4f);
    FIELD(c, enable_bilateral_filter, bool, false);
    FIELD(c, enable_color_quantization, bool, false);
    FIELD(c, enable_form_generation, bool, false);
    FIELD(c, enable_fill_generation, bool, false);
    FIELD(c, enable_overlap_planning, bool, false);
    FIELD(c, enable_path_smoothing, bool, false);
    FIELD(c, enable_path_culling, bool, false);
    FIELD(c, enable_path_optimization, bool, true);
    FIELD(c, enable_svg_generation, bool, true);
    // A GROUP row has to stand before the rows of its record and between the right neighbours of
    // the outer record, because it is the only thing that ties the nested record's position to the
    // fields around it.
    GROUP(c, bilateral);
    FIELD(c.bilateral, sigma_spatial, double, 3.0);
    FIELD(c.bilateral, sigma_color, double, 40.0);
    FIELD(c.bilateral, radius, int32_t, -1);
    // Lies inside the range of 2 to 256 that validate() enforces, so the default passes through
    // unchanged.
    FIELD(c, num_colors, int32_t, 8);
    FIELD(c, use_mmcq, bool, true);
    FIELD(c, stippling_preset, bool, false);
    FIELD(c, watercolor_preset, bool, false);
    FIELD(c, preset_blend, float, 0.7f);
    FIELD(c, layer_limit, int32_t, 2);
    FIELD(c, reserved_global, int32_t, 0);
    GROUP(c, palette_bias);
    FIELD(c.palette_bias, enable_white_bias, bool, false);
    FIELD(c.palette_bias, enable_hue_rules, bool, false);
    FIELD(c.palette_bias, enable_neutral_bias, bool, false);
    FIELD(c.palette_bias, use_hue_biased_distance, bool, false);
    FIELD(c.palette_bias, white_bias_factor, float, 1.0f);
    FIELD(c.palette_bias, preferred_bias_factor, float, 1.0f);
    FIELD(c.palette_bias, neutral_bias_factor, float, 1.0f);
    FIELD(c.palette_bias, hue_bias_weight, float, 0.0f);
    FIELD(c.palette_bias, red_slot6_factor, float, 1.0f);
    FIELD(c.palette_bias, red_slot0_factor, float, 1.0f);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside the list would otherwise split it into several macro arguments. The Color rows
    // need them for the same reason.
    FIELD(c.palette_bias, preferred_indices, Ints, (Ints {2, 4, 6}));
    FIELD(c.palette_bias, secondary_indices, Ints, (Ints {1, 3, 5}));
    FIELD(c.palette_bias, tertiary_indices, Ints, (Ints {0, 7, 8}));

    FIELD(c, form_algorithm, FormGenerationAlgorithm, FormGenerationAlgorithm::COHERENT_LINES);
    GROUP(c, coherent_line_config);
    // The order of these seventeen fields matters inside this document too: the test of the
    // coherent line clamps assigns the record from one brace list, by position. Swapping two
    // neighbours of the same type, such as min_length_mm and max_length_mm, would still compile
    // there and quietly exchange their values.
    FIELD(c.coherent_line_config, sobel_kernel_size, int32_t, 3);
    FIELD(c.coherent_line_config, etf_iterations, int32_t, 3);
    FIELD(c.coherent_line_config, etf_kernel_size, int32_t, 5);
    FIELD(c.coherent_line_config, step_size, double, 1.0);
    FIELD(c.coherent_line_config, min_length_mm, double, 2.0);
    FIELD(c.coherent_line_config, max_length_mm, double, 50.0);
    FIELD(c.coherent_line_config, max_steps, int32_t, 500);
    FIELD(c.coherent_line_config, seed_spacing_mm, double, 3.0);
    FIELD(c.coherent_line_config, use_magnitude_threshold, bool, true);
    FIELD(c.coherent_line_config, magnitude_threshold, double, 0.1);
    FIELD(c.coherent_line_config, stroke_width_mm, double, 0.3);
    FIELD(c.coherent_line_config, color, Color, (Color {0, 0, 0, 255}));
    FIELD(c.coherent_line_config, use_bilateral_prefilter, bool, true);
    FIELD(c.coherent_line_config, bilateral_sigma_spatial, double, 2.0);
    FIELD(c.coherent_line_config, bilateral_sigma_color, double, 30.0);
    FIELD(c.coherent_line_config, bidirectional, bool, true);
    FIELD(c.coherent_line_config, similarity_threshold, double, 2.0);
    GROUP(c, lines);
    FIELD(c.lines, reserved_width_mm, double, 2.0);
    FIELD(c.lines, stroke_width_mm, double, 5.0);
    FIELD(c.lines, angle_degrees, double, 90.0);
    FIELD(c.lines, spacing_factor, double, 1.0);
    FIELD(c.lines, min_stroke_length_mm, double, 1.0);
    FIELD(c.lines, max_stroke_length_mm, double, 200.0);
    FIELD(c.lines, skip_white, bool, true);
    FIELD(c.lines, vertical_lines, bool, true);
    FIELD(c.lines, dithering_enabled, bool, false);
    // Naming std::string as the type turns the literal into a string before the comparison, so the
    // contents are compared and not two pointers.
    FIELD(c.lines, dithering_algorithm, std::string, "floyd-steinberg");
    GROUP(c, trace);
    FIELD(c.trace, brightness, int32_t, 0);
    FIELD(c.trace, contrast, int32_t, 0);
    FIELD(c.trace, threshold, int32_t, 128);
    FIELD(c.trace, smoothing, double, 1.0);
    FIELD(c.trace, simplify_tolerance, double, 2.0);
    // An int32_t, as is hatch_mode below, although the default is 0; changing either to bool would
    // fail at compile time in the type check, not merely at run time.
    FIELD(c.trace, centerline, int32_t, 0);
    FIELD(c.trace, hatch_mode, int32_t, 0);
    FIELD(c.trace, hatch_spacing, int32_t, 4);
    FIELD(c.trace, min_hatch_length, int32_t, 3);
    FIELD(c.trace, stroke_width_mm, double, 0.3);
    FIELD(c.trace, min_contour_points, int32_t, 10);

    FIELD(c, fill_algorithm, FillGenerationAlgorithm, FillGenerationAlgorithm::PORTRAIT_TONES);
    GROUP(c, portrait_tones);
    FIELD(c.portrait_tones, apply_bilateral, bool, true);
    // These two sigmas repeat the numbers of c.bilateral but are separate fields, so a change to
    // one default leaves the other where it is, and the table has to be updated for each.
    FIELD(c.portrait_tones, bilateral_sigma_spatial, double, 3.0);
    FIELD(c.portrait_tones, bilateral_sigma_color, double, 40.0);
    FIELD(c.portrait_tones, num_tonal_levels, int32_t, 5);
    FIELD(c.portrait_tones, use_virtual_palette, bool, true);
    FIELD(c.portrait_tones, paint_opacity, float, 0.5f);
    FIELD(c.portrait_tones, max_strokes, int32_t, 2);
    FIELD(c.portrait_tones, bilateral_radius, int32_t, -1);
    FIELD(c.portrait_tones, reserved_int, int32_t, 0);
    FIELD(c.portrait_tones, contour_epsilon, double, 1.5);
    FIELD(c.portrait_tones, min_region_size, double, 20.0);
    FIELD(c.portrait_tones, reserved_spacing, double, 3.0);
    FIELD(c.portrait_tones, generate_infill, bool, true);
    FIELD(c.portrait_tones, infill_spacing_mm, double, 3.0);
    // This 0.5 survives validate() only while fill generation is off or another fill algorithm is
    // chosen. With portrait tones active it is overwritten by the global stroke width, which is
    // 3.0 by default.
    FIELD(c.portrait_tones, stroke_width_mm, double, 0.5);
    FIELD(c.portrait_tones, reserved_switch, bool, false);
    FIELD(c.portrait_tones, reserved_threshold, double, 120.0);
    FIELD(c.portrait_tones, reserved_scale, double, 2.0);
    FIELD(c.portrait_tones, reserved_fraction, double, 0.3);
    FIELD(c.portrait_tones, gradient_aware_quantization, bool, true);
    FIELD(c.portrait_tones, gradient_low_threshold, float, 0.3f);
    FIELD(c.portrait_tones, gradient_high_threshold, float, 0.6f);
    FIELD(c.portrait_tones, gradient_dither, bool, false);
    FIELD(c.portrait_tones, opacity_culling, bool, true);
    FIELD(c.portrait_tones, path_opacity, float, 0.3f);
    FIELD(c.portrait_tones, max_cell_opacity, float, 0.95f);
    FIELD(c.portrait_tones, opacity_cell_size, double, 0.5);
    FIELD(c.portrait_tones, min_path_contribution, double, 0.1);
    FIELD(c.portrait_tones, render_method, int32_t, 0);
    FIELD(c.portrait_tones, reserved_passes, int32_t, 3);
    FIELD(c.portrait_tones, reserved_weight, float, 0.15f);
    FIELD(c.portrait_tones, reserved_limit, double, 50.0);
    FIELD(c.portrait_tones, paper_color, Color, (Color {255, 255, 255, 255}));
    FIELD(c.portrait_tones, hue_bias_weight, float, 0.0f);
    GROUP(c, stipple_options);
    FIELD(c.stipple_options, num_stipples, int32_t, 2000);
    FIELD(c.stipple_options, min_dot_size, double, 1.75);
    FIELD(c.stipple_options, dot_size_range, double, 4.0);
    FIELD(c.stipple_options, white_cutoff, int32_t, 0);
    FIELD(c.stipple_options, stroke_width, double, 0.5);
    FIELD(c.stipple_options, spiral_dots, bool, false);
    FIELD(c.stipple_options, relaxation_iterations, int32_t, 50);
    FIELD(c.stipple_options, min_distance_factor, double, 1.0);
    FIELD(c.stipple_options, candidate_multiplier, int32_t, 10);
    FIELD(c.stipple_options, density_weight, double, 2.0);
    FIELD(c.stipple_options, show_tsp_path, bool, false);
    FIELD(c.stipple_options, tsp_stroke_width, double, 0.3);
    FIELD(c.stipple_options, palette_source, image::PaletteSource, image::PaletteSource::CRAYOLA);
    FIELD(c.stipple_options, palette_size, int32_t, 8);
    FIELD(c.stipple_options, use_dithering, bool, true);
    GROUP(c, hatching);
    FIELD(c.hatching, angle_degrees, double, 0.0);
    FIELD(c.hatching, spacing_mm, double, 3.0);
    FIELD(c.hatching, stroke_width_mm, double, 0.5);
    FIELD(c.hatching, multi_layer, bool, false);
    FIELD(c.hatching, layer_count, int32_t, 1);
    FIELD(c.hatching, layer_angle_step, double, 45.0);
    FIELD(c.hatching, density_variation, bool, false);
    FIELD(c.hatching, density_levels, int32_t, 5);
    FIELD(c.hatching, skip_white, bool, true);
    GROUP(c, spiral);
    FIELD(c.spiral, grid_size, int32_t, 25);
    // The spiral tests on PatternModes expect the same nine turns from a default SpiralModeConfig,
    // where they give 9 × 60 + 1 = 541 points for a black cell.
    FIELD(c.spiral, max_turns, int32_t, 9);
    FIELD(c.spiral, min_turns, double, 0.15);
    FIELD(c.spiral, skip_white, bool, true);
    FIELD(c.spiral, turn_spacing, double, 0.5);
    GROUP(c, squares);
    FIELD(c.squares, grid_size, int32_t, 25);
    FIELD(c.squares, max_squares, int32_t, 10);
    // The two ratios bound the side of a square as a share of its cell: a 4 mm cell starts at 0.4
    // mm and stops at 3.6 mm. The PatternModes tests show that a minimum equal to the maximum, or
    // a minimum of zero, yields no squares, so new defaults must keep 0 < min < max.
    FIELD(c.squares, min_size_ratio, double, 0.1);
    FIELD(c.squares, max_size_ratio, double, 0.9);
    FIELD(c.squares, skip_white, bool, true);
    FIELD(c.squares, spacing, double, 0.5);
    GROUP(c, paint_by_numbers);
    FIELD(c.paint_by_numbers, apply_hsl_adjustments, bool, false);
    FIELD(c.paint_by_numbers, saturation_multiplier, double, 1.0);
    FIELD(c.paint_by_numbers, lightness_offset, double, 0.0);
    FIELD(c.paint_by_numbers, hue_rotation_degrees, double, 0.0);
    FIELD(c.paint_by_numbers, palette_size, int32_t, 12);
    FIELD(c.paint_by_numbers, mmcq_quality, double, 10.0);
    FIELD(c.paint_by_numbers, use_virtual_palette, bool, false);
    FIELD(c.paint_by_numbers, paint_opacity, float, 0.5f);
    FIELD(c.paint_by_numbers, max_strokes, int32_t, 2);
    FIELD(c.paint_by_numbers, hue_bias_weight, float, 0.0f);
    FIELD(c.paint_by_numbers, single_stroke_threshold, float, 0.0f);
    FIELD(c.paint_by_numbers, expand_layers_for_render, bool, true);
    FIELD(c.paint_by_numbers, min_region_size_mm2, double, 50.0);
    FIELD(c.paint_by_numbers, min_width_mm, double, 1.0);
    FIELD(c.paint_by_numbers, preserve_edges, bool, true);
    FIELD(c.paint_by_numbers, smoothing, double, 2.0);
    FIELD(c.paint_by_numbers, smoothing_multiplier, double, 1.0);
    FIELD(c.paint_by_numbers, corner_smoothing_radius, double, 0.0);
    FIELD(c.paint_by_numbers, generate_infill, bool, true);
    FIELD(c.paint_by_numbers, infill_spacing_mm, double, 2.0);
    FIELD(c.paint_by_numbers, narrow_region_mm, double, 6.0);
    FIELD(c.paint_by_numbers, enable_water_washes, bool, false);
    FIELD(c.paint_by_numbers, water_wash_before_color, bool, true);
    FIELD(c.paint_by_numbers, compute_distance_fields, bool, true);
    FIELD(c.paint_by_numbers, extract_contours, bool, true);
    FIELD(c.paint_by_numbers, skip_white, bool, true);
    GROUP(c, paint_shades);
    // Lies between min_layer_opacity and max_layer_opacity further down, 0.15 and 0.45; keep that
    // relation in mind when changing one of the three.
    FIELD(c.paint_shades, layer_opacity, float, 0.3f);
    FIELD(c.paint_shades, water_wash_id_color, Color, (Color {180, 210, 230, 255}));
    FIELD(c.paint_shades, enable_tonal_subdivision, bool, true);
    FIELD(c.paint_shades, reserved_levels, int32_t, 3);
    FIELD(c.paint_shades, max_subdivision_levels, int32_t, 8);
    FIELD(c.paint_shades, use_tonal_range, bool, true);
    FIELD(c.paint_shades, tonal_range_threshold, float, 30.0f);
    FIELD(c.paint_shades, gradient_threshold, float, 15.0f);
    FIELD(c.paint_shades, enable_layer_jitter, bool, true);
    FIELD(c.paint_shades, layer_jitter_mm, double, 0.75);
    FIELD(c.paint_shades, opacity_curve, int32_t, 3);
    FIELD(c.paint_shades, min_layer_opacity, float, 0.15f);
    FIELD(c.paint_shades, max_layer_opacity, float, 0.45f);
    FIELD(c.paint_shades, enable_anti_banding, bool, true);
    FIELD(c.paint_shades, anti_banding_amplitude, float, 5.0f);
    FIELD(c.paint_shades, anti_banding_frequency, float, 0.1f);
    FIELD(c.paint_shades, enable_soft_edges, bool, true);
    FIELD(c.paint_shades, soft_edge_blur_radius_mm, float, 1.5f);
    FIELD(c.paint_shades, palette_size, int32_t, 8);
    FIELD(c.paint_shades, mmcq_quality, double, 15.0);
    FIELD(c.paint_shades, min_region_size_mm2, double, 100.0);
    FIELD(c.paint_shades, smoothing_epsilon, double, 4.0);
    FIELD(c.paint_shades, smoothing, double, 2.0);
    FIELD(c.paint_shades, smoothing_multiplier, double, 1.0);
    FIELD(c.paint_shades, corner_smoothing_radius, double, 2.0);
    FIELD(c.paint_shades, generate_infill, bool, true);
    FIELD(c.paint_shades, infill_spacing_mm, double, 1.5);
    FIELD(c.paint_shades, narrow_region_mm, double, 12.0);
    FIELD(c.paint_shades, use_flow_aligned_infill, bool, false);
    FIELD(c.paint_shades, streamline_step_mm, double, 1.5);
    FIELD(c.paint_shades, enable_water_washes, bool, true);
    FIELD(c.paint_shades, water_brush_width_mm, double, 4.0);
    FIELD(c.paint_shades, reserved_wash_spacing_mm, double, 8.0);
    FIELD(c.paint_shades, water_wash_before_color, bool, true);
    FIELD(c.paint_shades, adaptive_boundaries, bool, true);
    FIELD(c.paint_shades, boundary_contrast_threshold, double, 20.0);
    FIELD(c.paint_shades, gradient_bleed, bool, true);
    FIELD(c.paint_shades, max_bleed_mm, double, 4.0);
    FIELD(c.paint_shades, bleed_contrast_threshold, double, 25.0);
    FIELD(c.paint_shades, enable_overlap_detail, bool, false);
    FIELD(c.paint_shades, detail_width_mm, double, 3.0);
    FIELD(c.paint_shades, detail_edge_threshold, double, 30.0);
    FIELD(c.paint_shades, detail_min_length_mm, double, 5.0);
    FIELD(c.paint_shades, detail_opacity, float, 0.5f);
    FIELD(c.paint_shades, detail_min_contrast, double, 10.0);
    FIELD(c.paint_shades, enable_multiscale_edges, bool, true);
    FIELD(c.paint_shades, reserved_edge_limit, double, 50.0);
    FIELD(c.paint_shades, enable_feature_importance, bool, true);
    FIELD(c.paint_shades, min_feature_area, double, 5.0);
    FIELD(c.paint_shades, max_feature_area, double, 200.0);
    FIELD(c.paint_shades, feature_importance_threshold, double, 0.4);
    FIELD(c.paint_shades, reduce_feature_smoothing, bool, true);
    FIELD(c.paint_shades, feature_smoothing_factor, double, 0.3);
    FIELD(c.paint_shades, reserved_feature_a, double, 1.0);
    FIELD(c.paint_shades, reserved_feature_b, double, 5.0);
    FIELD(c.paint_shades, reserved_switch_a, bool, true);
    FIELD(c.paint_shades, reserved_factor_a, double, 1.2);
    FIELD(c.paint_shades, reserved_switch_b, bool, true);
    FIELD(c.paint_shades, reserved_threshold_a, double, 10.0);
    FIELD(c.paint_shades, reserved_threshold_b, double, 20.0);
    FIELD(c.paint_shades, reserved_threshold_c, double, 30.0);
    FIELD(c.paint_shades, reserved_switch_c, bool, true);
    FIELD(c.paint_shades, reserved_angle, double, 60.0);
    FIELD(c.paint_shades, reserved_count, int32_t, 3);
    FIELD(c.paint_shades, water_id_colors, bool, true);
    FIELD(c.paint_shades, skip_white_regions, bool, true);
    FIELD(c.paint_shades, etf_orientation, bool, true);
    FIELD(c.paint_shades, etf_iterations, int32_t, 3);
    FIELD(c.paint_shades, etf_kernel_size, int32_t, 5);
    FIELD(c.paint_shades, voronoi_seeds, bool, true);
    FIELD(c.paint_shades, voronoi_iterations, int32_t, 3);
    FIELD(c.paint_shades, voronoi_brightness_weight, double, 0.7);
    FIELD(c.paint_shades, perceptual_density, bool, true);
    FIELD(c.paint_shades, density_gamma, double, 2.2);
    FIELD(c.paint_shades, density_reserved_a, double, 1.5);
    FIELD(c.paint_shades, density_reserved_b, double, 8.0);
    FIELD(c.paint_shades, cross_hatching, bool, true);
    FIELD(c.paint_shades, light_skip_brightness, double, 0.7);
    FIELD(c.paint_shades, cross_hatch_brightness, double, 0.4);
    FIELD(c.paint_shades, cross_hatch_angle_deg, double, 90.0);
    FIELD(c.paint_shades, cross_hatch_opacity_factor, float, 0.8f);
    FIELD(c.paint_shades, reserved_opacity_a, float, 0.5f);
    FIELD(c.paint_shades, reserved_opacity_b, float, 0.5f);
    FIELD(c.paint_shades, use_hertzmann_mode, bool, true);
    FIELD(c.paint_shades, hertzmann_num_scales, int32_t, 3);
    FIELD(c.paint_shades, hertzmann_scale_factor, double, 2.0);
    FIELD(c.paint_shades, hertzmann_error_threshold, double, 0.1);
    FIELD(c.paint_shades, hertzmann_grid_factor, double, 2.0);
    FIELD(c.paint_shades, hertzmann_curvature_filter, double, 1.0);
    FIELD(c.paint_shades, hertzmann_min_stroke_mm, double, 4.0);
    FIELD(c.paint_shades, hertzmann_max_stroke_mm, double, 75.0);
    FIELD(c.paint_shades, hertzmann_max_strokes_per_scale, int32_t, 0);
    FIELD(c.paint_shades, hertzmann_shuffle_seeds, bool, true);
    FIELD(c.paint_shades, hertzmann_jitter, double, 0.3);
    FIELD(c.paint_shades, brush_width_mm, double, 3.0);
    FIELD(c.paint_shades, fill_acute_corners, bool, true);
    GROUP(c, paint_shades_v2);
    FIELD(c.paint_shades_v2, enable, bool, false);
    FIELD(c.paint_shades_v2, paint_opacity, float, 0.5f);
    FIELD(c.paint_shades_v2, num_fill_passes, int32_t, 3);
    FIELD(c.paint_shades_v2, pass_density_decay, float, 0.8f);
    FIELD(c.paint_shades_v2, enable_water_blending, bool, true);
    FIELD(c.paint_shades_v2, water_stroke_opacity, float, 0.3f);
    FIELD(c.paint_shades_v2, water_color, Color, (Color {200, 220, 240, 255}));
    FIELD(c.paint_shades_v2, water_overlap_threshold, float, 0.8f);
    FIELD(c.paint_shades_v2, water_diffusion_scale, float, 1.2f);
    FIELD(c.paint_shades_v2, stroke_limit_offset, int32_t, 0);
    FIELD(c.paint_shades_v2, fidelity_weight, float, 1.0f);
    FIELD(c.paint_shades_v2, saturation_weight, float, 0.0f);
    FIELD(c.paint_shades_v2, over_limit_penalty, float, 50.0f);
    FIELD(c.paint_shades_v2, edge_penalty_discount, float, 0.8f);
    FIELD(c.paint_shades_v2, base_seed_density, int32_t, 1000);
    FIELD(c.paint_shades_v2, voronoi_relaxation_steps, int32_t, 3);
    FIELD(c.paint_shades_v2, voronoi_barrier_strength, float, 1.0f);
    FIELD(c.paint_shades_v2, max_jitter_px, float, 2.0f);
    FIELD(c.paint_shades_v2, reserved_jitter_decay, float, 0.02f);
    FIELD(c.paint_shades_v2, base_random_seed, int32_t, 42);
    FIELD(c.paint_shades_v2, etf_smoothing_iterations, int32_t, 30);
    FIELD(c.paint_shades_v2, etf_kernel_size, int32_t, 5);
    FIELD(c.paint_shades_v2, stroke_step_size, float, 1.0f);
    FIELD(c.paint_shades_v2, max_stroke_steps, int32_t, 500);
    FIELD(c.paint_shades_v2, min_density_threshold, float, 0.01f);
    FIELD(c.paint_shades_v2, reserved_density_a, float, 0.3f);
    FIELD(c.paint_shades_v2, reserved_density_b, float, 0.1f);
    // The default is an empty list, not a list holding one zero. It contains no comma, so it can
    // do without the extra parentheses that the other lists need.
    FIELD(c.paint_shades_v2, multi_brush_sizes, Doubles, Doubles {});
    FIELD(c.paint_shades_v2, enable_shade_brush_bias, bool, true);
    FIELD(c.paint_shades_v2, shade_brush_bias_strength, float, 0.7f);
    FIELD(c.paint_shades_v2, shade_bias_edge_threshold, float, 0.5f);

    // The switch belongs to the outer record while its settings sit in the group that follows, so
    // it is checked under c and must come before the detail_trace record.
    FIELD(c, detail_trace_enabled, bool, false);
    GROUP(c, detail_trace);
    FIELD(c.detail_trace, strategy, int32_t, 0);
    FIELD(c.detail_trace, stroke_width_mm, double, 0.7);
    FIELD(c.detail_trace, color, Color, (Color {0, 0, 0, 255}));
    FIELD(c.detail_trace, min_path_length_mm, double, 2.0);
    FIELD(c.detail_trace, dog_sigma1, double, 1.0);
    FIELD(c.detail_trace, dog_sigma2, double, 3.0);
    FIELD(c.detail_trace, block_size, int32_t, 11);
    FIELD(c.detail_trace, threshold_c, double, 2.0);
    FIELD(c.detail_trace, smoothing_epsilon, double, 1.0);
    FIELD(c.detail_trace, smoothing_iterations, int32_t, 2);
    FIELD(c.detail_trace, white_threshold, int32_t, 254);
    FIELD(c.detail_trace, enable_white_dilation, bool, false);
    FIELD(c.detail_trace, min_contrast, double, 10.0);
    FIELD(c.detail_trace, line_length_px, double, 10.0);
    FIELD(c.detail_trace, reserved_factor, double, 1.5);

    // The watercolour block, positions 1 to 28.
    FIELD(c, fill_before_form, bool, false);
    FIELD(c, enable_watercolor_v2, bool, false);
    FIELD(c, watercolor_optimization_goal, int32_t, 3);
    // A float, whereas the global stroke_width_mm is a double, so the copy made by validate()
    // narrows the value. 4.5 survives that exactly, which is why the watercolour test can compare
    // with EXPECT_EQ.
    FIELD(c, overlap_stroke_width, float, 6.0f);
    FIELD(c, overlap_paint_opacity, float, 0.5f);
    FIELD(c, overlap_mixing_radius_mm, float, 5.5f);
    FIELD(c, overlap_wet_on_wet, bool, true);
    FIELD(c, overlap_layer_limit, int32_t, 3);
    FIELD(c, overlap_min_percent, float, 10.0f);
    FIELD(c, overlap_accuracy_target_percent, float, 90.0f);
    FIELD(c, overlap_enable_mixing, bool, true);
    FIELD(c, overlap_max_delta_e, float, 10.0f);
    FIELD(c, overlap_water_strokes, bool, true);
    FIELD(c, overlap_water_stroke_width, float, 2.0f);
    // Equal to the default of water_color at the end of this block. With the watercolour switch
    // on, validate() copies water_color over it, so a value set only here would be lost.
    FIELD(c, overlap_water_color, Color, (Color {227, 242, 253, 255}));
    FIELD(c, overlap_optimization_goal, int32_t, 3);
    FIELD(c, overlap_max_candidates, int32_t, 5);
    FIELD(c, overlap_sort_by_layer, bool, true);
    // Holds only while the watercolour switch is off. With the switch on, validate() puts 0.9 here
    // and takes accumulator_max_layers from the clamped layer_limit instead of leaving the 5 of
    // the next row.
    FIELD(c, accumulator_max_opacity, float, 0.95f);
    FIELD(c, accumulator_max_layers, int32_t, 5);
    FIELD(c, accumulator_cell_size_mm, double, 0.5);
    FIELD(c, accumulator_wet_blending, bool, true);
    FIELD(c, accumulator_drying_step, float, 1.0f);
    FIELD(c, accumulator_kubelka_munk_mixing, bool, true);
    FIELD(c, enable_water_strokes, bool, true);
    FIELD(c, water_stroke_width_mm, double, 2.0);
    FIELD(c, water_stroke_spacing_mm, double, 4.0);
    FIELD(c, water_color, Color, (Color {227, 242, 253, 255}));

    GROUP(c, smoothing);
    FIELD(c.smoothing, base_radius, double, 0.15);
    FIELD(c.smoothing, width_factor, double, 0.8);
    FIELD(c.smoothing, angle_threshold, double, 150.0);
    FIELD(c.smoothing, max_radius_ratio, double, 0.5);
    FIELD(c.smoothing, use_bezier, bool, true);
    // Spelled int and not int32_t. Where the two are the same type, as on the usual desktop
    // platforms, the type check cannot tell them apart.
    FIELD(c.smoothing, arc_segments, int, 5);
    GROUP(c, culling);
    FIELD(c.culling, stroke_opacity, double, 0.3);
    FIELD(c.culling, max_coverage, double, 1.0);
    FIELD(c.culling, max_layers, int, 4);
    FIELD(c.culling, reserved_ratio, double, 0.5);
    FIELD(c.culling, use_stroke_width, bool, true);
    FIELD(c.culling, cull_level, int, 1);
    FIELD(c.culling, cell_size, double, 0.5);
    FIELD(c.culling, consolidate_widths, bool, true);
    // Replaced by the clamped global stroke width when validate() runs with path culling enabled;
    // the 0.5 remains otherwise.
    FIELD(c.culling, consolidated_width, double, 0.5);
    FIELD(c.culling, uniform_width, bool, true);
    FIELD(c.culling, recull_after_consolidation, bool, true);
    // The value 1 is what the description prints as Greedy; 2 stands for OR-Tools and the other
    // values tested print as None.
    FIELD(c, optimization_algorithm, int32_t, 1);
    FIELD(c, enable_multi_resolution, bool, false);
    FIELD(c, multi_resolution_levels, int32_t, 3);
    FIELD(c, use_oklab, bool, true);

    FIELD(c, line_cap, std::string, "butt");
    FIELD(c, line_join, std::string, "miter");
    FIELD(c, sort_by_luminance, bool, false);
    FIELD(c, preserve_order, bool, false);
    FIELD(c, include_metadata, bool, true);
    FIELD(c, opacity_percent, int32_t, 80);
    // Page width and height are those of an A4 sheet in portrait orientation.
    FIELD(c, document_width_mm, double, 210.0);
    FIELD(c, document_height_mm, double, 297.0);
    FIELD(c, margin_mm, double, 10.0);
    FIELD(c, content_width_mm, double, 0.0);
    FIELD(c, content_height_mm, double, 0.0);
}

TEST(PipelineConfig, DefaultDescription)
{
    // Only the two stages that are on by default may appear, and the text is compared as a whole,
    // so an additional line or blank would fail. The numbers are printed in short form: 3 and not
    // 3.000000, and the float opacity as 0.4 without the digits that 0.4f shows at full precision.
    // The arrow is written as an escape so that the source itself stays plain ASCII at this point.
    EXPECT_EQ(PipelineConfig().get_pipeline_description(),
        "=== Pipeline Configuration ===\n"
        "Default Stroke Width: 3 mm\n"
        "Default Opacity: 0.4\n"
        "\n"
        "--- Enabled Stages ---\n"
        "  - Path Optimization (Greedy)\n"
        "  - SVG Generation\n"
        "\n"
        "Rendering Order: Form \u2192 Fill\n"
        "Color Space: OKLab\n");
}

TEST_F(CommaLocale, PipelineDescriptionKeepsTheDecimalPoint)
{
    PipelineConfig config;
    // The values 2.5 and 1.25 are needed because they have a fractional part; the default width of
    // 3 would print alike with either decimal sign. The comma matters twice in the bilateral line,
    // where it also separates the two parameters: with a decimal comma, spatial=1,25, color=40
    // could no longer be read without doubt.
    config.stroke_width_mm = 2.5;
    config.enable_bilateral_filter = true;
    config.bilateral.sigma_spatial = 1.25;
    const std::string text = config.get_pipeline_description();
    EXPECT_NE(text.find("Default Stroke Width: 2.5 mm\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  - Bilateral Filter (spatial=1.25, color=40)\n"), std::string::npos) << text;
}

TEST(PipelineConfig, DescriptionListsEveryEnabledStageInOrder)
{
    PipelineConfig config;
    // Sets switches across the stages and compares the full text, so this test fixes the order of
    // the lines as well as their wording. Path optimization, SVG output and water strokes are not
    // switched on here; their lines appear because these fields are true by default.
    config.stroke_width_mm = 0.35;
    config.opacity = 1.0f;
    config.enable_bilateral_filter = true;
    config.enable_color_quantization = true;
    // Chooses the other quantizer name: with use_mmcq off the line says k-means. The number of
    // colours in the same line comes from num_colors.
    config.use_mmcq = false;
    config.num_colors = 16;
    config.enable_form_generation = true;
    config.form_algorithm = FormGenerationAlgorithm::TRACE;
    config.enable_fill_generation = true;
    config.fill_algorithm = FillGenerationAlgorithm::HATCHING;
    // Brings a heading line with two deeper lines below it, one for overlap planning and one for
    // water strokes. Each of those follows its own switch, enable_overlap_planning and
    // enable_water_strokes.
    config.enable_watercolor_v2 = true;
    config.enable_overlap_planning = true;
    config.enable_path_smoothing = true;
    config.enable_path_culling = true;
    config.optimization_algorithm = 2;
    config.enable_multi_resolution = true;
    config.multi_resolution_levels = 4;
    // Swaps the rendering order line at the end of the text only. The stage list keeps form before
    // fill, as the expected text shows.
    config.fill_before_form = true;
    config.use_oklab = false;
    EXPECT_EQ(config.get_pipeline_description(),
        "=== Pipeline Configuration ===\n"
        "Default Stroke Width: 0.35 mm\n"
        "Default Opacity: 1\n"
        "\n"
        "--- Enabled Stages ---\n"
        "  - Bilateral Filter (spatial=3, color=40)\n"
        "  - Color Quantization (16 colors, k-means)\n"
        "  - Form Generation (Trace)\n"
        "  - Fill Generation (Hatching)\n"
        "  - Watercolor V2 Physics & Mixing\n"
        "    - Overlap Planning\n"
        "    - Water Strokes\n"
        "  - Path Smoothing\n"
        "  - Path Culling\n"
        "  - Path Optimization (OR-Tools)\n"
        "  - SVG Generation\n"
        "  - Multi-Resolution Processing (4 levels)\n"
        "\n"
        "Rendering Order: Fill \u2192 Form\n"
        "Color Space: sRGB/CIELAB\n");
}

TEST(PipelineConfig, AlgorithmNamesInTheDescription)
{
    // One row holds the three algorithm numbers and the line each must produce. The numbers are
    // plain ints, so a row can also hold values that have no name in the description, such as 9 or
    // -1; those must come out as None and not fail.
    struct Case
    {
        int form;
        int fill;
        int optimization;
        const char *formLine;
        const char *fillLine;
        const char *optimizationLine;
    };
    const Case cases[] = {
        {1, 1, 1, "Form Generation (Coherent Line Drawing)", "Fill Generation (Portrait Tones)",
            "Path Optimization (Greedy)"},
        {2, 2, 0, "Form Generation (Simple Lines)", "Fill Generation (Stippling)",
            "Path Optimization (None)"},
        {0, 3, 3, "Form Generation (None)", "Fill Generation (Paint-by-Numbers)", "Path Optimization (None)"},
        // Paint shades, paint shades V2, spiral and squares have never had a name here.
        {9, 4, -1, "Form Generation (None)", "Fill Generation (None)", "Path Optimization (None)"},
        {-1, 5, 1, "Form Generation (None)", "Fill Generation (None)", "Path Optimization (Greedy)"},
        {1, 7, 1, "Form Generation (Coherent Line Drawing)", "Fill Generation (None)",
            "Path Optimization (Greedy)"},
        {1, 8, 1, "Form Generation (Coherent Line Drawing)", "Fill Generation (None)",
            "Path Optimization (Greedy)"},
        {1, 0, 1, "Form Generation (Coherent Line Drawing)", "Fill Generation (None)",
            "Path Optimization (Greedy)"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.form << "/" << test.fill << "/" << test.optimization);
        PipelineConfig config;
        // Both switches are off by default and their lines would be absent without them. Path
        // optimization is already on, so its line needs no switch.
        config.enable_form_generation = true;
        config.enable_fill_generation = true;
        config.form_algorithm = static_cast<FormGenerationAlgorithm>(test.form);
        config.fill_algorithm = static_cast<FillGenerationAlgorithm>(test.fill);
        config.optimization_algorithm = test.optimization;
        const std::string text = config.get_pipeline_description();
        // Searching with the bullet in front and the newline behind matches the line to its end,
        // so a name with something appended would not pass. The order of the lines is not looked
        // at here.
        EXPECT_NE(text.find(std::string("  - ") + test.formLine + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("  - ") + test.fillLine + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("  - ") + test.optimizationLine + "\n"), std::string::npos) << text;
    }
}

TEST(PipelineConfig, ValidateClampsTheGlobalSettings)
{
    // Pairs a change with the check of its result. Both are functions because the rows touch
    // different fields of different types; the label in what tells which row failed, since the
    // loop is shared.
    struct Case
    {
        const char *what;
        std::function<void(PipelineConfig &)> set;
        std::function<void(const PipelineConfig &)> expect;
    };
    // Comparisons of NaN with < or > are false, so a clamp that only asks whether the width is
    // below the minimum would let it through. The row requires 0.1, the same result as for zero
    // and negative widths. The lambda captures the local value by copy.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"one colour", [](PipelineConfig &c) { c.num_colors = 1; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.num_colors, 2); }},
        {"300 colours", [](PipelineConfig &c) { c.num_colors = 300; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.num_colors, 256); }},
        {"zero width", [](PipelineConfig &c) { c.stroke_width_mm = 0.0; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.stroke_width_mm, 0.1); }},
        {"NaN width", [nan](PipelineConfig &c) { c.stroke_width_mm = nan; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.stroke_width_mm, 0.1); }},
        {"negative width", [](PipelineConfig &c) { c.stroke_width_mm = -4.0; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.stroke_width_mm, 0.1); }},
        {"width kept", [](PipelineConfig &c) { c.stroke_width_mm = 0.25; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.stroke_width_mm, 0.25); }},
        {"opacity", [](PipelineConfig &c) { c.opacity = 1.5f; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.opacity, 1.0f); }},
        {"bilateral",
            [](PipelineConfig &c) {
                // Filled by position: sigma_spatial, sigma_color, radius. The first is raised to
                // 0.5, the second lowered to 200 and the radius of 7 left alone. The filter itself
                // is off by default, so this clamping does not depend on its switch.
                c.bilateral = {0.1, 500.0, 7};
            },
            [](const PipelineConfig &c) {
                EXPECT_EQ(c.bilateral.sigma_spatial, 0.5);
                EXPECT_EQ(c.bilateral.sigma_color, 200.0);
                EXPECT_EQ(c.bilateral.radius, 7);
            }},
        {"blend and layers",
            [](PipelineConfig &c) {
                // One value breaks the lower limit and the other the upper: a blend of -1 becomes
                // 0, and 11 layers become 10.
                c.preset_blend = -1.0f;
                c.layer_limit = 11;
            },
            [](const PipelineConfig &c) {
                EXPECT_EQ(c.preset_blend, 0.0f);
                EXPECT_EQ(c.layer_limit, 10);
            }},
        // Raised even with the watercolour switch off.
        {"water stroke sizes",
            [](PipelineConfig &c) {
                c.water_stroke_width_mm = 0.1;
                c.water_stroke_spacing_mm = 0.0;
            },
            [](const PipelineConfig &c) {
                // Guards the premise of the row: should the switch become true by default, the two
                // checks below would no longer show that the clamps work without it.
                EXPECT_FALSE(c.enable_watercolor_v2);
                EXPECT_EQ(c.water_stroke_width_mm, 0.5);
                EXPECT_EQ(c.water_stroke_spacing_mm, 1.0);
            }},
        {"multi-resolution", [](PipelineConfig &c) { c.multi_resolution_levels = 9; },
            [](const PipelineConfig &c) { EXPECT_EQ(c.multi_resolution_levels, 5); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // A new config for each row keeps one row's change from reaching the next, so the
        // untouched fields are at their defaults whenever validate() runs.
        PipelineConfig config;
        test.set(config);
        config.validate();
        test.expect(config);
    }
}

TEST(PipelineConfig, CoherentLineClampsOnlyWithTheirFormAlgorithm)
{
    // Besides the size before and after, a row holds the two conditions for the clamp: form
    // generation is on, and coherent lines is the chosen algorithm. If either one fails, the size
    // must stay as it was, even when it is even.
    struct Case
    {
        bool formOn;
        FormGenerationAlgorithm algorithm;
        int32_t sobel;
        int32_t expected;
    };
    const Case cases[] = {
        {true, FormGenerationAlgorithm::COHERENT_LINES, 4, 5},
        {true, FormGenerationAlgorithm::COHERENT_LINES, 9, 7},
        {true, FormGenerationAlgorithm::COHERENT_LINES, 1, 3},
        {true, FormGenerationAlgorithm::COHERENT_LINES, 6, 7},
        {false, FormGenerationAlgorithm::COHERENT_LINES, 4, 4},
        {true, FormGenerationAlgorithm::SIMPLE_LINES, 4, 4},
    };
    // The expected sizes are odd and lie between 3 and 7. An even size moves up to the next odd
    // one, 4 to 5 and 6 to 7, and an odd size beyond the limits goes to the nearest limit, 9 to 7
    // and 1 to 3. A kernel of odd width has a middle pixel.
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message()
            << test.formOn << " " << static_cast<int>(test.algorithm) << " " << test.sobel);
        PipelineConfig config;
        config.enable_form_generation = test.formOn;
        config.form_algorithm = test.algorithm;
        config.coherent_line_config.sobel_kernel_size = test.sobel;
        config.validate();
        EXPECT_EQ(config.coherent_line_config.sobel_kernel_size, test.expected);
    }

    PipelineConfig config;
    // The algorithm is left at its default, COHERENT_LINES, so switching the stage on is enough to
    // activate these clamps.
    config.enable_form_generation = true;
    // A reference, so the list below is written into the config and the checks afterwards see what
    // validate() did; a copy would still hold the old numbers.
    auto &lines = config.coherent_line_config;
    lines = {0, 20, 16, 9.0, 0.1, 0.2, 1, 50.0, false, 2.0, 9.0, Color {1, 2, 3, 4}, false, 0.1, 500.0, false,
        -3.0};
    config.validate();
    EXPECT_EQ(lines.sobel_kernel_size, 3);
    EXPECT_EQ(lines.etf_iterations, 10);
    // The kernel size must stay odd at its upper limit as well: 16 comes down to 15 and does not
    // go up to 17.
    EXPECT_EQ(lines.etf_kernel_size, 15);
    EXPECT_EQ(lines.step_size, 5.0);
    EXPECT_EQ(lines.min_length_mm, 0.5);
    EXPECT_EQ(lines.max_length_mm, 0.5);  // at least the new minimum
    EXPECT_EQ(lines.max_steps, 10);
    EXPECT_EQ(lines.seed_spacing_mm, 20.0);
    // Clamped from 2.0 although use_magnitude_threshold was set to false, so the limits hold
    // whether or not the value is in use. The two bilateral sigmas are treated the same way with
    // their prefilter off.
    EXPECT_EQ(lines.magnitude_threshold, 1.0);
    EXPECT_EQ(lines.stroke_width_mm, 5.0);
    EXPECT_EQ(lines.bilateral_sigma_spatial, 0.5);
    // The upper limit here is 100, not the 200 that applies to sigma_color in the global bilateral
    // record.
    EXPECT_EQ(lines.bilateral_sigma_color, 100.0);
    EXPECT_EQ(lines.similarity_threshold, -3.0);  // never clamped
    EXPECT_EQ(lines.color, (Color {1, 2, 3, 4}));
}

TEST(PipelineConfig, DerivedCopiesFollowTheClampedStrokeWidth)
{
    PipelineConfig config;
    // Zero makes the order of work visible. The width is first raised to 0.1 and then copied, so
    // both copies read 0.1; copying before clamping would leave 0.0 in them.
    config.stroke_width_mm = 0.0;
    config.enable_fill_generation = true;
    config.enable_path_culling = true;
    // The four culling values are each out of range, two too high and two too low. They come back
    // as the limits: opacity at most 1, coverage at least 0.1, at least one layer and cells of at
    // most 2.
    config.culling.stroke_opacity = 2.0;
    config.culling.max_coverage = 0.0;
    config.culling.max_layers = 0;
    config.culling.cell_size = 3.0;
    config.validate();
    EXPECT_EQ(config.portrait_tones.stroke_width_mm, 0.1);
    EXPECT_EQ(config.culling.consolidated_width, 0.1);
    EXPECT_EQ(config.culling.stroke_opacity, 1.0);
    EXPECT_EQ(config.culling.max_coverage, 0.1);
    EXPECT_EQ(config.culling.max_layers, 1);
    EXPECT_EQ(config.culling.cell_size, 2.0);

    // Without their stages nothing is copied.
    PipelineConfig idle;
    idle.stroke_width_mm = 6.0;
    // Picks the algorithm that would receive the copy but leaves its stage off, so the 6.0 must
    // not arrive. Path culling is off as well, and both fields keep their own 0.5.
    idle.fill_algorithm = FillGenerationAlgorithm::PORTRAIT_TONES;
    idle.validate();
    EXPECT_EQ(idle.portrait_tones.stroke_width_mm, 0.5);
    EXPECT_EQ(idle.culling.consolidated_width, 0.5);

    PipelineConfig otherFill;
    // The opposite case: the fill stage runs, but with hatching, so the stroke width of portrait
    // tones stays at 0.5 and does not become the global 3.0.
    otherFill.enable_fill_generation = true;
    otherFill.fill_algorithm = FillGenerationAlgorithm::HATCHING;
    otherFill.validate();
    EXPECT_EQ(otherFill.portrait_tones.stroke_width_mm, 0.5);
}

TEST(PipelineConfig, WatercolourCopiesWhileItsSwitchIsOn)
{
    PipelineConfig config;
    config.enable_watercolor_v2 = true;
    config.stroke_width_mm = 4.5;
    // Above the limit on purpose: it is clamped to 10 before it is copied, so
    // accumulator_max_layers must read 10 and not 12.
    config.layer_limit = 12;
    config.enable_water_strokes = false;
    config.water_color = Color {180, 210, 230, 255};
    config.watercolor_optimization_goal = -1;
    // Both accumulator switches start as false, the reverse of their defaults, because validate()
    // turns them on whenever the watercolour switch is set. A caller cannot keep either one off in
    // that mode.
    config.accumulator_wet_blending = false;
    config.accumulator_kubelka_munk_mixing = false;
    config.validate();
    EXPECT_EQ(config.overlap_stroke_width, 4.5f);
    EXPECT_FALSE(config.overlap_water_strokes);
    EXPECT_EQ(config.overlap_water_color, (Color {180, 210, 230, 255}));
    EXPECT_EQ(config.overlap_optimization_goal, 3);  // −1 read unsigned is above 3
    EXPECT_EQ(config.accumulator_max_opacity, 0.9f);
    EXPECT_EQ(config.accumulator_max_layers, 10);  // the clamped layer limit
    EXPECT_TRUE(config.accumulator_wet_blending);
    EXPECT_TRUE(config.accumulator_kubelka_munk_mixing);

    // Goals from 0 to 3 are copied as they are and 4 becomes 3. The zero matters most: it differs
    // from the default target of 3, so it shows that the value really was copied.
    for (const int32_t goal : {0, 2, 3, 4}) {
        PipelineConfig goals;
        goals.enable_watercolor_v2 = true;
        goals.watercolor_optimization_goal = goal;
        goals.validate();
        EXPECT_EQ(goals.overlap_optimization_goal, goal > 3 ? 3 : goal);
    }

    // With the switch off the source values must not reach their targets. The goal of 0 and the
    // width of 4.5 were chosen to differ from the defaults 3 and 6, so a copy made by mistake
    // would show.
    PipelineConfig off;
    off.watercolor_optimization_goal = 0;
    off.stroke_width_mm = 4.5;
    off.validate();
    EXPECT_EQ(off.overlap_optimization_goal, 3);
    EXPECT_EQ(off.overlap_stroke_width, 6.0f);
    EXPECT_EQ(off.accumulator_max_opacity, 0.95f);
}
