#pragma once

#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/color/Palette.h"
#include "tracewright/export.h"

// Clean-up of a posterised image, one whose pixels already carry a few flat
// colours. Every function works on a copy; colours compare by red, green and
// blue only. Where several colours share the highest count, the lowest packed
// colour (red high, blue low) wins.
namespace tracewright {

// One 4-connected region of equal colour.
struct RegionInfo
{
    int id = 0;  // its index in the list, in discovery order
    Color color;  // of its first pixel, alpha as found
    std::vector<int> pixels;  // indices y × width + x, breadth first
    int min_x = 0;
    int max_x = 0;
    int min_y = 0;
    int max_y = 0;
    double area = 0.0;  // pixel count
    bool touches_border = false;
};

struct RegionProcessingConfig
{
    int min_region_size = 10;  // smaller regions dissolve; also the palette usage minimum
    int min_region_width = 2;  // narrower or lower bounding boxes dissolve
    bool merge_similar = true;
    double merge_threshold = 5.0;  // CIE76
};

struct EdgeDetectionParams
{
    double threshold = 0.0;  // magnitudes not above it become 0
};

enum class MorphOperation {
    Erode = 0,
    Dilate = 1,
    Open = 2,  // erode, then dilate
    Close = 3,  // dilate, then erode
};

// Grey Sobel magnitude of the luminance, capped at 255; border pixels black.
TRACEWRIGHT_API Image compute_edge_strength(const Image &image, const EdgeDetectionParams &params);
TRACEWRIGHT_API std::vector<RegionInfo> find_color_regions(const Image &image);
// Dissolving gives a region the colour most of its outside neighbours carry.
TRACEWRIGHT_API Image remove_small_regions(const Image &image, int min_size);
TRACEWRIGHT_API Image remove_narrow_regions(const Image &image, int min_width);
// Each region absorbs its direct neighbours that differ by less than the threshold.
TRACEWRIGHT_API Image merge_similar_regions(const Image &image, double threshold);
TRACEWRIGHT_API Image morphological_operation(const Image &image, MorphOperation operation, int kernel_size);
TRACEWRIGHT_API Image smooth_region_boundaries(const Image &image, int kernel_size);
// An inner pixel takes the colour of more than 70 % of its window.
TRACEWRIGHT_API Image fill_gaps(const Image &image, int radius);
// Small regions take the colours of palette entries used fewer than min_pixels times.
TRACEWRIGHT_API Image ensure_palette_utilization(const Image &image, const Palette &palette, int min_pixels);
TRACEWRIGHT_API Image clean_regions_topological(
    const Image &image, const Palette &palette, const RegionProcessingConfig &config);
// Regions in false colours spread round the hue circle on black.
TRACEWRIGHT_API Image create_region_visualization(
    const std::vector<RegionInfo> &regions, int width, int height);

}  // namespace tracewright
