/*
 * Turns one set of image tool settings into a library configuration and runs the library's
 * pipeline on an image with it. generateSvg drives the rest: presetForMode supplies the starting
 * values, buildConfig writes the settings over them, and the content size goes in last.
 * buildConfig leaves the four modes with their own configuration to applyModeConfig, which fills a
 * mode object from the record and lets it write into the config; other mode names get a few
 * generic values. Later writes replace earlier ones, so the order of these steps decides the
 * result.
 */
#include "imagetool/PipelineAdapter.h"

#include <exception>
#include <optional>

#include <QDebug>

#include "imagetool/LinesModeConfig.h"
#include "imagetool/PaintShadesConfig.h"
#include "imagetool/PaintShadesV2Config.h"
#include "imagetool/PaintShapesConfig.h"
#include "tracewright/path/DocumentMetadata.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/pipeline/PipelineBuilder.h"
#include "tracewright/pipeline/ProcessingPipeline.h"

namespace rv::imagetool::PipelineAdapter {

namespace {

// Every field of the record whose name the mode has too: the detail-trace
// fields (but the minimum contrast, which the record doesn't carry) and the
// shapes mode's colour adjustments. The other fields differ by name.
template <class Target> void copySameNamed(Target &target, const ConversionSettings &s)
{
// The settings table expands this for its entries, and the last argument picks the helper by token
// pasting: an entry marked Passed becomes RV_SAME_NAMED_Passed(name).
#define RV_SAME_NAMED(Type, name, Name, def, rule, effect, record) RV_SAME_NAMED_##record(name)
// The requires test depends on Target, so for a mode without the member it is false and the
// assignment is dropped at compile time. Outside a template the missing member would be an error.
#define RV_SAME_NAMED_Passed(name)                                                                           \
    if constexpr (requires { target.name; })                                                                 \
        target.name = s.name;
#define RV_SAME_NAMED_Derived RV_SAME_NAMED_Passed
// Held entries expand to nothing, so such a field stays uncopied even when the mode has a member
// of that name.
#define RV_SAME_NAMED_Held(name)
    RV_PICTORINE_SETTINGS(RV_SAME_NAMED)
#undef RV_SAME_NAMED
#undef RV_SAME_NAMED_Passed
#undef RV_SAME_NAMED_Derived
#undef RV_SAME_NAMED_Held
}

// The fields set by hand carry a prefix in the record that the name match can't see past:
// linesAngleDegrees goes to angleDegrees. The same-name copy runs after them, here and in the
// other mode functions, so it has the last word on a field written by both.
LinesModeConfig linesMode(const ConversionSettings &s)
{
    LinesModeConfig mode;
    mode.angleDegrees = s.linesAngleDegrees;
    mode.brushWidthMM = s.linesBrushWidthMM;
    mode.minStrokeLengthMM = s.linesMinStrokeLengthMM;
    mode.maxStrokeLengthMM = s.linesMaxStrokeLengthMM;
    mode.spacingFactor = s.linesSpacingFactor;
    mode.ditheringEnabled = s.linesDitheringEnabled;
    mode.ditheringAlgorithm = s.linesDitheringAlgorithm;
    copySameNamed(mode, s);
    return mode;
}

// A prefixed field left out of this list would silently keep the mode's default, since the name
// match can't pair paintV5MmcqQuality with mmcqQuality.
PaintShapesConfig paintShapesMode(const ConversionSettings &s)
{
    PaintShapesConfig mode;
    mode.minAreaMM2 = s.paintByNumbersMinAreaMM2;
    mode.minWidthMM = s.paintByNumbersMinWidthMM;
    mode.generateInfill = s.paintByNumbersGenerateInfill;
    mode.enableFormGeneration = s.paintByNumbersEnableFormGeneration;
    mode.preserveEdges = s.paintByNumbersPreserveEdges;
    mode.infillSpacingMM = s.infillSpacingMM;
    mode.smoothing = s.smoothing;
    mode.smoothingMultiplier = s.paintV5SmoothingMultiplier;
    mode.cornerSmoothingRadius = s.paintV5CornerSmoothingRadius;
    mode.enableWaterWash = s.paintV5EnableWaterWash;
    mode.waterWashBeforeColor = s.paintV5WaterWashBeforeColor;
    mode.mmcqQuality = s.paintV5MmcqQuality;
    mode.applyHslAdjustments = s.paintV5ApplyHslAdjustments;
    mode.useVirtualPalette = s.useVirtualPalette;
    mode.paintOpacity = s.paintOpacity;
    mode.maxStrokes = s.maxStrokes;
    mode.hueBiasWeight = s.hueBiasWeight;
    mode.singleStrokeThreshold = s.singleStrokeThreshold;
    mode.expandLayersForRender = s.expandLayersForRender;
    copySameNamed(mode, s);
    return mode;
}

// This mode has its own settings for things the shapes mode has too: paintShadesMinAreaMM2 and
// paintByNumbersMinAreaMM2 both end in a member called minAreaMM2, so mind the prefix when moving
// lines between the two functions.
PaintShadesConfig paintShadesMode(const ConversionSettings &s)
{
    PaintShadesConfig mode;
    mode.enableTonalSubdivision = s.paintShadesEnableTonalSubdivision;
    mode.maxSubdivisionLevels = s.paintShadesMaxSubdivisionLevels;
    mode.opacityCurve = s.paintShadesOpacityCurve;
    mode.enableAntiBanding = s.paintShadesEnableAntiBanding;
    mode.softEdgeBlurRadius = s.paintShadesSoftEdgeBlurRadius;
    mode.enableWaterWash = s.paintShadesEnableWaterWash;
    mode.waterWashBeforeColor = s.paintShadesWaterWashBeforeColor;
    mode.minAreaMM2 = s.paintShadesMinAreaMM2;
    mode.smoothingMultiplier = s.paintShadesSmoothingMultiplier;
    mode.generateInfill = s.paintShadesGenerateInfill;
    mode.enableOverlapDetail = s.paintShadesEnableOverlapDetail;
    mode.detailWidthMM = s.paintShadesDetailWidthMM;
    mode.enableMultiscaleEdges = s.paintShadesEnableMultiscaleEdges;
    mode.detailMinContrast = s.paintShadesDetailMinContrast;
    mode.enableFeatureImportance = s.paintShadesEnableFeatureImportance;
    mode.fillAcuteCorners = s.paintShadesFillAcuteCorners;
    mode.useFlowAlignedInfill = s.paintShadesUseFlowAlignedInfill;
    mode.useHertzmannMode = s.paintShadesUseHertzmannMode;
    mode.hertzmannMinStrokeMM = s.paintShadesHertzmannMinStrokeMM;
    mode.hertzmannMaxStrokeMM = s.paintShadesHertzmannMaxStrokeMM;
    mode.hertzmannNumScales = s.paintShadesHertzmannNumScales;
    mode.hertzmannScaleFactor = s.paintShadesHertzmannScaleFactor;
    mode.hertzmannGridFactor = s.paintShadesHertzmannGridFactor;
    mode.overlapPercent = s.strokeOverlapMM;
    copySameNamed(mode, s);
    return mode;
}

PaintShadesV2Config paintShadesV2Mode(const ConversionSettings &s)
{
    PaintShadesV2Config mode;
    mode.voronoiRelaxationSteps = s.paintShadesV2VoronoiRelaxationSteps;
    mode.baseSeedDensity = s.paintShadesV2BaseSeedDensity;
    mode.etfSmoothingIterations = s.paintShadesV2EtfSmoothingIterations;
    mode.fidelityWeight = static_cast<float>(s.paintShadesV2FidelityWeight);
    mode.saturationWeight = static_cast<float>(s.paintShadesV2SaturationWeight);
    mode.minDensityThreshold = static_cast<float>(s.paintShadesV2MinDensityThreshold);
    mode.strokeLimitOffset = s.paintShadesV2StrokeLimitOffset;
    mode.overLimitPenalty = static_cast<float>(s.paintShadesV2OverLimitPenalty);
    mode.useMultiBrush = s.paintShadesV2UseMultiBrush;
    mode.multiBrushSizes = s.paintShadesV2MultiBrushSizes.toStdString();
    mode.enableWaterBlending = s.paintShadesV2EnableWaterBlending;
    mode.numFillPasses = s.paintShadesV2NumFillPasses;
    mode.waterStrokeOpacity = static_cast<float>(s.paintShadesV2WaterStrokeOpacity);
    copySameNamed(mode, s);
    return mode;
}

// applyCommon comes second, so what it writes stands over anything applyTo may have set in the
// same fields. The opacity is passed on in percent, as the record holds it.
void applyMode(const IModeConfig &mode, tracewright::PipelineConfig &config, const ConversionSettings &s)
{
    mode.applyTo(config, s.lineOpacity, s.colorCount, s.includeWhite, s.strokeWidthMM);
    mode.applyCommon(config, s.colorMatchHueBias, s.primaryBiasStrength, s.redOrangeBoost, s.brownPenalty);
}

void applyGenericSettings(tracewright::PipelineConfig &config, const ConversionSettings &s)
{
    config.stroke_width_mm = s.strokeWidthMM;
    // Percent becomes a fraction: 80 gives 0.8. buildConfig stores the same setting undivided in
    // opacity_percent, so the two fields use different scales.
    config.opacity = static_cast<float>(s.lineOpacity) / 100.0f;
    config.num_colors = s.colorCount;
    // A colour count of 0 turns quantization off instead of asking for no colours; 12 turns it on
    // with num_colors at 12.
    config.enable_color_quantization = s.colorCount > 0;
    applyBrushCornerSmoothing(config, s.strokeWidthMM);
}

}  // namespace

// The names compared here and in applyModeConfig have to stay in step. A mode known to this
// function alone would get the generic settings over its preset; one known to applyModeConfig
// alone would write its settings over the minimal preset.
tracewright::PipelineConfig presetForMode(const ConversionSettings &settings)
{
    const QString &mode = settings.renderMode;
    if (mode == QLatin1String("lines"))
        return tracewright::ConfigPresets::lines();
    if (mode == QLatin1String("paint-by-numbers-v5"))
        return tracewright::ConfigPresets::paint_by_numbers_v5();
    // V2 starts from the same preset and differs only by its own settings.
    if (mode == QLatin1String("paint-shades") || mode == QLatin1String("paint-shades-v2"))
        return tracewright::ConfigPresets::paint_shades();
    // An empty or unknown name ends here, and so does one in another case, such as "Lines".
    return tracewright::ConfigPresets::minimal();
}

// Doesn't reset config first, so whatever the mode object leaves alone keeps the value it came
// with, normally the preset's. The return value tells buildConfig whether the generic settings are
// still needed.
bool applyModeConfig(tracewright::PipelineConfig &config, const ConversionSettings &settings)
{
    const QString &mode = settings.renderMode;
    if (mode == QLatin1String("lines")) {
        applyMode(linesMode(settings), config, settings);
        return true;
    }
    if (mode == QLatin1String("paint-by-numbers-v5")) {
        const PaintShapesConfig shapes = paintShapesMode(settings);
        qDebug() << "[DEBUG] PipelineAdapter modeConfig water wash - enable:" << shapes.enableWaterWash
                 << "before color:" << shapes.waterWashBeforeColor;
        applyMode(shapes, config, settings);
        return true;
    }
    if (mode == QLatin1String("paint-shades")) {
        applyMode(paintShadesMode(settings), config, settings);
        return true;
    }
    if (mode == QLatin1String("paint-shades-v2")) {
        const PaintShadesV2Config v2 = paintShadesV2Mode(settings);
        qDebug() << "[DEBUG] PipelineAdapter Paint Shades V2 config:";
        qDebug() << "  voronoiRelaxationSteps:" << v2.voronoiRelaxationSteps;
        qDebug() << "  baseSeedDensity:" << v2.baseSeedDensity;
        qDebug() << "  fidelityWeight:" << v2.fidelityWeight;
        qDebug() << "  saturationWeight:" << v2.saturationWeight;
        applyMode(v2, config, settings);
        return true;
    }
    return false;
}

// Needs a config that already holds the preset: assigning the preset afterwards would wipe out
// everything written here. The content size is left to the caller.
void buildConfig(tracewright::PipelineConfig &config, const ConversionSettings &settings)
{
    if (!applyModeConfig(config, settings))
        applyGenericSettings(config, settings);

    // From here on the values replace whatever the preset or the mode wrote: fill_before_form ends
    // up false even if a preset turned it on. A mode that needs its own value for one of these has
    // to write it after this point.
    config.enable_path_optimization = true;
    config.optimization_algorithm = 1;  // greedy nearest neighbour
    config.use_oklab = true;
    config.fill_before_form = false;
    config.line_cap = settings.lineCap.toStdString();
    config.line_join = settings.lineJoin.toStdString();
    config.sort_by_luminance = settings.sortByLightness;
    // Grouping by colour means layered output; without it the path order stays.
    config.preserve_order = !settings.groupByColor;
    config.include_metadata = settings.includeMetadata;
    config.opacity_percent = settings.lineOpacity;
    config.document_width_mm = settings.paperWidthMM;
    config.document_height_mm = settings.paperHeightMM;
    config.margin_mm = settings.paperMarginMM;
}

// Prepares and runs in two separate try blocks, so a failure while preparing returns before run is
// called. The cancel flag is handed on as a pointer and has to stay alive until this call returns.
ConversionResult generateSvg(const tracewright::Image &image, const std::vector<tracewright::Color> &palette,
    const ConversionSettings &settings, const ProgressCallback &progress, std::atomic<bool> *cancelFlag)
{
    ConversionResult result;
    // The margin comes off both sides: a 210 by 297 mm sheet with a 10 mm margin leaves 190 by 277
    // mm.
    const double drawableWidth = settings.paperWidthMM - 2.0 * settings.paperMarginMM;
    const double drawableHeight = settings.paperHeightMM - 2.0 * settings.paperMarginMM;
    // Outside zoom-to-fill the prepared image has one pixel per millimetre.
    const bool zoomToFill = settings.fillMode == QLatin1String("zoomToFill");
    // On that sheet zoom-to-fill gives 190 by 277 mm whatever the pixel count, while otherwise an
    // image of 150 by 200 pixels is drawn as 150 by 200 mm.
    const double contentWidth = zoomToFill ? drawableWidth : image.width;
    const double contentHeight = zoomToFill ? drawableHeight : image.height;

    tracewright::PipelineConfig config;
    tracewright::DocumentMetadata metadata;
    // Declared outside the try blocks so that both can reach it, and optional because it can't be
    // built before the config is ready. Past the first block it holds a pipeline, since the
    // handler there returns.
    std::optional<tracewright::ProcessingPipeline> pipeline;
    try {
        qDebug() << "=== Pipeline-Based SVG Generation ===";
        qDebug() << "Render mode:" << settings.renderMode;
        qDebug() << "Fill mode:" << settings.fillMode;
        qDebug() << "Paper dimensions:" << settings.paperWidthMM << "x" << settings.paperHeightMM << "mm";
        qDebug() << "Paper margin:" << settings.paperMarginMM << "mm";
        qDebug() << "Drawable area:" << drawableWidth << "x" << drawableHeight << "mm";
        qDebug() << "Content/canvas dimensions:" << contentWidth << "x" << contentHeight << "mm";
        qDebug() << "Image pixel dimensions:" << image.width << "x" << image.height;

        config = presetForMode(settings);
        buildConfig(config, settings);
        config.content_width_mm = contentWidth;
        config.content_height_mm = contentHeight;

        qDebug() << "=== SVG Export Config ===";
        qDebug() << "  document_width_mm:" << config.document_width_mm;
        qDebug() << "  document_height_mm:" << config.document_height_mm;
        qDebug() << "  margin_mm:" << config.margin_mm;
        qDebug() << "  content_width_mm:" << config.content_width_mm;
        qDebug() << "  content_height_mm:" << config.content_height_mm;
        qDebug() << "  opacity_percent:" << config.opacity_percent;
        qDebug() << "  line_cap:" << QString::fromStdString(config.line_cap);

        config.validate();
        qDebug().noquote() << "Pipeline config:" << QString::fromStdString(config.get_pipeline_description());

        metadata.title = "Pictorine Art";
        // The size of the drawn content, not of the sheet, which travels in config as the document
        // size.
        metadata.width_mm = contentWidth;
        metadata.height_mm = contentHeight;
        metadata.reserved = 0;
        metadata.revision = 1;
        pipeline.emplace(tracewright::PipelineBuilder::build_from_config(config, image, metadata, palette));
        if (progress)
            pipeline->get_context().progress_callback = progress;
        if (cancelFlag)
            pipeline->get_context().cancel_flag = cancelFlag;
    } catch (const std::exception &e) {
        result.error = std::string("Pipeline exception: ") + e.what();
        qDebug() << "Pipeline exception:" << e.what();
        return result;
    }

    try {
        if (pipeline->run()) {
            result.success = true;
            result.svg = pipeline->get_final_svg();
            result.summary = pipeline->get_processing_summary();
            // The library keeps a per-brush SVG even for one brush; per-width
            // files only mean something when several widths drew.
            const auto &bySize = pipeline->get_context().svgs_by_brush;
            // With a single entry brushSvgs stays empty and svg carries the drawing; with three
            // widths it gets three entries beside svg.
            if (bySize.size() > 1) {
                result.brushSvgs = bySize;
                qDebug() << "Multi-brush mode: generated" << bySize.size() << "separate SVGs";
            }
            qDebug() << "=== Pipeline Summary ===";
            qDebug().noquote() << QString::fromStdString(result.summary);
        } else {
            result.error = pipeline->get_context().error_message;
            qDebug() << "Pipeline failed:" << result.error.c_str();
        }
    } catch (const std::exception &e) {
        // success is set before the SVG and the summary are fetched, so an exception from either
        // would otherwise leave a result marked successful that also carries an error. The fresh
        // result also drops an svg already stored.
        result = ConversionResult();
        result.error = std::string("Pipeline exception: ") + e.what();
        qDebug() << "Pipeline exception:" << e.what();
    }
    return result;
}

}  // namespace rv::imagetool::PipelineAdapter
