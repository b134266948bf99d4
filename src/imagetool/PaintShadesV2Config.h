#pragma once

#include <string>
#include <vector>

#include "imagetool/TableModeConfig.h"

namespace rv::imagetool {

// "Shades V2": strokes seeded by density and traced along the image's edge
// flow by the library's paint-shades V2 fill, optionally with several brushes.
class PaintShadesV2Config final : public TableModeConfig<PaintShadesV2Config, FloatInMap::AsDouble>
{
public:
    QString modeId() const override { return QStringLiteral("paint-shades-v2"); }
    QString displayName() const override { return QStringLiteral("Shades V2 (WIP can be slow)"); }
    void applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool includeWhite,
        double strokeWidthMM) const override;

    static const std::vector<ModeField<PaintShadesV2Config>> &fields();

    // The brush sizes of multiBrushSizes in mm, largest first: at most ten,
    // each limited to 0.1..100; pieces without a number are left out.
    std::vector<double> parseBrushSizes() const;

    int voronoiRelaxationSteps = 3;
    int baseSeedDensity = 1000;
    int etfSmoothingIterations = 30;
    int etfKernelSize = 5;
    float fidelityWeight = 1.0f;
    float saturationWeight = 0.0f;
    int strokeLimitOffset = 0;
    float overLimitPenalty = 50.0f;
    float edgePenaltyDiscount = 0.8f;
    float minDensityThreshold = 0.1f;
    int maxStrokeSteps = 500;
    float strokeStepSize = 1.0f;
    int numFillPasses = 3;
    bool enableWaterBlending = true;
    float waterStrokeOpacity = 0.3f;
    float waterOverlapThreshold = 0.8f;
    float waterDiffusionScale = 1.2f;
    float maxJitterPx = 2.0f;
    int baseRandomSeed = 42;
    bool useMultiBrush = false;
    std::string multiBrushSizes;  // UTF-8, comma-separated millimetres
    bool enableShadeBrushBias = true;
    float shadeBrushBiasStrength = 0.7f;
    float shadeBiasEdgeThreshold = 0.5f;
};

}  // namespace rv::imagetool
