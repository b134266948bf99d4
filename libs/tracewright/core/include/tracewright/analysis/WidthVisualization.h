#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/analysis/WidthAnalysis.h"
#include "tracewright/export.h"

namespace tracewright::analysis {

// Colour pictures of width measurements for inspection (BGR).
class TRACEWRIGHT_API WidthVisualization
{
public:
    // The map stretched to its own range and coloured with the JET map;
    // max_width does not change the picture. Empty for an empty map.
    static cv::Mat create_width_heatmap(const cv::Mat &width_map, double max_width);
    // Dots on a colour copy of the image: green, or blue (narrow) to red
    // (wide) when colour_by_width is set and the widths differ.
    static cv::Mat draw_skeleton(
        const cv::Mat &image, const std::vector<SkeletonPoint> &skeleton, bool color_by_width);
    // Each label painted with the colour of its type; labels outside the
    // list and unknown types stay black.
    static cv::Mat visualize_classifications(const cv::Mat &labels, const std::vector<RegionType> &types);
};

}  // namespace tracewright::analysis
