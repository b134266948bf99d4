/*
 * Chains calls to assemble an image: shape() links a new shape at the end of the image's list,
 * path() adds a point list to the shape added last, and take() hands the image over. A shape
 * therefore has to come before its paths, and path() throws if there is none. The builder's tail
 * and last-shape pointers point into the image, so nothing may be added after take().
 */
#pragma once

// Parsed images put together by hand, so the numbers a test expects don't
// depend on the parser's unit conversion.

#include "SvgTestSupport.h"

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

namespace svgtest {

class ImageBuilder
{
public:
    ImageBuilder(float width, float height)
        : image_(new rvsvgcore::NSVGimage {})
    {
        image_->width = width;
        image_->height = height;
        // The sets exist but stay empty: shape() does not record its layer or group number in
        // them.
        image_->strokeColors = std::make_shared<std::set<int32_t>>();
        image_->groupNumbers = std::make_shared<std::set<int32_t>>();
        image_->layerIds = std::make_shared<std::set<int32_t>>();
    }

    ImageBuilder &layerName(int32_t layerId, std::string name)
    {
        image_->groupNames[layerId] = std::move(name);
        return *this;
    }

    // Appends a shape; the paths that follow go into it.
    ImageBuilder &shape(int32_t layerId, uint8_t visible = 1, int32_t groupNumber = 0)
    {
        rvsvgcore::NSVGshape *shape = rvsvgcore::nsvgAllocShape();
        if (!shape)
            throw std::bad_alloc();
        shape->layerId = layerId;
        shape->groupNumber = groupNumber;
        shape->visible = visible;
        *shapeTail_ = shape;
        // Holding the address of the last next pointer lets the first shape and later ones be
        // linked in the same way.
        shapeTail_ = &shape->next;
        lastShape_ = shape;
        ++image_->shapeCount;
        return *this;
    }

    ImageBuilder &path(std::initializer_list<Point> points)
    {
        if (!lastShape_)
            throw std::logic_error("path before shape");
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(static_cast<int32_t>(points.size()));
        if (!path)
            throw std::bad_alloc();
        int index = 0;
        for (const Point &point : points) {
            path->pts[index * 2] = point.x;
            path->pts[index * 2 + 1] = point.y;
            ++index;
        }
        rvsvgcore::NSVGpath **tail = &lastShape_->paths;
        while (*tail)
            tail = &(*tail)->next;
        *tail = path;
        lastShape_->lastPath = path;
        return *this;
    }

    // Nothing here derives the bounds from the points, so a test that needs them has to set them
    // itself.
    ImageBuilder &bounds(float minX, float minY, float maxX, float maxY)
    {
        image_->bounds[0] = minX;
        image_->bounds[1] = minY;
        image_->bounds[2] = maxX;
        image_->bounds[3] = maxY;
        return *this;
    }

    rvsvgcore::NSVGimage &image() { return *image_; }
    ImagePtr take() { return std::move(image_); }

private:
    ImagePtr image_;
    // Has to be declared after image_: members are initialised in declaration order, and this one
    // reads image_.
    rvsvgcore::NSVGshape **shapeTail_ = &image_->shapes;
    rvsvgcore::NSVGshape *lastShape_ = nullptr;
};

}  // namespace svgtest
