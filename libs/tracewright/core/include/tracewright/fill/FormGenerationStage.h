#pragma once

#include <string>

#include "tracewright/export.h"
#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright {

// The form of a drawing, its lines and outlines: draws with one algorithm,
// lays the detail trace over it when the configuration asks, and records
// its timing and one metadata line under its name.
class TRACEWRIGHT_API FormGenerationStage : public IProcessingStage
{
public:
    // Keeps a reference: the configuration must outlive the stage, so no
    // temporary is accepted.
    FormGenerationStage(FormGenerationAlgorithm algorithm, const PipelineConfig &config);
    FormGenerationStage(FormGenerationAlgorithm algorithm, const PipelineConfig &&config) = delete;

    // A value without an algorithm fails without touching the context.
    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;
    // Only NONE is skipped; other values without an algorithm fail the run.
    bool can_skip(const RenderContext &context) const override;

    bool process_coherent_line_drawing(RenderContext &context) const;
    bool process_simple_lines(RenderContext &context) const;
    bool process_trace(RenderContext &context) const;

private:
    FormGenerationAlgorithm algorithm_;
    const PipelineConfig &config_;
};

}  // namespace tracewright
