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
constexpr double kWidthTolerance = 0.01;

void appendAttribute(std::string &out, std::string_view name, std::string_view value)
{
    out += ' ';
    svg::append_attribute(out, name, value);
}

void appendDataAttributes(std::string &out, const Path &path)
{
    for (const auto &[key, value] : path.metadata)
        appendAttribute(out, "data-" + svg::name_safe(key), svg::escape_xml(value));
}

double luminanceOf(const Color &color)
{
    return (color.a / 255.0) * rv::base::luminance<double>(color.r, color.g, color.b);
}

// Lighter layers first; layers within 0.5 of each other by sort colour, then
// sort order. Not transitive, so only a stable merge sort may use it.
bool lighterFirst(const LayerManager::LayerGroup &a, const LayerManager::LayerGroup &b)
{
    const double la = luminanceOf(a.sort_color);
    const double lb = luminanceOf(b.sort_color);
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
    return a.sort_order < b.sort_order;
}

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
    const Color &own = path.color;
    const bool ownColor = own.r != layer.color.r || own.g != layer.color.g || own.b != layer.color.b;
    const bool ownWidth = std::abs(path.stroke_width - layer.stroke_width) > kWidthTolerance;
    const bool ownOpacity = path.opacity < kOwnOpacityBelow;
    out += "    <path";
    appendAttribute(out, "d", data);
    if (!ownColor && !ownWidth && !ownOpacity && path.metadata.empty()) {
        out += " stroke=\"inherit\" stroke-width=\"inherit\" fill=\"none\" />\n";
        return out;
    }
    appendAttribute(out, "fill", "none");
    appendAttribute(out, "stroke", ownColor ? svg::rgb_hex(own) : std::string("inherit"));
    appendAttribute(out, "stroke-width",
        ownWidth ? rv::base::formatFixedDecimals(1, path.stroke_width) : std::string("inherit"));
    if (ownOpacity)
        appendAttribute(out, "stroke-opacity", rv::base::formatFixedDecimals(3, path.opacity));
    appendDataAttributes(out, path);
    out += " />\n";
    return out;
}

std::string SVGBuilder::Impl::path_data_of(const Path &path, const CoordinateTransform &transform) const
{
    if (!path.points.empty())
        return generate_path_data_from_points(path.points, transform);
    return PathOptimizer::generate_path_data(path.segments, transform);
}

void SVGBuilder::Impl::write_preserved_order_paths(std::string &out, const std::vector<Path> &paths,
    const ExportConfig &config, const CoordinateTransform &transform) const
{
    const std::string lineCap = svg::escape_xml(config.line_cap);
    const float groupOpacity = static_cast<float>(config.opacity_percent) / 100.0f;
    out += "  <g id=\"1\" inkscape:groupmode=\"layer\" inkscape:label=\"1\" stroke-linecap=\"" + lineCap
        + "\" stroke-linejoin=\"round\">\n";
    for (const Path &path : paths) {
        const std::string data = path_data_of(path, transform);
        if (data.empty())
            continue;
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

void SVGBuilder::Impl::write_layered_paths(std::string &out, const std::vector<Path> &paths,
    const ExportConfig &config, const CoordinateTransform &transform) const
{
    console::write_err("[SVGBuilder] write_layered_paths: opacity_percent = "
        + rv::base::formatInteger(config.opacity_percent));

    std::vector<LayerManager::LayerGroup> layers
        = LayerManager().create_layers(paths, LayerManager::BY_COLOR_AND_WIDTH);
    if (config.sort_by_luminance)
        std::stable_sort(layers.begin(), layers.end(), lighterFirst);

    const std::string layerOpacity = rv::base::formatFixedDecimals(2, config.opacity_percent / 100.0);
    const std::string lineCap = svg::escape_xml(config.line_cap);
    for (const LayerManager::LayerGroup &layer : layers) {
        writeLayerOpening(out, layer, layerOpacity, lineCap);
        for (const uint64_t index : layer.path_indices) {
            const Path &path = paths[index];
            const std::string data = path_data_of(path, transform);
            if (!data.empty())
                out += svg::layer_member_element(path, data, layer);
        }
        out += "  </g>\n";
    }
}

void SVGBuilder::Impl::write_debug_overlay(std::string &out, const std::vector<Path> &paths) const
{
    out += DebugOverlay::generate(paths, {true, true, true});
}

std::string SVGBuilder::Impl::generate_path_data_from_points(
    const std::vector<Point> &points, const CoordinateTransform &transform) const
{
    std::string data;
    data.reserve(points.size() * 16);
    for (size_t i = 0; i < points.size(); ++i) {
        const Point mapped = transform.transform_to_svg(points[i]);
        data += i == 0 ? "M " : " L ";
        rv::base::appendFixedDecimals(data, 2, mapped.x);
        data += ' ';
        rv::base::appendFixedDecimals(data, 2, mapped.y);
    }
    return data;
}

}  // namespace tracewright
