/*
 * Fills two groups of settings in the caller's pipeline configuration, overwriting what was there,
 * without range checks or state of its own.
 */
#include "imagetool/ModeFields.h"

namespace rv::imagetool {

void applyColorMatchBias(tracewright::PipelineConfig &cfg, double hueBias, double primaryBiasStrength,
    double redOrangeBoost, double brownPenalty)
{
    tracewright::PaletteBiasConfig &bias = cfg.palette_bias;
    bias.use_hue_biased_distance = true;
    bias.hue_bias_weight = static_cast<float>(hueBias);
    bias.preferred_bias_factor = static_cast<float>(primaryBiasStrength);
    bias.red_slot6_factor = static_cast<float>(redOrangeBoost);
    bias.red_slot0_factor = static_cast<float>(brownPenalty);
}

void applyBrushCornerSmoothing(tracewright::PipelineConfig &cfg, double strokeWidthMM)
{
    cfg.enable_path_smoothing = true;
    // The limit itself counts as narrow: 3 mm gives a radius of 3, while 4 mm gives 2.
    cfg.smoothing.base_radius = strokeWidthMM <= 3.0 ? strokeWidthMM : strokeWidthMM * 0.5;
    cfg.smoothing.width_factor = 0.0;
    cfg.smoothing.max_radius_ratio = 1.0;
}

}  // namespace rv::imagetool
