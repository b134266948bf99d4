/*
 * Hands the generated paths to the culling engine together with the canvas size in millimetres,
 * then replaces the context's list with the paths that come back. The run's time and a one-line
 * summary go into the context, and the same summary is printed with the time added.
 */
#include "stages/PathCullingStage.h"

#include "base/NumberText.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

PathCullingStage::PathCullingStage(const path::PathCullingConfig &config)
    : config(config)
{ }

std::string PathCullingStage::get_name() const
{
    return "Path Culling";
}

std::string PathCullingStage::get_description() const
{
    return "Removes redundant or occluded paths to optimize plotting";
}

bool PathCullingStage::can_skip(const RenderContext &context) const
{
    return context.generated_paths.empty();
}

bool PathCullingStage::process(RenderContext &context) const
{
    const auto start = support::SteadyClock::now();
    // Read before the list is replaced below: the summary sets the removed count against the size
    // before culling.
    const std::size_t inputCount = context.generated_paths.size();
    path::PathCullingResult result = path::PathCullingEngine::cull_for_physical_painting(
        context.generated_paths, config, context.metadata.width_mm, context.metadata.height_mm);
    // Only the path list is moved out, so the counts in `result` can still be read for the
    // summary.
    context.generated_paths = std::move(result.paths);

    const double milliseconds = support::milliseconds_since(start);
    context.record_stage_timing(get_name(), milliseconds);
    // The count is of paths judged not useful; the percentage also counts
    // paths that width consolidation merged away.
    const std::string removed = "Removed " + rv::base::formatInteger(result.removed_count) + " / "
        + rv::base::formatInteger(static_cast<int64_t>(inputCount)) + " paths ("
        + rv::base::formatFixedDecimals(6, result.total_reduction_percentage) + "%)";
    context.record_stage_metadata(get_name(), removed);
    stages::print_line(get_name(), " " + removed + " in " + rv::base::formatGeneral(6, milliseconds) + " ms");
    return true;
}

}  // namespace tracewright
