#pragma once

#include <string>

#include "tracewright/geometry/PathCullingEngine.h"
#include "tracewright/pipeline/config/IProcessingStage.h"

namespace tracewright {

// Drops the generated paths that would add little paint on paper (and may give
// the survivors one width); planned strokes are left alone.
class PathCullingStage : public IProcessingStage
{
public:
    PathCullingStage() = default;
    explicit PathCullingStage(const path::PathCullingConfig &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;
    // Nothing to cull without paths.
    bool can_skip(const RenderContext &context) const override;

    const path::PathCullingConfig &get_config() const { return config; }

private:
    path::PathCullingConfig config;
};

}  // namespace tracewright
