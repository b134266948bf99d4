#pragma once

// Extraction with hidden-line removal: every stroke of a parsed image as
// polylines in machine millimetres, minus whatever a fill drawn later covers
// and, on request, whatever lies outside the drawable rectangle.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/svg/SvgImage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rvsvgcore {

struct ExtractedPath
{
    PointList pointList;  // a polyline of at least two points
    WorkingPath path;  // pointList is this element's position in the result
    int32_t group = 0;  // groupOf's value for the shape
};

struct ExtractionParams
{
    float tolerance = 0.05f;  // flattening tolerance of cubic segments, millimetres
    double scale = 1000.0;  // integer units per millimetre while clipping
    float clipMinX = 0.0f;
    float clipMinY = 0.0f;
    float clipMaxX = 0.0f;
    float clipMaxY = 0.0f;
    bool clipToRect = false;
};

using ShapeFilter = std::function<bool(const NSVGshape *)>;
using ShapeGroupOf = std::function<int32_t(const NSVGshape *)>;

// filter runs once per shape in list order, groupOf once per accepted shape
// right after it. transform: six floats with x' = t0·x + t2·y + t4 and
// y' = t1·x + t3·y + t5 (single precision); null means the identity.
// The result lists polylines in drawing order; the image is only read. A
// cancelled extraction returns nothing. `clippedLength`, when given, receives
// the visible stroke length (millimetres) that the clip rectangle cut away.
std::vector<ExtractedPath> extractShapes(const NSVGimage &image, const ShapeFilter &filter,
    const ShapeGroupOf &groupOf, const float *transform, const ExtractionParams &params,
    const CancelFlag *cancel = nullptr, double *clippedLength = nullptr);

}  // namespace rvsvgcore
