#pragma once

#include "tracewright/fill/IFillAlgorithm.h"

namespace tracewright::fill {

// Paints the image as a stack of translucent layers over a paint-by-numbers
// decomposition on the virtual palette: per region its outlines along the
// visible colour edges, painterly base strokes and darker tonal levels; then
// water washes, detail lines, bleed across soft boundaries and the base
// infill. Paths stay in pixels of the processed image; widths are millimetres.
class PaintShadesAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override;
    std::string get_description() const override
    {
        return "Generates gradient-optimized fills with tonal subdivision";
    }
};

}  // namespace tracewright::fill
