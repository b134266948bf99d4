#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <opencv2/core.hpp>

#include "image/HertzmannRenderer.h"
#include "tracewright/color/Image.h"
#include "tracewright/modes/PaintByNumbersV5.h"
#include "tracewright/path/Path.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

// The state one paint shades run shares between its phases, and the rules
// every phase applies to a colour region.
namespace tracewright::fill {

inline constexpr const char *kPaintShadesName = "Fill Generation (Paint Shades)";

// One line "[<name>] <text>" on standard output.
void paint_shades_log(const std::string &text);

// Strokes one area may receive before the paint is opaque: ceil(1 / opacity)
// within 1..6. An opacity that is not positive counts as the thinnest paint.
int paint_shades_max_strokes(float layer_opacity);
// Tonal subdivision levels: 0 when off, else ceil(1.5 / opacity) capped by the
// configured maximum, and at least 2 (below 3 gives 2).
int paint_shades_subdivision_levels(float layer_opacity, const PipelineConfig::PaintShadesConfig &settings);
// Strokes left for subdivision layers once the base layer and the reserves of
// washes (0.3) and detail lines (1) are taken.
int paint_shades_subdivision_budget(int max_strokes, const PipelineConfig::PaintShadesConfig &settings);
// Rings of the base infill: half the document diagonal in brush widths, within 3..20.
int paint_shades_infill_layer_limit(double width_mm, double height_mm, double brush_width_mm);

// The decomposition's settings for an image `image_width` pixels wide covering width_mm × height_mm.
modes::PaintByNumbersV5Config paint_shades_mode_config(const PipelineConfig &config,
    const std::vector<Color> &palette, double width_mm, double height_mm, int image_width);

// Outline statistics of the adaptive boundaries over the whole run.
struct BoundaryStatistics
{
    int analyzed = 0;
    int drawn = 0;
    int skipped = 0;
    int paths = 0;
    int full_regions = 0;
    int partial_regions = 0;
    int empty_regions = 0;
};

// CIEDE2000 differences between the entries of one palette, each ordered
// pair worked out once: the outline and bleed phases ask for the same few
// pairs at every contour segment. Forgets what it knew when the palette's
// size changes.
class PaletteContrast
{
public:
    // Both indices within the palette.
    double between(const std::vector<Color> &palette, int a, int b);

private:
    std::vector<double> m_pairs;  // a * n + b; negative until worked out
};

struct PaintShadesRun
{
    PaintShadesRun(const PipelineConfig &config, const Image &image, double width_mm, double height_mm);

    const PipelineConfig &config;
    const PipelineConfig::PaintShadesConfig &settings;
    const Image &image;
    float layer_opacity;
    int max_strokes;
    int subdivision_levels;
    int subdivision_budget;
    double width_mm;
    double height_mm;
    double mm_per_pixel;  // 0 for an image without pixels
    double jitter_px;

    modes::PaintByNumbersV5Result base;  // labels, region palette, colour regions, infill
    cv::Mat grey;  // empty unless a later phase reads it
    std::unordered_set<int> important_colors;
    std::mt19937 random;  // layer jitter; seeded from the random device
    std::vector<Path> output;  // every phase appends here; the context gets it at the end
    PaletteContrast contrast;  // of base.palette
    // Owned by the caller; the long phases stop early once it reads true.
    const std::atomic<bool> *cancel_flag = nullptr;

