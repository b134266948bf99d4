#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tracewright/color/Image.h"

// The astronaut photo of Debian's python3-skimage data, the image benchmarks'
// photo, scaled with Lanczos interpolation.
inline const char *const kAstronautPhotoPath = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

inline tracewright::Image imageFromBgr(const cv::Mat &bgr)
{
    tracewright::Image image {bgr.cols, bgr.rows, {}};
    image.pixels.reserve(static_cast<std::size_t>(bgr.cols) * bgr.rows);
    for (int y = 0; y < bgr.rows; ++y) {
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b &p = bgr.at<cv::Vec3b>(y, x);
            image.pixels.push_back({p[2], p[1], p[0], 255});
        }
    }
    return image;
}

// The photo scaled to side × side, or an empty image when it is not installed.
inline tracewright::Image astronautPhoto(int side)
{
    const cv::Mat original = cv::imread(kAstronautPhotoPath, cv::IMREAD_COLOR);
    if (original.empty())
        return {};
    cv::Mat scaled = original;
    if (original.cols != side || original.rows != side)
        cv::resize(original, scaled, cv::Size(side, side), 0, 0, cv::INTER_LANCZOS4);
    return imageFromBgr(scaled);
}

// Skips the case with the reason when the image is empty, the photo missing.
inline bool skippedWithoutPhoto(benchmark::State &state, const tracewright::Image &image)
{
    if (!image.pixels.empty())
        return false;
    state.SkipWithError((std::string("the photo is not installed (") + kAstronautPhotoPath
        + "; install Debian's python3-skimage)")
                            .c_str());
    return true;
}
