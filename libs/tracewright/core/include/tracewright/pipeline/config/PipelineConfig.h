/*
 * Gathers the choices of one conversion in a single value: which form and fill algorithms run, the
 * settings block of each, and the watercolour, smoothing, culling, ordering and export settings
 * around them. The blocks are all present at once whatever is selected, so changing the algorithm
 * loses no settings of another. A caller or preset sets members, calls validate, and hands the
 * result to PipelineBuilder, which does not validate again. The members are plain public data, so
 * a value written after validate stays unclamped, and copies derived from it stay old, until
 * validate runs again.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/geometry/PathCullingEngine.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/modes/PortraitTones.h"
#include "tracewright/stippling/StippleOptions.h"

namespace tracewright {

// Stored as plain integers: values outside the list pass through to the stages.
enum class FormGenerationAlgorithm : int32_t {
    // The numbers are what a stored configuration holds, so a stored 2 must go on meaning
    // SIMPLE_LINES. Give a new algorithm a new number at the end rather than renumbering the list.
    NONE = 0,
    COHERENT_LINES = 1,
    SIMPLE_LINES = 2,
    TRACE = 3,
};

// The fixed underlying type makes any int32_t a legal value: casting 9 gives a valid enum object
// that matches no name here. A switch over it therefore needs a default branch. The numbers are
// separate from those of FormGenerationAlgorithm: 3 is TRACE there and PAINT_BY_NUMBERS here.
enum class FillGenerationAlgorithm : int32_t {
    NONE = 0,
    PORTRAIT_TONES = 1,
    STIPPLING = 2,
    PAINT_BY_NUMBERS = 3,
    PAINT_SHADES = 4,
    PAINT_SHADES_V2 = 5,
    HATCHING = 6,
    SPIRAL_PATTERN = 7,
    SQUARES_PATTERN = 8,
};

// The whole description of one conversion. Members are declared in the order
// stored configurations and presets rely on; members named reserved_* hold
// their place and default but nothing reads them. Lengths in millimetres,
// angles in degrees, opacities and factors as fractions.
struct TRACEWRIGHT_API PipelineConfig
{
    // Settings of the simple line drawing through dithering.
    struct LinesConfig
    {
        // Keeps the first position. The block is an aggregate, so a positional initialiser {2.0,
        // 5.0} fills this member first and stroke_width_mm second; removing it would silently
        // shift every later value by one.
        double reserved_width_mm = 2.0;
        double stroke_width_mm = 5.0;
        double angle_degrees = 90.0;
        // At the defaults rows lie 1.0 × 5.0 = 5 mm apart, so neighbouring strokes just touch; 0.5
        // gives 2.5 mm and strokes that overlap by half their width.
        double spacing_factor = 1.0;  // rows apart, in stroke widths
        double min_stroke_length_mm = 1.0;
        double max_stroke_length_mm = 200.0;
        bool skip_white = true;
        bool vertical_lines = true;
        bool dithering_enabled = false;
        std::string dithering_algorithm = "floyd-steinberg";

        // Compares member by member, reserved_width_mm included, so two blocks can be unequal
        // although no setting in use differs. Numbers are compared exactly, and a NaN makes a
        // block unequal even to itself. A member added above joins the comparison without a change
        // here.
        friend bool operator==(const LinesConfig &, const LinesConfig &) = default;
    };

    // Several settings are whole numbers, so a fraction assigned to them is cut off: 4.7 becomes 4
    // in hatch_spacing. centerline and hatch_mode are integers too, not bool, so 1 and 2 stay
    // distinct values and compare unequal.
    struct TraceConfig
    {
        int32_t brightness = 0;
        int32_t contrast = 0;
        int32_t threshold = 128;
        double smoothing = 1.0;
        double simplify_tolerance = 2.0;
        int32_t centerline = 0;
        int32_t hatch_mode = 0;
        int32_t hatch_spacing = 4;
        int32_t min_hatch_length = 3;
        double stroke_width_mm = 0.3;
        int32_t min_contour_points = 10;

        friend bool operator==(const TraceConfig &, const TraceConfig &) = default;
    };

    // stroke_width_mm belongs to this block alone. The global width starts at 3.0 and this one at
    // 0.5, and assigning either does not itself change the other.
    struct HatchingConfig
    {
        double angle_degrees = 0.0;
        double spacing_mm = 3.0;
        double stroke_width_mm = 0.5;
        bool multi_layer = false;
        int32_t layer_count = 1;
        double layer_angle_step = 45.0;
        bool density_variation = false;
        int32_t density_levels = 5;
        bool skip_white = true;

        friend bool operator==(const HatchingConfig &, const HatchingConfig &) = default;
    };

    struct SpiralConfig
    {
        int32_t grid_size = 25;
        // A whole number, while min_turns is a double that starts at 0.15, below a single turn.
        // Code that interpolates between the two must work in double to keep the fraction.
        int32_t max_turns = 9;
        double min_turns = 0.15;
        bool skip_white = true;
        double turn_spacing = 0.5;

        friend bool operator==(const SpiralConfig &, const SpiralConfig &) = default;
    };

    struct SquaresConfig
    {
        int32_t grid_size = 25;
        int32_t max_squares = 10;
        double min_size_ratio = 0.1;
        double max_size_ratio = 0.9;
        bool skip_white = true;
        double spacing = 0.5;

        friend bool operator==(const SquaresConfig &, const SquaresConfig &) = default;
    };

    // Shares many member names with PaintShadesConfig but not the defaults: palette_size 12
    // against 8, mmcq_quality 10 against 15, min_region_size_mm2 50 against 100, infill_spacing_mm
    // 2.0 against 1.5, and water washes off against on. Copying a block field by field thus
    // changes more than the algorithm.
    struct PaintByNumbersConfig
    {
        bool apply_hsl_adjustments = false;
        double saturation_multiplier = 1.0;
        double lightness_offset = 0.0;
        double hue_rotation_degrees = 0.0;
        int32_t palette_size = 12;
        double mmcq_quality = 10.0;
        bool use_virtual_palette = false;
        float paint_opacity = 0.5f;  // of one virtual-palette layer
        int32_t max_strokes = 2;  // layers of one virtual colour
        float hue_bias_weight = 0.0f;
        float single_stroke_threshold = 0.0f;
        bool expand_layers_for_render = true;
        double min_region_size_mm2 = 50.0;
        double min_width_mm = 1.0;
        bool preserve_edges = true;
        double smoothing = 2.0;
        double smoothing_multiplier = 1.0;
        double corner_smoothing_radius = 0.0;
        bool generate_infill = true;
        double infill_spacing_mm = 2.0;
        double narrow_region_mm = 6.0;
        bool enable_water_washes = false;
        bool water_wash_before_color = true;
        bool compute_distance_fields = true;
        bool extract_contours = true;
        bool skip_white = true;

        friend bool operator==(const PaintByNumbersConfig &, const PaintByNumbersConfig &) = default;
    };

    struct PaintShadesConfig
    {
        // Starts midway between min_layer_opacity and max_layer_opacity: (0.15 + 0.45) / 2 = 0.3.
        // The three are separate members, so moving the limits does not move this value.
        float layer_opacity = 0.3f;
        Color water_wash_id_color {180, 210, 230, 255};
        bool enable_tonal_subdivision = true;
        int32_t reserved_levels = 3;
        int32_t max_subdivision_levels = 8;
        bool use_tonal_range = true;
        float tonal_range_threshold = 30.0f;
        float gradient_threshold = 15.0f;
        bool enable_layer_jitter = true;
        double layer_jitter_mm = 0.75;
        int32_t opacity_curve = 3;
        float min_layer_opacity = 0.15f;
        float max_layer_opacity = 0.45f;
        bool enable_anti_banding = true;
        float anti_banding_amplitude = 5.0f;
        float anti_banding_frequency = 0.1f;
        bool enable_soft_edges = true;
        float soft_edge_blur_radius_mm = 1.5f;
        int32_t palette_size = 8;
        double mmcq_quality = 15.0;
        double min_region_size_mm2 = 100.0;
        double smoothing_epsilon = 4.0;
        double smoothing = 2.0;
        double smoothing_multiplier = 1.0;
        double corner_smoothing_radius = 2.0;
        bool generate_infill = true;
        // Half the default brush_width_mm of 3.0: lines of that width laid 1.5 mm apart overlap by
        // 1.5 mm. Changing only one of the two changes the overlap.
        double infill_spacing_mm = 1.5;
        double narrow_region_mm = 12.0;
        bool use_flow_aligned_infill = false;
        double streamline_step_mm = 1.5;
        bool enable_water_washes = true;
        double water_brush_width_mm = 4.0;
        double reserved_wash_spacing_mm = 8.0;
        bool water_wash_before_color = true;
        bool adaptive_boundaries = true;
        double boundary_contrast_threshold = 20.0;
        bool gradient_bleed = true;
        double max_bleed_mm = 4.0;
        double bleed_contrast_threshold = 25.0;
        bool enable_overlap_detail = false;
        double detail_width_mm = 3.0;
        double detail_edge_threshold = 30.0;
        double detail_min_length_mm = 5.0;
        float detail_opacity = 0.5f;
        double detail_min_contrast = 10.0;
        bool enable_multiscale_edges = true;
        double reserved_edge_limit = 50.0;
        bool enable_feature_importance = true;
        double min_feature_area = 5.0;
        double max_feature_area = 200.0;
        double feature_importance_threshold = 0.4;
        bool reduce_feature_smoothing = true;
        double feature_smoothing_factor = 0.3;
        double reserved_feature_a = 1.0;
        double reserved_feature_b = 5.0;
        bool reserved_switch_a = true;
        double reserved_factor_a = 1.2;
        bool reserved_switch_b = true;
        double reserved_threshold_a = 10.0;
        double reserved_threshold_b = 20.0;
        double reserved_threshold_c = 30.0;
        bool reserved_switch_c = true;
        double reserved_angle = 60.0;
        int32_t reserved_count = 3;
        bool water_id_colors = true;
        bool skip_white_regions = true;
        bool etf_orientation = true;
        int32_t etf_iterations = 3;
        int32_t etf_kernel_size = 5;
        bool voronoi_seeds = true;
        int32_t voronoi_iterations = 3;
        double voronoi_brightness_weight = 0.7;
        bool perceptual_density = true;
        double density_gamma = 2.2;
        double density_reserved_a = 1.5;
        double density_reserved_b = 8.0;
        bool cross_hatching = true;
        double light_skip_brightness = 0.7;
        double cross_hatch_brightness = 0.4;
        double cross_hatch_angle_deg = 90.0;
        float cross_hatch_opacity_factor = 0.8f;
        float reserved_opacity_a = 0.5f;
        float reserved_opacity_b = 0.5f;
        bool use_hertzmann_mode = true;
        int32_t hertzmann_num_scales = 3;
        double hertzmann_scale_factor = 2.0;
        double hertzmann_error_threshold = 0.1;
        double hertzmann_grid_factor = 2.0;
        double hertzmann_curvature_filter = 1.0;
        // One end of a pair held in two members. Setting this to 80 while hertzmann_max_stroke_mm
        // stays at 75 leaves an inverted range, so change them together.
        double hertzmann_min_stroke_mm = 4.0;
        double hertzmann_max_stroke_mm = 75.0;
        int32_t hertzmann_max_strokes_per_scale = 0;  // 0: no limit
        bool hertzmann_shuffle_seeds = true;
        double hertzmann_jitter = 0.3;
        // Written by the image tool's mode settings.
        double brush_width_mm = 3.0;
        bool fill_acute_corners = true;

        friend bool operator==(const PaintShadesConfig &, const PaintShadesConfig &) = default;
    };

    struct PaintShadesV2Config
    {
        // Separate from the PAINT_SHADES_V2 value of fill_algorithm: assigning that value does not
        // itself set this flag, and the flag does not itself change the algorithm.
        bool enable = false;
        float paint_opacity = 0.5f;
        int32_t num_fill_passes = 3;
        float pass_density_decay = 0.8f;
        bool enable_water_blending = true;
        float water_stroke_opacity = 0.3f;
        Color water_color {200, 220, 240, 255};
        float water_overlap_threshold = 0.8f;
        float water_diffusion_scale = 1.2f;
        int32_t stroke_limit_offset = 0;
        float fidelity_weight = 1.0f;
        float saturation_weight = 0.0f;
        float over_limit_penalty = 50.0f;
        float edge_penalty_discount = 0.8f;
        int32_t base_seed_density = 1000;
        int32_t voronoi_relaxation_steps = 3;
        float voronoi_barrier_strength = 1.0f;
        float max_jitter_px = 2.0f;
        float reserved_jitter_decay = 0.02f;
        // Part of the configuration and of its comparison, so equal configurations carry the same
        // seed.
        int32_t base_random_seed = 42;
        int32_t etf_smoothing_iterations = 30;
        int32_t etf_kernel_size = 5;
        float stroke_step_size = 1.0f;
        int32_t max_stroke_steps = 500;
        float min_density_threshold = 0.01f;
        float reserved_density_a = 0.3f;
        float reserved_density_b = 0.1f;
        // Empty by default. Copying the configuration copies the list, and the comparison respects
        // order: {3, 6} and {6, 3} are different settings.
        std::vector<double> multi_brush_sizes;  // mm; several entries: one output per brush
        bool enable_shade_brush_bias = true;
        float shade_brush_bias_strength = 0.7f;
        float shade_bias_edge_threshold = 0.5f;

        friend bool operator==(const PaintShadesV2Config &, const PaintShadesV2Config &) = default;
    };

    // Settings of the detail trace laid over a painted conversion.
    struct DetailTraceConfig
    {
        // A plain integer rather than an enum, so the compiler does not object to a value other
        // than 0 or 1.
        int32_t strategy = 0;  // 0 organic, 1 geometric
        double stroke_width_mm = 0.7;
        Color color {0, 0, 0, 255};
        double min_path_length_mm = 2.0;
        double dog_sigma1 = 1.0;
        double dog_sigma2 = 3.0;
        int32_t block_size = 11;
        double threshold_c = 2.0;
        double smoothing_epsilon = 1.0;  // pixels
        int32_t smoothing_iterations = 2;
        int32_t white_threshold = 254;
        bool enable_white_dilation = false;
        double min_contrast = 10.0;
        double line_length_px = 10.0;
        double reserved_factor = 1.5;

        friend bool operator==(const DetailTraceConfig &, const DetailTraceConfig &) = default;
    };

    // Global settings and stage switches.
    double stroke_width_mm = 3.0;
    // A float: 0.4f widened to double is about 0.400000006, so a comparison with the double
    // literal 0.4 is false. Use float literals with the float members.
    float opacity = 0.4f;
    bool enable_bilateral_filter = false;
    bool enable_color_quantization = false;
    // Off by default although form_algorithm already names COHERENT_LINES, and the fill switch
    // below is off while fill_algorithm names PORTRAIT_TONES. Choosing an algorithm does not
    // itself turn its switch on.
    bool enable_form_generation = false;
    bool enable_fill_generation = false;
    bool enable_overlap_planning = false;  // described only; no stage depends on it
    bool enable_path_smoothing = false;
    bool enable_path_culling = false;
    bool enable_path_optimization = true;
    bool enable_svg_generation = true;
    // Filled by position, so reordering the members of BilateralFilterParams would change the
    // meaning of these values without necessarily failing to compile.
    BilateralFilterParams bilateral {3.0, 40.0, -1};
    int32_t num_colors = 8;
    bool use_mmcq = true;
    bool stippling_preset = false;  // set by the stippling presets
    bool watercolor_preset = false;  // set by the watercolour presets and paint shades
    float preset_blend = 0.7f;
    int32_t layer_limit = 2;
    int32_t reserved_global = 0;
    PaletteBiasConfig palette_bias;

    // Form block.
    FormGenerationAlgorithm form_algorithm = FormGenerationAlgorithm::COHERENT_LINES;
    image::CoherentLineDrawingConfig coherent_line_config;
    LinesConfig lines;
    TraceConfig trace;

    // Fill block.
    FillGenerationAlgorithm fill_algorithm = FillGenerationAlgorithm::PORTRAIT_TONES;
    PortraitTonesConfig portrait_tones;
    stippling::StippleOptions stipple_options;
    HatchingConfig hatching;
    SpiralConfig spiral;
    SquaresConfig squares;
    PaintByNumbersConfig paint_by_numbers;
    PaintShadesConfig paint_shades;
    PaintShadesV2Config paint_shades_v2;

    bool detail_trace_enabled = false;
    DetailTraceConfig detail_trace;

    // Rendering order and the watercolour block. The overlap members mirror
    // the overlap planner's settings, the accumulator members the paint
    // accumulator's; validate keeps the copies in step.
    bool fill_before_form = false;  // false: form before fill
    bool enable_watercolor_v2 = false;
    int32_t watercolor_optimization_goal = 3;  // 0..3; others act as 3
    float overlap_stroke_width = 6.0f;
    float overlap_paint_opacity = 0.5f;
    float overlap_mixing_radius_mm = 5.5f;
    bool overlap_wet_on_wet = true;
    int32_t overlap_layer_limit = 3;
    // In percent, not as a fraction: 10 means a tenth, and 0.1 would mean a thousandth. The
    // accuracy target below uses the same scale.
    float overlap_min_percent = 10.0f;
    float overlap_accuracy_target_percent = 90.0f;
    bool overlap_enable_mixing = true;
    float overlap_max_delta_e = 10.0f;
    bool overlap_water_strokes = true;
    float overlap_water_stroke_width = 2.0f;
    Color overlap_water_color {227, 242, 253, 255};
    int32_t overlap_optimization_goal = 3;
    int32_t overlap_max_candidates = 5;
    bool overlap_sort_by_layer = true;
    float accumulator_max_opacity = 0.95f;
    int32_t accumulator_max_layers = 5;
    double accumulator_cell_size_mm = 0.5;
    bool accumulator_wet_blending = true;
    float accumulator_drying_step = 1.0f;
    bool accumulator_kubelka_munk_mixing = true;
    bool enable_water_strokes = true;
    double water_stroke_width_mm = 2.0;  // at least 0.5
    double water_stroke_spacing_mm = 4.0;  // at least 1
    // The same default colour is written out separately in overlap_water_color and in
    // WatercolorPortraitV2Config. Editing one literal leaves the other two as they were.
    Color water_color {227, 242, 253, 255};

    // Post-stages.
    PathSmoothingConfig smoothing;
    path::PathCullingConfig culling;
    // Separate from the enable_path_optimization switch, so ordering can be declined in two
    // places: by that switch or by 0 here.
    int32_t optimization_algorithm = 1;  // 0 none, 1 greedy, 2 OR-Tools
    bool enable_multi_resolution = false;
    int32_t multi_resolution_levels = 3;  // 1..5
    bool use_oklab = true;  // Oklab colour matching, else sRGB/CIELAB

    // SVG export.
    std::string line_cap = "butt";
    std::string line_join = "miter";  // not handed to the writer
    bool sort_by_luminance = false;
    bool preserve_order = false;
    bool include_metadata = true;
    // A whole percentage beside opacities held as fractions. Carrying 0.4 over needs 0.4 × 100 =
    // 40; assigned directly it would be cut to 0.
    int32_t opacity_percent = 80;
    // DocumentMetadata carries its own width and height with the same defaults, and
    // PipelineBuilder receives both objects. Setting a page size in one does not set it in the
    // other.
    double document_width_mm = 210.0;
    double document_height_mm = 297.0;
    double margin_mm = 10.0;
    // Starts at 0, not at a width worked out from page and margin, so code that divides by it must
    // handle zero.
    double content_width_mm = 0.0;
    double content_height_mm = 0.0;

    // Clamps values into range and copies the derived values, in place.
    void validate();
    // A readable summary of the enabled stages, one per line.
    std::string get_pipeline_description() const;

    // Covers the nested blocks through their own comparisons, so each member type must be
    // comparable or this operator becomes deleted. Clamping can make a configuration unequal to
    // the copy taken before validate; compare two validated ones.
    friend bool operator==(const PipelineConfig &, const PipelineConfig &) = default;
};

}  // namespace tracewright
