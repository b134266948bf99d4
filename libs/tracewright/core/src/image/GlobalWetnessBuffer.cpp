#include "image/GlobalWetnessBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/core.hpp>

#include "base/NumberText.h"
#include "console/Console.h"

namespace tracewright::image {

namespace {

constexpr int kMaxCount = 255;

}  // namespace

int32_t max_strokes_for_opacity(float opacity)
{
    // Opacities of 0 or less, NaN, and ones whose reciprocal overflows an int
    // all get the one stroke a cell would take at an undefined reciprocal.
    if (!(opacity > 0.0f))
        return 1;
    const float reciprocal = 1.0f / opacity;
    if (!(reciprocal < static_cast<float>(std::numeric_limits<int32_t>::max())))
        return 1;
    const auto d = static_cast<int32_t>(reciprocal);
    return std::min(d, 12) + 3;
}

GlobalWetnessBuffer::GlobalWetnessBuffer(int width, int height, float opacity, Color paper_color)
    : max_strokes(max_strokes_for_opacity(opacity))
    , opacity(opacity)
    , paper_color(paper_color)
{
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    stroke_count = cv::Mat::zeros(h, w, CV_8UC1);
    accumulated_color = cv::Mat(h, w, CV_8UC3, cv::Scalar(paper_color.b, paper_color.g, paper_color.r));
    console::write_out("[GlobalWetnessBuffer] Initialized " + rv::base::formatInteger(width) + "x"
        + rv::base::formatInteger(height) + ", max_strokes=" + rv::base::formatInteger(max_strokes)
        + ", opacity=" + rv::base::formatGeneral(6, opacity));
}

cv::Vec3b GlobalWetnessBuffer::paper_bgr() const
{
    return {paper_color.b, paper_color.g, paper_color.r};
}

int GlobalWetnessBuffer::getStrokeCount(int x, int y) const
{
    if (x < 0 || y < 0 || x >= stroke_count.cols || y >= stroke_count.rows)
        return 0;
    return stroke_count.at<uint8_t>(y, x);
}

int GlobalWetnessBuffer::getSoftLimit(int, int, int offset) const
{
    return std::max(1, max_strokes + offset);
}

cv::Vec3b GlobalWetnessBuffer::getAccumulatedColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= accumulated_color.cols || y >= accumulated_color.rows)
        return paper_bgr();
    return accumulated_color.at<cv::Vec3b>(y, x);
}

cv::Vec3b GlobalWetnessBuffer::kmBlend(const cv::Vec3b &base, const cv::Vec3b &paint, float opacity)
{
    const float c = 0.1f * opacity;
    cv::Vec3b mixed;
    for (int k = 0; k < 3; ++k) {
        const float b = base[k];
        const float p = paint[k];
        const float v = (1.0f - c) * (opacity * p + (1.0f - opacity) * b) + c * std::min(b, p);
        mixed[k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    return mixed;
}

void GlobalWetnessBuffer::paint_cell(int x, int y, const cv::Vec3b &paint, float opacity)
{
    cv::Vec3b &cell = accumulated_color.at<cv::Vec3b>(y, x);
    cell = kmBlend(cell, paint, opacity);
    uint8_t &count = stroke_count.at<uint8_t>(y, x);
    if (count < kMaxCount)
        ++count;
}

void GlobalWetnessBuffer::applyStroke(int x, int y, const cv::Vec3b &paint, float opacity)
{
    if (x < 0 || y < 0 || x >= stroke_count.cols || y >= stroke_count.rows)
        return;
    paint_cell(x, y, paint, opacity);
}

void GlobalWetnessBuffer::applyPath(
    const std::vector<cv::Point2f> &points, const cv::Vec3b &paint, float opacity, float width)
{
    if (points.size() < 2)
        return;
    const int r = std::max(1, static_cast<int>(std::lround(width * 0.5f)));
    const int cols = stroke_count.cols;
    const int rows = stroke_count.rows;
    std::vector<cv::Point> centres;
    centres.reserve(points.size());
    int64_t left = std::numeric_limits<int64_t>::max(), right = std::numeric_limits<int64_t>::min();
    int64_t top = left, bottom = right;
    for (const cv::Point2f &p : points) {
        const cv::Point c(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        centres.push_back(c);
        left = std::min<int64_t>(left, c.x);
        right = std::max<int64_t>(right, c.x);
        top = std::min<int64_t>(top, c.y);
        bottom = std::max<int64_t>(bottom, c.y);
    }
    // Each cell takes one layer per path however many points cover it. The
    // cells seen are kept for the path's own box only: a mask of the whole
    // paper per path would cost the paper's size for every stroke.
    const int x0 = static_cast<int>(std::max<int64_t>(left - r, 0));
    const int y0 = static_cast<int>(std::max<int64_t>(top - r, 0));
    const int64_t x1 = std::min<int64_t>(right + r, cols - 1);
    const int64_t y1 = std::min<int64_t>(bottom + r, rows - 1);
    if (x1 < x0 || y1 < y0)
        return;
    const auto box_width = static_cast<size_t>(x1 - x0 + 1);
    std::vector<uint8_t> visited(box_width * static_cast<size_t>(y1 - y0 + 1), 0);
    for (const cv::Point &c : centres) {
        for (int dy = -r; dy <= r; ++dy) {
            const int y = c.y + dy;
            if (y < 0 || y >= rows)
                continue;
            for (int dx = -r; dx <= r; ++dx) {
                const int x = c.x + dx;
                if (dx * dx + dy * dy > r * r || x < 0 || x >= cols)
                    continue;
                uint8_t &seen
                    = visited[static_cast<size_t>(y - y0) * box_width + static_cast<size_t>(x - x0)];
                if (seen)
                    continue;
                seen = 1;
                paint_cell(x, y, paint, opacity);
            }
        }
    }
}

void GlobalWetnessBuffer::reset()
{
    stroke_count.setTo(0);
    accumulated_color.setTo(cv::Scalar(paper_color.b, paper_color.g, paper_color.r));
}

float GlobalWetnessBuffer::getGlobalCoverage() const
{
    if (stroke_count.empty())
        return 0.0f;
    return static_cast<float>(cv::countNonZero(stroke_count)) / static_cast<float>(stroke_count.total());
}

}  // namespace tracewright::image
