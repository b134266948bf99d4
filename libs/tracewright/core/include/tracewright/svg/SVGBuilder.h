#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// Writes paths as the library's SVG dialect: millimetre sizes, one Inkscape
// layer per colour and width (or one group in the given order), stroke
// attributes inherited from the layer where a path agrees with it, and every
// path tag as a "data-" attribute. The application inserts a layer of its own
// before the closing "</svg>", and the layers decide its tool assignment.
// Keeps no state between calls: builds may run on several threads.
class TRACEWRIGHT_API SVGBuilder
{
public:
    struct ExportConfig
    {
        bool preserve_order = false;
        bool include_metadata = true;
        bool debug_overlay = false;
        bool sort_by_luminance = true;
        std::string title;  // empty: "Untitled"
        int32_t opacity_percent = 60;  // not clamped
        std::string line_cap = "round";
        double document_width_mm = 210.0;
        double document_height_mm = 297.0;
        double margin_mm = 0.0;
        double content_width_mm = 0.0;  // 0 or less: the whole drawable width
        double content_height_mm = 0.0;  // 0 or less: the whole drawable height
        std::string version;  // the version attribute is left out when empty
    };

    SVGBuilder();
    ~SVGBuilder();
    SVGBuilder(const SVGBuilder &) = delete;
    SVGBuilder &operator=(const SVGBuilder &) = delete;

    std::string build(const std::vector<Path> &paths, const ExportConfig &config) const;

    // Accepted for callers that describe layers up front; the layers always
    // come from the paths handed to build, so these change nothing.
    void add_layer(const std::string &name, const Color &color, double stroke_width);
    void add_path(const Path &path, std::size_t layer_index);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tracewright
