#pragma once

#include <string>
#include <vector>

#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// An SVG group showing the control polygon of every cubic segment and a small
// legend, for checking curve fitting by eye.
class DebugOverlay
{
public:
    struct DebugInfo
    {
        bool show_control_points = false;
        bool show_curvature = false;
        bool show_legend = false;
    };

    // Empty when every flag is off.
    static std::string generate(const std::vector<Path> &paths, const DebugInfo &info);

    static std::string create_control_point_markers(const BezierSegment &segment);
    // No curvature drawing is made: always empty.
    static std::string create_curvature_visualization(const Path &path);
    static std::string create_legend();
};

}  // namespace tracewright
