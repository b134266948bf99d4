/*
 * Builds the decomposition settings for tonal shades and turns the traced pixel points into
 * coloured, scaled paths. A caller makes the config, runs the decomposition with it, then builds
 * one path per outline or infill, looking up the colour by label.
 */
#include "fill/TonalDecomposition.h"

namespace tracewright::fill {

modes::PaintByNumbersV5Config tonal_decomposition_config(
    const std::vector<Color> &shades, const TonalDecompositionSettings &settings)
{
    modes::PaintByNumbersV5Config config;
    config.palette_method = 4;  // predefined
    config.num_colors = 12;
    config.predefined_palette = shades;
    config.include_white = true;
    config.min_region_size = static_cast<int>(settings.min_region_size);
    config.contour_config.simplification = static_cast<int>(image::ContourSimplification::DouglasPeucker);
    config.contour_config.epsilon = settings.contour_epsilon;
    config.contour_config.filter_small = true;
    config.contour_config.min_area = 20.0;
    config.contour_config.min_perimeter = 8.0;
    config.infill_config.strategy = static_cast<int>(image::InfillStrategy::OffsetInfill);
    config.infill_config.spacing_mm = settings.infill_spacing_mm;
    config.infill_config.brush_width_mm = 3.0;
    config.infill_config.stroke_width_mm = settings.stroke_width_mm;
    config.infill_config.use_flow_aligned = true;
    config.infill_config.adaptive_spacing = true;
    config.generate_infill = settings.generate_infill;
    config.include_legend = true;
    return config;
}

// The range check also takes the -1 that infill_label returns, so an infill without an outline
// entry is drawn black instead of reading outside the list.
Color shade_or_black(const std::vector<Color> &shades, int index)
{
    return index >= 0 && index < static_cast<int>(shades.size()) ? shades[index] : Color {0, 0, 0, 255};
}

int infill_label(const modes::PaintByNumbersV5Result &decomposition, size_t k)
{
    // If label 1 has no pixels, position 1 holds label 2, so the label is read from the entry and
    // not taken from k.
    return k < decomposition.contours.size() ? decomposition.contours[k].label : -1;
}

Path scaled_point_path(const std::vector<cv::Point_<float>> &points, double scale, const Color &color,
    double width, float opacity)
{
    Path path;
    path.points.reserve(points.size());
    // At a scale of 0.25 the pixel point (40, 20) becomes (10, 5).
    for (const cv::Point_<float> &p : points)
        path.points.push_back({p.x * scale, p.y * scale});
    path.color = color;
    path.stroke_width = width;
    path.opacity = opacity;
    return path;
}

}  // namespace tracewright::fill
