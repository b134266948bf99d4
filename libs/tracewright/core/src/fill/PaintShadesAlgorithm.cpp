/*
 * Runs the paint-shades fill as one sequence of phases over a single PaintShadesRun, which carries
 * settings, intermediate results and finished paths from one phase to the next. The base
 * paint-by-numbers result comes first, because its label image, contours and palette feed the
 * phases after it. Regions are then painted one by one, followed by the optional washes, detail
 * lines and bleed, and last by the base infill. The paths gather in run.output and are handed to
 * the context only after the final cancellation check.
 */
#include "fill/PaintShadesAlgorithm.h"

#include <algorithm>
#include <iterator>

#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"
#include "fill/FormInput.h"
#include "fill/PaintShadesRun.h"
#include "image/FeatureImportance.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright::fill {

namespace {

const auto &log = paint_shades_log;

std::string on_off(bool value)
{
    return value ? "enabled" : "disabled";
}

std::string count_of(size_t n)
{
    return rv::base::formatInteger(static_cast<int64_t>(n));
}

// Opacity, stroke limit and subdivision levels are printed from the run, the rest straight from
// the settings, so the log shows derived values beside configured ones.
void log_configuration(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log("Configuration:");
    log("  Layer opacity: " + rv::base::formatGeneral(6, run.layer_opacity));
    log("  Calculated max strokes: " + rv::base::formatInteger(run.max_strokes) + " (from opacity)");
    log("  Calculated subdivision levels: " + rv::base::formatInteger(run.subdivision_levels)
        + " (from opacity)");
    log("  Palette size: " + rv::base::formatInteger(s.palette_size));
    log("  Tonal subdivision: " + on_off(s.enable_tonal_subdivision));
    log("  Gradient threshold: " + rv::base::formatGeneral(6, s.gradient_threshold));
    log("  Water washes: " + on_off(s.enable_water_washes));
    log("  Adaptive boundaries: " + on_off(s.adaptive_boundaries)
        + " (threshold: " + rv::base::formatGeneral(6, s.boundary_contrast_threshold) + " Delta-E)");
    log("  Gradient bleed: " + on_off(s.gradient_bleed)
        + " (max: " + rv::base::formatGeneral(6, s.max_bleed_mm)
        + " mm, threshold: " + rv::base::formatGeneral(6, s.bleed_contrast_threshold) + " Delta-E)");
    log("  ETF orientation: " + on_off(s.etf_orientation));
    log("  Voronoi seeds: " + on_off(s.voronoi_seeds));
    log("  Cross-hatching: " + on_off(s.cross_hatching));
    if (s.cross_hatching) {
        log("    - Angle offset: " + rv::base::formatGeneral(6, s.cross_hatch_angle_deg) + " degrees");
        log("    - Brightness threshold: " + rv::base::formatGeneral(6, s.cross_hatch_brightness));
    }
    log("  Flow-aligned infill: " + on_off(s.use_flow_aligned_infill));
    log("  Hertzmann mode: " + std::string(s.use_hertzmann_mode ? "ENABLED" : "disabled"));
}

void generate_base(PaintShadesRun &run, const std::vector<Color> &palette)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    modes::PaintByNumbersV5Config mode
        = paint_shades_mode_config(run.config, palette, run.width_mm, run.height_mm, run.image.width);
    // Passes the run's flag on, which gives the generator the means to stop early; process checks
    // again once prepare has returned.
    mode.cancel_flag = run.cancel_flag;
    log("Virtual palette ENABLED - Kubelka-Munk mixing");
    log("  expand_layers_for_render = TRUE (hardcoded in Paint Shades)");
    log("  Base palette: " + count_of(palette.size()) + " colors");
    log("  Paint opacity: " + rv::base::formatGeneral(6, run.layer_opacity) + " -> "
        + rv::base::formatInteger(run.max_strokes) + " max strokes");
    log("  Hue bias weight: " + rv::base::formatGeneral(6, run.config.palette_bias.hue_bias_weight));
    if (s.use_flow_aligned_infill) {
        log("Flow-aligned infill ENABLED");
        log("  Streamline step size: " + rv::base::formatGeneral(6, s.streamline_step_mm) + " mm");
    }
    log("Infill layer limit: " + rv::base::formatInteger(mode.infill_config.max_layers)
        + " (based on canvas size, not opacity)");
    log("  Min region area: " + rv::base::formatGeneral(6, s.min_region_size_mm2) + " mm²");
    log("  Generate infill: " + std::string(mode.generate_infill ? "1" : "0"));
    log("  Smoothing epsilon: " + rv::base::formatGeneral(6, mode.contour_config.epsilon) + " mm");

