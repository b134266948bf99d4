/*
 * Groups small sets of strokes into layers and checks which strokes share a layer, in what order
 * the layers come and how they are labelled. stroke and water build the input, layersOf groups it
 * by colour and width, and labelsOf reduces the outcome to strings. As such a label holds
 * position, colour and width, one list of labels checks grouping and order together. Sorting is
 * also tested on hand-made groups, and the single-layer mode has a test of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "svg/LayerManager.h"

namespace {

using namespace tracewright;
using Layers = std::vector<LayerManager::LayerGroup>;

Path stroke(Color color, double width, std::map<std::string, std::string> tags = {})
{
    Path path;
    path.color = color;
    path.stroke_width = width;
    path.metadata = std::move(tags);
    return path;
}

// own is the colour the stroke is painted in, sort the one it is grouped by. The flag has to be
// set along with the colour: a water stroke without it joins the pigment layer.
Path water(Color own, Color sort, double width)
{
    Path path = stroke(own, width, {{"stroke_type", "water"}});
    path.sort_color = sort;
    path.has_sort_color = true;
    return path;
}

std::vector<std::string> labelsOf(const Layers &layers)
{
    std::vector<std::string> labels;
    for (const auto &layer : layers)
        labels.push_back(layer.label);
    return labels;
}

Layers layersOf(const std::vector<Path> &paths)
{
    ConsoleCapture console;
    return LayerManager().create_layers(paths, LayerManager::BY_COLOR_AND_WIDTH);
}

constexpr Color kRed {255, 0, 0, 255};

TEST(LayerManager, GroupsByColourAndWidthInThousandths)
{
    struct Case
    {
        const char *name;
        std::vector<Path> paths;
        std::vector<std::string> labels;
        // Index of the one layer expected to be a detail layer; −1 matches no index, so none may
        // be.
        int detail_layer = -1;
    };
    // The width key is the width in thousandths, rounded: 0.5004 becomes 500 like 0.5, and 0.5006
    // becomes 501. Labels show one decimal, so two layers can both read 0.5mm, and 0.25, an exact
    // tie, prints as 0.2. Darker colours come first, except that a layer begun by a detail trace
    // goes last; a detail path that joins an existing pigment layer does not move it.
    const Case cases[] = {
        {"0.5 and 0.5004 share", {stroke(kRed, 0.5), stroke(kRed, 0.5004)}, {"1 - #FF0000 0.5mm"}},
        {"0.5 and 0.5006 do not", {stroke(kRed, 0.5006), stroke(kRed, 0.5)},
            {"1 - #FF0000 0.5mm", "2 - #FF0000 0.5mm"}},
        {"alpha takes no part", {stroke({255, 0, 0, 10}, 0.5), stroke(kRed, 0.5)}, {"1 - #FF0000 0.5mm"}},
        {"black before white", {stroke({255, 255, 255, 255}, 1), stroke({0, 0, 0, 255}, 1)},
            {"1 - #000000 1.0mm", "2 - #FFFFFF 1.0mm"}},
        {"equal brightness by r, g, b", {stroke(kRed, 1), stroke({0, 0, 255, 255}, 1)},
            {"1 - #0000FF 1.0mm", "2 - #FF0000 1.0mm"}},
        {"thinner first", {stroke(kRed, 2), stroke(kRed, 0.25)}, {"1 - #FF0000 0.2mm", "2 - #FF0000 2.0mm"}},
        {"detail trace last even when darker",
            {stroke({0, 0, 0, 255}, 1, {{"layer_type", "detail_trace"}}), stroke({250, 250, 250, 255}, 1)},
            {"1 - #FAFAFA 1.0mm", "2 - #000000 1.0mm"}, 1},
        {"a detail path joining a pigment layer",
            {stroke({250, 250, 250, 255}, 1),
                stroke({250, 250, 250, 255}, 1, {{"stroke_type", "detail_trace"}}),
                stroke({0, 0, 0, 255}, 1)},
            {"1 - #000000 1.0mm", "2 - #FAFAFA 1.0mm"}},
        {"a water stroke without a sort colour joins its pigment",
            {stroke(kRed, 1), stroke(kRed, 1, {{"stroke_type", "water"}})}, {"1 - #FF0000 1.0mm"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Layers layers = layersOf(c.paths);
        EXPECT_EQ(labelsOf(layers), c.labels);
        for (size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(layers[i].id, std::to_string(i + 1));
            EXPECT_EQ(layers[i].is_detail, static_cast<int>(i) == c.detail_layer);
        }
    }
}

TEST(LayerManager, KeepsMembersInInputOrderAndTheFirstMembersFields)
{
    std::vector<Path> paths {stroke({255, 0, 0, 10}, 0.5), stroke(kRed, 0.5004), stroke(kRed, 0.4996)};
    paths[0].sort_order = 7;
    const Layers layers = layersOf(paths);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].path_indices, (std::vector<uint64_t> {0, 1, 2}));
    // Only the alpha is not the first member's: 10 goes in, 255 comes out.
    EXPECT_EQ(layers[0].color, kRed);
    EXPECT_EQ(layers[0].sort_color, kRed);
    EXPECT_EQ(layers[0].stroke_width, 0.5);
    EXPECT_EQ(layers[0].sort_order, 7);
}

TEST(LayerManager, WaterStrokesWithASortColourHaveLayersOfTheirOwn)
{
    const Color wash {200, 30, 30, 90};
    Layers layers = layersOf({stroke(kRed, 1), water(wash, kRed, 1), water({1, 2, 3, 4}, kRed, 1)});
    // The washes differ in their own colours but share sort colour and width, so they form one
    // layer, apart from the pigment stroke with that same colour and width.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].path_indices, (std::vector<uint64_t> {0}));
    EXPECT_EQ(layers[1].path_indices, (std::vector<uint64_t> {1, 2}));
    EXPECT_EQ(layers[1].color, wash);  // the first member's own four bytes
    EXPECT_EQ(layers[1].sort_color, kRed);
    EXPECT_EQ(layers[1].label, "2 - #C81E1E 1.0mm");

    // Washes to be painted before (−1) and after (+1) their pigment's layer.
    std::vector<Path> washes {stroke(kRed, 1), water(wash, kRed, 2), water(wash, kRed, 0.5)};
    washes[1].sort_order = 1;
    washes[2].sort_order = -1;
    layers = layersOf(washes);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].path_indices[0], 2u);
    EXPECT_EQ(layers[1].path_indices[0], 0u);
    EXPECT_EQ(layers[2].path_indices[0], 1u);
}

TEST(LayerManager, SortLayersClampsWidthsAndRenumbers)
{
    auto layer = [](double width, int32_t sortOrder) {
        LayerManager::LayerGroup group;
        group.id = "x";
        group.color = {0x1A, 0x2B, 0x3C, 255};
        group.sort_color = group.color;
        group.stroke_width = width;
        group.sort_order = sortOrder;
        return group;
    };
    // NaN has no place in an ordering, and comparing with it directly would break the sort; it
    // counts as 0.1 mm instead and so comes first.
    Layers layers {
        layer(150, 0), layer(100, 0), layer(std::nan(""), 0), layer(0.5, 20000), layer(0.5, 10000)};
    LayerManager().sort_layers(layers);
    EXPECT_EQ(labelsOf(layers),
        (std::vector<std::string> {"1 - #1A2B3C 0.1mm", "2 - #1A2B3C 100.0mm", "3 - #1A2B3C 100.0mm",
            "4 - #1A2B3C 0.5mm", "5 - #1A2B3C 0.5mm"}));
    // 150 sorts like 100 and keeps its place before it; 20000 sorts like 10000.
    EXPECT_EQ(layers[1].stroke_width, 150);
    // The limits apply to comparing and to the label; the stored values are not changed.
    EXPECT_EQ(layers[3].sort_order, 20000);
    EXPECT_EQ(layers[4].id, "5");

    Layers single {layer(150, 0)};
    LayerManager().sort_layers(single);
    // A lone group is not renumbered, so it must get its id elsewhere.
    EXPECT_EQ(single[0].id, "x");
}

TEST(LayerManager, SingleLayerTakesEveryPathInOrder)
{
    ConsoleCapture console;
    const Layers layers = LayerManager().create_layers(
        {stroke(kRed, 0.3), stroke({0, 0, 0, 255}, 2), stroke(kRed, 1)}, LayerManager::SINGLE_LAYER);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].id, "1");
    EXPECT_EQ(layers[0].label, "1");
    EXPECT_EQ(layers[0].color, kRed);
    EXPECT_EQ(layers[0].stroke_width, 0.3);
    EXPECT_EQ(layers[0].path_indices, (std::vector<uint64_t> {0, 1, 2}));
    // This mode reports no width, and neither does an empty list, which has no first path.
    EXPECT_TRUE(console.err.empty());
    EXPECT_TRUE(LayerManager().create_layers({}, LayerManager::BY_COLOR_AND_WIDTH).empty());
    EXPECT_TRUE(console.err.empty());
}

TEST(LayerManager, ReportsTheFirstWidthOnce)
{
    ConsoleCapture console;
    LayerManager().create_layers({stroke(kRed, 0.5), stroke(kRed, 1)}, LayerManager::GroupingMode(7));
    // Comparing the whole list also shows that the second path adds no line.
    EXPECT_EQ(console.err, std::vector<std::string> {"[LayerManager] First path stroke_width: 0.5 mm"});
}

}  // namespace
