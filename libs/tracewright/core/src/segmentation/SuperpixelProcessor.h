#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/segmentation/SLICSegmenter.h"

namespace tracewright::segmentation {

// Post-processing of segmentation results. Stateless.
class SuperpixelProcessor
{
public:
    // Median filter of a label image. 32-bit integer labels are filtered
    // through a float copy (exact below 2^24) for apertures 3 and 5, which the
    // median filter accepts only as 8-bit or float; other cases go to the
    // filter as they are and may raise its error.
    static cv::Mat smooth_boundaries(const cv::Mat &labels, int kernel_size);
    // Joins neighbours whose mean colours lie closer than the threshold, each
    // pair to its smaller label (one pass, not closed transitively). The
    // returned labels are new; everything else is the input's.
    static SegmentationResult merge_similar_superpixels(
        const SegmentationResult &result, double color_threshold);
    // The outer contour with most points of one label, corners only, as
    // (column, row); empty when no pixel has the label.
    static std::vector<cv::Point> superpixel_to_polygon(const cv::Mat &labels, int label);
};

}  // namespace tracewright::segmentation