    // Fills run.base. The later phases read its contours, label image, palette and infills, so
    // none of them may run before this call.
    run.base = modes::generate_paint_by_numbers_v5(run.image, mode, run.width_mm, run.height_mm);
    log("Base generation complete:");
    log("  Processing time: " + rv::base::formatGeneral(6, run.base.total_time_ms) + " ms");
    log("  Final colors: " + rv::base::formatInteger(run.base.palette_size));
    log("  Regions: " + rv::base::formatInteger(run.base.total_regions));
}

// The pixels read as blue, green, red, alpha, as the later phases expect.
cv::Mat grey_of(const Image &image)
{
    // The Mat below views the pixel vector as four bytes per element. A Color of another size
    // would shift every pixel after the first.
    static_assert(sizeof(Color) == 4);
    // A pixel count that does not match the dimensions would make the view read past the vector or
    // skew its rows. The empty Mat returned instead means there is no grey image, and
    // append_detail_lines returns early on it.
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return {};
    // Wraps the pixels without copying them; the const_cast is there because this Mat constructor
    // takes a non-const pointer. cvtColor only reads the view and allocates grey itself, so the
    // result does not depend on the image staying alive.
    const cv::Mat bgra(image.height, image.width, CV_8UC4, const_cast<Color *>(image.pixels.data()));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

void find_important_colors(PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log("Running feature importance detection...");
    // Only the area limits and the importance threshold follow the settings. The shape, edge and
    // stroke scale values are fixed here, so changing them affects every configuration.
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
    log("Feature importance: found " + rv::base::formatInteger(result.small_feature_count)
        + " small features, preserving " + rv::base::formatInteger(result.preserved_count));
}

// The reserves are fixed texts picked by the two switches and are not computed here. The last line
// prints the subdivision budget already held in the run, so a change to how that budget is worked
// out must be mirrored in these texts.
void log_stroke_budget(const PaintShadesRun &run)
{
    log("Stroke budget:");
    log("  Total max strokes: " + rv::base::formatInteger(run.max_strokes));
    log("  Base layer: 1");
    log("  Water wash reserve: " + std::string(run.settings.enable_water_washes ? "0.3" : "0"));
    log("  Detail lines reserve: " + std::string(run.settings.enable_overlap_detail ? "1.0" : "0"));
    log("  Available for subdivisions: " + rv::base::formatInteger(run.subdivision_budget));
}

void prepare(PaintShadesRun &run, const std::vector<Color> &palette)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    log_configuration(run);
    generate_base(run, palette);
    // Must be read after generate_base, which produces the label image. Without labels, feature
    // importance has no input and the detail lines return at once, so both preparations are
    // skipped.
    const bool has_labels = !run.base.label_image.empty();
    // Tonal subdivision and detail lines share one grey image, so it is made once if either of
    // them is enabled.
    if ((s.enable_tonal_subdivision || s.enable_overlap_detail) && has_labels)
        run.grey = grey_of(run.image);
    if (s.enable_feature_importance && has_labels)
        find_important_colors(run);
    if (run.jitter_px > 0.0) {
        log("Layer jitter: " + rv::base::formatGeneral(6, s.layer_jitter_mm) + " mm ("
            + rv::base::formatGeneral(6, run.jitter_px) + " px)");
    }
    log_stroke_budget(run);
    const image::VirtualPaletteResult &virtual_palette = run.base.virtual_palette;
    if (!virtual_palette.recipes.empty()) {
        log("Virtual palette detected - will set sort_color for layer grouping");
        log("  Virtual colors: " + count_of(virtual_palette.recipes.size()));
        log("  Base colors: " + count_of(virtual_palette.base_colors.size()));
    }
}

// Both passes of paint_regions ask this same question, so a box is announced for exactly those
// regions that are later painted and released. Two different tests would let the expected and
// released boxes drift apart.
bool paints(const PaintShadesRun &run, const image::ContourResult &region)
{
    return !region.contours.empty() && !skips_color(run, region_color(run, region.label));
}

