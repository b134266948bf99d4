#pragma once

#include <map>
#include <string>

namespace rv::imagetool {

// What one pipeline run gives back; texts are UTF-8.
struct ConversionResult
{
    bool success = false;
    std::string svg;
    std::string error;
    std::string summary;
    // One SVG per brush width in mm, only when the run used several widths.
    std::map<double, std::string> brushSvgs;
};

}  // namespace rv::imagetool
