#include "tracewright/svg/SimpleVectorizer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "path/StraightSegment.h"
#include "tracewright/geometry/PolylineGeometry.h"

namespace tracewright {

namespace {

constexpr double kTracedWidth = 0.3;

// A window bound as a pixel index, clamped before conversion; not-a-number
// empties the window.
int clampedIndex(double value, int highest)
{
    if (!(value > -1.0))
        return -1;
    if (!(value < highest + 1.0))
        return highest + 1;
    return static_cast<int>(value);
}

void drawChord(Image &image, const Point &a, const Point &b, double radius, const Color &color)
{
    const double alpha = color.a / 255.0;
    const int firstColumn
        = std::max(clampedIndex(std::floor(std::min(a.x, b.x) - radius - 1), image.width), 0);
    const int lastColumn
        = std::min(clampedIndex(std::ceil(std::max(a.x, b.x) + radius + 1), image.width), image.width - 1);
    const int firstRow = std::max(clampedIndex(std::floor(std::min(a.y, b.y) - radius - 1), image.height), 0);
    const int lastRow
        = std::min(clampedIndex(std::ceil(std::max(a.y, b.y) + radius + 1), image.height), image.height - 1);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const auto blend = [alpha](uint8_t old, uint8_t paint) {
        return static_cast<uint8_t>(std::clamp(std::round(old * (1 - alpha) + paint * alpha), 0.0, 255.0));
    };
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int j = firstColumn; j <= lastColumn; ++j) {
            double t = lengthSquared > 1e-9 ? ((j - a.x) * dx + (i - a.y) * dy) / lengthSquared : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            if (!(std::hypot(j - (a.x + t * dx), i - (a.y + t * dy)) <= radius))
                continue;
            Color &pixel = image.pixels[static_cast<size_t>(i) * image.width + j];
            pixel.r = blend(pixel.r, color.r);
            pixel.g = blend(pixel.g, color.g);
            pixel.b = blend(pixel.b, color.b);
        }
    }
}

}  // namespace

// A region is a 4-connected set of equal colours, and its label counts the
// regions in the order the scan first meets them; any way of finding the same
// sets numbers them alike. Runs of one colour along each row are joined to
// the runs of that colour they touch in the row above.
std::vector<int32_t> segment_regions(const Image &image)
{
    const int64_t count = int64_t(image.width) * image.height;
    if (count == 0)
        return {};
    if (image.width < 1 || image.height < 1)
        return std::vector<int32_t>(image.pixels.size(), -1);
    const int width = image.width;
    const int height = image.height;
    // A pixel list short of the size reads as default colours.
    const auto colorAt = [&image](size_t i) { return i < image.pixels.size() ? image.pixels[i] : Color {}; };

    struct Run
    {
        int begin;
        int end;
        Color color;
    };
    std::vector<Run> runs;
    std::vector<size_t> rowStart(static_cast<size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowStart[y] = runs.size();
        const size_t row = static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            const Color color = colorAt(row + x);
            int end = x + 1;
            while (end < width && colorAt(row + end) == color)
                ++end;
            runs.push_back({x, end, color});
            x = end;
        }
    }
    rowStart[height] = runs.size();

    std::vector<size_t> parent(runs.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    const auto root = [&parent](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (int y = 1; y < height; ++y) {
        size_t above = rowStart[y - 1];
        for (size_t i = rowStart[y]; i < rowStart[y + 1]; ++i) {
            // Runs of the row above that end before this one begins touch no later run either.
            while (runs[above].end <= runs[i].begin)
                ++above;
            for (size_t j = above; j < rowStart[y] && runs[j].begin < runs[i].end; ++j) {
                if (runs[j].color == runs[i].color) {
                    const size_t a = root(i), b = root(j);
                    parent[std::max(a, b)] = std::min(a, b);
                }
            }
        }
    }

    std::vector<int32_t> labels(static_cast<size_t>(count), -1);
    std::vector<int32_t> labelOfRoot(runs.size(), -1);
    int32_t next = 0;
    for (int y = 0; y < height; ++y) {
        for (size_t i = rowStart[y]; i < rowStart[y + 1]; ++i) {
            int32_t &label = labelOfRoot[root(i)];
            if (label == -1)
                label = next++;
            std::fill_n(labels.begin() + static_cast<std::ptrdiff_t>(y) * width + runs[i].begin,
                runs[i].end - runs[i].begin, label);
        }
    }
    return labels;
}

namespace {

// Calls side(label, pixel index, start, end) for every side where a pixel's
// region ends, in scan order, a pixel's right side before its bottom one.
// Nothing for an image without pixels or lists short of its size.
template <typename Side>
void forEachRegionSide(const Image &image, const std::vector<int32_t> &labels, Side &&side)
{
    if (image.width < 1 || image.height < 1)
        return;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    if (labels.size() < count || image.pixels.size() < count)
        return;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t i = static_cast<size_t>(y) * image.width + x;
            const int32_t label = labels[i];
            if (x + 1 >= image.width || labels[i + 1] != label)
                side(label, i, Point {double(x), double(y)}, Point {double(x + 1), double(y)});
            if (y + 1 >= image.height || labels[i + image.width] != label)
                side(label, i, Point {double(x), double(y)}, Point {double(x), double(y + 1)});
        }
    }
}

}  // namespace

