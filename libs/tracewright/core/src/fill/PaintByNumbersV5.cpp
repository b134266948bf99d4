/*
 * Runs the whole paint-by-numbers pipeline on one shared Run, in which a stage finds what the
 * earlier ones left. A palette and a label image come first, either straight from the picture or
 * by way of a virtual palette of mixed colours; the labels are then cleaned and recoloured into a
 * preview. Contours, infill and SVG build on that, with a look at the cancel flag before each
 * step, and statistics and a difficulty grade close the run. With layered rendering, contours and
 * infill follow overlapping pigment masks, while the preview and the statistics still read the
 * single label image.
 */
#include "tracewright/modes/PaintByNumbersV5.h"

#include <algorithm>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/PaintByNumbersLabels.h"
#include "support/Elapsed.h"

namespace tracewright::modes {

namespace {

using support::milliseconds_since;
using support::SteadyClock;

// Values of palette_method that this code tells apart. A value without a constant, such as 2, ends
// in the default branch of base_palette, which uses MMCQ too.
constexpr int kPaletteMethodMmcq = 0;
constexpr int kPaletteMethodKMeans = 1;
constexpr int kPaletteMethodSlic = 3;
constexpr int kPaletteMethodPredefined = 4;

void log(const std::string &text)
{
    console::write_out("[V5] " + text);
}

std::string count_text(size_t n)
{
    return rv::base::formatInteger(static_cast<int64_t>(n));
}

std::string flag_text(bool flag)
{
    return flag ? "1" : "0";
}

// Alpha is left out. The text serves as a fill value in the SVG.
std::string rgb_text(const Color &c)
{
    return "rgb(" + rv::base::formatInteger(c.r) + "," + rv::base::formatInteger(c.g) + ","
        + rv::base::formatInteger(c.b) + ")";
}

// Brings the settings into the ranges the stages rely on. It works on the run's own copy, so the
// caller's configuration stays as it was.
void normalise(PaintByNumbersV5Config &config, double width_mm, double height_mm)
{
    // Labels are bytes and can name 256 colours at most. A request for 1 becomes 2, and 1000
    // becomes 256.
    config.num_colors = std::max(2, std::min(256, config.num_colors));
    if (config.palette_method == kPaletteMethodKMeans) {
        config.kmeans_config.num_colors = config.num_colors;
        // The general switch can only turn white on; a true already set in the method's own
        // settings survives a false here.
        if (config.include_white)
            config.kmeans_config.include_white = true;
    } else if (config.palette_method == kPaletteMethodMmcq) {
        config.mmcq_config.num_colors = config.num_colors;
        if (config.include_white)
            config.mmcq_config.include_white = true;
    }
    HSLAdjustments &hsl = config.hsl_adjustments;
    hsl.saturation_multiplier = std::clamp(hsl.saturation_multiplier, 0.0, 2.0);
    hsl.lightness_offset = std::clamp(hsl.lightness_offset, -0.5, 0.5);
    hsl.hue_rotation_degrees = std::clamp(hsl.hue_rotation_degrees, -180.0, 180.0);
    // Written as a negated comparison so that NaN is replaced as well as zero and negative
    // spacings.
    if (!(config.infill_config.spacing_mm > 0.0))
        config.infill_config.spacing_mm = 2.0;
    // Sizes below 10 mm are raised to 10 for everything that reads them from the configuration,
    // such as the SVG page.
    config.width_mm = std::max(width_mm, 10.0);
    config.height_mm = std::max(height_mm, 10.0);
}

// Everything one call shares between its stages.
struct Run
{
    // The normalised copy; stages read this one and not the caller's.
    PaintByNumbersV5Config config;
    double scale = 0.0;  // mm per pixel
    // The picture after the HSL stage, which the palette makers, the quantizers and the
    // flow-aligned infill read.
    Image working;
    // Can stay empty, for instance when the virtual palette yields no layers, so its readers check
    // for that.
    cv::Mat labels;  // CV_8UC1
    // Can be true while layer_masks is empty. Code that wants the layers therefore tests both.
    bool layered = false;
    std::vector<cv::Mat> layer_masks;
    // Colours without pixels have no infill, so a position in result.infills is not a palette
    // index.
    std::vector<int> infill_labels;  // label of each entry of result.infills
    PaintByNumbersV5Result result;
};

// Without a flag a run cannot be cancelled. The copied configuration still points to the caller's
// flag, so a change made while the run is going is seen.
bool cancelled(const Run &run)
{
    return run.config.cancel_flag != nullptr && run.config.cancel_flag->load();
}

// Picks the palette maker by method. On the virtual road the result is just raw material for
// mixing and the choice is logged; on the standard road it is the final palette.
std::vector<Color> base_palette(Run &run, bool virtual_road)
{
    const PaintByNumbersV5Config &config = run.config;
    switch (config.palette_method) {
    case kPaletteMethodKMeans:
        if (virtual_road)
            log("  Generating base palette with K-means...");
        return generate_palette_kmeans(run.working, config.kmeans_config);
    case kPaletteMethodSlic: {
        if (virtual_road)
            log("  Generating base palette with SLIC superpixels...");
        // The empty palette makes the quantizer derive one from the superpixel colours.
        auto [labels, palette] = quantize_using_slic(
            run.working, Palette {}, config.slic_config, config.color_space, config.num_colors);
        // These labels index exactly this palette, so the standard road can keep them. On the
        // virtual road the palette is replaced by a mixed or layered one, and the labels are made
        // anew from the recipes.
        if (!virtual_road)
            run.labels = labels;
        return palette.colors;
    }
    case kPaletteMethodPredefined:
        if (virtual_road)
            log("  Using predefined base palette (" + count_text(config.predefined_palette.size())
                + " colors)");
        return config.predefined_palette;
    case kPaletteMethodMmcq:
        if (virtual_road)
            log("  Generating base palette with MMCQ...");
        return generate_palette_mmcq(run.working, config.mmcq_config);
    default:
        if (virtual_road)
            log("  Generating base palette with MMCQ (default)...");
        return generate_palette_mmcq(run.working, config.mmcq_config);
    }
}

// Leaves the palette, its size and the label image in the run, which the stages after it depend
// on.
void standard_palette_and_labels(Run &run)
{
    const PaintByNumbersV5Config &config = run.config;
    const auto start = SteadyClock::now();
    log(std::string("Stage 2: Color quantization (")
        + (config.palette_method == kPaletteMethodMmcq ? "MMCQ" : "K-means") + ", "
        + rv::base::formatInteger(config.num_colors) + " colors)...");
    run.result.palette = base_palette(run, false);
    run.result.palette_size = static_cast<int>(run.result.palette.size());
    run.result.quantization_time_ms = milliseconds_since(start);
    log("  Generated " + count_text(run.result.palette.size()) + " colors ("
        + rv::base::formatGeneral(6, run.result.quantization_time_ms) + " ms)");
    // SLIC has already stored labels that follow the superpixels; matching pixel by pixel again
    // would overwrite them.
    if (config.palette_method != kPaletteMethodSlic)
        run.labels = quantize_to_labels(run.working, Palette {run.result.palette}, config.color_space);
}

// Mixes a larger set of colours from a few base colours and gives each pixel the index of one
// recipe. The recipes then become either one mask per pigment, to be painted over each other, or
// plain labels into a palette of ready-mixed colours.
void virtual_palette_and_labels(Run &run)
{
    const PaintByNumbersV5Config &config = run.config;
    const image::VirtualPaletteConfig &virtual_config = config.virtual_palette_config;
    const auto start = SteadyClock::now();
    log("========== VIRTUAL PALETTE MODE ==========");
    log("Stage 2: Virtual palette quantization");
    log("  Base palette: " + rv::base::formatInteger(config.num_colors) + " colors");
    log("  Paint opacity: " + rv::base::formatGeneral(6, virtual_config.opacity));
    log("  Max strokes: " + rv::base::formatInteger(virtual_config.max_strokes));
    const std::vector<Color> base = base_palette(run, true);
    log("  Base palette colors:");
    for (size_t j = 0; j < base.size(); ++j) {
        log("    Color " + count_text(j) + ": RGB(" + rv::base::formatInteger(base[j].r) + ", "
            + rv::base::formatInteger(base[j].g) + ", " + rv::base::formatInteger(base[j].b) + ")");
    }

    log("  Generating virtual palette (shades + combinations)...");
    // A reference into the result, so the caller also receives the recipes behind the labels.
    image::VirtualPaletteResult &palette = run.result.virtual_palette;
    palette = image::VirtualPalette::generate(base, virtual_config);
    log("  Virtual palette generation complete!");
    log("    Total shades: " + rv::base::formatInteger(palette.total_shades) + " ("
        + rv::base::formatInteger(palette.shades_per_color) + " per color)");
    log("    Total virtual colors: " + rv::base::formatInteger(palette.total_virtual_colors));
    log("    Max strokes used: " + rv::base::formatInteger(palette.max_strokes_used));

    log("  Quantizing image to virtual palette...");
    const cv::Mat recipes
        = image::VirtualPalette::quantize_to_virtual_palette(run.working, palette, virtual_config);
    log("  Quantization complete");
    log(std::string("  expand_layers_for_render = ")
        + (virtual_config.expand_layers_for_render ? "TRUE" : "FALSE"));
    if (virtual_config.expand_layers_for_render) {
        log("  Mode: LAYERED RENDERING (optical mixing)");
        log("  Expanding recipes to per-pigment layers...");
        image::PigmentLayers layers = image::VirtualPalette::expand_recipes_to_layers(recipes, palette);
        // In layers a label names a pigment and not a mixture, so the palette has to be the base
        // colours.
        run.result.palette = palette.base_colors;
        run.layered = true;
        // Just the masks are moved out; the stroke counts stay in `layers` for the call below.
        run.layer_masks = std::move(layers.masks);
        if (!run.layer_masks.empty()) {
            // A pixel under several pigments is given to the one with the most strokes, which
            // reduces the overlapping layers to one label image.
            run.labels = pigment_index_labels(run.layer_masks, layers.stroke_counts);
            log("  Created pigment-index label_image for detail enhancement");
        }
        log("  Will generate " + count_text(run.result.palette.size()) + " overlapping pigment layers");
    } else {
        log("  Mode: FLAT RENDERING (pre-mixed colors)");
        // Labels are bytes: recipes past index 255 saturate to it.
        if (!recipes.empty())
            recipes.convertTo(run.labels, CV_8U);
        // Labels are recipe indices here, so the palette must list the mixed colours in recipe
        // order.
        run.result.palette = image::VirtualPalette::to_standard_palette(palette);
        log("  Using " + count_text(run.result.palette.size()) + " pre-mixed virtual colors");
    }
    run.result.palette_size = static_cast<int>(run.result.palette.size());
    run.result.quantization_time_ms = milliseconds_since(start);
    log("========================================");
    log("  Virtual palette quantization complete!");
    log("  Time: " + rv::base::formatGeneral(6, run.result.quantization_time_ms) + " ms");
    log("  Output palette size: " + count_text(run.result.palette.size()) + " colors");
    log("========================================");
}

// Needs the final palette, because the limit for dark colours looks at its entries. It changes the
// label image alone: the pigment masks of the layered road keep their small regions, and contours
// and infill drawn from them do too.
void clean_regions(Run &run)
{
    if (!run.config.clean_regions) {
        log("Stage 3: Skipping region processing");
        return;
    }
    log("Stage 3: Region processing (cleaning, filtering)...");
    log("  Dark color preservation enabled for fine detail retention");
    // A limit below 1 means no filtering, and the labels remain as quantized.
    if (run.config.min_region_size < 1)
        return;
    const auto start = SteadyClock::now();
    run.labels = clean_label_regions(run.labels, run.result.palette, run.config.min_region_size);
    // The result got its copy before the cleaning and has to be refreshed. Cloning matters because
    // plain cv::Mat copies share their pixels.
    run.result.label_image = run.labels.clone();
    run.result.region_time_ms = milliseconds_since(start);
    log("  Complete (" + rv::base::formatGeneral(6, run.result.region_time_ms) + " ms)");
}

// Labels that name no palette entry (255 on the layered road, any label with
// an empty palette) become transparent black instead of a read past the palette.
Image quantized_image(const Run &run, const Image &input)
{
    Image image;
    image.width = input.width;
    image.height = input.height;
    // Starting from transparent black means that skipped pixels need no further handling.
    image.pixels.assign(input.pixels.size(), Color {0, 0, 0, 0});
    // Covers an empty label image too; the picture then stays fully transparent.
    if (run.labels.rows != input.height || run.labels.cols != input.width)
        return image;
    const std::vector<Color> &palette = run.result.palette;
    for (int y = 0; y < input.height; ++y) {
        const auto *row = run.labels.ptr<uint8_t>(y);
        for (int x = 0; x < input.width; ++x) {
            if (row[x] < palette.size())
                image.pixels[static_cast<size_t>(y) * input.width + x] = palette[row[x]];
        }
    }
    return image;
}

// The comparison yields a new mask with 255 where the label matches and 0 elsewhere. Callers test
// for the empty mask, which stands for an empty label image, before they count pixels.
cv::Mat label_mask(const cv::Mat &labels, size_t label)
{
    if (labels.empty())
        return {};
    return labels == static_cast<double>(label);
}

// The masks of stages 5 and 6 with their labels: pigment layers on the
// layered road, else one per palette colour; only those with pixels.
std::vector<std::pair<int, cv::Mat>> region_masks(const Run &run)
{
    std::vector<std::pair<int, cv::Mat>> masks;
    // These masks may overlap, so a pixel can be drawn for several pigments. The masks made from
    // labels further down are disjoint.
    if (run.layered && !run.layer_masks.empty()) {
        for (size_t j = 0; j < run.layer_masks.size(); ++j) {
            // The list entry shares its pixels with the run's mask, so it must be treated as
            // read-only.
            if (cv::countNonZero(run.layer_masks[j]) > 0)
                masks.emplace_back(static_cast<int>(j), run.layer_masks[j]);
        }
        return masks;
    }
    for (size_t j = 0; j < run.result.palette.size(); ++j) {
        cv::Mat mask = label_mask(run.labels, j);
        if (!mask.empty() && cv::countNonZero(mask) > 0)
            masks.emplace_back(static_cast<int>(j), std::move(mask));
    }
    return masks;
}

void compute_distance_fields(Run &run)
{
    // The fields matter to the infill alone, so the stage is also skipped when no infill is
    // wanted.
    if (!run.config.compute_distance_fields || !run.config.generate_infill) {
        log("Stage 4: Skipping distance field computation");
        return;
    }
    log("Stage 4: Computing distance fields...");
    const auto start = SteadyClock::now();
    // Only warms up what the infill measures again; nothing keeps the fields.
    for (size_t j = 0; j < run.result.palette.size(); ++j) {
        const cv::Mat mask = label_mask(run.labels, j);
        if (!mask.empty() && cv::countNonZero(mask) > 0)
            image::DistanceField::compute(mask, run.config.distance_field_config);
    }
    // The elapsed time is all this stage adds to the result.
    run.result.distance_field_time_ms = milliseconds_since(start);
    log("  Complete (" + rv::base::formatGeneral(6, run.result.distance_field_time_ms) + " ms)");
}

void extract_contours(Run &run)
{
    if (!run.config.extract_contours) {
        log("Stage 5: Skipping contour extraction");
        return;
    }
    log("Stage 5: Extracting contours...");
    const auto start = SteadyClock::now();
    if (run.layered && !run.layer_masks.empty())
        log("  Using per-pigment layer masks (overlapping paths)");
    for (const auto &[label, mask] : region_masks(run)) {
        // Contours found so far stay in the result, but the stage time is not set. The pipeline
        // loop sees the same flag before its next step and stops there.
        if (cancelled(run))
            return;
        image::ContourResult entry;
        // The label must travel with the entry because colours without pixels are left out: if
        // colour 1 of 3 is unused, colour 2 sits at position 1.
        entry.label = label;
        entry.contours = image::ContourExtractor::extract(mask, run.config.contour_config);
        entry.pixel_count = cv::countNonZero(mask);
        run.result.contours.push_back(std::move(entry));
    }
    run.result.contour_time_ms = milliseconds_since(start);
    log("  Extracted contours for " + count_text(run.result.contours.size()) + " colors ("
        + rv::base::formatGeneral(6, run.result.contour_time_ms) + " ms)");
}

// Walks the same masks as the contour stage and fills them with lines, so outline and infill of a
// label cover the same pixels.
void generate_infill(Run &run)
{
    const image::InfillConfig &infill = run.config.infill_config;
    if (!run.config.generate_infill) {
        log("Stage 6: Skipping infill generation");
        return;
    }
    log("Stage 6: Generating infill patterns...");
    console::write_out("=== INFILL CONFIG DEBUG ===");
    console::write_out("generate_infill: " + flag_text(run.config.generate_infill));
    console::write_out("use_flow_aligned: " + flag_text(infill.use_flow_aligned));
    console::write_out("adaptive_spacing: " + flag_text(infill.adaptive_spacing));
    console::write_out("spacing_mm: " + rv::base::formatGeneral(6, infill.spacing_mm));
    console::write_out("========================");
    const auto start = SteadyClock::now();
    const bool layers = run.layered && !run.layer_masks.empty();
    if (layers)
        log("  Using per-pigment layer masks (overlapping infill)");
    for (const auto &[label, mask] : region_masks(run)) {
        if (cancelled(run))
            return;
        const int pixels = cv::countNonZero(mask);
        // The area is the pixel count times the squared scale: 5000 pixels at 0.2 mm per pixel are
        // 200 mm².
        console::write_out(std::string("[V5-DEBUG] About to generate infill for ")
            + (layers ? "pigment layer " : "region ") + rv::base::formatInteger(label) + " with "
            + rv::base::formatInteger(pixels) + " pixels ("
            + rv::base::formatGeneral(6, pixels * run.scale * run.scale) + " mm²)");
        console::write_out("[V5-DEBUG] Flow-aligned enabled: " + flag_text(infill.use_flow_aligned));
        console::write_out("[V5-DEBUG] Mask size: " + rv::base::formatInteger(mask.cols) + "x"
            + rv::base::formatInteger(mask.rows));
        console::write_out("[V5-DEBUG] Image size: " + rv::base::formatInteger(run.working.width) + "x"
            + rv::base::formatInteger(run.working.height));
        image::InfillResult result;
        // The flow-aligned variant takes its directions from picture content, so it also gets the
        // adjusted picture; the other one works from the mask alone.
        if (infill.use_flow_aligned) {
            result
                = image::InfillGenerator::generate_flow_aligned_infill(mask, run.working, run.scale, infill);
            console::write_out(
                "[V5-DEBUG] Flow-aligned infill returned " + count_text(result.paths.size()) + " paths");
        } else {
            result = image::InfillGenerator::generate(mask, run.scale, infill);
        }
        // The two lists must grow together, since collect_statistics finds an infill by the
        // position of its label. The cancel check sits before both, so they cannot get out of
        // step.
        run.result.infills.push_back(std::move(result));
        run.infill_labels.push_back(label);
    }
    run.result.infill_time_ms = milliseconds_since(start);
    log("  Generated infill for " + count_text(run.result.infills.size()) + " colors ("
        + rv::base::formatGeneral(6, run.result.infill_time_ms) + " ms)");
}

// Writes the page in millimetres: the viewBox has the same numbers as the size, so one user unit
// is 1 mm. The text is built from the palette and the contours; infill lines are not part of it.
std::string build_svg(const PaintByNumbersV5Result &result, const PaintByNumbersV5Config &config)
{
    const std::string w = rv::base::formatGeneral(6, config.width_mm),
                      h = rv::base::formatGeneral(6, config.height_mm);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "mm\" height=\"" + h
        + "mm\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    svg += "  <title>Paint by Numbers V5</title>\n";
    svg += "  <desc>Generated with tracewright Paint-by-Numbers V5</desc>\n\n";
    if (config.include_legend) {
        svg += "  <!-- Color Legend -->\n  <g id=\"legend\">\n";
        // The legend is a column that starts 50 mm left of the right edge.
        const double x = config.width_mm - 50.0;
        for (size_t i = 0; i < result.palette.size(); ++i) {
            // Rows are 20 units apart with boxes 15 high, which leaves a gap of 5. The third
            // colour (i = 2) has its box at y = 50 and its number on the baseline 61.25.
            const double y = 20.0 * static_cast<double>(i) + 10.0;
            svg += "    <rect x=\"" + rv::base::formatGeneral(6, x) + "\" y=\""
                + rv::base::formatGeneral(6, y) + "\" width=\"15\" height=\"15\" fill=\""
                + rgb_text(result.palette[i]) + "\" stroke=\"black\" stroke-width=\"0.5\"/>\n";
            svg += "    <text x=\"" + rv::base::formatGeneral(6, x + 20.0) + "\" y=\""
                + rv::base::formatGeneral(6, y + 11.25) + "\" font-family=\"Arial\" font-size=\"12\">"
                + count_text(i + 1) + "</text>\n";
        }
        svg += "  </g>\n\n";
    }
    svg += "  <!-- Contours -->\n";
    for (const image::ContourResult &entry : result.contours) {
        // Skipped so that no empty group is written.
        if (entry.contours.empty())
            continue;
        // A label without a palette entry is drawn in black, since the alpha of the fallback does
        // not reach the colour text.
        const Color color = entry.label >= 0 && entry.label < static_cast<int>(result.palette.size())
            ? result.palette[entry.label]
            : Color {0, 0, 0, 0};
        // The group id counts from 1, like the numbers in the legend: label 0 becomes color_1.
        svg += "  <g id=\"color_" + rv::base::formatInteger(entry.label + 1) + "\" fill=\"" + rgb_text(color)
            + "\" fill-opacity=\"0.3\" stroke=\"black\" stroke-width=\"0.5\">\n";
        for (const image::Contour &contour : entry.contours) {
            if (contour.points.empty())
                continue;
            // M sets the start, L adds the remaining points and Z closes the outline back to the
            // first one. A contour without points has no start and is passed over above.
            svg += "    <path d=\"M " + rv::base::formatGeneral(6, contour.points[0].x) + " "
                + rv::base::formatGeneral(6, contour.points[0].y);
            for (size_t k = 1; k < contour.points.size(); ++k)
                svg += " L " + rv::base::formatGeneral(6, contour.points[k].x) + " "
                    + rv::base::formatGeneral(6, contour.points[k].y);
            svg += " Z\" />\n";
        }
        svg += "  </g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// Has to run after the contour stage. When that was switched off, the page holds the legend at
// most.
void generate_svg(Run &run)
{
    if (!run.config.generate_svg) {
        log("Stage 7: Skipping SVG generation");
        return;
    }
    log("Stage 7: Generating SVG output...");
    const auto start = SteadyClock::now();
    run.result.svg = build_svg(run.result, run.config);
    run.result.svg_time_ms = milliseconds_since(start);
    log("  Complete (" + rv::base::formatGeneral(6, run.result.svg_time_ms) + " ms)");
}

// Counts on the label image, also on the layered road, where a pixel then counts once for its
// strongest pigment. Colours without pixels get no entry, so a position in color_stats is not a
// palette index.
void collect_statistics(Run &run)
{
    log("Generating statistics...");
    PaintByNumbersV5Result &result = run.result;
    result.color_stats.reserve(result.palette.size());
    for (size_t j = 0; j < result.palette.size(); ++j) {
        const cv::Mat mask = label_mask(run.labels, j);
        const int pixels = mask.empty() ? 0 : cv::countNonZero(mask);
        if (pixels == 0)
            continue;
        cv::Mat components, stats, centroids;
        // Regions touch at corners too, the same rule by which small regions are measured in the
        // cleaning.
        const int count = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
        PaintByNumbersV5Result::ColorStatistics entry;
        entry.color = result.palette[j];
        // The count includes the background. With 600 pixels and a count of 5 there are 4 regions
        // of 150 pixels on average.
        entry.region_count = count - 1;
        entry.pixel_count = pixels;
        entry.area_mm2 = pixels * run.scale * run.scale;
        entry.average_region_size = count >= 2 ? static_cast<double>(pixels) / (count - 1) : 0.0;
        // Looked up by label because unused colours are missing from the list. Without a match the
        // contour count keeps its default, as when the stage was skipped.
        const auto contour = std::find_if(result.contours.begin(), result.contours.end(),
            [&](const image::ContourResult &c) { return c.label == static_cast<int>(j); });
        if (contour != result.contours.end())
            entry.contour_count = static_cast<int>(contour->contours.size());
        // The position found in infill_labels is also the position in result.infills.
        const auto infill
            = std::find(run.infill_labels.begin(), run.infill_labels.end(), static_cast<int>(j));
        if (infill != run.infill_labels.end())
            entry.infill_path_count
                = static_cast<int>(result.infills[infill - run.infill_labels.begin()].paths.size());
        result.color_stats.push_back(entry);
        // The grade and the time estimate in the summary both build on this sum.
        result.total_regions += entry.region_count;
    }
}

// Gives 0 for easy, 1 for medium and 2 for hard, from the region count, the mean region size and
// the palette size. It reads color_stats and total_regions, so the statistics must be complete.
int grade_difficulty(const PaintByNumbersV5Result &result)
{
    const int regions = result.total_regions;
    // Without regions there is no average to divide out, and the middle grade is returned.
    if (regions < 1)
        return 1;
    double pixels = 0.0;
    for (const auto &entry : result.color_stats)
        pixels += entry.pixel_count;
    const double average = pixels / regions;
    const int colors = result.palette_size;
    // Hard needs all three signs at once: 200 regions of 80 pixels on average in 20 colours give
    // 2. With 10 colours the same picture stays at 1.
    int difficulty = average < 100.0 && regions > 150 && colors > 15 ? 2 : 1;
    // Easy also needs all three: 40 regions averaging 300 pixels in 8 colours give 0. It cannot
    // undo a hard grade, because the colour limits exclude each other.
    if (colors <= 8 && regions <= 49 && average > 200.0)
        difficulty = 0;
    return difficulty;
}

}  // namespace

std::string PaintByNumbersV5Result::get_summary() const
{
    size_t paths = 0;
    for (const image::InfillResult &infill : infills)
        paths += infill.paths.size();
    // Counts 0.1 minutes per infill path and half a minute per region: 300 paths and 40 regions
    // make 30 + 20 = 50.0 minutes.
    const double minutes = 0.1 * static_cast<double>(paths) + 0.5 * total_regions;
    return "Paint-by-Numbers V5 Result:\n  Palette: " + rv::base::formatInteger(palette_size)
        + " colors\n  Regions: " + rv::base::formatInteger(total_regions)
        + "\n  Estimated time: " + rv::base::formatFixedDecimals(1, minutes)
        + " minutes\n  Processing: " + rv::base::formatFixedDecimals(1, total_time_ms) + " ms\n";
}

// Takes the physical size from the configuration itself and hands over to the overload below.
PaintByNumbersV5Result generate_paint_by_numbers_v5(const Image &image, PaintByNumbersV5Config config)
{
    const double width_mm = config.width_mm, height_mm = config.height_mm;
    return generate_paint_by_numbers_v5(image, config, width_mm, height_mm);
}

PaintByNumbersV5Result generate_paint_by_numbers_v5(
    const Image &image, const PaintByNumbersV5Config &config, double width_mm, double height_mm)
{
    const auto start = SteadyClock::now();
    Run run;
    run.config = config;
    normalise(run.config, width_mm, height_mm);
    // Millimetres per pixel, measured along the width and used for both directions: 200 mm over
    // 1000 pixels give 0.2. A picture without width gets 0 instead of a division by zero.
    run.scale = image.width > 0 ? width_mm / image.width : 0.0;
    log("Starting Paint-by-Numbers V5 pipeline");
    log("Input: " + rv::base::formatInteger(image.width) + "x" + rv::base::formatInteger(image.height)
        + " pixels");
    run.working = image;

    if (run.config.apply_hsl) {
        log("Stage 1: Applying HSL adjustments...");
        const auto stage = SteadyClock::now();
        // Replaces the working copy alone; the input picture is not changed.
        run.working = apply_hsl_adjustments(image, run.config.hsl_adjustments);
        run.result.hsl_time_ms = milliseconds_since(stage);
        log("  Complete (" + rv::base::formatGeneral(6, run.result.hsl_time_ms) + " ms)");
    } else {
        log("Stage 1: Skipping HSL adjustments");
    }

    if (run.config.virtual_palette_config.enabled)
        virtual_palette_and_labels(run);
    else
        standard_palette_and_labels(run);
    // Stored here so that the result has labels even when cleaning is switched off.
    run.result.label_image = run.labels.clone();

    clean_regions(run);
    // Must follow the cleaning, so that the preview shows the regions in their final shape.
    run.result.quantized_image = quantized_image(run, image);
    using Step = void (*)(Run &);
    // The order matters: the SVG is written from the contours found two steps before.
    for (Step step : {compute_distance_fields, extract_contours, generate_infill, generate_svg}) {
        // Checked before a step begins, so a request made during the last one no longer stops the
        // run. A cancelled result keeps the finished stages but has no statistics, grade or total
        // time.
        if (cancelled(run)) {
            log("Cancellation requested, stopping");
            // The result is a member of `run` and not a local variable, so it would be copied
            // without the explicit move.
            return std::move(run.result);
        }
        step(run);
    }
    // Comes before the grade, which needs the region total and the pixel counts gathered here.
    collect_statistics(run);
    run.result.difficulty = grade_difficulty(run.result);

    // Set before the summary is built, because the summary prints it.
    run.result.total_time_ms = milliseconds_since(start);
    console::write_out("");
    log("========== Pipeline Complete ==========");
    std::istringstream summary(run.result.get_summary());
    // Printed line by line, so each line of the summary becomes a console write of its own.
    for (std::string line; std::getline(summary, line);)
        console::write_out(line);
    log("==========================================");
    console::write_out("");
    return std::move(run.result);
}

}  // namespace tracewright::modes
