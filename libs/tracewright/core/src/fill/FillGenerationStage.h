#pragma once

#include <string>

#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright {

// The colour fill of a drawing: makes its fill algorithm afresh on every call,
// lays the detail trace over a successful fill when the configuration asks,
// and records its timing under the algorithm's name.
class FillGenerationStage : public IProcessingStage
{
public:
    // Keeps a reference: the configuration must outlive the stage, so no
    // temporary is accepted.
    FillGenerationStage(FillGenerationAlgorithm algorithm, const PipelineConfig &config);
    FillGenerationStage(FillGenerationAlgorithm algorithm, const PipelineConfig &&config) = delete;

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;
    // Only NONE is skipped; other values without an algorithm fail the run.
    bool can_skip(const RenderContext &context) const override;

private:
    FillGenerationAlgorithm algorithm_;
    const PipelineConfig &config_;
};

}  // namespace tracewright
