// The path-writing steps of SVGBuilder: one group in the given order, or one
// Inkscape layer per colour and width.

#include <algorithm>
#include <cmath>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "console/Console.h"
#include "svg/DebugOverlay.h"
#include "svg/LayerManager.h"
#include "svg/PathOptimizer.h"
#include "svg/SVGBuilderImpl.h"
#include "svg/SvgText.h"

namespace tracewright {

namespace {

// A path with an opacity below this carries its own.
constexpr float kOwnOpacityBelow = 0.999f;
// Widths that differ by no more than this count as equal, so a path of 0.305 in a 0.3 layer
// inherits, while one of 0.35 writes its own width.
constexpr double kWidthTolerance = 0.01;

void appendAttribute(std::string &out, std::string_view name, std::string_view value)
{
    out += ' ';
    svg::append_attribute(out, name, value);
}

void appendDataAttributes(std::string &out, const Path &path)
{
    // Both halves of a pair are made fit for XML here: the key as part of an attribute name, the
    // value as quoted text.
    for (const auto &[key, value] : path.metadata)
        appendAttribute(out, "data-" + svg::name_safe(key), svg::escape_xml(value));
}

double luminanceOf(const Color &color)
{
    // Alpha scales the brightness, so white at alpha 128 counts as about half as light as opaque
    // white and sorts after it.
    return (color.a / 255.0) * rv::base::luminance<double>(color.r, color.g, color.b);
}

// Lighter layers first; layers within 0.5 of each other by sort colour, then
// sort order. Not transitive, so only a stable merge sort may use it.
bool lighterFirst(const LayerManager::LayerGroup &a, const LayerManager::LayerGroup &b)
{
    const double la = luminanceOf(a.sort_color);
    const double lb = luminanceOf(b.sort_color);
    // Layers at 10.0, 10.4 and 10.8 show the missing transitivity: each neighbouring pair is a tie
    // here, yet the outer two differ by 0.8 and are ordered by lightness.
    if (std::abs(la - lb) > 0.5)
        return la > lb;
    const Color &ca = a.sort_color;
    const Color &cb = b.sort_color;
    if (ca.r != cb.r)
        return ca.r < cb.r;
    if (ca.g != cb.g)
        return ca.g < cb.g;
    if (ca.b != cb.b)
        return ca.b < cb.b;
    // Alpha is not among the tie-breakers, so near-equal layers whose colours differ in alpha
    // alone are ordered by this number.
    return a.sort_order < b.sort_order;
}

// Puts the shared stroke settings on the group, which is what lets append_layer_member write
// inherit. Opacity and cap arrive as finished text, the cap already escaped, and the caller must
// close the group.
void writeLayerOpening(std::string &out, const LayerManager::LayerGroup &layer,
    const std::string &layerOpacity, const std::string &lineCap)
{
    out += "  <!-- " + layer.label + " -->\n";
    out += "  <g id=\"" + layer.id + "\" \n";
    out += "     inkscape:groupmode=\"layer\" \n";
    out += "     inkscape:label=\"" + layer.label + "\"\n";
    out += "     stroke=\"" + svg::rgb_hex(layer.color) + "\" \n";
    out += "     stroke-width=\"" + rv::base::formatFixedDecimals(1, layer.stroke_width) + "\"\n";
    out += "     stroke-opacity=\"" + layerOpacity + "\"\n";
    out += "     fill=\"none\" \n";
    out += "     stroke-linecap=\"" + lineCap + "\" \n";
    out += "     stroke-linejoin=\"round\">\n";
}

}  // namespace

std::string svg::layer_member_element(
    const Path &path, const std::string &data, const LayerManager::LayerGroup &layer)
{
    std::string out;
    append_layer_member(out, path, data, layer);
    return out;
}

// Compares the path with its layer and writes out just what differs. The layer must be the one
// whose group is open in the output, or the inherited values would come from the wrong place.
void svg::append_layer_member(
    std::string &out, const Path &path, std::string_view data, const LayerManager::LayerGroup &layer)
{
    const Color &own = path.color;
    // Alpha is left out of the comparison, so a colour that differs from the layer's in alpha
    // alone still inherits.
    const bool ownColor = own.r != layer.color.r || own.g != layer.color.g || own.b != layer.color.b;
    const bool ownWidth = std::abs(path.stroke_width - layer.stroke_width) > kWidthTolerance;
    // An own opacity replaces the inherited one and is not multiplied with it: in a 50% layer, a
    // path of 0.8 is written as 0.800, while a path of 1.0 writes nothing and takes the layer's
    // 0.50.
    const bool ownOpacity = path.opacity < kOwnOpacityBelow;
    out += "    <path";
    appendAttribute(out, "d", data);
    // Metadata forces the long form even when all stroke values are inherited, because the short
    // form has no place for it.
    if (!ownColor && !ownWidth && !ownOpacity && path.metadata.empty()) {
        out += " stroke=\"inherit\" stroke-width=\"inherit\" fill=\"none\" />\n";
        return;
    }
    appendAttribute(out, "fill", "none");
    appendAttribute(out, "stroke", ownColor ? svg::rgb_hex(own) : std::string("inherit"));
    appendAttribute(out, "stroke-width",
        ownWidth ? rv::base::formatFixedDecimals(1, path.stroke_width) : std::string("inherit"));
    if (ownOpacity)
        appendAttribute(out, "stroke-opacity", rv::base::formatFixedDecimals(3, path.opacity));
    appendDataAttributes(out, path);
    out += " />\n";
}

// Fills the caller's buffer, so one string can serve a whole loop. Points take precedence: when a
// path has both, its segments are ignored.
void SVGBuilder::Impl::path_data_of(
    std::string &data, const Path &path, const CoordinateTransform &transform) const
{
    // The point writer only appends, so without this the previous path's data would stay in front.
    data.clear();
    if (!path.points.empty())
        append_path_data_from_points(data, path.points, transform);
    else
        data = PathOptimizer::generate_path_data(path.segments, transform);
}

// Keeps the paths in input order by giving each one its full stroke settings; the single group
// supplies just the line cap and join.
void SVGBuilder::Impl::write_preserved_order_paths(std::string &out, const std::vector<Path> &paths,
    const ExportConfig &config, const CoordinateTransform &transform) const
{
    const std::string lineCap = svg::escape_xml(config.line_cap);
    const float groupOpacity = static_cast<float>(config.opacity_percent) / 100.0f;
    out += "  <g id=\"1\" inkscape:groupmode=\"layer\" inkscape:label=\"1\" stroke-linecap=\"" + lineCap
        + "\" stroke-linejoin=\"round\">\n";
    std::string data;
    for (const Path &path : paths) {
        path_data_of(data, path, transform);
        if (data.empty())
            continue;
        // At 75 percent, a path of opacity 1.0 is written as 0.750, but one of 0.5 keeps 0.500,
        // since the two are never multiplied.
        const float opacity = path.opacity < kOwnOpacityBelow ? path.opacity : groupOpacity;
        out += "    <path";
        appendAttribute(out, "d", data);
        appendAttribute(out, "stroke", svg::rgb_hex(path.color));
        appendAttribute(out, "stroke-width", rv::base::formatFixedDecimals(1, path.stroke_width));
        appendAttribute(out, "stroke-opacity", rv::base::formatFixedDecimals(3, opacity));
        appendAttribute(out, "fill", "none");
        appendDataAttributes(out, path);
        out += " />\n";
    }
    out += "  </g>\n";
}

// The returned groups hold indices into these paths, so write_layered_paths must get the same
// vector, unchanged.
std::vector<LayerManager::LayerGroup> SVGBuilder::Impl::layers_of(
    const std::vector<Path> &paths, const ExportConfig &config)
{
    console::write_err("[SVGBuilder] write_layered_paths: opacity_percent = "
        + rv::base::formatInteger(config.opacity_percent));
    std::vector<LayerManager::LayerGroup> layers
        = LayerManager().create_layers(paths, LayerManager::BY_COLOR_AND_WIDTH);
    // SVG paints later groups over earlier ones, so with this option the darker layers end up on
    // top.
    if (config.sort_by_luminance)
        std::stable_sort(layers.begin(), layers.end(), lighterFirst);
    return layers;
}

void SVGBuilder::Impl::write_layered_paths(std::string &out, const std::vector<Path> &paths,
    const std::vector<LayerManager::LayerGroup> &layers, const ExportConfig &config,
    const CoordinateTransform &transform) const
{
    const std::string layerOpacity = rv::base::formatFixedDecimals(2, config.opacity_percent / 100.0);
    const std::string lineCap = svg::escape_xml(config.line_cap);
    std::string data;
    for (const LayerManager::LayerGroup &layer : layers) {
        writeLayerOpening(out, layer, layerOpacity, lineCap);
        for (const uint64_t index : layer.path_indices) {
            const Path &path = paths[index];
            path_data_of(data, path, transform);
            // Paths without data are left out, but the group is opened and closed regardless, so a
            // layer may be written empty.
            if (!data.empty())
                svg::append_layer_member(out, path, data, layer);
        }
        out += "  </g>\n";
    }
}

// Estimates the text size from counts and lengths without formatting the paths; 0 means no
// reservation.
std::size_t SVGBuilder::Impl::paths_text_bound(const std::vector<Path> &paths, std::size_t layer_count,
    const ExportConfig &config, const CoordinateTransform &transform)
{
    // Coordinates are clamped into [0, bound] (or are NaN): their widest
    // text is that of the larger bound, with room for a sign. A bound too
    // large to say gives no reservation.
    const double largest = std::max(transform.config().svg_width, transform.config().svg_height);
    // The comparison is negated so that a NaN also ends here.
    if (!(std::abs(largest) < 1e15))
        return 0;
    // A bound of 297 formats as 297.00, six characters, which gives 7 with the sign.
    const std::size_t number
        = std::max<std::size_t>(rv::base::formatFixedDecimals(2, std::abs(largest)).size(), 5) + 1;
    // A width or opacity of any size: its text only when it is small.
    const auto number_of = [](double value) -> std::size_t { return std::abs(value) < 1e15 ? 24 : 330; };
    constexpr std::size_t kElement = 160;  // a path's tags and attributes besides its numbers
    constexpr std::size_t kLayer = 512;  // a layer's opening and closing, its label aside
    // Escaping can turn one character into six, as a double quote becomes an entity, hence the
    // factor on the line cap.
    std::size_t bound
        = kLayer + (layer_count + 1) * (kLayer + 64) + 6 * config.line_cap.size() * (layer_count + 1);
    for (const Path &path : paths) {
        bound += kElement + number_of(path.stroke_width) + number_of(path.opacity);
        // With a bound of 297 each point is allowed 3 + 2 * 7 = 17 characters, and a line step to
        // 297.00 297.00 takes 16.
        if (!path.points.empty())
            bound += path.points.size() * (3 + 2 * number);
        else if (!path.segments.empty())
            bound += (path.segments.size() + 1) * (2 + 3 * (2 * number + 2));
        for (const auto &[key, value] : path.metadata)
            bound += 8 + key.size() + 6 * value.size();
    }
    return bound;
}

void SVGBuilder::Impl::write_debug_overlay(std::string &out, const std::vector<Path> &paths) const
{
    out += DebugOverlay::generate(paths, {true, true, true});
}

void SVGBuilder::Impl::append_path_data_from_points(
    std::string &data, const std::vector<Point> &points, const CoordinateTransform &transform) const
{
    for (size_t i = 0; i < points.size(); ++i) {
        const Point mapped = transform.transform_to_svg(points[i]);
        // Two points give M 1.00 2.00 L 3.00 4.00; a single point gives a bare move, and the
        // outline is never closed.
        data += i == 0 ? "M " : " L ";
        rv::base::appendFixedDecimals(data, 2, mapped.x);
        data += ' ';
        rv::base::appendFixedDecimals(data, 2, mapped.y);
    }
}

}  // namespace tracewright
