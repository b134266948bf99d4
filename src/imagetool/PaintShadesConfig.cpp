/*
 * Turns the settings of this mode into a pipeline configuration. The static table pairs members
 * with their targets, and applyTo hands it to writeFields between two groups of direct
 * assignments. Those assignments cover what the table cannot: the fill choice and the values
 * derived from the call's arguments, such as opacity, palette size and infill spacing. The corner
 * smoothing and the log come last, when the other values are in place.
 */
#include "imagetool/PaintShadesConfig.h"

#include <algorithm>

#include <QDebug>

namespace rv::imagetool {

// The table is built by the lambda on the first call and shared by all later ones. It holds member
// pointers, not values, so one table serves every instance. A row gives a name, a member, optional
// limits and optionally a writer into the pipeline configuration; a row without a writer needs its
// own step in applyTo.
const std::vector<ModeField<PaintShadesConfig>> &PaintShadesConfig::fields()
{
    using Self = PaintShadesConfig;
    static const std::vector<ModeField<Self>> table = [] {
        std::vector<ModeField<Self>> rows {
            RV_MODE_FIELD(enableTonalSubdivision, nullptr, paint_shades.enable_tonal_subdivision),
            RV_MODE_FIELD(maxSubdivisionLevels, nullptr, paint_shades.max_subdivision_levels),
            RV_MODE_FIELD(opacityCurve, nullptr, paint_shades.opacity_curve),
            {"enableAntiBanding", &Self::enableAntiBanding, nullptr,
                [](tracewright::PipelineConfig &cfg, const Self &mode) {
                    // One setting drives two library switches, which a plain row with a single
                    // target cannot express. A change to either assignment separates the soft
                    // edges from the anti-banding.
                    cfg.paint_shades.enable_anti_banding = mode.enableAntiBanding;
                    cfg.paint_shades.enable_soft_edges = mode.enableAntiBanding;
                }},
            {"softEdgeBlurRadius", &Self::softEdgeBlurRadius, nullptr,
                [](tracewright::PipelineConfig &cfg, const Self &mode) {
                    // The member is a double, and the explicit cast marks the narrowing to float
                    // as intended.
                    cfg.paint_shades.soft_edge_blur_radius_mm = static_cast<float>(mode.softEdgeBlurRadius);
                }},
            RV_MODE_FIELD(enableWaterWash, nullptr, paint_shades.enable_water_washes),
            RV_MODE_FIELD(waterWashBeforeColor, nullptr, paint_shades.water_wash_before_color),
            RV_MODE_FIELD(minAreaMM2, within(4.0, 200.0), paint_shades.min_region_size_mm2),
            RV_MODE_FIELD(smoothingMultiplier, nullptr, paint_shades.smoothing_multiplier),
            RV_MODE_FIELD(generateInfill, nullptr, paint_shades.generate_infill),
            RV_MODE_FIELD(enableOverlapDetail, nullptr, paint_shades.enable_overlap_detail),
            RV_MODE_FIELD(detailWidthMM, within(1.0, 8.0), paint_shades.detail_width_mm),
            RV_MODE_FIELD(enableMultiscaleEdges, nullptr, paint_shades.enable_multiscale_edges),
            RV_MODE_FIELD(detailMinContrast, nullptr, paint_shades.detail_min_contrast),
            RV_MODE_FIELD(enableFeatureImportance, nullptr, paint_shades.enable_feature_importance),
            RV_MODE_FIELD(fillAcuteCorners, nullptr, paint_shades.fill_acute_corners),
            RV_MODE_FIELD(useFlowAlignedInfill, nullptr, paint_shades.use_flow_aligned_infill),
            RV_MODE_FIELD(useHertzmannMode, nullptr, paint_shades.use_hertzmann_mode),
            RV_MODE_FIELD(hertzmannMinStrokeMM, nullptr, paint_shades.hertzmann_min_stroke_mm),
            RV_MODE_FIELD(hertzmannMaxStrokeMM, nullptr, paint_shades.hertzmann_max_stroke_mm),
            RV_MODE_FIELD(hertzmannNumScales, nullptr, paint_shades.hertzmann_num_scales),
            RV_MODE_FIELD(hertzmannScaleFactor, nullptr, paint_shades.hertzmann_scale_factor),
            RV_MODE_FIELD(hertzmannGridFactor, nullptr, paint_shades.hertzmann_grid_factor),
            // Becomes the infill spacing, with the stroke width.
            {"overlapPercent", &Self::overlapPercent},
        };
        // The flag is true here and false in the V2 mode, whose validate leaves the detail-trace
        // fields alone.
        appendDetailTraceFields(rows, true);
        return rows;
    }();
    return table;
}

// The unnamed bool is includeWhite, which this mode ignores. The object itself is not changed, so
// the same settings can be applied to several configurations.
void PaintShadesConfig::applyTo(
    tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool, double strokeWidthMM) const
{
    // A percentage becomes a fraction: 35 gives 0.35. The cast and the float divisor avoid an
    // integer division, which would turn 35 into 0.
    const float opacity = static_cast<float>(lineOpacity) / 100.0f;
    cfg.fill_algorithm = tracewright::FillGenerationAlgorithm::PAINT_SHADES;
    cfg.enable_form_generation = false;
    cfg.enable_fill_generation = true;
    cfg.stroke_width_mm = strokeWidthMM;
    cfg.opacity = opacity;
    writeFields(cfg, *this, fields());
    cfg.paint_shades.layer_opacity = opacity;
    cfg.paint_shades.brush_width_mm = strokeWidthMM;
    // From strokes overlapping by 0.9 of a width to a gap of one width.
    const double overlap = std::clamp(overlapPercent, -1.0, 0.9);
    // With a 2 mm stroke, an overlap of 0.25 gives a spacing of 1.5 mm, 0.9 gives 0.2 mm and -1
    // gives 4 mm. The upper limit keeps the spacing above zero for a positive stroke width; an
    // overlap of 1 would make it zero.
    cfg.paint_shades.infill_spacing_mm = (1.0 - overlap) * strokeWidthMM;
    cfg.paint_shades.palette_size = colorCount;
    // Called after writeFields, so a value it sets in cfg takes precedence over one from the
    // table.
    applyBrushCornerSmoothing(cfg, strokeWidthMM);

    qDebug() << "=== Paint Shades Config (IModeConfig) ===";
    qDebug() << "  palette_size:" << cfg.paint_shades.palette_size;
    qDebug() << "  enable_tonal_subdivision:" << cfg.paint_shades.enable_tonal_subdivision;
    qDebug() << "  enable_water_washes:" << cfg.paint_shades.enable_water_washes;
    qDebug() << "  min_region_size_mm2:" << cfg.paint_shades.min_region_size_mm2;
    qDebug() << "  smoothing_multiplier:" << cfg.paint_shades.smoothing_multiplier;
    qDebug() << "  generate_infill:" << cfg.paint_shades.generate_infill;
    qDebug() << "  use_flow_aligned_infill:" << cfg.paint_shades.use_flow_aligned_infill;
    qDebug() << "  use_hertzmann_mode:" << cfg.paint_shades.use_hertzmann_mode;
    qDebug() << "  layer_opacity:" << cfg.paint_shades.layer_opacity;
    qDebug() << "  stroke_width_mm:" << cfg.stroke_width_mm;
    // This is the member as set, before the limit: an overlap of 1.2 is logged as 1.2, while the
    // spacing beside it was computed from 0.9.
    qDebug() << "  overlap_percent:" << overlapPercent
             << "-> infill_spacing_mm:" << cfg.paint_shades.infill_spacing_mm;
    qDebug() << "  detail_trace_enabled:" << cfg.detail_trace_enabled;
}

}  // namespace rv::imagetool
