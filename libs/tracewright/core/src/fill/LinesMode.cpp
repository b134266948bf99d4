/*
 * Draws an image as parallel straight strokes that break where the palette index changes.
 * generate_lines_mode turns the pixels into a map of palette indices and passes it on with the
 * millimetres per pixel; sweep_color_map can also be given a ready map. The sweep places and
 * samples its lines in pixels and converts only the stroke ends to millimetres. Strokes come out
 * line by line, in sampling order along each line.
 */
#include "fill/LinesMode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fill/LineSweep.h"
#include "image/BiasedPaletteLookup.h"

namespace tracewright {

namespace {

// A palette index is stored in one byte.
constexpr size_t kMaxPaletteColors = 256;
constexpr double kSampleStep = 0.5;  // pixels along a line
constexpr double kMaxLineCount = 2147483647.0;

// One reading on a line: t is the signed distance in pixels from the line's middle point, index
// the palette entry found there.
struct Sample
{
    double t;
    uint8_t index;
};

// Each control point coincides with its end point, which makes the cubic a straight line.
Path straight_stroke(Point a, Point b, const Color &color, double width_mm)
{
    Path path;
    path.segments.push_back(BezierSegment {a, a, b, b});
    path.color = color;
    path.stroke_width = width_mm;
    return path;
}

}  // namespace

std::vector<Path> sweep_color_map(const std::vector<uint8_t> &map, int64_t W, int64_t H,
    const std::vector<Color> &palette, const LinesModeConfig &config, double sx, double sy)
{
    // This also guarantees a map with at least one entry, which the dereferenced max_element below
    // needs.
    if (W <= 0 || H <= 0 || map.size() != static_cast<size_t>(W * H))
        return {};
    if (palette.empty() || palette.size() > kMaxPaletteColors)
        return {};
    // Every entry must name a palette colour.
    if (*std::max_element(map.begin(), map.end()) >= palette.size())
        return {};
    const double pitch = config.stroke_width_mm / sx * config.spacing_factor;

    double angle = config.angle_degrees;
    if (angle == 90.0 && !config.vertical_lines)
        angle = 0.0;
    // A line has no direction, so angles 180 degrees apart are the same: 210 becomes 30, and -30
    // becomes 150.
    angle = std::fmod(angle, 180.0);
    if (angle < 0.0)
        angle += 180.0;
    const double theta = angle * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);

    const double D = std::sqrt(static_cast<double>(W * W + H * H));
    const double lineCount = D / pitch;
    // A zero, negative, infinite or undefined pitch leaves no line to draw, and
    // no sheet holds billions of lines.
    if (!(pitch > 0.0) || !std::isfinite(pitch) || !(lineCount < kMaxLineCount))
        return {};
    // For 100 × 100 pixels and a pitch of 10, D is about 141.4 and n is 14, so i runs from -8 to
    // 7. Lines up to D / 2 from the centre can touch the image, here 70.7 pixels, and that range
    // covers them.
    const int64_t n = static_cast<int64_t>(lineCount);
    const int64_t first = (-n - 2) / 2;
    const int64_t last = (n + 2) / 2;
    const size_t whiteIndex = palette.size() - 1;

    std::vector<Path> paths;
    std::vector<Sample> samples;
    for (int64_t i = first; i < last; ++i) {
        // The middle point of line i lies i pitches from the image centre, along the normal (-s,
        // c).
        const double zx = static_cast<double>(W) * 0.5 + static_cast<double>(i) * pitch * -s;
        const double zy = static_cast<double>(H) * 0.5 + static_cast<double>(i) * pitch * c;
        samples.clear();
        for (int64_t step = 0;; ++step) {
            const double t = -D + static_cast<double>(step) * kSampleStep;
            if (t > D)
                break;
            const double px = zx + t * c;
            const double py = zy + t * s;
            // The upper bounds are exclusive, so the truncated values are valid indices. A line
            // crosses the rectangle in one unbroken stretch, so the kept samples are consecutive
            // and no run bridges a gap.
            if (px >= 0.0 && px < static_cast<double>(W) && py >= 0.0 && py < static_cast<double>(H)) {
                const auto col = static_cast<int64_t>(px);
                const auto row = static_cast<int64_t>(py);
                samples.push_back({t, map[static_cast<size_t>(row * W + col)]});
            }
        }
        size_t start = 0;
        while (start < samples.size()) {
            size_t end = start;
            while (end + 1 < samples.size() && samples[end + 1].index == samples[start].index)
                ++end;
            const uint8_t k = samples[start].index;
            const double t1 = samples[start].t;
            const double t2 = samples[end].t;
            // Advanced before the tests below, since a continue would otherwise meet the same run
            // forever.
            start = end + 1;
            if (config.skip_white && k == whiteIndex)
                continue;
            const Point a {(zx + t1 * c) * sx, (zy + t1 * s) * sy};
            const Point b {(zx + t2 * c) * sx, (zy + t2 * s) * sy};
            // Measured in millimetres between the first and last sample, after the two axes are
            // scaled. A run of one sample has length 0, so any positive minimum drops it.
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            if (length < config.min_segment_mm)
                continue;
            if (length <= config.max_segment_mm) {
                paths.push_back(straight_stroke(a, b, palette[k], config.stroke_width_mm));
                continue;
            }
            // A stretch of 450 mm with a maximum of 200 gives ceil(2.25) = 3 pieces of 150 mm.
            // Neighbouring pieces share an end point.
            const auto pieces = static_cast<int64_t>(std::ceil(length / config.max_segment_mm));
            for (int64_t j = 0; j < pieces; ++j) {
                const double f0 = static_cast<double>(j) / static_cast<double>(pieces);
                const double f1 = static_cast<double>(j + 1) / static_cast<double>(pieces);
                const Point p0 {a.x + f0 * (b.x - a.x), a.y + f0 * (b.y - a.y)};
                const Point p1 {a.x + f1 * (b.x - a.x), a.y + f1 * (b.y - a.y)};
                paths.push_back(straight_stroke(p0, p1, palette[k], config.stroke_width_mm));
            }
        }
    }
    return paths;
}

std::vector<Path> generate_lines_mode(const Image &image, const std::vector<Color> &palette,
    const LinesModeConfig &config, double width_mm, double height_mm)
{
    const int64_t W = image.width;
    const int64_t H = image.height;
    // Checked here as well as in the sweep, because the map is built and the scales are divided by
    // W and H before the sweep sees them.
    if (W <= 0 || H <= 0 || image.pixels.size() != static_cast<size_t>(W * H))
        return {};
    if (palette.empty() || palette.size() > kMaxPaletteColors)
        return {};
    const std::vector<uint8_t> map = image::palette_index_map(image, palette, config.palette_bias);
    return sweep_color_map(
        map, W, H, palette, config, width_mm / static_cast<double>(W), height_mm / static_cast<double>(H));
}

}  // namespace tracewright
