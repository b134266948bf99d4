#pragma once

#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/ColorSpace.h"
#include "tracewright/color/Image.h"
#include "tracewright/color/Palette.h"
#include "tracewright/segmentation/SLICSegmenter.h"

// Label images of the paint-by-numbers mode: CV_8UC1, one palette index per pixel.
namespace tracewright::modes {

// Nearest palette entry per pixel: Euclidean Oklab for OKLAB (all 0 below two
// entries), else Euclidean 8-bit RGB (all 0 when empty); first entry on ties.
cv::Mat quantize_to_labels(const Image &image, const Palette &palette, ColorSpace color_space);

// Superpixels take the nearest palette entry of their mean colour. An empty
// palette is made from the superpixel colours by median cut (`color_count`
// colours). A failed segmentation falls back to quantize_to_labels.
std::pair<cv::Mat, Palette> quantize_using_slic(const Image &image, const Palette &palette,
    const segmentation::SLICConfig &config, ColorSpace color_space, int color_count);

// Drops 8-connected regions smaller than min_region_size (half that, at least
// 1, for colours darker than luminance 50) and lets their neighbours grow over
// them by majority vote; what stays unreached becomes label 0.
cv::Mat clean_label_regions(const cv::Mat &labels, const std::vector<Color> &palette, int min_region_size);

// Per pixel the pigment with the largest amount above 0 (ties keep the lower
// index), 255 where none lies.
cv::Mat pigment_index_labels(const std::vector<cv::Mat> &masks, const std::vector<cv::Mat> &amounts);

}  // namespace tracewright::modes
