#include "gcodecore/svg/SvgImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isGradient(const NSVGpaint &paint)
{
    return paint.type == NSVG_PAINT_LINEAR_GRADIENT || paint.type == NSVG_PAINT_RADIAL_GRADIENT;
}

void widenAxisByCubic(double p0, double p1, double p2, double p3, float &low, float &high)
{
    const auto consider = [&](double value) {
        low = std::min(low, static_cast<float>(value));
        high = std::max(high, static_cast<float>(value));
    };
    const auto considerRoot = [&](double t) {
        if (!(t > 1e-12 && t < 0.999999999999))
            return;
        const double u = 1.0 - t;
        consider(u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3);
    };
    consider(p0);
    consider(p3);
    const double a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
    const double b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
    const double c = 3.0 * p1 - 3.0 * p0;
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            considerRoot(-c / b);
        return;
    }
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant <= 1e-12)
        return;
    const double root = std::sqrt(discriminant);
    considerRoot((-b + root) / (2.0 * a));
    considerRoot((-b - root) / (2.0 * a));
}

}  // namespace

NSVGshape *nsvgAllocShape()
{
    return static_cast<NSVGshape *>(std::calloc(1, sizeof(NSVGshape)));
}

NSVGpath *nsvgAllocPath(int32_t npts)
{
    if (npts < 0)
        return nullptr;
    // One block: the record, then its points (a parse makes hundreds of
    // thousands of paths, and each allocation counts).
    const size_t bytes = sizeof(NSVGpath) + static_cast<size_t>(npts) * 2 * sizeof(float);
    auto *path = static_cast<NSVGpath *>(std::calloc(1, bytes));
    if (!path)
        return nullptr;
    path->pts = reinterpret_cast<float *>(path + 1);
    path->npts = npts;
    return path;
}

NSVGgradient *nsvgAllocGradient(int32_t nstops)
{
    if (nstops < 0)
        return nullptr;
    const size_t extra = nstops > 1 ? static_cast<size_t>(nstops - 1) * sizeof(NSVGgradientStop) : 0;
    auto *gradient = static_cast<NSVGgradient *>(std::calloc(1, sizeof(NSVGgradient) + extra));
    if (gradient)
        gradient->nstops = nstops;
    return gradient;
}

void nsvgWidenByCubic(float *box, const float *segment)
{
    const float *c = segment;
    widenAxisByCubic(c[0], c[2], c[4], c[6], box[0], box[2]);
    widenAxisByCubic(c[1], c[3], c[5], c[7], box[1], box[3]);
}

void nsvgFreePaths(NSVGpath *path)
{
    while (path) {
        NSVGpath *next = path->next;
        std::free(path);
        path = next;
    }
}

void nsvgFreeShape(NSVGshape *shape)
{
    if (!shape)
        return;
    if (isGradient(shape->fill))
        std::free(shape->fill.gradient);
    if (isGradient(shape->stroke))
        std::free(shape->stroke.gradient);
    nsvgFreePaths(shape->paths);
    std::free(shape);
}

void nsvgDelete(NSVGimage *image)
{
    if (!image)
        return;
    NSVGshape *shape = image->shapes;
    while (shape) {
        NSVGshape *next = shape->next;
        nsvgFreeShape(shape);
        shape = next;
    }
    delete image;
}

std::string nsvgGroupName(const NSVGimage *image, int32_t id)
{
    if (!image)
        return "default";
    if (id < 0)
        return "root_" + std::to_string(~id);
    const auto found = image->groupNames.find(id);
    return found == image->groupNames.end() ? "default" : found->second;
}
