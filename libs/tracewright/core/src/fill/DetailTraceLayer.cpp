/*
 * Generates the detail trace from the input image, appends its paths to those already in the
 * context, and reports count and time to both the console and the stage metadata.
 */
#include "fill/DetailTraceLayer.h"

#include <iterator>
#include <string>
#include <vector>

#include "base/NumberText.h"
#include "console/Console.h"
#include "support/Elapsed.h"
#include "tracewright/image/DetailTrace.h"

namespace tracewright {

void add_detail_trace(RenderContext &context, const PipelineConfig &config)
{
    const auto start = support::SteadyClock::now();
    std::vector<Path> trace = image::generate_detail_trace(
        context.input_image, config.detail_trace, context.metadata.width_mm, context.metadata.height_mm);
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(trace.begin()),
        std::make_move_iterator(trace.end()));
    // Taken after the append, so the time covers generating and moving the paths.
    const double ms = support::milliseconds_since(start);
    // Moving the paths out leaves the vector's length unchanged, so the count is still right here.
    const std::string count = rv::base::formatInteger(static_cast<int64_t>(trace.size()));
    console::write_out(
        "[Detail Trace] Generated " + count + " paths in " + rv::base::formatGeneral(6, ms) + " ms");
    // Fixed decimals with a point whatever the process locale: readers parse it.
    context.record_stage_metadata(
        "Detail Trace", "paths=" + count + " time_ms=" + rv::base::formatFixedDecimals(6, ms));
}

}  // namespace tracewright
