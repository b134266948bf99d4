/*
 * Turns an image and a palette into paint paths for a watercolour portrait, and holds the settings
 * and presets that steer the job. Contour lines and tonal washes are converted to planned strokes,
 * a planner adds overlaps, mixing strokes and water strokes, and an opacity accumulator then
 * replays the list in order and drops synthesised strokes that contribute too little. The
 * surviving strokes become paths again, which can be smoothed and then culled. Settings must pass
 * through validate first, because it also copies shared values into the nested planner and
 * accumulator settings; the generator validates its own copy.
 */
#include "tracewright/modes/WatercolorPortraitV2.h"

#include <algorithm>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/PointPathSegments.h"
#include "tracewright/fill/WatercolorAnalysis.h"
#include "image/CoherentLineClamp.h"
#include "image/LightingAnalysis.h"
#include "support/Elapsed.h"
#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/modes/PortraitTonesMode.h"

namespace tracewright {

namespace {

using watercolor::PlannedStroke;

// Strokes from the artistic layer keep ids below this; synthesised ones start above.
constexpr int32_t kLastArtisticStrokeId = 999;
// The bound is strict: a synthesised stroke that measures exactly this much is dropped.
constexpr double kLeastSynthesisedContribution = 0.01;

void log(const std::string &line)
{
    console::write_out(line);
}

std::string count_text(size_t count)
{
    return rv::base::formatInteger(static_cast<int64_t>(count));
}

// The index serves as both id and painting order, so it must follow the order of the path list.
// Colour and target colour start out equal, since nothing has been mixed yet.
PlannedStroke stroke_from_path(const Path &path, int index, const WatercolorPortraitV2Config &config)
{
    PlannedStroke stroke;
    stroke.path = path;
    stroke.color = path.color;
    stroke.target_color = path.color;
    // An opacity or width of zero or less counts as not set and takes the configured value: a path
    // with opacity 0 under a paint_opacity of 0.4 becomes a stroke of 0.4.
    stroke.opacity = path.opacity > 0.0f ? path.opacity : config.paint_opacity;
    stroke.width = path.stroke_width > 0.0 ? static_cast<float>(path.stroke_width) : config.brush_size_mm;
    stroke.stroke_id = index;
    stroke.sequence_order = index;
    stroke.mixing_confidence = 1.0f;
    stroke.is_water_stroke = false;
    return stroke;
}

// The accumulator rasterises Bezier segments only; point-only strokes are
// measured and laid through a copy whose points are joined by straight segments.
PlannedStroke measurable(const PlannedStroke &stroke)
{
    PlannedStroke copy = stroke;
    copy.path = fill::with_point_segments(stroke.path);
    return copy;
}

// Replays the strokes in the order given. A rejected stroke is never laid on the accumulator, so
// it affects neither the strokes after it nor the colour accuracy that the caller later reads from
// the same accumulator.
std::vector<PlannedStroke> validated_strokes(const std::vector<PlannedStroke> &strokes,
    const WatercolorPortraitV2Config &config, double width_mm, double height_mm,
    watercolor::OpacityAccumulatorV2 &accumulator)
{
    std::vector<PlannedStroke> accepted;
    for (const PlannedStroke &stroke : strokes) {
        const PlannedStroke measured = measurable(stroke);
        const bool synthesised = stroke.stroke_id > kLastArtisticStrokeId;
        // Ids up to kLastArtisticStrokeId skip this test and are laid whatever they contribute.
        // The negated comparison also turns away a contribution that is not a number.
        if (synthesised
            && !(accumulator.calculateStrokeContribution(measured, width_mm, height_mm)
                > kLeastSynthesisedContribution))
            continue;
        accumulator.accumulateStroke(measured, width_mm, height_mm);
        // Drying advances only after a synthesised paint stroke; water strokes and strokes with
        // low ids are laid without a drying step.
        if (synthesised && !stroke.is_water_stroke && config.simulate_drying)
            accumulator.simulateDrying(config.drying_time_step);
        // The stroke goes on as it came in; the copy with joined points serves the accumulator
        // alone.
        accepted.push_back(stroke);
    }
    return accepted;
}

// Maps the mean of the cells to a score where 0 is perfect and 50 or more scores nothing: a mean
// of 10 gives 1 - 10/50 = 0.8, and a mean of 60 would give -0.2 and is raised to 0.
float color_accuracy(const std::vector<std::vector<float>> &map)
{
    double sum = 0.0;
    size_t cells = 0;
    for (const std::vector<float> &row : map) {
        for (float value : row)
            sum += value;
        cells += row.size();
    }
    // An empty map has no mean, so it scores 0 instead of dividing by zero.
    if (cells == 0)
        return 0.0f;
    const float mean = static_cast<float>(sum / static_cast<double>(cells));
    return std::max(0.0f, 1.0f - mean / 50.0f);
}

// Rewrites only the points of each path and leaves its other fields alone. The number and order of
// paths do not change.
std::vector<Path> smoothed(std::vector<Path> paths, const WatercolorPortraitV2Config &config)
{
    const auto started = support::SteadyClock::now();
    log("Path smoothing: Processing " + count_text(paths.size()) + " paths...");
    // The values are matched by position, so their order here must follow the declaration of
    // PathSmoothingConfig.
    const PathSmoothingConfig settings {static_cast<double>(config.smoothing_radius_factor),
        config.smoothing_width_factor, config.smoothing_angle_threshold_deg,
        config.smoothing_max_radius_ratio, config.smoothing_bezier_corners, config.smoothing_arc_segments};
    // The culling width doubles as the brush width even when culling is off. In that case validate
    // has not clamped it, so zero or less can arrive here and falls back to 0.5.
    const double brush
        = config.culling_config.consolidated_width > 0.0 ? config.culling_config.consolidated_width : 0.5;
    size_t treated = 0;
    for (Path &path : paths) {
        // Fewer than three points leave no inner corner to round, so such paths pass through
        // untouched and are not counted as treated.
        if (path.points.size() < 3)
            continue;
        // Smoothing works in single precision, so the coordinates of a treated path are rounded to
        // float even where no corner changes.
        SmoothPoints narrowed;
        narrowed.reserve(path.points.size());
        for (const Point &p : path.points)
            narrowed.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
        path.points.clear();
        for (const cv::Point_<float> &p : smooth_path_angles(narrowed, brush, settings))
            path.points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
        ++treated;
    }
    log("Path smoothing: " + count_text(treated) + " paths smoothed in "
        + rv::base::formatGeneral(6, support::milliseconds_since(started)) + " ms");
    return paths;
}

// Limits the goal to the range 0 to 3: 2 stays 2, 7 becomes 3, and -1 turns into 4294967295 and so
// becomes 3 as well.
uint32_t planner_goal(int goal)
{
    // Compared unsigned on purpose: a negative goal reads as the largest.
    return std::min(static_cast<uint32_t>(goal), 3u);
}

}  // namespace

// Clamps the top-level values first and then derives the nested settings from them, overwriting
// whatever a caller put in those nested fields. It has to run again after a top-level field
// changes, or the planner and accumulator keep the former value.
void WatercolorPortraitV2Config::validate()
{
    paint_opacity = std::clamp(paint_opacity, 0.1f, 1.0f);
    max_cell_opacity = std::clamp(max_cell_opacity, 0.5f, 1.0f);
    overlap_percent = std::clamp(overlap_percent, 0.0f, 50.0f);
    accuracy_target_percent = std::clamp(accuracy_target_percent, 50.0f, 100.0f);
    max_layers = std::clamp(max_layers, 1, 10);
    drying_time_step = std::max(drying_time_step, 0.1f);

    if (use_coherent_lines)
        image::clamp_coherent_line_config(coherent_line_config);
    // Tonal washes are laid with the same brush as the other strokes, so a width set directly in
    // the tonal settings is lost here.
    if (use_tonal_fill)
        portrait_tones_config.stroke_width_mm = brush_size_mm;
    // These limits apply only while culling is enabled; otherwise the culling values stay as
    // given.
    if (enable_path_culling) {
        culling_config.stroke_opacity = std::clamp(culling_config.stroke_opacity, 0.0, 1.0);
        culling_config.max_coverage = std::clamp(culling_config.max_coverage, 0.1, 2.0);
        culling_config.max_layers = std::max(culling_config.max_layers, 1);
        culling_config.cell_size = std::clamp(culling_config.cell_size, 0.1, 2.0);
        culling_config.consolidated_width = std::clamp(culling_config.consolidated_width, 0.1, 5.0);
    }

    // Must come after the clamps above, so that the simulation sees limited values: a max_layers
    // of 20 arrives here as 10. The layer limit for culling is a separate setting and is not
    // touched.
    accumulator_config.max_opacity = max_cell_opacity;
    accumulator_config.max_layers = max_layers;
    accumulator_config.wet_blending = simulate_drying;
    accumulator_config.kubelka_munk_mixing = enable_mixing;

    overlap_config.stroke_width = brush_size_mm;
    overlap_config.wet_on_wet = simulate_drying;
    overlap_config.min_overlap_percent = overlap_percent;
    overlap_config.enable_mixing = enable_mixing;
    overlap_config.generate_water_strokes = enable_water_strokes;
    overlap_config.water_color = water_color;
    overlap_config.detail_level = static_cast<int32_t>(planner_goal(optimization_goal));
}

// The base for the other presets, which change a few fields and validate again. A change made here
// therefore reaches them too, unless they override the field.
WatercolorPortraitV2Config WatercolorPortraitV2Config::portraitOptimized()
{
    WatercolorPortraitV2Config c;
    c.optimization_goal = 3;
    c.max_layers = 3;
    c.brush_size_mm = 3.0f;
    // validate does not carry paint_opacity into the tonal or culling settings, so the same 0.4 is
    // given to each of them separately below.
    c.paint_opacity = 0.4f;
    c.max_cell_opacity = 0.9f;
    c.overlap_percent = 15.0f;
    c.accuracy_target_percent = 75.0f;
    c.simulate_drying = true;
    c.enable_mixing = true;
    c.enable_water_strokes = true;
    c.use_coherent_lines = true;
    c.coherent_line_config.etf_iterations = 4;
    c.coherent_line_config.seed_spacing_mm = 3.0;
    c.coherent_line_config.min_length_mm = 2.0;
    c.coherent_line_config.stroke_width_mm = 0.25;
    c.use_tonal_fill = true;
    c.check_flat_lighting = true;
    c.portrait_tones_config.num_tonal_levels = 4;
    c.portrait_tones_config.bilateral_sigma_spatial = 3.0;
    c.portrait_tones_config.paint_opacity = 0.4f;
    c.portrait_tones_config.stroke_width_mm = 3.0;
    c.enable_path_culling = true;
    c.culling_config.stroke_opacity = 0.4;
    c.culling_config.max_layers = 4;
    // This width is also the brush width that path smoothing derives its corner radius from.
    c.culling_config.consolidated_width = 3.0;
    c.enable_path_smoothing = true;
    c.smoothing_radius_factor = 0.2f;
    c.validate();
    return c;
}

// The portrait preset arrives already validated, with its own goal, layers and overlap in the
// nested settings. The second validate replaces those with goal 0, 4 layers and 20 percent.
WatercolorPortraitV2Config WatercolorPortraitV2Config::maxPalette()
{
    WatercolorPortraitV2Config c = portraitOptimized();
    c.optimization_goal = 0;
    c.max_layers = 4;
    c.enable_mixing = true;
    c.overlap_percent = 20.0f;
    c.validate();
    return c;
}

// Turning water strokes off here works in two places: the generator skips its water step, and
// validate clears the matching flag in the planner settings.
WatercolorPortraitV2Config WatercolorPortraitV2Config::minStrokes()
{
    WatercolorPortraitV2Config c = portraitOptimized();
    c.optimization_goal = 1;
    c.max_layers = 2;
    c.accuracy_target_percent = 80.0f;
    c.enable_water_strokes = false;
    c.validate();
    return c;
}

// Allows the most layers of the presets, 5, with thinner paint at 0.3.
WatercolorPortraitV2Config WatercolorPortraitV2Config::maxSmoothness()
{
    WatercolorPortraitV2Config c = portraitOptimized();
    c.optimization_goal = 2;
    c.max_layers = 5;
    c.enable_water_strokes = true;
    c.simulate_drying = true;
    c.paint_opacity = 0.3f;
    c.validate();
    return c;
}

// An image whose size and pixel count disagree gets the untouched default result back; success is
// set only at the very end. The caller's config is never modified, since limits are applied to a
// copy.
WatercolorPortraitV2Result generate_watercolor_portrait_v2(const Image &image,
    const std::vector<Color> &palette, const WatercolorPortraitV2Config &given, double width_mm,
    double height_mm)
{
    const auto started = support::SteadyClock::now();
    WatercolorPortraitV2Result result;
    // The sign checks come first because a negative size would turn huge when cast to size_t. Each
    // side is cast before multiplying so that the product cannot overflow an int.
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return result;

    WatercolorPortraitV2Config config = given;
    config.validate();
    log("\n=== Watercolor Portrait V2 (Architecture B - Hybrid) ===");

    const MixingOpportunities opportunities = analyzeImageForMixing(image, palette, config);
    // Only the first candidate for a colour is kept. Colours without candidates get no entry, so
    // the opportunity count below is the number of colours that have a recipe.
    for (const auto &[color, candidates] : opportunities.recipes) {
        if (!candidates.empty())
            result.mixing_recipes[color] = candidates.front();
    }
    result.palette_size = static_cast<int>(palette.size());
    result.mixing_opportunity_count = static_cast<int>(result.mixing_recipes.size());
    result.analysis_time_ms = support::milliseconds_since(started);
    log("V2 Analysis: Found " + count_text(opportunities.required_colors.size()) + " required colors, "
        + rv::base::formatInteger(result.mixing_opportunity_count) + " mixing opportunities");

    std::vector<Path> artistic;
    size_t form_count = 0, fill_count = 0;
    // Tells a skipped fill from one that ran without producing paths: the summary prints No (0
    // paths) for the first and Yes (0 paths) for the second.
    bool fill_ran = false;
    if (config.use_coherent_lines) {
        const auto step = support::SteadyClock::now();
        const image::CoherentLineDrawingResult lines
            = image::CoherentLineDrawing::generate(image, config.coherent_line_config, width_mm, height_mm);
        artistic.insert(artistic.end(), lines.paths.begin(), lines.paths.end());
        form_count = lines.paths.size();
        log("V1 Form: Generated " + count_text(form_count) + " artistic contour lines in "
            + rv::base::formatGeneral(6, support::milliseconds_since(step)) + " ms");
    }
    if (config.use_tonal_fill) {
        const auto step = support::SteadyClock::now();
        image::LightingAnalysisResult lighting;
        if (config.check_flat_lighting)
            lighting = image::LightingAnalysis::analyze_lighting(image, {30.0, true});
        if (lighting.is_flat_lit) {
            log("WARNING: Flat lighting detected (std_dev = " + rv::base::formatGeneral(6, lighting.std_dev)
                + "). Skipping tonal fill to prevent artifacts.");
        } else {
            PortraitTonesResult tones
                = generate_portrait_tones(image, palette, config.portrait_tones_config, width_mm, height_mm);
            fill_count = tones.paths.size();
            fill_ran = true;
            // The washes follow the contour lines in one list, and this order later sets the
            // stroke ids: after 40 lines, the first wash gets id 40.
            artistic.insert(artistic.end(), std::make_move_iterator(tones.paths.begin()),
                std::make_move_iterator(tones.paths.end()));
            log("V1 Fill: Generated " + count_text(fill_count) + " tonal wash paths in "
                + rv::base::formatGeneral(6, support::milliseconds_since(step)) + " ms");
        }
    }

    const auto planning = support::SteadyClock::now();
    log("V2 Planning: Converting " + count_text(artistic.size())
        + " artistic paths to physics-based strokes");
    std::vector<PlannedStroke> strokes;
    strokes.reserve(artistic.size());
    for (size_t i = 0; i < artistic.size(); ++i)
        strokes.push_back(stroke_from_path(artistic[i], static_cast<int>(i), config));
    watercolor::StrokeOverlapPlanner planner;
    watercolor::StrokeOverlapPlanResult plan
        = planner.enhanceWithOverlaps(strokes, opportunities, config.overlap_config);
    // From here on plan.strokes is the working list. Mixing strokes are appended to its end, so
    // validation lays them after the strokes that the planner returned.
    if (config.enable_mixing) {
        const std::vector<PlannedStroke> mixing
            = planner.synthesizeMixingStrokes(opportunities, config.overlap_config, width_mm, height_mm);
        plan.strokes.insert(plan.strokes.end(), mixing.begin(), mixing.end());
        log("V2 Synthesis: Added " + count_text(mixing.size()) + " color mixing strokes");
    }
    // Runs after the mixing step so that the planner sees the mixing strokes as well. The water
    // strokes are collected in a vector of their own before the list they were derived from grows.
    if (config.enable_water_strokes) {
        const std::vector<PlannedStroke> water
            = planner.generateWaterStrokes(plan.strokes, config.overlap_config);
        plan.strokes.insert(plan.strokes.end(), water.begin(), water.end());
        // Replaces the count that came with the plan; with water strokes disabled, the planner's
        // own count stands.
        plan.water_stroke_count = static_cast<int32_t>(water.size());
        log("V2 Water: Added " + count_text(water.size()) + " water effect strokes");
    }
    result.overlap_count = plan.overlap_count;
    result.water_stroke_count = plan.water_stroke_count;
    result.average_overlap = plan.average_overlap;
    result.planning_time_ms = support::milliseconds_since(planning);

    watercolor::OpacityAccumulatorV2 accumulator(image.width, image.height, config.accumulator_config);
    // The subtraction is unsigned, so it relies on the planner returning at least as many strokes
    // as it was given.
    log("V2 Validation: Separating " + count_text(artistic.size()) + " V1 strokes from "
        + count_text(plan.strokes.size() - artistic.size()) + " V2 synthesized strokes");
    result.strokes = validated_strokes(plan.strokes, config, width_mm, height_mm, accumulator);
    result.validated_stroke_count = static_cast<int>(result.strokes.size());
    log("V2 Validation: " + count_text(result.strokes.size()) + " of " + count_text(plan.strokes.size())
        + " strokes passed physics simulation");
    // Has to follow validation, which is what fills the accumulator. The score describes the
    // accepted strokes before smoothing and culling, not the final paths.
    result.color_accuracy = color_accuracy(accumulator.getColorAccuracyMap(image));

    std::vector<Path> paths = plannedStrokesToPaths(result.strokes);
    // Smoothing goes before culling so that culling judges the shapes that will be painted.
    if (config.enable_path_smoothing && !paths.empty())
        paths = smoothed(std::move(paths), config);
    if (config.enable_path_culling && !paths.empty()) {
        log("Path culling: Processing " + count_text(paths.size()) + " paths...");
        path::PathCullingResult culled = path::PathCullingEngine::cull_for_physical_painting(
            std::move(paths), config.culling_config, width_mm, height_mm);
        log("Path culling: " + rv::base::formatGeneral(6, culled.removal_percentage) + "% reduction ("
            + rv::base::formatInteger(culled.input_count) + " → " + rv::base::formatInteger(culled.kept_count)
            + " paths)");
        // The list was moved into the culling engine, so it must be taken back from the result
        // before further use.
        paths = std::move(culled.paths);
    }
    result.paths = std::move(paths);
    log(config.fill_before_form ? "Layer order: Fill (background) → Form (foreground)"
                                : "Layer order: Form → Fill");

    result.total_time_ms = support::milliseconds_since(started);
    result.success = true;
    log("\n=== V2 Complete ===");
    log("Total paths: " + count_text(result.paths.size()));
    log("Processing time: " + rv::base::formatGeneral(6, result.total_time_ms) + " ms");
    // The score is stored as a fraction and printed as a percentage, so 0.8 reads 80%.
    log("Color accuracy: " + rv::base::formatGeneral(6, result.color_accuracy * 100.0f) + "%");
    log("Architecture: Hybrid (V1 artistic + V2 physics)");
    log(std::string("  - V1 Form: ") + (config.use_coherent_lines ? "Yes" : "No") + " ("
        + count_text(form_count) + " paths)");
    log(std::string("  - V1 Fill: ") + (fill_ran ? "Yes" : "No") + " (" + count_text(fill_count) + " paths)");
    log("  - V2 Enhancement: " + rv::base::formatInteger(result.overlap_count) + " overlaps, "
        + rv::base::formatInteger(result.water_stroke_count) + " water strokes");
    log("==========================================\n");
    return result;
}

}  // namespace tracewright