void paint_regions(PaintShadesRun &run)
{
    RegionReferences references;
    // Only the painterly strokes share a region's preparation: other modes
    // need no boxes.
    const bool shared = run.settings.use_hertzmann_mode;
    // Indexed like the contours. An entry stays an empty rectangle when its region is not painted
    // or when the mode shares nothing.
    std::vector<cv::Rect> boxes(run.base.contours.size());
    // All boxes are announced before the first region is painted, so no release can come before a
    // later region's expect.
    for (size_t i = 0; shared && i < run.base.contours.size(); ++i) {
        const image::ContourResult &region = run.base.contours[i];
        if (paints(run, region)) {
            boxes[i] = region_box(run, region.label);
            references.expect(boxes[i]);
        }
    }
    for (size_t i = 0; i < run.base.contours.size(); ++i) {
        const image::ContourResult &region = run.base.contours[i];
        // Paths appended so far stay in run.output, but process checks for cancellation right
        // after this method and returns before moving them to the context.
        if (cancel_requested(run))
            return;
        if (!paints(run, region))
            continue;
        // The path count from the outlines is handed on to the base strokes and then to the tonal
        // levels of the same region, so these three calls have to stay in this order.
        int region_paths = append_region_outlines(run, region);
        append_hertzmann_base(run, region.label, region_paths, references);
        append_tonal_levels(run, region.label, region_paths, references);
        // Comes after the last step that is given the references for this region; releasing
        // earlier would end its claim while the strokes or tonal levels still need it.
        references.release(boxes[i]);
    }
}

std::string summary_of(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    std::string text = "Generated " + count_of(run.output.size()) + " paint-shades paths, "
        + rv::base::formatInteger(run.base.total_regions) + " regions, "
        + rv::base::formatInteger(run.base.palette_size) + " colors, "
        + rv::base::formatInteger(run.subdivisions) + " subdivisions (levels="
        + rv::base::formatInteger(run.subdivision_levels) + "), " + rv::base::formatInteger(run.water_washes)
        + " water washes, " + rv::base::formatInteger(run.detail_strokes) + " detail strokes, "
        + rv::base::formatInteger(run.bleed_strokes)
        + " bleed strokes, opacity=" + rv::base::formatFixedDecimals(6, run.layer_opacity) + " -> "
        + rv::base::formatInteger(run.max_strokes) + " max strokes";
    // The tails from here on are added only when they apply, so a summary without this one means
    // that no budget limit was counted.
    if (run.budget_limits_hit > 0)
        text += " (" + rv::base::formatInteger(run.budget_limits_hit) + " budget limits hit)";
    if (s.adaptive_boundaries)
        text += " [adaptive boundaries ON, threshold="
            + rv::base::formatFixedDecimals(6, s.boundary_contrast_threshold) + "]";
    if (s.gradient_bleed)
        text += " [gradient bleed ON, max=" + rv::base::formatFixedDecimals(6, s.max_bleed_mm) + "mm]";
    return text;
}

}  // namespace

// Infill entries pair with the colour regions by position.
void append_base_infill(PaintShadesRun &run)
{
    // The shorter list bounds the loop, so neither index can run past its end. With five contours
    // and three infill entries, regions 0 to 2 are filled and regions 3 and 4 get nothing.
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
            // Joins each point to the one before it, so four points give three pieces.
            for (size_t k = 1; k < points.size(); ++k)
                add_piece(path, points[k - 1], points[k]);
            // The closing piece needs three points, because with two it would only retrace the
            // single piece already there. A closed triangle gets two pieces from the loop and this
            // one, three in all.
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
    // Captures the run by reference, so each call asks about its present state. It is called after
    // the phases that take long and before anything is written to the context, so a false return
    // leaves generated_paths as it was.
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
    // Each optional phase has its own switch, while the base infill further down is appended in
    // every run that gets that far. The calls also fix the order of the paths in run.output.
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

    // Counts run.output, so it reports the paths of this run and not those already in the context.
    const std::string summary = summary_of(run);
    // Appends to what the context already holds and moves each path instead of copying its
    // segments. The elements of run.output are moved-from afterwards and must not be read again.
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(run.output.begin()),
        std::make_move_iterator(run.output.end()));
    context.record_stage_metadata(get_name(), summary);
    log(summary);
    return true;
}

}  // namespace tracewright::fill
