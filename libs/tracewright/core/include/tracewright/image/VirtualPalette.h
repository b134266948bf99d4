#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <nanoflann.hpp>
#include <opencv2/core/mat.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"

namespace tracewright::image {

struct VirtualPaletteConfig
{
    bool enabled = false;  // the caller's switch; not read here
    float opacity = 0.5f;  // of one stroke, 0..1
    int max_strokes = 2;  // the most strokes one recipe stacks
    Color paper_color {255, 255, 255, 255};  // alpha ignored
    int distance_metric = 2;  // carried for callers; matching never reads it
    float hue_bias_weight = 0.0f;  // above 0.01 the quantiser matches by hue-biased distance
    bool dither = false;  // Floyd-Steinberg during quantisation
    bool expand_layers_for_render = true;  // the caller's choice of layered or flat rendering
    float single_stroke_threshold = 0.0f;  // only logged
};

// One base pigment laid `strokes` deep on the paper.
struct Shade
{
    int base_index = 0;
    int strokes = 0;
    float opacity = 0.0f;  // min(1, strokes × opacity)
    Color color;  // alpha 255
};

// One virtual colour: shades stacked in ascending shade index.
struct VirtualColorRecipe
{
    Color color;  // alpha 255
    std::map<int, int> layers;  // shade index → count of that shade
    int total_strokes = 0;
};

struct VirtualPaletteResult
{
    std::vector<Color> base_colors;
    // Base-major: index = base_index × shades_per_color + strokes − 1.
    std::vector<Shade> shades;
    // The first total_shades recipes hold shade i alone; then two-layer
    // recipes, three-layer recipes and so on.
    std::vector<VirtualColorRecipe> recipes;
    int num_base_colors = 0;
    int shades_per_color = 0;
    int total_shades = 0;
    int total_virtual_colors = 0;
    int max_strokes_used = 0;
};

// The CIELAB points of the recipes, point i for recipe i: nanoflann's dataset.
struct LABColorCloud
{
    std::vector<std::array<float, 3>> points;

    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t index, std::size_t dimension) const { return points[index][dimension]; }
    template <typename BoundingBox> bool kdtree_get_bbox(BoundingBox &) const { return false; }
};

using ColorKDTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, LABColorCloud>,
    LABColorCloud, 3, std::size_t>;

// The index refers to the cloud: keep the pair together. The index is
// declared second so that it goes first.
using ColorKDTreeIndex = std::pair<std::unique_ptr<LABColorCloud>, std::unique_ptr<ColorKDTree>>;

// One map per base pigment, in base order, both CV_8UC1 of the map's size.
struct PigmentLayers
{
    std::vector<cv::Mat> masks;  // 255 where the pixel's recipe holds the pigment
    std::vector<cv::Mat> stroke_counts;  // strokes of the pigment, saturated at 255
};

struct PigmentDensityBuffer
{
    cv::Mat density;  // CV_32FC1: stroke_count ÷ the most strokes the opacity allows
    cv::Mat stroke_count;  // CV_8UC1, saturated at 255
    cv::Mat jitter_offset;  // CV_32FC2 (dx, dy) in pixels
    cv::Mat shade_intensity;  // CV_32FC1, the same pixels in every buffer of one call
    int pigment_index = -1;
    Color color;
};

// Colours reachable by stacking strokes of a few physical pigments, and the
// mapping of an image onto them. Static operations only.
class TRACEWRIGHT_API VirtualPalette
{
public:
    VirtualPalette() = delete;

    // The recipe count grows combinatorially (35 paints at ten strokes would
    // make over three billion); generate refuses more than this many, which
    // still takes a few hundred MB.
    static constexpr std::uint64_t kMostRecipes = 1'000'000;

    // How many recipes generate would make for this many base colours,
    // saturating at the largest uint64_t; 0 when the stroke budget is below 1.
    static std::uint64_t count_recipes(std::size_t base_count, const VirtualPaletteConfig &config);

    // Shades of every base colour and all recipes within the stroke budget,
    // breadth first. An empty base list gives an empty result; a negative
    // max_strokes, or more than kMostRecipes recipes, throws std::length_error
    // before anything is built (the text says what to change). A set cancel
    // flag stops the generation and gives an empty result.
    static VirtualPaletteResult generate(const std::vector<Color> &base_colors,
        const VirtualPaletteConfig &config, const std::atomic<bool> *cancel = nullptr);

    // The recipe colours in recipe order, duplicates kept.
    static std::vector<Color> to_standard_palette(const VirtualPaletteResult &palette);

    // A CV_32SC1 map of recipe indices of the image's size; empty for an empty
    // recipe list. Matching runs in row bands on the global thread pool, so
    // never call this from one of that pool's tasks.
    static cv::Mat quantize_to_virtual_palette(
        const Image &image, const VirtualPaletteResult &palette, const VirtualPaletteConfig &config);

    // Indices outside the recipe list leave zeros.
    static PigmentLayers expand_recipes_to_layers(
        const cv::Mat &recipe_map, const VirtualPaletteResult &palette);

    // One buffer per base pigment. The edge map (CV_32FC1 of the map's size,
    // otherwise ignored) fades the jitter out towards edges; max_jitter_px 0
    // leaves the jitter zero.
    static std::vector<PigmentDensityBuffer> generate_pigment_density_buffers(const cv::Mat &recipe_map,
        const VirtualPaletteResult &palette, float opacity, const cv::Mat &edge_map, float max_jitter_px,
        int seed);
};

TRACEWRIGHT_API ColorKDTreeIndex build_color_kdtree(const VirtualPaletteResult &palette);

// The nearest recipe by approximate search (eps 10), not always the exact
// nearest; 0 for an empty index.
TRACEWRIGHT_API int find_best_recipe_kdtree(const std::array<float, 3> &lab, const ColorKDTree &index);

}  // namespace tracewright::image
