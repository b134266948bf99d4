#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/image/ImageAdjustments.h"
#include "tracewright/image/ImageQuantization.h"
#include "tracewright/image/InfillGenerator.h"
#include "tracewright/image/MedianCutPalette.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/image/contour.h"
#include "tracewright/image/distance_field.h"
#include "tracewright/segmentation/SLICSegmenter.h"

namespace tracewright::modes {

namespace detail {

inline image::ContourConfig paint_by_numbers_contour_config()
{
    image::ContourConfig config;
    config.simplification = static_cast<int>(image::ContourSimplification::DouglasPeucker);
    config.epsilon = 1.5;
    config.min_area = 20.0;
    config.min_perimeter = 8.0;
    return config;
}

}  // namespace detail

// Settings of the paint-by-numbers decomposition. The paint-by-numbers, paint
// shades, portrait tones and tonal contour roads all start from a default
// one: keep the members, their order and their defaults.
struct PaintByNumbersV5Config
{
    HSLAdjustments hsl_adjustments;
    bool apply_hsl = false;
    int palette_method = 0;  // 0 MMCQ, 1 k-means, 3 SLIC, 4 predefined; others act as 0
    int num_colors = 12;  // clamped to 2 … 256
    ColorSpace color_space = ColorSpace::OKLAB;  // 3 matches in Oklab, all others in 8-bit RGB
    image::MMCQConfig mmcq_config;
    KMeansConfig kmeans_config;
    segmentation::SLICConfig slic_config;
    std::vector<Color> predefined_palette;
    bool include_white = true;  // sets the white flag of the MMCQ (0) or k-means (1) settings
    image::VirtualPaletteConfig virtual_palette_config;  // `enabled` picks the virtual-palette road
    int min_region_size = 25;  // pixels
    bool clean_regions = true;
    image::DistanceFieldConfig distance_field_config;
    bool compute_distance_fields = true;  // only together with generate_infill
    image::ContourConfig contour_config = detail::paint_by_numbers_contour_config();
    bool extract_contours = true;
    image::InfillConfig infill_config;
    bool generate_infill = true;
    bool generate_svg = true;
    bool include_legend = true;
    double width_mm = 200.0;
    double height_mm = 200.0;
    // Owned by the caller; once it reads true the decomposition stops between
    // its steps and returns what it has, which the caller then discards.
    const std::atomic<bool> *cancel_flag = nullptr;
};

struct TRACEWRIGHT_API PaintByNumbersV5Result
{
    struct ColorStatistics
    {
        Color color;
        int region_count = 0;  // 8-connected components
        int pixel_count = 0;
        double area_mm2 = 0.0;
        double average_region_size = 0.0;  // pixels; 0 without regions
        int contour_count = 0;
        int infill_path_count = 0;
    };

    // Palette index per pixel; the layered road stores pigment indices, 255
    // where no pigment lies.
    cv::Mat label_image;
    std::vector<Color> palette;
    Image quantized_image;  // transparent black where a label has no palette entry
    std::vector<image::ContourResult> contours;  // one per colour or pigment with pixels
    std::vector<image::InfillResult> infills;  // in the order of `contours`
    std::string svg;
    image::VirtualPaletteResult virtual_palette;
    int total_regions = 0;
    int palette_size = 0;
    double total_time_ms = 0.0;
    double hsl_time_ms = 0.0;
    double quantization_time_ms = 0.0;
    double region_time_ms = 0.0;
    double distance_field_time_ms = 0.0;
    double contour_time_ms = 0.0;
    double infill_time_ms = 0.0;
    double svg_time_ms = 0.0;
    std::vector<ColorStatistics> color_stats;  // palette order
    int difficulty = 1;  // 0 easy … 2 hard

    std::string get_summary() const;
};

// Uses the config's own width_mm and height_mm.
TRACEWRIGHT_API PaintByNumbersV5Result generate_paint_by_numbers_v5(
    const Image &image, PaintByNumbersV5Config config);
// Labels, contours and infill are in image pixels; mm per pixel is
// width_mm / image width. Exceptions of the infill generator pass through.
TRACEWRIGHT_API PaintByNumbersV5Result generate_paint_by_numbers_v5(
    const Image &image, const PaintByNumbersV5Config &config, double width_mm, double height_mm);

}  // namespace tracewright::modes
