/*
 * Turns a colour picture into an image of palette indices and tidies it afterwards. Both
 * quantizers look colours up through NearestColor, either pixel by pixel or once per superpixel,
 * and the superpixel one hands back the palette it used because it may have made it. Cleaning runs
 * on a signed copy in which -1 marks a hole: small regions are punched out of all labels first,
 * then repeated voting passes close the holes from their edges inwards. Overlapping pigment layers
 * are reduced to the same byte format, with 255 standing for no pigment.
 */
#include "fill/PaintByNumbersLabels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "color/OklabConverter.h"
#include "console/Console.h"
#include "tracewright/image/DetailTrace.h"
#include "tracewright/image/MedianCutPalette.h"

namespace tracewright::modes {

namespace {

using color::OklabColor;
using color::OklabConverter;

// A pass fills holes by one pixel from their edge, so pixels up to 50 steps away from a labelled
// one can still be reached.
constexpr int kMaxHolePasses = 50;

// The root is left out because the callers just compare distances, and squaring keeps their order.
double oklab_distance_squared(const OklabColor &a, const OklabColor &b)
{
    const double dl = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
    return dl * dl + da * da + db * db;
}

// The largest value for byte channels is 3 * 255 * 255 = 195075, which fits an int.
int rgb_distance_squared(const Color &a, const Color &b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Index of the nearest palette colour; the first one on ties.
class NearestColor
{
public:
    // Keeps a reference to the palette's colours, so the palette must outlive this object and stay
    // unchanged while it is in use. The Oklab values are worked out once here instead of again for
    // each lookup.
    NearestColor(const Palette &palette, ColorSpace color_space)
        : colors_(palette.colors)
        , use_oklab_(color_space == ColorSpace::OKLAB)
    {
        if (use_oklab_) {
            for (const Color &c : colors_)
                oklab_.push_back(OklabConverter::rgb_to_oklab(c));
        }
    }

    uint8_t index_of(const Color &c) const
    {
        // An empty palette has no index to find, so 0 stands in for it. With a single Oklab entry
        // the search could only give 0 as well.
        if (use_oklab_ ? colors_.size() < 2 : colors_.empty())
            return 0;
        size_t best = 0;
        if (use_oklab_) {
            const OklabColor lab = OklabConverter::rgb_to_oklab(c);
            double best_distance = std::numeric_limits<double>::max();
            for (size_t i = 0; i < oklab_.size(); ++i) {
                const double d = oklab_distance_squared(lab, oklab_[i]);
                // The strict comparison keeps the earlier entry when two are equally near.
                if (d < best_distance) {
                    best_distance = d;
                    best = i;
                }
            }
        } else {
            int best_distance = std::numeric_limits<int>::max();
            for (size_t i = 0; i < colors_.size(); ++i) {
                const int d = rgb_distance_squared(c, colors_[i]);
                if (d < best_distance) {
                    best_distance = d;
                    best = i;
                }
            }
        }
        // Labels are bytes, so a higher index is capped: 300 becomes 255, where a bare cast would
        // wrap it to 44.
        return static_cast<uint8_t>(std::min<size_t>(best, 255));
    }

private:
    const std::vector<Color> &colors_;
    bool use_oklab_;
    std::vector<OklabColor> oklab_;
};

uint8_t channel_of_mean(float value)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined. The
    // fraction is cut off, so 127.9 gives 127.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

double luminance(const Color &c)
{
    return rv::base::luminance<double>(c.r, c.g, c.b);
}

// Marks with -1 the pixels of every region of `label` smaller than `limit`.
void mark_small_regions(const cv::Mat &labels, int label, int limit, cv::Mat &work)
{
    const cv::Mat mask = labels == label;
    // A label without pixels ends here and saves the costlier component search.
    if (cv::countNonZero(mask) == 0)
        return;
    cv::Mat components, stats, centroids;
    const int count = cv::connectedComponentsWithStats(mask, components, stats, centroids, 8, CV_32S);
    // Component 0 is the background, here the pixels of other labels. It keeps the value false,
    // and the loop below starts at 1.
    std::vector<bool> small(static_cast<size_t>(count), false);
    bool any = false;
    for (int c = 1; c < count; ++c) {
        // A region of exactly `limit` pixels stays.
        small[c] = stats.at<int>(c, cv::CC_STAT_AREA) < limit;
        any = any || small[c];
    }
    if (!any)
        return;
    for (int y = 0; y < components.rows; ++y) {
        const int *component = components.ptr<int>(y);
        int *out = work.ptr<int>(y);
        for (int x = 0; x < components.cols; ++x) {
            // Holes go into `work` while `labels` is left alone, so the regions of later labels
            // are still measured on the untouched image.
            if (component[x] > 0 && small[component[x]])
                out[x] = -1;
        }
    }
}

// One majority-vote pass over the -1 pixels; false when there were none.
bool fill_holes_once(cv::Mat &work)
{
    // The result tells whether holes were there at the start, not whether one was filled. It ends
    // the caller's loop as soon as the image is complete.
    if (cv::countNonZero(work == -1) == 0)
        return false;
    // Votes are read from the state before the pass. Reading `work` instead would let freshly
    // filled pixels vote at once, and the outcome would depend on the scan direction.
    const cv::Mat snapshot = work.clone();
    std::array<int, 256> votes {};
    for (int y = 0; y < snapshot.rows; ++y) {
        for (int x = 0; x < snapshot.cols; ++x) {
            if (snapshot.at<int>(y, x) != -1)
                continue;
            votes.fill(0);
            bool any = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int ny = y + dy, nx = x + dx;
                    if ((dx == 0 && dy == 0) || ny < 0 || nx < 0 || ny >= snapshot.rows
                        || nx >= snapshot.cols)
                        continue;
                    const int label = snapshot.at<int>(ny, nx);
                    // Neighbours that are holes themselves (-1) have no vote.
                    if (label >= 0 && label < 256) {
                        ++votes[label];
                        any = true;
                    }
                }
            }
            // Deep inside a hole nobody can vote yet; the pixel stays -1 until a later pass has
            // brought labels next to it.
            if (!any)
                continue;
            // Ascending scan with a strict comparison: ties go to the smallest label.
            int best = 0;
            for (int label = 1; label < 256; ++label) {
                if (votes[label] > votes[best])
                    best = label;
            }
            work.at<int>(y, x) = best;
        }
    }
    return true;
}

}  // namespace

