#pragma once

#include <vector>

#include "imagetool/TableModeConfig.h"

namespace rv::imagetool {

// "Paint Shades": colour regions built up from translucent layers by the
// library's paint-shades fill.
class PaintShadesConfig final : public TableModeConfig<PaintShadesConfig, FloatInMap::AsFloat>
{
public:
    QString modeId() const override { return QStringLiteral("paint-shades"); }
    QString displayName() const override { return QStringLiteral("Paint Shades"); }
    void applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool includeWhite,
        double strokeWidthMM) const override;

    static const std::vector<ModeField<PaintShadesConfig>> &fields();

    bool enableTonalSubdivision = true;
    int maxSubdivisionLevels = 8;
    int opacityCurve = 3;
    bool enableAntiBanding = true;  // also switches the soft edges
    double softEdgeBlurRadius = 1.5;
    bool enableWaterWash = true;
    bool waterWashBeforeColor = true;
    double minAreaMM2 = 20.0;
    double smoothingMultiplier = 1.0;
    bool generateInfill = true;
    bool enableOverlapDetail = false;
    double detailWidthMM = 3.0;
    bool enableMultiscaleEdges = true;
    double detailMinContrast = 10.0;
    bool enableFeatureImportance = true;
    bool fillAcuteCorners = true;
    bool useFlowAlignedInfill = false;
    bool useHertzmannMode = true;
    double hertzmannMinStrokeMM = 4.0;
    double hertzmannMaxStrokeMM = 75.0;
    int hertzmannNumScales = 3;
    double hertzmannScaleFactor = 2.0;
    double hertzmannGridFactor = 2.0;
    // A fraction of the stroke width, not a percentage: 0.5 overlaps
    // neighbouring infill strokes by half a width, a negative value leaves a gap.
    double overlapPercent = 0.0;
};

}  // namespace rv::imagetool
