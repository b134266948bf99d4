/*
 * Declares the object that the image tool window binds to, with its settings, image state,
 * preview, pixel grid and conversion runs. One settings table generates the getters and setter
 * declarations, while the properties and signals are spelled out and have to match it by name. The
 * plain fields are used without a lock and belong to the object's thread; images, long texts and
 * the detail-trace cache each have a mutex because runs work on other threads. A run gets its
 * input as a snapshot, and tasks are counted so that the destructor can wait for them.
 */
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWaitCondition>

#include <functional>

#include <atomic>

#include "imagetool/PictorineSettings.h"

namespace rv::imagetool {

// The object behind the image tool window: the image being converted, every
// conversion setting as a property, the live preview and the pixel grid of
// the chosen paper. Lives on the GUI thread; runs of the conversion work on a
// copy of the settings (PictorineSettings) and of the working image.
class PictorineBackend : public QObject
{
    Q_OBJECT
    // clang-format off
    Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY imagePathChanged)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(bool imageLoaded READ imageLoaded NOTIFY imageLoadedChanged)
    Q_PROPERTY(QString imagePreview READ imagePreview NOTIFY imagePreviewChanged)
    Q_PROPERTY(int imageRotation READ imageRotation NOTIFY imageRotationChanged)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal NOTIFY flipHorizontalChanged)
    Q_PROPERTY(bool flipVertical READ flipVertical NOTIFY flipVerticalChanged)
    Q_PROPERTY(double strokeWidthMM READ strokeWidthMM WRITE setStrokeWidthMM NOTIFY strokeWidthMMChanged)
    Q_PROPERTY(double strokeOverlapMM READ strokeOverlapMM WRITE setStrokeOverlapMM NOTIFY strokeOverlapMMChanged)
    Q_PROPERTY(double hatchInsetMM READ hatchInsetMM WRITE setHatchInsetMM NOTIFY hatchInsetMMChanged)
    Q_PROPERTY(double paperWidthMM READ paperWidthMM WRITE setPaperWidthMM NOTIFY paperWidthMMChanged)
    Q_PROPERTY(double paperHeightMM READ paperHeightMM WRITE setPaperHeightMM NOTIFY paperHeightMMChanged)
    Q_PROPERTY(double paperMarginMM READ paperMarginMM WRITE setPaperMarginMM NOTIFY paperMarginMMChanged)
    Q_PROPERTY(double machineMarginMM READ machineMarginMM WRITE setMachineMarginMM NOTIFY machineMarginMMChanged)
    Q_PROPERTY(QString renderMode READ renderMode WRITE setRenderMode NOTIFY renderModeChanged)
    Q_PROPERTY(int colorCount READ colorCount WRITE setColorCount NOTIFY colorCountChanged)
    Q_PROPERTY(bool includeWhite READ includeWhite WRITE setIncludeWhite NOTIFY includeWhiteChanged)
    Q_PROPERTY(QString whiteSubstituteColor READ whiteSubstituteColor WRITE setWhiteSubstituteColor NOTIFY whiteSubstituteColorChanged)
    Q_PROPERTY(QString fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QString paletteMode READ paletteMode WRITE setPaletteMode NOTIFY paletteModeChanged)
    Q_PROPERTY(QStringList customPalette READ customPalette WRITE setCustomPalette NOTIFY customPaletteChanged)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(int contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(int saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(bool invertColors READ invertColors WRITE setInvertColors NOTIFY invertColorsChanged)
    Q_PROPERTY(double saturationMultiplier READ saturationMultiplier WRITE setSaturationMultiplier NOTIFY saturationMultiplierChanged)
    Q_PROPERTY(double lightnessOffset READ lightnessOffset WRITE setLightnessOffset NOTIFY lightnessOffsetChanged)
    Q_PROPERTY(double hueRotationDegrees READ hueRotationDegrees WRITE setHueRotationDegrees NOTIFY hueRotationDegreesChanged)
    Q_PROPERTY(double linesBrushWidthMM READ linesBrushWidthMM WRITE setLinesBrushWidthMM NOTIFY linesBrushWidthMMChanged)
    Q_PROPERTY(bool linesVertical READ linesVertical WRITE setLinesVertical NOTIFY linesVerticalChanged)
    Q_PROPERTY(double linesAngleDegrees READ linesAngleDegrees WRITE setLinesAngleDegrees NOTIFY linesAngleDegreesChanged)
    Q_PROPERTY(double linesMinStrokeLengthMM READ linesMinStrokeLengthMM WRITE setLinesMinStrokeLengthMM NOTIFY linesMinStrokeLengthMMChanged)
    Q_PROPERTY(double linesMaxStrokeLengthMM READ linesMaxStrokeLengthMM WRITE setLinesMaxStrokeLengthMM NOTIFY linesMaxStrokeLengthMMChanged)
    Q_PROPERTY(bool linesDitheringEnabled READ linesDitheringEnabled WRITE setLinesDitheringEnabled NOTIFY linesDitheringEnabledChanged)
    Q_PROPERTY(QString linesDitheringAlgorithm READ linesDitheringAlgorithm WRITE setLinesDitheringAlgorithm NOTIFY linesDitheringAlgorithmChanged)
    Q_PROPERTY(double paintByNumbersMinAreaMM2 READ paintByNumbersMinAreaMM2 WRITE setPaintByNumbersMinAreaMM2 NOTIFY paintByNumbersMinAreaMM2Changed)
    Q_PROPERTY(double paintByNumbersMinWidthMM READ paintByNumbersMinWidthMM WRITE setPaintByNumbersMinWidthMM NOTIFY paintByNumbersMinWidthMMChanged)
    Q_PROPERTY(bool paintByNumbersGenerateInfill READ paintByNumbersGenerateInfill WRITE setPaintByNumbersGenerateInfill NOTIFY paintByNumbersGenerateInfillChanged)
    Q_PROPERTY(bool paintByNumbersEnableFormGeneration READ paintByNumbersEnableFormGeneration WRITE setPaintByNumbersEnableFormGeneration NOTIFY paintByNumbersEnableFormGenerationChanged)
    Q_PROPERTY(bool paintByNumbersPreserveEdges READ paintByNumbersPreserveEdges WRITE setPaintByNumbersPreserveEdges NOTIFY paintByNumbersPreserveEdgesChanged)
    Q_PROPERTY(int paintV5DifficultyPreset READ paintV5DifficultyPreset WRITE setPaintV5DifficultyPreset NOTIFY paintV5DifficultyPresetChanged)
    Q_PROPERTY(double paintV5MmcqQuality READ paintV5MmcqQuality WRITE setPaintV5MmcqQuality NOTIFY paintV5MmcqQualityChanged)
    Q_PROPERTY(bool paintV5ApplyHslAdjustments READ paintV5ApplyHslAdjustments WRITE setPaintV5ApplyHslAdjustments NOTIFY paintV5ApplyHslAdjustmentsChanged)
    Q_PROPERTY(double paintV5SmoothingMultiplier READ paintV5SmoothingMultiplier WRITE setPaintV5SmoothingMultiplier NOTIFY paintV5SmoothingMultiplierChanged)
    Q_PROPERTY(double paintV5CornerSmoothingRadius READ paintV5CornerSmoothingRadius WRITE setPaintV5CornerSmoothingRadius NOTIFY paintV5CornerSmoothingRadiusChanged)
    Q_PROPERTY(bool paintV5EnableWaterWash READ paintV5EnableWaterWash WRITE setPaintV5EnableWaterWash NOTIFY paintV5EnableWaterWashChanged)
    Q_PROPERTY(bool paintV5WaterWashBeforeColor READ paintV5WaterWashBeforeColor WRITE setPaintV5WaterWashBeforeColor NOTIFY paintV5WaterWashBeforeColorChanged)
    Q_PROPERTY(bool paintShadesEnableTonalSubdivision READ paintShadesEnableTonalSubdivision WRITE setPaintShadesEnableTonalSubdivision NOTIFY paintShadesEnableTonalSubdivisionChanged)
    Q_PROPERTY(int paintShadesMaxSubdivisionLevels READ paintShadesMaxSubdivisionLevels WRITE setPaintShadesMaxSubdivisionLevels NOTIFY paintShadesMaxSubdivisionLevelsChanged)
    Q_PROPERTY(int paintShadesOpacityCurve READ paintShadesOpacityCurve WRITE setPaintShadesOpacityCurve NOTIFY paintShadesOpacityCurveChanged)
    Q_PROPERTY(bool paintShadesEnableAntiBanding READ paintShadesEnableAntiBanding WRITE setPaintShadesEnableAntiBanding NOTIFY paintShadesEnableAntiBandingChanged)
    Q_PROPERTY(double paintShadesSoftEdgeBlurRadius READ paintShadesSoftEdgeBlurRadius WRITE setPaintShadesSoftEdgeBlurRadius NOTIFY paintShadesSoftEdgeBlurRadiusChanged)
    Q_PROPERTY(bool paintShadesEnableWaterWash READ paintShadesEnableWaterWash WRITE setPaintShadesEnableWaterWash NOTIFY paintShadesEnableWaterWashChanged)
    Q_PROPERTY(bool paintShadesWaterWashBeforeColor READ paintShadesWaterWashBeforeColor WRITE setPaintShadesWaterWashBeforeColor NOTIFY paintShadesWaterWashBeforeColorChanged)
    Q_PROPERTY(double paintShadesMinAreaMM2 READ paintShadesMinAreaMM2 WRITE setPaintShadesMinAreaMM2 NOTIFY paintShadesMinAreaMM2Changed)
    Q_PROPERTY(double paintShadesSmoothingMultiplier READ paintShadesSmoothingMultiplier WRITE setPaintShadesSmoothingMultiplier NOTIFY paintShadesSmoothingMultiplierChanged)
    Q_PROPERTY(bool paintShadesGenerateInfill READ paintShadesGenerateInfill WRITE setPaintShadesGenerateInfill NOTIFY paintShadesGenerateInfillChanged)
    Q_PROPERTY(bool paintShadesEnableOverlapDetail READ paintShadesEnableOverlapDetail WRITE setPaintShadesEnableOverlapDetail NOTIFY paintShadesEnableOverlapDetailChanged)
    Q_PROPERTY(double paintShadesDetailWidthMM READ paintShadesDetailWidthMM WRITE setPaintShadesDetailWidthMM NOTIFY paintShadesDetailWidthMMChanged)
    Q_PROPERTY(bool paintShadesEnableMultiscaleEdges READ paintShadesEnableMultiscaleEdges WRITE setPaintShadesEnableMultiscaleEdges NOTIFY paintShadesEnableMultiscaleEdgesChanged)
    Q_PROPERTY(double paintShadesDetailMinContrast READ paintShadesDetailMinContrast WRITE setPaintShadesDetailMinContrast NOTIFY paintShadesDetailMinContrastChanged)
    Q_PROPERTY(bool paintShadesEnableFeatureImportance READ paintShadesEnableFeatureImportance WRITE setPaintShadesEnableFeatureImportance NOTIFY paintShadesEnableFeatureImportanceChanged)
    Q_PROPERTY(bool paintShadesFillAcuteCorners READ paintShadesFillAcuteCorners WRITE setPaintShadesFillAcuteCorners NOTIFY paintShadesFillAcuteCornersChanged)
    Q_PROPERTY(bool paintShadesUseFlowAlignedInfill READ paintShadesUseFlowAlignedInfill WRITE setPaintShadesUseFlowAlignedInfill NOTIFY paintShadesUseFlowAlignedInfillChanged)
    Q_PROPERTY(bool paintShadesUseHertzmannMode READ paintShadesUseHertzmannMode WRITE setPaintShadesUseHertzmannMode NOTIFY paintShadesUseHertzmannModeChanged)
    Q_PROPERTY(double paintShadesHertzmannMinStrokeMM READ paintShadesHertzmannMinStrokeMM WRITE setPaintShadesHertzmannMinStrokeMM NOTIFY paintShadesHertzmannMinStrokeMMChanged)
    Q_PROPERTY(double paintShadesHertzmannMaxStrokeMM READ paintShadesHertzmannMaxStrokeMM WRITE setPaintShadesHertzmannMaxStrokeMM NOTIFY paintShadesHertzmannMaxStrokeMMChanged)
    Q_PROPERTY(int paintShadesHertzmannNumScales READ paintShadesHertzmannNumScales WRITE setPaintShadesHertzmannNumScales NOTIFY paintShadesHertzmannNumScalesChanged)
    Q_PROPERTY(double paintShadesHertzmannScaleFactor READ paintShadesHertzmannScaleFactor WRITE setPaintShadesHertzmannScaleFactor NOTIFY paintShadesHertzmannScaleFactorChanged)
    Q_PROPERTY(double paintShadesHertzmannGridFactor READ paintShadesHertzmannGridFactor WRITE setPaintShadesHertzmannGridFactor NOTIFY paintShadesHertzmannGridFactorChanged)
    Q_PROPERTY(int paintShadesV2VoronoiRelaxationSteps READ paintShadesV2VoronoiRelaxationSteps WRITE setPaintShadesV2VoronoiRelaxationSteps NOTIFY paintShadesV2VoronoiRelaxationStepsChanged)
    Q_PROPERTY(int paintShadesV2BaseSeedDensity READ paintShadesV2BaseSeedDensity WRITE setPaintShadesV2BaseSeedDensity NOTIFY paintShadesV2BaseSeedDensityChanged)
    Q_PROPERTY(int paintShadesV2EtfSmoothingIterations READ paintShadesV2EtfSmoothingIterations WRITE setPaintShadesV2EtfSmoothingIterations NOTIFY paintShadesV2EtfSmoothingIterationsChanged)
    Q_PROPERTY(double paintShadesV2FidelityWeight READ paintShadesV2FidelityWeight WRITE setPaintShadesV2FidelityWeight NOTIFY paintShadesV2FidelityWeightChanged)
    Q_PROPERTY(double paintShadesV2SaturationWeight READ paintShadesV2SaturationWeight WRITE setPaintShadesV2SaturationWeight NOTIFY paintShadesV2SaturationWeightChanged)
    Q_PROPERTY(double paintShadesV2MinDensityThreshold READ paintShadesV2MinDensityThreshold WRITE setPaintShadesV2MinDensityThreshold NOTIFY paintShadesV2MinDensityThresholdChanged)
    Q_PROPERTY(int paintShadesV2StrokeLimitOffset READ paintShadesV2StrokeLimitOffset WRITE setPaintShadesV2StrokeLimitOffset NOTIFY paintShadesV2StrokeLimitOffsetChanged)
    Q_PROPERTY(double paintShadesV2OverLimitPenalty READ paintShadesV2OverLimitPenalty WRITE setPaintShadesV2OverLimitPenalty NOTIFY paintShadesV2OverLimitPenaltyChanged)
    Q_PROPERTY(int paintShadesV2NumFillPasses READ paintShadesV2NumFillPasses WRITE setPaintShadesV2NumFillPasses NOTIFY paintShadesV2NumFillPassesChanged)
    Q_PROPERTY(bool paintShadesV2EnableWaterBlending READ paintShadesV2EnableWaterBlending WRITE setPaintShadesV2EnableWaterBlending NOTIFY paintShadesV2EnableWaterBlendingChanged)
    Q_PROPERTY(double paintShadesV2WaterStrokeOpacity READ paintShadesV2WaterStrokeOpacity WRITE setPaintShadesV2WaterStrokeOpacity NOTIFY paintShadesV2WaterStrokeOpacityChanged)
    Q_PROPERTY(bool paintShadesV2UseMultiBrush READ paintShadesV2UseMultiBrush WRITE setPaintShadesV2UseMultiBrush NOTIFY paintShadesV2UseMultiBrushChanged)
    Q_PROPERTY(QString paintShadesV2MultiBrushSizes READ paintShadesV2MultiBrushSizes WRITE setPaintShadesV2MultiBrushSizes NOTIFY paintShadesV2MultiBrushSizesChanged)
    Q_PROPERTY(bool detailTraceEnabled READ detailTraceEnabled WRITE setDetailTraceEnabled NOTIFY detailTraceEnabledChanged)
    Q_PROPERTY(int detailTraceStrategy READ detailTraceStrategy WRITE setDetailTraceStrategy NOTIFY detailTraceStrategyChanged)
    Q_PROPERTY(double detailTraceStrokeWidthMM READ detailTraceStrokeWidthMM WRITE setDetailTraceStrokeWidthMM NOTIFY detailTraceStrokeWidthMMChanged)
    Q_PROPERTY(double detailTraceMinPathLengthMM READ detailTraceMinPathLengthMM WRITE setDetailTraceMinPathLengthMM NOTIFY detailTraceMinPathLengthMMChanged)
    Q_PROPERTY(double detailTraceDogSigma1 READ detailTraceDogSigma1 WRITE setDetailTraceDogSigma1 NOTIFY detailTraceDogSigma1Changed)
    Q_PROPERTY(double detailTraceDogSigma2 READ detailTraceDogSigma2 WRITE setDetailTraceDogSigma2 NOTIFY detailTraceDogSigma2Changed)
    Q_PROPERTY(int detailTraceBlockSize READ detailTraceBlockSize WRITE setDetailTraceBlockSize NOTIFY detailTraceBlockSizeChanged)
    Q_PROPERTY(double detailTraceThresholdC READ detailTraceThresholdC WRITE setDetailTraceThresholdC NOTIFY detailTraceThresholdCChanged)
    Q_PROPERTY(double detailTraceLineLengthPx READ detailTraceLineLengthPx WRITE setDetailTraceLineLengthPx NOTIFY detailTraceLineLengthPxChanged)
    Q_PROPERTY(double detailTraceSmoothingEpsilon READ detailTraceSmoothingEpsilon WRITE setDetailTraceSmoothingEpsilon NOTIFY detailTraceSmoothingEpsilonChanged)
    Q_PROPERTY(int detailTraceSmoothingIterations READ detailTraceSmoothingIterations WRITE setDetailTraceSmoothingIterations NOTIFY detailTraceSmoothingIterationsChanged)
    Q_PROPERTY(int detailTraceWhiteThreshold READ detailTraceWhiteThreshold WRITE setDetailTraceWhiteThreshold NOTIFY detailTraceWhiteThresholdChanged)
    Q_PROPERTY(bool detailTraceEnableWhiteDilation READ detailTraceEnableWhiteDilation WRITE setDetailTraceEnableWhiteDilation NOTIFY detailTraceEnableWhiteDilationChanged)
    Q_PROPERTY(double detailTraceMinContrast READ detailTraceMinContrast WRITE setDetailTraceMinContrast NOTIFY detailTraceMinContrastChanged)
    Q_PROPERTY(int lineOpacity READ lineOpacity WRITE setLineOpacity NOTIFY lineOpacityChanged)
    Q_PROPERTY(double colorMatchHueBias READ colorMatchHueBias WRITE setColorMatchHueBias NOTIFY colorMatchHueBiasChanged)
    Q_PROPERTY(double primaryBiasStrength READ primaryBiasStrength WRITE setPrimaryBiasStrength NOTIFY primaryBiasStrengthChanged)
    Q_PROPERTY(double redOrangeBoost READ redOrangeBoost WRITE setRedOrangeBoost NOTIFY redOrangeBoostChanged)
    Q_PROPERTY(double brownPenalty READ brownPenalty WRITE setBrownPenalty NOTIFY brownPenaltyChanged)
    Q_PROPERTY(QString lineCap READ lineCap WRITE setLineCap NOTIFY lineCapChanged)
    Q_PROPERTY(QString lineJoin READ lineJoin WRITE setLineJoin NOTIFY lineJoinChanged)
    Q_PROPERTY(bool groupByColor READ groupByColor WRITE setGroupByColor NOTIFY groupByColorChanged)
    Q_PROPERTY(QString sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(bool includeMetadata READ includeMetadata WRITE setIncludeMetadata NOTIFY includeMetadataChanged)
    Q_PROPERTY(bool sortByLightness READ sortByLightness WRITE setSortByLightness NOTIFY sortByLightnessChanged)
    Q_PROPERTY(int pixelGridWidth READ pixelGridWidth NOTIFY pixelGridWidthChanged)
    Q_PROPERTY(int pixelGridHeight READ pixelGridHeight NOTIFY pixelGridHeightChanged)
    Q_PROPERTY(double cellSizeMM READ cellSizeMM NOTIFY cellSizeMMChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(QString svgOutput READ svgOutput NOTIFY svgOutputChanged)
    Q_PROPERTY(double processingProgress READ processingProgress NOTIFY processingProgressChanged)
    Q_PROPERTY(QString processingStage READ processingStage NOTIFY processingStageChanged)
    Q_PROPERTY(QString units READ units WRITE setUnits NOTIFY unitsChanged)
    // clang-format on

public:
    // The creating thread becomes the object's thread and needs an event loop, since the preview
    // timer and queued status updates depend on it. When the constructor returns, the grid is
    // computed and the status line is set; the signals sent on the way reach no outside listener,
    // because none can be connected yet.
    explicit PictorineBackend(QObject *parent = nullptr);
    // Asks running tasks to cancel and blocks until the last one has ended. It must not run inside
    // one of this object's own tasks, which would then wait for itself.
    ~PictorineBackend() override;

    // Getters and setters of the settings table; the rules are in the table.
#define RV_PICTORINE_GETTER(Type, name, Name, def, rule, effect, ...) RV_PICTORINE_GETTER_##effect(Type, name)
// Reads the member without a lock, so these getters belong on the object's thread, where the
// setters write. A worker takes its values from the settings copy it was given.
#define RV_PICTORINE_GETTER_Plain(Type, name)                                                                \
    Type name() const                                                                                        \
    {                                                                                                        \
        return m_settings.name;                                                                              \
    }
// The effect column changes what a setter does after storing, not how the value is read, so these
// four names simply forward to the Plain getter. The forwarding works because the preprocessor
// scans the result again and then finds the Plain macro followed by its arguments.
#define RV_PICTORINE_GETTER_Grid RV_PICTORINE_GETTER_Plain
#define RV_PICTORINE_GETTER_Preview RV_PICTORINE_GETTER_Plain
#define RV_PICTORINE_GETTER_NoArg RV_PICTORINE_GETTER_Plain
#define RV_PICTORINE_GETTER_Own RV_PICTORINE_GETTER_Plain
// Only declared here, because the body has to take m_textMutex before it copies the string.
#define RV_PICTORINE_GETTER_OwnPath(Type, name) Type name() const;
// Declares a setter for every table entry, whether its body is generated or written by hand. The
// hand-written definitions must match what SettingParam yields: bool and double by value, QString
// as a const reference.
#define RV_PICTORINE_SETTER_DECLARATION(Type, name, Name, ...) void set##Name(SettingParam<Type> value);
    // The table is expanded twice, first for the getters and then for the setters. A new setting
    // needs its table entry, a Q_PROPERTY line and a signal named after it with Changed at the
    // end. A new effect needs a getter macro here and a setter macro in the source file, or the
    // expansion does not compile.
    RV_PICTORINE_SETTINGS(RV_PICTORINE_GETTER)
    RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTER_DECLARATION)
#undef RV_PICTORINE_SETTER_DECLARATION
#undef RV_PICTORINE_GETTER
#undef RV_PICTORINE_GETTER_Plain
#undef RV_PICTORINE_GETTER_Grid
#undef RV_PICTORINE_GETTER_Preview
#undef RV_PICTORINE_GETTER_NoArg
#undef RV_PICTORINE_GETTER_Own
#undef RV_PICTORINE_GETTER_OwnPath

    int imageWidth() const
    {
        return m_imageWidth;
    }
    int imageHeight() const
    {
        return m_imageHeight;
    }
    // Also decides whether a changed adjustment restarts the preview timer; while it is false,
    // such a change is stored and signalled but no preview is scheduled.
    bool imageLoaded() const
    {
        return m_imageLoaded;
    }
    // Returns a copy made under m_textMutex. QString shares its data, so the copy is cheap even
    // for a long data URL, and the caller keeps a stable text while a new preview replaces the
    // member.
    QString imagePreview() const;
    int imageRotation() const
    {
        return m_imageRotation;
    }
    bool flipHorizontal() const
    {
        return m_flipHorizontal;
    }
    bool flipVertical() const
    {
        return m_flipVertical;
    }
    // The grid size has no setter because it is derived: updatePixelGrid computes it from the
    // settings. To change it, change a setting that the grid depends on.
    int pixelGridWidth() const
    {
        return m_pixelGridWidth;
    }
    int pixelGridHeight() const
    {
        return m_pixelGridHeight;
    }
    // Comes from the same pixelGridFor result as the width and height, so the three values belong
    // together.
    double cellSizeMM() const
    {
        return m_cellSizeMM;
    }
    // Reads an atomic, so it needs no lock and may be called from any thread. The answer can be
    // out of date as soon as it is returned, so it suits display better than deciding whether a
    // run may start.
    bool isProcessing() const
    {
        return m_isProcessing.load();
    }
    // Takes no lock, because setStatus writes the string on the object's thread. Read it there as
    // well; another thread could meet the string while it is being replaced.
    QString statusMessage() const
    {
        return m_statusMessage;
    }
    // Copied under m_textMutex like the preview text, so a caller gets a complete SVG even if
    // another thread replaces the member meanwhile.
    QString svgOutput() const;
    // An unguarded member, like the stage text below, so both are for the object's thread.
    double processingProgress() const
    {
        return m_processingProgress;
    }
    QString processingStage() const
    {
        return m_processingStage;
    }

    // A copy of the working image, taken under its lock (a run starts from it).
    QImage workingImage() const;

    // Sets the status line and logs it. From another thread the log line is
    // written at once and the status follows on the object's thread, in order.
    void logMessage(const QString &text);

Q_SIGNALS:
    // Sent after the new path is stored and m_textMutex is released, so a slot may call
    // imagePath(). For a path that is not empty it comes before the loadImage call, so a slot
    // connected directly still sees the previous image.
    void imagePathChanged(const QString &imagePath);
    void imageWidthChanged(int imageWidth);
    void imageHeightChanged(int imageHeight);
    void imageLoadedChanged(bool imageLoaded);
    // Sent after each regeneration that has a source image, even if the text came out the same. A
    // slot connected directly runs while m_previewMutex is still held, so it may read
    // imagePreview() but must not call anything that takes m_previewMutex.
    void imagePreviewChanged(const QString &imagePreview);
    void imageRotationChanged(int imageRotation);
    void flipHorizontalChanged(bool flipHorizontal);
    void flipVerticalChanged(bool flipVertical);
    void orientationRecommended(bool shouldBeLandscape);
    // The generated setters send their signal after the member is stored, so the getter already
    // returns the new value. A value that the rule refuses, or that equals the stored one, gives
    // no signal; a control that showed a refused value has to read the property again.
    void strokeWidthMMChanged(double strokeWidthMM);
    void strokeOverlapMMChanged(double strokeOverlapMM);
    void hatchInsetMMChanged(double hatchInsetMM);
    void paperWidthMMChanged(double paperWidthMM);
    void paperHeightMMChanged(double paperHeightMM);
    void paperMarginMMChanged(double paperMarginMM);
    void machineMarginMMChanged(double machineMarginMM);
    void renderModeChanged(const QString &renderMode);
    void colorCountChanged(int colorCount);
    void includeWhiteChanged(bool includeWhite);
    void whiteSubstituteColorChanged(const QString &whiteSubstituteColor);
    void fillModeChanged(const QString &fillMode);
    void paletteModeChanged(const QString &paletteMode);
    void customPaletteChanged(const QStringList &customPalette);
    void brightnessChanged(int brightness);
    void contrastChanged(int contrast);
    void saturationChanged(int saturation);
    void invertColorsChanged(bool invertColors);
    void saturationMultiplierChanged(double saturationMultiplier);
    void lightnessOffsetChanged(double lightnessOffset);
    void hueRotationDegreesChanged(double hueRotationDegrees);
    void linesBrushWidthMMChanged(double linesBrushWidthMM);
    // Sent by both line direction setters. setLinesAngleDegrees sends it for each new angle, even
    // if the flag stays the same: going from 10 to 20 degrees reports false again.
    void linesVerticalChanged(bool linesVertical);
    // Also follows a changed vertical flag, then with 90 for vertical or 0 for horizontal. Both
    // fields are stored before either signal goes out, so a slot on one can read the other and
    // find a matching pair.
    void linesAngleDegreesChanged(double linesAngleDegrees);
    void linesMinStrokeLengthMMChanged(double linesMinStrokeLengthMM);
    void linesMaxStrokeLengthMMChanged(double linesMaxStrokeLengthMM);
    void linesDitheringEnabledChanged(bool linesDitheringEnabled);
    void linesDitheringAlgorithmChanged(const QString &linesDitheringAlgorithm);
    void paintByNumbersMinAreaMM2Changed(double paintByNumbersMinAreaMM2);
    void paintByNumbersMinWidthMMChanged(double paintByNumbersMinWidthMM);
    void paintByNumbersGenerateInfillChanged(bool paintByNumbersGenerateInfill);
    void paintByNumbersEnableFormGenerationChanged(bool paintByNumbersEnableFormGeneration);
    void paintByNumbersPreserveEdgesChanged(bool paintByNumbersPreserveEdges);
    // This signal and the next four carry no value, so a slot has to read the property. Their
    // table entries need the NoArg effect, because a setter generated with another effect would
    // pass an argument and fail to compile.
    void paintV5DifficultyPresetChanged();
    void paintV5MmcqQualityChanged();
    void paintV5ApplyHslAdjustmentsChanged();
    void paintV5SmoothingMultiplierChanged();
    void paintV5CornerSmoothingRadiusChanged();
    // Carries its value again. The setter behind it is written by hand because it logs each call,
    // including one that changes nothing.
    void paintV5EnableWaterWashChanged(bool paintV5EnableWaterWash);
    void paintV5WaterWashBeforeColorChanged(bool paintV5WaterWashBeforeColor);
    void paintShadesEnableTonalSubdivisionChanged(bool paintShadesEnableTonalSubdivision);
    void paintShadesMaxSubdivisionLevelsChanged(int paintShadesMaxSubdivisionLevels);
    void paintShadesOpacityCurveChanged(int paintShadesOpacityCurve);
    void paintShadesEnableAntiBandingChanged(bool paintShadesEnableAntiBanding);
    void paintShadesSoftEdgeBlurRadiusChanged(double paintShadesSoftEdgeBlurRadius);
    void paintShadesEnableWaterWashChanged(bool paintShadesEnableWaterWash);
    void paintShadesWaterWashBeforeColorChanged(bool paintShadesWaterWashBeforeColor);
    void paintShadesMinAreaMM2Changed(double paintShadesMinAreaMM2);
    void paintShadesSmoothingMultiplierChanged(double paintShadesSmoothingMultiplier);
    void paintShadesGenerateInfillChanged(bool paintShadesGenerateInfill);
    void paintShadesEnableOverlapDetailChanged(bool paintShadesEnableOverlapDetail);
    void paintShadesDetailWidthMMChanged(double paintShadesDetailWidthMM);
    void paintShadesEnableMultiscaleEdgesChanged(bool paintShadesEnableMultiscaleEdges);
    void paintShadesDetailMinContrastChanged(double paintShadesDetailMinContrast);
    void paintShadesEnableFeatureImportanceChanged(bool paintShadesEnableFeatureImportance);
    void paintShadesFillAcuteCornersChanged(bool paintShadesFillAcuteCorners);
    void paintShadesUseFlowAlignedInfillChanged(bool paintShadesUseFlowAlignedInfill);
    void paintShadesUseHertzmannModeChanged(bool paintShadesUseHertzmannMode);
    void paintShadesHertzmannMinStrokeMMChanged(double paintShadesHertzmannMinStrokeMM);
    void paintShadesHertzmannMaxStrokeMMChanged(double paintShadesHertzmannMaxStrokeMM);
    void paintShadesHertzmannNumScalesChanged(int paintShadesHertzmannNumScales);
    void paintShadesHertzmannScaleFactorChanged(double paintShadesHertzmannScaleFactor);
    void paintShadesHertzmannGridFactorChanged(double paintShadesHertzmannGridFactor);
    void paintShadesV2VoronoiRelaxationStepsChanged(int paintShadesV2VoronoiRelaxationSteps);
    void paintShadesV2BaseSeedDensityChanged(int paintShadesV2BaseSeedDensity);
    void paintShadesV2EtfSmoothingIterationsChanged(int paintShadesV2EtfSmoothingIterations);
    void paintShadesV2FidelityWeightChanged(double paintShadesV2FidelityWeight);
    void paintShadesV2SaturationWeightChanged(double paintShadesV2SaturationWeight);
    void paintShadesV2MinDensityThresholdChanged(double paintShadesV2MinDensityThreshold);
    void paintShadesV2StrokeLimitOffsetChanged(int paintShadesV2StrokeLimitOffset);
    void paintShadesV2OverLimitPenaltyChanged(double paintShadesV2OverLimitPenalty);
    void paintShadesV2NumFillPassesChanged(int paintShadesV2NumFillPasses);
    void paintShadesV2EnableWaterBlendingChanged(bool paintShadesV2EnableWaterBlending);
    void paintShadesV2WaterStrokeOpacityChanged(double paintShadesV2WaterStrokeOpacity);
    void paintShadesV2UseMultiBrushChanged(bool paintShadesV2UseMultiBrush);
    void paintShadesV2MultiBrushSizesChanged(const QString &paintShadesV2MultiBrushSizes);
    // Reports an event and not a setting: it has no property, no table entry and no setter,
    // although it stands among the setting signals.
    void multipleSvgsExported(const QStringList &filePaths);
    void detailTraceEnabledChanged(bool detailTraceEnabled);
    void detailTraceStrategyChanged(int detailTraceStrategy);
    void detailTraceStrokeWidthMMChanged(double detailTraceStrokeWidthMM);
    void detailTraceMinPathLengthMMChanged(double detailTraceMinPathLengthMM);
    void detailTraceDogSigma1Changed(double detailTraceDogSigma1);
    void detailTraceDogSigma2Changed(double detailTraceDogSigma2);
    void detailTraceBlockSizeChanged(int detailTraceBlockSize);
    void detailTraceThresholdCChanged(double detailTraceThresholdC);
    void detailTraceLineLengthPxChanged(double detailTraceLineLengthPx);
    void detailTraceSmoothingEpsilonChanged(double detailTraceSmoothingEpsilon);
    void detailTraceSmoothingIterationsChanged(int detailTraceSmoothingIterations);
    void detailTraceWhiteThresholdChanged(int detailTraceWhiteThreshold);
    void detailTraceEnableWhiteDilationChanged(bool detailTraceEnableWhiteDilation);
    void detailTraceMinContrastChanged(double detailTraceMinContrast);
    void lineOpacityChanged(int lineOpacity);
    void colorMatchHueBiasChanged(double colorMatchHueBias);
    void primaryBiasStrengthChanged(double primaryBiasStrength);
    void redOrangeBoostChanged(double redOrangeBoost);
    void brownPenaltyChanged(double brownPenalty);
    void lineCapChanged(const QString &lineCap);
    void lineJoinChanged(const QString &lineJoin);
    void groupByColorChanged(bool groupByColor);
    void sortOrderChanged(const QString &sortOrder);
    void includeMetadataChanged(bool includeMetadata);
    void sortByLightnessChanged(bool sortByLightness);
    // updatePixelGrid sends width, height and cell size in this order each time it runs, whether
    // or not they changed. All three are stored before the first signal, so listening to the last
    // one is enough to react once per update.
    void pixelGridWidthChanged(int pixelGridWidth);
    void pixelGridHeightChanged(int pixelGridHeight);
    void cellSizeMMChanged(double cellSizeMM);
    void isProcessingChanged(bool isProcessing);
    // Sent on the object's thread, even when logMessage was called from a worker, and also when
    // the text repeats. Messages logged by one worker arrive in the order they were logged.
    void statusMessageChanged(const QString &statusMessage);
    void svgOutputChanged(const QString &svgOutput);
    void processingProgressChanged(double processingProgress);
    void processingStageChanged(const QString &processingStage);
    // Carries "mm" or "in"; setUnits ignores any other text without a signal, and the comparison
    // is case-sensitive, so "MM" is ignored too.
    void unitsChanged(const QString &units);
    // From here on the signals report events. No property names them as its notifier, so a
    // listener that connects late cannot read back what it missed.
    void imageLoadCompleted();
    void processingStarted();
    void processingCompleted();
    void processingCancelled();
    void processingFailed(const QString &error);
    void svgExported(const QString &filePath);
    void openInVantorRequested(const QString &filePath);

private Q_SLOTS:
    // The timer calls this once the adjustments have been quiet for its interval. It returns
    // without a signal when there is no source image, so the last preview text then stays in
    // place.
    void regeneratePreview();

public:
    // setImagePath calls this after it has stored and announced a new path. It makes no such call
    // for an empty path or for the path already set.
    Q_INVOKABLE void loadImage(const QString &filePath);
    Q_INVOKABLE void cancelProcessing();
    Q_INVOKABLE void rotateImage();
    Q_INVOKABLE void flipImageHorizontal();
    Q_INVOKABLE void flipImageVertical();
    // Goes through setUnits, so the change is stored and signalled like any other. From "mm" it
    // goes to "in", and from anything else to "mm".
    Q_INVOKABLE void toggleUnits();

    // Conversion runs (one at a time, on Qt's global pool).
    Q_INVOKABLE void processImage();
    Q_INVOKABLE void processDetailTraceOnly();
    Q_INVOKABLE void invalidateDetailTraceCache();
    Q_INVOKABLE bool hasValidDetailTraceCache() const;

    // Export, reset, grid, paper presets and the estimate.
    Q_INVOKABLE void exportSVG(const QString &filePath);
    Q_INVOKABLE void exportSVGAndLoadInVantor(const QString &filePath);
    Q_INVOKABLE void reset();
    Q_INVOKABLE QVariantMap getPixelGridInfo() const;
    Q_INVOKABLE QString getPaperSizePreset(const QString &presetName) const;
    Q_INVOKABLE double getPaperPresetWidth(int presetIndex) const;
    Q_INVOKABLE double getPaperPresetHeight(int presetIndex) const;
    Q_INVOKABLE QVariantMap estimateProcessingComplexity() const;
    // Every setting of the table with its default, under the property's
    // name: what a new object holds, and where the window starts.
    Q_INVOKABLE QVariantMap settingDefaults() const;

    // The per-width SVGs of the last multi-brush run, ascending widths in mm.
    QMap<double, QString> brushSvgs() const;

private:
    // What a run reads, copied on the object's thread when it is started: a
    // picture opened before the worker begins waits for the next run.
    struct RunSnapshot
    {
        // Held by value, so a setter called while the run is working changes m_settings and not
        // the values this run reads.
        PictorineSettings settings;
        // QImage shares its pixels until one side writes, so this copy costs little. A later write
        // to m_workingImage through QImage detaches it first and leaves the run's picture as it
        // was.
        QImage image;
    };

    // Takes the snapshot by reference, so whatever starts the worker must keep the snapshot alive
    // until the call returns. A task that outlives the starting function therefore has to own its
    // copy.
    void processImageWorker(const RunSnapshot &snapshot);
    void runConversion(const RunSnapshot &snapshot);
    // Gets settings but no picture, unlike the full run; the image that the last successful full
    // run converted is held in m_detailTraceImage.
    void processDetailTraceOnlyWorker(const PictorineSettings &settings);
    void runDetailTraceOnly(const PictorineSettings &settings);
    // Progress and stage of the running worker; callable from any thread.
    void reportProgress(const QString &stage, double progress);
    void failProcessing(const QString &message);
    void endCancelled();
    bool claimProcessing();
    // Claims the run for a start on the object's thread and announces it.
    bool claimStartedRun();
    bool isProcessingClaimed() const;
    void storeDetailTraceCache(const QString &baseSvg, const QImage &image);
    // Starts a task of this object on Qt's global pool; the destructor waits
    // for every such task, not only the one the watcher follows.
    void startTask(std::function<void()> task);
    void finishTask();
    void publishResult(const QString &svg, const QMap<double, QString> *brushSvgs);

    // For the object's thread only, since it writes m_statusMessage without a lock. Code that may
    // run elsewhere should use logMessage, which passes the text on to the right thread.
    void setStatus(const QString &text);
    // Has to run after each change to a setting that pixelGridFor reads, or the grid properties
    // keep their old values. Table entries with the Grid effect get this call from their generated
    // setter, after their own signal.
    void updatePixelGrid();
    // Must run on the object's thread, because a QTimer can only be started from the thread it
    // lives in. It schedules the preview and returns at once, so the preview text is still the old
    // one when the setter ends.
    void restartPreviewWhileLoaded();
    // Rebuilds the preview source and the preview text from the working image.
    void rebuildPreview(const QImage &image);
    void recommendOrientation(const QImage &image);
    void mirror(Qt::Orientation direction);

    // Apart from the path, the setters write these members without a lock, which holds only as
    // long as other threads leave m_settings alone and use a copy. The path is the exception: its
    // getter and setter both lock.
    PictorineSettings m_settings;  // imagePath under m_textMutex

    int m_imageWidth = 0;
    int m_imageHeight = 0;
    // A plain bool that restartPreviewWhileLoaded reads on the object's thread. False from the
    // start, which also keeps that method from using the timer before the constructor has created
    // it.
    bool m_imageLoaded = false;
    int m_imageRotation = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    // The zeros in the three grid fields last only until the constructor body calls
    // updatePixelGrid, which overwrites them together.
    int m_pixelGridWidth = 0;
    int m_pixelGridHeight = 0;
    double m_cellSizeMM = 0.0;
    // Unguarded on purpose of the threading rule: only setStatus assigns it, and logMessage brings
    // that call to the object's thread.
    QString m_statusMessage;
    double m_processingProgress = 0.0;
    QString m_processingStage;

    // workingImage() holds the lock just long enough to copy the shared handle. The caller then
    // works on its own copy, so a long conversion does not block code that wants to replace the
    // picture.
    QImage m_workingImage;  // m_imageMutex
    // The picture before the preview adjustments. regeneratePreview reads it and never writes the
    // adjusted result back, so returning a setting to its old value also brings back the old
    // preview. A null image means there is nothing to preview.
    QImage m_previewSourceImage;  // m_previewMutex
    // The finished preview as a data URL. It is assigned only when the new text differs, although
    // the signal goes out either way.
    QString m_imagePreview;  // m_textMutex
    QString m_svgOutput;  // m_textMutex
    // QMap keeps its keys sorted, which gives the ascending order of widths: inserting 3, 0.5 and
    // 1 reads back as 0.5, 1, 3. The keys are doubles, so a lookup needs the same value that was
    // inserted, not one that merely rounds to it.
    QMap<double, QString> m_brushSvgs;  // m_textMutex

    // Detail-trace cache: the last successful full run's SVG without the
    // layer and the image it converted.
    QString m_detailTraceBaseSvg;  // m_detailTraceCacheMutex
    // Belongs to the SVG text above and has to come from the same run, since a new detail layer is
    // meant to fit on that SVG.
    QImage m_detailTraceImage;  // m_detailTraceCacheMutex
    // Shares one mutex with the SVG and the image, so that all three can be read or replaced as a
    // set. Checking the flag under one lock and reading the data under a later one would allow a
    // change in between.
    bool m_detailTraceCacheValid = false;  // m_detailTraceCacheMutex

    // The only nesting is m_previewMutex before m_textMutex.
    mutable QMutex m_imageMutex;
    // Held for the whole regeneration, including the adjusting and encoding, so another thread
    // that wants the preview source may wait that long. Taking it while holding m_textMutex could
    // deadlock: regeneratePreview would hold this one and wait for the other.
    mutable QMutex m_previewMutex;
    // Held only to compare, copy or replace a string, and released before a signal is sent. It is
    // not recursive, so a method that holds it must not call imagePath(), imagePreview() or
    // svgOutput().
    mutable QMutex m_textMutex;
    mutable QMutex m_processingMutex;
    // Mutable, like the mutexes above, so that const methods can lock it.
    mutable QMutex m_detailTraceCacheMutex;
    // Atomic so that isProcessing() can read it from any thread without waiting for a lock.
    std::atomic<bool> m_isProcessing {false};
    // A request and not a stop: a task goes on until its next check of the flag, so work may
    // continue for a while after it is set. This is why the destructor sets it and then still
    // waits.
    std::atomic<bool> m_cancelRequested {false};
    // Set by the destructor: a task that starts after it is cancelled at once.
    std::atomic<bool> m_shuttingDown {false};

    // Guards the task count and is also the mutex passed to m_tasksDone.wait(), which releases it
    // during the sleep. Without that release a finishing task could not lower the count and the
    // destructor would wait forever.
    QMutex m_taskMutex;
    // The count must be lowered under m_taskMutex before the wake-up, or the waiting destructor
    // could miss it. Once that mutex is released at a count of zero, the task must not touch the
    // object again, because its members may already be gone.
    QWaitCondition m_tasksDone;
    // Each started task has to be counted once up and once down, however it ends. A missing
    // decrement leaves the destructor blocked, and one too many lets it finish while a task still
    // uses the object.
    int m_runningTasks = 0;  // m_taskMutex

    // Created with this object as parent, so QObject deletes it after the destructor body has
    // finished waiting. It follows one future at a time, which is why the wait relies on the task
    // count and not on the watcher.
    QFutureWatcher<void> *m_futureWatcher = nullptr;
    // Also a child of this object and needs no delete. It fires once per start and is restarted by
    // each further adjustment, so the preview follows the last change and not every step on the
    // way.
    QTimer *m_previewTimer = nullptr;
};

}  // namespace rv::imagetool
