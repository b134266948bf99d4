/*
 * Turns the dark areas of an image into line and hatch paths. The image is reduced to a mask of 0
 * and 255; either thinned centre lines or pixel outlines are traced from it, simplified and made
 * into cubic segments, and the hatching then reads the same mask. Line paths must all be added
 * before the hatch paths, because the hatch count is the total less the outline count. Points hold
 * x before y, while the matrices are indexed row first.
 */
#include "fill/TraceMode.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tracewright/image/Thinning.h"

namespace tracewright {

namespace {

using Line = std::vector<Point>;

const Color kLineColor {0, 0, 0, 255};
const Color kHatchColor {100, 100, 100, 255};

// The dark area: 255 where the prepared grey value is at most the threshold.
cv::Mat dark_mask(const Image &image, const TraceModeConfig &config)
{
    // A pixel list that does not fill the size counts as no image at all.
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        cv::Mat grey;
        cv::cvtColor(cv::Mat(), grey, cv::COLOR_BGR2GRAY);  // throws on the empty matrix
        return grey;
    }
    cv::Mat bgr(image.height, image.width, CV_8UC3);
    const Color *source = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        auto *row = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < image.width; ++x, ++source, row += 3) {
            // The conversion below expects blue first; another order would weigh red and blue
            // wrongly in the grey value.
            row[0] = source->b;
            row[1] = source->g;
            row[2] = source->r;
        }
    }
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.7, 0.0);
    // Contrast turns around 128: at 50 percent a is 1.5 and the offset -64, so grey 100 becomes 86
    // and 200 becomes 236. Brightness is added on top, and convertTo clips the result to 0 to 255.
    const double a = config.contrast / 100.0 + 1.0;
    grey.convertTo(grey, CV_8U, a, (1.0 - a) * 128.0 + config.brightness);
    cv::Mat mask;
    cv::threshold(grey, mask, config.threshold, 255, cv::THRESH_BINARY_INV);
    return mask;
}

bool inside(const cv::Mat &m, int x, int y)
{
    return x >= 0 && y >= 0 && x < m.cols && y < m.rows;
}

// Thins the mask to a skeleton, counts the set neighbours of each skeleton pixel, then walks from
// pixel to pixel. At a fork the walk takes the first free neighbour in list order; the other arms
// stay unvisited and become lines of their own later.
std::vector<Line> centre_lines(const cv::Mat &mask)
{
    const cv::Mat skeleton = image::zhang_suen_thinning(mask) / 255;
    cv::Mat neighbours = cv::Mat::zeros(skeleton.size(), CV_8U);
    for (int y = 0; y < skeleton.rows; ++y) {
        for (int x = 0; x < skeleton.cols; ++x) {
            if (!skeleton.at<uint8_t>(y, x))
                continue;
            for (const auto &[dx, dy] : NEIGHBOR_OFFSETS) {
                if (inside(skeleton, x + dx, y + dy) && skeleton.at<uint8_t>(y + dy, x + dx))
                    ++neighbours.at<uint8_t>(y, x);
            }
        }
    }
    cv::Mat visited = cv::Mat::zeros(skeleton.size(), CV_8U);
    std::vector<Line> lines;
    const auto walk = [&](int x, int y) {
        Line line;
        for (bool moved = true; moved;) {
            // Marking the pixel before looking for the next one keeps the walk from turning back
            // and makes it end, as each step uses up a pixel.
            visited.at<uint8_t>(y, x) = 1;
            line.push_back({double(x), double(y)});
            moved = false;
            for (const auto &[dx, dy] : NEIGHBOR_OFFSETS) {
                const int nx = x + dx, ny = y + dy;
                if (inside(skeleton, nx, ny) && skeleton.at<uint8_t>(ny, nx)
                    && !visited.at<uint8_t>(ny, nx)) {
                    x = nx;
                    y = ny;
                    moved = true;
                    break;
                }
            }
        }
        // A single pixel makes no line, but it stays marked and is not tried again.
        if (line.size() >= 2)
            lines.push_back(std::move(line));
    };
    // Ends first, then whatever is left (closed loops).
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < skeleton.rows; ++y) {
            for (int x = 0; x < skeleton.cols; ++x) {
                // Fewer than two set neighbours means an end or a lone pixel. A line begun in its
                // middle would run off one way and leave the other half as a second line, so the
                // first pass starts at ends only.
                if (skeleton.at<uint8_t>(y, x) && !visited.at<uint8_t>(y, x)
                    && (pass == 1 || neighbours.at<uint8_t>(y, x) < 2))
                    walk(x, y);
            }
        }
    }
    return lines;
}

