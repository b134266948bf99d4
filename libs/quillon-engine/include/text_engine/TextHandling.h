#pragma once

// How a text block is set: at an anchor point, or flowed into a region or a
// shape.

#include <cstdint>

namespace text_engine {

enum TextHandling : std::int32_t {
    PointText = 0,
    FlowRegion = 1,
    ShapeInside = 2,
};

}  // namespace text_engine
