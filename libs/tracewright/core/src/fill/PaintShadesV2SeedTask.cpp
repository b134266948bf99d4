/*
 * Turns one pigment's density map into stroke starting points for one brush and one pass.
 * remaining_density copies the map, subtracts the paint already laid and, when several brushes
 * share the work, weights the rest by shade band and edge strength. generate_pigment_seeds runs
 * that first, gives up early when too little is left, then places Voronoi seeds on the result and
 * shifts them. The input is only read and the jitter engine is local, so tasks for different
 * pigments share no changing state here.
 */
#include "fill/PaintShadesV2SeedTask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include <opencv2/core.hpp>

namespace tracewright::fill {

namespace {

constexpr int kMinMaskCells = 10;
constexpr double kMinRemainingDensity = 0.05;
constexpr int kMinSeeds = 50;

bool cancelled(const std::atomic<bool> *flag)
{
    return flag != nullptr && flag->load();
}

// A 32-bit draw divided by 2^32, in single precision.
float unit_draw(std::mt19937 &engine)
{
    // Draws near the top round up to 2^32 as floats, so the result can be exactly 1.
    return static_cast<float>(engine()) / 4294967296.0f;
}

}  // namespace

// Bands are u wide and start 0.75 u apart. With three brushes u is 1 / 2.5 = 0.4, which gives 0 to
// 0.4, 0.3 to 0.7 and 0.6 to 1.
ShadeBand shade_band(int brush, int brush_count)
{
    const float u = 1.0f / (static_cast<float>(brush_count) - 0.5f);
    const float lo = 0.75f * u * static_cast<float>(brush);
    return {std::max(0.0f, lo), std::min(1.0f, u + lo)};
}

float shade_weight(float shade, int brush, int brush_count, float strength)
{
    const ShadeBand band = shade_band(brush, brush_count);
    if (shade >= band.lo && shade <= band.hi)
        return 1.0f;
    const float delta = shade < band.lo ? band.lo - shade : shade - band.hi;
    // With three brushes and strength 1, shade 1 lies 0.6 above the largest brush's band, so its
    // weight is exp(-1.44), about 0.24.
    const float w = std::exp(-4.0f * strength * delta * delta);
    return brush == brush_count - 1 ? std::max(w, 0.5f) : w;
}

float edge_lifted_weight(float weight, float edge, float edge_threshold)
{
    const float half = edge_threshold / 2.0f;
    if (edge >= edge_threshold)
        return 1.0f;
    // A linear ramp from the plain weight at half the threshold to 1 at the threshold: weight 0.5,
    // threshold 0.4 and edge 0.3 give 0.75. Reaching this line implies a positive threshold, so
    // the division is never by zero.
    if (edge > half)
        return weight + (1.0f - weight) * (edge - half) / half;
    return weight;
}

cv::Mat remaining_density(int pigment, const SeedTaskInput &input, cv::Mat into)
{
    const image::PigmentDensityBuffer &buffer = (*input.buffers)[static_cast<size_t>(pigment)];
    const PipelineConfig::PaintShadesV2Config &settings = *input.settings;
    cv::Mat d = std::move(into);
    // A deep copy, because the loop below writes in place and the shared density must stay as it
    // is for later passes.
    buffer.density.copyTo(d);
    const bool biased = settings.enable_shade_brush_bias && input.brush_count >= 2
        && settings.shade_brush_bias_strength > 0.01f;
    const cv::Mat &shades = buffer.shade_intensity;
    const bool has_edges = !input.edge_map.empty();
    for (int y = 0; y < d.rows; ++y) {
        float *row = d.ptr<float>(y);
        for (int x = 0; x < d.cols; ++x) {
            // The same count map is subtracted whatever the pigment: density 0.9 under two strokes
            // of opacity 0.3 leaves 0.3.
            const float v
                = row[x] - static_cast<float>(input.stroke_counts.at<uint8_t>(y, x)) * settings.paint_opacity;
            row[x] = std::max(0.0f, v);
            if (!biased || !(v > 0.0f))
                continue;
            const float shade = shades.empty()
                ? 0.5f
                : shades.at<float>(std::min(y, shades.rows - 1), std::min(x, shades.cols - 1));
            float w = shade_weight(shade, input.brush, input.brush_count, settings.shade_brush_bias_strength);
            if (has_edges)
                w = edge_lifted_weight(w, input.edge_map.at<float>(y, x), settings.shade_bias_edge_threshold);
            row[x] *= w;
        }
    }
    return d;
}

std::vector<cv::Point2f> generate_pigment_seeds(int pigment, const SeedTaskInput &input, cv::Mat work)
{
    if (cancelled(input.cancel_flag))
        return {};
    const image::PigmentDensityBuffer &buffer = (*input.buffers)[static_cast<size_t>(pigment)];
    // The pigment is present wherever it has strokes.
    if (buffer.stroke_count.empty() || cv::countNonZero(buffer.stroke_count) < kMinMaskCells)
        return {};
    const cv::Mat d = remaining_density(pigment, input, std::move(work));
    double largest = 0.0;
    cv::minMaxLoc(d, nullptr, &largest);
    // Tested after the bias, so a pigment may be skipped for this brush alone because its shades
    // suit another one.
    if (largest < kMinRemainingDensity)
        return {};

    const PipelineConfig::PaintShadesV2Config &settings = *input.settings;
    const auto wanted = static_cast<int>(static_cast<float>(input.seeds_per_pigment) * input.density_factor);
    const int count = std::max(wanted, kMinSeeds);
    // The sum is formed in 64 bits and then wrapped to 32, so large seeds cannot overflow a signed
    // int.
    const auto voronoi_seed = static_cast<uint32_t>(
        static_cast<int64_t>(pigment) * 7919 + settings.base_random_seed + input.pass_seed);
    std::vector<cv::Point2f> seeds = image::WeightedVoronoi::generate_seeds_with_separate_barriers(
        d, d, count, input.voronoi, voronoi_seed)
                                         .seeds;
    if (!(input.jitter_px > 0.5f) || seeds.empty())
        return seeds;

    std::mt19937 engine(static_cast<uint32_t>(
        static_cast<int64_t>(pigment) * 31337 + settings.base_random_seed + input.pass_seed));
    // Each pigment gets its own screen angle, 30° apart and turning per pass,
    // like the screens of a halftone print.
    const float theta
        = (static_cast<float>(pigment) * 30.0f + input.angle_offset_deg + 15.0f) * 3.1415927f / 180.0f;
    const float jitter = input.jitter_px;
    // A fixed shift of half the jitter along the screen angle, on top of the random part. For
    // pigment 1 with no offset the angle is 45°, so jitter 4 shifts by about 1.41 on each axis,
    // plus up to 2 either way.
    const float dx = 0.5f * jitter * std::cos(theta);
    const float dy = 0.5f * jitter * std::sin(theta);
    const auto last_x = static_cast<float>(d.cols - 1);
    const auto last_y = static_cast<float>(d.rows - 1);
    for (cv::Point2f &s : seeds) {
        // Two separate statements fix which draw goes to x and which to y; the order would be
        // unspecified inside one call's arguments.
        const float u1 = unit_draw(engine);
        const float u2 = unit_draw(engine);
        s.x = std::clamp(s.x + jitter * (u1 - 0.5f) + dx, 0.0f, last_x);
        s.y = std::clamp(s.y + jitter * (u2 - 0.5f) + dy, 0.0f, last_y);
    }
    return seeds;
}

}  // namespace tracewright::fill
