/*
 * Builds a second image whose points have gone through an affine matrix, leaving the source as it
 * is. nsvgTransformedCopy walks the shapes, transformedShape the paths of each and transformedPath
 * their points, so both lists keep their order. A failed allocation comes back up as null, and the
 * shape and image levels free what they had built.
 */
#include "gcodecore/svg/SvgImageCopy.h"

#include <memory>
#include <new>

namespace rvsvgcore {

namespace {

struct ImageDelete
{
    void operator()(NSVGimage *image) const { nsvgDelete(image); }
};
using ImagePtr = std::unique_ptr<NSVGimage, ImageDelete>;

// The path's points moved by the matrix; its bounds and end point stay zero.
NSVGpath *transformedPath(const NSVGpath &source, const AffineMatrix &m)
{
    NSVGpath *path = nsvgAllocPath(source.npts);
    if (!path)
        return nullptr;
    for (int32_t i = 0; i < source.npts; ++i) {
        const auto [x, y] = m.apply(source.pts[i * 2], source.pts[i * 2 + 1]);
        path->pts[i * 2] = static_cast<float>(x);
        path->pts[i * 2 + 1] = static_cast<float>(y);
    }
    return path;
}

NSVGshape *transformedShape(const NSVGshape &source, const AffineMatrix &m)
{
    NSVGshape *shape = nsvgAllocShape();
    if (!shape)
        return nullptr;
    shape->layerId = source.layerId;
    shape->groupNumber = source.groupNumber;
    shape->visible = source.visible;
    // tail is the link to fill next: first the shape's paths field, then the next field of the
    // path just made.
    NSVGpath **tail = &shape->paths;
    for (const NSVGpath *path = source.paths; path; path = path->next) {
        *tail = transformedPath(*path, m);
        // The failed link holds null, so the chain of paths made before it is properly ended when
        // the shape is freed.
        if (!*tail) {
            nsvgFreeShape(shape);
            return nullptr;
        }
        tail = &(*tail)->next;
    }
    return shape;
}

}  // namespace

NSVGimage *nsvgTransformedCopy(
    const NSVGimage *image, const AffineMatrix &matrix, double width, double height)
{
    if (!image)
        return nullptr;
    // The empty braces zero the list head and the count, so an early return can hand a half-built
    // image to nsvgDelete.
    ImagePtr copy(new (std::nothrow) NSVGimage {});
    if (!copy)
        return nullptr;
    copy->width = static_cast<float>(width);
    copy->height = static_cast<float>(height);
    copy->strokeColors = image->strokeColors;
    copy->groupNumbers = image->groupNumbers;
    copy->layerIds = image->layerIds;
    // Copying the map allocates and may throw, while callers expect null when memory runs out.
    try {
        copy->groupNames = image->groupNames;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    NSVGshape **tail = &copy->shapes;
    for (const NSVGshape *shape = image->shapes; shape; shape = shape->next) {
        *tail = transformedShape(*shape, matrix);
        if (!*tail)
            return nullptr;
        tail = &(*tail)->next;
        ++copy->shapeCount;
    }
    return copy.release();
}

void nsvgDeleteIfAny(NSVGimage *image)
{
    if (image)
        nsvgDelete(image);
}

}  // namespace rvsvgcore
