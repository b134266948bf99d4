/*
 * Turns the contours of a colour region into stroke paths and appends them to the run's output.
 * Each contour is smoothed, then either drawn whole or, in adaptive mode, tested segment by
 * segment: the palette colours on both sides are compared, and stretches with enough contrast
 * become paths of their own. Colour differences are cached in the run, so its base labels and
 * palette must be in place before the first region and stay the same afterwards. Segment counts
 * are gathered per region, then added to the run's statistics, which the summary reads once the
 * regions are done.
 */
#include <algorithm>
#include <cmath>

#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "fill/PaintShadesRun.h"
#include "support/Truncation.h"
#include "tracewright/geometry/CornerSmoothing.h"

namespace tracewright::fill {

namespace {

// Samples beyond the border read the edge pixel: with 100 columns, x = 103.7 becomes 103 and then
// 99. The labels must not be empty, since std::clamp needs an upper bound of at least 0.
cv::Point clamped_pixel(double x, double y, const cv::Mat &labels)
{
    return {std::clamp(support::truncate_to_int32(x), 0, labels.cols - 1),
        std::clamp(support::truncate_to_int32(y), 0, labels.rows - 1)};
}

bool is_important(const PaintShadesRun &run, int color_index)
{
    return run.important_colors.count(color_index) > 0;
}

PathSmoothingConfig outline_smoothing(const PaintShadesRun &run, bool important)
{
    const PipelineConfig::PaintShadesConfig &settings = run.settings;
    PathSmoothingConfig smoothing;
    smoothing.base_radius = settings.corner_smoothing_radius;
    if (important && settings.reduce_feature_smoothing)
        smoothing.base_radius *= settings.feature_smoothing_factor;
    smoothing.width_factor = 0.8;
    smoothing.angle_threshold = 90.0;
    // Important colours get the lower ratio whether or not reduce_feature_smoothing is set; that
    // switch affects the base radius alone.
    smoothing.max_radius_ratio = important ? 0.2 : 0.5;
    smoothing.use_bezier = true;
    smoothing.arc_segments = 5;
    return smoothing;
}

// Counts for one region across all its contours. They are kept apart from the run's totals because
// calling a region full, partial or empty needs its own sums.
struct RegionSegments
{
    int analyzed = 0;
    int drawn = 0;
    int skipped = 0;
    int paths = 0;
};

// Runs of high-contrast segments, each one path. Segment 0 opens the walk, so
// a run never wraps from the last segment into the first.
void append_adaptive_outline(
    PaintShadesRun &run, int color_index, const SmoothPoints &points, float opacity, RegionSegments &segments)
{
    const size_t n = points.size();
    // One full stroke width, in pixels, to either side of the outline. For a 2 mm stroke at 0.5 mm
    // per pixel the labels are sampled 4 pixels away.
    const double offset = run.config.stroke_width_mm / run.mm_per_pixel;
    std::vector<bool> high(n);
    int drawn = 0;
    for (size_t i = 0; i < n; ++i) {
        const cv::Point_<float> middle = (points[i] + points[(i + 1) % n]) * 0.5f;
        const double contrast = calculate_boundary_contrast(middle, boundary_normal(points, i), offset,
            run.base.label_image, run.base.palette, &run.contrast);
        // A negative contrast is unknown: draw the segment.
        high[i] = contrast >= run.settings.boundary_contrast_threshold || contrast < 0.0;
        drawn += high[i] ? 1 : 0;
    }
    segments.analyzed += static_cast<int>(n);
    segments.drawn += drawn;
    segments.skipped += static_cast<int>(n) - drawn;

    // The inner loop moves the same index on, so a run of high segments is consumed whole. With
    // high = 1 1 0 1 this makes two paths, segments 0 to 1 and segment 3, although segment 3 ends
    // where segment 0 starts.
    for (size_t i = 0; i < n;) {
        if (!high[i]) {
            ++i;
            continue;
        }
        Path path = region_path(run, color_index, opacity);
        path.metadata["stroke_type"] = "adaptive_boundary";
        for (; i < n && high[i]; ++i)
            add_piece(path, points[i], points[(i + 1) % n]);
        run.output.push_back(std::move(path));
        ++segments.paths;
    }
}

// Needs at least one point, because back() and front() are read without a test; the caller skips
// empty contours.
void append_whole_outline(PaintShadesRun &run, int color_index, const SmoothPoints &points, float opacity)
{
    Path path = region_path(run, color_index, opacity);
    for (size_t i = 1; i < points.size(); ++i)
        add_piece(path, points[i - 1], points[i]);
    add_piece(path, points.back(), points.front());
    run.output.push_back(std::move(path));
}

void add_region_statistics(PaintShadesRun &run, const RegionSegments &segments)
{
    BoundaryStatistics &total = run.boundaries;
    total.analyzed += segments.analyzed;
    total.drawn += segments.drawn;
    total.skipped += segments.skipped;
    total.paths += segments.paths;
    // A region without analysed segments, as when its contours are empty or the labels are
    // missing, counts in none of the three classes.
    if (segments.analyzed == 0)
        return;
    if (segments.drawn == segments.analyzed)
        ++total.full_regions;
    else if (segments.drawn > 0)
        ++total.partial_regions;
    else
        ++total.empty_regions;
}

// The factor 100.0 comes first so that the division is done in floating point: 1 of 8 gives 12.5,
// not 0. The whole must not be zero.
std::string percent(int part, int whole)
{
    return rv::base::formatGeneral(6, 100.0 * part / whole);
}

double palette_delta_e(const std::vector<Color> &palette, int a, int b)
{
    double l1, a1, b1, l2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(palette[a].r, palette[a].g, palette[a].b, l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(palette[b].r, palette[b].g, palette[b].b, l2, a2, b2);
    return ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2);
}

}  // namespace

// Turns the tangent by a quarter: a contour running along +x has the tangent (2, 0) and the normal
// (0, 1). Which side that points to depends on the contour's direction, which does not matter to a
// contrast taken across both sides.
cv::Point_<float> boundary_normal(const std::vector<cv::Point_<float>> &points, size_t i)
{
    const size_t n = points.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    const cv::Point_<float> tangent = points[(i + 1) % n] - points[(i + n - 1) % n];
    const double length = std::hypot(tangent.x, tangent.y);
    if (length < 0.001)
        return {1.0f, 0.0f};
    return {static_cast<float>(-tangent.y / length), static_cast<float>(tangent.x / length)};
}

double PaletteContrast::between(const std::vector<Color> &palette, int a, int b)
{
    const size_t n = palette.size();
    // The palette is recognised by its size alone, so one cache must not serve two palettes of
    // equal length. Real differences are never negative, which leaves -1 free as the mark for a
    // pair not yet computed.
    if (m_pairs.size() != n * n)
        m_pairs.assign(n * n, -1.0);
    double &known = m_pairs[static_cast<size_t>(a) * n + static_cast<size_t>(b)];
    if (known < 0.0)
        known = palette_delta_e(palette, a, b);
    return known;
}

double calculate_boundary_contrast(const cv::Point_<float> &point, const cv::Point_<float> &normal,
    double offset, const cv::Mat &labels, const std::vector<Color> &palette, PaletteContrast *cache)
{
    if (labels.empty())
        return -1.0;
    const cv::Point inside = clamped_pixel(point.x - offset * normal.x, point.y - offset * normal.y, labels);
    const cv::Point outside = clamped_pixel(point.x + offset * normal.x, point.y + offset * normal.y, labels);
    int a = 0, b = 0;
    if (labels.type() == CV_32SC1) {
        a = labels.at<int32_t>(inside);
        b = labels.at<int32_t>(outside);
    } else if (labels.type() == CV_8UC1) {
        a = labels.at<uint8_t>(inside);
        b = labels.at<uint8_t>(outside);
    } else {
        return 0.0;
    }
    // Equal labels are settled before the palette check, so two equal labels outside the palette
    // give 0 and not the unknown value -1.
    if (a == b)
        return 0.0;
    const int size = static_cast<int>(palette.size());
    if (a < 0 || b < 0 || a >= size || b >= size)
        return -1.0;
    return cache ? cache->between(palette, a, b) : palette_delta_e(palette, a, b);
}

int append_region_outlines(PaintShadesRun &run, const image::ContourResult &region)
{
    const PipelineConfig::PaintShadesConfig &settings = run.settings;
    const int color_index = region.label;
    const bool important = is_important(run, color_index);
    const PathSmoothingConfig smoothing = outline_smoothing(run, important);
    // Important colours are painted 1.3 times as strong, capped at full opacity: 0.5 becomes 0.65,
    // while 0.8 would give 1.04 and becomes 1.
    const float opacity
        = important ? static_cast<float>(std::min(1.3 * run.layer_opacity, 1.0)) : run.layer_opacity;
    // Without labels or a palette there is nothing to compare, so the outline is drawn whole even
    // when adaptive boundaries are switched on.
    const bool adaptive
        = settings.adaptive_boundaries && !run.base.label_image.empty() && !run.base.palette.empty();

    // The result is the growth of the output, since one contour can yield several paths in
    // adaptive mode, or none.
    const size_t before = run.output.size();
    RegionSegments segments;
    for (const image::Contour &contour : region.contours) {
        // A copy, because smoothing replaces the points while the region itself is const.
        SmoothPoints points = contour.points;
        if (points.empty())
            continue;
        if (points.size() >= 3 && settings.corner_smoothing_radius > 0.0)
            points = smooth_path_angles(points, run.config.stroke_width_mm, smoothing);
        if (adaptive)
            append_adaptive_outline(run, color_index, points, opacity, segments);
        else
            append_whole_outline(run, color_index, points, opacity);
    }
    if (settings.adaptive_boundaries)
        add_region_statistics(run, segments);
    return static_cast<int>(run.output.size() - before);
}

void log_adaptive_boundary_summary(const PaintShadesRun &run)
{
    const BoundaryStatistics &s = run.boundaries;
    // Returning on zero analysed segments also keeps percent from dividing by zero.
    if (!run.settings.adaptive_boundaries || s.analyzed == 0)
        return;
    paint_shades_log("========== ADAPTIVE BOUNDARY SUMMARY ==========");
    paint_shades_log("  Total boundary segments analyzed: " + rv::base::formatInteger(s.analyzed));
    paint_shades_log("  High-contrast segments (drawn): " + rv::base::formatInteger(s.drawn) + " ("
        + percent(s.drawn, s.analyzed) + "%)");
    paint_shades_log("  Low-contrast segments (skipped): " + rv::base::formatInteger(s.skipped) + " ("
        + percent(s.skipped, s.analyzed) + "%)");
    paint_shades_log("  Boundary paths created: " + rv::base::formatInteger(s.paths));
    paint_shades_log("  Region breakdown:");
    paint_shades_log("    - Full boundaries (all high-contrast): " + rv::base::formatInteger(s.full_regions));
    paint_shades_log("    - Partial boundaries (mixed): " + rv::base::formatInteger(s.partial_regions));
    paint_shades_log("    - No boundaries (all low-contrast): " + rv::base::formatInteger(s.empty_regions));
    paint_shades_log("  Contrast threshold: "
        + rv::base::formatGeneral(6, run.settings.boundary_contrast_threshold) + " Delta-E");
    paint_shades_log("================================================");
}

}  // namespace tracewright::fill
