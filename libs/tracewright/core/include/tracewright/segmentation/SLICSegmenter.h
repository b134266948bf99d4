#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tracewright/export.h"

namespace tracewright::segmentation {

struct SLICConfig
{
    int num_superpixels = 250;  // K: sets the grid step; clamped to 1 … pixel count
    double compactness = 20.0;  // weight of the spatial term of the distance
    double sigma = 1.0;  // Gaussian pre-blur; 0 or less: none
    int max_iterations = 10;  // assignment-and-update passes, no convergence test
    bool enforce_connectivity = true;
    double min_size_factor = 0.25;  // share of the mean superpixel area a region must reach
    uint8_t use_lab = 1;  // 1: cluster in 8-bit CIELAB, else in the image's own BGR values
    std::string distance_metric = "euclidean";  // carried along; the distance is always the same
};

struct Superpixel
{
    int id = 0;
    cv::Point2f center {0.0F, 0.0F};  // centre of bounding_box
    cv::Vec3f mean_color {0.0F, 0.0F, 0.0F};  // in the working colour space, after the blur
    int pixel_count = 0;
    cv::Rect bounding_box {INT_MAX, INT_MAX, 0, 0};  // stays so for a superpixel without pixels
    std::vector<int> neighbors;  // ascending
};

struct SegmentationResult
{
    cv::Mat labels;  // CV_32S, one label per pixel
    int num_superpixels = 0;  // largest label + 1
    std::vector<Superpixel> superpixels;  // index = label
    cv::Mat boundaries;  // CV_8U, 255 on boundary pixels
    cv::Mat visualization;  // CV_8UC3: superpixel mean colours, boundaries black
    bool success = false;
    std::string error_message;
};

// Simple linear iterative clustering: grid centres nudged off edges, a few
// passes of local k-means in a colour-plus-position distance, then a clean-up
// that leaves every superpixel one connected region. One segmenter must not
// run two segmentations at once; the static operations keep no state.
class TRACEWRIGHT_API SLICSegmenter
{
public:
    explicit SLICSegmenter(const SLICConfig &config = {});
    ~SLICSegmenter();
    SLICSegmenter(const SLICSegmenter &) = delete;
    SLICSegmenter &operator=(const SLICSegmenter &) = delete;

    // image: 8-bit, 3 channels, blue-green-red (other depths are saturated to 8 bits).
    SegmentationResult segment(const cv::Mat &image);
    // The edge image is not consulted: same result as segment().
    SegmentationResult segment_with_edges(const cv::Mat &image, const cv::Mat &edges);

    void set_config(const SLICConfig &config);
    const SLICConfig &get_config() const;

    // 255 where a pixel's label differs from its right or lower neighbour;
    // the last row and column stay 0.
    static cv::Mat extract_boundaries(const cv::Mat &labels);
    // Each pixel painted with the mean input colour of its label; pixels with
    // a negative label keep their input colour.
    static cv::Mat create_visualization(const cv::Mat &image, const cv::Mat &labels, bool draw_boundaries);
    // n ascending neighbour lists; labels outside 0 … n − 1 are skipped.
    static std::vector<std::vector<int>> build_adjacency_graph(const cv::Mat &labels, int num_labels);

    // Gives every superpixel smaller than min_size the label of its neighbour
    // nearest in mean colour, deciding on the labels before the merge. Only
    // labels changes; the rest of the result still describes the old labels.
    static void merge_small_segments(SegmentationResult &result, int min_size);
    // Mean channel values per label 0 … n − 1; throws std::length_error for n < 0.
    static std::vector<cv::Vec3f> calculate_mean_colors(
        const cv::Mat &image, const cv::Mat &labels, int num_labels);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tracewright::segmentation
