/*
 * Turns an SVG drawing of a signature into path text measured from its left edge and its baseline,
 * with the height above the baseline as the unit. svgToSignature parses a copy of the text,
 * collects the cubic chains, samples them, estimates the baseline from the samples and writes the
 * path; a step without a usable result ends the run with a message. In the image y grows
 * downwards, so the lowest points of the writing are maxima of y, while the output has y growing
 * upwards.
 */
#include "gcodecore/svg/Signature.h"

#include "base/NumberText.h"
#include "gcodecore/svg/SvgParseContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>

namespace rvsvgcore {

namespace {

struct ImageDelete
{
    void operator()(NSVGimage *image) const { nsvgDelete(image); }
};
using ImagePtr = std::unique_ptr<NSVGimage, ImageDelete>;

// P0, then C1, C2, P1 of every cubic segment.
using SignaturePath = std::vector<SignaturePoint>;

SignatureOutline failure(const char *error)
{
    SignatureOutline outline;
    outline.error = error;
    return outline;
}

SignaturePoint pointAt(const NSVGpath &path, int32_t index)
{
    // index counts points; the array holds x and y in turn.
    return {path.pts[index * 2], path.pts[index * 2 + 1]};
}

// Every shape counts, whatever its paint: a signature may be drawn as filled outlines.
std::vector<SignaturePath> usablePaths(const NSVGimage &image)
{
    std::vector<SignaturePath> paths;
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next) {
        for (const NSVGpath *path = shape->paths; path; path = path->next) {
            // Four points make the smallest chain, a single cubic segment.
            if (!path->pts || path->npts <= 3)
                continue;
            SignaturePath points {pointAt(*path, 0)};
            // last is the end point of a segment. With 8 points it takes 3 and 6, and point 7,
            // which completes no segment, is left out, so the size is always 3n + 1.
            for (int32_t last = 3; last < path->npts; last += 3) {
                for (int32_t index = last - 2; index <= last; ++index)
                    points.push_back(pointAt(*path, index));
            }
            paths.push_back(std::move(points));
        }
    }
    return paths;
}

SignaturePoint weighted(const SignaturePoint &p0, const SignaturePoint &c1, const SignaturePoint &c2,
    const SignaturePoint &p1, double w0, double w1, double w2, double w3, double divisor)
{
    return {(w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p1.x) / divisor,
        (w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p1.y) / divisor};
}

// Each segment at t = 0, 1/4, 1/2 and 3/4, then the path's end point.
std::vector<SignaturePoint> samplePaths(const std::vector<SignaturePath> &paths)
{
    std::vector<SignaturePoint> samples;
    for (const SignaturePath &path : paths) {
        // The end point isn't added per segment, since the next one adds it as its start: one
        // segment gives 5 samples, two give 9.
        for (std::size_t i = 0; i + 3 < path.size(); i += 3) {
            const auto &p0 = path[i];
            const auto &c1 = path[i + 1];
            const auto &c2 = path[i + 2];
            const auto &p1 = path[i + 3];
            samples.push_back(p0);
            // The weights are the cubic Bernstein values over a common divisor. At t = 1/4 they
            // are 27/64, 27/64, 9/64 and 1/64.
            samples.push_back(weighted(p0, c1, c2, p1, 27, 27, 9, 1, 64));
            samples.push_back(weighted(p0, c1, c2, p1, 1, 3, 3, 1, 8));
            samples.push_back(weighted(p0, c1, c2, p1, 1, 9, 27, 27, 64));
        }
        samples.push_back(path.back());
    }
    return samples;
}

// Nearest y before (step -1) or after (step +1) the sample that differs from its own.
std::optional<double> differingNeighbour(
    const std::vector<SignaturePoint> &samples, std::ptrdiff_t i, std::ptrdiff_t step)
{
    const double y = samples[i].y;
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    // The index is signed so that the walk backwards can reach -1 and stop.
    for (std::ptrdiff_t j = i + step; j >= 0 && j < count; j += step) {
        // Equal values are skipped, so a flat stretch is judged by what lies on either side of it.
        if (samples[j].y != y)
            return samples[j].y;
    }
    return std::nullopt;
}

// Local maxima of y; a flat top of k equal samples gives k entries.
std::vector<double> localLowestPoints(const std::vector<SignaturePoint> &samples)
{
    std::vector<double> maxima;
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    // The first and last samples lack a neighbour on one side and can't be maxima. For y = 1, 3,
    // 3, 2 both 3s are added, which gives flat bottoms more weight in the clustering.
    for (std::ptrdiff_t i = 1; i + 1 < count; ++i) {
        const auto before = differingNeighbour(samples, i, -1);
        if (!before)
            continue;
        const auto after = differingNeighbour(samples, i, +1);
        if (!after)
            continue;
        const double y = samples[i].y;
        if (y > *before && y > *after)
            maxima.push_back(y);
    }
    return maxima;
}

void appendNumber(std::string &out, double value)
{
    rv::base::appendGeneral(out, 6, value);
    out += ' ';
}

// s scales the height from the top to the baseline to 1.
std::string pathData(
    const std::vector<SignaturePath> &paths, const SignatureBox &box, double baseline, double s)
{
    std::string data;
    const auto appendPoint = [&](const SignaturePoint &point) {
        appendNumber(data, (point.x - box.minX) * s);
        // Flips y. With the top at 10, the baseline at 30 and s = 0.05, the top becomes 1, the
        // baseline 0, and a descender at 34 becomes -0.2.
        appendNumber(data, (baseline - point.y) * s);
    };
    for (const SignaturePath &path : paths) {
        data += "M ";
        appendPoint(path.front());
        for (std::size_t i = 1; i + 2 < path.size(); i += 3) {
            data += "C ";
            appendPoint(path[i]);
            appendPoint(path[i + 1]);
            appendPoint(path[i + 2]);
        }
    }
    return data;
}

ImagePtr parsePrivateCopy(std::string_view svgText, SvgTextParser parse)
{
    try {
        // The parser takes a writable buffer, so it gets a copy and the caller's text stays
        // untouched. Running out of memory ends as a failed parse.
        std::string text(svgText);
        return ImagePtr(parse(text.data(), "mm", 96.0f));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

}  // namespace

NSVGimage *parseSignatureSvg(char *text, const char *units, float dpi)
{
    svgparse::ParseSettings settings;
    // Lets outlines without fill or stroke through, since usablePaths counts shapes whatever their
    // paint.
    settings.keepUnpaintedShapes = true;
    return svgparse::parseWith(text, units, dpi, settings);
}

SignatureOutline svgToSignature(std::string_view svgText, SvgTextParser parse)
{
    if (svgText.empty())
        return failure("Empty SVG input");
    const ImagePtr image = parsePrivateCopy(svgText, parse);
    if (!image)
        return failure("Could not parse SVG");
    if (!image->shapes)
        return failure("No plottable vector content");
    const std::vector<SignaturePath> paths = usablePaths(*image);
    if (paths.empty())
        return failure("No usable signature path");
    const SignatureBox box {image->bounds[0], image->bounds[1], image->bounds[2], image->bounds[3]};
    const double baseline = signaturePercentile(samplePaths(paths), box);
    // Must come before the division below: a baseline at or above the top would give an infinite
    // or negative scale.
    if (baseline - box.minY <= 0.0 || box.maxX - box.minX <= 0.0)
        return failure("Degenerate signature");
    const double s = 1.0 / (baseline - box.minY);
    SignatureOutline outline;
    outline.ok = true;
    outline.pathData = pathData(paths, box, baseline, s);
    // The width in the same unit as the path: 60 wide with s = 0.05 gives 3.
    outline.aspect = (box.maxX - box.minX) * s;
    return outline;
}

double signaturePercentile(const std::vector<SignaturePoint> &samples, const SignatureBox &box)
{
    const double height = box.maxY - box.minY;
    // One fifth of the height above the bottom: a box from 0 to 50 gives 40. Used when there are
    // too few low points to go by.
    const double fallback = box.maxY - 0.2 * height;
    if (samples.size() < 3)
        return fallback;
    const std::vector<double> maxima = localLowestPoints(samples);
    if (maxima.size() <= 2)
        return fallback;
    const double tolerance = 0.1 * height;
    std::size_t best = 0;
    double result = fallback;
    // Each maximum in turn is the centre of a window reaching a tenth of the height both ways, and
    // the fullest window gives the baseline. With height 100 and maxima 70, 72, 71 and 95, the
    // first three cluster and give 71; the descender at 95 has no say.
    for (const double b : maxima) {
        std::vector<double> cluster;
        for (const double c : maxima) {
            if (std::fabs(c - b) <= tolerance)
                cluster.push_back(c);
        }
        // On a tie, the cluster found first stays.
        if (cluster.size() <= best)
            continue;
        std::sort(cluster.begin(), cluster.end());
        // The median, or the larger of the middle two for an even count.
        result = cluster[cluster.size() / 2];
        best = cluster.size();
    }
    // A best of 1 means that no two maxima lie close together, so there is no common line to take.
    return best < 2 ? fallback : result;
}

}  // namespace rvsvgcore
