#pragma once

#include <string>
#include <vector>

#include "tracewright/path/BezierSegment.h"

namespace tracewright {

// The segments of an SVG path's "d" text, every command as cubics: lines with
// controls at the thirds, quadratics raised, arcs in pieces of at most a
// quarter turn. Sub-paths are not kept apart. A command with too few
// parameters is skipped; a parameter that is no number throws
// std::invalid_argument (std::out_of_range beyond the double range).
std::vector<BezierSegment> parse_path_data(const std::string &data);

}  // namespace tracewright