// Starts a trace at each set pixel not yet visited, in row order, and follows neighbours until
// none is free. Interior pixels can start traces too; the minimum length sorts out the short ones.
std::vector<Line> outlines(const cv::Mat &mask, int min_points)
{
    // One byte per pixel with a frame of unset pixels around the image, so
    // a neighbour is one index step away and needs no bounds check.
    constexpr uint8_t kSet = 1;
    constexpr uint8_t kVisited = 2;
    // With 4 columns the stride is 6, and pixel (x, y) lies at (y + 1) * 6 + x + 1, so (0, 0) is
    // entry 7.
    const int stride = mask.cols + 2;
    std::vector<uint8_t> state(static_cast<size_t>(stride) * (mask.rows + 2), 0);
    for (int y = 0; y < mask.rows; ++y) {
        const uint8_t *row = mask.ptr<uint8_t>(y);
        uint8_t *out = state.data() + static_cast<size_t>(y + 1) * stride + 1;
        for (int x = 0; x < mask.cols; ++x)
            out[x] = row[x] ? kSet : 0;
    }
    std::array<std::ptrdiff_t, 8> step {};
    // Turns each neighbour offset into an index distance: with a stride of 6, up-left is -7 and
    // right is +1.
    for (size_t k = 0; k < step.size(); ++k)
        step[k]
            = static_cast<std::ptrdiff_t>(NEIGHBOR_OFFSETS[k].second) * stride + NEIGHBOR_OFFSETS[k].first;

    std::vector<Line> lines;
    std::vector<size_t> trace;  // reused: most traces are dropped as too short
    for (int sy = 0; sy < mask.rows; ++sy) {
        for (int sx = 0; sx < mask.cols; ++sx) {
            const size_t start = static_cast<size_t>(sy + 1) * stride + sx + 1;
            if (state[start] != kSet)
                continue;
            trace.clear();
            size_t at = start;
            int d = 0;
            for (bool first = true;; first = false) {
                // Only the first step can lead to a visited pixel, as later ones choose unvisited
                // ones; such a trace ends here with its start as the only point.
                if (!first && (state[at] & kVisited))
                    break;
                state[at] |= kVisited;
                trace.push_back(at);
                // Unvisited, or on the first step any set neighbour.
                const uint8_t wanted = first ? kSet : kSet | kVisited;
                int found = -1;
                // A visited pixel holds 3. Masked with kSet alone it gives 1 and matches; masked
                // with both bits it gives 3 and does not.
                for (int turn = 0; turn < 8; ++turn) {
                    const int k = (d + turn) & 7;
                    if ((state[at + step[k]] & wanted) == kSet) {
                        found = k;
                        break;
                    }
                }
                if (found < 0)
                    break;
                // List positions, not compass turns: the ring is the list order.
                d = (found + 5) & 7;
                const size_t next = at + step[found];
                if (!first && next == start)
                    break;
                at = next;
            }
            // The minimum itself is long enough: with 10, a trace of ten pixels stays. A negative
            // minimum drops all traces.
            if (min_points < 0 || trace.size() < static_cast<size_t>(min_points))
                continue;
            Line &line = lines.emplace_back();
            line.reserve(trace.size());
            // Takes the frame off again: with a stride of 6, index 15 is column 3 and row 2 of the
            // framed image, hence the point (2, 1).
            for (const size_t i : trace)
                line.push_back({double(i % stride) - 1.0, double(i / stride) - 1.0});
        }
    }
    return lines;
}

// The lower bound of 0.01 avoids a division by zero; two equal points give the direction (0, 0).
Point unit(double dx, double dy)
{
    const double length = std::max(0.01, std::hypot(dx, dy));
    return {dx / length, dy / length};
}

// Joins the points with cubic segments. Fewer than two points give a path without segments.
Path line_path(const Line &p, const TraceModeConfig &config)
{
    Path path;
    path.color = kLineColor;
    path.stroke_width = config.stroke_width_mm;
    const size_t n = p.size();
    if (n < 2)
        return path;
    // Control points placed on the ends make each cubic a straight line.
    if (config.smoothing <= 0.01) {
        for (size_t i = 0; i + 1 < n; ++i)
            path.segments.push_back({p[i], p[i], p[i + 1], p[i + 1]});
        return path;
    }
    // Smoothing 1 gives a tension of 0.5; from 2 upward it stays at 1.
    const double tension = std::min(1.0, config.smoothing * 0.5);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Point &a = p[i];
        const Point &b = p[i + 1];
        // Handle length follows the length of the segment: 10 pixels at smoothing 1 give 10 * 0.45
        // * 0.5 = 2.25.
        const double s = std::max(0.01, std::hypot(b.x - a.x, b.y - a.y)) * 0.45 * tension;
        const Point &before = i == 0 ? a : p[i - 1];
        // The direction at a point runs from the point before it to the point after it. Both
        // segments that meet there use the same direction, so the curve has no corner; at the two
        // ends of the line the segment's own direction is used.
        const Point u = unit(b.x - before.x, b.y - before.y);
        const Point v = i + 2 < n ? unit(p[i + 2].x - a.x, p[i + 2].y - a.y) : unit(b.x - a.x, b.y - a.y);
        path.segments.push_back({a, {a.x + s * u.x, a.y + s * u.y}, {b.x - s * v.x, b.y - s * v.y}, b});
    }
    return path;
}

