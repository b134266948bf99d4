/*
 * Runs the chosen line-drawing algorithm as one pipeline stage. The same enum value selects the
 * drawing routine, the stage name and the description, so a new algorithm needs a case in all
 * three switches. After drawing come the optional detail trace and then the timing, which
 * therefore covers both.
 */
#include "tracewright/fill/FormGenerationStage.h"

#include "console/Console.h"
#include "fill/DetailTraceLayer.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

FormGenerationStage::FormGenerationStage(FormGenerationAlgorithm algorithm, const PipelineConfig &config)
    : algorithm_(algorithm)
    , config_(config)
{ }

bool FormGenerationStage::process(RenderContext &context) const
{
    const auto start = support::SteadyClock::now();
    switch (algorithm_) {
    case FormGenerationAlgorithm::TRACE:
        process_trace(context);
        break;
    case FormGenerationAlgorithm::SIMPLE_LINES:
        process_simple_lines(context);
        break;
    case FormGenerationAlgorithm::COHERENT_LINES:
        process_coherent_line_drawing(context);
        break;
    // NONE has no case and ends here as well, so a caller must consult can_skip first or the stage
    // reports failure. This return comes before the detail trace and the timing, so neither is
    // added.
    default:
        console::write_err("[" + get_name() + "] Unknown algorithm");
        return false;
    }
    if (config_.detail_trace_enabled)
        add_detail_trace(context, config_);
    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    // The drawing routines hand back no result that is looked at, so a known algorithm counts as a
    // success even if it drew nothing.
    return true;
}

std::string FormGenerationStage::get_name() const
{
    switch (algorithm_) {
    case FormGenerationAlgorithm::COHERENT_LINES:
        return "Form Generation (Coherent Lines)";
    case FormGenerationAlgorithm::SIMPLE_LINES:
        return "Form Generation (Simple Lines)";
    case FormGenerationAlgorithm::TRACE:
        return "Form Generation (Trace)";
    default:
        return "Form Generation";
    }
}

std::string FormGenerationStage::get_description() const
{
    switch (algorithm_) {
    case FormGenerationAlgorithm::COHERENT_LINES:
        return "Generates flowing artistic lines using Edge Tangent Field (ETF)";
    case FormGenerationAlgorithm::SIMPLE_LINES:
        return "Generates simple edge detection lines";
    case FormGenerationAlgorithm::TRACE:
        return "Generates brightness contour lines";
    default:
        return "Generates detail/structure lines";
    }
}

bool FormGenerationStage::can_skip(const RenderContext &) const
{
    return algorithm_ == FormGenerationAlgorithm::NONE;
}

}  // namespace tracewright