// The pixels are read as one row-major run of width * height colours.
cv::Mat quantize_to_labels(const Image &image, const Palette &palette, ColorSpace color_space)
{
    cv::Mat labels(image.height, image.width, CV_8UC1, cv::Scalar(0));
    const NearestColor nearest(palette, color_space);
    for (int y = 0; y < image.height; ++y) {
        auto *row = labels.ptr<uint8_t>(y);
        for (int x = 0; x < image.width; ++x)
            row[x] = nearest.index_of(image.pixels[static_cast<size_t>(y) * image.width + x]);
    }
    return labels;
}

// Segments the picture, averages the colour of each superpixel, makes a palette from those
// averages if none was given, and then spreads one palette index over all pixels of a superpixel.
std::pair<cv::Mat, Palette> quantize_using_slic(const Image &image, const Palette &palette,
    const segmentation::SLICConfig &config, ColorSpace color_space, int color_count)
{
    console::write_out("[SLIC] Segmenting image into superpixels...");
    const cv::Mat bgr = image::image_to_mat(image);
    segmentation::SLICSegmenter segmenter(config);
    const segmentation::SegmentationResult segmentation = segmenter.segment(bgr);
    // The fallback returns the palette as it came in. If that was empty it stays empty, and the
    // labels are all 0.
    if (!segmentation.success) {
        console::write_err("[SLIC] ERROR: Segmentation failed - " + segmentation.error_message);
        return {quantize_to_labels(image, palette, color_space), palette};
    }
    console::write_out(
        "[SLIC] Created " + rv::base::formatInteger(segmentation.num_superpixels) + " superpixels");

    // The segmenter's own means may be in CIELAB: take them from the BGR picture.
    const std::vector<cv::Vec3f> means = segmentation::SLICSegmenter::calculate_mean_colors(
        bgr, segmentation.labels, static_cast<int>(segmentation.superpixels.size()));
    // The means are packed into a picture one pixel high, which lets the median cut run on them. A
    // superpixel counts once there, whatever its area.
    Image superpixel_colors;
    superpixel_colors.width = static_cast<int32_t>(means.size());
    superpixel_colors.height = means.empty() ? 0 : 1;
    for (const cv::Vec3f &mean : means)
        superpixel_colors.pixels.push_back(
            {channel_of_mean(mean[2]), channel_of_mean(mean[1]), channel_of_mean(mean[0]), 255});

    Palette result_palette = palette;
    if (result_palette.colors.empty()) {
        console::write_out("[SLIC] Generating palette from "
            + rv::base::formatInteger(static_cast<int64_t>(means.size())) + " superpixel colors...");
        image::MMCQConfig mmcq;
        mmcq.num_colors = color_count;
        result_palette.colors = generate_palette_mmcq(superpixel_colors, mmcq);
        console::write_out("[SLIC] Generated "
            + rv::base::formatInteger(static_cast<int64_t>(result_palette.colors.size()))
            + " palette colors");
    }

    // Built after the palette is final, because the lookup refers to its colours.
    const NearestColor nearest(result_palette, color_space);
    std::vector<uint8_t> superpixel_index;
    for (const Color &c : superpixel_colors.pixels)
        superpixel_index.push_back(nearest.index_of(c));

    cv::Mat labels(image.height, image.width, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < labels.rows; ++y) {
        const int *superpixel = segmentation.labels.ptr<int>(y);
        auto *row = labels.ptr<uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) {
            const int s = superpixel[x];
            // A pixel whose superpixel number lies outside the table gets label 0.
            row[x] = s >= 0 && s < static_cast<int>(superpixel_index.size()) ? superpixel_index[s] : 0;
        }
    }
    console::write_out("[SLIC] Superpixel quantization complete");
    return {labels, result_palette};
}

