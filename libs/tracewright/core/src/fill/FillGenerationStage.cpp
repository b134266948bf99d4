#include "tracewright/fill/FillGenerationStage.h"

#include <iterator>

#include "console/Console.h"
#include "support/Elapsed.h"
#include "support/NumberText.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/image/DetailTrace.h"
#include "tracewright/pipeline/RenderContext.h"

namespace tracewright {

namespace {

const char *const kStageName = "Fill Generation";
const char *const kDetailTraceKey = "Detail Trace";

// Appends the detail trace of the input image and records its count and time.
void add_detail_trace(RenderContext &context, const PipelineConfig &config)
{
    const auto start = support::SteadyClock::now();
    std::vector<Path> trace = image::generate_detail_trace(
        context.input_image, config.detail_trace, context.metadata.width_mm, context.metadata.height_mm);
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(trace.begin()),
        std::make_move_iterator(trace.end()));
    const double ms = support::milliseconds_since(start);
    const std::string count = support::format_integer(static_cast<int64_t>(trace.size()));
    console::write_out(
        "[Detail Trace] Generated " + count + " paths in " + support::format_general(ms) + " ms");
    // Fixed decimals with a point whatever the process locale: readers parse it.
    context.record_stage_metadata(
        kDetailTraceKey, "paths=" + count + " time_ms=" + support::format_fixed(ms, 6));
}

}  // namespace

FillGenerationStage::FillGenerationStage(FillGenerationAlgorithm algorithm, const PipelineConfig &config)
    : algorithm_(algorithm)
    , config_(config)
{ }

bool FillGenerationStage::process(RenderContext &context) const
{
    const auto start = support::SteadyClock::now();
    const auto algorithm = fill::create_fill_algorithm(algorithm_);
    if (!algorithm) {
        console::write_err("[Fill Generation] Unknown or NONE algorithm specified");
        return false;
    }
    const bool ok = algorithm->process(context, config_);
    if (ok && config_.detail_trace_enabled)
        add_detail_trace(context, config_);
    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    return ok;
}

std::string FillGenerationStage::get_name() const
{
    const auto algorithm = fill::create_fill_algorithm(algorithm_);
    return algorithm ? algorithm->get_name() : kStageName;
}

std::string FillGenerationStage::get_description() const
{
    const auto algorithm = fill::create_fill_algorithm(algorithm_);
    return algorithm ? algorithm->get_description() : "Generates color wash/fill paths";
}

bool FillGenerationStage::can_skip(const RenderContext &) const
{
    return algorithm_ == FillGenerationAlgorithm::NONE;
}

}  // namespace tracewright
