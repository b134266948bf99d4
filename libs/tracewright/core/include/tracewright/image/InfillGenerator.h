#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/image/contour.h"
#include "tracewright/image/distance_field.h"

namespace tracewright::image {

// All three produce concentric rings; any other value gives no infill paths.
enum class InfillStrategy : int {
    DistanceFieldInfill = 0,
    ConcentricInfill = 1,
    OffsetInfill = 2,
};

// Settings of every infill strategy; lengths ending in _mm are millimetres.
struct InfillConfig
{
    int strategy = static_cast<int>(InfillStrategy::OffsetInfill);
    int reserved_mode = 0;  // read by nothing
    double spacing_mm = 1.8;  // between neighbouring lines
    double brush_width_mm = 3.0;
    double stroke_width_mm = 0.5;  // logged only
    bool reserved_flag = true;  // read by nothing
    double narrow_threshold_mm = 6.0;  // narrower regions are marked narrow
    int max_layers = 0;  // ring bound when positive
    DistanceFieldConfig distance_field;
    ContourConfig contour;  // tracing of the boundary and of every ring
    double reserved_factor = 1.0;  // read by nothing
    bool reserved_switch = true;  // read by nothing
    bool use_flow_aligned = true;  // for callers: the flow-aligned strategy instead of generate
    // Flow-aligned infill.
    double streamline_step = 1.0;  // pixels
    int max_streamline_steps = 500;
    bool adaptive_spacing = true;  // density-adaptive seeds
    double adaptive_density_weight = 0.5;
    bool perceptual_density = true;
    double density_gamma = 2.2;
    double density_reserved_a = 1.5;  // read by nothing
    double density_reserved_b = 8.0;  // read by nothing
    bool save_debug_image = false;  // read by nothing: the flow infill writes no picture
    std::string debug_output_dir = "/tmp/";  // read by nothing
    // Acute corners.
    bool fill_acute_corners = true;
    double acute_angle_threshold_deg = 60.0;
    int corner_arc_segments = 5;  // points per arc = segments + 1
    // Flow-aligned infill.
    bool use_etf_orientation = false;
    int etf_iterations = 3;
    int etf_kernel_size = 5;
    bool voronoi_relaxation = false;
    int voronoi_iterations = 3;
    double voronoi_brightness_weight = 0.7;
    bool cross_hatch = false;  // read by nothing
    double cross_hatch_brightness = 0.4;  // read by nothing
    double cross_hatch_angle_deg = 90.0;  // read by nothing
    float cross_hatch_opacity = 0.8F;  // read by nothing
    double flow_angle_offset_deg = 0.0;
};

// One polyline in mask pixels.
struct InfillPath
{
    std::vector<cv::Point_<float>> points;
    double offset_mm = 0.0;  // a ring's inset from the boundary; 0 for streamlines
    int layer = 0;  // ring index from 0 (outermost), or the flow pass that made it
    bool closed = false;
};

struct AcuteCorner
{
    cv::Point_<float> vertex;
    cv::Point_<float> prev_point;
    cv::Point_<float> next_point;
    double angle_deg = 0.0;  // between the two edges, 0 … 180
    int index = 0;  // of the vertex in the boundary
};

// A short arc round an acute corner, which a round brush would otherwise miss.
struct CornerFillStroke
{
    std::vector<cv::Point_<float>> points;
    cv::Point_<float> center;
    double start_angle = 0.0;  // radians, towards prev_point
    double end_angle = 0.0;  // radians, towards next_point
    double radius = 0.0;  // pixels
};

struct InfillResult
{
    std::vector<InfillPath> paths;
    Contour boundary;  // the first traced contour, empty when none
    int num_layers = 0;
    double region_width_mm = 0.0;  // twice the largest distance to the boundary
    bool is_narrow = false;
    std::vector<AcuteCorner> acute_corners;
    std::vector<CornerFillStroke> corner_fills;
};

// Fills one region of a mask (CV_8UC1, non-zero inside) with brush strokes.
// scale: millimetres per pixel; results are in mask pixels. Stateless.
class TRACEWRIGHT_API InfillGenerator
{
public:
    // The concentric rings for strategies 0 … 2; the boundary alone otherwise.
    static InfillResult generate(const cv::Mat &mask, double scale, const InfillConfig &config);
    static InfillResult generate_distance_field_infill(
        const cv::Mat &mask, double scale, const InfillConfig &config);
    // Rings at every spacing inside the boundary, outermost first, plus the
    // acute-corner arcs. Throws std::invalid_argument below 0.0001 mm/px.
    static InfillResult generate_concentric_infill(
        const cv::Mat &mask, double scale, const InfillConfig &config);
    static InfillResult generate_offset_infill(const cv::Mat &mask, double scale, const InfillConfig &config);
    // Open strokes along the image's structure; image is the picture the mask
    // was cut from, of the same size. Throws std::invalid_argument below
    // 0.0001 mm/px and std::runtime_error for a too large coverage grid.
    static InfillResult generate_flow_aligned_infill(
        const cv::Mat &mask, const Image &image, double scale, const InfillConfig &config);

    // One result per label value with a boundary or a path, ascending.
    // labels: CV_8UC1 or CV_32SC1.
    static std::vector<InfillResult> generate_per_label(
        const cv::Mat &labels, double scale, const InfillConfig &config);
    // Ascending; empty for other types.
    static std::vector<int> find_unique_labels(const cv::Mat &labels);

    // SVG path data in pixels: the boundary first when asked, then each path.
    static std::vector<std::string> to_svg_paths(const InfillResult &result, bool include_boundary);

    static std::vector<AcuteCorner> detect_acute_corners(
        const std::vector<cv::Point_<float>> &points, double threshold_deg);
    // stroke_count nested arcs, each half a brush width wider than the last.
    static std::vector<CornerFillStroke> generate_corner_fills(
        const AcuteCorner &corner, double brush_width_px, int stroke_count, int segments);
    static void add_corner_fills_to_result(InfillResult &result, const InfillConfig &config, double scale);
};

}  // namespace tracewright::image
