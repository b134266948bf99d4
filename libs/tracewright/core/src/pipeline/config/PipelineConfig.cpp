/*
 * Brings a configuration into its permitted ranges and describes it as text. validate() first
 * limits the general values, then copies some of them into the settings of enabled stages, so the
 * copies are made from values already in range. The description just reads the fields, so it shows
 * the limited values only if validate() has run before.
 */
#include "tracewright/pipeline/config/PipelineConfig.h"

#include "base/NumberText.h"
#include "image/CoherentLineClamp.h"

#include <algorithm>
#include <cstdint>

namespace tracewright {

namespace {

std::string number(double value)
{
    return rv::base::formatGeneral(6, value);
}

const char *form_name(FormGenerationAlgorithm algorithm)
{
    switch (algorithm) {
    case FormGenerationAlgorithm::COHERENT_LINES:
        return "Coherent Line Drawing";
    case FormGenerationAlgorithm::SIMPLE_LINES:
        return "Simple Lines";
    case FormGenerationAlgorithm::TRACE:
        return "Trace";
    default:
        return "None";
    }
}

// Only the algorithms the description has always named; the others read "None".
const char *fill_name(FillGenerationAlgorithm algorithm)
{
    switch (algorithm) {
    case FillGenerationAlgorithm::PORTRAIT_TONES:
        return "Portrait Tones";
    case FillGenerationAlgorithm::STIPPLING:
        return "Stippling";
    case FillGenerationAlgorithm::PAINT_BY_NUMBERS:
        return "Paint-by-Numbers";
    case FillGenerationAlgorithm::HATCHING:
        return "Hatching";
    default:
        return "None";
    }
}

const char *optimization_name(int32_t algorithm)
{
    // PipelineBuilder casts the same integer to the optimizer's enum, so these codes and the
    // enumerators have to agree.
    switch (algorithm) {
    case 1:
        return "Greedy";
    case 2:
        return "OR-Tools";
    default:
        return "None";
    }
}

}  // namespace

void PipelineConfig::validate()
{
    // Written so that NaN fails the test and becomes the floor.
    if (!(stroke_width_mm >= 0.1))
        stroke_width_mm = 0.1;
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    bilateral.sigma_spatial = std::clamp(bilateral.sigma_spatial, 0.5, 10.0);
    bilateral.sigma_color = std::clamp(bilateral.sigma_color, 10.0, 200.0);
    // Out-of-range values move to the nearest limit: 1 becomes 2 and 300 becomes 256.
    num_colors = std::clamp(num_colors, 2, 256);
    preset_blend = std::clamp(preset_blend, 0.0f, 1.0f);
    layer_limit = std::clamp(layer_limit, 1, 10);
    water_stroke_width_mm = std::max(water_stroke_width_mm, 0.5);
    water_stroke_spacing_mm = std::max(water_stroke_spacing_mm, 1.0);
    multi_resolution_levels = std::clamp(multi_resolution_levels, 1, 5);

    // The blocks from here on act only for enabled features. One switched on after validation
    // still has unchecked settings until validate() runs again.
    if (enable_form_generation && form_algorithm == FormGenerationAlgorithm::COHERENT_LINES)
        image::clamp_coherent_line_config(coherent_line_config);

    // Portrait tones take the general width, replacing any width set on them. With stroke_width_mm
    // at 0.05 both end up at 0.1, because the floor above was applied first.
    if (enable_fill_generation && fill_algorithm == FillGenerationAlgorithm::PORTRAIT_TONES)
        portrait_tones.stroke_width_mm = stroke_width_mm;

    if (enable_path_culling) {
        culling.stroke_opacity = std::clamp(culling.stroke_opacity, 0.0, 1.0);
        culling.max_coverage = std::clamp(culling.max_coverage, 0.1, 2.0);
        culling.max_layers = std::max(culling.max_layers, 1);
        culling.cell_size = std::clamp(culling.cell_size, 0.1, 2.0);
        // Derived, so a width set here by a caller is overwritten at each validation with culling
        // enabled.
        culling.consolidated_width = stroke_width_mm;
    }

    if (enable_watercolor_v2) {
        // The overlap and accumulator fields below are overwritten at every validation with this
        // flag on. For the goal, 2 stays 2 and 7 becomes 3; -1 turns into 4294967295 as unsigned
        // and so also becomes 3.
        overlap_stroke_width = static_cast<float>(stroke_width_mm);
        overlap_water_strokes = enable_water_strokes;
        overlap_water_color = water_color;
        // Compared unsigned on purpose: a negative goal reads as the largest.
        overlap_optimization_goal
            = static_cast<uint32_t>(watercolor_optimization_goal) > 3u ? 3 : watercolor_optimization_goal;
        accumulator_max_opacity = 0.9f;
        accumulator_max_layers = layer_limit;
        accumulator_wet_blending = true;
        accumulator_kubelka_munk_mixing = true;
    }
}

std::string PipelineConfig::get_pipeline_description() const
{
    std::string text = "=== Pipeline Configuration ===\n";
    text += "Default Stroke Width: " + number(stroke_width_mm) + " mm\n";
    text += "Default Opacity: " + number(opacity) + "\n";
    text += "\n--- Enabled Stages ---\n";
    if (enable_bilateral_filter)
        text += "  - Bilateral Filter (spatial=" + number(bilateral.sigma_spatial)
            + ", color=" + number(bilateral.sigma_color) + ")\n";
    if (enable_color_quantization)
        text += "  - Color Quantization (" + rv::base::formatInteger(num_colors) + " colors, "
            + (use_mmcq ? "MMCQ" : "k-means") + ")\n";
    // The literal is wrapped in std::string because form_name returns a const char*, and two
    // pointers cannot be added.
    if (enable_form_generation)
        text += std::string("  - Form Generation (") + form_name(form_algorithm) + ")\n";
    if (enable_fill_generation)
        text += std::string("  - Fill Generation (") + fill_name(fill_algorithm) + ")\n";
    // The two sub-entries depend on this flag as well as their own: with watercolor v2 off,
    // enable_water_strokes adds no line.
    if (enable_watercolor_v2) {
        text += "  - Watercolor V2 Physics & Mixing\n";
        if (enable_overlap_planning)
            text += "    - Overlap Planning\n";
        if (enable_water_strokes)
            text += "    - Water Strokes\n";
    }
    if (enable_path_smoothing)
        text += "  - Path Smoothing\n";
    if (enable_path_culling)
        text += "  - Path Culling\n";
    if (enable_path_optimization)
        text += std::string("  - Path Optimization (") + optimization_name(optimization_algorithm) + ")\n";
    if (enable_svg_generation)
        text += "  - SVG Generation\n";
    if (enable_multi_resolution)
        text += "  - Multi-Resolution Processing (" + rv::base::formatInteger(multi_resolution_levels)
            + " levels)\n";
    // Printed even when form or fill is disabled; it reflects the flag that orders the two in
    // PipelineBuilder.
    text += std::string("\nRendering Order: ") + (fill_before_form ? "Fill \u2192 Form" : "Form \u2192 Fill")
        + "\n";
    text += std::string("Color Space: ") + (use_oklab ? "OKLab" : "sRGB/CIELAB") + "\n";
    return text;
}

}  // namespace tracewright
