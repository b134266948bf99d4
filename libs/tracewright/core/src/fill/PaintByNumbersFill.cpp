/*
 * Turns the regions of a paint-by-numbers result into drawable paths. The algorithm's process
 * translates the pipeline settings into the mode's own configuration, runs the mode on the image
 * and, unless cancelled, has the result built into outlines, infill and optional water washes.
 * Outlines and infill pass through DrawingPath before they become Bezier paths, while washes are
 * built as paths directly because they carry sort data and metadata. The new paths are appended to
 * the context only at the end, so a cancelled run leaves its path list as it was.
 */
#include "fill/PaintByNumbersFill.h"

#include <algorithm>
#include <iterator>

#include "base/NumberText.h"
#include "console/Console.h"
#include "path/DrawingPath.h"
#include "support/Truncation.h"
#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright::fill {

namespace {

// The fixed colour that marks a water wash for the planners downstream.
constexpr Color kWaterWashIdColor {180, 210, 230, 255};

// The returned reference points into the context, so it is valid only as long as that image is
// left in place.
const Image &source_image(const RenderContext &context)
{
    return context.working_image.pixels.empty() ? context.input_image : context.working_image;
}

// Paper white means all three channels at 251 or more: (251, 251, 251) is skipped, (251, 251, 250)
// is painted. With skip_white off every colour passes.
bool is_paintable(const Color &color, const PipelineConfig::PaintByNumbersConfig &settings)
{
    return !(settings.skip_white && color.r >= 251 && color.g >= 251 && color.b >= 251);
}

// A label outside the palette yields a default-constructed colour instead of a read past the end
// of the list.
Color palette_color(const modes::PaintByNumbersV5Result &result, int label)
{
    return label >= 0 && label < static_cast<int>(result.palette.size()) ? result.palette[label] : Color {};
}

std::vector<Point> to_points(const std::vector<cv::Point_<float>> &points)
{
    std::vector<Point> out;
    out.reserve(points.size());
    for (const cv::Point_<float> &p : points)
        out.push_back({p.x, p.y});
    return out;
}

BezierSegment straight(const Point &from, const Point &to)
{
    return {from, from, to, to};
}

// An open line of n points becomes n - 1 segments, and a closed one of at least 3 points gets one
// more back to its start. Fewer than 2 points give a path with colour and width but no segments.
Path to_path(const DrawingPath &drawing)
{
    Path path;
    path.color = drawing.color;
    path.stroke_width = drawing.stroke_width;
    const std::vector<Point> &points = drawing.points;
    if (points.size() < 2)
        return path;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        path.segments.push_back(straight(points[i], points[i + 1]));
    // A closed path of two points gets no return stroke, which would only retrace the first one.
    if (drawing.closed && points.size() >= 3)
        path.segments.push_back(straight(points.back(), points.front()));
    return path;
}

std::vector<DrawingPath> outline_paths(
    const modes::PaintByNumbersV5Result &result, const PipelineConfig &config)
{
    const PipelineConfig::PaintByNumbersConfig &settings = config.paint_by_numbers;
    PathSmoothingConfig smoothing;
    smoothing.base_radius = settings.corner_smoothing_radius;
    smoothing.width_factor = 0.8;
    smoothing.angle_threshold = 90.0;
    smoothing.max_radius_ratio = 0.5;
    smoothing.use_bezier = true;
    smoothing.arc_segments = 5;

    std::vector<DrawingPath> paths;
    for (const image::ContourResult &entry : result.contours) {
        const Color color = palette_color(result, entry.label);
        if (entry.contours.empty() || !is_paintable(color, settings))
            continue;
        for (const image::Contour &contour : entry.contours) {
            if (contour.points.empty())
                continue;
            SmoothPoints points = contour.points;
            // Smoothing needs a corner, hence at least 3 points, and a radius of 0 or less turns
            // it off. It works on a copy, so the result keeps its raw contours, which the water
            // washes use later.
            if (settings.corner_smoothing_radius > 0.0 && points.size() >= 3)
                points = smooth_path_angles(points, config.stroke_width_mm, smoothing);
            paths.push_back({to_points(points), {}, color, config.stroke_width_mm, true});
        }
    }
    return paths;
}

// Infill results pair with the contour entries by position: both lists are
// built over the same masks in the same order.
std::vector<DrawingPath> infill_paths(
    const modes::PaintByNumbersV5Result &result, const PipelineConfig &config)
{
    std::vector<DrawingPath> paths;
    // The shorter length bounds the loop, so a result with contours but no infill, or the reverse,
    // simply gives no infill paths.
    const size_t count = std::min(result.infills.size(), result.contours.size());
    for (size_t j = 0; j < count; ++j) {
        const Color color = palette_color(result, result.contours[j].label);
        if (result.infills[j].paths.empty() || !is_paintable(color, config.paint_by_numbers))
            continue;
        for (const image::InfillPath &infill : result.infills[j].paths) {
            if (!infill.points.empty())
                paths.push_back({to_points(infill.points), {}, color, config.stroke_width_mm, infill.closed});
        }
    }
    return paths;
}

std::vector<Path> water_washes(const modes::PaintByNumbersV5Result &result, const PipelineConfig &config)
{
    const PipelineConfig::PaintByNumbersConfig &settings = config.paint_by_numbers;
    // Washes stay faint: an opacity of 0.4 gives 0.12, and from 0.5 upwards the cap of 0.15
    // applies.
    const float opacity = std::min(config.opacity * 0.3f, 0.15f);
    std::vector<Path> washes;
    for (const image::ContourResult &entry : result.contours) {
        const Color region = palette_color(result, entry.label);
        if (entry.contours.empty() || !is_paintable(region, settings))
            continue;
        // The label is split into base-9 digits, one per channel: label 100 gives 1, 2 and 1,
        // hence (177, 208, 227). The tints repeat after 729 labels.
        const int label = entry.label;
        // A faint tint per label, so neighbouring washes stay apart.
        const Color water {static_cast<uint8_t>(176 + label % 9), static_cast<uint8_t>(206 + (label / 9) % 9),
            static_cast<uint8_t>(226 + (label / 81) % 9), 255};
        for (const image::Contour &contour : entry.contours) {
            // Two points or fewer enclose no area, so there is no boundary to wash.
            if (contour.points.size() <= 2)
                continue;
            Path wash;
            wash.color = water;
            wash.stroke_width = config.stroke_width_mm;
            wash.opacity = opacity;
            // The path's own colour is the water tint, so the region's paint colour travels
            // separately here and again in the metadata.
            wash.sort_color = region;
            wash.has_sort_color = true;
            wash.sort_order = settings.water_wash_before_color ? -1 : 1;
            // The sequence index is the number of washes made so far, read before this one is
            // appended. It therefore runs 0, 1, 2 without gaps, even when regions or contours are
            // skipped.
            wash.metadata = {
                {"stroke_type", "water"},
                {"purpose", "blend_boundary"},
                {"water_family", "true"},
                {"sequence_index", rv::base::formatInteger(static_cast<int64_t>(washes.size()))},
                {"region_color_r", rv::base::formatInteger(region.r)},
                {"region_color_g", rv::base::formatInteger(region.g)},
                {"region_color_b", rv::base::formatInteger(region.b)},
                {"water_wash_id_color_r", rv::base::formatInteger(kWaterWashIdColor.r)},
                {"water_wash_id_color_g", rv::base::formatInteger(kWaterWashIdColor.g)},
                {"water_wash_id_color_b", rv::base::formatInteger(kWaterWashIdColor.b)},
            };
            const std::vector<Point> points = to_points(contour.points);
            // The modulo joins the last point to the first, so n points give n segments and the
            // loop is closed.
            for (size_t i = 0; i < points.size(); ++i)
                wash.segments.push_back(straight(points[i], points[(i + 1) % points.size()]));
            washes.push_back(std::move(wash));
        }
    }
    return washes;
}

}  // namespace

