#pragma once

#include <vector>

#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// Removes every part of the paths' Bezier curves that lies inside the polygon
// (closed implicitly, even-odd) and returns the parts outside as new paths,
// split where a curve enters or leaves it. Each piece is thinned with
// `tolerance`, drawn as straight cubics and keeps its source's colour and
// width. Output follows input order, pieces in their order along the path.
TRACEWRIGHT_API std::vector<Path> erase_paths_with_polygon(
    const std::vector<Path> &paths, const std::vector<Point> &polygon, double tolerance);

}  // namespace tracewright
