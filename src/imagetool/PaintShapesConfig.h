/*
 * Declares the settings of the paint-shapes mode with their defaults, together with the table that
 * describes them and the applyTo that carries them into a pipeline configuration.
 */
#pragma once

#include <vector>

#include "imagetool/TableModeConfig.h"

namespace rv::imagetool {

// "Paint Shapes": the image quantised to a palette, cut into colour regions,
// each outlined and filled by the library's paint-by-numbers fill.
class PaintShapesConfig final : public TableModeConfig<PaintShapesConfig, FloatInMap::AsFloat>
{
public:
    // The registry files the prototype under this id and names it in its fixed presentation order,
    // so a change here must be made there too.
    QString modeId() const override { return QStringLiteral("paint-by-numbers-v5"); }
    QString displayName() const override { return QStringLiteral("Paint Shapes"); }
    void applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool includeWhite,
        double strokeWidthMM) const override;

    static const std::vector<ModeField<PaintShapesConfig>> &fields();

    double minAreaMM2 = 50.0;
    double minWidthMM = 1.0;
    bool generateInfill = true;
    // Off by default; when on, applyTo also selects the coherent-lines algorithm for the outlines.
    bool enableFormGeneration = false;
    bool preserveEdges = true;
    double infillSpacingMM = 2.0;
    double smoothing = 1.5;
    double smoothingMultiplier = 1.0;
    double cornerSmoothingRadius = 0.0;
    bool enableWaterWash = false;
    bool waterWashBeforeColor = true;
    double mmcqQuality = 10.0;
    bool applyHslAdjustments = false;
    double saturationMultiplier = 1.0;
    double lightnessOffset = 0.0;
    double hueRotationDegrees = 0.0;
    bool useVirtualPalette = true;
    // A fraction, separate from the lineOpacity percentage given to applyTo.
    float paintOpacity = 0.5f;
    int maxStrokes = 2;
    float hueBiasWeight = 2.0f;
    float singleStrokeThreshold = 10.0f;
    bool expandLayersForRender = true;
};

}  // namespace rv::imagetool
