#include "stages/PathSmoothingStage.h"

#include "base/NumberText.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <cstring>
#include <limits>
#include <vector>

namespace tracewright {

namespace {

SmoothPoints to_cv_points(const std::vector<Point> &points)
{
    SmoothPoints narrowed;
    narrowed.reserve(points.size());
    for (const Point &point : points)
        narrowed.emplace_back(static_cast<float>(point.x), static_cast<float>(point.y));
    return narrowed;
}

std::vector<Point> from_cv_points(const SmoothPoints &points)
{
    std::vector<Point> widened;
    widened.reserve(points.size());
    for (const cv::Point_<float> &point : points)
        widened.push_back({static_cast<double>(point.x), static_cast<double>(point.y)});
    return widened;
}

// A width of 0, a negative one or NaN draws as a 1 mm brush.
double brush_width_or_one(double width)
{
    return width > 0.0 ? width : 1.0;
}

constexpr std::size_t kNoSource = std::numeric_limits<std::size_t>::max();

// Whether smoothing is handed the same points and width bit for bit (so 0 and
// -0 differ, and NaN matches itself), and so gives the same points.
bool same_smoothing_input(
    const std::vector<Point> &a, double a_width, const std::vector<Point> &b, double b_width)
{
    const double a_brush = brush_width_or_one(a_width);
    const double b_brush = brush_width_or_one(b_width);
    return !a.empty() && a.size() == b.size() && std::memcmp(&a_brush, &b_brush, sizeof a_brush) == 0
        && std::memcmp(a.data(), b.data(), a.size() * sizeof(Point)) == 0;
}

// For each planned stroke, the generated path it smooths like, or kNoSource.
// Strokes are planned from the paths in order, one or two a path: each is
// compared with the path the last match came from and the two after it.
std::vector<std::size_t> smoothing_sources(
    const std::vector<Path> &paths, const std::vector<watercolor::PlannedStroke> &strokes)
{
    std::vector<std::size_t> sources(strokes.size(), kNoSource);
    std::size_t next = 0;
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        const watercolor::PlannedStroke &stroke = strokes[k];
        const std::size_t last = std::min(paths.size(), next + 2);
        for (std::size_t i = next == 0 ? 0 : next - 1; i < last; ++i) {
            if (same_smoothing_input(
                    paths[i].points, paths[i].stroke_width, stroke.path.points, stroke.width)) {
                sources[k] = i;
                next = i + 1;
                break;
            }
        }
    }
    return sources;
}

}  // namespace

PathSmoothingStage::PathSmoothingStage(const PathSmoothingConfig &config)
    : config(config)
{ }

std::string PathSmoothingStage::get_name() const
{
    return "Path Smoothing";
}

std::string PathSmoothingStage::get_description() const
{
    return "Smooths sharp corners in paths based on brush width";
}

bool PathSmoothingStage::can_skip(const RenderContext &context) const
{
    return context.generated_paths.empty() && context.planned_strokes.empty();
}

bool PathSmoothingStage::process(RenderContext &context) const
{
    const auto start = support::SteadyClock::now();
    int64_t count = 0;
    // Segments, colour, width and the rest stay: the writers draw the points
    // of any path that has them.
    const auto smooth = [this, &count](PointList &points, double width) {
        if (points.empty())
            return;
        points = from_cv_points(smooth_path_angles(to_cv_points(points), brush_width_or_one(width), config));
        ++count;
    };
    // Planned strokes are mostly made from the generated paths, point for
    // point: those with the same brush width share their path's smoothed
    // points rather than working out and holding the same ones again.
    const std::vector<std::size_t> sources
        = smoothing_sources(context.generated_paths, context.planned_strokes);
    for (Path &path : context.generated_paths)
        smooth(path.points, path.stroke_width);
    for (std::size_t k = 0; k < context.planned_strokes.size(); ++k) {
        watercolor::PlannedStroke &stroke = context.planned_strokes[k];
        if (sources[k] == kNoSource) {
            smooth(stroke.path.points, stroke.width);
        } else {
            stroke.path.points = context.generated_paths[sources[k]].points;
            ++count;
        }
    }

    const double milliseconds = support::milliseconds_since(start);
    context.record_stage_timing(get_name(), milliseconds);
    const std::string smoothed = "Smoothed " + rv::base::formatInteger(count) + " paths";
    context.record_stage_metadata(get_name(), smoothed);
    stages::print_line(
        get_name(), " " + smoothed + " in " + rv::base::formatGeneral(6, milliseconds) + " ms");
    return true;
}

}  // namespace tracewright
