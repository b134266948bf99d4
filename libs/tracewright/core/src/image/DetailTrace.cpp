/*
 * Turns an image into stroke paths in millimetres. The image is made grey and then takes one of
 * two routes: thinned edge contours that are smoothed, or straight segments from a line detector.
 * Both routes work in pixels, drop what is too short, and scale to millimetres only when the paths
 * are built. The debug entry point runs the same routes and can also hand back the organic route's
 * intermediate images.
 */
#include "tracewright/image/DetailTrace.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "image/DetailTraceMask.h"
#include "tracewright/image/Thinning.h"

namespace tracewright::image {

namespace {

// The values that config.strategy is compared with.
constexpr int kOrganic = 0;
constexpr int kGeometric = 1;

// sx and sy are millimetres per pixel along each axis; they differ when the output's proportions
// are not the image's.
struct Scale
{
    double sx;
    double sy;
    double min_length_px;
};

Scale scale_for(const Image &image, const DetailTraceConfig &config, double width_mm, double height_mm)
{
    const double sx = width_mm / image.width;
    const double sy = height_mm / image.height;
    // Dividing by the smaller scale gives the stricter pixel limit, so a line that passes is long
    // enough in any direction. At 0.2 and 0.3 mm per pixel, a minimum of 3 mm becomes 3 / 0.2 = 15
    // pixels.
    return {sx, sy, config.min_path_length_mm / std::min(sx, sy)};
}

cv::Mat grey_of(const Image &image)
{
    cv::Mat grey;
    cv::cvtColor(image_to_mat(image), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// Both routes start their paths here, so colour, width, sort order and metadata agree; the caller
// adds the points.
Path trace_path(const DetailTraceConfig &config)
{
    Path path;
    path.color = config.color;
    path.stroke_width = config.stroke_width_mm;
    path.sort_order = kDetailTraceSortOrder;
    path.metadata["layer_type"] = "detail_trace";
    path.metadata["stroke_type"] = "detail_trace";
    return path;
}

// Open-polyline length in pixels.
double polyline_length(const std::vector<cv::Point> &points)
{
    double length = 0.0;
    for (size_t k = 1; k < points.size(); ++k)
        length += std::hypot(double(points[k].x - points[k - 1].x), double(points[k].y - points[k - 1].y));
    return length;
}

// One corner-cutting pass: two points per segment at its quarters, then the
// unchanged last point (the start moves inwards, the end stays).
std::vector<cv::Point2f> cut_corners(const std::vector<cv::Point2f> &points)
{
    // (0,0), (4,0), (4,4) becomes (1,0), (3,0), (4,1), (4,3), (4,4). n points become 2n - 1, so
    // each further pass nearly doubles the work. The list must not be empty, as its last point is
    // read.
    std::vector<cv::Point2f> out;
    out.reserve(points.size() * 2);
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        out.push_back(0.75f * points[k] + 0.25f * points[k + 1]);
        out.push_back(0.25f * points[k] + 0.75f * points[k + 1]);
    }
    out.push_back(points.back());
    return out;
}

std::vector<cv::Point2f> traced_points(
    const std::vector<cv::Point> &contour, const DetailTraceConfig &config, bool smooth)
{
    std::vector<cv::Point2f> points;
    if (!smooth || contour.size() < 3) {
        points.assign(contour.begin(), contour.end());
        return points;
    }
    std::vector<cv::Point> simplified;
    // The contour is simplified first, so that corners are cut on its main bends and not on every
    // pixel step. The last argument treats it as an open curve.
    cv::approxPolyDP(contour, simplified, config.smoothing_epsilon, false);
    points.assign(simplified.begin(), simplified.end());
    // Two points are a straight line: a pass would only pull its start inwards and add points.
    if (points.size() <= 2)
        return points;
    for (int pass = 0; pass < config.smoothing_iterations; ++pass)
        points = cut_corners(points);
    return points;
}

}  // namespace

cv::Mat white_background_mask(const cv::Mat &grey, const DetailTraceConfig &config)
{
    cv::Mat mask;
    // The comparison is strict: with a threshold of 240, grey 240 stays out of the mask and 241
    // goes in.
    cv::threshold(grey, mask, config.white_threshold, 255, cv::THRESH_BINARY);
    // The 3 × 3 ellipse is a plus: growth to the four neighbours.
    if (config.enable_white_dilation)
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    return mask;
}

// The pixel list has to hold width × height colours, row after row. Channels are stored blue
// first, the order the grey conversion expects.
cv::Mat image_to_mat(const Image &image)
{
    cv::Mat mat(image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y) {
        auto *row = mat.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[x] = cv::Vec3b(c.b, c.g, c.r);
        }
    }
    return mat;
}

cv::Mat apply_difference_of_gaussians(const cv::Mat &grey, double sigma1, double sigma2)
{
    cv::Mat narrow, wide;
    cv::GaussianBlur(grey, narrow, cv::Size(0, 0), sigma1, sigma1);
    cv::GaussianBlur(grey, wide, cv::Size(0, 0), sigma2, sigma2);
    cv::Mat difference;
    // Float output keeps the negative differences, which 8-bit subtraction would cut to zero.
    cv::subtract(narrow, wide, difference, cv::noArray(), CV_32F);
    cv::Mat stretched;
    // The image's own extremes become 0 and 255: with differences from -10 to 30, a difference of
    // 0 lands at 63.75 and is rounded to 64.
    cv::normalize(difference, stretched, 0.0, 255.0, cv::NORM_MINMAX);
    cv::Mat out;
    stretched.convertTo(out, CV_8U);
    return out;
}

cv::Mat calculate_gradient_magnitude(const cv::Mat &grey)
{
    cv::Mat dx, dy;
    cv::Sobel(grey, dx, CV_32F, 1, 0, 3);
    cv::Sobel(grey, dy, CV_32F, 0, 1, 3);
    cv::Mat magnitude;
    cv::magnitude(dx, dy, magnitude);
    cv::Mat stretched;
    // The stretch makes the result relative to this image's strongest gradient, and so too the
    // min_contrast compared with it. With gradients from 0 to 400, a min_contrast of 51 keeps
    // those above about 80.
    cv::normalize(magnitude, stretched, 0.0, 255.0, cv::NORM_MINMAX);
    cv::Mat out;
    stretched.convertTo(out, CV_8U);
    return out;
}

std::vector<Path> contours_to_paths(const std::vector<std::vector<cv::Point>> &contours,
    const DetailTraceConfig &config, double sx, double sy, double min_length_px, bool smooth)
{
    std::vector<Path> paths;
    for (const std::vector<cv::Point> &contour : contours) {
        // Length is measured on the raw contour, before smoothing can shorten it.
        if (polyline_length(contour) < min_length_px)
            continue;
        const std::vector<cv::Point2f> points = traced_points(contour, config, smooth);
        // A one-point contour has length 0 and gets this far when the minimum is 0, but makes no
        // stroke.
        if (points.size() < 2)
            continue;
        Path path = trace_path(config);
        path.points.reserve(points.size());
        for (const cv::Point2f &p : points)
            path.points.push_back({p.x * sx, p.y * sy});
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<Path> lines_to_paths(const std::vector<cv::Vec4f> &lines, const DetailTraceConfig &config,
    double sx, double sy, double min_length_px)
{
    std::vector<Path> paths;
    for (const cv::Vec4f &line : lines) {
        if (std::hypot(double(line[2] - line[0]), double(line[3] - line[1])) < min_length_px)
            continue;
        Path path = trace_path(config);
        path.points = {{line[0] * sx, line[1] * sy}, {line[2] * sx, line[3] * sy}};
        paths.push_back(std::move(path));
    }
    return paths;
}

// skeleton and dog are optional outputs; a null pointer skips the copy.
std::vector<Path> generate_organic_trace(const cv::Mat &grey, const DetailTraceConfig &config, double sx,
    double sy, double min_length_px, cv::Mat *skeleton, cv::Mat *dog)
{
    const cv::Mat whiteMask = white_background_mask(grey, config);

    cv::Mat inverted;
    // A dark line is lower in the narrow blur than in the wide one, so its difference is low.
    // Inverting makes it bright, and the threshold below then gives lines as white foreground,
    // which thinning works on.
    cv::bitwise_not(apply_difference_of_gaussians(grey, config.dog_sigma1, config.dog_sigma2), inverted);
    if (dog)
        *dog = inverted.clone();

    // The adaptive threshold needs an odd block size above 1: 10 becomes 11, and 0 becomes 1 and
    // then 3.
    const int blockSize = std::max(config.block_size | 1, 3);
    cv::Mat edges;
    cv::adaptiveThreshold(inverted, edges, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, blockSize,
        config.threshold_c);
    cv::Mat background;
    cv::bitwise_not(whiteMask, background);
    // Edges on white background are cleared, including the extra pixel around it when dilation is
    // on.
    cv::bitwise_and(edges, background, edges);
    if (config.min_contrast > 0.0) {
        cv::Mat contrast;
        cv::threshold(
            calculate_gradient_magnitude(grey), contrast, config.min_contrast, 255, cv::THRESH_BINARY);
        cv::bitwise_and(edges, contrast, edges);
    }
    // Opening removes specks that can't hold a 2 × 2 square. It has to come before thinning, since
    // one-pixel lines would not survive it.
    cv::morphologyEx(edges, edges, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)));

    const cv::Mat thin = zhang_suen_thinning(edges);
    if (skeleton)
        *skeleton = thin.clone();
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(thin, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    // Lines that run into the frame are mostly the picture's edge, not detail.
    const int W = grey.cols;
    const int H = grey.rows;
    // One pixel per 300 of the shorter side, at least 3: a side of 1500 gives 5, and anything
    // below 1200 gives 3.
    const int margin = std::max(std::min(H, W) / 300, 3);
    // One point inside the margin drops the whole contour. Testing the stored points is enough
    // although straight runs keep only their ends, because a run reaches furthest out at an end.
    std::erase_if(contours, [&](const std::vector<cv::Point> &contour) {
        return std::any_of(contour.begin(), contour.end(), [&](const cv::Point &p) {
            return p.x < margin || p.x >= W - margin || p.y < margin || p.y >= H - margin;
        });
    });
    return contours_to_paths(contours, config, sx, sy, min_length_px, true);
}

std::vector<Path> generate_geometric_trace(
    const cv::Mat &grey, const DetailTraceConfig &config, double sx, double sy, double min_length_px)
{
    const cv::Ptr<cv::LineSegmentDetector> detector
        = cv::createLineSegmentDetector(cv::LSD_REFINE_STD, 0.8, 0.6, 2.0, 22.5, 0.0, 0.7, 1024);
    std::vector<cv::Vec4f> segments;
    detector->detect(grey, segments);
    // This limit is in image pixels whatever the output size; lines_to_paths then applies the one
    // derived from millimetres, so the larger of the two decides.
    std::erase_if(segments, [&](const cv::Vec4f &s) {
        return std::hypot(double(s[2] - s[0]), double(s[3] - s[1])) < config.line_length_px;
    });
    return lines_to_paths(segments, config, sx, sy, min_length_px);
}

std::vector<Path> generate_detail_trace(
    const Image &image, const DetailTraceConfig &config, double width_mm, double height_mm)
{
    const cv::Mat grey = grey_of(image);
    const Scale scale = scale_for(image, config, width_mm, height_mm);
    if (config.strategy == kGeometric)
        return generate_geometric_trace(grey, config, scale.sx, scale.sy, scale.min_length_px);
    return generate_organic_trace(grey, config, scale.sx, scale.sy, scale.min_length_px);
}

DetailTraceResult generate_detail_trace_debug(
    const Image &image, const DetailTraceConfig &config, double width_mm, double height_mm)
{
    const cv::Mat grey = grey_of(image);
    const Scale scale = scale_for(image, config, width_mm, height_mm);
    DetailTraceResult result;
    if (config.strategy != kOrganic) {
        result.paths = generate_geometric_trace(grey, config, scale.sx, scale.sy, scale.min_length_px);
    } else {
        // Only this route fills the skeleton and the inverted difference image; the geometric one
        // leaves both as the result was created.
        result.paths = generate_organic_trace(
            grey, config, scale.sx, scale.sy, scale.min_length_px, &result.skeleton, &result.dog_image);
    }
    result.path_count = static_cast<int>(result.paths.size());
    result.total_paths = result.path_count;
    return result;
}

}  // namespace tracewright::image
