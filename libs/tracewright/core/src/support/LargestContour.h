#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core/types.hpp>
#include <opencv2/imgproc.hpp>

namespace tracewright::support {

// Index of the contour of largest unoriented area, the first of equal ones;
// 0 for an empty list.
inline size_t largest_contour_index(const std::vector<std::vector<cv::Point>> &contours)
{
    size_t best = 0;
    double bestArea = -1.0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double area = cv::contourArea(contours[i]);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

}  // namespace tracewright::support
