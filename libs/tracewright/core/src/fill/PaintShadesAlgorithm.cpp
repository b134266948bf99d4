#include "fill/PaintShadesAlgorithm.h"

#include <algorithm>
#include <iterator>

#include <opencv2/imgproc.hpp>

#include "fill/FormInput.h"
#include "fill/PaintShadesRun.h"
#include "support/NumberText.h"
#include "tracewright/image/FeatureImportance.h"
#include "tracewright/pipeline/RenderContext.h"

namespace tracewright::fill {

namespace {

using support::format_fixed;
using support::format_general;
using support::format_integer;

const auto &log = paint_shades_log;

std::string on_off(bool value)
{
    return value ? "enabled" : "disabled";
}

std::string count_of(size_t n)
{
    return format_integer(static_cast<int64_t>(n));
}

void log_configuration(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log("Configuration:");
    log("  Layer opacity: " + format_general(run.layer_opacity));
    log("  Calculated max strokes: " + format_integer(run.max_strokes) + " (from opacity)");
    log("  Calculated subdivision levels: " + format_integer(run.subdivision_levels) + " (from opacity)");
    log("  Palette size: " + format_integer(s.palette_size));
    log("  Tonal subdivision: " + on_off(s.enable_tonal_subdivision));
    log("  Gradient threshold: " + format_general(s.gradient_threshold));
    log("  Water washes: " + on_off(s.enable_water_washes));
    log("  Adaptive boundaries: " + on_off(s.adaptive_boundaries)
        + " (threshold: " + format_general(s.boundary_contrast_threshold) + " Delta-E)");
    log("  Gradient bleed: " + on_off(s.gradient_bleed) + " (max: " + format_general(s.max_bleed_mm)
        + " mm, threshold: " + format_general(s.bleed_contrast_threshold) + " Delta-E)");
    log("  ETF orientation: " + on_off(s.etf_orientation));
    log("  Voronoi seeds: " + on_off(s.voronoi_seeds));
    log("  Cross-hatching: " + on_off(s.cross_hatching));
    if (s.cross_hatching) {
        log("    - Angle offset: " + format_general(s.cross_hatch_angle_deg) + " degrees");
        log("    - Brightness threshold: " + format_general(s.cross_hatch_brightness));
    }
    log("  Flow-aligned infill: " + on_off(s.use_flow_aligned_infill));
    log("  Hertzmann mode: " + std::string(s.use_hertzmann_mode ? "ENABLED" : "disabled"));
}

void generate_base(PaintShadesRun &run, const std::vector<Color> &palette)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    modes::PaintByNumbersV5Config mode
        = paint_shades_mode_config(run.config, palette, run.width_mm, run.height_mm, run.image.width);
    mode.cancel_flag = run.cancel_flag;
    log("Virtual palette ENABLED - Kubelka-Munk mixing");
    log("  expand_layers_for_render = TRUE (hardcoded in Paint Shades)");
    log("  Base palette: " + count_of(palette.size()) + " colors");
    log("  Paint opacity: " + format_general(run.layer_opacity) + " -> " + format_integer(run.max_strokes)
        + " max strokes");
    log("  Hue bias weight: " + format_general(run.config.palette_bias.hue_bias_weight));
    if (s.use_flow_aligned_infill) {
        log("Flow-aligned infill ENABLED");
        log("  Streamline step size: " + format_general(s.streamline_step_mm) + " mm");
    }
    log("Infill layer limit: " + format_integer(mode.infill_config.max_layers)
        + " (based on canvas size, not opacity)");
    log("  Min region area: " + format_general(s.min_region_size_mm2) + " mm²");
    log("  Generate infill: " + std::string(mode.generate_infill ? "1" : "0"));
    log("  Smoothing epsilon: " + format_general(mode.contour_config.epsilon) + " mm");

