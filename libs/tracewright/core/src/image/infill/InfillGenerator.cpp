/*
 * Turns a mask into closed rings that follow the region's outline inward at a fixed spacing, and
 * adds small arcs where the outline has sharp corners. The rings are level lines of a distance
 * field: one threshold per layer, each traced back into contours. Lengths in the config are
 * millimetres and are divided by the scale, in millimetres per pixel, to get pixels. The outline
 * is traced first because the corner arcs are derived from it at the end. A label image goes
 * through the same path once per distinct value, and no state is kept between calls.
 */
#include "tracewright/image/InfillGenerator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "base/NumberText.h"
#include "console/Console.h"
#include "image/infill/ScaleCheck.h"

namespace tracewright::image {

namespace {

constexpr double kMinLength = 0.000001;  // shorter edge vectors have no direction

bool isConcentric(int strategy)
{
    return strategy >= 0 && strategy <= 2;
}

// Keeps just the first contour that the extractor returns. With no contour the boundary stays
// empty, which later switches off the corner arcs.
void traceBoundary(InfillResult &result, const cv::Mat &mask, const ContourConfig &config)
{
    std::vector<Contour> contours = ContourExtractor::extract(mask, config);
    if (!contours.empty())
        result.boundary = std::move(contours.front());
}

// Arcs per corner: enough to cover a brush width at the line spacing. A
// spacing of 0 would ask for endless arcs: one then, and never more than a
// thousand.
int cornerStrokeCount(const InfillConfig &config)
{
    // A brush of 0.5 mm at 0.2 mm spacing gives 2.5, so 3 arcs. The cap is applied before the cast
    // so that a huge ratio cannot overflow the int.
    const double count = std::ceil(config.brush_width_mm / config.spacing_mm);
    if (!std::isfinite(count) || count < 1.0)
        return 1;
    return static_cast<int>(std::min(count, 1000.0));
}

}  // namespace

InfillResult InfillGenerator::generate(const cv::Mat &mask, double scale, const InfillConfig &config)
{
    CV_Assert(mask.type() == CV_8UC1);
    // Strategies 0, 1 and 2 all run the same ring algorithm. Any other value returns the outline
    // alone, with no layers, and never looks at the scale.
    if (isConcentric(config.strategy))
        return generate_concentric_infill(mask, scale, config);
    InfillResult result;
    traceBoundary(result, mask, config.contour);
    return result;
}

InfillResult InfillGenerator::generate_distance_field_infill(
    const cv::Mat &mask, double scale, const InfillConfig &config)
{
    return generate_concentric_infill(mask, scale, config);
}

InfillResult InfillGenerator::generate_offset_infill(
    const cv::Mat &mask, double scale, const InfillConfig &config)
{
    return generate_concentric_infill(mask, scale, config);
}

InfillResult InfillGenerator::generate_concentric_infill(
    const cv::Mat &mask, double scale, const InfillConfig &config)
{
    // Must stay ahead of every division by the scale. It throws std::invalid_argument, also for a
    // NaN scale, because the comparison inside is then false.
    detail::require_usable_scale(scale, "[Infill] ");
    InfillResult result;
    traceBoundary(result, mask, config.contour);
    console::write_out(
        "[Infill] Config - brush_width_mm: " + rv::base::formatGeneral(6, config.brush_width_mm)
        + ", spacing_mm: " + rv::base::formatGeneral(6, config.spacing_mm)
        + ", stroke_width_mm: " + rv::base::formatGeneral(6, config.stroke_width_mm)
        + ", narrow_threshold_mm: " + rv::base::formatGeneral(6, config.narrow_threshold_mm));

    // The image edge counts as region boundary.
    const int pad = static_cast<int>(std::ceil(config.spacing_mm / scale)) + 2;
    // The zero border gives a region that touches the image edge background to measure its
    // distance from. With 1 mm spacing at 0.3 mm per pixel the border is ceil(3.33) + 2 = 6
    // pixels.
    cv::Mat padded;
    cv::copyMakeBorder(mask, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat field = DistanceField::compute(padded, config.distance_field);
    const double maxDistance = DistanceField::find_max_distance(field);

    const double spacingPx = config.spacing_mm / scale;
    int layers = 0;
    // A zero or negative spacing leaves the count at 0, so the result holds the outline and any
    // corner arcs but no rings.
    if (spacingPx > 0.0) {
        // The deepest point limits the rings: a maximum distance of 10.5 px at 3 px spacing allows
        // 3. The quotient is capped while still a double, since casting an out-of-range value to
        // int is undefined. A max_layers of 0 or less means no limit from the config.
        const double n = std::trunc(maxDistance / spacingPx);
        layers = static_cast<int>(std::min(n, 1.0e9));
        if (config.max_layers > 0 && config.max_layers < layers)
            layers = config.max_layers;
    }
    result.num_layers = layers;
    // The largest distance is half the width at the widest spot, hence the doubling: 10 px at 0.1
    // mm per pixel is 2 mm. The narrow flag is just recorded and does not change the rings made
    // here.
    result.region_width_mm = scale * maxDistance * 2.0;
    result.is_narrow = result.region_width_mm < config.narrow_threshold_mm;
    console::write_out("[Infill] Generating " + rv::base::formatGeneral(6, layers) + " layers with "
        + rv::base::formatGeneral(6, spacingPx)
        + "px spacing, brush_width=" + rv::base::formatGeneral(6, config.brush_width_mm / scale) + "px");

    // Cuts the border off again, so that ring points share the coordinates of the mask and of the
    // boundary.
    const cv::Rect frame(pad, pad, mask.cols, mask.rows);
    // Starts at 1 because an inset of 0 would be the outline itself. At 0.4 mm spacing and 0.1 mm
    // per pixel, the second pass thresholds at 8 px and stores offset 0.8 mm with layer 1.
    for (int h = 1; h <= layers; ++h) {
        const double inset = h * spacingPx;
        const cv::Mat ring = DistanceField::threshold(field, inset)(frame);
        // One inset can split the region into several pieces, so several paths may carry the same
        // layer number. The reference is not const because the points are moved out of each
        // contour.
        for (Contour &contour : ContourExtractor::extract(ring, config.contour)) {
            if (contour.points.size() < 3)
                continue;
            InfillPath path;
            path.points = std::move(contour.points);
            path.offset_mm = inset * scale;
            path.layer = h - 1;
            path.closed = true;
            result.paths.push_back(std::move(path));
        }
    }
    console::write_out("[Infill] Generated "
        + rv::base::formatGeneral(6, static_cast<double>(result.paths.size())) + " infill paths");
    add_corner_fills_to_result(result, config, scale);
    return result;
}

std::vector<InfillResult> InfillGenerator::generate_per_label(
    const cv::Mat &labels, double scale, const InfillConfig &config)
{
    std::vector<InfillResult> results;
    // Labels arrive in ascending order, and 0 is treated like any other value.
    for (const int value : find_unique_labels(labels)) {
        cv::Mat mask;
        // Both comparisons give an 8-bit mask of 0 and 255, the type that generate asserts.
        if (labels.type() == CV_8UC1)
            mask = labels == static_cast<uint8_t>(value);
        else
            mask = labels == value;
        InfillResult result = generate(mask, scale, config);
        // Labels that yield neither outline nor rings are dropped, so a position in the returned
        // list does not identify a label.
        if (!result.paths.empty() || !result.boundary.points.empty())
            results.push_back(std::move(result));
    }
    return results;
}

std::vector<int> InfillGenerator::find_unique_labels(const cv::Mat &labels)
{
    std::set<int> values;
    if (labels.empty() || (labels.type() != CV_8UC1 && labels.type() != CV_32SC1))
        return {};
    // Goes row by row because a matrix may have gaps between its rows in memory.
    for (int y = 0; y < labels.rows; ++y) {
        if (labels.type() == CV_8UC1) {
            const uint8_t *row = labels.ptr<uint8_t>(y);
            values.insert(row, row + labels.cols);
        } else {
            const int32_t *row = labels.ptr<int32_t>(y);
            values.insert(row, row + labels.cols);
        }
    }
    return {values.begin(), values.end()};
}

// Writes the outline first if asked, then the rings in stored order. Corner arcs are not part of
// the output.
std::vector<std::string> InfillGenerator::to_svg_paths(const InfillResult &result, bool include_boundary)
{
    std::vector<std::string> texts;
    if (include_boundary && !result.boundary.points.empty())
        texts = ContourExtractor::to_svg_paths({result.boundary}, 1.0);
    for (const InfillPath &path : result.paths) {
        std::string text = "M ";
        ContourExtractor::append_polyline(text, path.points, 1.0);
        if (path.closed)
            text += " Z";
        texts.push_back(std::move(text));
    }
    return texts;
}

// Treats the points as a closed polygon and measures the angle between the two edges at each
// point. The angle lies between 0 and 180 degrees without a sign, so an inward notch counts just
// like an outward tip.
std::vector<AcuteCorner> InfillGenerator::detect_acute_corners(
    const std::vector<cv::Point_<float>> &points, double threshold_deg)
{
    std::vector<AcuteCorner> corners;
    const size_t n = points.size();
    if (n < 3)
        return corners;
    for (size_t i = 0; i < n; ++i) {
        const cv::Point2f cur = points[i];
        // Adding n before subtracting keeps the unsigned index from wrapping at point 0, whose
        // predecessor is the last point.
        const cv::Point2f prev = points[(i + n - 1) % n];
        const cv::Point2f next = points[(i + 1) % n];
        const cv::Point2f a = prev - cur;
        const cv::Point2f b = next - cur;
        const float lengthA = std::sqrt(a.x * a.x + a.y * a.y);
        const float lengthB = std::sqrt(b.x * b.x + b.y * b.y);
        // Repeated points give an edge of length 0, which would divide by zero below.
        if (lengthA < kMinLength || lengthB < kMinLength)
            continue;
        const float dot = a.x * b.x + a.y * b.y;
        // Rounding can push the quotient slightly past 1, where acos returns NaN. For edges (10,
        // 0) and (10, 10) it is 100 / (10 * 14.14) = 0.707, an angle of 45 degrees.
        const double cosine
            = std::clamp(static_cast<double>(dot) / (static_cast<double>(lengthA) * lengthB), -1.0, 1.0);
        const double angle = std::acos(cosine) * 180.0 / CV_PI;
        if (threshold_deg > angle)
            corners.push_back({cur, prev, next, angle, static_cast<int>(i)});
    }
    return corners;
}

std::vector<CornerFillStroke> InfillGenerator::generate_corner_fills(
    const AcuteCorner &corner, double brush_width_px, int stroke_count, int segments)
{
    std::vector<CornerFillStroke> strokes;
    const cv::Point2f v = corner.vertex;
    const cv::Point2f toPrev = corner.prev_point - v;
    const cv::Point2f toNext = corner.next_point - v;
    const float lengthPrev = std::sqrt(toPrev.x * toPrev.x + toPrev.y * toPrev.y);
    const float lengthNext = std::sqrt(toNext.x * toNext.x + toNext.y * toNext.y);
    if (lengthNext < kMinLength || lengthPrev < kMinLength)
        return strokes;
    const double start = std::atan2(toPrev.y / lengthPrev, toPrev.x / lengthPrev);
    const double end = std::atan2(toNext.y / lengthNext, toNext.x / lengthNext);
    double sweep = end - start;
    // Picks the short way round, so the arc spans the corner's own angle. From 170 to -170 degrees
    // the raw difference is -340, which becomes 20. The stored end angle stays unadjusted.
    if (sweep > CV_PI)
        sweep -= 2.0 * CV_PI;
    if (sweep < -CV_PI)
        sweep += 2.0 * CV_PI;
    for (int k = 1; k <= stroke_count; ++k) {
        CornerFillStroke stroke;
        stroke.center = v;
        stroke.start_angle = start;
        stroke.end_angle = end;
        // Radii grow by half a brush width, so neighbouring strokes overlap: a 4 px brush gives 2,
        // 4, 6 and so on.
        stroke.radius = k * brush_width_px * 0.5;
        // No segments: the arc's one point at its start.
        for (int j = 0; j <= segments; ++j) {
            const double theta = (segments == 0 ? 0.0 : static_cast<double>(j) / segments * sweep) + start;
            stroke.points.emplace_back(static_cast<float>(v.x + stroke.radius * std::cos(theta)),
                static_cast<float>(v.y + stroke.radius * std::sin(theta)));
        }
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

void InfillGenerator::add_corner_fills_to_result(
    InfillResult &result, const InfillConfig &config, double scale)
{
    // Relies on the boundary having been traced already.
    if (!config.fill_acute_corners || result.boundary.points.empty())
        return;
    result.acute_corners = detect_acute_corners(result.boundary.points, config.acute_angle_threshold_deg);
    if (result.acute_corners.empty())
        return;
    const int strokeCount = cornerStrokeCount(config);
    console::write_out("[Infill] Detected "
        + rv::base::formatGeneral(6, static_cast<double>(result.acute_corners.size()))
        + " acute corners (threshold < " + rv::base::formatGeneral(6, config.acute_angle_threshold_deg)
        + " deg), generating corner fills");
    for (const AcuteCorner &corner : result.acute_corners) {
        auto strokes = generate_corner_fills(
            corner, config.brush_width_mm / scale, strokeCount, config.corner_arc_segments);
        std::move(strokes.begin(), strokes.end(), std::back_inserter(result.corner_fills));
    }
    console::write_out("[Infill] Generated "
        + rv::base::formatGeneral(6, static_cast<double>(result.corner_fills.size()))
        + " corner fill strokes");
}

}  // namespace tracewright::image