// Marks the small regions of all labels first and fills afterwards, so a region that is itself
// about to go cannot grow into a hole.
cv::Mat clean_label_regions(const cv::Mat &labels, const std::vector<Color> &palette, int min_region_size)
{
    if (labels.empty() || min_region_size < 1)
        return labels.clone();
    cv::Mat work;
    // Bytes have no room for -1 beside the labels 0 to 255, hence the wider signed type.
    labels.convertTo(work, CV_32S);
    double largest = 0.0;
    cv::minMaxLoc(labels, nullptr, &largest);
    for (int label = 0; label <= static_cast<int>(largest); ++label) {
        int limit = min_region_size;
        // Labels without a palette entry, such as 255 for no pigment, use the full limit.
        if (label < static_cast<int>(palette.size()) && luminance(palette[label]) < 50.0) {
            // Dark colours carry fine detail (eyes, outlines): keep smaller regions of them.
            limit = static_cast<int>(limit * 0.5);
            // With min_region_size 25 the dark limit is 12; with 3 it is 1, which drops nothing
            // because no region has fewer pixels than one.
            if (limit < 2)
                limit = 1;
        }
        mark_small_regions(labels, label, limit, work);
    }
    for (int pass = 0; pass < kMaxHolePasses && fill_holes_once(work); ++pass) { }
    cv::Mat cleaned;
    work.convertTo(cleaned, CV_8U);  // unreached pixels (-1) saturate to 0
    return cleaned;
}

cv::Mat pigment_index_labels(const std::vector<cv::Mat> &masks, const std::vector<cv::Mat> &amounts)
{
    if (masks.empty())
        return {};
    // 255 is reserved for pixels without pigment, which is why the loop below stops at layer 254.
    cv::Mat labels(masks.front().size(), CV_8UC1, cv::Scalar(255));
    cv::Mat best_amount(masks.front().size(), CV_8UC1, cv::Scalar(0));
    for (size_t layer = 0; layer < masks.size() && layer < amounts.size() && layer < 255; ++layer) {
        for (int y = 0; y < labels.rows; ++y) {
            const auto *mask = masks[layer].ptr<uint8_t>(y);
            const auto *amount = amounts[layer].ptr<uint8_t>(y);
            auto *best = best_amount.ptr<uint8_t>(y);
            auto *out = labels.ptr<uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x) {
                // The best amount starts at 0, so an amount of 0 does not claim a pixel. Amounts
                // 2, 3, 3 in layers 0, 1, 2 give label 1.
                if (mask[x] != 0 && amount[x] > best[x]) {
                    best[x] = amount[x];
                    out[x] = static_cast<uint8_t>(layer);
                }
            }
        }
    }
    return labels;
}

}  // namespace tracewright::modes
