/*
 * Collects paths in an ordered map under a colour-and-width key, turns each map entry into a
 * layer, then reorders and renumbers the layers by a second key. The first key decides which paths
 * belong together, the second only the order of the finished layers. Several layer attributes come
 * from the first member, so the input order of the paths matters. No state is kept between calls.
 */
#include "svg/LayerManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "base/NumberText.h"
#include "console/Console.h"
#include "svg/SvgText.h"

namespace tracewright {

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

bool hasTag(const Path &path, const char *key, const char *value)
{
    const auto found = path.metadata.find(key);
    return found != path.metadata.end() && found->second == value;
}

bool isDetailTrace(const Path &path)
{
    return hasTag(path, "stroke_type", "detail_trace") || hasTag(path, "layer_type", "detail_trace");
}

bool isWaterStroke(const Path &path)
{
    return hasTag(path, "stroke_type", "water");
}

// Scales the channel sum to the range 0 to 1000: pure red gives 255 / 765 * 1000 = 333.3.
double brightnessOf(const Color &color)
{
    return (color.r + color.g + color.b) / 765.0 * 1000.0;
}

// Widths count as equal in whole thousandths of a millimetre (rounded).
int32_t widthThousandths(double width)
{
    // A NaN compared as a double would break the strict ordering the map relies on, so all
    // non-finite widths share the top value. Finite ones are rounded: 0.3 and 0.3004 both give 300
    // and, with equal colours, land in one layer.
    if (!std::isfinite(width))
        return kIntMax;
    const double thousandths = std::floor(width * 1000.0 + 0.5);
    if (thousandths > kIntMax)
        return kIntMax;
    if (thousandths < kIntMin)
        return kIntMin;
    return static_cast<int32_t>(thousandths);
}

struct ColorWidthKey
{
    Color color;
    double stroke_width = 0.0;
    bool water = false;

    // Darker first, then r, g, b, then thinner, then pigment before water.
    std::array<int32_t, 6> order() const
    {
        // Alpha is left out, so paths that differ only in alpha share a layer.
        return {static_cast<int32_t>(std::floor(brightnessOf(color) + 0.5)), color.r, color.g, color.b,
            widthThousandths(stroke_width), water ? 1 : 0};
    }

    friend bool operator<(const ColorWidthKey &a, const ColorWidthKey &b) { return a.order() < b.order(); }
};

ColorWidthKey keyOf(const Path &path)
{
    // Water strokes are grouped by their sort colour, so strokes of different colours can share a
    // layer. A detail-trace tag takes precedence over the water tag.
    if (!isDetailTrace(path) && isWaterStroke(path) && path.has_sort_color)
        return {path.sort_color, path.stroke_width, true};
    return {path.color, path.stroke_width, false};
}

std::string labelOf(size_t number, const Color &color, double width)
{
    return rv::base::formatInteger(static_cast<int64_t>(number)) + " - " + svg::rgb_hex(color) + ' '
        + rv::base::formatFixedDecimals(1, width) + "mm";
}

std::array<int32_t, 7> sortKeyOf(const LayerManager::LayerGroup &layer)
{
    const Color &sort = layer.sort_color;
    // Clamping before scaling keeps the product within int32_t: 0.5 becomes 500, and 250 becomes
    // 100000.
    const int32_t width = std::isfinite(layer.stroke_width)
        ? static_cast<int32_t>(std::clamp(layer.stroke_width, 0.0, 100.0) * 1000.0)
        : 0;
    // The sort order follows the colour channels, so it only separates layers whose sort colours
    // are equal.
    return {layer.is_detail ? 1 : 0, static_cast<int32_t>(brightnessOf(sort)), sort.r, sort.g, sort.b,
        std::clamp(layer.sort_order, -100, 10000), width};
}

double labelWidth(double width)
{
    return std::isfinite(width) ? std::clamp(width, 0.0, 100.0) : 0.1;
}

std::vector<LayerManager::LayerGroup> singleLayer(const std::vector<Path> &paths)
{
    LayerManager::LayerGroup layer;
    layer.id = "1";
    layer.label = "1";
    // The first path's colour and width stand for the whole layer, whatever the others have.
    // front() needs a non-empty list, which create_layers checks beforehand.
    layer.color = paths.front().color;
    layer.sort_color = layer.color;
    layer.stroke_width = paths.front().stroke_width;
    layer.path_indices.reserve(paths.size());
    for (uint64_t i = 0; i < paths.size(); ++i)
        layer.path_indices.push_back(i);
    return {layer};
}

}  // namespace

std::vector<LayerManager::LayerGroup> LayerManager::create_layers(
    const std::vector<Path> &paths, GroupingMode mode) const
{
    if (paths.empty())
        return {};
    if (mode == SINGLE_LAYER)
        return singleLayer(paths);

    console::write_err("[LayerManager] First path stroke_width: "
        + rv::base::formatGeneral(6, paths.front().stroke_width) + " mm");

    // A layer keeps the key of its first member: the map never replaces a key.
    std::map<ColorWidthKey, std::vector<uint64_t>> members;
    for (uint64_t i = 0; i < paths.size(); ++i)
        members[keyOf(paths[i])].push_back(i);

    std::vector<LayerGroup> layers;
    layers.reserve(members.size());
    for (auto &[key, indices] : members) {
        // Indices were appended in ascending order, so the front one is the earliest path. Sort
        // colour, sort order and the detail flag are taken from it alone.
        const Path &first = paths[indices.front()];
        LayerGroup layer;
        layer.id = rv::base::formatInteger(static_cast<int64_t>(layers.size() + 1));
        // The key of a water layer may hold the sort colour, so the layer colour is read from the
        // path itself. Other layers get the key's colour with alpha set to 255.
        layer.color = isWaterStroke(first) ? first.color : Color {key.color.r, key.color.g, key.color.b, 255};
        layer.stroke_width = key.stroke_width;
        // This label survives only when there is a single layer; otherwise sort_layers writes new
        // ones.
        layer.label = labelOf(layers.size() + 1, layer.color, layer.stroke_width);
        layer.sort_color = first.has_sort_color ? first.sort_color : layer.color;
        layer.sort_order = first.sort_order;
        layer.is_detail = isDetailTrace(first);
        layer.path_indices = std::move(indices);
        layers.push_back(std::move(layer));
    }
    sort_layers(layers);
    return layers;
}

void LayerManager::sort_layers(std::vector<LayerGroup> &layers) const
{
    if (layers.size() < 2)
        return;
    // Being stable, the sort leaves layers with equal keys in the order the map gave them.
    std::stable_sort(layers.begin(), layers.end(),
        [](const LayerGroup &a, const LayerGroup &b) { return sortKeyOf(a) < sortKeyOf(b); });
    for (size_t i = 0; i < layers.size(); ++i) {
        LayerGroup &layer = layers[i];
        layer.id = rv::base::formatInteger(static_cast<int64_t>(i + 1));
        // Ids and labels carry the position, so they are written after the sort. A non-finite
        // width is labelled as 0.1, although it sorts as 0.
        layer.label = labelOf(i + 1, layer.color, labelWidth(layer.stroke_width));
    }
}

}  // namespace tracewright
