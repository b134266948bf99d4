/*
 * Holds the inputs of one rendering run next to everything derived from them, and turns the
 * recorded results into a text report. The constructor takes the inputs and starts the working
 * image from the input image; reset_working_data clears the derived data for another run. Timings
 * and notes are filed under a stage name, and that shared name joins them in the summary.
 */
#include "tracewright/pipeline/config/RenderContext.h"

#include "base/NumberText.h"

#include <numeric>

namespace tracewright {

namespace {

std::string twoDecimals(double value)
{
    return rv::base::formatFixedDecimals(2, value);
}

}  // namespace

RenderContext::RenderContext(
    const Image &image, const DocumentMetadata &metadata, const std::vector<Color> &physical_palette)
    : input_image(image)
    , metadata(metadata)
    , physical_palette(physical_palette)
    , working_image(image)
{ }

void RenderContext::reset_working_data()
{
    // The input image, metadata and physical palette are left alone, so a new run can start from
    // them. success goes back to false, so a summary taken right after a reset reads FAILED,
    // without a reason.
    working_image = input_image;
    virtual_palette.clear();
    mixing_opportunities = MixingOpportunities();
    generated_paths.clear();
    paths_by_brush.clear();
    planned_strokes.clear();
    final_svg.clear();
    svgs_by_brush.clear();
    stage_timings.clear();
    stage_metadata.clear();
    success = false;
    error_message.clear();
}

void RenderContext::record_stage_timing(const std::string &name, double milliseconds)
{
    // A second record under the same name replaces the first, so a repeated stage counts once in
    // the total.
    stage_timings[name] = milliseconds;
}

void RenderContext::record_stage_metadata(const std::string &name, const std::string &text)
{
    stage_metadata[name] = text;
}

double RenderContext::get_total_processing_time() const
{
    // The 0.0 makes the sum a double; an integer 0 would cut off the fraction after each addition.
    return std::accumulate(stage_timings.begin(), stage_timings.end(), 0.0,
        [](double sum, const auto &entry) { return sum + entry.second; });
}

std::string RenderContext::get_processing_summary() const
{
    std::string text = "=== Processing Summary ===\n";
    text += "Input: " + std::to_string(input_image.width) + "x" + std::to_string(input_image.height) + " ("
        + std::to_string(physical_palette.size()) + " colors in palette)\n";
    text += "Document: " + twoDecimals(metadata.width_mm) + "x" + twoDecimals(metadata.height_mm) + " mm\n";
    text += "Generated Paths: " + std::to_string(generated_paths.size()) + "\n";
    if (!planned_strokes.empty())
        text += "Planned Strokes: " + std::to_string(planned_strokes.size()) + "\n";
    if (!virtual_palette.empty())
        text += "Virtual Palette: " + std::to_string(virtual_palette.size()) + " mixed colors\n";
    if (!stage_timings.empty()) {
        text += "\n--- Stage Timings ---\n";
        for (const auto &[name, milliseconds] : stage_timings) {
            text += "  " + name + ": " + twoDecimals(milliseconds) + " ms\n";
            // The note is looked up from the timing entry, so one recorded for a stage without a
            // timing is not printed.
            if (const auto found = stage_metadata.find(name); found != stage_metadata.end())
                text += "    " + found->second + "\n";
        }
        text += "  TOTAL: " + twoDecimals(get_total_processing_time()) + " ms\n";
    }
    text += "\nStatus: ";
    text += success ? "SUCCESS" : "FAILED";
    if (!success && !error_message.empty())
        text += " (" + error_message + ")";
    text += "\n";
    return text;
}

}  // namespace tracewright
