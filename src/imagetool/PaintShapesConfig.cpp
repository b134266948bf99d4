/*
 * Sets up outlines, colour quantisation and the paint-by-numbers fill from this mode's settings.
 * As in the other table-driven modes, a static table links members to their targets and applyTo
 * passes it to writeFields. Around that call applyTo sets what depends on its arguments or is
 * fixed for the mode. Outline generation is optional and is decided by a member that applyTo reads
 * directly.
 */
#include "imagetool/PaintShapesConfig.h"

#include <QDebug>

namespace rv::imagetool {

// The lambda runs once, on the first call, and the reference returned stays valid for the rest of
// the program. The enableFormGeneration row has no target, because its value also decides which
// other fields applyTo sets. A new setting without a target needs such a step too.
const std::vector<ModeField<PaintShapesConfig>> &PaintShapesConfig::fields()
{
    using Self = PaintShapesConfig;
    static const std::vector<ModeField<Self>> table = [] {
        std::vector<ModeField<Self>> rows {
            RV_MODE_FIELD(minAreaMM2, within(1.0, 500.0), paint_by_numbers.min_region_size_mm2),
            RV_MODE_FIELD(minWidthMM, within(0.1, 10.0), paint_by_numbers.min_width_mm),
            RV_MODE_FIELD(generateInfill, nullptr, paint_by_numbers.generate_infill),
            {"enableFormGeneration", &Self::enableFormGeneration},
            RV_MODE_FIELD(preserveEdges, nullptr, paint_by_numbers.preserve_edges),
            RV_MODE_FIELD(infillSpacingMM, nullptr, paint_by_numbers.infill_spacing_mm),
            RV_MODE_FIELD(smoothing, nullptr, paint_by_numbers.smoothing),
            RV_MODE_FIELD(smoothingMultiplier, within(0.0, 3.0), paint_by_numbers.smoothing_multiplier),
            RV_MODE_FIELD(cornerSmoothingRadius, within(0.0, 10.0), paint_by_numbers.corner_smoothing_radius),
            RV_MODE_FIELD(enableWaterWash, nullptr, paint_by_numbers.enable_water_washes),
            RV_MODE_FIELD(waterWashBeforeColor, nullptr, paint_by_numbers.water_wash_before_color),
            RV_MODE_FIELD(mmcqQuality, within(1.0, 30.0), paint_by_numbers.mmcq_quality),
            RV_MODE_FIELD(applyHslAdjustments, nullptr, paint_by_numbers.apply_hsl_adjustments),
            RV_MODE_FIELD(saturationMultiplier, nullptr, paint_by_numbers.saturation_multiplier),
            RV_MODE_FIELD(lightnessOffset, nullptr, paint_by_numbers.lightness_offset),
            RV_MODE_FIELD(hueRotationDegrees, nullptr, paint_by_numbers.hue_rotation_degrees),
            RV_MODE_FIELD(useVirtualPalette, nullptr, paint_by_numbers.use_virtual_palette),
            RV_MODE_FIELD(paintOpacity, nullptr, paint_by_numbers.paint_opacity),
            RV_MODE_FIELD(maxStrokes, nullptr, paint_by_numbers.max_strokes),
            RV_MODE_FIELD(hueBiasWeight, nullptr, paint_by_numbers.hue_bias_weight),
            RV_MODE_FIELD(singleStrokeThreshold, nullptr, paint_by_numbers.single_stroke_threshold),
            RV_MODE_FIELD(expandLayersForRender, nullptr, paint_by_numbers.expand_layers_for_render),
        };
        appendDetailTraceFields(rows, true);
        return rows;
    }();
    return table;
}

// Unlike the two shades modes, this one uses all the arguments, including includeWhite.
void PaintShapesConfig::applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount,
    bool includeWhite, double strokeWidthMM) const
{
    cfg.enable_form_generation = enableFormGeneration;
    // With outlines off, the form algorithm and its stroke width keep whatever cfg held before;
    // just the switch above is written.
    if (enableFormGeneration) {
        cfg.form_algorithm = tracewright::FormGenerationAlgorithm::COHERENT_LINES;
        // The outline has a fixed width of 0.25 mm, independent of strokeWidthMM, which applies to
        // the general stroke width below.
        cfg.coherent_line_config.stroke_width_mm = 0.25;
    }
    cfg.enable_fill_generation = true;
    cfg.fill_algorithm = tracewright::FillGenerationAlgorithm::PAINT_BY_NUMBERS;
    cfg.stroke_width_mm = strokeWidthMM;
    // A percentage becomes a fraction, 50 to 0.5. The fill's own paint_opacity does not follow
    // lineOpacity; it has a row in the table, fed by the paintOpacity member.
    cfg.opacity = static_cast<float>(lineOpacity) / 100.0f;
    cfg.enable_color_quantization = true;
    cfg.use_mmcq = true;
    // The colour count reaches the library twice, from the same argument.
    cfg.num_colors = colorCount;
    cfg.paint_by_numbers.palette_size = colorCount;
    writeFields(cfg, *this, fields());
    // The limit for narrow regions grows with the brush: a 3 mm stroke gives 6 mm. It is derived
    // on each call and has no setting in the table.
    cfg.paint_by_numbers.narrow_region_mm = 2.0 * strokeWidthMM;
    cfg.paint_by_numbers.compute_distance_fields = true;
    cfg.paint_by_numbers.extract_contours = true;
    // The sense is reversed between the two sides: includeWhite true means skip_white false.
    cfg.paint_by_numbers.skip_white = !includeWhite;
    // Comes after writeFields, so where both set the same field of cfg, this call has the last
    // word.
    applyBrushCornerSmoothing(cfg, strokeWidthMM);

    // The values are read back from cfg, not from the members, so the log shows the result of the
    // steps above.
    qDebug() << "=== Paint Shapes Config (IModeConfig) ===";
    qDebug() << "  palette_size:" << cfg.paint_by_numbers.palette_size;
    qDebug() << "  min_region_size_mm2:" << cfg.paint_by_numbers.min_region_size_mm2;
    qDebug() << "  generate_infill:" << cfg.paint_by_numbers.generate_infill;
    qDebug() << "  use_virtual_palette:" << cfg.paint_by_numbers.use_virtual_palette;
    qDebug() << "  enable_water_washes:" << cfg.paint_by_numbers.enable_water_washes;
    qDebug() << "  water_wash_before_color:" << cfg.paint_by_numbers.water_wash_before_color;
    qDebug() << "  skip_white:" << cfg.paint_by_numbers.skip_white;
    qDebug() << "  detail_trace_enabled:" << cfg.detail_trace_enabled;
}

}  // namespace rv::imagetool