std::vector<Path> trace_contours(const Image &image, const std::vector<int32_t> &labels)
{
    std::map<int32_t, Path> byLabel;
    // Sides of one label come in runs: look the path up once per run.
    int32_t lastLabel = 0;
    Path *last = nullptr;
    forEachRegionSide(image, labels, [&](int32_t label, size_t pixel, const Point &from, const Point &to) {
        if (last == nullptr || label != lastLabel) {
            last = &byLabel[label];
            lastLabel = label;
        }
        last->color = image.pixels[pixel];
        last->stroke_width = kTracedWidth;
        last->segments.push_back(straight_segment(from, to));
    });
    std::vector<Path> paths;
    paths.reserve(byLabel.size());
    for (auto &[label, path] : byLabel)
        paths.push_back(std::move(path));
    return paths;
}

// The traced sides go straight into one polyline per region (the first side's
// start, then every side's end), as the traced paths would give them.
std::vector<Path> vectorize_image(const Image &image, double tolerance)
{
    const std::vector<int32_t> labels = segment_regions(image);
    struct Traced
    {
        Color color;
        std::vector<Point> polyline;
    };
    // Regions are numbered from 0 without gaps.
    std::vector<Traced> byLabel(
        labels.empty() ? 0 : static_cast<size_t>(*std::max_element(labels.begin(), labels.end()) + 1));
    forEachRegionSide(image, labels, [&](int32_t label, size_t pixel, const Point &from, const Point &to) {
        Traced &traced = byLabel[static_cast<size_t>(label)];
        traced.color = image.pixels[pixel];
        if (traced.polyline.empty())
            traced.polyline.push_back(from);
        traced.polyline.push_back(to);
    });
    std::vector<Path> result;
    for (const Traced &traced : byLabel) {
        if (traced.polyline.empty())
            continue;
        Path path;
        path.segments = catmull_rom_to_beziers(simplify_polyline(traced.polyline, tolerance));
        path.color = traced.color;
        path.stroke_width = kTracedWidth;
        result.push_back(std::move(path));
    }
    return result;
}

Image render_paths_to_image(
    const std::vector<Path> &paths, int32_t width, int32_t height, const RasterConfig &config)
{
    Image image {width, height, {}};
    if (width < 1 || height < 1)
        return image;
    image.pixels.assign(static_cast<size_t>(width) * height, config.background);
    for (const Path &path : paths) {
        if (path.segments.empty())
            continue;
        double radius = path.stroke_width * config.scale * 0.5;
        if (!(radius >= 0.5))
            radius = 0.5;
        for (const BezierSegment &segment : path.segments) {
            const Point a {segment.start.x * config.scale, segment.start.y * config.scale};
            const Point b {segment.end.x * config.scale, segment.end.y * config.scale};
            drawChord(image, a, b, radius, path.color);
        }
    }
    return image;
}

}  // namespace tracewright
