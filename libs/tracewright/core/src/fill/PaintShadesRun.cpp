/*
 * Derives the numbers a paint shades run works with and holds the small helpers its phases share.
 * The constructor turns the configuration and the image size into stroke limits, subdivision
 * levels, a budget and a pixel scale, each resting on values computed before it. The phases then
 * build their paths from region_path, which sets colour, width, opacity and sort colour, and
 * add_piece, which appends the geometry. Colour lookups read the base result, so that must be
 * filled in before paths are made.
 */
#include "fill/PaintShadesRun.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "console/Console.h"
#include "support/Truncation.h"

namespace tracewright::fill {

namespace {

constexpr int kMostStrokes = 6;

}  // namespace

void paint_shades_log(const std::string &text)
{
    console::write_out(std::string("[") + kPaintShadesName + "] " + text);
}

// An opacity of 0.4 gives 1 / 0.4 = 2.5, so 3 strokes; 0.1 would give 10 and is held at 6.
int paint_shades_max_strokes(float layer_opacity)
{
    // ceil(1 / p) of a zero, negative or NaN opacity has no integer value.
    if (!(layer_opacity > 0.0f))
        return kMostStrokes;
    const double strokes = std::ceil(1.0 / static_cast<double>(layer_opacity));
    // Clamped while still a double, because a tiny opacity gives a quotient too large for an int.
    return static_cast<int>(std::clamp(strokes, 1.0, double {kMostStrokes}));
}

// With opacity 0.5 the wish is 1.5 / 0.5 = 3 levels. An opacity that is not positive takes the
// configured maximum instead. The lower bound of 2 is applied last, so it wins even over a
// configured maximum of 1.
int paint_shades_subdivision_levels(float layer_opacity, const PipelineConfig::PaintShadesConfig &settings)
{
    if (!settings.enable_tonal_subdivision)
        return 0;
    int levels = settings.max_subdivision_levels;
    if (layer_opacity > 0.0f) {
        const double wanted = std::ceil(1.5 / static_cast<double>(layer_opacity));
        levels = static_cast<int>(std::min(wanted, static_cast<double>(settings.max_subdivision_levels)));
    }
    return levels >= 3 ? levels : 2;
}

// With 4 strokes, washes and detail lines, 3 - 1.3 = 1.7 leaves 1; with washes alone 2.7 leaves 2.
// A negative remainder becomes 0, which switches the tonal levels off.
int paint_shades_subdivision_budget(int max_strokes, const PipelineConfig::PaintShadesConfig &settings)
{
    const double reserve
        = (settings.enable_water_washes ? 0.3 : 0.0) + (settings.enable_overlap_detail ? 1.0 : 0.0);
    const double budget = std::floor((max_strokes - 1) - reserve);
    return budget < 0.0 ? 0 : static_cast<int>(budget);
}

// A 200 by 150 mm document has a diagonal of 250 mm, so a 10 mm brush gives 12.5 and thus 12
// rings, while a 5 mm brush gives 25, held at 20.
int paint_shades_infill_layer_limit(double width_mm, double height_mm, double brush_width_mm)
{
    const int rings = support::truncate_to_int32(std::hypot(width_mm, height_mm) / (2.0 * brush_width_mm));
    return std::clamp(rings, 3, 20);
}

modes::PaintByNumbersV5Config paint_shades_mode_config(const PipelineConfig &config,
    const std::vector<Color> &palette, double width_mm, double height_mm, int image_width)
{
    const PipelineConfig::PaintShadesConfig &settings = config.paint_shades;
    const double scale = image_width > 0 ? width_mm / image_width : 0.0;
    modes::PaintByNumbersV5Config mode;
    mode.palette_method = 4;
    mode.num_colors = settings.palette_size;
    mode.color_space = ColorSpace::CIEDE2000;  // the mode matches any space but Oklab by RGB distance
    mode.predefined_palette = palette;
    mode.mmcq_config.quality = static_cast<float>(settings.mmcq_quality);
    image::VirtualPaletteConfig &virtual_palette = mode.virtual_palette_config;
    virtual_palette.enabled = true;
    virtual_palette.opacity = settings.layer_opacity;
    virtual_palette.max_strokes = paint_shades_max_strokes(settings.layer_opacity);
    virtual_palette.hue_bias_weight = config.palette_bias.hue_bias_weight;
    virtual_palette.expand_layers_for_render = true;
    // Converts an area from square millimetres to pixels, hence the squared scale: 2 mm² at 0.5 mm
    // per pixel is 2 / 0.25 = 8 pixels.
    mode.min_region_size = support::truncate_to_int32(settings.min_region_size_mm2 / (scale * scale));
    mode.contour_config.epsilon = settings.smoothing_epsilon * settings.smoothing_multiplier;
    image::InfillConfig &infill = mode.infill_config;
    infill.spacing_mm = settings.infill_spacing_mm;
    infill.brush_width_mm = config.stroke_width_mm;
    infill.stroke_width_mm = config.stroke_width_mm;
    infill.narrow_threshold_mm = settings.narrow_region_mm;
    infill.max_layers = paint_shades_infill_layer_limit(width_mm, height_mm, config.stroke_width_mm);
    infill.use_flow_aligned = settings.use_flow_aligned_infill;
    infill.streamline_step = settings.streamline_step_mm;
    // In Hertzmann mode append_hertzmann_base paints the base strokes, so infill from here would
    // cover the regions twice.
    mode.generate_infill = settings.generate_infill && !settings.use_hertzmann_mode;
    mode.generate_svg = false;
    mode.include_legend = false;
    mode.width_mm = width_mm;
    mode.height_mm = height_mm;
    return mode;
}

// Members are initialised in the order the struct declares them, and later ones read earlier ones:
// the budget needs max_strokes, the jitter needs mm_per_pixel. Keep that order when adding fields.
// The configuration and the image are held by reference and must outlive the run.
PaintShadesRun::PaintShadesRun(
    const PipelineConfig &config, const Image &image, double width_mm, double height_mm)
    : config(config)
    , settings(config.paint_shades)
    , image(image)
    , layer_opacity(settings.layer_opacity)
    , max_strokes(paint_shades_max_strokes(layer_opacity))
    , subdivision_levels(paint_shades_subdivision_levels(layer_opacity, settings))
    , subdivision_budget(paint_shades_subdivision_budget(max_strokes, settings))
    , width_mm(width_mm)
    , height_mm(height_mm)
    , mm_per_pixel(image.width > 0 ? width_mm / image.width : 0.0)
    , jitter_px(
          settings.enable_layer_jitter && mm_per_pixel > 0.0 ? settings.layer_jitter_mm / mm_per_pixel : 0.0)
    , random(std::random_device {}())
{ }

bool cancel_requested(const PaintShadesRun &run)
{
    return run.cancel_flag != nullptr && run.cancel_flag->load();
}

Color region_color(const PaintShadesRun &run, int color_index)
{
    const std::vector<Color> &palette = run.base.palette;
    return color_index >= 0 && color_index < static_cast<int>(palette.size()) ? palette[color_index]
                                                                              : Color {};
}

bool skips_color(const PaintShadesRun &run, const Color &color)
{
    // All three channels must exceed 250, so (255, 255, 250) still counts as a colour to paint.
    return run.settings.skip_white_regions && color.r > 250 && color.g > 250 && color.b > 250;
}

void set_sort_color(const PaintShadesRun &run, int color_index, Path &path)
{
    const image::VirtualPaletteResult &virtual_palette = run.base.virtual_palette;
    if (virtual_palette.recipes.empty())
        return;
    // On the layered road every region is a pigment already.
    if (run.base.palette.size() == virtual_palette.base_colors.size()) {
        path.sort_color = region_color(run, color_index);
        path.has_sort_color = true;
        return;
    }
    // Here the region's index names a virtual colour, whose recipe decides the pigment. If none is
    // found, the path keeps no sort colour.
    const int pigment = get_dominant_base_pigment(color_index, virtual_palette);
    if (pigment < 0 || pigment >= static_cast<int>(virtual_palette.base_colors.size()))
        return;
    path.sort_color = virtual_palette.base_colors[pigment];
    path.has_sort_color = true;
}

Path region_path(const PaintShadesRun &run, int color_index, float opacity)
{
    Path path;
    path.color = region_color(run, color_index);
    path.stroke_width = run.config.stroke_width_mm;
    path.opacity = opacity;
    set_sort_color(run, color_index, path);
    return path;
}

void add_piece(Path &path, const cv::Point_<float> &from, const cv::Point_<float> &to)
{
    const Point start {from.x, from.y}, end {to.x, to.y};
    // Each end is given twice, so the inner points lie on the ends and the piece is straight.
    path.segments.push_back({start, start, end, end});
}

// Each recipe entry weighs its count times the strokes of its shade: 2 layers of a 3-stroke shade
// (6) outweigh 4 layers of a 1-stroke shade.
int get_dominant_base_pigment(int virtual_color_index, const image::VirtualPaletteResult &palette)
{
    if (virtual_color_index < 0 || virtual_color_index >= static_cast<int>(palette.recipes.size()))
        return -1;
    std::map<int, long long> totals;  // by base pigment, ascending
    for (const auto &[shade_index, count] : palette.recipes[virtual_color_index].layers) {
        if (shade_index < 0 || shade_index >= static_cast<int>(palette.shades.size()))
            continue;
        const image::Shade &shade = palette.shades[shade_index];
        totals[shade.base_index] += static_cast<long long>(count) * shade.strokes;
    }
    int best = -1;
    long long best_total = 0;
    for (const auto &[pigment, total] : totals) {
        // The strict comparison over ascending keys settles ties, and a pigment whose total is 0
        // can never be chosen.
        if (total > best_total) {
            best = pigment;
            best_total = total;
        }
    }
    return best;
}

}  // namespace tracewright::fill
