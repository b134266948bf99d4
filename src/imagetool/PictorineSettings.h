/*
 * Keeps the settings in one macro table and expands it twice here: into a struct of defaults that
 * a conversion copies, and into a compile-time array of names, rules and effects. The
 * settingAccepts overloads judge a value against a row's rule, and sameSetting tells whether two
 * values differ enough to count as different. The layout functions then read a filled struct,
 * change nothing in it and keep no state. Grid and placement both start from layoutMarginMM, so
 * they agree on the drawable area.
 */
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
// is "set" + this), default, accepted values, behaviour, conversion record.
// Behaviour:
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
//
// Conversion record (ConversionSettings, what the pipeline adapter gets):
//   Passed   a field of the same name, type and default, copied as it is
//   Derived  a field of the same name, type and default, written by hand
//            (the layout margin; the pipeline's own detail trace stays off)
//   Held     no field: read before the pipeline or by the backend alone

// clang-format off
#define RV_PICTORINE_SETTINGS(X) \
    /* image */ \
    X(QString,     imagePath,                          ImagePath,                          QString(),                          Any,             OwnPath, Held) \
    /* tool and paper */ \
    X(double,      strokeWidthMM,                      StrokeWidthMM,                      4.0,                                Above(0.0),      Grid,    Passed) \
    X(double,      strokeOverlapMM,                    StrokeOverlapMM,                    0.0,                                Range(-1.0, 0.9),Grid,    Passed) \
    X(double,      hatchInsetMM,                       HatchInsetMM,                       0.5,                                AtLeast(0.0),    Plain,   Held) \
    X(double,      paperWidthMM,                       PaperWidthMM,                       228.6,                              Above(0.0),      Grid,    Passed) \
    X(double,      paperHeightMM,                      PaperHeightMM,                      304.8,                              Above(0.0),      Grid,    Passed) \
    X(double,      paperMarginMM,                      PaperMarginMM,                      6.3,                                AtLeast(0.0),    Grid,    Derived) \
    X(double,      machineMarginMM,                    MachineMarginMM,                    0.0,                                AtLeast(0.0),    Grid,    Held) \
    X(QString,     renderMode,                         RenderMode,                         QStringLiteral("lines"),            Any,             Plain,   Passed) \
    /* colour and palette */ \
    X(int,         colorCount,                         ColorCount,                         9,                                  Range(1, 128),   Plain,   Passed) \
    X(bool,        includeWhite,                       IncludeWhite,                       false,                              Any,             Plain,   Passed) \
    X(QString,     whiteSubstituteColor,               WhiteSubstituteColor,               QStringLiteral("#E3F2FD"),          Any,             Plain,   Held) \
    X(QString,     fillMode,                           FillMode,                           QStringLiteral("shrinkToFit"),      Any,             Grid,    Passed) \
    X(QString,     paletteMode,                        PaletteMode,                        QStringLiteral("crayola"),          Any,             Plain,   Held) \
    X(QStringList, customPalette,                      CustomPalette,                      QStringList(),                      Any,             Plain,   Held) \
    /* adjustments */ \
    X(int,         brightness,                         Brightness,                         0,                                  Range(-100, 100),Plain,   Held) \
    X(int,         contrast,                           Contrast,                           0,                                  Range(-100, 100),Preview, Held) \
    X(int,         saturation,                         Saturation,                         100,                                Range(0, 200),   Plain,   Held) \
    X(bool,        invertColors,                       InvertColors,                       false,                              Any,             Plain,   Held) \
    X(double,      saturationMultiplier,               SaturationMultiplier,               1.0,                                Range(0.0, 2.0), Preview, Passed) \
    X(double,      lightnessOffset,                    LightnessOffset,                    0.0,                                Range(-0.5, 0.5),Preview, Passed) \
    X(double,      hueRotationDegrees,                 HueRotationDegrees,                 0.0,                                Range(-180.0, 180.0), Preview, Passed) \
    /* lines */ \
    X(double,      linesBrushWidthMM,                  LinesBrushWidthMM,                  4.0,                                Above(0.0),      Plain,   Passed) \
    X(bool,        linesVertical,                      LinesVertical,                      true,                               Any,             Own,     Held) \
    X(double,      linesAngleDegrees,                  LinesAngleDegrees,                  90.0,                               Any,             Own,     Passed) \
    X(double,      linesMinStrokeLengthMM,             LinesMinStrokeLengthMM,             1.0,                                Any,             Plain,   Passed) \
    X(double,      linesMaxStrokeLengthMM,             LinesMaxStrokeLengthMM,             200.0,                              Any,             Plain,   Passed) \
    X(bool,        linesDitheringEnabled,              LinesDitheringEnabled,              false,                              Any,             Own,     Passed) \
    X(QString,     linesDitheringAlgorithm,            LinesDitheringAlgorithm,            QStringLiteral("floyd-steinberg"),  Any,             Own,     Passed) \
    /* paint shapes */ \
    X(double,      paintByNumbersMinAreaMM2,           PaintByNumbersMinAreaMM2,           50.0,                               Range(4.0, 500.0), Plain,   Passed) \
    X(double,      paintByNumbersMinWidthMM,           PaintByNumbersMinWidthMM,           1.0,                                Range(1.0, 10.0),Plain,   Passed) \
    X(bool,        paintByNumbersGenerateInfill,       PaintByNumbersGenerateInfill,       true,                               Any,             Plain,   Passed) \
    X(bool,        paintByNumbersEnableFormGeneration, PaintByNumbersEnableFormGeneration, false,                              Any,             Plain,   Passed) \
    X(bool,        paintByNumbersPreserveEdges,        PaintByNumbersPreserveEdges,        true,                               Any,             Plain,   Passed) \
    X(int,         paintV5DifficultyPreset,            PaintV5DifficultyPreset,            1,                                  Range(0, 3),     NoArg,   Held) \
    X(double,      paintV5MmcqQuality,                 PaintV5MmcqQuality,                 10.0,                               Range(1.0, 30.0),NoArg,   Passed) \
    X(bool,        paintV5ApplyHslAdjustments,         PaintV5ApplyHslAdjustments,         false,                              Any,             NoArg,   Passed) \
    X(double,      paintV5SmoothingMultiplier,         PaintV5SmoothingMultiplier,         1.0,                                Range(0.0, 3.0), NoArg,   Passed) \
    X(double,      paintV5CornerSmoothingRadius,       PaintV5CornerSmoothingRadius,       0.0,                                Range(0.0, 10.0),NoArg,   Passed) \
    X(bool,        paintV5EnableWaterWash,             PaintV5EnableWaterWash,             false,                              Any,             Own,     Passed) \
    X(bool,        paintV5WaterWashBeforeColor,        PaintV5WaterWashBeforeColor,        true,                               Any,             Own,     Passed) \
    /* paint shades */ \
    X(bool,        paintShadesEnableTonalSubdivision,  PaintShadesEnableTonalSubdivision,  true,                               Any,             Plain,   Passed) \
    X(int,         paintShadesMaxSubdivisionLevels,    PaintShadesMaxSubdivisionLevels,    8,                                  Range(3, 10),    Plain,   Passed) \
    X(int,         paintShadesOpacityCurve,            PaintShadesOpacityCurve,            3,                                  Range(0, 4),     Plain,   Passed) \
    X(bool,        paintShadesEnableAntiBanding,       PaintShadesEnableAntiBanding,       true,                               Any,             Plain,   Passed) \
    X(double,      paintShadesSoftEdgeBlurRadius,      PaintShadesSoftEdgeBlurRadius,      1.5,                                Range(0.0, 3.0), Plain,   Passed) \
    X(bool,        paintShadesEnableWaterWash,         PaintShadesEnableWaterWash,         true,                               Any,             Plain,   Passed) \
    X(bool,        paintShadesWaterWashBeforeColor,    PaintShadesWaterWashBeforeColor,    true,                               Any,             Plain,   Passed) \
    X(double,      paintShadesMinAreaMM2,              PaintShadesMinAreaMM2,              20.0,                               Range(4.0, 200.0), Plain,   Passed) \
    X(double,      paintShadesSmoothingMultiplier,     PaintShadesSmoothingMultiplier,     1.0,                                Range(0.0, 3.0), Plain,   Passed) \
    X(bool,        paintShadesGenerateInfill,          PaintShadesGenerateInfill,          true,                               Any,             Plain,   Passed) \
    X(bool,        paintShadesEnableOverlapDetail,     PaintShadesEnableOverlapDetail,     false,                              Any,             Plain,   Passed) \
    X(double,      paintShadesDetailWidthMM,           PaintShadesDetailWidthMM,           3.0,                                Range(1.0, 10.0),Plain,   Passed) \
    X(bool,        paintShadesEnableMultiscaleEdges,   PaintShadesEnableMultiscaleEdges,   true,                               Any,             Plain,   Passed) \
    X(double,      paintShadesDetailMinContrast,       PaintShadesDetailMinContrast,       10.0,                               Range(0.0, 50.0),Plain,   Passed) \
    X(bool,        paintShadesEnableFeatureImportance, PaintShadesEnableFeatureImportance, true,                               Any,             Plain,   Passed) \
    X(bool,        paintShadesFillAcuteCorners,        PaintShadesFillAcuteCorners,        true,                               Any,             Plain,   Passed) \
    X(bool,        paintShadesUseFlowAlignedInfill,    PaintShadesUseFlowAlignedInfill,    false,                              Any,             Plain,   Passed) \
    X(bool,        paintShadesUseHertzmannMode,        PaintShadesUseHertzmannMode,        true,                               Any,             Plain,   Passed) \
    X(double,      paintShadesHertzmannMinStrokeMM,    PaintShadesHertzmannMinStrokeMM,    4.0,                                Any,             Plain,   Passed) \
    X(double,      paintShadesHertzmannMaxStrokeMM,    PaintShadesHertzmannMaxStrokeMM,    75.0,                               Any,             Plain,   Passed) \
    X(int,         paintShadesHertzmannNumScales,      PaintShadesHertzmannNumScales,      3,                                  Any,             Plain,   Passed) \
    X(double,      paintShadesHertzmannScaleFactor,    PaintShadesHertzmannScaleFactor,    2.0,                                Any,             Plain,   Passed) \
    X(double,      paintShadesHertzmannGridFactor,     PaintShadesHertzmannGridFactor,     2.0,                                Any,             Plain,   Passed) \
    /* paint shades V2 */ \
    X(int,         paintShadesV2VoronoiRelaxationSteps, PaintShadesV2VoronoiRelaxationSteps, 3,                                Range(0, 20),    Plain,   Passed) \
    X(int,         paintShadesV2BaseSeedDensity,       PaintShadesV2BaseSeedDensity,       1000,                               Range(100, 10000), Plain,   Passed) \
    X(int,         paintShadesV2EtfSmoothingIterations, PaintShadesV2EtfSmoothingIterations, 30,                               Range(0, 100),   Plain,   Passed) \
    X(double,      paintShadesV2FidelityWeight,        PaintShadesV2FidelityWeight,        1.0,                                Range(0.0, 10.0),Plain,   Passed) \
    X(double,      paintShadesV2SaturationWeight,      PaintShadesV2SaturationWeight,      0.0,                                Range(0.0, 10.0),Plain,   Passed) \
    X(double,      paintShadesV2MinDensityThreshold,   PaintShadesV2MinDensityThreshold,   0.1,                                Range(0.0, 1.0), Plain,   Passed) \
    X(int,         paintShadesV2StrokeLimitOffset,     PaintShadesV2StrokeLimitOffset,     0,                                  Any,             Plain,   Passed) \
    X(double,      paintShadesV2OverLimitPenalty,      PaintShadesV2OverLimitPenalty,      50.0,                               AtLeast(0.0),    Plain,   Passed) \
    X(int,         paintShadesV2NumFillPasses,         PaintShadesV2NumFillPasses,         3,                                  Range(1, 5),     Plain,   Passed) \
    X(bool,        paintShadesV2EnableWaterBlending,   PaintShadesV2EnableWaterBlending,   true,                               Any,             Plain,   Passed) \
    X(double,      paintShadesV2WaterStrokeOpacity,    PaintShadesV2WaterStrokeOpacity,    0.3,                                Range(0.1, 0.5), Plain,   Passed) \
    X(bool,        paintShadesV2UseMultiBrush,         PaintShadesV2UseMultiBrush,         false,                              Any,             Plain,   Passed) \
    X(QString,     paintShadesV2MultiBrushSizes,       PaintShadesV2MultiBrushSizes,       QStringLiteral("10,5,2"),           Any,             Plain,   Passed) \
    /* detail trace */ \
    X(bool,        detailTraceEnabled,                 DetailTraceEnabled,                 false,                              Any,             Plain,   Derived) \
    X(int,         detailTraceStrategy,                DetailTraceStrategy,                0,                                  Range(0, 1),     Plain,   Passed) \
    X(double,      detailTraceStrokeWidthMM,           DetailTraceStrokeWidthMM,           0.7,                                Range(0.1, 10.0),Plain,   Passed) \
    X(double,      detailTraceMinPathLengthMM,         DetailTraceMinPathLengthMM,         2.0,                                Range(0.5, 20.0),Plain,   Passed) \
    X(double,      detailTraceDogSigma1,               DetailTraceDogSigma1,               1.0,                                Range(0.5, 3.0), Plain,   Passed) \
    X(double,      detailTraceDogSigma2,               DetailTraceDogSigma2,               3.0,                                Range(1.0, 6.0), Plain,   Passed) \
    X(int,         detailTraceBlockSize,               DetailTraceBlockSize,               11,                                 Odd(3, 51),      Plain,   Passed) \
    X(double,      detailTraceThresholdC,              DetailTraceThresholdC,              2.0,                                Range(-10.0, 10.0), Plain,   Passed) \
    X(double,      detailTraceLineLengthPx,            DetailTraceLineLengthPx,            10.0,                               Range(5.0, 100.0), Plain,   Passed) \
    X(double,      detailTraceSmoothingEpsilon,        DetailTraceSmoothingEpsilon,        1.0,                                Range(0.5, 3.0), Plain,   Passed) \
    X(int,         detailTraceSmoothingIterations,     DetailTraceSmoothingIterations,     2,                                  Range(0, 5),     Plain,   Passed) \
    X(int,         detailTraceWhiteThreshold,          DetailTraceWhiteThreshold,          254,                                Range(240, 255), Plain,   Passed) \
    X(bool,        detailTraceEnableWhiteDilation,     DetailTraceEnableWhiteDilation,     false,                              Any,             Plain,   Passed) \
    X(double,      detailTraceMinContrast,             DetailTraceMinContrast,             10.0,                               Range(0.0, 255.0), Plain,   Held) \
    /* stroke opacity, colour matching, output */ \
    X(int,         lineOpacity,                        LineOpacity,                        80,                                 Range(10, 100),  Plain,   Passed) \
    X(double,      colorMatchHueBias,                  ColorMatchHueBias,                  2.5,                                Range(0.0, 5.0), Plain,   Passed) \
    X(double,      primaryBiasStrength,                PrimaryBiasStrength,                0.6,                                Range(0.4, 1.0), Plain,   Passed) \
    X(double,      redOrangeBoost,                     RedOrangeBoost,                     0.4,                                Range(0.3, 0.8), Plain,   Passed) \
    X(double,      brownPenalty,                       BrownPenalty,                       1.8,                                Range(1.2, 2.0), Plain,   Passed) \
    X(QString,     lineCap,                            LineCap,                            QStringLiteral("butt"),             Any,             Plain,   Passed) \
    X(QString,     lineJoin,                           LineJoin,                           QStringLiteral("round"),            Any,             Plain,   Passed) \
    X(bool,        groupByColor,                       GroupByColor,                       true,                               Any,             Plain,   Passed) \
    X(QString,     sortOrder,                          SortOrder,                          QStringLiteral("brightness"),       Any,             Plain,   Held) \
    X(bool,        includeMetadata,                    IncludeMetadata,                    true,                               Any,             Plain,   Passed) \
    X(bool,        sortByLightness,                    SortByLightness,                    true,                               Any,             Plain,   Passed) \
    /* units: stored and announced, nothing converts by it */ \
    X(QString,     units,                              Units,                              QStringLiteral("in"),               Any,             Own,     Held)
