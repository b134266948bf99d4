#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Point.h"
#include "tracewright/path/PointList.h"

namespace tracewright {

// One stroke: the unit every stage and writer hands along. Copies share the
// points until one side changes them and copy the rest; moves hand the storage
// over (lists of paths are reallocated often).
struct Path
{
    // A polyline; when not empty the writers draw it and ignore `segments`.
    PointList points;
    std::vector<BezierSegment> segments;
    Color color;
    double stroke_width = 0.0;  // millimetres
    // Free-form tags, written as "data-" attributes.
    std::map<std::string, std::string> metadata;
    float opacity = 1.0f;
    // Water strokes are grouped and ordered by this colour when it is set.
    Color sort_color;
    bool has_sort_color = false;
    // Order among layers of one colour: water washes carry −1 (before) or +1 (after).
    int32_t sort_order = 0;
};

}  // namespace tracewright
