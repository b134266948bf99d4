/*
 * Labels each pixel of an image with the index of a matching recipe. The entry point picks a
 * matcher, a scan with hue bias or a KD-tree search in Lab, and hands it to one of two passes:
 * dithering, which must go pixel by pixel because earlier matches alter later pixels, or a pass
 * that searches once per distinct colour on the thread pool. The matcher holds references to the
 * palette, settings and tree, and several threads may call it at once, so it must not change
 * shared state.
 */
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <vector>

#include "base/NumberText.h"
#include "console/Console.h"
#include "image/VirtualPaletteMatching.h"
#include "support/ByteSort.h"
#include "tracewright/color/ColorSpaceUtils.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/threading/ThreadPool.h"

namespace tracewright::image {

namespace {

using Matcher = std::function<int(const cv::Vec3b &)>;

// The image as (b, g, r) bytes; pixels the list lacks stay black.
cv::Mat toBgr(const Image &image)
{
    cv::Mat bgr = cv::Mat::zeros(std::max(0, image.height), std::max(0, image.width), CV_8UC3);
    // Bounded by both sizes, so surplus pixels are ignored. An image with no columns has a total
    // of 0, and the division by bgr.cols is not reached.
    const size_t count = std::min(image.pixels.size(), bgr.total());
    for (size_t i = 0; i < count; ++i) {
        const Color &c = image.pixels[i];
        bgr.at<cv::Vec3b>(static_cast<int>(i / bgr.cols), static_cast<int>(i % bgr.cols)) = {c.b, c.g, c.r};
    }
    return bgr;
}

// Floyd-Steinberg, always left to right. Matching sees the truncated and
// clamped value; the error keeps what clamping cut off.
void ditherPass(const cv::Mat &bgr, cv::Mat &map, const VirtualPaletteResult &palette, const Matcher &match)
{
    cv::Mat work;
    bgr.convertTo(work, CV_32FC3);
    const auto spread = [&work](int y, int x, const cv::Vec3f &error, float share) {
        if (y < work.rows && x >= 0 && x < work.cols)
            work.at<cv::Vec3f>(y, x) += error * share;
    };
    for (int y = 0; y < work.rows; ++y) {
        for (int x = 0; x < work.cols; ++x) {
            const cv::Vec3f value = work.at<cv::Vec3f>(y, x);
            cv::Vec3b clamped;
            // The inner clamp keeps the float within what an int can hold before the cast
            // truncates it: 300.5 becomes 256 and then 255, -0.5 becomes 0, and 99.9 becomes 99.
            for (int c = 0; c < 3; ++c)
                clamped[c] = static_cast<uint8_t>(
                    std::clamp(static_cast<int>(std::clamp(value[c], -1.0f, 256.0f)), 0, 255));
            const int index = match(clamped);
            map.at<int32_t>(y, x) = index;
            const Color &matched = palette.recipes[index].color;
            // Taken from the unclamped value: 270 matched to 250 passes on 20, not the 5 left
            // after clamping, and the right neighbour gets 20 * 7 / 16 = 8.75.
            const cv::Vec3f error = value - cv::Vec3f(matched.b, matched.g, matched.r);
            // The four shares add up to 1 and go to pixels not yet visited, so a value is final
            // when its turn comes. Shares that fall outside the image are lost.
            spread(y, x + 1, error, 7.0f / 16.0f);
            spread(y + 1, x - 1, error, 3.0f / 16.0f);
            spread(y + 1, x, error, 5.0f / 16.0f);
            spread(y + 1, x + 1, error, 1.0f / 16.0f);
        }
    }
}

// One search per distinct colour, every pixel of the colour taking its
// match: the pixels sorted by colour, each run of one colour searched once,
// the runs in about four chunks per worker.
void matchEachColourOnce(const cv::Mat &bgr, cv::Mat &map, const Matcher &match)
{
    // A pixel as its colour's (b, g, r) bytes above its number in reading order.
    std::vector<uint64_t> keyed;
    keyed.reserve(bgr.total());
    for (int y = 0; y < bgr.rows; ++y) {
        const auto *row = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            // The colour (1, 2, 3) becomes 0x010203 and ends up in bits 32 to 55. The pixel number
            // has the low 32 bits to itself, so the image must have fewer than 2^32 pixels or the
            // numbers would run into the colour.
            const uint64_t colour = uint64_t(row[x][0]) << 16 | uint64_t(row[x][1]) << 8 | row[x][2];
            keyed.push_back(colour << 32 | (uint64_t(y) * uint64_t(bgr.cols) + uint64_t(x)));
        }
    }
    // The colour fills bytes 4 to 6 counted from the low end. Order within a colour does not
    // matter, as the whole run gets one label.
    support::sort_by_bytes(keyed, 4, 3);
    std::vector<size_t> runs;  // where each colour's pixels start, and the end
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i == 0 || keyed[i] >> 32 != keyed[i - 1] >> 32)
            runs.push_back(i);
    }
    // The closing entry lets run r end at runs[r + 1]: colours A, A, B give {0, 2, 3} and 2
    // colours. An empty image gives {0} and no colours.
    runs.push_back(keyed.size());
    const size_t colours = runs.size() - 1;
    std::vector<int> matched(colours);
    const auto matchRuns = [&](size_t first, size_t end) {
        for (size_t r = first; r < end; ++r) {
            const auto colour = static_cast<uint32_t>(keyed[runs[r]] >> 32);
            // Chunks cover separate ranges of r and the list already has its full size, so the
            // threads write without a lock.
            matched[r] = match(cv::Vec3b(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)));
        }
    };

    threading::ThreadPool &pool = threading::get_global_pool();
    const int workers = static_cast<int>(pool.worker_count());
    // A pool without workers runs each chunk inline: one chunk does it all.
    const size_t chunk = std::max<size_t>(1, workers == 0 ? colours : colours / (4 * size_t(workers)));

    // The chunks share this call's lists and matcher: every submitted chunk
    // is awaited before anything is rethrown.
    std::vector<std::future<void>> chunks;
    std::exception_ptr failure;
    for (size_t first = 0; first < colours; first += chunk) {
        try {
            chunks.push_back(pool.submit(matchRuns, first, std::min(first + chunk, colours)));
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    for (std::future<void> &chunk_done : chunks) {
        try {
            chunk_done.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    // Pixel numbers index the map as one flat array, so it must be continuous and as large as the
    // image, as the freshly allocated one from quantize_to_virtual_palette is.
    auto *labels = map.ptr<int32_t>();
    for (size_t r = 0; r < colours; ++r)
        for (size_t i = runs[r]; i < runs[r + 1]; ++i)
            labels[keyed[i] & 0xffffffffu] = matched[r];

    const int64_t pixels = int64_t(bgr.rows) * bgr.cols;
    const int64_t entries = static_cast<int64_t>(colours);
    console::write_out("[VirtualPalette]   Color cache: " + rv::base::formatInteger(entries)
        + " unique colors (saved " + rv::base::formatInteger(pixels - entries) + " redundant lookups)");
}

}  // namespace

cv::Mat VirtualPalette::quantize_to_virtual_palette(
    const Image &image, const VirtualPaletteResult &palette, const VirtualPaletteConfig &config)
{
    if (palette.recipes.empty()) {
        console::write_err("[VirtualPalette] Error: Empty virtual palette for quantization");
        return {};
    }
    cv::Mat map(std::max(0, image.height), std::max(0, image.width), CV_32SC1, cv::Scalar(0));
    // The choice also affects white: the scan keeps white recipes for white pixels, while the tree
    // search has no such rule.
    const bool hueBias = config.hue_bias_weight > 0.01f;
    if (config.single_stroke_threshold > 0) {
        console::write_out("[VirtualPalette]   Single-stroke preference enabled (threshold: "
            + rv::base::formatGeneral(6, config.single_stroke_threshold) + ")");
    }

    // Declared outside the branch because the matcher refers to the tree inside it, which has to
    // last until the passes below are done.
    ColorKDTreeIndex index;
    Matcher match;
    if (hueBias) {
        console::write_out("[VirtualPalette]   Hue-bias enabled, using brute-force matching");
        match = [&palette, &config](
                    const cv::Vec3b &bgr) { return virtual_palette::find_best_recipe(bgr, palette, config); };
    } else {
        console::write_out("[VirtualPalette]   Building KD-tree for "
            + rv::base::formatInteger(int64_t(palette.recipes.size())) + " virtual colors...");
        index = build_color_kdtree(palette);
        console::write_out("[VirtualPalette]   KD-tree built (O(log n) color matching enabled)");
        match = [&tree = *index.second](const cv::Vec3b &bgr) {
            double L = 0, a = 0, b = 0;
            ColorSpaceUtils::rgb_to_lab(bgr[2], bgr[1], bgr[0], L, a, b);
            return find_best_recipe_kdtree({float(L), float(a), float(b)}, tree);
        };
    }

    const cv::Mat bgr = toBgr(image);
    if (config.dither)
        ditherPass(bgr, map, palette, match);
    else
        matchEachColourOnce(bgr, map, match);

    console::write_out("[VirtualPalette] Quantized image to "
        + rv::base::formatInteger(int64_t(palette.recipes.size())) + " virtual colors");
    return map;
}

}  // namespace tracewright::image
