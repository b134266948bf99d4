/*
 * Formats a colour as # and eight uppercase hex digits, with alpha last and present even when
 * opaque.
 */
#include "tracewright/color/Color.h"

namespace tracewright {

namespace {

void appendHexByte(std::string &text, uint8_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // High nibble first: 200 is 12 * 16 + 8 and becomes C8.
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

}  // namespace

std::string Color::to_hex() const
{
    return color_to_hex(r, g, b, a);
}

std::string color_to_hex(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::string text = "#";
    text.reserve(9);
    for (const uint8_t channel : {r, g, b, a})
        appendHexByte(text, channel);
    return text;
}

}  // namespace tracewright
