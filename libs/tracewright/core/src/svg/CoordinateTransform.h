#pragma once

#include <string>

#include "tracewright/path/BezierSegment.h"
#include "tracewright/path/Point.h"

namespace tracewright {

// Maps path coordinates into SVG document coordinates by a scale per axis,
// optionally clamped into the document area. There is no offset.
class CoordinateTransform
{
public:
    struct Config
    {
        double source_width = 0.0;
        double source_height = 0.0;
        double svg_width = 0.0;
        double svg_height = 0.0;
        bool clamp_to_bounds = false;
    };

    explicit CoordinateTransform(const Config &config);

    Point transform_to_svg(const Point &point) const;
    BezierSegment transform_to_svg(const BezierSegment &segment) const;

    // "x,y" with one decimal each, of the point as given (untransformed).
    static std::string format_point(const Point &point);

    const Config &config() const { return config_; }

private:
    Config config_;
};

}  // namespace tracewright
