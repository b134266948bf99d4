/*
 * Adapts the pipeline's configuration to the hatching, spiral and squares generators and appends
 * what they return to the context's generated paths. Each process call builds a mode
 * configuration, picks the source image, generates with the size in millimetres and then records
 * the path count under the algorithm's name. Existing paths are kept, so several fills can add to
 * one context. Hatching alone passes the physical palette on and checks it first.
 */
#include "fill/PatternFillAlgorithms.h"

#include <functional>
#include <iterator>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/LinesMode.h"
#include "fill/PatternModes.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright::fill {

namespace {

// A palette index is stored in one byte.
constexpr size_t kMaxPaletteColors = 256;

const Image &source_image(const RenderContext &context)
{
    // The working image wins as soon as it has pixels; the input image is the fallback. The result
    // refers into the context, so it is valid only while that image stays in place.
    return context.working_image.pixels.empty() ? context.input_image : context.working_image;
}

void log_line(const std::string &name, const std::string &text)
{
    console::write_out("[" + name + "] " + text);
}

void append_paths(RenderContext &context, std::vector<Path> &&paths)
{
    // The paths are moved one by one, so the source vector's elements hold nothing useful
    // afterwards.
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(paths.begin()),
        std::make_move_iterator(paths.end()));
}

// Records and logs "Generated <n> <what>" under the algorithm's name.
void report_count(RenderContext &context, const std::string &name, size_t count, const std::string &what)
{
    const std::string message
        = "Generated " + rv::base::formatInteger(static_cast<int64_t>(count)) + " " + what;
    context.record_stage_metadata(name, message);
    log_line(name, message);
}

// The spiral and squares fills: one grid pattern over the image, its count
// recorded as "Generated <n> <kind> pattern paths".
void draw_pattern(RenderContext &context, const std::string &name, const std::string &kind,
    const std::function<std::vector<Path>(const Image &, double, double)> &generate)
{
    log_line(name, "Generating " + kind + " patterns");
    std::vector<Path> paths
        = generate(source_image(context), context.metadata.width_mm, context.metadata.height_mm);
    // Counted before the paths are handed over, so the report does not depend on what the move
    // leaves behind.
    const size_t count = paths.size();
    append_paths(context, std::move(paths));
    report_count(context, name, count, kind + " pattern paths");
}

}  // namespace

bool HatchingAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    const std::string name = get_name();
    log_line(name, "Generating hatching patterns");
    const PipelineConfig::HatchingConfig &hatching = config.hatching;
    const std::vector<Color> &palette = context.physical_palette;
    // One-byte indices reach 0 to 255, so a 257th colour could not be told apart. A refused
    // palette still records a count of 0 and returns true; the error line is what distinguishes it
    // from an image that gave no lines.
    if (palette.empty() || palette.size() > kMaxPaletteColors) {
        console::write_err("[" + name + "] Palette must hold 1 to 256 colors");
        report_count(context, name, 0, "hatching paths");
        return true;
    }

    LinesModeConfig lines;
    lines.stroke_width_mm = hatching.stroke_width_mm;
    // Spacing is passed on in stroke widths, so the stroke width must not be zero: 1.5 mm spacing
    // with a 0.5 mm stroke gives a factor of 3.
    lines.spacing_factor = hatching.spacing_mm / hatching.stroke_width_mm;  // pitch = spacing_mm
    lines.vertical_lines = true;
    lines.angle_degrees = hatching.angle_degrees;
    lines.skip_white = hatching.skip_white;
    lines.min_segment_mm = 1.0;
    lines.max_segment_mm = 200.0;
    // The configuration's own bias rules are for the line drawing, not the hatching.
    lines.palette_bias = PaletteBiasConfig();

    const Image &image = source_image(context);
    const double width = context.metadata.width_mm;
    const double height = context.metadata.height_mm;
    std::vector<Path> paths;
    if (hatching.multi_layer) {
        log_line(
            name, "Multi-layer hatching with " + rv::base::formatInteger(hatching.layer_count) + " layers");
        // A layer count of zero or less runs no layer and yields no paths, unlike the single-layer
        // branch, which generates once.
        for (int32_t k = 0; k < hatching.layer_count; ++k) {
            // Computed from the base angle each time rather than added up, so rounding does not
            // build up: base 45 with step 30 gives 45, 75 and 105. The other line settings are the
            // same for all layers.
            lines.angle_degrees = hatching.angle_degrees + k * hatching.layer_angle_step;
            std::vector<Path> layer = generate_lines_mode(image, palette, lines, width, height);
            // Layers are joined whole and in order, so all paths of one angle precede those of the
            // next.
            paths.insert(
                paths.end(), std::make_move_iterator(layer.begin()), std::make_move_iterator(layer.end()));
        }
    } else {
        // Density levels have no effect of their own yet: the road is the single layer's.
        if (hatching.density_variation)
            log_line(name, "Density-variation hatching");
        paths = generate_lines_mode(image, palette, lines, width, height);
    }
    const size_t count = paths.size();
    append_paths(context, std::move(paths));
    report_count(context, name, count, "hatching paths");
    return true;
}

bool SpiralPatternAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    SpiralModeConfig spiral;
    spiral.grid_size = config.spiral.grid_size;
    spiral.max_turns = config.spiral.max_turns;
    spiral.min_turns = config.spiral.min_turns;
    spiral.skip_white = config.spiral.skip_white;
    // The stroke width comes from the general configuration, while the other values come from the
    // spiral section.
    spiral.stroke_width = config.stroke_width_mm;
    spiral.turn_spacing = config.spiral.turn_spacing;
    // The lambda captures the local configuration by reference, which holds because draw_pattern
    // calls it before returning and does not store it.
    draw_pattern(context, get_name(), "spiral",
        [&](const Image &image, double w, double h) { return generate_spiral_mode(image, spiral, w, h); });
    return true;
}

bool SquaresPatternAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    SquaresModeConfig squares;
    squares.grid_size = config.squares.grid_size;
    squares.max_squares = config.squares.max_squares;
    squares.min_size_ratio = config.squares.min_size_ratio;
    squares.max_size_ratio = config.squares.max_size_ratio;
    squares.skip_white = config.squares.skip_white;
    // As with the spirals, this is the general stroke width, so changing it affects both patterns.
    squares.stroke_width = config.stroke_width_mm;
    squares.spacing = config.squares.spacing;
    // Only the image and its size reach the generator besides the settings; the physical palette
    // plays no part, so an empty one does not stop this fill.
    draw_pattern(context, get_name(), "squares",
        [&](const Image &image, double w, double h) { return generate_squares_mode(image, squares, w, h); });
    return true;
}

}  // namespace tracewright::fill
