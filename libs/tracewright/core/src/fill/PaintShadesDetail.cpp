/*
 * Turns edges of the grey image into thin painted lines. The edge map is thinned, traced into
 * contours, filtered by length, simplified and tested for colour contrast across each line. A
 * surviving line becomes one centred stroke, or two strokes shifted to either side whose overlap
 * is as wide as the wanted detail. Millimetre settings are converted to pixels first, and without
 * a grey image or a label image nothing is drawn.
 */
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "fill/PaintShadesRun.h"
#include "support/Truncation.h"
#include "tracewright/image/Thinning.h"

namespace tracewright::fill {

namespace {

cv::Mat canny(const cv::Mat &grey, double low, double high)
{
    cv::Mat edges;
    // Pixels between the two thresholds are kept only where they connect to one above the higher.
    // The final false selects the sum of absolute gradients as magnitude, so both thresholds are
    // on that scale.
    cv::Canny(grey, edges, low, high, 3, false);
    return edges;
}

cv::Mat blurred(const cv::Mat &grey, int size, double sigma)
{
    cv::Mat result;
    cv::GaussianBlur(grey, result, cv::Size(size, size), sigma);
    return result;
}

cv::Mat edge_map(const cv::Mat &grey, double threshold, bool multiscale)
{
    if (!multiscale)
        return canny(grey, threshold, 2.0 * threshold);
    // Fine, medium and coarse edges are merged, so a pixel found at one scale is enough. With a
    // threshold of 50 the passes use 30 and 60, 50 and 100, then 75 and 150. The thinning that
    // follows narrows places where their responses lie side by side.
    cv::Mat edges = canny(blurred(grey, 3, 0.5), 0.6 * threshold, 1.2 * threshold);
    edges |= canny(grey, threshold, 2.0 * threshold);
    edges |= canny(blurred(grey, 5, 1.5), 1.5 * threshold, 3.0 * threshold);
    return edges;
}

cv::Point clamped(double x, double y, int width, int height)
{
    // Samples beside a line near the border can fall outside the image; they are moved to the
    // nearest edge pixel. In an image 640 wide, x = 640 becomes 639 and x = -3 becomes 0.
    return {std::clamp(support::truncate_to_int32(x), 0, width - 1),
        std::clamp(support::truncate_to_int32(y), 0, height - 1)};
}

const Color &pixel_at(const Image &image, const cv::Point &p)
{
    // Rows are stored one after another, and there is no bounds check, so callers pass points that
    // were clamped before. The cast keeps the product from overflowing an int on large images.
    return image.pixels[static_cast<size_t>(p.y) * image.width + p.x];
}

double image_contrast(const Image &image, const cv::Point2d &a, const cv::Point2d &b)
{
    const Color &first = pixel_at(image, clamped(a.x, a.y, image.width, image.height));
    const Color &second = pixel_at(image, clamped(b.x, b.y, image.width, image.height));
    double l1, a1, b1, l2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(first.r, first.g, first.b, l1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(second.r, second.g, second.b, l2, a2, b2);
    return ColorSpaceUtils::delta_e_2000(l1, a1, b1, l2, a2, b2);
}

// The tangent at the middle point of the line, from its neighbours where it has them.
cv::Point2d middle_tangent(const std::vector<cv::Point> &line, size_t k)
{
    // The line needs at least two points, or the last return would read before its start. With k
    // at half the size, two points give k = 1 and the backward difference, while three give k = 1
    // with a neighbour on both sides.
    const size_t m = line.size();
    if (k > 0 && k + 1 < m)
        return line[k + 1] - line[k - 1];
    if (k == 0 && k + 1 < m)
        return line[k + 1] - line[k];
    return line[k] - line[k - 1];
}

// Whether the colours on the two sides of the line differ enough to paint it.
bool visible(const PaintShadesRun &run, const std::vector<cv::Point> &line, size_t k, double half_brush)
{
    const double least = run.settings.detail_min_contrast;
    // A minimum of zero or less switches the test off, so every line passes without sampling.
    if (!(least > 0.0))
        return true;
    const cv::Point2d t = middle_tangent(line, k);
    const double length = std::hypot(t.x, t.y);
    // Neighbours that coincide give no direction, and dividing by their distance would fail, so
    // the line is dropped.
    if (length < 0.001)
        return false;
    // The tangent turned by a quarter and scaled to length one: (3, 4) with length 5 becomes
    // (-0.8, 0.6). Half a brush along it in both directions gives the two colours to compare.
    const cv::Point2d normal(-t.y / length, t.x / length);
    const cv::Point2d centre(line[k]);
    return image_contrast(run.image, centre + half_brush * normal, centre - half_brush * normal) >= least;
}

int label_at(const cv::Mat &labels, const cv::Point &p)
{
    const cv::Point at(std::clamp(p.x, 0, labels.cols - 1), std::clamp(p.y, 0, labels.rows - 1));
    // Labels are read as 32-bit or 8-bit integers. Any other type gives -1, which detail_path
    // treats as no palette colour.
    if (labels.type() == CV_32SC1)
        return labels.at<int32_t>(at);
    if (labels.type() == CV_8UC1)
        return labels.at<uint8_t>(at);
    return -1;
}

// The line in the colour of the region under its middle, or of the image
// there when that is no palette colour (then without a sort colour).
Path detail_path(const PaintShadesRun &run, const cv::Point &middle)
{
    const float opacity = run.settings.detail_opacity;
    const int label = label_at(run.base.label_image, middle);
    if (label >= 0 && label < static_cast<int>(run.base.palette.size()))
        return region_path(run, label, opacity);
    Path path;
    path.color = pixel_at(run.image, clamped(middle.x, middle.y, run.image.width, run.image.height));
    path.stroke_width = run.config.stroke_width_mm;
    path.opacity = opacity;
    return path;
}

void log_settings(const PaintShadesRun &run, double offset_mm, double offset_px)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    const auto &log = paint_shades_log;
    log("Generating variable-overlap detail lines");
    log("  Physical brush width: " + rv::base::formatGeneral(6, run.config.stroke_width_mm) + " mm");
    log("  Target detail width: " + rv::base::formatGeneral(6, s.detail_width_mm) + " mm");
    log("  Edge threshold: " + rv::base::formatGeneral(6, s.detail_edge_threshold));
    log("  Note: Flow infill reduces density in edge areas to prioritize detail strokes");
    if (s.detail_width_mm >= run.config.stroke_width_mm)
        log("  WARNING: Target width >= brush width, using single stroke");
    log("  Offset from centerline: " + rv::base::formatGeneral(6, offset_mm) + " mm ("
        + rv::base::formatGeneral(6, offset_px) + " px)");
    log("  Multi-scale edges: " + std::string(s.enable_multiscale_edges ? "enabled" : "disabled"));
}

void append_line(PaintShadesRun &run, const std::vector<cv::Point> &line, double offset_px)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    const cv::Point middle = line[line.size() / 2];
    // Serves as a template that is copied for each stroke, so both sides of a line share colour,
    // width and opacity.
    const Path base = detail_path(run, middle);
    if (skips_color(run, base.color))
        return;
    // A detail as wide as the brush cannot be made by overlap, as the offset would be zero or
    // negative, so one stroke follows the line itself.
    if (s.detail_width_mm >= run.config.stroke_width_mm) {
        Path path = base;
        path.metadata["stroke_type"] = "detail_single";
        for (size_t i = 1; i < line.size(); ++i)
            add_piece(path, cv::Point2f(line[i - 1]), cv::Point2f(line[i]));
        run.output.push_back(std::move(path));
        ++run.detail_strokes;
        return;
    }
    for (const int side : {-1, 1}) {
        Path path = base;
        path.metadata = {{"stroke_type", "detail_overlap"}, {"side", side < 0 ? "left" : "right"}};
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const cv::Point2d delta = line[i + 1] - line[i];
            const double length = std::hypot(delta.x, delta.y);
            if (length < 0.001)
                continue;
            // Each segment moves along its own normal, and the sign of side picks the direction.
            // At a bend, the shifted end of one segment and the start of the next therefore
            // differ.
            const cv::Point2d shift = cv::Point2d(-delta.y / length, delta.x / length) * (side * offset_px);
            add_piece(path, cv::Point2d(line[i]) + shift, cv::Point2d(line[i + 1]) + shift);
        }
        // Happens when all points of the line coincide and every segment was skipped.
        if (path.segments.empty())
            continue;
        run.output.push_back(std::move(path));
        ++run.detail_strokes;
    }
}

}  // namespace

