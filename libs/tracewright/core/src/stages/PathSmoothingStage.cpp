#include "stages/PathSmoothingStage.h"

#include "base/NumberText.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"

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
    const auto smooth = [this, &count](std::vector<Point> &points, double width) {
        if (points.empty())
            return;
        points = from_cv_points(smooth_path_angles(to_cv_points(points), brush_width_or_one(width), config));
        ++count;
    };
    for (Path &path : context.generated_paths)
        smooth(path.points, path.stroke_width);
    for (watercolor::PlannedStroke &stroke : context.planned_strokes)
        smooth(stroke.path.points, stroke.width);

    const double milliseconds = support::milliseconds_since(start);
    context.record_stage_timing(get_name(), milliseconds);
    const std::string smoothed = "Smoothed " + rv::base::formatInteger(count) + " paths";
    context.record_stage_metadata(get_name(), smoothed);
    stages::print_line(
        get_name(), " " + smoothed + " in " + rv::base::formatGeneral(6, milliseconds) + " ms");
    return true;
}

}  // namespace tracewright
