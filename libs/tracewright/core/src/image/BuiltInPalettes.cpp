/*
 * Defines the built-in palettes as constant lists of opaque colours, each written as 0xRRGGBB
 * words and unpacked during static initialisation. Order within a list matters, because the biased
 * palette lookup applies some rules by index. Code in other source files that runs during static
 * initialisation cannot rely on these lists being built yet.
 */
#include "tracewright/image/PaletteManager.h"

#include <cstdint>
#include <initializer_list>

namespace tracewright::image {

namespace {

// Opaque colours from 0xRRGGBB words.
std::vector<Color> opaque(std::initializer_list<uint32_t> rgbWords)
{
    std::vector<Color> colors;
    colors.reserve(rgbWords.size());
    for (const uint32_t word : rgbWords) {
        // The narrowing casts drop the higher channels: 0x1F75FE shifted by 8 is 0x1F75, which
        // keeps 0x75, so the colour is (31, 117, 254).
        colors.push_back({static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
            static_cast<uint8_t>(word), 255});
    }
    return colors;
}

}  // namespace

// Defined in one file in this order, so the default can copy the finished Crayola list.
const std::vector<Color> PaletteManager::CRAYOLA_PALETTE
    = opaque({0x030303, 0x1F75FE, 0xB4674D, 0x26AC1C, 0xFF7538, 0xE30202, 0x926EAE, 0xFFD600, 0xFFFFFF});

const std::vector<Color> PaletteManager::WINDSOR_NEWTON_PALETTE = opaque({0xFFE600, 0xE91E63, 0x9C27B0,
    0x3F51B5, 0x2196F3, 0x009688, 0x4CAF50, 0xCDDC39, 0x8D6E63, 0x607D8B, 0x212121, 0xFFFFFF});

// The empty trailing comments close each row of eight, which helps when counting indices:
// 0x2D6B3F, after the fourth, is index 32. White comes first here, whereas the other lists end
// with it.
const std::vector<Color> PaletteManager::KURETAKE_48_PALETTE = opaque({
    0xFFFFFF,
    0xD7BA8C,
    0xE0A086,
    0xB49AC8,
    0xF7A6C1,
    0x000000,
    0x8C98A2,
    0xE34234,  //
    0xFF4E3A,
    0xD32F2F,
    0xF36F21,
    0xE35D75,
    0xB51E2E,
    0x9E2C43,
    0x6F3D6B,
    0x4C3C7D,  //
    0x7B5BA6,
    0xFBE64B,
    0xF2D13B,
    0xFFD12A,
    0xC3922E,
    0x8E4B32,
    0x5C4637,
    0xC5D33E,  //
    0x3DBE9A,
    0x6FC17A,
    0x2E8B57,
    0x4E8E3C,
    0x6B7B3C,
    0x149F85,
    0x1B5E20,
    0x0F8B8D,  //
    0x2D6B3F,
    0x8ED94F,
    0x2E5CB8,
    0x7FA1D6,
    0x3DB7CC,
    0x2A9FD6,
    0x3F51B5,
    0x12355B,  //
    0x274472,
    0x475569,
    0x9CC3E6,
    0x7C3F3A,
    0x5A2E2E,
    0xC7A007,
    0xA18F3A,
    0xD8D5C2,
});

const std::vector<Color> PaletteManager::PENTEL_PALETTE = opaque({
    0x000000,
    0x808080,
    0xFADA5E,
    0xCC9A00,
    0xFFFF00,
    0xFFF700,
    0xFFA700,
    0xFFA85E,  //
    0xE34234,
    0xFF0000,
    0x800080,
    0xB22266,
    0x3F00FF,
    0x0047AB,
    0x003153,
    0x87CEEB,  //
    0x50C878,
    0x40826D,
    0x056608,
    0x9ACD32,
    0x8B4513,
    0x623314,
    0xFFFFFF,
});

const std::vector<Color> PaletteManager::PHOENIX_WATERCOLORS_PALETTE = opaque({
    0xFEF200,
    0xFFD700,
    0xFFCC33,
    0xE49B0F,
    0xFFA500,
    0xFF7F50,
    0xFF2400,
    0xED2939,  //
    0xE32636,
    0xEA4C88,
    0xE30B5C,
    0x9400D3,
    0x4169E1,
    0x00B7EB,
    0x007BA7,
    0x0047AB,  //
    0x003153,
    0x4B0082,
    0x00CED1,
    0x40E0D0,
    0x00A86B,
    0x9ACD32,
    0x32CD32,
    0x6B8E23,  //
    0x688232,
    0x808000,
    0xFADA5E,
    0xDAA520,
    0x826644,
    0xE97451,
    0xCD5C5C,
    0x654321,  //
    0x536878,
    0x141414,
    0xFFFFFF,
});

// With two entries, the only slot rule of the biased lookup that can apply is the one for red slot
// 0, here black.
const std::vector<Color> PaletteManager::MONOCHROME_PALETTE = opaque({0x000000, 0xFFFFFF});

// This is a separate copy with the same order, so indices into either list name the same colour.
const std::vector<Color> PaletteManager::DEFAULT_PALETTE = CRAYOLA_PALETTE;

}  // namespace tracewright::image
