#include "imagetool/PictorineConversion.h"

#include "base/Hex.h"

#include <QDebug>

#include "tracewright/image/ImageAdjustments.h"

namespace rv::pictorine {

namespace {

constexpr uint8_t kWhiteThreshold = 240;

// Two hexadecimal digits at `at`; -1 for anything else (a sign, "0x", a blank).
int hexPair(const QString &text, int at)
{
    const int high = rv::base::hexDigitValue(text.at(at).unicode());
    const int low = rv::base::hexDigitValue(text.at(at + 1).unicode());
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

ConversionSettings conversionSettingsFor(const PictorineSettings &s)
{
    ConversionSettings c;
    c.renderMode = s.renderMode;
    c.strokeWidthMM = s.strokeWidthMM;
    c.lineOpacity = s.lineOpacity;
    c.paperWidthMM = s.paperWidthMM;
    c.paperHeightMM = s.paperHeightMM;
    c.paperMarginMM = layoutMarginMM(s);
    c.fillMode = s.fillMode;
    c.colorCount = s.colorCount;
    c.paintByNumbersMinAreaMM2 = s.paintByNumbersMinAreaMM2;
    c.paintByNumbersMinWidthMM = s.paintByNumbersMinWidthMM;
    c.paintByNumbersGenerateInfill = s.paintByNumbersGenerateInfill;
    c.paintByNumbersEnableFormGeneration = s.paintByNumbersEnableFormGeneration;
    c.paintByNumbersPreserveEdges = s.paintByNumbersPreserveEdges;
    c.colorMatchHueBias = float(s.colorMatchHueBias);
    c.primaryBiasStrength = float(s.primaryBiasStrength);
    c.redOrangeBoost = float(s.redOrangeBoost);
    c.brownPenalty = float(s.brownPenalty);
    c.paintV5MmcqQuality = s.paintV5MmcqQuality;
    c.paintV5SmoothingMultiplier = s.paintV5SmoothingMultiplier;
    c.paintV5CornerSmoothingRadius = s.paintV5CornerSmoothingRadius;
    c.paintV5EnableWaterWash = s.paintV5EnableWaterWash;
    c.paintV5WaterWashBeforeColor = s.paintV5WaterWashBeforeColor;
    c.paintV5ApplyHslAdjustments = s.paintV5ApplyHslAdjustments;
    c.saturationMultiplier = s.saturationMultiplier;
    c.lightnessOffset = s.lightnessOffset;
    c.hueRotationDegrees = s.hueRotationDegrees;
    c.linesAngleDegrees = s.linesAngleDegrees;
    c.linesBrushWidthMM = s.linesBrushWidthMM;
    c.linesMinStrokeLengthMM = s.linesMinStrokeLengthMM;
    c.linesMaxStrokeLengthMM = s.linesMaxStrokeLengthMM;
    c.linesSpacingFactor = 1.0;
    c.includeWhite = s.includeWhite;
    c.linesDitheringEnabled = s.linesDitheringEnabled;
    c.linesDitheringAlgorithm = s.linesDitheringAlgorithm;
    c.paintShadesEnableTonalSubdivision = s.paintShadesEnableTonalSubdivision;
    c.paintShadesMaxSubdivisionLevels = s.paintShadesMaxSubdivisionLevels;
    c.paintShadesOpacityCurve = s.paintShadesOpacityCurve;
    c.paintShadesEnableAntiBanding = s.paintShadesEnableAntiBanding;
    c.paintShadesSoftEdgeBlurRadius = s.paintShadesSoftEdgeBlurRadius;
    c.paintShadesEnableWaterWash = s.paintShadesEnableWaterWash;
    c.paintShadesWaterWashBeforeColor = s.paintShadesWaterWashBeforeColor;
    c.paintShadesMinAreaMM2 = s.paintShadesMinAreaMM2;
    c.paintShadesSmoothingMultiplier = s.paintShadesSmoothingMultiplier;
    c.paintShadesGenerateInfill = s.paintShadesGenerateInfill;
    c.paintShadesEnableOverlapDetail = s.paintShadesEnableOverlapDetail;
    c.paintShadesDetailWidthMM = s.paintShadesDetailWidthMM;
    c.paintShadesEnableMultiscaleEdges = s.paintShadesEnableMultiscaleEdges;
    c.paintShadesDetailMinContrast = s.paintShadesDetailMinContrast;
    c.paintShadesEnableFeatureImportance = s.paintShadesEnableFeatureImportance;
    c.paintShadesFillAcuteCorners = s.paintShadesFillAcuteCorners;
    c.paintShadesUseFlowAlignedInfill = s.paintShadesUseFlowAlignedInfill;
    c.paintShadesUseHertzmannMode = s.paintShadesUseHertzmannMode;
    c.paintShadesHertzmannMinStrokeMM = s.paintShadesHertzmannMinStrokeMM;
    c.paintShadesHertzmannMaxStrokeMM = s.paintShadesHertzmannMaxStrokeMM;
    c.paintShadesHertzmannNumScales = s.paintShadesHertzmannNumScales;
    c.paintShadesHertzmannScaleFactor = s.paintShadesHertzmannScaleFactor;
    c.paintShadesHertzmannGridFactor = s.paintShadesHertzmannGridFactor;
    c.strokeOverlapMM = s.strokeOverlapMM;
    c.paintShadesV2VoronoiRelaxationSteps = s.paintShadesV2VoronoiRelaxationSteps;
    c.paintShadesV2BaseSeedDensity = s.paintShadesV2BaseSeedDensity;
    c.paintShadesV2EtfSmoothingIterations = s.paintShadesV2EtfSmoothingIterations;
    c.paintShadesV2FidelityWeight = s.paintShadesV2FidelityWeight;
    c.paintShadesV2SaturationWeight = s.paintShadesV2SaturationWeight;
    c.paintShadesV2MinDensityThreshold = s.paintShadesV2MinDensityThreshold;
    c.paintShadesV2StrokeLimitOffset = s.paintShadesV2StrokeLimitOffset;
    c.paintShadesV2OverLimitPenalty = s.paintShadesV2OverLimitPenalty;
    c.paintShadesV2UseMultiBrush = s.paintShadesV2UseMultiBrush;
    c.paintShadesV2MultiBrushSizes = s.paintShadesV2MultiBrushSizes;
    c.paintShadesV2EnableWaterBlending = s.paintShadesV2EnableWaterBlending;
    c.paintShadesV2NumFillPasses = s.paintShadesV2NumFillPasses;
    c.paintShadesV2WaterStrokeOpacity = s.paintShadesV2WaterStrokeOpacity;
    c.groupByColor = s.groupByColor;
    c.includeMetadata = s.includeMetadata;
    c.lineCap = s.lineCap;
    c.lineJoin = s.lineJoin;
    c.sortByLightness = s.sortByLightness;
    c.detailTraceEnabled = false;
    c.detailTraceStrategy = s.detailTraceStrategy;
    c.detailTraceStrokeWidthMM = s.detailTraceStrokeWidthMM;
    c.detailTraceMinPathLengthMM = s.detailTraceMinPathLengthMM;
    c.detailTraceDogSigma1 = s.detailTraceDogSigma1;
    c.detailTraceDogSigma2 = s.detailTraceDogSigma2;
    c.detailTraceBlockSize = s.detailTraceBlockSize;
    c.detailTraceThresholdC = s.detailTraceThresholdC;
    c.detailTraceLineLengthPx = s.detailTraceLineLengthPx;
    c.detailTraceSmoothingEpsilon = s.detailTraceSmoothingEpsilon;
    c.detailTraceSmoothingIterations = s.detailTraceSmoothingIterations;
    c.detailTraceWhiteThreshold = s.detailTraceWhiteThreshold;
    c.detailTraceEnableWhiteDilation = s.detailTraceEnableWhiteDilation;
    return c;
}

std::optional<tracewright::Color> parseSubstituteColor(const QString &text)
{
    if (!text.startsWith(QLatin1Char('#')) || text.size() < 7)
        return std::nullopt;
    const int red = hexPair(text, 1);
    const int green = hexPair(text, 3);
    const int blue = hexPair(text, 5);
    if (red < 0 || green < 0 || blue < 0)
        return std::nullopt;
    return tracewright::Color {uint8_t(red), uint8_t(green), uint8_t(blue), 255};
}

bool substituteWhite(
    tracewright::Image &image, std::vector<tracewright::Color> &palette, const PictorineSettings &settings)
{
    qDebug() << "m_includeWhite:" << settings.includeWhite
             << ", m_whiteSubstituteColor:" << settings.whiteSubstituteColor;
    if (!settings.includeWhite || settings.whiteSubstituteColor.isEmpty()) {
        qDebug() << "NOT applying white substitution (includeWhite=" << settings.includeWhite << ")";
        return false;
    }
    qDebug() << "Applying white substitution because includeWhite=true";
    const std::optional<tracewright::Color> color = parseSubstituteColor(settings.whiteSubstituteColor);
    if (!color)
        return false;
    qDebug() << "White substitute color: RGB(" << int(color->r) << "," << int(color->g) << ","
             << int(color->b) << ")";

    tracewright::WhiteSubstituteConfig config;
    config.substitute_color = *color;
    config.white_threshold = kWhiteThreshold;
    config.enabled = true;
    image = tracewright::apply_white_substitute(image, config);

    int replaced = 0;
    for (tracewright::Color &entry : palette) {
        if (tracewright::is_white_color(entry, kWhiteThreshold)) {
            entry = *color;
            ++replaced;
        }
    }
    qDebug() << "Replaced" << replaced << "white colors in palette";
    return true;
}

}  // namespace rv::pictorine
