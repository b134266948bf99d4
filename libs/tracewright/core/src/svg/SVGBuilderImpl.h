#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "svg/CoordinateTransform.h"
#include "svg/LayerManager.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"
#include "tracewright/svg/SVGBuilder.h"

namespace tracewright {

namespace svg {

// The path element of one layer member with its path data: the short form
// when it agrees with its layer in colour (alpha aside), width (within 0.01)
// and opacity and carries no tags, else the long form.
std::string layer_member_element(
    const Path &path, const std::string &data, const LayerManager::LayerGroup &layer);
// The same element appended to `out`.
void append_layer_member(
    std::string &out, const Path &path, std::string_view data, const LayerManager::LayerGroup &layer);

}  // namespace svg

// The writing steps of SVGBuilder. It has no state: every step writes into the
// text handed to it, so one builder serves any number of concurrent builds.
class SVGBuilder::Impl
{
public:
    std::string build(const std::vector<Path> &paths, const ExportConfig &config) const;
    std::string build_with_layout(const ColorGrid &grid, const ExportConfig &export_config,
        const PageConfig &page, RenderMode mode, const HatchConfig &hatch, const PixelConfig &pixel) const;

private:
    using Cells = std::vector<std::pair<int, int>>;  // (column, row)

    // The XML declaration and generator comment that open both dialects.
    static void write_prologue(std::string &out);
    static void write_root_open(
        std::string &out, const std::string &width, const std::string &height, const std::string &version);

    void write_metadata_with_settings(std::string &out, const ExportConfig &export_config,
        const PageConfig &page, RenderMode mode, int rows, int columns) const;
    void write_svg_open_with_dimensions(
        std::string &out, double width_mm, double height_mm, const std::string &version) const;
    void write_pixel_fill_layers(std::string &out, const ColorGrid &grid, const PageConfig &page,
        const PixelConfig &pixel, const HatchConfig &hatch, double cell_width, double cell_height,
        const ExportConfig &export_config) const;
    void write_hatching_layers(std::string &out, const ColorGrid &grid, const PageConfig &page,
        const HatchConfig &hatch, double cell_width, double cell_height,
        const ExportConfig &export_config) const;
    void write_vertical_hatch_lines(std::string &out, const Cells &cells, const std::string &key,
        const PageConfig &page, const HatchConfig &hatch, double cell_width, double cell_height) const;
    void write_horizontal_hatch_lines(std::string &out, const Cells &cells, const std::string &key,
        const PageConfig &page, const HatchConfig &hatch, double cell_width, double cell_height) const;
    void write_vertical_line(std::string &out, int column, int first_row, int last_row,
        const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
        double cell_height) const;
    void write_horizontal_line(std::string &out, int first_column, int last_column, int row,
        const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
        double cell_height) const;
    std::string get_color_name(const Color &color) const;

    void write_metadata(std::string &out, const ExportConfig &config) const;
    void write_svg_open(std::string &out, const ExportConfig &config) const;
    void write_preserved_order_paths(std::string &out, const std::vector<Path> &paths,
        const ExportConfig &config, const CoordinateTransform &transform) const;
    void write_layered_paths(std::string &out, const std::vector<Path> &paths,
        const std::vector<LayerManager::LayerGroup> &layers, const ExportConfig &config,
        const CoordinateTransform &transform) const;
    void write_debug_overlay(std::string &out, const std::vector<Path> &paths) const;
    void append_path_data_from_points(
        std::string &data, const std::vector<Point> &points, const CoordinateTransform &transform) const;

    // Replaces `data` by the path data of the points when there are any, else
    // of the Bezier segments; empty for neither.
    void path_data_of(std::string &data, const Path &path, const CoordinateTransform &transform) const;

    // The layers the layered form writes, in order.
    static std::vector<LayerManager::LayerGroup> layers_of(
        const std::vector<Path> &paths, const ExportConfig &config);
    // An estimate from above of the length of the paths' part of the text
    // (the layers' or group's elements and the paths' own), so the text can
    // be reserved once; 0 when none can be given. A text that outgrows it
    // (a layer of an absurd width) just grows.
    static std::size_t paths_text_bound(const std::vector<Path> &paths, std::size_t layer_count,
        const ExportConfig &config, const CoordinateTransform &transform);
};

}  // namespace tracewright
