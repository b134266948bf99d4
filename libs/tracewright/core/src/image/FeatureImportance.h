#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/color/Image.h"

namespace tracewright::image {

// Which small pieces of a label image are worth keeping. Areas and widths are
// pixels of the label image.
struct FeatureImportanceConfig
{
    double min_feature_area = 5.0;  // smallest label pixel count and piece area analysed
    double max_feature_area = 200.0;  // largest label pixel count analysed; reference of the size bonus
    bool detect_circular_features = true;
    double circularity_threshold = 0.6;  // above it the full circularity weight applies
    bool use_edge_detection = true;
    double edge_weight = 0.3;
    double importance_threshold = 0.4;  // preserved from this importance on
    double stroke_scale = 1.5;  // factor of the recommended stroke width
};

// One connected piece of one label.
struct ImportantFeature
{
    int label = 0;
    cv::Rect bounding_box;
    double area = 0.0;  // enclosed by the contour
    double contrast = 0.0;  // 0..1, of the whole label against its neighbours
    double circularity = 0.0;  // 0..1; 0 when not measured
    double edge_strength = 0.0;  // 0..1; 0 when not measured
    double importance = 0.0;  // 0..1
    cv::Point2f centroid;  // (0, 0) when the contour encloses nothing
    std::vector<cv::Point> contour;  // outer corners only
    bool should_preserve = false;
    double stroke_width = 0.0;  // set only for preserved pieces
};

struct FeatureImportanceResult
{
    std::vector<ImportantFeature> features;  // every piece that passed the area tests, in detection order
    std::unordered_set<int> preserved_labels;
    cv::Mat importance_map;  // CV_32FC1, importance at contour points; empty when the input was rejected
    int preserved_count = 0;
    int small_feature_count = 0;  // labels whose pixel count lay within the limits
};

// Labels: CV_8UC1; the image must have the labels' size. A rejected input
// gives an empty result and a warning. Scans the labels once per label value
// up to the largest: meant for a few dozen labels.
FeatureImportanceResult detect_important_features(
    const cv::Mat &labels, const Image &image, const FeatureImportanceConfig &config);

// Mean-colour distance of the masked region to each label touching it from
// outside, averaged and scaled to 0..1; 0 without neighbours.
double calculate_region_contrast(
    const cv::Mat &labels, const cv::Mat &mask, const Image &image);

// 4π × area / perimeter², within 0..1.
double calculate_circularity(const std::vector<cv::Point> &contour);

// Mean edge value / 255 under the mask; 0 for empty or mismatched inputs.
double calculate_edge_strength(const cv::Mat &mask, const cv::Mat &edge_map);

double compute_importance_score(
    const ImportantFeature &feature, const FeatureImportanceConfig &config);

// Fills the preserved contours into the returned mask and, in `labels`, gives
// each preserved label back the pixels the reference has for it inside the
// filled contours so far.
cv::Mat apply_feature_preservation(
    cv::Mat &labels, const std::vector<ImportantFeature> &features, const cv::Mat &reference_labels);

// Distance to keep from each neighbour: half of both stroke widths plus 10 percent.
std::unordered_map<int, double> calculate_neighbor_offsets(
    const ImportantFeature &feature, const std::vector<int> &neighbor_labels, double neighbor_stroke_width);

}  // namespace tracewright::image
