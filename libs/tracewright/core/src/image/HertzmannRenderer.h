#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/Image.h"
#include "tracewright/image/InfillGenerator.h"

namespace tracewright::image {

// Settings of the painterly renderer; lengths ending in _mm are millimetres.
struct HertzmannConfig
{
    double brush_size_mm = 3.0;
    double min_stroke_mm = 4.0;  // a colour change ends a stroke only past this length
    double max_stroke_mm = 75.0;  // forward and backward together
    double curvature_filter = 1.0;  // weight of the new direction per step; 1 or more: none
    int num_scales = 3;  // pyramid levels; below 1 counts as 1
    double scale_factor = 2.0;
    double error_threshold = 0.1;
    double grid_factor = 2.0;  // seed grid spacing in brush widths
    bool use_etf_orientation = true;  // edge tangent field instead of Sobel gradients
    int etf_iterations = 3;
    int max_strokes_per_scale = 0;  // 0 or less: every seed
    bool shuffle_seeds = true;
    double jitter = 0.3;  // seed displacement in grid spacings
    float base_opacity = 0.3f;
    float opacity_variation = 0.3f;  // per unit of seed error
};

struct HertzmannStroke
{
    std::vector<cv::Point2f> points;  // full-resolution pixels
    cv::Vec3f color {0.0f, 0.0f, 0.0f};  // blue, green, red, 0 … 255, at the seed
    float opacity = 1.0f;  // 0.2 … 1
    int scale_level = 0;  // 0: full resolution
    double seed_error = 0.0;
};

struct HertzmannResult
{
    std::vector<HertzmannStroke> strokes;  // in painting order
    uint64_t total_strokes = 0;
    std::vector<uint64_t> strokes_per_scale;  // one per requested scale
    double final_error = 0.0;  // mean over the mask
    double coverage = 0.0;  // percent of mask pixels the canvas differs from its start colour in
};

// What the renderer derives from the picture alone: its pyramid and the
// orientation field of every level. Prepared once, it serves every mask over
// the same picture (the tonal levels of one region).
struct HertzmannReference
{
    cv::Mat image;  // CV_32FC3, blue, green, red, 0 … 255
    std::vector<cv::Mat> levels;
    std::vector<cv::Mat> orientations;
};

// Long curved brush strokes over a region, painted coarse to fine wherever
// the simulated canvas still differs from the picture. Pixel coordinates;
// colours are blue, green, red floats. Stateless; equal inputs give equal strokes.
class HertzmannRenderer
{
public:
    // mask: CV_8UC1 of the image's size, non-zero inside the region.
    static HertzmannResult generate_strokes(
        const Image &image, const cv::Mat &mask, double mm_per_pixel, const HertzmannConfig &config);
    // The same strokes over a picture prepared with the same settings; the
    // mask has its size.
    static HertzmannResult generate_strokes(const HertzmannReference &reference, const cv::Mat &mask,
        double mm_per_pixel, const HertzmannConfig &config);
    // Empty (no image) for a picture without pixels.
    static HertzmannReference prepare_reference(const Image &image, const HertzmannConfig &config);
    // Every stroke of two points or more, in order: offset_mm carries the
    // seed error and layer the pyramid level.
    static InfillResult to_infill_result(const HertzmannResult &result);

    // Area-reduced levels while both sides stay above 7 pixels.
    static std::vector<cv::Mat> build_pyramid(const cv::Mat &image, int levels, double factor);
    // Colour distance scaled to the range of one channel for three channels;
    // the absolute difference otherwise.
    static cv::Mat compute_error_map(const cv::Mat &a, const cv::Mat &b);
    static std::vector<cv::Point2f> find_stroke_seeds(const cv::Mat &error, const cv::Mat &mask,
        std::mt19937 &random, double threshold, double grid_size, double jitter);
    static HertzmannStroke trace_stroke(const cv::Point2f &seed, const cv::Mat &image,
        const cv::Mat &orientation, const cv::Mat &mask, const HertzmannConfig &config, double mm_per_pixel);
    static void render_stroke_to_canvas(
        cv::Mat &canvas, const HertzmannStroke &stroke, double brush_width_px);
    // Angles (radians, CV_32F) along the image's edges; `unused` is not read.
    static cv::Mat compute_orientation(
        const cv::Mat &image, const cv::Mat &unused, bool use_etf, int etf_iterations);
};

}  // namespace tracewright::image
