#include "tracewright/fill/LinesGenerator.h"

#include <cmath>
#include <string>

#include "console/Console.h"
#include "fill/LineSweep.h"
#include "support/NumberText.h"

namespace tracewright {

namespace {

void report_spacing(const LinesModeConfig &config)
{
    using support::format_general;
    const double spacing = config.stroke_width_mm * config.spacing_factor;
    const double difference = spacing - config.stroke_width_mm;
    // An undefined difference compares false both ways, and counts as a gap.
    const char *word = difference < 0.0 ? "overlap" : difference == 0.0 ? "touching" : "gap";
    console::write_out("[LinesGenerator] Spacing calculation:");
    console::write_out("  Brush width: " + format_general(config.stroke_width_mm) + " mm");
    console::write_out("  Spacing factor: " + format_general(config.spacing_factor));
    console::write_out("  Actual spacing: " + format_general(spacing) + " mm (" + word + ")");
    if (difference != 0.0)
        console::write_out("  Gap/overlap amount: " + format_general(std::fabs(difference)) + " mm");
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
