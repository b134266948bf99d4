#pragma once

#include <QString>

namespace rv {

// A snapshot of every setting one conversion hands to the pipeline adapter
// and the mode configurations. The conversion worker fills it from the
// backend's properties; the defaults are those of a fresh backend.
struct ConversionSettings
{
    QString renderMode;
    double strokeWidthMM = 4.0;
    int lineOpacity = 80;  // percent
    double paperWidthMM = 210.0;
    double paperHeightMM = 297.0;
    double paperMarginMM = 10.0;
    QString fillMode = QStringLiteral("shrinkToFit");
    int colorCount = 8;
    double smoothing = 1.5;
    double paintByNumbersMinAreaMM2 = 50.0;
    double paintByNumbersMinWidthMM = 1.0;
    double infillSpacingMM = 2.0;
    bool paintByNumbersGenerateInfill = true;
    bool paintByNumbersEnableFormGeneration = false;
    bool paintByNumbersPreserveEdges = true;
    float paintOpacity = 0.5f;
    int maxStrokes = 2;
    bool useVirtualPalette = true;
    float hueBiasWeight = 2.0f;
    float singleStrokeThreshold = 10.0f;
    bool expandLayersForRender = true;
    float colorMatchHueBias = 2.5f;
    float primaryBiasStrength = 0.6f;
    float redOrangeBoost = 0.4f;
    float brownPenalty = 1.8f;
    double paintV5MmcqQuality = 10.0;
    double paintV5SmoothingMultiplier = 1.0;
    double paintV5CornerSmoothingRadius = 0.0;
    bool paintV5EnableWaterWash = false;
    bool paintV5WaterWashBeforeColor = true;
    bool paintV5ApplyHslAdjustments = false;
    double saturationMultiplier = 1.0;
    double lightnessOffset = 0.0;
    double hueRotationDegrees = 0.0;
    double linesAngleDegrees = 90.0;
    double linesBrushWidthMM = 4.0;
    double linesMinStrokeLengthMM = 1.0;
    double linesMaxStrokeLengthMM = 200.0;
    double linesSpacingFactor = 1.0;
    bool includeWhite = false;
    bool linesDitheringEnabled = false;
    QString linesDitheringAlgorithm = QStringLiteral("floyd-steinberg");
    bool paintShadesEnableTonalSubdivision = true;
    int paintShadesMaxSubdivisionLevels = 8;
    int paintShadesOpacityCurve = 3;
    bool paintShadesEnableAntiBanding = true;
    double paintShadesSoftEdgeBlurRadius = 1.5;
    bool paintShadesEnableWaterWash = true;
    bool paintShadesWaterWashBeforeColor = true;
    double paintShadesMinAreaMM2 = 20.0;
    double paintShadesSmoothingMultiplier = 1.0;
    bool paintShadesGenerateInfill = true;
    bool paintShadesEnableOverlapDetail = false;
    double paintShadesDetailWidthMM = 3.0;
    bool paintShadesEnableMultiscaleEdges = true;
    double paintShadesDetailMinContrast = 10.0;
    bool paintShadesEnableFeatureImportance = true;
    bool paintShadesFillAcuteCorners = true;
    bool paintShadesUseFlowAlignedInfill = false;
    bool paintShadesUseHertzmannMode = true;
    double paintShadesHertzmannMinStrokeMM = 4.0;
    double paintShadesHertzmannMaxStrokeMM = 75.0;
    int paintShadesHertzmannNumScales = 3;
    double paintShadesHertzmannScaleFactor = 2.0;
    double paintShadesHertzmannGridFactor = 2.0;
    double strokeOverlapMM = 0.0;  // a fraction of the stroke width, -1..0.9
    int paintShadesV2VoronoiRelaxationSteps = 3;
    int paintShadesV2BaseSeedDensity = 1000;
    int paintShadesV2EtfSmoothingIterations = 30;
    double paintShadesV2FidelityWeight = 1.0;
    double paintShadesV2SaturationWeight = 0.0;
    double paintShadesV2MinDensityThreshold = 0.1;
    int paintShadesV2StrokeLimitOffset = 0;
    double paintShadesV2OverLimitPenalty = 50.0;
    bool paintShadesV2UseMultiBrush = false;
    QString paintShadesV2MultiBrushSizes;
    bool paintShadesV2EnableWaterBlending = true;
    int paintShadesV2NumFillPasses = 3;
    double paintShadesV2WaterStrokeOpacity = 0.3;
    bool groupByColor = true;
    bool includeMetadata = true;
    QString lineCap = QStringLiteral("butt");
    QString lineJoin = QStringLiteral("miter");
    bool sortByLightness = false;
    bool detailTraceEnabled = false;  // the worker draws its own detail trace
    int detailTraceStrategy = 0;
    double detailTraceStrokeWidthMM = 0.7;
    double detailTraceMinPathLengthMM = 2.0;
    double detailTraceDogSigma1 = 1.0;
    double detailTraceDogSigma2 = 3.0;
    int detailTraceBlockSize = 11;
    double detailTraceThresholdC = 2.0;
    double detailTraceLineLengthPx = 10.0;
    double detailTraceSmoothingEpsilon = 1.0;
    int detailTraceSmoothingIterations = 2;
    int detailTraceWhiteThreshold = 254;
    bool detailTraceEnableWhiteDilation = false;
};

}  // namespace rv
