/*
 * Gathers per-label facts from a label map: colour sums, bounding boxes and neighbours. The scans
 * go row by row and skip labels outside 0 … n − 1, so unassigned pixels marked -1 need no special
 * case. Results are indexed by label and keep a slot for a label without pixels, which callers
 * recognise by a zero count or an empty box.
 */
#include "segmentation/LabelStatistics.h"

#include <algorithm>
#include <climits>
#include <set>

namespace tracewright::segmentation::detail {

LabelSums sumByLabel(const cv::Mat &image, const cv::Mat &labels, int n)
{
    CV_Assert(image.type() == CV_32FC3 && labels.type() == CV_32S && image.size() == labels.size());
    LabelSums result;
    result.sums.assign(n, cv::Vec3d::all(0.0));
    result.counts.assign(n, 0);
    for (int y = 0; y < labels.rows; ++y) {
        const cv::Vec3f *pixel = image.ptr<cv::Vec3f>(y);
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const int l = label[x];
            if (l < 0 || l >= n)
                continue;
            result.sums[l] += cv::Vec3d(pixel[x][0], pixel[x][1], pixel[x][2]);
            ++result.counts[l];
        }
    }
    return result;
}

std::vector<cv::Rect> labelBoxes(const cv::Mat &labels, int n)
{
    // maxX stays -1 for a label never seen, which is the test for an empty label further down.
    std::vector<int> minX(n, INT_MAX), minY(n, INT_MAX), maxX(n, -1), maxY(n, -1);
    for (int y = 0; y < labels.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const int l = row[x];
            if (l < 0 || l >= n)
                continue;
            minX[l] = std::min(minX[l], x);
            maxX[l] = std::max(maxX[l], x);
            minY[l] = std::min(minY[l], y);
            maxY[l] = std::max(maxY[l], y);
        }
    }
    std::vector<cv::Rect> boxes(n, cv::Rect(INT_MAX, INT_MAX, 0, 0));
    // The sizes count both end pixels: columns 3 to 5 give 5 - 3 + 1 = 3.
    for (int l = 0; l < n; ++l)
        if (maxX[l] >= 0)
            boxes[l] = cv::Rect(minX[l], minY[l], maxX[l] - minX[l] + 1, maxY[l] - minY[l] + 1);
    return boxes;
}

cv::Vec3f meanOf(const LabelSums &sums, int label)
{
    // label must be a valid index into counts; it is not checked.
    const int count = sums.counts[label];
    if (count == 0)
        return cv::Vec3f::all(0.0F);
    const cv::Vec3d mean = sums.sums[label] * (1.0 / count);
    return cv::Vec3f(static_cast<float>(mean[0]), static_cast<float>(mean[1]), static_cast<float>(mean[2]));
}

std::vector<std::vector<int>> adjacency(const cv::Mat &labels, int n)
{
    CV_Assert(labels.empty() || labels.type() == CV_32S);
    if (n <= 0)
        return {};
    // Sets drop the repeats that a long shared border produces and give the lists their ascending
    // order.
    std::vector<std::set<int>> sets(n);
    const auto link = [&](int a, int b) {
        if (a == b || a < 0 || b < 0 || a >= n || b >= n)
            return;
        // Recording both directions keeps the graph symmetric, although each pixel looks only
        // right and down.
        sets[a].insert(b);
        sets[b].insert(a);
    };
    for (int y = 0; y + 1 < labels.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        const int *below = labels.ptr<int>(y + 1);
        for (int x = 0; x + 1 < labels.cols; ++x) {
            link(row[x], row[x + 1]);
            link(row[x], below[x]);
        }
    }
    std::vector<std::vector<int>> lists(n);
    for (int i = 0; i < n; ++i)
        lists[i].assign(sets[i].begin(), sets[i].end());
    return lists;
}

}  // namespace tracewright::segmentation::detail
