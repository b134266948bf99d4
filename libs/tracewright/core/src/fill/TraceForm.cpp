// The trace algorithm of the form stage: brightness outlines or centre lines
// and hatching of the dark areas.
#include <iterator>
#include <string>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/FormInput.h"
#include "fill/TraceMode.h"
#include "tracewright/fill/FormGenerationStage.h"

namespace tracewright {

// Copies the trace settings into the form the tracer takes, runs it on the input image and appends
// its paths behind those already in the context.
bool FormGenerationStage::process_trace(RenderContext &context) const
{
    const PipelineConfig::TraceConfig &trace = config_.trace;
    TraceModeConfig mode;
    mode.brightness = trace.brightness;
    mode.contrast = trace.contrast;
    mode.threshold = trace.threshold;
    // The tracer compares with exactly 1, so any other nonzero setting is brought to 1 here.
    mode.centerline = trace.centerline != 0 ? 1 : 0;
    mode.smoothing = trace.smoothing;
    mode.simplify_tolerance = trace.simplify_tolerance;
    // A mode outside 1 to 3 becomes 0, which draws no hatching.
    mode.hatch_mode = trace.hatch_mode >= 1 && trace.hatch_mode <= 3 ? trace.hatch_mode : 0;
    mode.hatch_spacing = trace.hatch_spacing;
    mode.min_hatch_length = trace.min_hatch_length;
    mode.stroke_width_mm = trace.stroke_width_mm;
    mode.min_contour_points = trace.min_contour_points;

    TraceModeResult result = generate_trace_mode(
        form_input_image(context), mode, context.metadata.width_mm, context.metadata.height_mm);
    // The paths are moved out, so from here on only the counters of the result may be read.
    context.generated_paths.insert(context.generated_paths.end(),
        std::make_move_iterator(result.paths.begin()), std::make_move_iterator(result.paths.end()));
    const std::string summary = "Generated " + rv::base::formatInteger(result.outline_count)
        + " outline paths and " + rv::base::formatInteger(result.hatch_count) + " hatch paths";
    context.record_stage_metadata(get_name(), summary);
    console::write_out("[" + get_name() + "] " + summary);
    return true;
}

}  // namespace tracewright