// clang-format on

namespace rv::imagetool {

// What a setter accepts; bounds are inclusive.
struct SettingRule
{
    // AboveLow is strict while the other bounded kinds include their ends. A new kind needs a case
    // in settingAccepts as well, because a value under an unhandled kind falls through to the
    // refusal at the end.
    enum Kind { AnyValue, AboveLow, AtLeastLow, Closed, OddClosed };
    // With this default, an empty SettingRule accepts everything except NaN, and Any below is
    // built in just that way.
    Kind kind = AnyValue;
    // Read by the kinds with a bound and ignored for AnyValue, so its 0.0 there does not mean a
    // lower limit of zero.
    double low = 0.0;
    // Read for Closed and OddClosed only. Above and AtLeast fill it with 0.0, which is not an
    // upper limit: AtLeast(0.0) still accepts 6.3. Code that shows or tests the limits must look
    // at kind before it uses this field.
    double high = 0.0;
};

namespace settingrules {
// The names in this namespace are the words of the table's accepted-values column. The info table
// puts settingrules:: in front of the column's text, so each word used there must exist here as a
// constant or a constexpr function, and a misspelt one stops the build.
inline constexpr SettingRule Any {};
// For quantities where zero itself makes no sense. Stroke width uses Above(0.0), so 0.0 is refused
// and 0.01 is accepted; the grid relies on that because it divides by a size derived from the
// width.
constexpr SettingRule Above(double low)
{
    return {SettingRule::AboveLow, low, 0.0};
}
// For quantities where zero is a useful value, such as the margins: 0.0 means that none is kept,
// and negative values are refused.
constexpr SettingRule AtLeast(double low)
{
    return {SettingRule::AtLeastLow, low, 0.0};
}
// Takes doubles for int rows too, which loses nothing because a double holds a 32-bit int exactly.
// The comma between the bounds is harmless inside the table, since the parentheses keep Range(1,
// 128) a single macro argument.
constexpr SettingRule Range(double low, double high)
{
    return {SettingRule::Closed, low, high};
}
// Meant for int rows, as in detailTraceBlockSize with Odd(3, 51). The check refuses even values
// and does not look for fractions, so it depends on the setting's type to deliver whole numbers.
constexpr SettingRule Odd(double low, double high)
{
    return {SettingRule::OddClosed, low, high};
}
}  // namespace settingrules

// The table's behaviour column is pasted after SettingEffect::, so these spellings must match the
// words in the rows. A new behaviour has to be added here before a row can use it, or the info
// table does not compile.
enum class SettingEffect { Plain, Grid, Preview, NoArg, Own, OwnPath };

// The overload that does the real checking: double settings come here directly and int settings
// through the overload below. It only answers yes or no and never clamps, so a refused value is
// not pulled to the nearest bound.
inline bool settingAccepts(const SettingRule &rule, double value)
{
    // Comparisons with NaN are false, so the bounded kinds would refuse it anyway. The early test
    // matters for AnyValue, which compares nothing: without it a NaN could get into
    // linesAngleDegrees or another double row marked Any.
    if (std::isnan(value))
        return false;
    switch (rule.kind) {
    case SettingRule::AnyValue:
        return true;
    // Strictly greater, so the bound itself is refused. For Above(0.0), 0.0 fails and 4.0 passes.
    case SettingRule::AboveLow:
        return value > rule.low;
    case SettingRule::AtLeastLow:
        return value >= rule.low;
    // Both ends pass. For Range(1, 128) on colorCount, 1 and 128 are accepted, while 0 and 129 are
    // refused.
    case SettingRule::Closed:
        return value >= rule.low && value <= rule.high;
    case SettingRule::OddClosed:
        // The remainder is compared with 0 and not with 1 because fmod keeps the sign of its first
        // argument: -3 gives -1, which is still odd. For Odd(3, 51), 11 leaves 1 and passes, 12
        // leaves 0 and fails, and 53 already fails the upper bound.
        return value >= rule.low && value <= rule.high && std::fmod(value, 2.0) != 0.0;
    }
    // Reached only when kind holds none of the listed values. Refusing is the cautious answer, and
    // without a return here the function would run off its end, which is undefined behaviour.
    return false;
}

// Takes bool, QString and QStringList, for which it is a better match than the double and int
// overloads. It ignores the rule, so a Range on a text row would have no effect. An unknown text
// therefore passes, and its reader must cope: contentPlacement, for example, treats every fillMode
// other than "zoomToFill" as fit inside.
template <typename T> bool settingAccepts(const SettingRule &, const T &)
{
    return true;
}

// This overload has to exist. Without it an int would match the template above exactly, which
// beats a conversion to double, and a brightness of 500 would be accepted despite Range(-100,
// 100).
inline bool settingAccepts(const SettingRule &rule, int value)
{
    // The cast selects the double overload, so int and double settings share one set of
    // comparisons.
    return settingAccepts(rule, double(value));
}

// Doubles count as equal within a relative 1e-12, so 0 equals only 0.
template <typename T> bool sameSetting(const T &a, const T &b)
{
    // Exact comparison for int, bool, texts and lists. Texts differ by case, and lists differ by
    // order as well as content, so reordering a palette counts as a change.
    return a == b;
}

// A plain function, so it is preferred over the template when both arguments are double. A mixed
// call such as a double with an int also lands here, because the template cannot deduce one type
// for both.
inline bool sameSetting(double a, double b)
{
    // Multiplying the difference avoids a division by zero when both values are 0: the test
    // becomes 0 <= 0 and they count as equal. For 4.0 and 4.00001 the left side is about 1e7
    // against 4, so they differ. For 0 and 1e-20 it is 1e-8 against 0, so they differ too. Values
    // of opposite sign never match, as their distance is larger than either magnitude.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Scalars by value, texts and lists by reference.
template <typename T> using SettingParam = std::conditional_t<std::is_scalar_v<T>, T, const T &>;

// Every writable property of the image tool with its default: the snapshot a
// conversion works from.
struct PictorineSettings
{
// Uses the first four columns and lets the variadic tail take the rest. The default goes straight
// into the member without passing settingAccepts, and so does any later direct assignment to a
// member; the accepted values bind only code that asks for the check.
#define RV_PICTORINE_SETTING_MEMBER(Type, name, Name, def, ...) Type name = def;
    // Members are declared in table order. Moving or inserting a row changes that order, so
    // initialise by member name and not by position.
    RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTING_MEMBER)
#undef RV_PICTORINE_SETTING_MEMBER
};

// One row of the table, for code that walks the settings by name.
struct PictorineSettingInfo
{
    // Made from the property column with the # operator, so it is the exact member name as a
    // string literal. It lives as long as the program and nobody has to free it.
    const char *name;
    // Applies to int and double settings only. For bool, text and list rows settingAccepts never
    // reads it.
    SettingRule rule;
    // A label for the row's behaviour; storing it here triggers nothing by itself.
    SettingEffect effect;
};

// Rows stand in table order, the same as the struct's members. Type, default and conversion record
// are dropped, which keeps every entry a constant expression: a QString default could not simply
// be carried along. Being inline, the array is one object shared by all the files that include it.
inline constexpr PictorineSettingInfo kPictorineSettingInfos[] = {
#define RV_PICTORINE_SETTING_INFO(Type, name, Name, def, rule, effect, ...)                                  \
    {#name, settingrules::rule, SettingEffect::effect},
    RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTING_INFO)
#undef RV_PICTORINE_SETTING_INFO
};

// The drawable area divided into square cells one stroke spacing wide.
struct PixelGrid
{
    // The stroke width less its overlap: 4 mm with overlap 0 gives 4 mm cells, 0.5 gives 2 mm, and
    // -1 gives 8 mm, leaving gaps between strokes. The grid counts are divided by this, so it has
    // to stay above zero.
    double cellSizeMM = 0.0;
    double overlap = 0.0;  // the clamped overlap fraction
    // Whole cells only; the remainder is dropped. With the defaults, 228.6 - 2 * 6.3 leaves 216
    // mm, or 54 cells of 4 mm. Paper 15 mm wide would leave 2.4 mm and give 0 cells, so test the
    // count before sizing anything by it.
    int width = 0;
    // Worked out separately from width: by default 304.8 - 12.6 leaves 292.2 mm, which is 73.05
    // cells and is cut to 73. The last 0.2 mm belongs to no cell.
    int height = 0;
};

// Needs a stroke width above zero, as the table's rule demands, because it divides by the cell
// size. It clamps the overlap itself, so a struct filled without the setters still gets a fraction
// from -1.0 to 0.9. The result is a value that does not follow later changes: compute it again
// after changing stroke width, overlap, paper or a margin.
PixelGrid pixelGridFor(const PictorineSettings &settings);

// The margin the layout keeps on every side: the user's, or more where the
// machine can't draw nearer the edge (it would cut off what lies there).
double layoutMarginMM(const PictorineSettings &settings);

// Where converted content of the given size sits on the paper, in millimetres.
struct ContentPlacement
{
    // Equals the drawable area for "zoomToFill"; in other fill modes it is the image's pixel count
    // read as millimetres.
    double width = 0.0;
    double height = 0.0;
    // Measured from the paper's edge with the margin already included, so a caller must not add
    // the margin again.
    double x = 0.0;
    double y = 0.0;
};

// Centres the content in the drawable area. With the default paper and margin, a 200 by 290 image
// in "shrinkToFit" lands at x = 6.3 + (216 - 200) / 2 = 14.3 and y = 6.3 + (292.2 - 290) / 2 =
// 7.4. In "zoomToFill" the image size is ignored and x and y equal the margin. Nothing is scaled
// or clamped here: an image 230 wide would give x = -0.7, so pass the size left after resizing.
ContentPlacement contentPlacement(const PictorineSettings &settings, int imageWidth, int imageHeight);

}  // namespace rv::imagetool
