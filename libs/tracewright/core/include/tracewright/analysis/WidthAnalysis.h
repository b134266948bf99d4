#pragma once

#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

namespace tracewright::analysis {

enum class RegionType {
    SINGLE_STROKE = 0,  // one brush width up to single_stroke_factor widths
    MULTI_STROKE = 1,  // up to multi_stroke_factor widths
    INFILL = 2,  // wider
    TOO_SMALL = 3,  // narrower than the brush, or not analysable
    UNCLASSIFIED = 4,  // never produced by the analysis
};

// Widths and lengths in output units (pixels × pixel_size).
struct WidthAnalysisConfig
{
    double brush_width = 1.0;
    double single_stroke_factor = 2.0;  // upper limit of SINGLE_STROKE, in brush widths
    double multi_stroke_factor = 4.5;  // upper limit of MULTI_STROKE, in brush widths
    double min_region_area = 0.0;  // below: TOO_SMALL
    bool use_skeleton = false;  // width samples from a skeleton instead of a 5-pixel grid
    bool order_centerline = false;
    double simplify_tolerance = 0.0;  // 0 or less: the centre line is not simplified
    std::string skeleton_method = "zhang_suen";  // any other text: distance-ridge skeleton
};

struct SkeletonPoint
{
    float x = 0.0F;  // pixel column
    float y = 0.0F;  // pixel row
    float distance = 0.0F;  // distance to the edge there, in pixels
    float width = 0.0F;  // 2 × distance
};

struct WidthAnalysisResult
{
    RegionType region_type = RegionType::TOO_SMALL;
    double min_width = 0.0;
    double mean_width = 0.0;
    double max_width = 0.0;
    double width_std_dev = 0.0;
    std::vector<SkeletonPoint> skeleton_points;  // row-major
    std::vector<cv::Point2f> centerline;  // pixels
    double area = 0.0;
    double perimeter = 0.0;
    double circularity = 0.0;
    int num_holes = 0;
    bool touches_border = false;
    double confidence = 0.0;
    int infill_path_count = 0;
    double suggested_brush_size = 0.0;
};

}  // namespace tracewright::analysis
