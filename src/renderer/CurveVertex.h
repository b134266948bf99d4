#pragma once

#include <cstddef>
#include <cstdint>

namespace rv::renderer {

struct CurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// One cubic segment of the page preview. The vertex buffer takes the vector
// of these as it is and page snapshot files store it raw, so size and field
// offsets are fixed.
struct CurveVertex
{
    CurvePoint controlPoint0;
    CurvePoint controlPoint1;
    CurvePoint controlPoint2;
    CurvePoint controlPoint3;
    std::uint32_t color = 0;  // 0xRRGGBB; the top byte is not drawn
    std::uint32_t strokeIndex = 0;
    std::uint32_t layerIndex = 0;
    std::uint32_t groupIndex = 0;
    float strokeWidth = 0.0f;
};

static_assert(sizeof(CurvePoint) == 8);
static_assert(sizeof(CurveVertex) == 52);
static_assert(offsetof(CurveVertex, controlPoint0) == 0);
static_assert(offsetof(CurveVertex, controlPoint1) == 8);
static_assert(offsetof(CurveVertex, controlPoint2) == 16);
static_assert(offsetof(CurveVertex, controlPoint3) == 24);
static_assert(offsetof(CurveVertex, color) == 32);
static_assert(offsetof(CurveVertex, strokeIndex) == 36);
static_assert(offsetof(CurveVertex, layerIndex) == 40);
static_assert(offsetof(CurveVertex, groupIndex) == 44);
static_assert(offsetof(CurveVertex, strokeWidth) == 48);

}  // namespace rv::renderer
