#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The one table of the image tool's writable properties. From it come the
// plain value struct a conversion copies as its snapshot (PictorineSettings),
// the backend's getters and setters with their accepted values and
// follow-ups, and the table the setter test walks. The Q_PROPERTY lines and
// the change signals are written out in PictorineBackend.h (moc reads them
// there); a setter whose signal is missing does not compile, and the setter
// test checks every property line against this table.
//
// Columns: type, property, property with a capital first letter (the setter
// is "set" + this), default, accepted values, behaviour:
//   Plain    stored, then the change signal with the new value
//   Grid     Plain, then the pixel grid is recomputed
//   Preview  Plain, then the preview timer restarts while an image is loaded
//   NoArg    stored, then the change signal without an argument
//   Own      setter written by hand
//   OwnPath  getter and setter written by hand (the text is shared with workers)
//
// Accepted values: Any, Above(x) (greater than x), AtLeast(x), Range(a, b)
// and Odd(a, b) (odd numbers from a to b), all inclusive. A double that is
// not a number is refused by every setter.

// clang-format off
#define RV_PICTORINE_SETTINGS(X) \
    /* image */ \
    X(QString,     imagePath,                          ImagePath,                          QString(),                          Any,             OwnPath) \
    /* tool and paper */ \
    X(double,      strokeWidthMM,                      StrokeWidthMM,                      4.0,                                Above(0.0),      Grid) \
    X(double,      strokeOverlapMM,                    StrokeOverlapMM,                    0.0,                                Range(-1.0, 0.9),Grid) \
    X(double,      hatchInsetMM,                       HatchInsetMM,                       0.5,                                AtLeast(0.0),    Plain) \
    X(double,      paperWidthMM,                       PaperWidthMM,                       228.6,                              Above(0.0),      Grid) \
    X(double,      paperHeightMM,                      PaperHeightMM,                      304.8,                              Above(0.0),      Grid) \
    X(double,      paperMarginMM,                      PaperMarginMM,                      6.3,                                AtLeast(0.0),    Grid) \
    X(double,      machineMarginMM,                    MachineMarginMM,                    0.0,                                AtLeast(0.0),    Grid) \
    X(QString,     renderMode,                         RenderMode,                         QStringLiteral("lines"),            Any,             Plain) \
    /* colour and palette */ \
    X(int,         colorCount,                         ColorCount,                         9,                                  Range(1, 128),   Plain) \
    X(bool,        includeWhite,                       IncludeWhite,                       false,                              Any,             Plain) \
    X(QString,     whiteSubstituteColor,               WhiteSubstituteColor,               QStringLiteral("#E3F2FD"),          Any,             Plain) \
    X(QString,     fillMode,                           FillMode,                           QStringLiteral("shrinkToFit"),      Any,             Grid) \
    X(QString,     paletteMode,                        PaletteMode,                        QStringLiteral("crayola"),          Any,             Plain) \
    X(QStringList, customPalette,                      CustomPalette,                      QStringList(),                      Any,             Plain) \
    /* adjustments */ \
    X(int,         brightness,                         Brightness,                         0,                                  Range(-100, 100),Plain) \
    X(int,         contrast,                           Contrast,                           0,                                  Range(-100, 100),Preview) \
    X(int,         saturation,                         Saturation,                         100,                                Range(0, 200),   Plain) \
    X(bool,        invertColors,                       InvertColors,                       false,                              Any,             Plain) \
    X(double,      saturationMultiplier,               SaturationMultiplier,               1.0,                                Range(0.0, 2.0), Preview) \
    X(double,      lightnessOffset,                    LightnessOffset,                    0.0,                                Range(-0.5, 0.5),Preview) \
    X(double,      hueRotationDegrees,                 HueRotationDegrees,                 0.0,                                Range(-180.0, 180.0), Preview) \
    /* lines */ \
    X(double,      linesBrushWidthMM,                  LinesBrushWidthMM,                  4.0,                                Above(0.0),      Plain) \
    X(bool,        linesVertical,                      LinesVertical,                      true,                               Any,             Own) \
    X(double,      linesAngleDegrees,                  LinesAngleDegrees,                  90.0,                               Any,             Own) \
    X(double,      linesMinStrokeLengthMM,             LinesMinStrokeLengthMM,             1.0,                                Any,             Plain) \
    X(double,      linesMaxStrokeLengthMM,             LinesMaxStrokeLengthMM,             200.0,                              Any,             Plain) \
    X(bool,        linesDitheringEnabled,              LinesDitheringEnabled,              false,                              Any,             Own) \
    X(QString,     linesDitheringAlgorithm,            LinesDitheringAlgorithm,            QStringLiteral("floyd-steinberg"),  Any,             Own) \
    /* paint shapes */ \
    X(double,      paintByNumbersMinAreaMM2,           PaintByNumbersMinAreaMM2,           50.0,                               Range(4.0, 500.0), Plain) \
    X(double,      paintByNumbersMinWidthMM,           PaintByNumbersMinWidthMM,           1.0,                                Range(1.0, 10.0),Plain) \
    X(bool,        paintByNumbersGenerateInfill,       PaintByNumbersGenerateInfill,       true,                               Any,             Plain) \
    X(bool,        paintByNumbersEnableFormGeneration, PaintByNumbersEnableFormGeneration, false,                              Any,             Plain) \
    X(bool,        paintByNumbersPreserveEdges,        PaintByNumbersPreserveEdges,        true,                               Any,             Plain) \
    X(int,         paintV5DifficultyPreset,            PaintV5DifficultyPreset,            1,                                  Range(0, 3),     NoArg) \
    X(double,      paintV5MmcqQuality,                 PaintV5MmcqQuality,                 10.0,                               Range(1.0, 30.0),NoArg) \
    X(bool,        paintV5ApplyHslAdjustments,         PaintV5ApplyHslAdjustments,         false,                              Any,             NoArg) \
    X(double,      paintV5SmoothingMultiplier,         PaintV5SmoothingMultiplier,         1.0,                                Range(0.0, 3.0), NoArg) \
    X(double,      paintV5CornerSmoothingRadius,       PaintV5CornerSmoothingRadius,       0.0,                                Range(0.0, 10.0),NoArg) \
    X(bool,        paintV5EnableWaterWash,             PaintV5EnableWaterWash,             false,                              Any,             Own) \
    X(bool,        paintV5WaterWashBeforeColor,        PaintV5WaterWashBeforeColor,        true,                               Any,             Own) \
    /* paint shades */ \
    X(bool,        paintShadesEnableTonalSubdivision,  PaintShadesEnableTonalSubdivision,  true,                               Any,             Plain) \
    X(int,         paintShadesMaxSubdivisionLevels,    PaintShadesMaxSubdivisionLevels,    8,                                  Range(3, 10),    Plain) \
    X(int,         paintShadesOpacityCurve,            PaintShadesOpacityCurve,            3,                                  Range(0, 4),     Plain) \
    X(bool,        paintShadesEnableAntiBanding,       PaintShadesEnableAntiBanding,       true,                               Any,             Plain) \
    X(double,      paintShadesSoftEdgeBlurRadius,      PaintShadesSoftEdgeBlurRadius,      1.5,                                Range(0.0, 3.0), Plain) \
    X(bool,        paintShadesEnableWaterWash,         PaintShadesEnableWaterWash,         true,                               Any,             Plain) \
    X(bool,        paintShadesWaterWashBeforeColor,    PaintShadesWaterWashBeforeColor,    true,                               Any,             Plain) \
    X(double,      paintShadesMinAreaMM2,              PaintShadesMinAreaMM2,              20.0,                               Range(4.0, 200.0), Plain) \
    X(double,      paintShadesSmoothingMultiplier,     PaintShadesSmoothingMultiplier,     1.0,                                Range(0.0, 3.0), Plain) \
    X(bool,        paintShadesGenerateInfill,          PaintShadesGenerateInfill,          true,                               Any,             Plain) \
    X(bool,        paintShadesEnableOverlapDetail,     PaintShadesEnableOverlapDetail,     false,                              Any,             Plain) \
    X(double,      paintShadesDetailWidthMM,           PaintShadesDetailWidthMM,           3.0,                                Range(1.0, 10.0),Plain) \
    X(bool,        paintShadesEnableMultiscaleEdges,   PaintShadesEnableMultiscaleEdges,   true,                               Any,             Plain) \
    X(double,      paintShadesDetailMinContrast,       PaintShadesDetailMinContrast,       10.0,                               Range(0.0, 50.0),Plain) \
    X(bool,        paintShadesEnableFeatureImportance, PaintShadesEnableFeatureImportance, true,                               Any,             Plain) \
    X(bool,        paintShadesFillAcuteCorners,        PaintShadesFillAcuteCorners,        true,                               Any,             Plain) \
    X(bool,        paintShadesUseFlowAlignedInfill,    PaintShadesUseFlowAlignedInfill,    false,                              Any,             Plain) \
    X(bool,        paintShadesUseHertzmannMode,        PaintShadesUseHertzmannMode,        true,                               Any,             Plain) \
    X(double,      paintShadesHertzmannMinStrokeMM,    PaintShadesHertzmannMinStrokeMM,    4.0,                                Any,             Plain) \
    X(double,      paintShadesHertzmannMaxStrokeMM,    PaintShadesHertzmannMaxStrokeMM,    75.0,                               Any,             Plain) \
    X(int,         paintShadesHertzmannNumScales,      PaintShadesHertzmannNumScales,      3,                                  Any,             Plain) \
    X(double,      paintShadesHertzmannScaleFactor,    PaintShadesHertzmannScaleFactor,    2.0,                                Any,             Plain) \
    X(double,      paintShadesHertzmannGridFactor,     PaintShadesHertzmannGridFactor,     2.0,                                Any,             Plain) \
    /* paint shades V2 */ \
    X(int,         paintShadesV2VoronoiRelaxationSteps, PaintShadesV2VoronoiRelaxationSteps, 3,                                Range(0, 20),    Plain) \
    X(int,         paintShadesV2BaseSeedDensity,       PaintShadesV2BaseSeedDensity,       1000,                               Range(100, 10000), Plain) \
    X(int,         paintShadesV2EtfSmoothingIterations, PaintShadesV2EtfSmoothingIterations, 30,                               Range(0, 100),   Plain) \
    X(double,      paintShadesV2FidelityWeight,        PaintShadesV2FidelityWeight,        1.0,                                Range(0.0, 10.0),Plain) \
    X(double,      paintShadesV2SaturationWeight,      PaintShadesV2SaturationWeight,      0.0,                                Range(0.0, 10.0),Plain) \
    X(double,      paintShadesV2MinDensityThreshold,   PaintShadesV2MinDensityThreshold,   0.1,                                Range(0.0, 1.0), Plain) \
    X(int,         paintShadesV2StrokeLimitOffset,     PaintShadesV2StrokeLimitOffset,     0,                                  Any,             Plain) \
    X(double,      paintShadesV2OverLimitPenalty,      PaintShadesV2OverLimitPenalty,      50.0,                               AtLeast(0.0),    Plain) \
    X(int,         paintShadesV2NumFillPasses,         PaintShadesV2NumFillPasses,         3,                                  Range(1, 5),     Plain) \
    X(bool,        paintShadesV2EnableWaterBlending,   PaintShadesV2EnableWaterBlending,   true,                               Any,             Plain) \
    X(double,      paintShadesV2WaterStrokeOpacity,    PaintShadesV2WaterStrokeOpacity,    0.3,                                Range(0.1, 0.5), Plain) \
    X(bool,        paintShadesV2UseMultiBrush,         PaintShadesV2UseMultiBrush,         false,                              Any,             Plain) \
    X(QString,     paintShadesV2MultiBrushSizes,       PaintShadesV2MultiBrushSizes,       QStringLiteral("10,5,2"),           Any,             Plain) \
    /* detail trace */ \
    X(bool,        detailTraceEnabled,                 DetailTraceEnabled,                 false,                              Any,             Plain) \
    X(int,         detailTraceStrategy,                DetailTraceStrategy,                0,                                  Range(0, 1),     Plain) \
    X(double,      detailTraceStrokeWidthMM,           DetailTraceStrokeWidthMM,           0.7,                                Range(0.1, 10.0),Plain) \
    X(double,      detailTraceMinPathLengthMM,         DetailTraceMinPathLengthMM,         2.0,                                Range(0.5, 20.0),Plain) \
    X(double,      detailTraceDogSigma1,               DetailTraceDogSigma1,               1.0,                                Range(0.5, 3.0), Plain) \
    X(double,      detailTraceDogSigma2,               DetailTraceDogSigma2,               3.0,                                Range(1.0, 6.0), Plain) \
    X(int,         detailTraceBlockSize,               DetailTraceBlockSize,               11,                                 Odd(3, 51),      Plain) \
    X(double,      detailTraceThresholdC,              DetailTraceThresholdC,              2.0,                                Range(-10.0, 10.0), Plain) \
    X(double,      detailTraceLineLengthPx,            DetailTraceLineLengthPx,            10.0,                               Range(5.0, 100.0), Plain) \
    X(double,      detailTraceSmoothingEpsilon,        DetailTraceSmoothingEpsilon,        1.0,                                Range(0.5, 3.0), Plain) \
    X(int,         detailTraceSmoothingIterations,     DetailTraceSmoothingIterations,     2,                                  Range(0, 5),     Plain) \
    X(int,         detailTraceWhiteThreshold,          DetailTraceWhiteThreshold,          254,                                Range(240, 255), Plain) \
    X(bool,        detailTraceEnableWhiteDilation,     DetailTraceEnableWhiteDilation,     false,                              Any,             Plain) \
    X(double,      detailTraceMinContrast,             DetailTraceMinContrast,             10.0,                               Range(0.0, 255.0), Plain) \
    /* stroke opacity, colour matching, output */ \
    X(int,         lineOpacity,                        LineOpacity,                        80,                                 Range(10, 100),  Plain) \
    X(double,      colorMatchHueBias,                  ColorMatchHueBias,                  2.5,                                Range(0.0, 5.0), Plain) \
    X(double,      primaryBiasStrength,                PrimaryBiasStrength,                0.6,                                Range(0.4, 1.0), Plain) \
    X(double,      redOrangeBoost,                     RedOrangeBoost,                     0.4,                                Range(0.3, 0.8), Plain) \
    X(double,      brownPenalty,                       BrownPenalty,                       1.8,                                Range(1.2, 2.0), Plain) \
    X(QString,     lineCap,                            LineCap,                            QStringLiteral("butt"),             Any,             Plain) \
    X(QString,     lineJoin,                           LineJoin,                           QStringLiteral("round"),            Any,             Plain) \
    X(bool,        groupByColor,                       GroupByColor,                       true,                               Any,             Plain) \
    X(QString,     sortOrder,                          SortOrder,                          QStringLiteral("brightness"),       Any,             Plain) \
    X(bool,        includeMetadata,                    IncludeMetadata,                    true,                               Any,             Plain) \
    X(bool,        sortByLightness,                    SortByLightness,                    true,                               Any,             Plain) \
    /* units: stored and announced, nothing converts by it */ \
    X(QString,     units,                              Units,                              QStringLiteral("in"),               Any,             Own)
