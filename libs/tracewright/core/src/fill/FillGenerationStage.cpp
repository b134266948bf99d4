/*
 * Runs the chosen fill algorithm as one pipeline stage. Name, description and processing each ask
 * the factory for the algorithm, and each handles a null answer in its own way: the texts fall
 * back to general ones, while processing fails.
 */
#include "fill/FillGenerationStage.h"

#include "console/Console.h"
#include "fill/DetailTraceLayer.h"
#include "support/Elapsed.h"
#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

namespace {

const char *const kStageName = "Fill Generation";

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
    // Recorded for a failed algorithm too, and the time includes the detail trace. Only the early
    // return above, with no algorithm at all, leaves no timing.
    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    return ok;
}

std::string FillGenerationStage::get_name() const
{
    const auto algorithm = fill::create_fill_algorithm(algorithm_);
    // The fallback keeps the stage nameable for NONE, where there is no object to ask.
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