// The order of the list is fixed: all outlines, then all infill, then the washes. The washes thus
// form the tail, and the returned count tells how many of the last paths they are.
PaintByNumbersPaths paint_by_numbers_paths(
    const modes::PaintByNumbersV5Result &result, const PipelineConfig &config)
{
    std::vector<DrawingPath> drawing = outline_paths(result, config);
    std::vector<DrawingPath> infill = infill_paths(result, config);
    drawing.insert(
        drawing.end(), std::make_move_iterator(infill.begin()), std::make_move_iterator(infill.end()));
    PaintByNumbersPaths built;
    built.paths.reserve(drawing.size());
    for (const DrawingPath &path : drawing)
        built.paths.push_back(to_path(path));
    if (config.paint_by_numbers.enable_water_washes) {
        std::vector<Path> water = water_washes(result, config);
        built.water_washes = water.size();
        built.paths.insert(
            built.paths.end(), std::make_move_iterator(water.begin()), std::make_move_iterator(water.end()));
    }
    return built;
}

// Builds the mode's settings from the pipeline's without touching the context, so the caller still
// has to set the cancel flag. Sizes in millimetres are passed on as they are, except the smallest
// region, which the mode is given in pixels.
modes::PaintByNumbersV5Config paint_by_numbers_mode_config(const PipelineConfig &config,
    const std::vector<Color> &palette, double width_mm, double height_mm, int image_width)
{
    const PipelineConfig::PaintByNumbersConfig &settings = config.paint_by_numbers;
    // Millimetres per pixel along the width; the test avoids a division by zero for an image
    // without width.
    const double scale = image_width > 0 ? width_mm / image_width : 0.0;
    modes::PaintByNumbersV5Config mode;
    mode.apply_hsl = settings.apply_hsl_adjustments;
    mode.hsl_adjustments
        = {settings.saturation_multiplier, settings.lightness_offset, settings.hue_rotation_degrees};
    mode.num_colors = settings.palette_size;
    mode.palette_method = 4;
    mode.predefined_palette = palette;
    mode.color_space = ColorSpace::CIEDE2000;  // the mode matches any space but Oklab by RGB distance
    image::VirtualPaletteConfig &virtual_palette = mode.virtual_palette_config;
    virtual_palette.enabled = settings.use_virtual_palette;
    virtual_palette.opacity = settings.paint_opacity;
    virtual_palette.max_strokes = settings.max_strokes;
    virtual_palette.hue_bias_weight = settings.hue_bias_weight;
    virtual_palette.single_stroke_threshold = settings.single_stroke_threshold;
    virtual_palette.expand_layers_for_render = settings.expand_layers_for_render;
    mode.clean_regions = true;
    // An area needs the scale squared: 200 mm across 400 pixels is 0.5 mm per pixel, so 2 mm²
    // becomes 2 / 0.25 = 8 pixels. Fractions are cut off, not rounded.
    mode.min_region_size = support::truncate_to_int32(settings.min_region_size_mm2 / (scale * scale));
    mode.compute_distance_fields = settings.compute_distance_fields;
    mode.extract_contours = settings.extract_contours;
    mode.contour_config.epsilon = settings.smoothing * settings.smoothing_multiplier;
    mode.generate_infill = settings.generate_infill;
    mode.infill_config.spacing_mm = settings.infill_spacing_mm;
    mode.infill_config.brush_width_mm = config.stroke_width_mm;
    mode.infill_config.stroke_width_mm = config.stroke_width_mm;
    mode.infill_config.narrow_threshold_mm = settings.narrow_region_mm;
    // The limit is set only when virtual colours are in use with a positive stroke count: 3
    // strokes allow 6 layers. Otherwise the mode's own default stays.
    if (settings.max_strokes > 0 && settings.use_virtual_palette)
        mode.infill_config.max_layers = 2 * settings.max_strokes;
    mode.width_mm = width_mm;
    mode.height_mm = height_mm;
    // The paths are built from the contours and infill of the result, so no SVG or legend is
    // requested.
    mode.generate_svg = false;
    mode.include_legend = false;
    return mode;
}

