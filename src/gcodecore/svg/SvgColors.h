#pragma once

// Colour values of the SVG parser: "#rgb", "#rrggbb", "rgb(...)" and the
// SVG 1.1 colour keywords.

#include <cstdint>
#include <span>

namespace rvsvgcore::svgparse {

struct SvgColorName
{
    const char *name;
    uint32_t value;  // 0xRRGGBB
};

// The 147 keywords in byte order.
std::span<const SvgColorName> svgColorNames();

constexpr uint32_t kUnknownColor = 0x808080;

// 0xRRGGBB; grey 0x808080 for anything unknown or malformed.
uint32_t nsvgParseColor(const char *text);
uint32_t nsvgParseColorRGB(const char *text);

}  // namespace rvsvgcore::svgparse
