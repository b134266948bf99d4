// Compiles the distance field header with nothing included before it.
#include "tracewright/image/distance_field.h"

cv::Mat distanceFieldHeaderAloneUse(const cv::Mat &mask)
{
    return tracewright::image::DistanceField::compute(mask, {});
}
