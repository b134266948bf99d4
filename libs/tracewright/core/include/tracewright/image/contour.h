#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/NumberText.h"

// Outlines of a binary region mask (CV_8UC1, any non-zero value inside), in
// mask pixels. Header-only: every user compiles it in.
namespace tracewright::image {

enum class ContourMethod : int {
    ChainSimple = 0,  // straight runs compressed to their end points
    ChainNone = 1,  // every boundary pixel
};

enum class ContourSimplification : int {
    None = 0,
    GaussianSmooth = 1,  // blur and re-threshold the mask before tracing
    DouglasPeucker = 2,  // simplify the traced polygons
};

// One traced outline with the outlines of its holes; every list is implicitly closed.
struct Contour
{
    std::vector<cv::Point_<float>> points;
    std::vector<std::vector<cv::Point_<float>>> holes;
    double area = 0.0;  // of the outer boundary, holes not subtracted
    double perimeter = 0.0;  // closed length of the outer boundary
    cv::Rect bounding_box;
};

struct ContourConfig
{
    int method
        = static_cast<int>(ContourMethod::ChainSimple);  // 2 traces like ChainNone; above 2 gives nothing
    int simplification = static_cast<int>(ContourSimplification::None);
    double reserved_scale = 1.0;  // read by nothing; kept for the record's layout
    double epsilon = 1.0;  // Douglas-Peucker tolerance, pixels
    int blur_kernel_size = 5;  // odd
    double blur_sigma = 1.0;
    bool filter_small = true;  // drop contours below min_area or min_perimeter
    double min_area = 10.0;
    double min_perimeter = 10.0;
    bool include_holes = true;
    bool external_only = false;
};

// The contours of one colour or layer mask.
struct ContourResult
{
    int label = 0;
    std::vector<Contour> contours;
    int pixel_count = 0;
};

class ContourExtractor
{
public:
    static std::vector<Contour> extract(const cv::Mat &mask, const ContourConfig &config)
    {
        CV_Assert(mask.type() == CV_8UC1);
        cv::Mat work;
        if (config.simplification == static_cast<int>(ContourSimplification::GaussianSmooth)) {
            cv::GaussianBlur(mask, work, cv::Size(config.blur_kernel_size, config.blur_kernel_size),
                config.blur_sigma, config.blur_sigma);
            cv::threshold(work, work, 127, 255, cv::THRESH_BINARY);
        } else {
            work = mask;  // extract_opencv traces a clone; the caller's mask stays untouched
        }
        std::vector<Contour> contours;
        if (mask.empty() || config.method < 0 || config.method > 2) {
            return contours;
        }
        contours = extract_opencv(work, config);
        if (config.simplification == static_cast<int>(ContourSimplification::DouglasPeucker)) {
            for (Contour &contour : contours) {
                simplify_douglas_peucker(contour.points, config.epsilon);
                for (auto &hole : contour.holes) {
                    simplify_douglas_peucker(hole, config.epsilon);
                }
            }
        }
        if (config.filter_small) {
            std::erase_if(contours, [&](const Contour &contour) {
                return contour.area < config.min_area || contour.perimeter < config.min_perimeter;
            });
        }
        return contours;
    }

    // The tracing alone: no smoothing, simplification or filtering. Islands
    // inside holes are not returned unless only outer contours are traced.
    static std::vector<Contour> extract_opencv(const cv::Mat &mask, const ContourConfig &config)
    {
        std::vector<std::vector<cv::Point>> traced;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(mask.clone(), traced, hierarchy,
            config.external_only ? cv::RETR_EXTERNAL : cv::RETR_TREE,
            config.method == static_cast<int>(ContourMethod::ChainSimple) ? cv::CHAIN_APPROX_SIMPLE
                                                                          : cv::CHAIN_APPROX_NONE);
        std::vector<Contour> contours;
        for (size_t i = 0; i < traced.size(); ++i) {
            if (!config.external_only && hierarchy[i][3] >= 0) {
                continue;
            }
            Contour contour;
            contour.points = to_float(traced[i]);
            contour.area = cv::contourArea(traced[i], false);
            contour.perimeter = cv::arcLength(traced[i], true);
            contour.bounding_box = cv::boundingRect(traced[i]);
            if (config.include_holes && !config.external_only) {
                for (int child = hierarchy[i][2]; child >= 0;
                     child = hierarchy[static_cast<size_t>(child)][0]) {
                    contour.holes.push_back(to_float(traced[static_cast<size_t>(child)]));
                }
            }
            contours.push_back(std::move(contour));
        }
        return contours;
    }

    // Closed approximation; lists under 3 points stay as they are.
    static void simplify_douglas_peucker(std::vector<cv::Point_<float>> &points, double epsilon)
    {
        if (points.size() < 3) {
            return;
        }
        std::vector<cv::Point_<float>> simplified;
        cv::approxPolyDP(points, simplified, epsilon, true);
        points = std::move(simplified);
    }

    // One SVG path data text per contour (outline, then each hole), each
    // closed, coordinates times scale with six decimals and a "." whatever
    // the process locale.
    static std::vector<std::string> to_svg_paths(const std::vector<Contour> &contours, double scale)
    {
        std::vector<std::string> texts;
        texts.reserve(contours.size());
        for (const Contour &contour : contours) {
            std::string text = "M ";
            append_polyline(text, contour.points, scale);
            text += " Z";
            for (const auto &hole : contour.holes) {
                text += " M ";
                append_polyline(text, hole, scale);
                text += " Z";
            }
            texts.push_back(std::move(text));
        }
        return texts;
    }

    // "x,y L x,y …" with six decimals; shared with the infill's path texts.
    static void append_polyline(std::string &text, const std::vector<cv::Point_<float>> &points, double scale)
    {
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                text += " L ";
            }
            rv::base::appendFixedDecimals(text, 6, static_cast<double>(points[i].x) * scale);
            text += ',';
            rv::base::appendFixedDecimals(text, 6, static_cast<double>(points[i].y) * scale);
        }
    }

private:
    static std::vector<cv::Point_<float>> to_float(const std::vector<cv::Point> &points)
    {
        return {points.begin(), points.end()};
    }
};

}  // namespace tracewright::image
