#include "analysis/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace tracewright::analysis::detail {

namespace {

double distanceToSegment(const cv::Point2f &p, const cv::Point2f &a, const cv::Point2f &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0.0)
        return std::hypot(p.x - a.x, p.y - a.y);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

cv::Mat extract_skeleton_distance_ridge(const cv::Mat &distance_map)
{
    CV_Assert(distance_map.empty() || distance_map.type() == CV_32F);
    cv::Mat ridge = cv::Mat::zeros(distance_map.size(), CV_8U);
    for (int y = 1; y + 1 < distance_map.rows; ++y) {
        for (int x = 1; x + 1 < distance_map.cols; ++x) {
            const float d = distance_map.at<float>(y, x);
            if (d <= 0.0F)
                continue;
            const double limit = 0.95 * d;
            bool isRidge = true;
            for (int dy = -1; dy <= 1 && isRidge; ++dy)
                for (int dx = -1; dx <= 1 && isRidge; ++dx)
                    if ((dy != 0 || dx != 0) && distance_map.at<float>(y + dy, x + dx) > limit)
                        isRidge = false;
            if (isRidge)
                ridge.at<uchar>(y, x) = 255;
        }
    }
    if (ridge.empty())
        return ridge;
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    cv::morphologyEx(ridge, ridge, cv::MORPH_OPEN, cross, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
        cv::morphologyDefaultBorderValue());
    return ridge;
}

std::vector<SkeletonPoint> skeleton_to_points(const cv::Mat &skeleton, const cv::Mat &distance_map)
{
    CV_Assert(skeleton.size() == distance_map.size() && skeleton.type() == CV_8UC1
        && (distance_map.empty() || distance_map.type() == CV_32F));
    std::vector<SkeletonPoint> points;
    for (int y = 0; y < skeleton.rows; ++y) {
        const uchar *row = skeleton.ptr<uchar>(y);
        for (int x = 0; x < skeleton.cols; ++x) {
            if (row[x] == 0)
                continue;
            const float d = distance_map.at<float>(y, x);
            points.push_back({static_cast<float>(x), static_cast<float>(y), d, 2.0F * d});
        }
    }
    return points;
}

std::vector<cv::Point2f> order_skeleton_points(const std::vector<SkeletonPoint> &points)
{
    const std::size_t n = points.size();
    if (n < 3) {
        std::vector<cv::Point2f> path;
        for (const SkeletonPoint &p : points)
            path.emplace_back(p.x, p.y);
        return path;
    }
    std::vector<std::vector<std::size_t>> neighbors(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const float dx = points[i].x - points[j].x;
            const float dy = points[i].y - points[j].y;
            if (std::sqrt(dx * dx + dy * dy) <= 2.0F) {
                neighbors[i].push_back(j);
                neighbors[j].push_back(i);
            }
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (neighbors[i].size() == 1) {
            start = i;
            break;
        }
    }
    // neighbors[j] got i < j before any larger index, so each list is ascending.
    std::vector<bool> visited(n, false);
    std::deque<std::size_t> queue {start};
    visited[start] = true;
    std::vector<cv::Point2f> path;
    while (!queue.empty()) {
        const std::size_t current = queue.front();
        queue.pop_front();
        path.emplace_back(points[current].x, points[current].y);
        for (const std::size_t next : neighbors[current]) {
            if (visited[next])
                continue;
            visited[next] = true;
            queue.push_back(next);
        }
    }
    return path;
}

std::vector<cv::Point2f> simplify_path(const std::vector<cv::Point2f> &path, double tolerance)
{
    if (path.size() < 3)
        return path;
    tolerance = std::max(tolerance, 0.0);
    // Keep flags over explicit ranges: the same points as splitting and
    // joining recursively, without a recursion as deep as the path is long.
    std::vector<bool> keep(path.size(), false);
    keep.front() = true;
    keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> ranges {{0, path.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2)
            continue;
        std::size_t farthest = first + 1;
        double largest = -1.0;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = distanceToSegment(path[i], path[first], path[last]);
            if (d > largest) {
                largest = d;
                farthest = i;
            }
        }
        if (largest <= tolerance)
            continue;
        keep[farthest] = true;
        ranges.emplace_back(first, farthest);
        ranges.emplace_back(farthest, last);
    }
    std::vector<cv::Point2f> simplified;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (keep[i])
            simplified.push_back(path[i]);
    return simplified;
}

}  // namespace tracewright::analysis::detail