// clang-format on

namespace rv {

// What a setter accepts; bounds are inclusive.
struct SettingRule
{
    enum Kind { AnyValue, AboveLow, AtLeastLow, Closed, OddClosed };
    Kind kind = AnyValue;
    double low = 0.0;
    double high = 0.0;
};

namespace settingrules {
inline constexpr SettingRule Any {};
constexpr SettingRule Above(double low)
{
    return {SettingRule::AboveLow, low, 0.0};
}
constexpr SettingRule AtLeast(double low)
{
    return {SettingRule::AtLeastLow, low, 0.0};
}
constexpr SettingRule Range(double low, double high)
{
    return {SettingRule::Closed, low, high};
}
constexpr SettingRule Odd(double low, double high)
{
    return {SettingRule::OddClosed, low, high};
}
}  // namespace settingrules

enum class SettingEffect { Plain, Grid, Preview, NoArg, Own, OwnPath };

inline bool settingAccepts(const SettingRule &rule, double value)
{
    if (std::isnan(value))
        return false;
    switch (rule.kind) {
    case SettingRule::AnyValue:
        return true;
    case SettingRule::AboveLow:
        return value > rule.low;
    case SettingRule::AtLeastLow:
        return value >= rule.low;
    case SettingRule::Closed:
        return value >= rule.low && value <= rule.high;
    case SettingRule::OddClosed:
        return value >= rule.low && value <= rule.high && std::fmod(value, 2.0) != 0.0;
    }
    return false;
}

template <typename T> bool settingAccepts(const SettingRule &, const T &)
{
    return true;
}

inline bool settingAccepts(const SettingRule &rule, int value)
{
    return settingAccepts(rule, double(value));
}

// Doubles count as equal within a relative 1e-12, so 0 equals only 0.
template <typename T> bool sameSetting(const T &a, const T &b)
{
    return a == b;
}

inline bool sameSetting(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Scalars by value, texts and lists by reference.
template <typename T> using SettingParam = std::conditional_t<std::is_scalar_v<T>, T, const T &>;

// Every writable property of the image tool with its default: the snapshot a
// conversion works from.
struct PictorineSettings
{
#define RV_PICTORINE_SETTING_MEMBER(Type, name, Name, def, rule, effect) Type name = def;
    RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTING_MEMBER)
#undef RV_PICTORINE_SETTING_MEMBER
};

// One row of the table, for code that walks the settings by name.
struct PictorineSettingInfo
{
    const char *name;
    SettingRule rule;
    SettingEffect effect;
};

inline constexpr PictorineSettingInfo kPictorineSettingInfos[] = {
#define RV_PICTORINE_SETTING_INFO(Type, name, Name, def, rule, effect)                                       \
    {#name, settingrules::rule, SettingEffect::effect},
    RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTING_INFO)
#undef RV_PICTORINE_SETTING_INFO
};

// The drawable area divided into square cells one stroke spacing wide.
struct PixelGrid
{
    double cellSizeMM = 0.0;
    double overlap = 0.0;  // the clamped overlap fraction
    int width = 0;
    int height = 0;
};

PixelGrid pixelGridFor(const PictorineSettings &settings);

// The margin the layout keeps on every side: the user's, or more where the
// machine can't draw nearer the edge (it would cut off what lies there).
double layoutMarginMM(const PictorineSettings &settings);

// Where converted content of the given size sits on the paper, in millimetres.
struct ContentPlacement
{
    double width = 0.0;
    double height = 0.0;
    double x = 0.0;
    double y = 0.0;
};

ContentPlacement contentPlacement(const PictorineSettings &settings, int imageWidth, int imageHeight);

}  // namespace rv
