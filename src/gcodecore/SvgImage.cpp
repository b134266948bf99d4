/*
 * Allocates and frees the records of a parsed SVG image and names its groups. An image owns a
 * linked list of shapes, and a shape owns its paths and its gradients, so a gradient must not be
 * shared between shapes or between fill and stroke.
 */
#include "gcodecore/SvgImage.h"

#include <cstdlib>
#include <string>

namespace {

bool isGradient(const NSVGpaint &paint)
{
    return paint.type == NSVG_PAINT_LINEAR_GRADIENT || paint.type == NSVG_PAINT_RADIAL_GRADIENT;
}

}  // namespace

NSVGshape *nsvgAllocShape()
{
    // Zeroed memory means null links and no paths; it must be released with free, as nsvgFreeShape
    // does.
    return static_cast<NSVGshape *>(std::calloc(1, sizeof(NSVGshape)));
}

NSVGpath *nsvgAllocPath(int32_t npts)
{
    // Checked before the cast to size_t, which would turn a negative count into a huge size.
    if (npts < 0)
        return nullptr;
    // One block: the record, then its points (a parse makes hundreds of
    // thousands of paths, and each allocation counts).
    const size_t bytes = sizeof(NSVGpath) + static_cast<size_t>(npts) * 2 * sizeof(float);
    auto *path = static_cast<NSVGpath *>(std::calloc(1, bytes));
    if (!path)
        return nullptr;
    // The points lie right behind the record, so they go with it in one free and must never be
    // freed by themselves. Four points take eight floats.
    path->pts = reinterpret_cast<float *>(path + 1);
    path->npts = npts;
    return path;
}

NSVGgradient *nsvgAllocGradient(int32_t nstops)
{
    if (nstops < 0)
        return nullptr;
    // The record already has room for one stop, so three stops need space for two more, and zero
    // or one need none.
    const size_t extra = nstops > 1 ? static_cast<size_t>(nstops - 1) * sizeof(NSVGgradientStop) : 0;
    auto *gradient = static_cast<NSVGgradient *>(std::calloc(1, sizeof(NSVGgradient) + extra));
    if (gradient)
        gradient->nstops = nstops;
    return gradient;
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
    // Frees this shape alone; the caller must have saved shape->next beforehand.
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
    // The image is released with delete, unlike its shapes, so that the destructor of groupNames
    // runs.
    delete image;
}

std::string nsvgGroupName(const NSVGimage *image, int32_t id)
{
    if (!image)
        return "default";
    // Negative ids carry a root number as its complement: -1 gives "root_0" and -3 gives "root_2".
    if (id < 0)
        return "root_" + std::to_string(~id);
    const auto found = image->groupNames.find(id);
    return found == image->groupNames.end() ? "default" : found->second;
}
