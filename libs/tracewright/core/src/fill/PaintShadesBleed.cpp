/*
 * Adds strokes along region borders whose two sides are close in colour, so that soft borders
 * overlap while strong ones are left alone. Each segment of a painted region's contours is
 * measured for contrast, the contrast is turned into a distance that shrinks as it grows, and the
 * segment is shifted along its normal by half that distance. The counts gathered on the way are
 * logged at the end. It relies on the contours, label image and palette that the base generation
 * left in the run.
 */
#include <algorithm>
#include <cmath>

#include "base/NumberText.h"
#include "fill/PaintShadesRun.h"

namespace tracewright::fill {

namespace {

// Tallies for one call of append_gradient_bleed. checked is the sum of high and low, while strokes
// can be smaller than low, because a bleed under one pixel is counted but not drawn.
struct BleedStatistics
{
    int checked = 0;
    int high = 0;
    int low = 0;
    int strokes = 0;
    double total_mm = 0.0;
    // Starts high so that the first measured contrast replaces it. If no segment gives a contrast
    // of zero or more, it stays at 999 and highest at 0.
    double lowest = 999.0;
    double highest = 0.0;
};

std::string percent(int part, int whole)
{
    // The 100.0 comes first to force floating-point division: 1 of 8 gives 12.5 and not 0. whole
    // must not be zero, which the check before log_summary ensures.
    return rv::base::formatGeneral(6, 100.0 * part / whole);
}

void log_summary(const PaintShadesRun &run, const BleedStatistics &s)
{
    const auto &log = paint_shades_log;
    log("========== GRADIENT BLEED SUMMARY ==========");
    log("  Segments checked: " + rv::base::formatInteger(s.checked));
    log("  High-contrast (no bleed): " + rv::base::formatInteger(s.high) + " (" + percent(s.high, s.checked)
        + "%)");
    log("  Low-contrast (with bleed): " + rv::base::formatInteger(s.low) + " (" + percent(s.low, s.checked)
        + "%)");
    log("  Bleed strokes generated: " + rv::base::formatInteger(s.strokes));
    if (s.strokes > 0)
        log("  Average bleed distance: " + rv::base::formatGeneral(6, s.total_mm / s.strokes) + " mm");
    log("  Contrast range seen: " + rv::base::formatGeneral(6, s.lowest) + " - "
        + rv::base::formatGeneral(6, s.highest) + " Delta-E");
    log("  Bleed threshold: " + rv::base::formatGeneral(6, run.settings.bleed_contrast_threshold)
        + " Delta-E");
    log("=============================================");
}

}  // namespace

// Falls in a straight line from the maximum at zero contrast to nothing at the threshold. With a
// threshold of 10 and a maximum of 2 mm, a contrast of 2.5 gives (1 - 0.25) * 2 = 1.5 mm. Above
// the threshold the result would be negative, so the caller filters those segments out first.
double bleed_distance_mm(double contrast, double threshold, double max_bleed_mm)
{
    if (contrast <= 0.0)
        return max_bleed_mm;
    return (1.0 - contrast / threshold) * max_bleed_mm;
}

void append_gradient_bleed(PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &settings = run.settings;
    if (run.base.label_image.empty())
        return;
    const double threshold = settings.bleed_contrast_threshold;
    paint_shades_log("Generating gradient bleed at low-contrast boundaries...");
    paint_shades_log("  Max bleed: " + rv::base::formatGeneral(6, settings.max_bleed_mm) + " mm");
    paint_shades_log("  Contrast threshold: " + rv::base::formatGeneral(6, threshold));

    // One brush width in pixels, used as the sampling offset for the contrast: 0.5 mm at 0.1 mm
    // per pixel is 5 pixels.
    const double offset = run.config.stroke_width_mm / run.mm_per_pixel;
    const float opacity = 0.5f * run.layer_opacity;
    BleedStatistics stats;
    for (const image::ContourResult &region : run.base.contours) {
        const int c = region.label;
        if (region.contours.empty() || skips_color(run, region_color(run, c)))
            continue;
        for (const image::Contour &contour : region.contours) {
            const std::vector<cv::Point_<float>> &points = contour.points;
            const size_t n = points.size();
            if (n <= 2)
                continue;
            for (size_t k = 0; k < n; ++k) {
                // The modulo closes the contour: the last segment runs from point n - 1 back to
                // point 0.
                const cv::Point_<float> &from = points[k], &to = points[(k + 1) % n];
                const cv::Point_<float> normal = boundary_normal(points, k);
                const double contrast = calculate_boundary_contrast((from + to) * 0.5f, normal, offset,
                    run.base.label_image, run.base.palette, &run.contrast);
                ++stats.checked;
                if (contrast >= 0.0) {
                    stats.lowest = std::min(stats.lowest, contrast);
                    stats.highest = std::max(stats.highest, contrast);
                }
                // A negative contrast is treated like a strong border: it gets no bleed and was
                // kept out of the range above.
                if (contrast < 0.0 || contrast >= threshold) {
                    ++stats.high;
                    continue;
                }
                ++stats.low;
                const double bleed = bleed_distance_mm(contrast, threshold, settings.max_bleed_mm);
                const double bleed_px = bleed / run.mm_per_pixel;
                // The negated comparison also skips a distance that is not a number. At 0.1 mm per
                // pixel, a bleed of 0.05 mm is half a pixel and is dropped.
                if (!(bleed_px >= 1.0))
                    continue;
                const cv::Point_<float> shift = normal * static_cast<float>(bleed_px * 0.5);
                Path path = region_path(run, c, opacity);
                path.metadata = {{"stroke_type", "gradient_bleed"},
                    {"contrast", rv::base::formatFixedDecimals(6, contrast)},
                    {"bleed_mm", rv::base::formatFixedDecimals(6, bleed)}};
                add_piece(path, from + shift, to + shift);
                run.output.push_back(std::move(path));
                stats.total_mm += bleed;
                ++stats.strokes;
            }
        }
    }
    run.bleed_strokes = stats.strokes;
    paint_shades_log("  Generated " + rv::base::formatInteger(stats.strokes) + " bleed strokes");
    if (stats.checked > 0)
        log_summary(run, stats);
}

}  // namespace tracewright::fill
