/*
 * Builds tonal wash paths by reducing a picture to a small set of colours and tracing the regions
 * that result. The image is optionally smoothed, then reduce maps it to a working palette,
 * decompose turns the regions into outlines and infill, and cull can drop paths that add too
 * little paint. The working palette is the thread between the steps: region labels index into it,
 * and the tonal levels are listed in its order. PortraitTonesResult is filled along the way, so
 * reduce relies on the base colour count having been set before it runs.
 */
#include "tracewright/modes/PortraitTonesMode.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fill/PointPathSegments.h"
#include "fill/PortraitTonesSteps.h"
#include "fill/TonalDecomposition.h"
#include "image/ColorGridConversion.h"
#include "image/GradientMaps.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/image/OpacityMap.h"
#include "tracewright/modes/PaintByNumbersV5.h"

namespace tracewright {

namespace {

using portrait_tones::PaintRegion;

// Guards both the pixel loops and decompose, which divides by the image width.
bool usable(const Image &image)
{
    return image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// The image and the palette its region labels refer to. They must travel together: after a virtual
// palette reduction the labels no longer index the caller's palette.
struct Reduction
{
    Image image;
    std::vector<Color> working_palette;
};

// Without an explicit max_strokes the limit follows from the opacity: 0.3 gives 1 / 0.3 truncated
// to 3, plus one, so 4 strokes, while 0.05 would give 21 and is held to 10. Clamping the opacity
// to at least 0.01 first keeps that division finite.
image::VirtualPaletteConfig virtual_palette_config(const PortraitTonesConfig &config)
{
    image::VirtualPaletteConfig settings;
    settings.enabled = true;
    settings.opacity = std::clamp(config.paint_opacity, 0.01f, 1.0f);
    if (config.max_strokes >= 1) {
        settings.max_strokes = std::min(config.max_strokes, 10);
    } else {
        const int n = std::max(static_cast<int>(1.0f / settings.opacity), 0);
        settings.max_strokes = std::min(n + 1, 10);
    }
    settings.paper_color = config.paper_color;
    settings.paper_color.a = 255;
    settings.distance_metric = 2;
    settings.hue_bias_weight = std::clamp(config.hue_bias_weight, 0.0f, 10.0f);
    settings.dither = false;
    settings.expand_layers_for_render = false;
    settings.single_stroke_threshold = 0.0f;
    return settings;
}

// Squared RGB distance, alpha ignored; the first of equal distances wins.
const Color &nearest_color(const Color &pixel, const std::vector<Color> &palette)
{
    // For channels from 0 to 255 the sum is at most 3 * 255 * 255 = 195075, so int is wide enough.
    const auto distance = [&pixel](const Color &c) {
        const int dr = pixel.r - c.r, dg = pixel.g - c.g, db = pixel.b - c.b;
        return dr * dr + dg * dg + db * db;
    };
    // Starts from entry 0, so the palette must not be empty; generate_portrait_tones returns early
    // in that case.
    size_t best = 0;
    for (size_t i = 1; i < palette.size(); ++i) {
        if (distance(palette[i]) < distance(palette[best]))
            best = i;
    }
    return palette[best];
}

// Picks one of three reductions: the virtual palette takes precedence over gradient-aware
// quantization, and plain nearest colour is the fallback. Only the virtual route replaces the
// working palette and the working colour count; the other two keep the base palette.
Reduction reduce(const Image &smoothed, const std::vector<Color> &palette, const PortraitTonesConfig &config,
    PortraitTonesResult &result)
{
    Reduction reduction {smoothed, palette};
    result.working_color_count = result.base_color_count;
    if (!usable(smoothed))
        return reduction;  // nothing to reduce or decompose
    if (config.use_virtual_palette) {
        const image::VirtualPaletteConfig settings = virtual_palette_config(config);
        result.virtual_palette = image::VirtualPalette::generate(palette, settings);
        result.working_color_count = result.virtual_palette.total_virtual_colors;
        const cv::Mat indices
            = image::VirtualPalette::quantize_to_virtual_palette(smoothed, result.virtual_palette, settings);
        reduction.working_palette = image::VirtualPalette::to_standard_palette(result.virtual_palette);
        // The working palette has already been switched here, so without indices the smoothed
        // image is returned together with the virtual palette.
        if (indices.empty())
            return reduction;
        for (int y = 0; y < smoothed.height; ++y) {
            for (int x = 0; x < smoothed.width; ++x) {
                // An index outside the working palette leaves the smoothed pixel as it was.
                const int index = indices.at<int32_t>(y, x);
                if (index >= 0 && index < static_cast<int>(reduction.working_palette.size()))
                    reduction.image.pixels[static_cast<size_t>(y) * smoothed.width + x]
                        = reduction.working_palette[index];
            }
        }
        return reduction;
    }
    if (config.gradient_aware_quantization) {
        image::GradientAwareQuantizationConfig settings;
        settings.flat_threshold = config.gradient_low_threshold;
        settings.edge_threshold = config.gradient_high_threshold;
        settings.keep_flat_colors = false;
        settings.keep_gradient_colors = false;
        settings.dither_edges = config.gradient_dither;
        reduction.image = from_color_grid(
            image::applyGradientAwareQuantization(to_color_grid(smoothed), palette, settings));
        return reduction;
    }
    for (Color &pixel : reduction.image.pixels)
        pixel = nearest_color(pixel, palette);
    return reduction;
}

fill::TonalDecompositionSettings decomposition_settings(const PortraitTonesConfig &config)
{
    // Passed by position, so this order must follow that of TonalDecompositionSettings.
    return {config.min_region_size, config.contour_epsilon, config.infill_spacing_mm, config.stroke_width_mm,
        config.generate_infill};
}

// Traces the reduced image and appends to paths and regions. The pixel-to-millimetre factor comes
// from the width alone and serves both axes: 200 mm over 1000 pixels gives 0.2. The image must
// have passed usable.
void decompose(const Reduction &reduction, const PortraitTonesConfig &config, double width_mm,
    double height_mm, std::vector<Path> &paths, std::vector<PaintRegion> &regions)
{
    const modes::PaintByNumbersV5Result decomposition = modes::generate_paint_by_numbers_v5(reduction.image,
        fill::tonal_decomposition_config(reduction.working_palette, decomposition_settings(config)), width_mm,
        height_mm);
    portrait_tones::collect_paths(
        decomposition, reduction.working_palette, config, width_mm / reduction.image.width, paths, regions);
}

// Later paths see the paint of the earlier ones that stayed.
std::vector<Path> cull(std::vector<Path> paths, const Image &image, const PortraitTonesConfig &config,
    double width_mm, double height_mm, PortraitTonesResult &result)
{
    image::OpacityMap map(image.width, image.height, config.opacity_cell_size, config.max_cell_opacity);
    std::vector<Path> kept;
    // Order decides which paths survive: collect_paths puts outlines before infill, so outlines
    // claim the paint budget first. A path is measured before it is accumulated, otherwise it
    // would count its own paint, and a dropped path leaves none behind.
    for (Path &path : paths) {
        const double brush = path.stroke_width > 0.0 ? path.stroke_width : 0.5;
        // Only the measured copy gains segments; the path that is kept retains its original form.
        const Path measured = fill::with_point_segments(path);
        const double contribution
            = map.calculatePathContribution(measured, config.path_opacity, brush, width_mm, height_mm);
        if (contribution < config.min_path_contribution)
            continue;
        map.accumulatePath(measured, config.path_opacity, brush, width_mm, height_mm);
        kept.push_back(std::move(path));
    }
    result.opacity_grid = map.getAccumulationGrid();
    return kept;
}

}  // namespace

namespace portrait_tones {

namespace {

// Only the points are scaled; the stroke width is passed on unchanged because it is already in
// millimetres.
Path scaled_path(const std::vector<cv::Point_<float>> &points, double scale, const Color &color,
    const PortraitTonesConfig &config)
{
    return fill::scaled_point_path(points, scale, color, config.stroke_width_mm, config.path_opacity);
}

double tone_of(int index, double divisor)
{
    // One level (or none) leaves nothing to divide: every tone is 0.
    return divisor > 0.0 ? index / divisor : 0.0;
}

}  // namespace

void collect_paths(const modes::PaintByNumbersV5Result &decomposition,
    const std::vector<Color> &working_palette, const PortraitTonesConfig &config, double scale,
    std::vector<Path> &paths, std::vector<PaintRegion> &regions)
{
    for (const image::ContourResult &entry : decomposition.contours) {
        const Color color = fill::shade_or_black(working_palette, entry.label);
        for (const image::Contour &contour : entry.contours) {
            if (!contour.points.empty())
                paths.push_back(scaled_path(contour.points, scale, color, config));
        }
        // An entry becomes a region even if its contours gave no path. Areas scale with the square
        // of the factor: 500 pixels at 0.2 mm per pixel are 20 square mm.
        regions.push_back(
            {entry.label, static_cast<int>(regions.size()) + 1, entry.pixel_count * scale * scale});
    }
    if (!config.generate_infill)
        return;
    // Walked by index because the label of an infill is looked up from its position.
    for (size_t k = 0; k < decomposition.infills.size(); ++k) {
        const Color color = fill::shade_or_black(working_palette, fill::infill_label(decomposition, k));
        for (const image::InfillPath &infill : decomposition.infills[k].paths) {
            if (!infill.points.empty())
                paths.push_back(scaled_path(infill.points, scale, color, config));
        }
    }
}

std::vector<PortraitTonalLevel> tone_levels(const std::vector<PaintRegion> &regions,
    const std::vector<Color> &palette, const PortraitTonesConfig &config, bool virtual_tones)
{
    const int n = static_cast<int>(palette.size());
    std::vector<int> counts(palette.size(), 0);
    std::vector<double> areas(palette.size(), 0.0);
    for (const PaintRegion &region : regions) {
        if (region.color_index >= 0 && region.color_index < n) {
            ++counts[region.color_index];
            areas[region.color_index] += region.area_mm2;
        }
    }
    // Virtual tones spread over the whole working palette, so 5 colours give 0, 0.25, 0.5, 0.75
    // and 1. Otherwise the configured level count sets the step: 3 colours with 5 levels give 0,
    // 0.25 and 0.5.
    const double divisor = virtual_tones ? n - 1.0 : config.num_tonal_levels - 1.0;
    std::vector<PortraitTonalLevel> levels;
    for (int i = 0; i < n; ++i)
        levels.push_back({i, tone_of(i, divisor), palette[i], counts[i], areas[i]});
    return levels;
}

}  // namespace portrait_tones

// Runs the steps in order and collects their results. An empty palette returns a default result at
// once, with no timing; an unusable image still gets its tonal levels, with zero counts and areas.
PortraitTonesResult generate_portrait_tones(const Image &image, const std::vector<Color> &palette,
    const PortraitTonesConfig &config, double width_mm, double height_mm)
{
    const auto started = std::chrono::steady_clock::now();
    PortraitTonesResult result;
    if (palette.empty())
        return result;

    Image smoothed = image;
    if (config.apply_bilateral) {
        BilateralFilterParams params;
        params.sigma_spatial = config.bilateral_sigma_spatial;
        params.sigma_color = config.bilateral_sigma_color;
        params.radius = -1;
        smoothed = bilateral_filter(image, params);
    }
    result.palette = palette;
    result.base_color_count = static_cast<int>(palette.size());
    const Reduction reduction = reduce(smoothed, palette, config, result);

    std::vector<Path> paths;
    std::vector<PaintRegion> regions;
    // Compared unsigned: negative methods draw nothing as well.
    if (static_cast<unsigned>(config.render_method) <= 1u && usable(reduction.image))
        decompose(reduction, config, width_mm, height_mm, paths, regions);

    // The opacity grid is written only by cull, so it keeps its default when culling is off or
    // there are no paths.
    if (config.opacity_culling && !paths.empty())
        result.paths = cull(std::move(paths), image, config, width_mm, height_mm, result);
    else
        result.paths = std::move(paths);

    const bool virtual_tones = config.use_virtual_palette && result.virtual_palette.total_virtual_colors > 0;
    result.tonal_levels
        = portrait_tones::tone_levels(regions, reduction.working_palette, config, virtual_tones);
    // Counted after culling, whereas the region count and the tonal levels still include regions
    // whose paths were dropped.
    result.path_count = static_cast<int>(result.paths.size());
    result.region_count = static_cast<int>(regions.size());
    // Nanoseconds divided by 1e6 give milliseconds: 2500000 becomes 2.5.
    result.processing_time_ms
        = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count() / 1e6;
    return result;
}

}  // namespace tracewright
