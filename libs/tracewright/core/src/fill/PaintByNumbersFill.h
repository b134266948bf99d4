#pragma once

#include "tracewright/fill/IFillAlgorithm.h"
#include "tracewright/modes/PaintByNumbersV5.h"

namespace tracewright::fill {

// Flat regions of the physical palette: outlines and infill lines of every
// colour region, optionally with faint water washes along the outlines.
// Paths stay in pixels of the processed image; widths are millimetres.
class PaintByNumbersAlgorithm final : public IFillAlgorithm
{
public:
    bool process(RenderContext &context, const PipelineConfig &config) const override;
    std::string get_name() const override { return "Fill Generation (Paint-by-Numbers)"; }
    std::string get_description() const override { return "Generates region-based color fills"; }
};

// The mode's settings for one run of the algorithm on an image `image_width`
// pixels wide that covers width_mm × height_mm.
modes::PaintByNumbersV5Config paint_by_numbers_mode_config(const PipelineConfig &config,
    const std::vector<Color> &palette, double width_mm, double height_mm, int image_width);

// The drawable paths of a decomposition: outlines, then infill lines, then
// (when switched on) the water washes, whose count is kept apart.
struct PaintByNumbersPaths
{
    std::vector<Path> paths;
    size_t water_washes = 0;
};
PaintByNumbersPaths paint_by_numbers_paths(
    const modes::PaintByNumbersV5Result &result, const PipelineConfig &config);

}  // namespace tracewright::fill