void append_detail_lines(PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    // prepare fills grey only when labels exist and a phase that uses it is enabled, and it stays
    // empty when the pixel count does not match the image.
    if (run.grey.empty() || run.base.label_image.empty())
        return;
    const double brush = run.config.stroke_width_mm;
    // Two strokes moved apart by this much on each side overlap by the detail width. A 0.5 mm
    // brush and a 0.2 mm detail give 0.15 mm, so the centres lie 0.3 mm apart and 0.2 mm is
    // covered twice.
    const double offset_mm = (brush - s.detail_width_mm) * 0.5;
    const double offset_px = offset_mm / run.mm_per_pixel;
    const double half_brush = brush / run.mm_per_pixel * 0.5;
    const double shortest = s.detail_min_length_mm / run.mm_per_pixel;
    log_settings(run, offset_mm, offset_px);

    const cv::Mat thin
        = image::zhang_suen_thinning(edge_map(run.grey, s.detail_edge_threshold, s.enable_multiscale_edges));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(thin.clone(), contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    paint_shades_log(
        "  Found " + rv::base::formatInteger(static_cast<int64_t>(contours.size())) + " edge contours");

    for (const std::vector<cv::Point> &contour : contours) {
        // Length is measured on the full pixel contour, before simplification cuts its corners and
        // shortens it.
        if (contour.size() <= 2 || cv::arcLength(contour, false) < shortest)
            continue;
        std::vector<cv::Point> line;
        // Drops points that lie within two pixels of the simplified line. This can leave fewer
        // than two points, which have no tangent, so the size is tested before visible is called.
        cv::approxPolyDP(contour, line, 2.0, false);
        if (line.size() < 2 || !visible(run, line, line.size() / 2, half_brush))
            continue;
        append_line(run, line, offset_px);
    }
    paint_shades_log(
        "  Generated " + rv::base::formatInteger(run.detail_strokes) + " detail strokes (variable overlap)");
}

}  // namespace tracewright::fill
