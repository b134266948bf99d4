// The colour-grid dialect of SVGBuilder: a grid laid out on a page.
#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "console/Console.h"
#include "svg/GridToPath.h"
#include "svg/SVGBuilderImpl.h"
#include "svg/SvgText.h"
#include "tracewright/image/PaletteManager.h"

namespace tracewright {

namespace {

// The cells of one colour, which end up in one SVG group. Alpha plays no part in the key, so cells
// that differ only in alpha land in the same layer.
struct ColorLayer
{
    std::string key;  // "#RRGGBB"
    Color color;  // opaque
    std::vector<std::pair<int, int>> cells;  // (column, row) in visiting order
};

// Tests for exact white and ignores alpha: (255, 255, 255, 0) counts as white, (254, 255, 255)
// does not.
bool pureWhite(const Color &c)
{
    return c.r == 255 && c.g == 255 && c.b == 255;
}

double luminance(const Color &c)
{
    return rv::base::luminance<double>(c.r, c.g, c.b);
}

// One layer per colour key in key order, or lightest first when sorted.
std::vector<ColorLayer> colorLayers(
    const ColorGrid &grid, int columns, bool includeWhite, bool sortByLuminance)
{
    // The ordered map makes the layer order depend on the key text and not on where a colour first
    // appears, so "#102030" comes before "#A00000" wherever their cells lie.
    std::map<std::string, ColorLayer> byKey;
    for (size_t y = 0; y < grid.size(); ++y) {
        // Rows may differ in length. With 3 columns, a row of 5 cells gives its first 3 and a row
        // of 2 gives both; cells past the last column would fall outside the page layout.
        const size_t width = std::min(grid[y].size(), static_cast<size_t>(columns));
        for (size_t x = 0; x < width; ++x) {
            const Color &c = grid[y][x];
            // Skipped white cells produce no layer at all, so the background shows through where
            // they lie.
            if (pureWhite(c) && !includeWhite)
                continue;
            const std::string key = svg::rgb_hex(c);
            ColorLayer &layer = byKey[key];
            // An empty cell list means that byKey[key] has just created the layer, so key and
            // colour are filled in once, on the first cell.
            if (layer.cells.empty()) {
                layer.key = key;
                layer.color = {c.r, c.g, c.b, 255};
            }
            layer.cells.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
    }
    std::vector<ColorLayer> layers;
    layers.reserve(byKey.size());
    for (auto &[key, layer] : byKey)
        layers.push_back(std::move(layer));
    if (sortByLuminance) {
        // Stable, so colours of equal luminance stay in key order and the same grid gives the same
        // document. The lightest layer is written first, which in SVG puts the darker ones on top
        // where strokes overlap.
        std::stable_sort(layers.begin(), layers.end(),
            [](const ColorLayer &a, const ColorLayer &b) { return luminance(a.color) > luminance(b.color); });
    }
    return layers;
}

// Opens a group that the caller has to close with "</g>". The inkscape attributes make the editor
// show the group as a named layer. The name enters the XML comment as it is, so it must not
// contain "--".
void writeLayerOpening(std::string &out, const std::string &name)
{
    out += "  <!-- " + name + " -->\n";
    out += "  <g ";
    svg::append_attribute(out, "id", "layer-" + name);
    out += " \n     ";
    svg::append_attribute(out, "inkscape:groupmode", "layer");
    out += " \n     ";
    svg::append_attribute(out, "inkscape:label", name);
    out += ">\n";
}

// Puts the separating space in front, so calls can follow directly on a tag name or on one
// another.
void writeAttribute(std::string &out, std::string_view name, const std::string &value)
{
    out += ' ';
    svg::append_attribute(out, name, value);
}

// (first, last) of every run of consecutive values in an ascending list.
std::vector<std::pair<int, int>> runsOf(std::vector<int> values)
{
    // The list is taken by value, so sorting leaves the caller's data alone. Traced on {5, 1, 2,
    // 3}: sorted to 1, 2, 3, 5, then 2 and 3 extend the run begun at 1, and 5 opens a new one,
    // giving (1, 3) and (5, 5). A repeated value would open a run of its own, but callers pass
    // each cell once.
    std::sort(values.begin(), values.end());
    std::vector<std::pair<int, int>> runs;
    for (const int v : values) {
        if (!runs.empty() && v == runs.back().second + 1)
            runs.back().second = v;
        else
            runs.emplace_back(v, v);
    }
    return runs;
}

// Shared by all builders in the process, so the message it guards appears once however many
// documents are exported.
std::once_flag horizontalLineMessage;

}  // namespace

// Takes the path route: the grid becomes filled paths and goes through build(), without page size,
// margin or colour layers.
std::string SVGBuilder::build_grid(const ColorGrid &grid, const ExportConfig &config) const
{
    return build(GridToPath::convert_grid(grid, GridToPath::RenderMode::PIXEL_FILL), config);
}

std::string SVGBuilder::build_with_layout(const ColorGrid &grid, const ExportConfig &export_config,
    const PageConfig &page, RenderMode mode, const HatchConfig &hatch, const PixelConfig &pixel) const
{
    return impl_->build_with_layout(grid, export_config, page, mode, hatch, pixel);
}

std::string SVGBuilder::build_with_layout_and_palette(const ColorGrid &grid,
    const ExportConfig &export_config, const PageConfig &page, RenderMode mode, const HatchConfig &hatch,
    const PixelConfig &pixel, image::PaletteSource source, int color_count, bool apply_palette) const
{
    // An empty grid bypasses the palette step and comes back as an empty string from the layout
    // step.
    if (!apply_palette || grid.empty())
        return impl_->build_with_layout(grid, export_config, page, mode, hatch, pixel);
    const std::vector<Color> palette = image::PaletteManager::getPalette(source, color_count, &grid);
    // Dithering has to come before the layout, because layers are formed per distinct colour:
    // reducing the cells to palette colours first is what keeps the number of layers down. The
    // caller's grid is not changed.
    const ColorGrid dithered = image::PaletteManager::applyFloydSteinbergDithering(grid, palette);
    return impl_->build_with_layout(dithered, export_config, page, mode, hatch, pixel);
}

// Emits the document strictly in order: prologue, optional metadata comment, svg element, layers,
// closing tag. Each writer appends to the same string, so their order here is the order in the
// file. An empty grid gives an empty string, not an empty document.
std::string SVGBuilder::Impl::build_with_layout(const ColorGrid &grid, const ExportConfig &export_config,
    const PageConfig &page, RenderMode mode, const HatchConfig &hatch, const PixelConfig &pixel) const
{
    if (grid.empty())
        return {};
    const int rows = static_cast<int>(grid.size());
    // The first row sets the column count for the whole layout; the other rows are cut to it when
    // the layers are gathered.
    const int columns = static_cast<int>(grid.front().size());
    const double pageWidth = page.width_mm;
    // With the aspect ratio kept, page.height_mm is ignored: a width of 210 mm with 50 rows and
    // 100 columns gives 105 mm. The product starts with a double, so no integer division takes
    // place.
    const double pageHeight = page.maintain_aspect_ratio ? pageWidth * rows / columns : page.height_mm;

    std::string out;
    write_prologue(out);
    if (export_config.include_metadata)
        write_metadata_with_settings(out, export_config, page, mode, rows, columns);
    write_svg_open_with_dimensions(out, pageWidth, pageHeight, export_config.version);
    // The margin comes off both sides before dividing: a 210 mm page with 10 mm margins and 100
    // columns has cells 1.9 mm wide.
    const double cellWidth = (pageWidth - 2 * page.margin_mm) / columns;
    const double cellHeight = (pageHeight - 2 * page.margin_mm) / rows;
    if (mode == RenderMode::PIXEL_FILL)
        write_pixel_fill_layers(out, grid, page, pixel, hatch, cellWidth, cellHeight, export_config);
    else
        write_hatching_layers(out, grid, page, hatch, cellWidth, cellHeight, export_config);
    out += "</svg>";
    return out;
}

// Writes the settings as one XML comment ahead of the svg element, so they have no effect on the
// drawing. The date line is left out when no local time text is available.
void SVGBuilder::Impl::write_metadata_with_settings(std::string &out, const ExportConfig &export_config,
    const PageConfig &page, RenderMode mode, int rows, int columns) const
{
    out += "<!-- \n";
    out += "Rivvel Vexel Export\n";
    const std::string time = svg::local_time_text("%Y-%m-%d %H:%M:%S");
    if (!time.empty())
        out += "Date: " + time + '\n';
    // The title is free text inside a comment, so it goes through comment_safe to keep it from
    // ending the comment early.
    out += "Title: "
        + (export_config.title.empty() ? std::string("Untitled") : svg::comment_safe(export_config.title))
        + '\n';
    out += "Original Image: " + rv::base::formatInteger(columns) + "\u00D7" + rv::base::formatInteger(rows)
        + " cells\n";
    out += std::string("Render Mode: ") + (mode == RenderMode::PIXEL_FILL ? "Pixel Fill" : "Hatching") + '\n';
    out += "Page Size: " + rv::base::formatFixedDecimals(1, page.width_mm)
        + "mm width, Margin: " + rv::base::formatFixedDecimals(1, page.margin_mm) + "mm\n";
    out += "-->\n";
}

// Draws one rectangle per cell, grouped by colour. The fill opacity is read from the hatch
// settings, so changing them affects this mode too.
void SVGBuilder::Impl::write_pixel_fill_layers(std::string &out, const ColorGrid &grid,
    const PageConfig &page, const PixelConfig &pixel, const HatchConfig &hatch, double cell_width,
    double cell_height, const ExportConfig &export_config) const
{
    console::write_err("[SVGBuilder] write_pixel_fill_layers: opacity_percent = "
        + rv::base::formatInteger(hatch.opacity_percent));
    const int columns = static_cast<int>(grid.front().size());
    const double shorterSide = std::min(cell_width, cell_height);
    const bool rounded = pixel.corner_radius_percent > 0;
    // The percentage is capped at 50, where the radius is half the shorter side and the ends are
    // fully round. For a cell of 2 by 1.5 mm, a setting of 80 counts as 50 and gives 0.750. This
    // text and the ones below are the same for each cell, so they are formatted once, outside the
    // loops.
    const std::string radius
        = rv::base::formatFixedDecimals(3, std::min(pixel.corner_radius_percent, 50.0) * shorterSide / 100.0);
    // The outline scales with the cell, at 5 percent of the shorter side: 2 mm gives 0.10.
    const std::string outline = rv::base::formatFixedDecimals(2, 0.05 * shorterSide);
    const std::string opacity = rv::base::formatFixedDecimals(2, hatch.opacity_percent / 100.0);
    const std::string width = rv::base::formatFixedDecimals(3, cell_width);
    const std::string height = rv::base::formatFixedDecimals(3, cell_height);
    // White cells are left out here whatever hatch.include_white says; that setting acts on
    // hatching only.
    for (const ColorLayer &layer : colorLayers(grid, columns, false, export_config.sort_by_luminance)) {
        const std::string name = get_color_name(layer.color);
        writeLayerOpening(out, name);
        for (const auto &[x, y] : layer.cells) {
            out += "    <rect";
            // The margin shifts the grid into the page: column 3 with cells 1.9 mm wide and a 10
            // mm margin starts at 15.700.
            writeAttribute(out, "x", rv::base::formatFixedDecimals(3, x * cell_width + page.margin_mm));
            writeAttribute(out, "y", rv::base::formatFixedDecimals(3, y * cell_height + page.margin_mm));
            writeAttribute(out, "width", width);
            writeAttribute(out, "height", height);
            if (rounded) {
                writeAttribute(out, "rx", radius);
                writeAttribute(out, "ry", radius);
            }
            writeAttribute(out, "fill", layer.key);
            writeAttribute(out, "fill-opacity", opacity);
            writeAttribute(out, "stroke", "#222");
            writeAttribute(out, "stroke-width", outline);
            out += "/>\n";
        }
        out += "  </g>\n";
    }
}

void SVGBuilder::Impl::write_hatching_layers(std::string &out, const ColorGrid &grid, const PageConfig &page,
    const HatchConfig &hatch, double cell_width, double cell_height, const ExportConfig &export_config) const
{
    const int columns = static_cast<int>(grid.front().size());
    for (const ColorLayer &layer :
        colorLayers(grid, columns, hatch.include_white, export_config.sort_by_luminance)) {
        writeLayerOpening(out, get_color_name(layer.color));
        if (hatch.vertical)
            write_vertical_hatch_lines(out, layer.cells, layer.key, page, hatch, cell_width, cell_height);
        else
            write_horizontal_hatch_lines(out, layer.cells, layer.key, page, hatch, cell_width, cell_height);
        out += "  </g>\n";
    }
}

// Joins vertically adjacent cells of the layer into single strokes. Cells in rows 1, 2, 3 and 5 of
// one column become two lines, one over rows 1 to 3 and one over row 5, so the inset applies at
// the ends of a run and not between its cells.
void SVGBuilder::Impl::write_vertical_hatch_lines(std::string &out, const Cells &cells,
    const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
    double cell_height) const
{
    std::map<int, std::vector<int>> rowsByColumn;
    for (const auto &[x, y] : cells)
        rowsByColumn[x].push_back(y);
    for (const auto &[column, rows] : rowsByColumn) {
        for (const auto &[first, last] : runsOf(rows))
            write_vertical_line(out, column, first, last, key, page, hatch, cell_width, cell_height);
    }
}

// The same with the axes swapped: cells are grouped by row and runs are found along the columns.
void SVGBuilder::Impl::write_horizontal_hatch_lines(std::string &out, const Cells &cells,
    const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
    double cell_height) const
{
    std::map<int, std::vector<int>> columnsByRow;
    for (const auto &[x, y] : cells)
        columnsByRow[y].push_back(x);
    for (const auto &[row, columns] : columnsByRow) {
        for (const auto &[first, last] : runsOf(columns))
            write_horizontal_line(out, first, last, row, key, page, hatch, cell_width, cell_height);
    }
}

namespace {

void writeLine(std::string &out, double x1, double y1, double x2, double y2, const std::string &key,
    const SVGBuilder::HatchConfig &hatch)
{
    out += "    <line";
    writeAttribute(out, "x1", rv::base::formatFixedDecimals(3, x1));
    writeAttribute(out, "y1", rv::base::formatFixedDecimals(3, y1));
    writeAttribute(out, "x2", rv::base::formatFixedDecimals(3, x2));
    writeAttribute(out, "y2", rv::base::formatFixedDecimals(3, y2));
    writeAttribute(out, "stroke", key);
    writeAttribute(out, "stroke-width", rv::base::formatFixedDecimals(2, hatch.stroke_width_mm));
    writeAttribute(out, "stroke-opacity", rv::base::formatFixedDecimals(2, hatch.opacity_percent / 100.0));
    // Butt caps end the stroke exactly at its end points; other caps would reach beyond them and
    // eat into the inset.
    writeAttribute(out, "stroke-linecap", "butt");
    out += "/>\n";
}

}  // namespace

// Runs down the middle of the column, from the top edge of the first row to the bottom edge of the
// last, hence last_row + 1. With rows 1 to 3, cells 1.7 mm high, a 10 mm margin and a 0.2 mm
// inset, y goes from 11.9 to 16.6.
void SVGBuilder::Impl::write_vertical_line(std::string &out, int column, int first_row, int last_row,
    const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
    double cell_height) const
{
    const double x = column * cell_width + page.margin_mm + cell_width / 2;
    writeLine(out, x, first_row * cell_height + page.margin_mm + hatch.line_inset_mm, x,
        (last_row + 1) * cell_height + page.margin_mm - hatch.line_inset_mm, key, hatch);
}

void SVGBuilder::Impl::write_horizontal_line(std::string &out, int first_column, int last_column, int row,
    const std::string &key, const PageConfig &page, const HatchConfig &hatch, double cell_width,
    double cell_height) const
{
    // This is reached for each line, so the guard keeps the log to one message. It reports the
    // opacity in force at the first horizontal line of the process, not that of later exports.
    std::call_once(horizontalLineMessage, [&hatch] {
        console::write_err("[SVGBuilder] write_horizontal_line: opacity_percent = "
            + rv::base::formatInteger(hatch.opacity_percent)
            + " (opacity = " + rv::base::formatGeneral(6, hatch.opacity_percent / 100.0) + ")");
    });
    const double y = row * cell_height + page.margin_mm + cell_height / 2;
    writeLine(out, first_column * cell_width + page.margin_mm + hatch.line_inset_mm, y,
        (last_column + 1) * cell_width + page.margin_mm - hatch.line_inset_mm, y, key, hatch);
}

std::string SVGBuilder::Impl::get_color_name(const Color &color) const
{
    return svg::pigment_layer_name(color);
}

}  // namespace tracewright
