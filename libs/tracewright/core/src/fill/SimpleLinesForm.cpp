// The simple-lines algorithm of the form stage: the image reduced to the
// palette (optionally through a pixelated dither) and swept into strokes.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/DitheringUtils.h"
#include "fill/FormInput.h"
#include "fill/LinesGenerator.h"
#include "image/BiasedPaletteLookup.h"
#include "tracewright/fill/FormGenerationStage.h"

namespace tracewright {

namespace {

constexpr size_t kMaxPaletteColors = 256;  // an index is one byte

// Packs the channels into 24 bits, so (255, 128, 0) becomes 0xFF8000. Alpha is left out, and
// colours that differ only in alpha count as equal.
uint32_t rgb_key(const Color &c)
{
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// Half the stroke width in pixels, at least 4 (smaller blocks become 3).
int dither_block_size(double stroke_width_mm, double mm_per_px)
{
    // A 3 mm stroke at 0.2 mm per pixel covers 15 pixels, half of which is floored to 7. A 1 mm
    // stroke gives 2 and so falls back to 3.
    const double raw = std::floor(stroke_width_mm / mm_per_px * 0.5);
    // Written as a negation so that NaN takes this branch too.
    if (!(raw >= 4.0))
        return 3;
    // Converting a double beyond the int range is undefined, so huge or infinite values are capped
    // before the cast.
    return raw < double(INT_MAX) ? static_cast<int>(raw) : INT_MAX;
}

// Index of the first palette colour with the pixel's exact r, g, b, else 0.
std::vector<uint8_t> exact_index_map(const Image &image, const std::vector<Color> &palette)
{
    // Exact matching suits an image already reduced to the palette; a pixel that is only close to
    // a palette colour still ends up at index 0.
    std::unordered_map<uint32_t, uint8_t> index;
    // try_emplace does not overwrite, so duplicate colours resolve to the lowest index. The cast
    // to one byte holds because the caller admits at most 256 colours.
    for (size_t i = 0; i < palette.size(); ++i)
        index.try_emplace(rgb_key(palette[i]), static_cast<uint8_t>(i));
    std::vector<uint8_t> map(image.pixels.size(), 0);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const auto found = index.find(rgb_key(image.pixels[i]));
        if (found != index.end())
            map[i] = found->second;
    }
    return map;
}

size_t unique_colors(const Image &image)
{
    std::unordered_set<uint32_t> seen;
    for (const Color &c : image.pixels)
        seen.insert(rgb_key(c));
    return seen.size();
}

}  // namespace

// Reduces the input to one palette index per pixel, by dithering and exact lookup or by direct
// quantization, and lets LinesGenerator sweep that map into strokes. The paths are appended to the
// context, followed by a summary in the stage metadata and the log.
bool FormGenerationStage::process_simple_lines(RenderContext &context) const
{
    const PipelineConfig::LinesConfig &lines = config_.lines;
    const std::string prefix = "[" + get_name() + "] ";
    const auto log = [&prefix](const std::string &text) { console::write_out(prefix + text); };

    Image image = form_input_image(context);
    // Read before dithering and used again for the sweep, so the dithered image must keep the same
    // dimensions.
    const int W = image.width;
    const int H = image.height;
    const double width_mm = context.metadata.width_mm;
    const double height_mm = context.metadata.height_mm;
    const std::vector<Color> &palette = context.physical_palette;
    log(std::string("Dithering enabled: ") + (lines.dithering_enabled ? "YES" : "NO"));

    if (lines.dithering_enabled) {
        log("Applying pixelated dithering with " + lines.dithering_algorithm + " algorithm");
        // The block size needs a single figure, so the two axes are averaged: 0.2 and 0.3 mm per
        // pixel give 0.25.
        const double ratio = (width_mm / W + height_mm / H) * 0.5;
        const int block = dither_block_size(lines.stroke_width_mm, ratio);
        log("Dithering settings:");
        console::write_out("  - Algorithm: " + lines.dithering_algorithm);
        console::write_out("  - Brush width: " + rv::base::formatGeneral(6, lines.stroke_width_mm) + " mm");
        console::write_out("  - Pixel-to-mm ratio: " + rv::base::formatGeneral(6, ratio));
        console::write_out("  - Calculated pixel size: " + rv::base::formatInteger(block) + " pixels");
        console::write_out(
            "  - Image dimensions: " + rv::base::formatInteger(W) + "x" + rv::base::formatInteger(H));
        // The block is at least 3, so these integer divisions cannot hit zero.
        console::write_out("  - Downsampled dimensions: " + rv::base::formatInteger(W / block) + "x"
            + rv::base::formatInteger(H / block));
        image = dithering_utils::pixelated_diffusion_dither(
            image, Palette {palette}, block, lines.dithering_algorithm, ColorSpace::OKLAB);
        log("Unique colors after dithering: "
            + rv::base::formatInteger(static_cast<int64_t>(unique_colors(image)))
            + " (palette size: " + rv::base::formatInteger(static_cast<int64_t>(palette.size())) + ")");
    }

    // Stays empty when the palette is rejected; the sweep, the summary and the metadata still
    // follow.
    std::vector<uint8_t> map;
    if (palette.empty() || palette.size() > kMaxPaletteColors) {
        // No index can name a colour: draw nothing rather than read past the palette.
        console::write_err(prefix + "Palette must hold 1 to 256 colors");
    } else if (lines.dithering_enabled) {
        log("Creating color map from dithered image");
        map = exact_index_map(image, palette);
    } else {
        log("Performing image quantization");
        // The palette bias applies on this route only; the dithered route looks colours up
        // exactly.
        map = image::palette_index_map(image, palette, config_.palette_bias);
    }

    // The stroke length limits of the lines settings become the segment limits of the sweep.
    LinesModeConfig sweep;
    sweep.stroke_width_mm = lines.stroke_width_mm;
    sweep.spacing_factor = lines.spacing_factor;
    sweep.vertical_lines = lines.vertical_lines;
    sweep.angle_degrees = lines.angle_degrees;
    sweep.skip_white = lines.skip_white;
    sweep.min_segment_mm = lines.min_stroke_length_mm;
    sweep.max_segment_mm = lines.max_stroke_length_mm;
    log("Brush width: " + rv::base::formatGeneral(6, lines.stroke_width_mm) + " mm");
    log("Spacing factor: " + rv::base::formatGeneral(6, lines.spacing_factor));
    log("Angle: " + rv::base::formatGeneral(6, lines.angle_degrees) + "°");

    // Each axis gets its own scale here, unlike the averaged ratio used for the dither block.
    std::vector<Path> paths
        = LinesGenerator::generate_from_color_map(map, W, H, palette, sweep, width_mm / W, height_mm / H);
    std::string summary = "Generated " + rv::base::formatInteger(static_cast<int64_t>(paths.size()))
        + " line segments at " + rv::base::formatFixedDecimals(6, lines.angle_degrees) + "° angle";
    if (lines.dithering_enabled)
        summary += " (with dithering)";
    // Moves the paths behind those already in the context; the summary has taken their count
    // beforehand.
    context.generated_paths.insert(context.generated_paths.end(), std::make_move_iterator(paths.begin()),
        std::make_move_iterator(paths.end()));
    context.record_stage_metadata(get_name(), summary);
    log(summary);
    return true;
}

}  // namespace tracewright
