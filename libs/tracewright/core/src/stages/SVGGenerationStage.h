#pragma once

#include <string>

#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/svg/SVGBuilder.h"

namespace tracewright {

// Writes the context's paths as the final SVG and, when a fill split the
// drawing by brush width, one SVG per brush. Times itself.
class SVGGenerationStage : public IProcessingStage
{
public:
    // The writer's own defaults, not those of a pipeline configuration.
    SVGGenerationStage() = default;
    explicit SVGGenerationStage(const SVGBuilder::ExportConfig &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;
    // Nothing to write without paths.
    bool can_skip(const RenderContext &context) const override;

    const SVGBuilder::ExportConfig &export_config() const { return config; }

private:
    SVGBuilder::ExportConfig config;
};

}  // namespace tracewright
