// Tracing the dark area of the astronaut photo of Debian's python3-skimage
// data at 512² and scaled to 1448², and of a small generated picture, side by
// side with Debian's potrace on the same dark area: the trace mode (outlines,
// the form stage's defaults) on the image, and the simple vectorizer on the
// dark area as a black-and-white image.
//
// The case's time is the conversion alone, from the image to the paths.
// Counters: paths, points (the trace mode's total_points), paths_print (a
// fingerprint of the paths in order: equal prints mean the same drawing),
// potrace_ms (the fastest of three runs of the whole potrace process, reading
// the dark area as a PBM written once beforehand and writing SVG to a file;
// left out when potrace is not installed).

#include <benchmark/benchmark.h>

#include "AstronautPhoto.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "fill/TraceMode.h"
#include "tracewright/svg/SimpleVectorizer.h"

extern char **environ;

using namespace tracewright;

namespace {

const char *const kPotrace = "/usr/bin/potrace";

// Dark blobs and rings on a light ground: outlines of every length.
Image generated(int side)
{
    cv::Mat bgr(side, side, CV_8UC3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double wave = std::sin(x / 5.0) * std::cos(y / 4.0) + std::sin(std::hypot(x, y) / 6.0);
            const auto grey = static_cast<uint8_t>(std::clamp(128.0 + 70.0 * wave, 0.0, 255.0));
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    }
    return imageFromBgr(bgr);
}

// The dark area the trace mode computes at its defaults: 255 where dark.
cv::Mat darkArea(const Image &image, const TraceModeConfig &config)
{
    cv::Mat bgr(image.height, image.width, CV_8UC3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(c.b, c.g, c.r);
        }
    }
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.7, 0.0);
    cv::Mat dark;
    cv::threshold(grey, dark, config.threshold, 255, cv::THRESH_BINARY_INV);
    return dark;
}

// The dark area as a PBM (1 is black, rows padded to whole bytes).
bool writeDarkAreaPbm(const Image &image, const TraceModeConfig &config, const std::string &file)
{
    const cv::Mat dark = darkArea(image, config);
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << image.width << ' ' << image.height << '\n';
    std::string row(static_cast<size_t>(image.width + 7) / 8, '\0');
    for (int y = 0; y < image.height; ++y) {
        std::fill(row.begin(), row.end(), '\0');
        for (int x = 0; x < image.width; ++x) {
            if (dark.at<uint8_t>(y, x) != 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out << row;
    }
    return static_cast<bool>(out);
}

// Seconds for one whole potrace process, PBM in, SVG file out; below zero
// when it cannot run.
double potraceSeconds(const std::string &pbm, const std::string &svg)
{
    char *const argv[] = {const_cast<char *>(kPotrace), const_cast<char *>("-b"), const_cast<char *>("svg"),
        const_cast<char *>("-o"), const_cast<char *>(svg.c_str()), const_cast<char *>(pbm.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, kPotrace, nullptr, nullptr, argv, environ) != 0)
        return -1.0;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void addPotraceCounters(benchmark::State &state, const Image &image, const TraceModeConfig &config)
{
    if (access(kPotrace, X_OK) != 0)
        return;
    char folder[] = "/tmp/rv-trace-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string pbm = std::string(folder) + "/dark.pbm";
    const std::string svg = std::string(folder) + "/dark.svg";
    double best = -1.0;
    if (writeDarkAreaPbm(image, config, pbm)) {
        for (int run = 0; run < 3; ++run) {
            const double seconds = potraceSeconds(pbm, svg);
            if (seconds < 0) {
                best = -1.0;
                break;
            }
            best = run == 0 ? seconds : std::min(best, seconds);
        }
    }
    std::remove(svg.c_str());
    std::remove(pbm.c_str());
    rmdir(folder);
    if (best <= 0)
        return;
    state.counters["potrace_ms"] = best * 1000.0;
}

size_t fingerprint(const std::vector<Path> &paths)
{
    size_t print = paths.size();
    const auto mix = [&print](double v) { print = print * 1000003u ^ std::hash<double> {}(v); };
    for (const Path &path : paths) {
        mix(double(path.segments.size()));
        for (const BezierSegment &s : path.segments) {
            for (const Point &p : {s.start, s.control1, s.control2, s.end}) {
                mix(p.x);
                mix(p.y);
            }
        }
    }
    return print;
}

void BM_Trace(benchmark::State &state, int side, bool fromPhoto)
{
    const Image image = fromPhoto ? astronautPhoto(side) : generated(side);
    if (skippedWithoutPhoto(state, image))
        return;
    const TraceModeConfig config;
    TraceModeResult result;
    for (auto _ : state) {
        result = generate_trace_mode(image, config, image.width, image.height);
        benchmark::DoNotOptimize(result.paths.data());
    }
    state.counters["paths"] = static_cast<double>(result.paths.size());
    state.counters["points"] = result.total_points;
    state.counters["paths_print"] = static_cast<double>(fingerprint(result.paths) % 1000000007u);
    addPotraceCounters(state, image, config);
}

// The simple vectorizer on the dark area as a black-and-white image.
void BM_VectorizeDarkArea(benchmark::State &state, int side, bool fromPhoto)
{
    const Image source = fromPhoto ? astronautPhoto(side) : generated(side);
    if (skippedWithoutPhoto(state, source))
        return;
    const TraceModeConfig config;
    const cv::Mat dark = darkArea(source, config);
    Image image {dark.cols, dark.rows, {}};
    for (int y = 0; y < dark.rows; ++y) {
        for (int x = 0; x < dark.cols; ++x)
            image.pixels.push_back(
                dark.at<uint8_t>(y, x) ? Color {0, 0, 0, 255} : Color {255, 255, 255, 255});
    }
    std::vector<Path> paths;
    for (auto _ : state) {
        paths = vectorize_image(image, 1.0);
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["paths"] = static_cast<double>(paths.size());
    state.counters["paths_print"] = static_cast<double>(fingerprint(paths) % 1000000007u);
    addPotraceCounters(state, source, config);
}

}  // namespace

// The generated case first: it is the quick one.
BENCHMARK_CAPTURE(BM_Trace, generated_128, 128, false)->Unit(benchmark::kMillisecond);
// Target: no slower than potrace's whole process at both sizes.
BENCHMARK_CAPTURE(BM_Trace, photo_512, 512, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Trace, photo_1448, 1448, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorizeDarkArea, generated_128, 128, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorizeDarkArea, photo_512, 512, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorizeDarkArea, photo_1448, 1448, true)->Unit(benchmark::kMillisecond);
