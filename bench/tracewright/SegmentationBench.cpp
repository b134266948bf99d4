/*
 * Compares SLICSegmenter with OpenCV's SLIC on the same generated cards, one of 1000 × 1000 and
 * one of 4096 × 3072. Each case runs its work once untimed, then once timed, and reports the
 * superpixel count next to the time so that the two can be judged at similar detail.
 */
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/slic.hpp>

#include "tracewright/segmentation/SLICSegmenter.h"

using namespace tracewright::segmentation;

namespace {

// ru_maxrss is in kilobytes on Linux, so 204800 gives 200. It is the process's high-water mark and
// never falls: a later case also shows the peaks of earlier ones.
double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A photo-like test card: colour gradients, discs and some grain.
cv::Mat testCard(int cols, int rows)
{
    cv::Mat image(rows, cols, CV_8UC3);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 255 / cols),
                static_cast<uchar>(y * 255 / rows), static_cast<uchar>((x + y) * 127 / (cols + rows) + 64));
    // The fixed seed repeats the same card on each run of the program.
    cv::RNG rng(11);
    for (int i = 0; i < 60; ++i)
        cv::circle(image, cv::Point(rng.uniform(0, cols), rng.uniform(0, rows)),
            rng.uniform(cols / 40, cols / 8),
            cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256)), cv::FILLED);
    cv::Mat grain(rows, cols, CV_8UC3);
    rng.fill(grain, cv::RNG::UNIFORM, 0, 12);
    // Mat addition saturates: 250 plus a grain of 11 stays at 255 instead of wrapping round to
    // dark.
    image += grain;
    return image;
}

const cv::Mat &cardOfWidth(int cols)
{
    // Any width other than 1000 gets the large card, so a new size needs its own branch here. Each
    // card is built only when first asked for.
    if (cols == 1000) {
        static const cv::Mat small = testCard(1000, 1000);
        return small;
    }
    static const cv::Mat large = testCard(4096, 3072);
    return large;
}

// Our segmenter with its defaults: 250 superpixels, 10 passes, clean-up.
void BM_Segment(benchmark::State &state)
{
    // Only the width is read; the second argument just shows the height in the case's name.
    const cv::Mat &image = cardOfWidth(static_cast<int>(state.range(0)));
    SLICSegmenter segmenter;
    segmenter.segment(image);  // untimed: OpenCV's one-time set-up (colour tables, threads)
    int count = 0;
    for (auto _ : state) {
        const SegmentationResult result = segmenter.segment(image);
        count = result.num_superpixels;
        benchmark::DoNotOptimize(result.labels.data);
    }
    state.counters["superpixels"] = count;
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_Segment)->Args({1000, 1000})->Args({4096, 3072})->Unit(benchmark::kMillisecond)->Iterations(1);

// OpenCV's SLIC at the same grid step, with the same blur, CIELAB input,
// passes and a connectivity clean-up, as the yardstick.
void BM_OpenCvSlic(benchmark::State &state)
{
    const cv::Mat &image = cardOfWidth(static_cast<int>(state.range(0)));
    // The side of a square cell when 250 of them cover the image: 63 px for the small card, 224 px
    // for the large one.
    const int step = static_cast<int>(std::sqrt(static_cast<float>(image.rows * image.cols) / 250.0F));
    const auto run = [&] {
        cv::Mat lab;
        // An empty kernel size makes OpenCV derive it from the sigma of 1.0. lab holds blurred BGR
        // until the next line converts it in place.
        cv::GaussianBlur(image, lab, cv::Size(0, 0), 1.0);
        cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
        const cv::Ptr<cv::ximgproc::SuperpixelSLIC> slic
            = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLIC, step, 20.0F);
        slic->iterate(10);
        // Merges fragments under a quarter of the average superpixel size. It must follow
        // iterate() and precede reading the labels and the count, since merging changes both.
        slic->enforceLabelConnectivity(25);
        cv::Mat labels;
        slic->getLabels(labels);
        benchmark::DoNotOptimize(labels.data);
        return slic->getNumberOfSuperpixels();
    };
    run();  // untimed, as for ours
    int count = 0;
    for (auto _ : state)
        count = run();
    state.counters["superpixels"] = count;
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_OpenCvSlic)
    ->Args({1000, 1000})
    ->Args({4096, 3072})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
