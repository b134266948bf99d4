/*
 * Splits a 3-channel image into superpixels with k-means clustering limited to local windows. The
 * image is blurred and, if configured, converted to Lab; centres are seeded on a grid, moved off
 * edges, and then assignment and averaging alternate for a fixed number of rounds. An optional
 * last pass relabels connected regions and absorbs small ones, and the statistics, preview and
 * boundaries are taken from the final labels. Impl keeps centres, labels and distances as members
 * that these steps share and overwrite, so their order matters and one object can serve only one
 * call at a time.
 */
#include "tracewright/segmentation/SLICSegmenter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "segmentation/Gradient.h"
#include "segmentation/LabelStatistics.h"

namespace tracewright::segmentation {

namespace {

struct ClusterCenter
{
    cv::Vec3f color {0.0F, 0.0F, 0.0F};
    float x = 0.0F;
    float y = 0.0F;
    // Equal to the index in centers. update_centers relies on this when it uses pixel labels to
    // address the centres.
    int label = 0;
};

// Outside 1 … pixel count the grid step is zero or undefined.
int clampedSuperpixelCount(int requested, const cv::Mat &image)
{
    const long long pixels = static_cast<long long>(image.rows) * image.cols;
    return static_cast<int>(std::clamp<long long>(requested, 1, pixels));
}

int gridStep(const cv::Mat &image, int k)
{
    // With k from clampedSuperpixelCount the quotient is at least 1, and so is the step.
    // initialize_centers would not advance with a step of 0, and assign_pixels_to_centers divides
    // by it.
    const float perCentre = static_cast<float>(image.rows * image.cols) / static_cast<float>(k);
    return static_cast<int>(std::sqrt(perCentre));
}

// Label of the nearest labelled pixel on growing square rings, the first in
// row-major order among the nearest; -1 when none lies within max_radius.
// Scanning only the ring is enough: the inside held nothing at smaller radii.
int nearestLabel(const cv::Mat &labels, int row, int col, int maxRadius)
{
    for (int k = 1; k <= maxRadius; ++k) {
        int best = -1;
        int bestDistance = INT_MAX;
        const int y0 = std::max(0, row - k);
        const int y1 = std::min(labels.rows - 1, row + k);
        for (int y = y0; y <= y1; ++y) {
            const int *line = labels.ptr<int>(y);
            const int dy = y - row;
            // The top and bottom rows of the ring are scanned in full, the rows between only at
            // their two end columns, 2k apart. dy is measured from the centre row, so a ring cut
            // off by the image edge does not mistake row 0 for its top.
            const bool fullRow = dy == -k || dy == k;
            const int step = fullRow ? 1 : 2 * k;
            for (int dx = -k; dx <= k; dx += step) {
                const int x = col + dx;
                if (x < 0 || x >= labels.cols || line[x] < 0)
                    continue;
                const int distance = dy * dy + dx * dx;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = line[x];
                }
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

}  // namespace

class SLICSegmenter::Impl
{
public:
    explicit Impl(const SLICConfig &c)
        : config(c)
    { }

    SegmentationResult perform_segmentation(const cv::Mat &image);

    SLICConfig config;
    std::vector<ClusterCenter> centers;
    cv::Mat labels;  // CV_32S
    cv::Mat distances;  // CV_32F

private:
    void initialize_centers(const cv::Mat &work, int k);
    void move_centers_to_lowest_gradient(const cv::Mat &work);
    void assign_pixels_to_centers(const cv::Mat &work, int k);
    void update_centers(const cv::Mat &work);
    void enforce_connectivity(int k);
    std::vector<Superpixel> extract_superpixels(const cv::Mat &work, int n) const;
};

SegmentationResult SLICSegmenter::Impl::perform_segmentation(const cv::Mat &input)
{
    SegmentationResult result;
    if (input.empty() || input.channels() != 3) {
        result.error_message = "Input must be a 3-channel BGR image";
        return result;
    }
    // CIELAB and the preview are 8-bit operations here.
    cv::Mat image = input;
    // convertTo rounds and clamps without scaling, so other depths are expected to hold values in
    // 0 … 255 as well.
    if (input.depth() != CV_8U)
        input.convertTo(image, CV_8U);

    // image may still share its pixels with the caller's matrix; the clone keeps the in-place blur
    // from changing them.
    cv::Mat blurred = image.clone();
    if (config.sigma > 0)
        cv::GaussianBlur(
            blurred, blurred, cv::Size(0, 0), config.sigma, config.sigma, cv::BORDER_REFLECT_101);
    cv::Mat work;
    if (config.use_lab == 1) {
        cv::Mat lab;
        cv::cvtColor(blurred, lab, cv::COLOR_BGR2Lab);
        // 8-bit Lab keeps all three channels in 0 … 255, with a and b shifted by 128. Colour
        // distances and mean_color are then in these units.
        lab.convertTo(work, CV_32FC3);
    } else {
        blurred.convertTo(work, CV_32FC3);
    }

    const int k = clampedSuperpixelCount(config.num_superpixels, work);
    initialize_centers(work, k);
    move_centers_to_lowest_gradient(work);
    labels.create(work.size(), CV_32S);
    labels.setTo(-1);
    distances.create(work.size(), CV_32F);
    distances.setTo(FLT_MAX);
    // There is no convergence test. With max_iterations at 0 the labels stay -1.
    for (int i = 0; i < config.max_iterations; ++i) {
        assign_pixels_to_centers(work, k);
        update_centers(work);
    }
    if (config.enforce_connectivity)
        enforce_connectivity(k);

    // labels keeps its buffer for the next call on an image of the same size, which would
    // otherwise write into this result.
    result.labels = labels.clone();
    double maxLabel = 0;
    cv::minMaxLoc(result.labels, nullptr, &maxLabel);
    result.num_superpixels = static_cast<int>(maxLabel) + 1;
    result.success = true;
    result.superpixels = extract_superpixels(work, result.num_superpixels);
    result.visualization = create_visualization(image, result.labels, true);
    result.boundaries = extract_boundaries(result.labels);
    return result;
}

void SLICSegmenter::Impl::initialize_centers(const cv::Mat &work, int k)
{
    centers.clear();
    // Rounding the step down means the number of centres need not be k: 100 × 100 pixels and k =
    // 30 give s = 18, h = 9 and six positions per axis, so 36 centres.
    const int s = gridStep(work, k);
    const int h = s / 2;
    // A narrow image can have no grid point: 10 rows × 1000 columns with k = 1 give s = 100 and h
    // = 50. The labels then stay -1, which enforce_connectivity turns into a single label 0.
    if (h >= work.rows || h >= work.cols)
        return;
    for (int y = h; y < work.rows; y += s)
        for (int x = h; x < work.cols; x += s)
            centers.push_back({work.at<cv::Vec3f>(y, x), static_cast<float>(x), static_cast<float>(y),
                static_cast<int>(centers.size())});
}

void SLICSegmenter::Impl::move_centers_to_lowest_gradient(const cv::Mat &work)
{
    if (centers.empty())
        return;
    const cv::Mat gradient = detail::calculate_gradient(work);
    // A centre on an edge would start with an untypical colour, so it moves to the weakest
    // gradient in its 3 × 3 neighbourhood. The first of equal values wins: in a flat area (5, 5)
    // moves to (4, 4).
    for (ClusterCenter &c : centers) {
        const int cx = static_cast<int>(c.x);
        const int cy = static_cast<int>(c.y);
        int bestX = cx;
        int bestY = cy;
        float best = FLT_MAX;
        for (int y = cy - 1; y <= cy + 1; ++y) {
            for (int x = cx - 1; x <= cx + 1; ++x) {
                if (y < 0 || y >= work.rows || x < 0 || x >= work.cols)
                    continue;
                const float g = gradient.at<float>(y, x);
                if (g < best) {
                    best = g;
                    bestX = x;
                    bestY = y;
                }
            }
        }
        c.x = static_cast<float>(bestX);
        c.y = static_cast<float>(bestY);
        c.color = work.at<cv::Vec3f>(bestY, bestX);
    }
}

void SLICSegmenter::Impl::assign_pixels_to_centers(const cv::Mat &work, int k)
{
    // Only the distances start afresh. A pixel that no window reaches in this round holds its
    // previous label.
    distances.setTo(FLT_MAX);
    const float s = static_cast<float>(gridStep(work, k));
    // Weighs spatial distance against colour: with compactness 20 and s = 10 the weight is 2, so 5
    // pixels of distance cost as much as a colour difference of 10.
    const float weight = static_cast<float>(config.compactness) / s;
    for (const ClusterCenter &c : centers) {
        // Windows reach s to each side and the upper bounds are exclusive: a centre at x = 15 with
        // s = 10 covers 5 … 25. Comparing every pixel with every centre would be far slower.
        const int x0 = std::max(0, static_cast<int>(c.x - s));
        const int x1 = std::min(work.cols, static_cast<int>(c.x + s + 1));
        const int y0 = std::max(0, static_cast<int>(c.y - s));
        const int y1 = std::min(work.rows, static_cast<int>(c.y + s + 1));
        for (int y = y0; y < y1; ++y) {
            const cv::Vec3f *pixel = work.ptr<cv::Vec3f>(y);
            float *distance = distances.ptr<float>(y);
            int *label = labels.ptr<int>(y);
            const float dy = c.y - static_cast<float>(y);
            for (int x = x0; x < x1; ++x) {
                const float d0 = c.color[0] - pixel[x][0];
                const float d1 = c.color[1] - pixel[x][1];
                const float d2 = c.color[2] - pixel[x][2];
                const float dc = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
                const float dx = c.x - static_cast<float>(x);
                const float ds = std::sqrt(dx * dx + dy * dy);
                const float d = ds * weight + dc;
                if (d < distance[x]) {
                    distance[x] = d;
                    label[x] = c.label;
                }
            }
        }
    }
}

void SLICSegmenter::Impl::update_centers(const cv::Mat &work)
{
    const int n = static_cast<int>(centers.size());
    std::vector<cv::Vec<float, 5>> sums(n, cv::Vec<float, 5>::all(0.0F));
    std::vector<int> counts(n, 0);
    for (int y = 0; y < work.rows; ++y) {
        const cv::Vec3f *pixel = work.ptr<cv::Vec3f>(y);
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < work.cols; ++x) {
            const int l = label[x];
            if (l < 0 || l >= n)
                continue;
            cv::Vec<float, 5> &sum = sums[l];
            sum[0] += pixel[x][0];
            sum[1] += pixel[x][1];
            sum[2] += pixel[x][2];
            sum[3] += static_cast<float>(x);
            sum[4] += static_cast<float>(y);
            ++counts[l];
        }
    }
    for (int i = 0; i < n; ++i) {
        // A centre that won no pixels stays where it was; dividing by its count would give NaN.
        if (counts[i] == 0)
            continue;
        const float count = static_cast<float>(counts[i]);
        centers[i].color = cv::Vec3f(sums[i][0] / count, sums[i][1] / count, sums[i][2] / count);
        centers[i].x = sums[i][3] / count;
        centers[i].y = sums[i][4] / count;
    }
}

void SLICSegmenter::Impl::enforce_connectivity(int k)
{
    const long long pixels = static_cast<long long>(labels.rows) * labels.cols;
    const int minArea = static_cast<int>(static_cast<double>(pixels / k) * config.min_size_factor);
    cv::Mat fresh(labels.size(), CV_32S, cv::Scalar(-1));
    int n = 0;
    const int centerCount = static_cast<int>(centers.size());
    // Each label's mask is cut to its box: the same contours at a fraction of the work.
    const std::vector<cv::Rect> boxes = detail::labelBoxes(labels, centerCount);
    for (int d = 0; d < centerCount; ++d) {
        const cv::Rect &box = boxes[d];
        if (box.empty())
            continue;
        const cv::Mat mask = labels(box) == d;
        std::vector<std::vector<cv::Point>> contours;
        // The offset box.tl() moves the points from box to image coordinates. A label in several
        // pieces yields one outer contour per piece, and each can become a label of its own.
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, box.tl());
        for (std::size_t i = 0; i < contours.size(); ++i) {
            // contourArea measures the polygon through the pixel centres, not the pixel count.
            // With 100 × 100 pixels, k = 100 and a factor of 0.25, minArea is 25: a 6 × 6 block
            // has area 25 and stays, a 5 × 5 block has 16 and is dropped.
            if (std::fabs(cv::contourArea(contours[i])) < minArea)
                continue;
            // Filling covers holes as well, and a later region can overwrite an earlier one.
            // Pixels left at -1 take a label from their surroundings below.
            cv::drawContours(fresh, contours, static_cast<int>(i), cv::Scalar(n), cv::FILLED, cv::LINE_8);
            ++n;
        }
    }

    if (n == 0) {
        // Nothing to grow from: the search would give up everywhere.
        fresh.setTo(0);
    } else {
        const int maxRadius = std::max(fresh.rows, fresh.cols) - 1;
        for (int y = 0; y < fresh.rows; ++y) {
            int *row = fresh.ptr<int>(y);
            // The search reads the matrix being filled, so pixels filled earlier in the scan act
            // as sources for later ones.
            for (int x = 0; x < fresh.cols; ++x)
                if (row[x] < 0)
                    row[x] = std::max(0, nearestLabel(fresh, y, x, maxRadius));
        }
    }
    labels = fresh;
    centers.resize(std::max(n, 0));
}

std::vector<Superpixel> SLICSegmenter::Impl::extract_superpixels(const cv::Mat &work, int n) const
{
    std::vector<Superpixel> superpixels(std::max(n, 0));
    const detail::LabelSums sums = detail::sumByLabel(work, labels, n);
    const std::vector<cv::Rect> boxes = detail::labelBoxes(labels, n);
    const std::vector<std::vector<int>> neighbors = detail::adjacency(labels, n);
    for (int i = 0; i < n; ++i) {
        Superpixel &sp = superpixels[i];
        sp.id = i;
        sp.pixel_count = sums.counts[i];
        sp.neighbors = neighbors[i];
        // A label can have lost all its pixels, for example when a later region was drawn over it.
        // It keeps its entry so that index and id stay equal, while colour and box hold their
        // defaults.
        if (sp.pixel_count == 0)
            continue;
        sp.mean_color = detail::meanOf(sums, i);
        sp.bounding_box = boxes[i];
        // Middle of the box, not the centroid: x = 2 and width 3 give 3.5.
        sp.center = cv::Point2f(static_cast<float>(sp.bounding_box.x + sp.bounding_box.width * 0.5),
            static_cast<float>(sp.bounding_box.y + sp.bounding_box.height * 0.5));
    }
    return superpixels;
}

SLICSegmenter::SLICSegmenter(const SLICConfig &config)
    : impl_(std::make_unique<Impl>(config))
{ }

// Defaulted here because unique_ptr needs the complete Impl to delete it.
SLICSegmenter::~SLICSegmenter() = default;

SegmentationResult SLICSegmenter::segment(const cv::Mat &image)
{
    return impl_->perform_segmentation(image);
}

SegmentationResult SLICSegmenter::segment_with_edges(const cv::Mat &image, const cv::Mat &)
{
    return impl_->perform_segmentation(image);
}

void SLICSegmenter::set_config(const SLICConfig &config)
{
    impl_->config = config;
}

const SLICConfig &SLICSegmenter::get_config() const
{
    return impl_->config;
}

}  // namespace tracewright::segmentation
