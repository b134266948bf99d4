// The coherent-lines algorithm of the form stage: streamlines along the
// image's edge tangent field.
#include <iterator>
#include <string>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/FormInput.h"
#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/image/CoherentLineDrawing.h"

namespace tracewright {

bool FormGenerationStage::process_coherent_line_drawing(RenderContext &context) const
{
    image::CoherentLineDrawingResult result = image::CoherentLineDrawing::generate(form_input_image(context),
        config_.coherent_line_config, context.metadata.width_mm, context.metadata.height_mm);
    context.generated_paths.insert(context.generated_paths.end(),
        std::make_move_iterator(result.paths.begin()), std::make_move_iterator(result.paths.end()));
    // Fixed decimals with a point whatever the process locale.
    const std::string summary = "Generated " + rv::base::formatInteger(result.line_count)
        + " coherent lines, avg length=" + rv::base::formatFixedDecimals(6, result.average_length_mm) + " mm";
    context.record_stage_metadata(get_name(), summary);
    console::write_out("[" + get_name() + "] " + summary);
    return true;
}

}  // namespace tracewright
