#pragma once

#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/path/DocumentMetadata.h"
#include "tracewright/pipeline/ProcessingPipeline.h"
#include "tracewright/pipeline/config/PipelineConfig.h"
#include "tracewright/svg/SVGBuilder.h"

namespace tracewright {

// Turns a configuration into a ready pipeline: which stages run, in a fixed
// order, and how each is set up.
class TRACEWRIGHT_API PipelineBuilder
{
public:
    // Does not validate: callers call validate first. Stages that read the
    // configuration when they run keep a reference to it, so it must stay
    // alive and unchanged until the pipeline has finished running; hence no
    // temporary is accepted. The pipeline comes back not verbose.
    static ProcessingPipeline build_from_config(const PipelineConfig &config, const Image &image,
        const DocumentMetadata &metadata, const std::vector<Color> &physical_palette);
    static ProcessingPipeline build_from_config(const PipelineConfig &&config, const Image &image,
        const DocumentMetadata &metadata, const std::vector<Color> &physical_palette)
        = delete;

    // A name of get_available_presets (exact case) builds that preset, whose
    // configuration the pipeline keeps. Any other name is reported on
    // standard error and gives an empty pipeline, which runs successfully.
    static ProcessingPipeline build_from_preset(const std::string &name, const Image &image,
        const DocumentMetadata &metadata, const std::vector<Color> &physical_palette);
    static std::vector<std::string> get_available_presets();

    // What the SVG generation stage of a pipeline writes with.
    static SVGBuilder::ExportConfig export_config_for(const PipelineConfig &config);
};

}  // namespace tracewright
