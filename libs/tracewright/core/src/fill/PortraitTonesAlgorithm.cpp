/*
 * Runs the portrait tones mode as a pipeline step, but only after a lighting check on the same
 * input image. A flat-lit image ends the step with a console warning; otherwise the generated
 * paths are appended to the context and their number is logged and recorded as stage metadata.
 */
#include "fill/PortraitTonesAlgorithm.h"

#include <iterator>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/FormInput.h"
#include "image/LightingAnalysis.h"
#include "tracewright/modes/PortraitTonesMode.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright::fill {

bool PortraitTonesAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    const std::string name = get_name();
    const Image &image = form_input_image(context);

    image::LightingAnalysisConfig lighting;
    lighting.std_dev_threshold = 30.0;
    lighting.enabled = true;
    const image::LightingAnalysisResult analysis = image::LightingAnalysis::analyze_lighting(image, lighting);
    if (analysis.is_flat_lit) {
        console::write_out("[" + name + "] WARNING: Flat lighting detected (std_dev="
            + rv::base::formatGeneral(6, analysis.std_dev) + "). Skipping tonal fill to prevent artifacts.");
        // Returns true just as after a fill, but adds no paths and records no stage metadata.
        return true;
    }

    PortraitTonesResult result = generate_portrait_tones(image, context.physical_palette,
        config.portrait_tones, context.metadata.width_mm, context.metadata.height_mm);
    const size_t count = result.paths.size();
    // Appended, so paths already in the context stay in front.
    context.generated_paths.insert(context.generated_paths.end(),
        std::make_move_iterator(result.paths.begin()), std::make_move_iterator(result.paths.end()));

    const std::string message
        = "Generated " + rv::base::formatInteger(static_cast<int64_t>(count)) + " tonal wash paths";
    context.record_stage_metadata(name, message);
    console::write_out("[" + name + "] " + message);
    return true;
}

}  // namespace tracewright::fill
