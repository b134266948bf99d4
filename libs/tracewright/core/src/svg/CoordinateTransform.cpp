/*
 * Scales points from source to SVG size, each axis on its own, then clamps them if configured.
 * Segments go through the point mapping four times, control points included, so clamping can
 * change a curve's shape as well as its position.
 */
#include "svg/CoordinateTransform.h"

#include <algorithm>

#include "base/NumberText.h"

namespace tracewright {

namespace {

// A source size of zero leaves the coordinate unscaled instead of dividing by zero; 200 to 100
// gives 0.5.
double scaleOf(double source, double target)
{
    return source == 0.0 ? 1.0 : target / source;
}

double clamped(double value, double upper)
{
    // Zero is applied last, so it wins over a negative upper bound.
    return std::max(std::min(value, upper), 0.0);
}

}  // namespace

CoordinateTransform::CoordinateTransform(const Config &config)
    : config_(config)
{ }

Point CoordinateTransform::transform_to_svg(const Point &point) const
{
    Point mapped {point.x * scaleOf(config_.source_width, config_.svg_width),
        point.y * scaleOf(config_.source_height, config_.svg_height)};
    if (config_.clamp_to_bounds) {
        mapped.x = clamped(mapped.x, config_.svg_width);
        mapped.y = clamped(mapped.y, config_.svg_height);
    }
    return mapped;
}

BezierSegment CoordinateTransform::transform_to_svg(const BezierSegment &segment) const
{
    return {transform_to_svg(segment.start), transform_to_svg(segment.control1),
        transform_to_svg(segment.control2), transform_to_svg(segment.end)};
}

std::string CoordinateTransform::format_point(const Point &point)
{
    std::string text;
    rv::base::appendFixedDecimals(text, 1, point.x);
    text += ',';
    rv::base::appendFixedDecimals(text, 1, point.y);
    return text;
}

}  // namespace tracewright
