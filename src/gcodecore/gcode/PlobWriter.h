#pragma once

// The plot-object ("plob") file: an SVG for pen-plotter software holding only
// flattened polylines in inches, one Inkscape layer per run of shapes of one
// layer, and a plot-data element with the options the plotter software uses.

#include "gcodecore/svg/SvgImage.h"

#include <cstdint>
#include <string>

namespace rvsvgcore {

struct PlobOptions
{
    float tolerance = 0.1f;  // flattening tolerance in the image's unit
    int32_t maxDepth = 8;  // flattening depth limit
    std::string units = "mm";  // unit of the image's numbers: "mm" or "px" become inches
};

// The plot-data element's attribute values.
struct PlotData
{
    std::string application;
    std::string model = "8";
    int32_t handling = 1;
    int32_t hiding = 0;
    int32_t layer = -1;
    int32_t optim = 0;
    int32_t autoRotate = 1;
    int32_t row = 0;
    std::string randSeed = "1";
    int32_t randStart = 0;
    int32_t pauseDist = -1;
    int32_t pauseRef = -1;
    int32_t pauseWarn = 0;
};

// The namespace of the plot-data vocabulary (prefix "vx").
inline constexpr const char *kPlotDataNamespace = "http://www.rivvel.com/namespaces/plotdata";

// The whole file as UTF-8 text with line feeds. Reports no errors of its own;
// allocation failure propagates.
std::string generatePlob(const NSVGimage &image, const PlobOptions &options, const PlotData &plotData);

}  // namespace rvsvgcore
