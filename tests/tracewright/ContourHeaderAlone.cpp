// Compiles the contour header with nothing included before it.
#include "tracewright/image/contour.h"

std::vector<std::string> contourHeaderAloneUse()
{
    return tracewright::image::ContourExtractor::to_svg_paths({}, 1.0);
}
