/*
 * Parses SVG text into an image that frees itself, then copies its linked shapes and paths into
 * vectors that tests can index. Those vectors keep list order but hold borrowed pointers, so the
 * ImagePtr must outlive them.
 */
#pragma once

#include "gcodecore/svg/SvgImage.h"

#include <memory>
#include <string>
#include <vector>

namespace svgtest {

struct ImageDelete
{
    void operator()(rvsvgcore::NSVGimage *image) const { rvsvgcore::nsvgDelete(image); }
};
using ImagePtr = std::unique_ptr<rvsvgcore::NSVGimage, ImageDelete>;

inline ImagePtr parse(const std::string &svg, const char *units = "px")
{
    return ImagePtr(rvsvgcore::nsvgParse(svg, units, 96.0f));
}

// The body inside a 100 by 100 pixel root whose view box keeps user units.
inline ImagePtr parseBody(const std::string &body)
{
    return parse(R"(<svg width="100" height="100" viewBox="0 0 100 100">)" + body + "</svg>");
}

inline std::vector<const rvsvgcore::NSVGshape *> shapesOf(const rvsvgcore::NSVGimage &image)
{
    std::vector<const rvsvgcore::NSVGshape *> list;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        list.push_back(shape);
    return list;
}

inline std::vector<const rvsvgcore::NSVGpath *> pathsOf(const rvsvgcore::NSVGshape &shape)
{
    std::vector<const rvsvgcore::NSVGpath *> list;
    for (const rvsvgcore::NSVGpath *path = shape.paths; path; path = path->next)
        list.push_back(path);
    return list;
}

struct Point
{
    float x, y;
};

inline Point pointOf(const rvsvgcore::NSVGpath &path, int index)
{
    // Coordinates are interleaved: index 2 reads pts[4] and pts[5]. The index is not checked.
    return {path.pts[index * 2], path.pts[index * 2 + 1]};
}

inline Point lastPointOf(const rvsvgcore::NSVGpath &path)
{
    // Needs a path with at least one point, since npts of 0 would ask for index -1.
    return pointOf(path, path.npts - 1);
}

}  // namespace svgtest
