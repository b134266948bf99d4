#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/export.h"
#include "tracewright/image/ColorGrid.h"
#include "tracewright/image/PaletteSource.h"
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

    // The colour-grid dialect: a grid laid out on a page in millimetres, one
    // rectangle per cell or one line per run of cells, one layer per colour.
    // Pure white cells are left out (hatching may include them).
    struct PageConfig
    {
        double width_mm = 210.0;
        double height_mm = 297.0;  // ignored when the aspect ratio is kept
        double margin_mm = 10.0;
        bool maintain_aspect_ratio = false;
    };

    struct HatchConfig
    {
        bool vertical = false;
        double line_inset_mm = 0.0;  // at both ends of a run
        bool include_white = false;
        double stroke_width_mm = 0.5;
        int32_t opacity_percent = 100;  // of rectangles and lines alike
    };

    struct PixelConfig
    {
        double corner_radius_percent = 0.0;  // of the shorter cell side, capped at 50
    };

    enum class RenderMode : int32_t {
        PIXEL_FILL = 0,
        HATCHING = 1,  // and any other value
    };

    // The grid's cell squares as paths of the main dialect. A template so that
    // build({}, config) still means an empty path list.
    template <typename Grid>
    requires std::same_as<Grid, ColorGrid> std::string build(const Grid &grid, const ExportConfig &config)
    const { return build_grid(grid, config); }

    // Empty text for an empty grid.
    std::string build_with_layout(const ColorGrid &grid, const ExportConfig &export_config,
        const PageConfig &page, RenderMode mode, const HatchConfig &hatch, const PixelConfig &pixel) const;

    // With `apply_palette` the grid is first dithered onto the palette of
    // `source` (an adaptive palette comes from the grid itself).
    std::string build_with_layout_and_palette(const ColorGrid &grid, const ExportConfig &export_config,
        const PageConfig &page, RenderMode mode, const HatchConfig &hatch, const PixelConfig &pixel,
        image::PaletteSource source, int color_count, bool apply_palette) const;

private:
    std::string build_grid(const ColorGrid &grid, const ExportConfig &config) const;

    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tracewright