Path hatch_path(Point a, Point b, const TraceModeConfig &config)
{
    Path path;
    path.color = kHatchColor;
    path.stroke_width = config.stroke_width_mm;
    path.segments.push_back({a, a, b, b});
    return path;
}

// Runs of dark pixels along rows (horizontal) or columns, every `spacing` pixels.
void hatch(const cv::Mat &mask, const TraceModeConfig &config, bool horizontal, std::vector<Path> &paths)
{
    const int lines = horizontal ? mask.rows : mask.cols;
    const int length = horizontal ? mask.cols : mask.rows;
    const auto set = [&](int line, int along) {
        return horizontal ? mask.at<uint8_t>(line, along) != 0 : mask.at<uint8_t>(along, line) != 0;
    };
    const auto point = [horizontal](int line, int along) {
        return horizontal ? Point {double(along), double(line)} : Point {double(line), double(along)};
    };
    // The 64-bit counter cannot overflow when a large spacing is added to the last row. The
    // spacing must be at least 1, which the caller checks.
    for (int64_t line = 0; line < lines; line += config.hatch_spacing) {
        const int l = static_cast<int>(line);
        for (int start = 0; start < length;) {
            if (!set(l, start)) {
                ++start;
                continue;
            }
            int end = start;
            while (end < length && set(l, end))
                ++end;
            // end is one past the last dark pixel: a run over pixels 3 to 7 has end 8 and length
            // 5, and is drawn from 3 to 7.
            if (end - start >= config.min_hatch_length)
                paths.push_back(hatch_path(point(l, start), point(l, end - 1), config));
            start = end;
        }
    }
}

}  // namespace

// Splits ranges with an explicit stack and marks the points that stay, so a
// long trace is neither copied per level nor recursed into deeply. Each split
// is the one the plain recursion makes, so the result is the same.
std::vector<Point> douglas_peucker(const std::vector<Point> &points, double tolerance)
{
    if (points.size() <= 2)
        return points;
    std::vector<uint8_t> kept(points.size(), 0);
    kept.front() = kept.back() = 1;
    std::vector<std::pair<size_t, size_t>> ranges {{0, points.size() - 1}};
    while (!ranges.empty()) {
        const auto [from, to] = ranges.back();
        ranges.pop_back();
        const Point &first = points[from];
        const Point &last = points[to];
        // With equal ends there is no line to measure from and the length to divide by would be 0,
        // so the points between them are dropped.
        if (to - from < 2 || first == last)
            continue;
        const double dx = last.x - first.x, dy = last.y - first.y;
        const double length = std::hypot(dx, dy);
        double farthest = -1.0;
        size_t index = from;
        for (size_t i = from + 1; i < to; ++i) {
            const Point &p = points[i];
            // Distance from the endless line through both ends: for (0, 0) to (10, 0) and the
            // point (5, 3) it is 30 / 10 = 3.
            const double d = std::fabs(dy * p.x - dx * p.y + last.x * first.y - last.y * first.x) / length;
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        // A point exactly at the tolerance is dropped. The negated form also ends the split when
        // the tolerance is NaN.
        if (!(farthest > tolerance))
            continue;
        kept[index] = 1;
        ranges.push_back({from, index});
        ranges.push_back({index, to});
    }
    std::vector<Point> result;
    for (size_t i = 0; i < points.size(); ++i) {
        if (kept[i])
            result.push_back(points[i]);
    }
    return result;
}

// The hatching uses the mask and not the traced lines, so simplifying or dropping lines does not
// change it.
TraceModeResult generate_trace_mode(const Image &image, const TraceModeConfig &config, double, double)
{
    const cv::Mat mask = dark_mask(image, config);
    std::vector<Line> lines
        = config.centerline == 1 ? centre_lines(mask) : outlines(mask, config.min_contour_points);
    TraceModeResult result;
    for (Line &line : lines) {
        if (config.simplify_tolerance > 0.01) {
            line = douglas_peucker(line, config.simplify_tolerance);
            if (line.size() < 2)
                continue;
        }
        result.paths.push_back(line_path(line, config));
    }
    // Must be taken before the hatching adds its paths to the same list.
    result.outline_count = static_cast<int32_t>(result.paths.size());
    // A spacing below 1 would never advance through the rows: no hatching.
    if (config.hatch_spacing >= 1) {
        if (config.hatch_mode == 1 || config.hatch_mode == 3)
            hatch(mask, config, true, result.paths);
        if (config.hatch_mode == 2 || config.hatch_mode == 3)
            hatch(mask, config, false, result.paths);
    }
    result.hatch_count = static_cast<int32_t>(result.paths.size()) - result.outline_count;
    for (const Path &path : result.paths)
        result.total_points += static_cast<int32_t>(path.segments.size()) + 1;
    return result;
}

}  // namespace tracewright
