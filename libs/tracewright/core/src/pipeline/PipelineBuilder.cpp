/*
 * Turns a configuration into a runnable pipeline by walking a fixed table of stages: each row
 * tests the configuration and, if it applies, makes its stage, which is appended. The order of the
 * rows is therefore the order in which the stages run. A preset is looked up by name in a second
 * table, made into a configuration and sent down the same path. Stages may refer to the
 * configuration they were made from, so it has to live as long as the pipeline; the preset route
 * attaches it to the pipeline for that reason.
 */
#include "tracewright/pipeline/PipelineBuilder.h"

#include "console/Console.h"
#include "fill/FillGenerationStage.h"
#include "stages/ColorMixingAnalysisStage.h"
#include "stages/OpacityAccumulatorStage.h"
#include "stages/OverlapPlanningStage.h"
#include "stages/PathCullingStage.h"
#include "stages/PathSmoothingStage.h"
#include "stages/SVGGenerationStage.h"
#include "stages/WaterStrokeGenerationStage.h"
#include "tracewright/fill/FormGenerationStage.h"
#include "tracewright/pipeline/ConfigPresets.h"
#include "tracewright/stages/PathOptimizationStage.h"

#include <memory>

namespace tracewright {

namespace {

using StagePointer = std::shared_ptr<IProcessingStage>;

// One row of the stage order: whether the stage is present, and how it is made.
// `make` receives the caller's configuration itself, so a stage may keep a
// reference to it.
struct StageRow
{
    // Plain function pointers are enough because the lambdas in the table capture nothing, and
    // they let the table be constexpr.
    bool (*present)(const PipelineConfig &);
    StagePointer (*make)(const PipelineConfig &);
};

bool watercolor(const PipelineConfig &c)
{
    // One flag brings in all four watercolour stages, spread over the table: one before form and
    // fill, three after.
    return c.enable_watercolor_v2;
}

// The watercolour stages take none of their settings from the configuration:
// their own defaults are the settings a pipeline runs with.
constexpr StageRow kStageRows[] = {
    {watercolor,
        [](const PipelineConfig &) -> StagePointer {
            return std::make_shared<ColorMixingAnalysisStage>(ColorMixingAnalysisStage::Config());
        }},
    {[](const PipelineConfig &c) { return c.enable_form_generation && !c.fill_before_form; },
        [](const PipelineConfig &c) -> StagePointer {
            // Form generation has a row on each side of fill, with opposite tests of
            // fill_before_form, so at most one of them applies. With both kinds enabled, false
            // gives form then fill and true gives fill then form.
            return std::make_shared<FormGenerationStage>(c.form_algorithm, c);
        }},
    {[](const PipelineConfig &c) { return c.enable_fill_generation; },
        [](const PipelineConfig &c) -> StagePointer {
            return std::make_shared<FillGenerationStage>(c.fill_algorithm, c);
        }},
    {[](const PipelineConfig &c) { return c.enable_form_generation && c.fill_before_form; },
        [](const PipelineConfig &c) -> StagePointer {
            return std::make_shared<FormGenerationStage>(c.form_algorithm, c);
        }},
    {watercolor,
        [](const PipelineConfig &) -> StagePointer {
            return std::make_shared<OverlapPlanningStage>(OverlapPlanningStage::Config());
        }},
    {watercolor,
        [](const PipelineConfig &) -> StagePointer {
            return std::make_shared<OpacityAccumulatorStage>(OpacityAccumulatorStage::Config());
        }},
    {watercolor,
        [](const PipelineConfig &) -> StagePointer {
            return std::make_shared<WaterStrokeGenerationStage>(WaterStrokeGenerationStage::Config());
        }},
    {[](const PipelineConfig &c) { return c.enable_path_smoothing; },
        [](const PipelineConfig &c) -> StagePointer {
            return std::make_shared<PathSmoothingStage>(c.smoothing);
        }},
    {[](const PipelineConfig &c) { return c.enable_path_culling; },
        [](const PipelineConfig &c) -> StagePointer {
            return std::make_shared<PathCullingStage>(c.culling);
        }},
    {[](const PipelineConfig &c) { return c.enable_path_optimization; },
        [](const PipelineConfig &c) -> StagePointer {
            PathOptimizationStage::Config optimization;
            // A plain cast with no range check, so the enumerator values must match the integers
            // used in the configuration.
            optimization.algorithm = static_cast<PathOptimizationStage::Algorithm>(c.optimization_algorithm);
            optimization.allow_reversal = true;
            optimization.group_by_color = false;
            optimization.start_from_origin = true;
            optimization.max_iterations = 100;
            optimization.verbose = false;
            return std::make_shared<PathOptimizationStage>(optimization);
        }},
    {[](const PipelineConfig &c) { return c.enable_svg_generation; },
        [](const PipelineConfig &c) -> StagePointer {
            // The export settings are worked out while the pipeline is built; later changes to the
            // configuration do not reach them.
            return std::make_shared<SVGGenerationStage>(PipelineBuilder::export_config_for(c));
        }},
};

struct NamedPreset
{
    const char *name;
    PipelineConfig (*make)();
};

// The presets reachable by name, in the order they are offered.
constexpr NamedPreset kNamedPresets[] = {
    {"watercolor_portrait_v2", ConfigPresets::watercolor_portrait_v2},
    {"watercolor_portrait_v2_max_palette", ConfigPresets::watercolor_portrait_v2_max_palette},
    {"watercolor_portrait_v2_min_strokes", ConfigPresets::watercolor_portrait_v2_min_strokes},
    {"watercolor_portrait_v2_max_smoothness", ConfigPresets::watercolor_portrait_v2_max_smoothness},
    {"stippling", ConfigPresets::stippling},
    {"stippling_high_detail", ConfigPresets::stippling_high_detail},
    {"simple_lines", ConfigPresets::simple_lines},
    {"coherent_lines", ConfigPresets::coherent_lines},
    {"paint_by_numbers", ConfigPresets::paint_by_numbers},
    {"paint_shades", ConfigPresets::paint_shades},
    {"minimal", ConfigPresets::minimal},
};

}  // namespace

SVGBuilder::ExportConfig PipelineBuilder::export_config_for(const PipelineConfig &config)
{
    // line_join has no place in the writer's settings; debug_overlay and
    // version keep their defaults.
    SVGBuilder::ExportConfig exportConfig;
    exportConfig.title = "Generated by Tracewright Pipeline";
    exportConfig.line_cap = config.line_cap;
    exportConfig.sort_by_luminance = config.sort_by_luminance;
    exportConfig.preserve_order = config.preserve_order;
    exportConfig.include_metadata = config.include_metadata;
    // Taken from its own field and not computed from config.opacity.
    exportConfig.opacity_percent = config.opacity_percent;
    exportConfig.document_width_mm = config.document_width_mm;
    exportConfig.document_height_mm = config.document_height_mm;
    exportConfig.margin_mm = config.margin_mm;
    exportConfig.content_width_mm = config.content_width_mm;
    exportConfig.content_height_mm = config.content_height_mm;
    return exportConfig;
}

// The configuration is used as it stands: validate() is not called here, so callers changing
// fields by hand should call it first. Passing a temporary can leave stages with dangling
// references once the statement ends.
ProcessingPipeline PipelineBuilder::build_from_config(const PipelineConfig &config, const Image &image,
    const DocumentMetadata &metadata, const std::vector<Color> &physical_palette)
{
    ProcessingPipeline pipeline(image, metadata, physical_palette);
    // Set before the loop, so that adding stages writes no log lines.
    pipeline.set_verbose(false);
    for (const StageRow &row : kStageRows) {
        if (row.present(config))
            pipeline.add_stage(row.make(config));
    }
    return pipeline;
}

ProcessingPipeline PipelineBuilder::build_from_preset(const std::string &name, const Image &image,
    const DocumentMetadata &metadata, const std::vector<Color> &physical_palette)
{
    for (const NamedPreset &preset : kNamedPresets) {
        // The match is exact, including case.
        if (name != preset.name)
            continue;
        // On the heap, so its address survives every move of the pipeline.
        const auto config = std::make_shared<const PipelineConfig>(preset.make());
        ProcessingPipeline pipeline = build_from_config(*config, image, metadata, physical_palette);
        // Without this the last owner of the configuration would go when the function returns,
        // leaving any reference held by a stage dangling.
        pipeline.keep_config(config);
        return pipeline;
    }
    console::write_err("Unknown preset: " + name);
    // An unknown name gives a pipeline with no stages, not an exception. Running it executes
    // nothing and returns true, so a true from run() does not show that the name was found.
    return ProcessingPipeline();
}

std::vector<std::string> PipelineBuilder::get_available_presets()
{
    std::vector<std::string> names;
    // Names come from the table that build_from_preset searches, so every name returned here can
    // be built.
    for (const NamedPreset &preset : kNamedPresets)
        names.emplace_back(preset.name);
    return names;
}

}  // namespace tracewright
