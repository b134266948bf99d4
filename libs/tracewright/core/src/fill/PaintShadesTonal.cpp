/*
 * Paints the inside of a colour region: painterly base strokes in Hertzmann mode, and further
 * layers over its darker tones. Both painters cut the region's bounding box out of the image, work
 * in the coordinates of that cut-out and add its origin when they append paths. The tonal part
 * measures the region's grey values, derives one darker threshold per level and fills and outlines
 * the pixels below it. Path counts flow through region_paths, which the base adds to and the
 * levels check against the stroke budget, so the base has to run first. Prepared pictures are
 * shared through RegionReferences, whose expect and release calls must pair up.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"
#include "fill/PaintShadesRun.h"
#include "image/HertzmannRenderer.h"
#include "support/Truncation.h"
#include "tracewright/image/InfillGenerator.h"

namespace tracewright::fill {

namespace {

constexpr double kPerceptualExponent = 0.45454545454545453;  // 1 / 2.2

// Used both for preparing a reference and for painting over it. It depends on the run alone, which
// is why a reference can be cached by its box without a record of the settings.
image::HertzmannConfig hertzmann_settings(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    image::HertzmannConfig h;
    h.brush_size_mm = run.config.stroke_width_mm;
    h.min_stroke_mm = s.hertzmann_min_stroke_mm;
    h.max_stroke_mm = s.hertzmann_max_stroke_mm;
    h.curvature_filter = s.hertzmann_curvature_filter;
    h.num_scales = s.hertzmann_num_scales;
    h.scale_factor = s.hertzmann_scale_factor;
    h.error_threshold = s.hertzmann_error_threshold;
    h.grid_factor = s.hertzmann_grid_factor;
    h.use_etf_orientation = s.etf_orientation;
    h.etf_iterations = s.etf_iterations;
    h.max_strokes_per_scale = s.hertzmann_max_strokes_per_scale;
    h.shuffle_seeds = s.hertzmann_shuffle_seeds;
    h.jitter = s.hertzmann_jitter;
    h.base_opacity = run.layer_opacity;
    h.opacity_variation = 0.3f;
    return h;
}

image::InfillConfig level_infill_settings(const PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    image::InfillConfig infill;
    infill.strategy = 2;
    infill.spacing_mm = s.infill_spacing_mm;
    infill.brush_width_mm = run.config.stroke_width_mm;
    infill.stroke_width_mm = run.config.stroke_width_mm;
    // Set regardless of the configured use_flow_aligned_infill, which governs the base infill; the
    // levels are filled by the flow-aligned generator in either case.
    infill.use_flow_aligned = true;
    infill.streamline_step = s.streamline_step_mm;
    infill.adaptive_spacing = true;
    infill.adaptive_density_weight = 0.7;
    infill.perceptual_density = s.perceptual_density;
    infill.density_gamma = s.density_gamma;
    infill.density_reserved_a = s.density_reserved_a;
    infill.density_reserved_b = s.density_reserved_b;
    infill.use_etf_orientation = s.etf_orientation;
    infill.etf_iterations = s.etf_iterations;
    infill.etf_kernel_size = s.etf_kernel_size;
    infill.voronoi_relaxation = s.voronoi_seeds;
    infill.voronoi_iterations = s.voronoi_iterations;
    infill.voronoi_brightness_weight = s.voronoi_brightness_weight;
    return infill;
}

// Starts from the level's own settings, so spacing, brush and orientation agree with the layer
// being crossed. Density and Voronoi options go back to the InfillConfig defaults, and the angle
// offset turns the lines against the first set.
image::InfillConfig cross_hatch_settings(const PaintShadesRun &run)
{
    image::InfillConfig hatch = level_infill_settings(run);
    const image::InfillConfig defaults;
    hatch.perceptual_density = defaults.perceptual_density;
    hatch.density_gamma = defaults.density_gamma;
    hatch.density_reserved_a = defaults.density_reserved_a;
    hatch.density_reserved_b = defaults.density_reserved_b;
    hatch.voronoi_relaxation = defaults.voronoi_relaxation;
    hatch.voronoi_iterations = defaults.voronoi_iterations;
    hatch.voronoi_brightness_weight = defaults.voronoi_brightness_weight;
    hatch.flow_angle_offset_deg = run.settings.cross_hatch_angle_deg;
    return hatch;
}

// The bounding box of the region and the mask inside it; an empty box when
// the region has no pixel.
struct Region
{
    cv::Mat mask;  // whole image
    cv::Rect box;
};

Region region_of(const PaintShadesRun &run, int color_index)
{
    Region region;
    region.mask = region_mask(run.base.label_image, color_index);
    // Without a pixel the box keeps its default empty value, which the painters test before they
    // crop anything.
    if (cv::countNonZero(region.mask) > 0)
        region.box = cv::boundingRect(region.mask);
    return region;
}

// A random shift of every point of one layer path; none without jitter.
cv::Point2f jitter_offset(PaintShadesRun &run)
{
    // Written as a negated test so that a negative or NaN jitter also means no shift; the
    // distribution below needs a lower bound that does not exceed the upper one.
    if (!(run.jitter_px > 0.0))
        return {0.0f, 0.0f};
    std::uniform_real_distribution<double> spread(-run.jitter_px, run.jitter_px);
    // Two draws per call from the run's shared generator, so an added or removed call changes the
    // shift of everything painted later.
    const double dx = spread(run.random);
    const double dy = spread(run.random);
    return {static_cast<float>(dx), static_cast<float>(dy)};
}

// Open polylines of the sub-image as paths, shifted into the image.
int append_polylines(PaintShadesRun &run, int color_index, const std::vector<image::InfillPath> &lines,
    float opacity, const cv::Point2f &shift)
{
    int appended = 0;
    for (const image::InfillPath &line : lines) {
        // A piece needs two points; a shorter line is neither appended nor counted. The one shift
        // given to this call moves all lines together, so their spacing is kept.
        if (line.points.size() <= 1)
            continue;
        Path path = region_path(run, color_index, opacity);
        for (size_t i = 1; i < line.points.size(); ++i)
            add_piece(path, line.points[i - 1] + shift, line.points[i] + shift);
        run.output.push_back(std::move(path));
        ++appended;
    }
    return appended;
}

// Closed outlines of the level's patches large enough to matter.
int append_level_outlines(
    PaintShadesRun &run, int color_index, const cv::Mat &level, const cv::Point2f &origin, float opacity)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    std::vector<std::vector<cv::Point>> contours;
    // Outer borders alone are traced, so a hole inside a patch gets no outline.
    cv::findContours(level.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // A quarter of the configured minimum region size, in pixels to match contourArea: 2 mm² at
    // 0.5 mm per pixel gives 2 / (4 × 0.25) = 2 pixels, where a whole region of that size has 8.
    const double smallest = s.min_region_size_mm2 / (4.0 * run.mm_per_pixel * run.mm_per_pixel);
    int appended = 0;
    for (const std::vector<cv::Point> &contour : contours) {
        if (contour.size() <= 2 || cv::contourArea(contour) < smallest)
            continue;
        std::vector<cv::Point> polygon;
        // Simplifying can collapse a thin patch to a line or a point, so the corner count is
        // tested again afterwards.
        cv::approxPolyDP(contour, polygon, s.smoothing_epsilon, true);
        if (polygon.size() <= 2)
            continue;
        // Drawn anew for each patch, unlike the infill, where all lines of a level share one
        // shift.
        const cv::Point2f shift = origin + jitter_offset(run);
        Path path = region_path(run, color_index, opacity);
        for (size_t i = 0; i < polygon.size(); ++i) {
            add_piece(path, cv::Point2f(polygon[i]) + shift,
                cv::Point2f(polygon[(i + 1) % polygon.size()]) + shift);
        }
        run.output.push_back(std::move(path));
        ++appended;
    }
    return appended;
}

// Sine noise on the grey values, in image coordinates, so that level edges
// do not follow the same grey value in straight bands.
void add_anti_banding(cv::Mat &grey, const cv::Point &origin, float amplitude, float frequency)
{
    for (int y = 0; y < grey.rows; ++y) {
        const float fy = static_cast<float>(origin.y + y) * frequency;
        for (int x = 0; x < grey.cols; ++x) {
            const float fx = static_cast<float>(origin.x + x) * frequency;
            // The two products reach at most 1 and 0.5, so a pixel moves by no more than 1.5 times
            // the amplitude. The product is cut to an integer, so a shift smaller than one grey
            // step leaves the pixel as it was.
            const float noise = std::sin(fx) * std::sin(1.3f * fy)
                + std::sin(2.1f * fx + 0.7f) * std::sin(1.9f * fy) * 0.5f;
            uint8_t &value = grey.at<uint8_t>(y, x);
            value = static_cast<uint8_t>(std::clamp(value + static_cast<int>(amplitude * noise), 0, 255));
        }
    }
}

bool is_subdivided(const PipelineConfig::PaintShadesConfig &s, double deviation, double range)
{
    return deviation > s.gradient_threshold || (s.use_tonal_range && range > s.tonal_range_threshold);
}

}  // namespace

// Labels of another type, or an index that 8 bits cannot hold, leave the mask all zero; callers
// then see a region without pixels and paint nothing.
cv::Mat region_mask(const cv::Mat &labels, int color_index)
{
    cv::Mat mask = cv::Mat::zeros(labels.size(), CV_8UC1);
    if (labels.type() == CV_32SC1) {
        mask.setTo(255, labels == color_index);
    } else if (labels.type() == CV_8UC1 && color_index >= 0 && color_index <= 255) {
        mask.setTo(255, labels == color_index);
    }
    return mask;
}

Image sub_image(const Image &image, const cv::Rect &box)
{
    Image part;
    part.width = box.width;
    part.height = box.height;
    // The product is widened to size_t before multiplying so that a large box does not overflow an
    // int. Pixels outside the image keep this transparent fill.
    part.pixels.assign(static_cast<size_t>(box.width) * box.height, Color {0, 0, 0, 0});
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const int ix = box.x + x, iy = box.y + y;
            if (ix >= 0 && iy >= 0 && ix < image.width && iy < image.height)
                part.pixels[static_cast<size_t>(y) * box.width + x]
                    = image.pixels[static_cast<size_t>(iy) * image.width + ix];
        }
    }
    return part;
}

// Places the level on a curve from 0 to 1 and blends between the minimum and maximum opacity. The
// last level has u = 1, where each curve gives 1, so it paints at the maximum. For level 1 of 4, u
// is 0.25: case 1 gives 0.0625, case 2 gives 0.4375, case 3 gives 0.125, and the default keeps
// 0.25. With opacities from 0.2 to 0.6, case 1 then yields 0.2 + 0.4 × 0.0625 = 0.225.
float tonal_level_opacity(
    const PipelineConfig::PaintShadesConfig &settings, int level, int levels, float layer_opacity)
{
    if (levels == 1)
        return layer_opacity;
    const float u = static_cast<float>(level) / static_cast<float>(levels);
    float curve = u;
    switch (settings.opacity_curve) {
    case 1:
        curve = u * u;
        break;
    case 2:
        curve = 1.0f - (1.0f - u) * (1.0f - u);
        break;
    case 3:
        curve = u < 0.5f ? 2.0f * u * u : 1.0f - (2.0f - 2.0f * u) * (2.0f - 2.0f * u) / 2.0f;
        break;
    case 4:
        curve = std::pow(u, 0.45454544f);
        break;
    default:
        break;
    }
    return settings.min_layer_opacity + (settings.max_layer_opacity - settings.min_layer_opacity) * curve;
}

// Setting the lowest bit makes the size odd, as a Gaussian kernel requires: a 0.5 mm radius at
// 0.25 mm per pixel gives 4, then 5. A radius well below a pixel ends at 1, which the caller takes
// as no blur.
int soft_edge_kernel_size(double radius_mm, double mm_per_pixel)
{
    return support::truncate_to_int32(2.0 * radius_mm / mm_per_pixel) | 1;
}

RegionReferences::Key RegionReferences::key_of(const cv::Rect &box)
{
    return {box.x, box.y, box.width, box.height};
}

void RegionReferences::expect(const cv::Rect &box)
{
    ++entries[key_of(box)].pending;
}

// The returned reference points into the map's entry. It survives insertions of other boxes but
// ends when release drops the entry, so finish painting a region before releasing its box.
const image::HertzmannReference &RegionReferences::prepared(const PaintShadesRun &run, const cv::Rect &box)
{
    Entry &entry = entries[key_of(box)];
    if (!entry.reference)
        entry.reference
            = image::HertzmannRenderer::prepare_reference(sub_image(run.image, box), hertzmann_settings(run));
    return *entry.reference;
}

void RegionReferences::release(const cv::Rect &box)
{
    const auto found = entries.find(key_of(box));
    // Each expect needs one release: one too few keeps the picture in memory, one too many drops
    // it while other regions still wait, and it would be prepared again. A box that is not in the
    // map is ignored.
    if (found != entries.end() && --found->second.pending <= 0)
        entries.erase(found);
}

// Computes the box the same way as the painters below, so a caller who passes it to expect and
// release hits the very entry they use.
cv::Rect region_box(const PaintShadesRun &run, int color_index)
{
    return region_of(run, color_index).box;
}

void append_hertzmann_base(
    PaintShadesRun &run, int color_index, int &region_paths, RegionReferences &references)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    if (!s.use_hertzmann_mode || !s.generate_infill || run.base.label_image.empty())
        return;
    const Region region = region_of(run, color_index);
    if (region.box.empty())
        return;
    // The mask is cropped to the same box as the reference, so both have the same size and their
    // pixels line up.
    const image::HertzmannResult strokes
        = image::HertzmannRenderer::generate_strokes(references.prepared(run, region.box),
            region.mask(region.box), run.mm_per_pixel, hertzmann_settings(run));
    paint_shades_log("Hertzmann base infill for region " + rv::base::formatInteger(color_index) + ": "
        + rv::base::formatInteger(static_cast<int64_t>(strokes.total_strokes)) + " strokes");
    const cv::Point2f origin(region.box.tl());
    for (const image::HertzmannStroke &stroke : strokes.strokes) {
        if (stroke.points.size() <= 1)
            continue;
        // Each stroke brings its own opacity from the renderer, so the layer opacity is not
        // applied again here.
        Path path = region_path(run, color_index, stroke.opacity);
        for (size_t i = 1; i < stroke.points.size(); ++i)
            add_piece(path, stroke.points[i - 1] + origin, stroke.points[i] + origin);
        run.output.push_back(std::move(path));
        ++region_paths;
    }
}

// Needs run.grey filled beforehand; an empty one means no levels. Regions of even tone are left
// alone, and the others are painted from the lightest threshold to the darkest, so the darkest
// parts collect the most layers.
void append_tonal_levels(
    PaintShadesRun &run, int color_index, int &region_paths, RegionReferences &references)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    if (!s.enable_tonal_subdivision || run.base.label_image.empty() || run.grey.empty())
        return;
    const Region region = region_of(run, color_index);
    if (region.box.empty())
        return;

    cv::Scalar mean, deviation;
    // Measured under the region's mask and before any noise is added, so the thresholds do not
    // depend on the anti-banding.
    cv::meanStdDev(run.grey, mean, deviation, region.mask);
    double darkest = 0.0, lightest = 0.0;
    cv::minMaxLoc(run.grey, &darkest, &lightest, nullptr, nullptr, region.mask);
    if (!is_subdivided(s, deviation[0], lightest - darkest))
        return;
    ++run.subdivisions;

    const cv::Rect &box = region.box;
    // Cloned because the noise is written in place; without the copy it would change run.grey for
    // regions painted later.
    cv::Mat grey = run.grey(box).clone();
    const cv::Mat mask = region.mask(box);
    if (s.enable_anti_banding)
        add_anti_banding(grey, box.tl(), s.anti_banding_amplitude, s.anti_banding_frequency);
    const Image part = sub_image(run.image, box);
    const cv::Point2f origin(box.tl());
    // A budget of 0 gives no levels, though the region has already been counted as subdivided.
    const int levels = std::min(run.subdivision_levels, run.subdivision_budget);
    const int kernel = soft_edge_kernel_size(s.soft_edge_blur_radius_mm, run.mm_per_pixel);
    const bool soft = s.enable_soft_edges && s.soft_edge_blur_radius_mm > 0.0f && kernel >= 3;
    for (int level = 1; level <= levels; ++level) {
        // Checked before a level starts, so a level once begun is painted in full and may carry
        // the count past the budget. Paths from earlier phases of this region count too.
        if (region_paths > run.subdivision_budget) {
            ++run.budget_limits_hit;
            break;
        }
        // Thresholds fall from the mean towards two deviations below it, and the divisor levels +
        // 1 keeps the last one short of that. With mean 120, deviation 20 and 3 levels they are
        // about 98.7, 90.8 and 84.9. The exponent below 1 makes the first step the largest.
        const double threshold = mean[0]
            - 2.0 * deviation[0] * std::pow(static_cast<double>(level) / (levels + 1), kPerceptualExponent);
        cv::Mat layer;
        cv::threshold(grey, layer, threshold, 255, cv::THRESH_BINARY_INV);
        if (soft) {
            // Blurring and cutting at half intensity turns the layer back into pure 0 and 255 with
            // rounded edges and without small specks. The zero sigma lets OpenCV derive it from
            // the kernel size.
            cv::GaussianBlur(layer, layer, cv::Size(kernel, kernel), 0);
            cv::threshold(layer, layer, 127, 255, cv::THRESH_BINARY);
        }
        // Comes after the blur, which can spread the layer over the region's border; it also
        // removes dark pixels of neighbouring regions inside the box.
        cv::bitwise_and(layer, mask, layer);
        const double brightness = threshold / 255.0;
        const float opacity = tonal_level_opacity(s, level, levels, run.layer_opacity);

        // The light-area test counts only with cross-hatching on, and it drops the fill alone: the
        // outlines at the end of the loop are still painted.
        if (s.cross_hatching && brightness > s.light_skip_brightness) {
            paint_shades_log("Skipping infill for light area (brightness "
                + rv::base::formatGeneral(6, brightness) + " > "
                + rv::base::formatGeneral(6, s.light_skip_brightness) + ")");
        } else {
            // Both renderers end in this one result type, so the lines are appended the same way
            // whichever was used.
            image::InfillResult infill;
            if (s.use_hertzmann_mode) {
                const image::HertzmannResult strokes = image::HertzmannRenderer::generate_strokes(
                    references.prepared(run, box), layer, run.mm_per_pixel, hertzmann_settings(run));
                infill = image::HertzmannRenderer::to_infill_result(strokes);
                paint_shades_log(
                    "Hertzmann mode: " + rv::base::formatInteger(static_cast<int64_t>(strokes.total_strokes))
                    + " strokes, final_error=" + rv::base::formatGeneral(6, strokes.final_error));
            } else {
                infill = image::InfillGenerator::generate_flow_aligned_infill(
                    layer, part, run.mm_per_pixel, level_infill_settings(run));
            }
            region_paths
                += append_polylines(run, color_index, infill.paths, opacity, origin + jitter_offset(run));

            // A second, turned set of lines deepens the darkest levels. It gets its own jitter and
            // a scaled opacity, and is left out in Hertzmann mode.
            if (!s.use_hertzmann_mode && s.cross_hatching && s.cross_hatch_brightness > brightness) {
                const image::InfillResult hatch = image::InfillGenerator::generate_flow_aligned_infill(
                    layer, part, run.mm_per_pixel, cross_hatch_settings(run));
                region_paths += append_polylines(run, color_index, hatch.paths,
                    opacity * s.cross_hatch_opacity_factor, origin + jitter_offset(run));
                paint_shades_log("Cross-hatch: added "
                    + rv::base::formatInteger(static_cast<int64_t>(hatch.paths.size())) + " paths for level "
                    + rv::base::formatInteger(level) + " (brightness "
                    + rv::base::formatGeneral(6, brightness) + ")");
            }
        }
        // Outlines count towards region_paths as well, so they can use up the budget for the next
        // level.
        region_paths += append_level_outlines(run, color_index, layer, origin, opacity);
    }
}

}  // namespace tracewright::fill
