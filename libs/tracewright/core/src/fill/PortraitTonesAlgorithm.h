#pragma once

#include "tracewright/fill/IFillAlgorithm.h"

namespace tracewright::fill {

// Tonal wash paths of the portrait tones mode, in millimetres; declines to
// fill a flat-lit image, on which tonal washes would only make blotches.
class PortraitTonesAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Portrait Tones)"; }
    std::string get_description() const override { return "Generates tonal contour washes for color fills"; }
};

}  // namespace tracewright::fill
