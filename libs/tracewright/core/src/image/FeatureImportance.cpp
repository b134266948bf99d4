/*
 * Finds small pieces of a label image that stand out and can restore them in another label image.
 * detect_important_features walks the label values, keeps those whose pixel count lies within the
 * limits and passes each to analyze_label, which splits it into connected pieces, then measures
 * and scores them. Pieces that reach the threshold carry a flag and a stroke width, which
 * apply_feature_preservation and calculate_neighbor_offsets read afterwards. Labels must be 8-bit
 * and match the image in size. Progress goes to the console along the way.
 */
#include "image/FeatureImportance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "console/Console.h"
#include "tracewright/image/DetailTrace.h"

namespace tracewright::image {

namespace {

// 255 × √3: the largest distance between two RGB colours.
constexpr double kLargestRgbDistance = 441.6729559300637;

void debug(const std::string &text)
{
    console::write_out("[FeatureImportance DEBUG] " + text);
}

void info(const std::string &text)
{
    console::write_out("[FeatureImportance] " + text);
}

void warn(const std::string &text)
{
    console::write_err("[FeatureImportance] Warning: " + text);
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

// The pixel vector must fill width times height exactly, since later loops index it without a
// check. The cast comes before the multiplication so that a large image can't overflow int.
bool has_all_pixels(const Image &image)
{
    return image.width > 0 && image.height > 0
        && image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

bool matches(const cv::Mat &labels, const Image &image)
{
    return has_all_pixels(image) && labels.cols == image.width && labels.rows == image.height;
}

struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

double distance(const Rgb &a, const Rgb &b)
{
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Channel means truncated to integers; black for no pixels.
struct ColorSum
{
    double r = 0.0, g = 0.0, b = 0.0;
    long long count = 0;

    void add(const Color &c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        ++count;
    }
    Rgb mean() const
    {
        if (count == 0)
            return {};
        return {std::trunc(r / count), std::trunc(g / count), std::trunc(b / count)};
    }
};

// Needs has_all_pixels to hold. Grey levels are truncated, not rounded, on the way to 8 bits.
cv::Mat edge_map_of(const Image &image)
{
    cv::Mat grey(image.height, image.width, CV_8UC1);
    for (int y = 0; y < image.height; ++y) {
        auto *row = grey.ptr<uint8_t>(y);
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[x] = static_cast<uint8_t>(rv::base::luminance<double>(c.r, c.g, c.b));
        }
    }
    return calculate_gradient_magnitude(grey);
}

// too_small, too_large and in_range add up to analyzed, as each label ends in just one of them.
struct LabelCounts
{
    int analyzed = 0;
    int too_small = 0;
    int too_large = 0;
    int in_range = 0;
};

void log_config(const FeatureImportanceConfig &config)
{
    debug("Config:");
    console::write_out("  - min_feature_area: " + rv::base::formatGeneral(6, config.min_feature_area));
    console::write_out("  - max_feature_area: " + rv::base::formatGeneral(6, config.max_feature_area));
    console::write_out(
        "  - importance_threshold: " + rv::base::formatGeneral(6, config.importance_threshold));
    console::write_out("  - use_edge_detection: " + flag(config.use_edge_detection));
    console::write_out("  - detect_circular_features: " + flag(config.detect_circular_features));
    console::write_out(
        "  - circularity_threshold: " + rv::base::formatGeneral(6, config.circularity_threshold));
}

void log_feature(const ImportantFeature &feature, const FeatureImportanceConfig &config)
{
    debug("Feature (label " + rv::base::formatInteger(feature.label)
        + ", area=" + rv::base::formatGeneral(6, feature.area) + "):");
    console::write_out("  - Contrast: " + rv::base::formatGeneral(6, feature.contrast));
    console::write_out("  - Circularity: " + rv::base::formatGeneral(6, feature.circularity));
    console::write_out("  - Edge strength: " + rv::base::formatGeneral(6, feature.edge_strength));
    console::write_out("  - Importance: " + rv::base::formatGeneral(6, feature.importance)
        + " (threshold=" + rv::base::formatGeneral(6, config.importance_threshold) + ")");
}

// The pieces of one in-range label, appended to the result.
void analyze_label(int label, const cv::Mat &mask, const cv::Mat &labels, const Image &image,
    const cv::Mat &edges, const FeatureImportanceConfig &config, FeatureImportanceResult &result)
{
    std::vector<std::vector<cv::Point>> contours;
    // The copy keeps mask whole for the contrast and edge measures below. Only outer borders are
    // traced, so a hole counts towards the area of its piece.
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (std::vector<cv::Point> &contour : contours) {
        if (contour.size() < 3)
            continue;
        ImportantFeature feature;
        feature.label = label;
        feature.bounding_box = cv::boundingRect(contour);
        feature.area = cv::contourArea(contour, false);
        // The contour runs through pixel centres, so a solid piece has an area below its pixel
        // count: a 3 by 3 block has 9 pixels but an area of 4, and is dropped at a minimum of 5.
        if (feature.area < config.min_feature_area)
            continue;
        const cv::Moments moments = cv::moments(contour);
        if (moments.m00 > 0.0) {
            feature.centroid = cv::Point2f(
                static_cast<float>(moments.m10 / moments.m00), static_cast<float>(moments.m01 / moments.m00));
        }
        // Contrast and edge strength are measured on the whole label, so pieces of one label share
        // them; circularity and area belong to the piece.
        feature.contrast = calculate_region_contrast(labels, mask, image);
        feature.circularity = config.detect_circular_features ? calculate_circularity(contour) : 0.0;
        feature.edge_strength
            = config.use_edge_detection && !edges.empty() ? calculate_edge_strength(mask, edges) : 0.0;
        feature.importance = compute_importance_score(feature, config);
        if (feature.area <= 300.0)
            log_feature(feature, config);
        feature.should_preserve = feature.importance >= config.importance_threshold;
        info("Label " + rv::base::formatInteger(label) + " (area=" + rv::base::formatGeneral(6, feature.area)
            + ", importance=" + rv::base::formatGeneral(6, feature.importance)
            + " vs threshold=" + rv::base::formatGeneral(6, config.importance_threshold)
            + "): should_preserve=" + (feature.should_preserve ? "TRUE" : "FALSE"));
        if (feature.should_preserve) {
            // Area 16 at scale 1.5 gives a width of 6; area 1 would give 1.5 and is raised to 2.
            feature.stroke_width = std::max(std::sqrt(feature.area) * config.stroke_scale, 2.0);
            // Counts pieces, while preserved_labels holds each label once, so the count can be the
            // larger.
            ++result.preserved_count;
            result.preserved_labels.insert(label);
            info("*** PRESERVING label " + rv::base::formatInteger(label)
                + " (count=" + rv::base::formatInteger(result.preserved_count)
                + ", stroke=" + rv::base::formatGeneral(6, feature.stroke_width) + ")");
        }
        const auto value = static_cast<float>(feature.importance);
        // Only the corner points kept by CHAIN_APPROX_SIMPLE are marked, not the lines between
        // them or the inside.
        for (const cv::Point &p : contour) {
            if (p.x >= 0 && p.y >= 0 && p.x < result.importance_map.cols && p.y < result.importance_map.rows)
                result.importance_map.at<float>(p.y, p.x) = value;
        }
        // The contour is moved out last, after the code that still reads it.
        feature.contour = std::move(contour);
        result.features.push_back(std::move(feature));
    }
}

}  // namespace

FeatureImportanceResult detect_important_features(
    const cv::Mat &labels, const Image &image, const FeatureImportanceConfig &config)
{
    FeatureImportanceResult result;
    log_config(config);
    if (labels.empty() || labels.type() != CV_8UC1) {
        warn("Invalid label image (empty=" + flag(labels.empty())
            + ", type=" + rv::base::formatInteger(labels.type()) + ")");
        return result;
    }
    debug("Label image: " + rv::base::formatInteger(labels.cols) + "x" + rv::base::formatInteger(labels.rows)
        + ", type=" + rv::base::formatInteger(labels.type()));
    if (image.width != labels.cols || image.height != labels.rows) {
        warn("Image size mismatch (original=" + rv::base::formatInteger(image.width) + "x"
            + rv::base::formatInteger(image.height) + ", labels=" + rv::base::formatInteger(labels.cols) + "x"
            + rv::base::formatInteger(labels.rows) + ")");
        return result;
    }
    result.importance_map = cv::Mat::zeros(labels.size(), CV_32FC1);

    cv::Mat edges;
    if (config.use_edge_detection) {
        // Without all pixels the run goes on: edge strength is 0, and so is contrast, because
        // calculate_region_contrast rejects the same image.
        if (has_all_pixels(image))
            edges = edge_map_of(image);
        else
            warn("Edge detection failed, disabling edge features");
    }

    double lowest = 0.0, highest = 0.0;
    cv::minMaxLoc(labels, &lowest, &highest);
    const int largest = static_cast<int>(highest);
    debug("Label range: " + rv::base::formatInteger(static_cast<int>(lowest)) + " to "
        + rv::base::formatInteger(largest) + " (" + rv::base::formatInteger(largest + 1) + " labels)");

    LabelCounts counts;
    // Label 0 is treated like any other. Labels are 8-bit, so there are at most 256 rounds, each
    // scanning the whole image.
    for (int label = 0; label <= largest; ++label) {
        ++counts.analyzed;
        const cv::Mat mask = labels == label;
        const int n = cv::countNonZero(mask);
        if (label % 10 == 0 || n <= 2.0 * config.max_feature_area) {
            debug("Label " + rv::base::formatInteger(label) + ": pixel_count=" + rv::base::formatInteger(n)
                + " (min=" + rv::base::formatGeneral(6, config.min_feature_area)
                + ", max=" + rv::base::formatGeneral(6, config.max_feature_area) + ")");
        }
        if (n < config.min_feature_area) {
            ++counts.too_small;
            // Label values that occur nowhere have n = 0 and are skipped without this message.
            if (n >= 1 && n <= 9) {
                info("Skipping label " + rv::base::formatInteger(label)
                    + " (too small: " + rv::base::formatInteger(n) + " < "
                    + rv::base::formatGeneral(6, config.min_feature_area) + ")");
            }
            continue;
        }
        if (n > config.max_feature_area) {
            ++counts.too_large;
            // Reports only near misses: with a maximum of 200, counts from 201 to 299.
            if (n < 1.5 * config.max_feature_area) {
                info("Skipping label " + rv::base::formatInteger(label)
                    + " (too large: " + rv::base::formatInteger(n) + " > "
                    + rv::base::formatGeneral(6, config.max_feature_area) + ")");
            }
            continue;
        }
        ++result.small_feature_count;
        ++counts.in_range;
        debug("Label " + rv::base::formatInteger(label) + " is IN RANGE with " + rv::base::formatInteger(n)
            + " pixels");
        analyze_label(label, mask, labels, image, edges, config, result);
    }

    debug("Label analysis summary:");
    console::write_out("  - Total labels analyzed: " + rv::base::formatInteger(counts.analyzed));
    console::write_out("  - Labels too small (< " + rv::base::formatGeneral(6, config.min_feature_area)
        + "): " + rv::base::formatInteger(counts.too_small));
    console::write_out("  - Labels too large (> " + rv::base::formatGeneral(6, config.max_feature_area)
        + "): " + rv::base::formatInteger(counts.too_large));
    console::write_out("  - Labels in range: " + rv::base::formatInteger(counts.in_range));
    info("Found " + rv::base::formatInteger(result.small_feature_count) + " small features, preserving "
        + rv::base::formatInteger(result.preserved_count) + " high-importance features");
    return result;
}

// Grows the mask by one pixel, diagonals included, and takes each label in the added ring as a
// neighbour. A neighbour's colour is the mean over its whole label, not just the pixels at the
// border, and each neighbour weighs the same however long the contact. One neighbour at the full
// distance and one of the same colour give 0.5.
double calculate_region_contrast(const cv::Mat &labels, const cv::Mat &mask, const Image &image)
{
    if (labels.type() != CV_8UC1 || mask.type() != CV_8UC1 || mask.size() != labels.size()
        || !matches(labels, image))
        return 0.0;

    cv::Mat dilated;
    cv::dilate(mask, dilated, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    // One pass gathers the region's colour and every label's colour.
    ColorSum region;
    std::array<ColorSum, 256> by_label;
    std::array<bool, 256> neighbor {};
    for (int y = 0; y < labels.rows; ++y) {
        const auto *label_row = labels.ptr<uint8_t>(y);
        const auto *mask_row = mask.ptr<uint8_t>(y);
        const auto *dilated_row = dilated.ptr<uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            by_label[label_row[x]].add(c);
            if (mask_row[x] != 0)
                region.add(c);
            else if (dilated_row[x] != 0)
                neighbor[label_row[x]] = true;
        }
    }
    const Rgb own = region.mean();
    double total = 0.0;
    int count = 0;
    for (size_t label = 0; label < neighbor.size(); ++label) {
        if (!neighbor[label])
            continue;
        total += distance(own, by_label[label].mean()) / kLargestRgbDistance;
        ++count;
    }
    return count == 0 ? 0.0 : total / count;
}

// A square with sides of 10 gives 4π × 100 / 1600, about 0.79; long thin shapes come close to 0.
double calculate_circularity(const std::vector<cv::Point> &contour)
{
    if (contour.size() < 3)
        return 0.0;
    const double area = cv::contourArea(contour, false);
    const double perimeter = cv::arcLength(contour, true);
    if (!(perimeter > 0.0))
        return 0.0;
    return std::clamp(4.0 * M_PI * area / (perimeter * perimeter), 0.0, 1.0);
}

// Expects an edge map on a 0 to 255 scale, as the quotient isn't clamped here.
double calculate_edge_strength(const cv::Mat &mask, const cv::Mat &edge_map)
{
    if (mask.empty() || edge_map.empty() || mask.size() != edge_map.size())
        return 0.0;
    if (cv::countNonZero(mask) == 0)
        return 0.0;
    return cv::mean(edge_map, mask)[0] / 255.0;
}

// Weighted mean of the enabled measures times a size bonus. Contrast 0.6, circularity 0.8, edge
// strength 0.5 and area 20 under the default settings give 0.3 + 0.24 + 0.15 = 0.69, times 1.18,
// divided by a weight of 1.1: about 0.74.
double compute_importance_score(const ImportantFeature &feature, const FeatureImportanceConfig &config)
{
    double score = 0.5 * feature.contrast;
    double weight = 0.5;
    if (config.detect_circular_features) {
        // A shape at or below the threshold earns only half the factor while the weight stays the
        // same, so it pulls the score down.
        score += (feature.circularity > config.circularity_threshold ? 0.3 : 0.15) * feature.circularity;
        // Sets the sum of 0.5 and 0.3, so it has to come before the edge weight is added.
        weight = 0.8;
    }
    if (config.use_edge_detection) {
        score += config.edge_weight * feature.edge_strength;
        weight += config.edge_weight;
    }
    // The bonus nears 1.2 for tiny pieces, is 1 at max_feature_area and drops below 1 when
    // enclosed holes take the area past that limit.
    score *= 1.0 + 0.2 * (1.0 - feature.area / config.max_feature_area);
    if (weight > 0.0)
        score /= weight;
    // std::clamp would let a NaN through, so this test comes first.
    if (std::isnan(score))
        return 0.0;  // a zero area limit
    return std::clamp(score, 0.0, 1.0);
}

// Restores labels inside a mask that grows with each feature, so the order of features can matter.
// labels and reference_labels must have the same size.
cv::Mat apply_feature_preservation(
    cv::Mat &labels, const std::vector<ImportantFeature> &features, const cv::Mat &reference_labels)
{
    cv::Mat mask = cv::Mat::zeros(labels.size(), CV_8UC1);
    for (const ImportantFeature &feature : features) {
        if (!feature.should_preserve)
            continue;
        const std::vector<std::vector<cv::Point>> polygon {feature.contour};
        cv::fillPoly(mask, polygon, cv::Scalar(255), cv::LINE_8);
        // fillPoly also covers holes; the comparison with the reference leaves the pixels of other
        // labels there alone.
        labels.setTo(feature.label, (reference_labels == feature.label) & mask);
    }
    return mask;
}

// Stroke widths of 4 and 6 give 0.55 * 10 = 5.5, half their sum plus a tenth. A label listed twice
// yields one entry. A feature left at the default width of 0 adds nothing.
std::unordered_map<int, double> calculate_neighbor_offsets(
    const ImportantFeature &feature, const std::vector<int> &neighbor_labels, double neighbor_stroke_width)
{
    std::unordered_map<int, double> offsets;
    for (int label : neighbor_labels)
        offsets[label] = 0.55 * (neighbor_stroke_width + feature.stroke_width);
    return offsets;
}

}  // namespace tracewright::image
