#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"

namespace tracewright {

// Groups paths into the layers the SVG writer writes. The layers decide which
// tool the application later assigns to which strokes, so the grouping key
// and the order are part of the output format.
class LayerManager
{
public:
    enum GroupingMode : int {
        BY_COLOR_AND_WIDTH = 0,  // also every value other than SINGLE_LAYER
        SINGLE_LAYER = 1,
    };

    struct LayerGroup
    {
        std::string id;  // "1" for the first layer
        std::string label;  // e.g. "3 - #1A2B3C 0.5mm"
        Color color;
        Color sort_color;
        int32_t sort_order = 0;
        double stroke_width = 0.0;
        std::vector<uint64_t> path_indices;  // ascending positions in the input list
        bool is_detail = false;
    };

    // Ordered and numbered layers; each path in exactly one of them.
    std::vector<LayerGroup> create_layers(const std::vector<Path> &paths, GroupingMode mode) const;

    // Detail-trace layers last, then by sort colour, sort order and width;
    // renumbers ids and labels. Fewer than two layers stay as they are.
    void sort_layers(std::vector<LayerGroup> &layers) const;
};

}  // namespace tracewright
