#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "tracewright/export.h"

namespace tracewright {

// One colour of four bytes. In memory it is r, g, b, a, so a colour copied
// into a little-endian 32-bit word reads a<<24 | b<<16 | g<<8 | r.
struct TRACEWRIGHT_API Color
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;  // 255 is opaque

    // "#RRGGBBAA", upper-case.
    std::string to_hex() const;

    friend bool operator==(const Color &, const Color &) = default;
    // Lexicographic on r, g, b, a: colours key ordered maps throughout the library.
    friend std::strong_ordering operator<=>(const Color &, const Color &) = default;
};

static_assert(sizeof(Color) == 4);

// "#RRGGBBAA", upper-case.
TRACEWRIGHT_API std::string color_to_hex(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace tracewright
