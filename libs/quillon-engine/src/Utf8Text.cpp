/*
 * Converts between UTF-8 and code points, leniently and with no error result. decodeUtf8At takes
 * one code point and moves the caller's position on, and decodeUtf8 repeats that to the end of the
 * text. In the other direction utf8Encode and encodeUtf8 both go through appendUtf8.
 */
#include "text_engine/Utf8Text.h"

namespace text_engine {

// The position must be below text.size() on entry. At least one byte is consumed per call, so
// loops over it come to an end.
char32_t decodeUtf8At(std::string_view text, std::size_t &position)
{
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80)
        return lead;
    std::size_t continuations = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC0 && lead <= 0xDF) {
        continuations = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        continuations = 3;
        codePoint = lead & 0x07;
    } else {
        return U'\uFFFD';
    }
    // Each further byte adds six bits: 0xC3 0xA9 starts as 3 and becomes (3 << 6) | 0x29, which is
    // 0xE9.
    for (; continuations > 0 && position < text.size(); --continuations)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[position++]) & 0x3F);
    return codePoint;
}

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t position = 0; position < text.size();)
        decoded.push_back(decodeUtf8At(text, position));
    return decoded;
}

void appendUtf8(std::string &out, char32_t codePoint)
{
    const auto byte = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | (codePoint >> 6));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | (codePoint >> 12));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        // A value above 0x10FFFF matches no branch and appends nothing.
        byte(0xF0 | (codePoint >> 18));
        byte(0x80 | ((codePoint >> 12) & 0x3F));
        byte(0x80 | ((codePoint >> 6) & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

std::string utf8Encode(char32_t codePoint)
{
    std::string encoded;
    appendUtf8(encoded, codePoint);
    return encoded;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string encoded;
    encoded.reserve(text.size());
    for (const char32_t codePoint : text)
        appendUtf8(encoded, codePoint);
    return encoded;
}

}  // namespace text_engine