bool PaintByNumbersAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    const std::string name = get_name();
    const auto log = [&name](const std::string &text) { console::write_out("[" + name + "] " + text); };
    const PipelineConfig::PaintByNumbersConfig &settings = config.paint_by_numbers;
    log("Generating paint-by-numbers regions (V5)");

    const Image &image = source_image(context);
    const double width_mm = context.metadata.width_mm, height_mm = context.metadata.height_mm;
    if (settings.use_virtual_palette) {
        log("Virtual palette ENABLED - Kubelka-Munk mixing");
        log("  Base palette: "
            + rv::base::formatInteger(static_cast<int64_t>(context.physical_palette.size())) + " colors");
        log("  Paint opacity: " + rv::base::formatGeneral(6, settings.paint_opacity) + " ("
            + rv::base::formatInteger(settings.max_strokes) + " max strokes)");
    }
    modes::PaintByNumbersV5Config mode
        = paint_by_numbers_mode_config(config, context.physical_palette, width_mm, height_mm, image.width);
    // Passed on so that the mode can notice a cancellation while it is running.
    mode.cancel_flag = context.cancel_flag;
    if (mode.infill_config.max_layers > 0) {
        log("Infill layer limit: " + rv::base::formatInteger(mode.infill_config.max_layers)
            + " (based on max_strokes=" + rv::base::formatInteger(settings.max_strokes) + ")");
    }
    log("Configuration:");
    log("  Palette size: " + rv::base::formatInteger(mode.num_colors));
    log("  Min region area: " + rv::base::formatGeneral(6, settings.min_region_size_mm2) + " mm²");
    log("  Generate infill: " + std::string(mode.generate_infill ? "1" : "0"));
    log("  Smoothing epsilon: " + rv::base::formatGeneral(6, mode.contour_config.epsilon) + " mm");
    log("  Water washes: " + std::string(settings.enable_water_washes ? "enabled" : "disabled"));
    log("  Water wash before color: " + std::string(settings.water_wash_before_color ? "yes" : "no"));

    const modes::PaintByNumbersV5Result result
        = modes::generate_paint_by_numbers_v5(image, mode, width_mm, height_mm);
    // Tested before the result is used, because a cancelled run may have left it incomplete.
    // Returning false here adds no paths and records no metadata; a cancellation that arrives
    // later is not looked at again.
    if (context.cancel_requested()) {
        log("Cancellation requested, aborting...");
        return false;
    }
    log("Generation complete:");
    log("  Processing time: " + rv::base::formatGeneral(6, result.total_time_ms) + " ms");
    log("  Final colors: " + rv::base::formatInteger(result.palette_size));
    log("  Regions: " + rv::base::formatInteger(result.total_regions));

    if (settings.enable_water_washes)
        log("Generating water washes at boundaries...");
    // Must follow the cancellation test. The wash count is kept apart because the washes are
    // already mixed into the list.
    PaintByNumbersPaths built = paint_by_numbers_paths(result, config);
    if (settings.enable_water_washes)
        log("  Water washes generated: " + rv::base::formatInteger(static_cast<int64_t>(built.water_washes)));
    std::vector<Path> &paths = built.paths;
    const size_t washes = built.water_washes;

    // The first number includes the washes: 120 paths with 20 water washes means 100 outlines and
    // infill lines.
    const std::string message = "Generated " + rv::base::formatInteger(static_cast<int64_t>(paths.size()))
        + " paint-by-numbers paths (" + rv::base::formatInteger(static_cast<int64_t>(washes))
        + " water washes), " + rv::base::formatInteger(result.total_regions) + " regions, "
        + rv::base::formatInteger(result.palette_size) + " colors";
    // Appended, so paths from earlier stages stay in front. The elements are moved out, and the
    // local list must not be read for its contents afterwards.
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(paths.begin()),
        std::make_move_iterator(paths.end()));
    context.record_stage_metadata(name, message);
    log(message);
    return true;
}

}  // namespace tracewright::fill
