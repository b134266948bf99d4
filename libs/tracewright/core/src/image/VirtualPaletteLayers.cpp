/*
 * Turns a map of recipe indices, read as one int32 per pixel, into images per pigment: masks with
 * stroke counts, or density buffers with jitter and a shade intensity. Both ways first flatten the
 * recipes into (pigment, strokes) steps, so that a pixel needs just a lookup by its index. They
 * differ in when they saturate: the masks' counts are summed in full and then clamped, the density
 * counts are clamped after each step. Pixels whose index lies outside the recipe list stay zero.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "base/NumberText.h"
#include "console/Console.h"
#include "image/VirtualPaletteMatching.h"
#include "tracewright/image/VirtualPalette.h"

namespace tracewright::image {

namespace {

constexpr int kMostStrokesPerPigment = 255;

// Per recipe, the (pigment, strokes) steps its layers add, in layer order;
// shades outside the shade list are skipped.
std::vector<std::vector<std::pair<int, int64_t>>> recipeStrokeSteps(const VirtualPaletteResult &palette)
{
    std::vector<std::vector<std::pair<int, int64_t>>> steps(palette.recipes.size());
    const int shadeCount = static_cast<int>(palette.shades.size());
    for (size_t i = 0; i < palette.recipes.size(); ++i) {
        for (const auto &[shade, count] : palette.recipes[i].layers) {
            if (shade < 0 || shade >= shadeCount)
                continue;
            const Shade &s = palette.shades[shade];
            // Widened before multiplying, so a large layer count cannot overflow int. A layer with
            // count 1 of a 2-stroke shade of base 1 becomes (1, 2).
            steps[i].emplace_back(s.base_index, int64_t(count) * s.strokes);
        }
    }
    return steps;
}

// Clamps to what an 8-bit pixel holds: 300 strokes become 255, where a bare cast would wrap to 44.
uint8_t saturatedStrokes(int64_t strokes)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(strokes, 0, kMostStrokesPerPigment));
}

bool validRecipe(int32_t index, const VirtualPaletteResult &palette)
{
    return index >= 0 && static_cast<size_t>(index) < palette.recipes.size();
}

// Attenuation of the jitter by the edge value: full up to 0.1, none above 0.3.
float edgeAttenuation(float edge)
{
    if (edge > 0.3f)
        return 0.0f;
    // Falls in a straight line between the two limits: an edge of 0.2 gives 1 - 0.1 / 0.2 = 0.5,
    // half the jitter.
    if (edge > 0.1f)
        return 1.0f - (edge - 0.1f) / 0.2f;
    return 1.0f;
}

// A smooth sine field per pigment: its frequency grows with the pigment index
// and the seed fixes its phase.
void fillJitter(PigmentDensityBuffer &buffer, const cv::Mat &edges, float maxJitter, int seed)
{
    const int p = buffer.pigment_index;
    // The sum is unsigned, so a negative seed or a large pigment index wraps in a defined way. The
    // same seed and pigment give the same field on each run.
    std::mt19937 random(static_cast<uint32_t>(p) * 12345u + static_cast<uint32_t>(seed));
    const auto phase = [](uint32_t output) {
        // Maps the 32-bit output to 0 to 1 and then to -6.28 to 6.28; an output of 2^31 gives 0.5
        // and so phase 0.
        const float v = static_cast<float>(output) * 0x1p-32f;
        return (v + v - 1.0f) * 6.28f;
    };
    // Two separate statements fix which draw goes to which axis; as arguments of one call their
    // order would be unspecified.
    const float phaseX = phase(random());
    const float phaseY = phase(random());
    // Radians per pixel. Pigment 0 gets 0.02 on both axes, a wave of about 314 pixels; pigment 10
    // gets 0.04 across and 0.05 down, about 157 and 126 pixels.
    const float fx = (static_cast<float>(p) * 0.1f + 1.0f) * 0.02f;
    const float fy = (static_cast<float>(p) * 0.15f + 1.0f) * 0.02f;
    for (int y = 0; y < buffer.jitter_offset.rows; ++y) {
        for (int x = 0; x < buffer.jitter_offset.cols; ++x) {
            const float fxX = static_cast<float>(x) * fx;
            const float fyY = static_cast<float>(y) * fy;
            const float dx = std::sin(fxX + 0.5f * static_cast<float>(y) * fy + phaseX);
            const float dy = std::sin(0.5f * fxX + fyY + phaseY);
            const float a = edges.empty() ? 1.0f : edgeAttenuation(edges.at<float>(y, x));
            // The limit holds for each component and not for the length: with a maximum of 2
            // pixels, an offset can reach about 2.83 along a diagonal.
            buffer.jitter_offset.at<cv::Vec2f>(y, x) = cv::Vec2f(dx, dy) * (maxJitter * a);
        }
    }
}

}  // namespace

PigmentLayers VirtualPalette::expand_recipes_to_layers(
    const cv::Mat &recipe_map, const VirtualPaletteResult &palette)
{
    PigmentLayers layers;
    if (recipe_map.empty() || palette.recipes.empty()) {
        console::write_err("[VirtualPalette] Error: Empty recipe labels or virtual palette");
        return layers;
    }
    const int n = palette.num_base_colors;
    for (int p = 0; p < n; ++p) {
        layers.masks.push_back(cv::Mat::zeros(recipe_map.size(), CV_8UC1));
        layers.stroke_counts.push_back(cv::Mat::zeros(recipe_map.size(), CV_8UC1));
    }
    console::write_out(
        "[VirtualPalette] Expanding recipes to " + rv::base::formatInteger(n) + " pigment layers...");

    // Strokes per pigment of every recipe, summed before saturating.
    std::vector<std::map<int, int64_t>> totals(palette.recipes.size());
    const auto steps = recipeStrokeSteps(palette);
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps of the same pigment are merged here once per recipe, so the pixel loop writes one
        // final count and needs no running sum.
        for (const auto &[pigment, strokes] : steps[i])
            totals[i][pigment] += strokes;
    }
    for (int y = 0; y < recipe_map.rows; ++y) {
        for (int x = 0; x < recipe_map.cols; ++x) {
            const int32_t index = recipe_map.at<int32_t>(y, x);
            if (!validRecipe(index, palette))
                continue;
            for (const auto &[pigment, total] : totals[index]) {
                if (pigment < 0 || pigment >= n)
                    continue;
                layers.masks[pigment].at<uint8_t>(y, x) = 255;
                layers.stroke_counts[pigment].at<uint8_t>(y, x) = saturatedStrokes(total);
            }
        }
    }
    for (int p = 0; p < n; ++p) {
        const int covered = cv::countNonZero(layers.masks[p]);
        if (covered > 0) {
            console::write_out("[VirtualPalette]   Pigment " + rv::base::formatInteger(p) + ": "
                + rv::base::formatInteger(covered) + " pixels");
        }
    }
    return layers;
}

std::vector<PigmentDensityBuffer> VirtualPalette::generate_pigment_density_buffers(const cv::Mat &recipe_map,
    const VirtualPaletteResult &palette, float opacity, const cv::Mat &edge_map, float max_jitter_px,
    int seed)
{
    std::vector<PigmentDensityBuffer> buffers;
    if (recipe_map.empty() || palette.recipes.empty()) {
        console::write_err("[VirtualPalette] Error: Empty recipe labels or virtual palette");
        return buffers;
    }
    const int n = palette.num_base_colors;
    console::write_out("[VirtualPalette] Generating " + rv::base::formatInteger(n)
        + " pigment density buffers (" + rv::base::formatInteger(recipe_map.cols) + "x"
        + rv::base::formatInteger(recipe_map.rows) + ")");
    for (int i = 0; i < n; ++i) {
        PigmentDensityBuffer buffer;
        buffer.density = cv::Mat::zeros(recipe_map.size(), CV_32FC1);
        buffer.stroke_count = cv::Mat::zeros(recipe_map.size(), CV_8UC1);
        buffer.jitter_offset = cv::Mat::zeros(recipe_map.size(), CV_32FC2);
        buffer.pigment_index = i;
        // A palette that lists fewer base colours than it counts leaves the remaining buffers with
        // their default colour.
        if (static_cast<size_t>(i) < palette.base_colors.size())
            buffer.color = palette.base_colors[i];
        buffers.push_back(std::move(buffer));
    }

    const int t = virtual_palette::truncated_inverse_opacity(opacity);
    // Opacity 0.3 gives 3 + 1 = 4 strokes and 0.25 density per stroke; opacity 0.05 gives 20, cut
    // to 9 + 1 = 10. This is the rule for shades per colour without its max_strokes cap, and
    // capping before adding keeps the sum small.
    const int mostStrokes = t < 0 ? 1 : std::min(t, 9) + 1;
    const float perStroke = 1.0f / static_cast<float>(mostStrokes);
    console::write_out("[VirtualPalette]   Max possible strokes: " + rv::base::formatInteger(mostStrokes)
        + " (for normalization)");

    const auto steps = recipeStrokeSteps(palette);
    cv::Mat intensity = cv::Mat::zeros(recipe_map.size(), CV_32FC1);
    for (int y = 0; y < recipe_map.rows; ++y) {
        for (int x = 0; x < recipe_map.cols; ++x) {
            const int32_t index = recipe_map.at<int32_t>(y, x);
            if (!validRecipe(index, palette))
                continue;
            for (const auto &[pigment, strokes] : steps[index]) {
                if (pigment < 0 || pigment >= n)
                    continue;
                uint8_t &count = buffers[pigment].stroke_count.at<uint8_t>(y, x);
                // The image itself holds the running count, so a pigment met in several steps adds
                // up: 250 and then 10 strokes end at 255. The density is rewritten from the new
                // count and is not capped at 1: 6 strokes at 0.25 give 1.5.
                count = saturatedStrokes(int64_t(count) + strokes);
                buffers[pigment].density.at<float>(y, x) = static_cast<float>(count) * perStroke;
            }
            const float share
                = static_cast<float>(palette.recipes[index].total_strokes) / static_cast<float>(mostStrokes);
            intensity.at<float>(y, x) = std::clamp(share, 0.0f, 1.0f);
        }
    }
    // Assigning a cv::Mat shares its pixels, so all buffers refer to one intensity image. Writing
    // through one buffer changes it for the others; clone it first if they must differ.
    for (PigmentDensityBuffer &buffer : buffers)
        buffer.shade_intensity = intensity;
    console::write_out("[VirtualPalette]   Computed shade intensity map for shade-brush biasing");

    if (max_jitter_px > 0) {
        console::write_out(
            "[VirtualPalette]   Applying jitter (max " + rv::base::formatGeneral(6, max_jitter_px) + " px)");
        // Read as one float per pixel, so only a float map of the same size counts.
        const bool edgesFit = !edge_map.empty() && edge_map.type() == CV_32FC1
            && edge_map.rows == recipe_map.rows && edge_map.cols == recipe_map.cols;
        // A map that does not fit is replaced by an empty one, which fillJitter takes as full
        // jitter at every pixel.
        for (PigmentDensityBuffer &buffer : buffers)
            fillJitter(buffer, edgesFit ? edge_map : cv::Mat(), max_jitter_px, seed);
    }

    for (int j = 0; j < n; ++j) {
        const PigmentDensityBuffer &buffer = buffers[j];
        double lowest = 0, highest = 0;
        cv::minMaxLoc(buffer.density, &lowest, &highest);
        console::write_out("[VirtualPalette]   Pigment " + rv::base::formatInteger(j) + " (RGB "
            + rv::base::formatInteger(buffer.color.r) + "," + rv::base::formatInteger(buffer.color.g) + ","
            + rv::base::formatInteger(buffer.color.b) + "): "
            + rv::base::formatInteger(cv::countNonZero(buffer.stroke_count)) + " pixels, density range ["
            + rv::base::formatGeneral(6, lowest) + ", " + rv::base::formatGeneral(6, highest) + "]");
    }
    return buffers;
}

}  // namespace tracewright::image