    run.base = modes::generate_paint_by_numbers_v5(run.image, mode, run.width_mm, run.height_mm);
    log("Base generation complete:");
    log("  Processing time: " + format_general(run.base.total_time_ms) + " ms");
    log("  Final colors: " + format_integer(run.base.palette_size));
    log("  Regions: " + format_integer(run.base.total_regions));
}

// The pixels read as blue, green, red, alpha, as the later phases expect.
cv::Mat grey_of(const Image &image)
{
    static_assert(sizeof(Color) == 4);
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return {};
    const cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<Color *>(image.pixels.data()));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

void find_important_colors(PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log("Running feature importance detection...");
    image::FeatureImportanceConfig features;
    features.min_feature_area = s.min_feature_area;
    features.max_feature_area = s.max_feature_area;
    features.detect_circular_features = true;
    features.circularity_threshold = 0.6;
    features.use_edge_detection = true;
    features.edge_weight = 0.3;
    features.importance_threshold = s.feature_importance_threshold;
    features.stroke_scale = 1.5;
    const image::FeatureImportanceResult result
        = image::detect_important_features(run.base.label_image, run.image, features);
    run.important_colors = result.preserved_labels;
    log("Feature importance: found " + format_integer(result.small_feature_count)
        + " small features, preserving " + format_integer(result.preserved_count));
}

void log_stroke_budget(const PaintShadesRun &run)
{
    log("Stroke budget:");
    log("  Total max strokes: " + format_integer(run.max_strokes));
    log("  Base layer: 1");
    log("  Water wash reserve: " + std::string(run.settings.enable_water_washes ? "0.3" : "0"));
    log("  Detail lines reserve: " + std::string(run.settings.enable_overlap_detail ? "1.0" : "0"));
    log("  Available for subdivisions: " + format_integer(run.subdivision_budget));
}

void prepare(PaintShadesRun &run, const std::vector<Color> &palette)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log_configuration(run);
    generate_base(run, palette);
    const bool has_labels = !run.base.label_image.empty();
    if ((s.enable_tonal_subdivision || s.enable_overlap_detail) && has_labels)
        run.grey = grey_of(run.image);
    if (s.enable_feature_importance && has_labels)
        find_important_colors(run);
    if (run.jitter_px > 0.0) {
        log("Layer jitter: " + format_general(s.layer_jitter_mm) + " mm (" + format_general(run.jitter_px)
            + " px)");
    }
    log_stroke_budget(run);
    const image::VirtualPaletteResult &virtual_palette = run.base.virtual_palette;
    if (!virtual_palette.recipes.empty()) {
        log("Virtual palette detected - will set sort_color for layer grouping");
        log("  Virtual colors: " + count_of(virtual_palette.recipes.size()));
        log("  Base colors: " + count_of(virtual_palette.base_colors.size()));
    }
}

void paint_regions(PaintShadesRun &run)
{
    for (const image::ContourResult &region : run.base.contours) {
        if (cancel_requested(run))
            return;
        if (region.contours.empty() || skips_color(run, region_color(run, region.label)))
            continue;
        int region_paths = append_region_outlines(run, region);
        append_hertzmann_base(run, region.label, region_paths);
        append_tonal_levels(run, region.label, region_paths);
    }
}

std::string summary_of(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    std::string text = "Generated " + count_of(run.output.size()) + " paint-shades paths, "
        + format_integer(run.base.total_regions) + " regions, " + format_integer(run.base.palette_size)
        + " colors, " + format_integer(run.subdivisions) + " subdivisions (levels="
        + format_integer(run.subdivision_levels) + "), " + format_integer(run.water_washes)
        + " water washes, " + format_integer(run.detail_strokes) + " detail strokes, "
        + format_integer(run.bleed_strokes) + " bleed strokes, opacity=" + format_fixed(run.layer_opacity, 6)
        + " -> " + format_integer(run.max_strokes) + " max strokes";
    if (run.budget_limits_hit > 0)
        text += " (" + format_integer(run.budget_limits_hit) + " budget limits hit)";
    if (s.adaptive_boundaries)
        text += " [adaptive boundaries ON, threshold=" + format_fixed(s.boundary_contrast_threshold, 6) + "]";
    if (s.gradient_bleed)
        text += " [gradient bleed ON, max=" + format_fixed(s.max_bleed_mm, 6) + "mm]";
    return text;
}

}  // namespace

// Infill entries pair with the colour regions by position.
void append_base_infill(PaintShadesRun &run)
{
    const size_t count = std::min(run.base.infills.size(), run.base.contours.size());
    for (size_t i = 0; i < count; ++i) {
        const int color_index = run.base.contours[i].label;
        if (run.base.infills[i].paths.empty() || skips_color(run, region_color(run, color_index)))
            continue;
        for (const image::InfillPath &infill : run.base.infills[i].paths) {
            const std::vector<cv::Point_<float>> &points = infill.points;
            if (points.empty())
                continue;
            Path path = region_path(run, color_index, run.layer_opacity);
            for (size_t k = 1; k < points.size(); ++k)
                add_piece(path, points[k - 1], points[k]);
            if (infill.closed && points.size() >= 3)
                add_piece(path, points.back(), points.front());
            run.output.push_back(std::move(path));
        }
    }
}

std::string PaintShadesAlgorithm::get_name() const
{
    return kPaintShadesName;
}

bool PaintShadesAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    log("Generating paint shades (gradient-optimized mode)");
    PaintShadesRun run(
        config, form_input_image(context), context.metadata.width_mm, context.metadata.height_mm);
    run.cancel_flag = context.cancel_flag;
    const auto stopped = [&run] {
        if (!cancel_requested(run))
            return false;
        log("Cancellation requested, aborting...");
        return true;
    };
    prepare(run, context.physical_palette);
    if (stopped())
        return false;
    paint_regions(run);
    if (stopped())
        return false;
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    if (s.enable_water_washes && !run.base.contours.empty())
        append_water_washes(run);
    if (s.enable_overlap_detail)
        append_detail_lines(run);
    if (s.gradient_bleed)
        append_gradient_bleed(run);
    log_adaptive_boundary_summary(run);
    append_base_infill(run);
    if (stopped())
        return false;

    const std::string summary = summary_of(run);
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(run.output.begin()),
        std::make_move_iterator(run.output.end()));
    context.record_stage_metadata(get_name(), summary);
    log(summary);
    return true;
}

}  // namespace tracewright::fill
