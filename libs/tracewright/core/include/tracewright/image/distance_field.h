#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Distance of every foreground pixel of a region mask (CV_8UC1, non-zero
// inside) to the nearest background pixel. Header-only.
namespace tracewright::image {

enum class DistanceMetric : int {
    Euclidean = 0,
    Manhattan = 1,
    Chessboard = 2,  // the larger of the coordinate differences
};

struct DistanceFieldConfig
{
    int metric = static_cast<int>(
        DistanceMetric::Euclidean);  // any other value, 3 included, measures like Euclidean
    int mask_size = 5;  // 3: 3×3 approximation; 0: precise; anything else: 5×5
};

class DistanceField
{
public:
    // CV_32FC1 of the mask's size; pixels outside the image are not background.
    static cv::Mat compute(const cv::Mat &mask, const DistanceFieldConfig &config)
    {
        CV_Assert(mask.type() == CV_8UC1);
        const int type = config.metric == static_cast<int>(DistanceMetric::Manhattan) ? cv::DIST_L1
            : config.metric == static_cast<int>(DistanceMetric::Chessboard)           ? cv::DIST_C
                                                                                      : cv::DIST_L2;
        const int size = config.mask_size == 3 ? cv::DIST_MASK_3
            : config.mask_size == 0            ? cv::DIST_MASK_PRECISE
                                               : cv::DIST_MASK_5;
        cv::Mat field;
        if (mask.empty()) {
            return field;
        }
        cv::distanceTransform(mask, field, type, size, CV_32F);
        return field;
    }

    // The largest value (0 for an all-zero field); location, when given,
    // receives its first position in row-major order.
    static double find_max_distance(const cv::Mat &distance_field, cv::Point_<int> *location = nullptr)
    {
        CV_Assert(distance_field.type() == CV_32FC1);
        double max_value = 0.0;
        cv::Point max_location;
        if (distance_field.empty()) {
            if (location) {
                *location = max_location;
            }
            return max_value;
        }
        cv::minMaxLoc(distance_field, nullptr, &max_value, nullptr, &max_location);
        if (location) {
            *location = max_location;
        }
        return max_value;
    }

    // 255 where the field is strictly greater than distance, 0 elsewhere.
    static cv::Mat threshold(const cv::Mat &distance_field, double distance)
    {
        CV_Assert(distance_field.type() == CV_32FC1);
        cv::Mat inset;
        cv::threshold(distance_field, inset, distance, 255.0, cv::THRESH_BINARY);
        inset.convertTo(inset, CV_8UC1);
        return inset;
    }
};

}  // namespace tracewright::image
