#pragma once

#include <string>

#include "tracewright/geometry/CornerSmoothing.h"
#include "tracewright/pipeline/config/IProcessingStage.h"

namespace tracewright {

// Rounds the corners of every generated path and planned stroke, scaled by the
// width of the brush that draws it. Only point lists change; the corners pass
// through single precision.
class PathSmoothingStage : public IProcessingStage
{
public:
    PathSmoothingStage() = default;
    explicit PathSmoothingStage(const PathSmoothingConfig &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;
    // Nothing to smooth without paths and strokes.
    bool can_skip(const RenderContext &context) const override;

    const PathSmoothingConfig &get_config() const { return config; }

private:
    PathSmoothingConfig config;
};

}  // namespace tracewright
