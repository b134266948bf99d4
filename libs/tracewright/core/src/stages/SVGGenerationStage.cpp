/*
 * Renders the generated paths into the context's final SVG, after printing the export settings.
 * When the paths have also been sorted by brush, each brush width first gets an SVG of its own,
 * and the final one serves as the combined preview. All of them are built with the same export
 * settings. The time and a summary of sizes are recorded in the context at the end.
 */
#include "stages/SVGGenerationStage.h"

#include "base/NumberText.h"
#include "console/Console.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright {

namespace {

using Clock = support::SteadyClock;

std::string number(double value)
{
    return rv::base::formatGeneral(6, value);
}

std::string count(std::size_t value)
{
    return rv::base::formatInteger(static_cast<int64_t>(value));
}

}  // namespace

SVGGenerationStage::SVGGenerationStage(const SVGBuilder::ExportConfig &config)
    : config(config)
{ }

std::string SVGGenerationStage::get_name() const
{
    return "SVG Generation";
}

std::string SVGGenerationStage::get_description() const
{
    return "Converts generated paths to final SVG output";
}

// Only the combined list decides; the paths grouped by brush are not looked at.
bool SVGGenerationStage::can_skip(const RenderContext &context) const
{
    return context.generated_paths.empty();
}

bool SVGGenerationStage::process(RenderContext &context) const
{
    const Clock::time_point start = Clock::now();
    const SVGBuilder::ExportConfig exportConfig = config;
    const std::string prefix = "[" + get_name() + "]";
    // Adds no space after the prefix, so the texts passed in begin with their own, and extra
    // spaces indent the details.
    const auto out = [&prefix](const std::string &text) { console::write_out(prefix + text); };

    out(" === SVG Export Config ===");
    out("   document_width_mm: " + number(exportConfig.document_width_mm));
    out("   document_height_mm: " + number(exportConfig.document_height_mm));
    out("   margin_mm: " + number(exportConfig.margin_mm));
    out("   content_width_mm: " + number(exportConfig.content_width_mm));
    out("   content_height_mm: " + number(exportConfig.content_height_mm));
    out("   opacity_percent: " + rv::base::formatInteger(exportConfig.opacity_percent));
    out("   line_cap: " + exportConfig.line_cap);
    out("   Context canvas: " + number(context.metadata.width_mm) + "x" + number(context.metadata.height_mm)
        + " mm");

    const SVGBuilder builder;
    if (!context.paths_by_brush.empty()) {
        out(" Multi-brush mode: generating separate SVGs for " + count(context.paths_by_brush.size())
            + " brush size(s)");
        // The map is ordered, so the brushes come smallest first.
        for (const auto &[width, paths] : context.paths_by_brush) {
            // The size is printed before the string is moved into the context, as it can't be
            // relied on afterwards.
            std::string svg = builder.build(paths, exportConfig);
            out("   Brush " + number(width) + "mm: " + count(paths.size()) + " paths, " + count(svg.size())
                + " bytes");
            // Replaces an SVG already stored for this width; entries for other widths stay.
            context.svgs_by_brush[width] = std::move(svg);
        }
        // Built from the full generated list rather than by joining the brush groups, so its path
        // count need not equal their sum.
        context.final_svg = builder.build(context.generated_paths, exportConfig);
        out("   Combined preview: " + count(context.generated_paths.size()) + " paths, "
            + count(context.final_svg.size()) + " bytes");
    } else {
        context.final_svg = builder.build(context.generated_paths, exportConfig);
    }

    // Covers printing the settings as well as building, but not the summary below.
    context.record_stage_timing(get_name(), support::milliseconds_since(start));

    std::string summary = "Generated SVG with " + count(context.generated_paths.size()) + " paths, "
        + count(context.final_svg.size()) + " bytes";
    // Counts what the context holds now, which includes entries stored before this run.
    if (!context.svgs_by_brush.empty())
        summary += " (" + count(context.svgs_by_brush.size()) + " separate brush SVGs)";
    context.record_stage_metadata(get_name(), summary);
    console::write_out(prefix + " " + summary);
    return true;
}

}  // namespace tracewright
