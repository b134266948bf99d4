/*
 * Prints how the line pitch relates to the brush width, then leaves the drawing to
 * sweep_color_map. The report comes before any check of the map or palette, so it appears even
 * when no paths result.
 */
#include "fill/LinesGenerator.h"

#include <cmath>
#include <string>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/LineSweep.h"

namespace tracewright {

namespace {

// With a width of 5 mm and a factor of 0.5 the spacing is 2.5 mm and the difference -2.5, reported
// as an overlap of 2.5 mm; the sign shows only in the word. A factor of 1 gives "touching" and no
// amount line.
void report_spacing(const LinesModeConfig &config)
{
    const double spacing = config.stroke_width_mm * config.spacing_factor;
    const double difference = spacing - config.stroke_width_mm;
    // An undefined difference compares false both ways, and counts as a gap.
    const char *word = difference < 0.0 ? "overlap" : difference == 0.0 ? "touching" : "gap";
    console::write_out("[LinesGenerator] Spacing calculation:");
    console::write_out("  Brush width: " + rv::base::formatGeneral(6, config.stroke_width_mm) + " mm");
    console::write_out("  Spacing factor: " + rv::base::formatGeneral(6, config.spacing_factor));
    console::write_out("  Actual spacing: " + rv::base::formatGeneral(6, spacing) + " mm (" + word + ")");
    if (difference != 0.0)
        console::write_out(
            "  Gap/overlap amount: " + rv::base::formatGeneral(6, std::fabs(difference)) + " mm");
}

}  // namespace

std::vector<Path> LinesGenerator::generate_from_color_map(const std::vector<uint8_t> &color_map, int width,
    int height, const std::vector<Color> &palette, const LinesModeConfig &config, double mm_per_px_x,
    double mm_per_px_y)
{
    report_spacing(config);
    return sweep_color_map(color_map, width, height, palette, config, mm_per_px_x, mm_per_px_y);
}

}  // namespace tracewright