    int subdivisions = 0;
    int budget_limits_hit = 0;
    int water_washes = 0;
    int detail_strokes = 0;
    int bleed_strokes = 0;
    BoundaryStatistics boundaries;
};

bool cancel_requested(const PaintShadesRun &run);

// Entry c of the region palette; transparent black outside it.
Color region_color(const PaintShadesRun &run, int color_index);
// Whether white regions are skipped and this colour is white (r, g, b above 250).
bool skips_color(const PaintShadesRun &run, const Color &color);
// Groups the path with the pigment that the region's colour is mixed from,
// when the base generation mixed virtual colours.
void set_sort_color(const PaintShadesRun &run, int color_index, Path &path);
// A path of straight pieces, without pieces yet.
Path region_path(const PaintShadesRun &run, int color_index, float opacity);
void add_piece(Path &path, const cv::Point_<float> &from, const cv::Point_<float> &to);

// The base pigment with the most layers in virtual colour i's recipe (lowest
// index on ties); -1 for an unknown colour or a recipe of no valid shade.
int get_dominant_base_pigment(int virtual_color_index, const image::VirtualPaletteResult &palette);

// Unit normal of segment i of a closed contour, taken across its two
// neighbouring points; (1, 0) where they coincide.
cv::Point_<float> boundary_normal(const std::vector<cv::Point_<float>> &points, size_t i);
// CIEDE2000 difference of the palette colours of the labels `offset` pixels
// to either side of `point` along `normal`: 0 on one label (or labels of a
// type other than 8-bit unsigned or 32-bit signed), -1 for empty labels or a
// label outside the palette. With `cache`, pairs already seen are looked up.
double calculate_boundary_contrast(const cv::Point_<float> &point, const cv::Point_<float> &normal,
    double offset, const cv::Mat &labels, const std::vector<Color> &palette,
    PaletteContrast *cache = nullptr);

// The outline paths of one colour region; returns how many it appended.
int append_region_outlines(PaintShadesRun &run, const image::ContourResult &region);
// The base infill of every painted region: each infill line one path.
void append_base_infill(PaintShadesRun &run);
// The summary of the adaptive boundaries, when any segment was analysed.
void log_adaptive_boundary_summary(const PaintShadesRun &run);

// 255 where the labels (8-bit unsigned or 32-bit signed) hold the colour index.
cv::Mat region_mask(const cv::Mat &labels, int color_index);
// The image pixels inside `box`; transparent black where it leaves the image.
Image sub_image(const Image &image, const cv::Rect &box);

// The painterly renderer's preparations of the regions' pictures, one per
// bounding box: regions whose boxes coincide (most often the whole image)
// paint over the same sub-image. Each is made when a region first needs it
// and dropped once the last region of its box is done.
class RegionReferences
{
public:
    // One more region will paint over `box`.
    void expect(const cv::Rect &box);
    const image::HertzmannReference &prepared(const PaintShadesRun &run, const cv::Rect &box);
    // A region over `box` is done.
    void release(const cv::Rect &box);

private:
    struct Entry
    {
        int pending = 0;
        std::optional<image::HertzmannReference> reference;
    };
    using Key = std::tuple<int, int, int, int>;
    static Key key_of(const cv::Rect &box);
    std::map<Key, Entry> entries;
};

// The bounding box of a colour region's pixels; empty when it has none.
cv::Rect region_box(const PaintShadesRun &run, int color_index);

// Painterly strokes over one region in place of its base infill. Each paint
// phase of a region adds the paths it appends to `region_paths`.
void append_hertzmann_base(
    PaintShadesRun &run, int color_index, int &region_paths, RegionReferences &references);
// The darker parts of one region painted again, level by level, within the
// stroke budget.
void append_tonal_levels(
    PaintShadesRun &run, int color_index, int &region_paths, RegionReferences &references);
// Opacity of level `level` of `levels` on the configured curve; a single
// level paints at the layer opacity.
float tonal_level_opacity(
    const PipelineConfig::PaintShadesConfig &settings, int level, int levels, float layer_opacity);
// Side of the Gaussian kernel that softens level edges; below 3 means no blur.
int soft_edge_kernel_size(double radius_mm, double mm_per_pixel);

// The light blue that marks the water of region `color_index`: each base-9
// digit of the index shifts one channel, so up to 729 regions stay distinct.
Color water_id_color(int color_index);
// A wide stroke of water along every outline of every painted region.
void append_water_washes(PaintShadesRun &run);
// Edge lines of the image painted at the target width, by two overlapping
// brush strokes when the brush is wider.
void append_detail_lines(PaintShadesRun &run);
// Millimetres a low-contrast boundary bleeds across: the most at no
// contrast, falling to none at the threshold.
double bleed_distance_mm(double contrast, double threshold, double max_bleed_mm);
// Short strokes across the soft boundaries of every painted region.
void append_gradient_bleed(PaintShadesRun &run);

}  // namespace tracewright::fill
