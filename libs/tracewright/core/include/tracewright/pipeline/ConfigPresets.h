#pragma once

#include "tracewright/export.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright {

// Named starting configurations. Each starts from the defaults, sets its own
// fields and validates; a preset built on another one validates again after
// its own changes.
class TRACEWRIGHT_API ConfigPresets
{
public:
    static PipelineConfig minimal();
    static PipelineConfig watercolor_portrait_v2();
    static PipelineConfig watercolor_portrait_v2_max_palette();
    static PipelineConfig watercolor_portrait_v2_min_strokes();
    static PipelineConfig watercolor_portrait_v2_max_smoothness();
    static PipelineConfig stippling();
    static PipelineConfig stippling_high_detail();
    static PipelineConfig simple_lines();
    static PipelineConfig coherent_lines();
    static PipelineConfig paint_by_numbers();
    static PipelineConfig portrait_tones();
    static PipelineConfig watercolor_portrait();
    static PipelineConfig watercolor_layers();
    static PipelineConfig paint_by_numbers_v5();
    static PipelineConfig tonal_contour();
    static PipelineConfig lines();
    static PipelineConfig tinted_lines();
    static PipelineConfig solid_lines();
    static PipelineConfig spiral();
    static PipelineConfig squares();
    static PipelineConfig trace();
    static PipelineConfig paint_shades();
};

}  // namespace tracewright
