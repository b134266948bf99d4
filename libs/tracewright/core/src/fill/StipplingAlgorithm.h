#pragma once

#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/stippling/StippleGenerator.h"

namespace tracewright::fill {

// Round dots of the stipple generator, one closed circle path per dot, in
// pixels of the input image (no document scale is applied).
class StipplingAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Stippling)"; }
    std::string get_description() const override { return "Generates stippled/pointillist fills"; }
};

// The dot as four cubic quarter arcs, counter-clockwise in image axes from
// its rightmost point; stroke width is the dot size.
Path stipple_circle_path(const stippling::Stipple &stipple);

}  // namespace tracewright::fill
