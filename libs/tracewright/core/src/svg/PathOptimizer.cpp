/*
 * Turns a chain of cubic segments into a list of drawing commands and then into text. Segments
 * that are flat enough keep only their end point, which shortens the output. The flatness test
 * runs on the untransformed points, so its tolerance is in path units.
 */
#include "svg/PathOptimizer.h"

#include <cmath>

namespace tracewright {

namespace {

constexpr double kLinearTolerance = 0.05;

// Distance of p from the infinite line through a and b, or from a when a and
// b coincide.
double distanceFromLine(const Point &p, const Point &a, const Point &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0 && dy == 0.0)
        return std::hypot(p.x - a.x, p.y - a.y);
    // The cross product divided by the line's length: for (3, 0.04) against the line from (0, 0)
    // to (10, 0) it is 0.4 / 10 = 0.04, still within the tolerance.
    return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / std::hypot(dx, dy);
}

}  // namespace

bool PathOptimizer::is_linear_segment(const BezierSegment &segment)
{
    // The line has no ends here, so controls lying on it beyond the end points also count as
    // straight.
    return distanceFromLine(segment.control1, segment.start, segment.end) < kLinearTolerance
        && distanceFromLine(segment.control2, segment.start, segment.end) < kLinearTolerance;
}

std::string PathOptimizer::generate_path_data(
    const std::vector<BezierSegment> &segments, const CoordinateTransform &transform)
{
    if (segments.empty())
        return {};
    std::vector<PathCommand> commands;
    commands.reserve(segments.size() + 1);
    // Only the first start is written; a gap between later segments would be bridged silently.
    commands.push_back({'M', {transform.transform_to_svg(segments.front().start)}});
    for (const BezierSegment &segment : segments) {
        if (is_linear_segment(segment)) {
            commands.push_back({'L', {transform.transform_to_svg(segment.end)}});
            continue;
        }
        commands.push_back({'C',
            {transform.transform_to_svg(segment.control1), transform.transform_to_svg(segment.control2),
                transform.transform_to_svg(segment.end)}});
    }
    return format_path_commands(commands);
}

std::string PathOptimizer::format_path_commands(const std::vector<PathCommand> &commands)
{
    std::string text;
    for (const PathCommand &command : commands) {
        text += command.type;
        text += ' ';
        for (const Point &point : command.points) {
            text += CoordinateTransform::format_point(point);
            text += ' ';
        }
        if (command.points.empty())
            text += ' ';
    }
    return text;
}

}  // namespace tracewright
